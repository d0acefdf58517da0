#pragma once
// Number texts used in low-level messages: addresses as "0x" + upper-case hex without leading
// zeros, module offsets as "gp+0x...", result codes as "0x" + eight upper-case hex digits.

#include <cstdint>
#include <string>

namespace velquor {

std::string hex_address(std::uint64_t value);  // "0x1F"
std::string module_offset(std::uint64_t rva);  // "gp+0x1F"
std::string hex_code32(std::uint32_t code);    // "0x0000001F"

}  // namespace velquor
