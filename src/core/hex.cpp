/*
 * Formats numbers as hex through fmt; only hex_code32 pads, so zero gives "0x0" or "0x00000000".
 */
#include "core/hex.hpp"

#include <fmt/format.h>

namespace velquor {

std::string hex_address(std::uint64_t value) { return fmt::format("0x{:X}", value); }

std::string module_offset(std::uint64_t rva) { return fmt::format("gp+0x{:X}", rva); }

std::string hex_code32(std::uint32_t code) { return fmt::format("0x{:08X}", code); }

}  // namespace velquor
