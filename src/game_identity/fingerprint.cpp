#include "game_identity/fingerprint.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace velquor::game_identity {

std::uint64_t fingerprint_update(std::uint64_t hash, ByteView bytes) {
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= kFingerprintMultiplier;
  }
  return hash;
}

namespace {

std::string system_reason(int err, std::string_view fallback) {
  return err != 0 ? std::string(std::strerror(err)) : std::string(fallback);
}

}  // namespace

Result<std::uint64_t> module_fingerprint_of(const std::string& path) {
  // Paths are UTF-8 everywhere in the editor; going through u8 keeps non-ASCII install folders
  // working on Windows as well.
  const std::filesystem::path file(
      std::u8string_view(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  // Only regular files: opening a FIFO left where the module was would stall the worker.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec) return fail(fmt::format("cannot read {}: {}", path, ec.message()));
  if (std::filesystem::is_directory(status)) {
    return fail(fmt::format("cannot read {}: {}", path, std::strerror(EISDIR)));
  }
  if (!std::filesystem::is_regular_file(status)) {
    return fail(fmt::format("cannot read {}: not a regular file", path));
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return fail(fmt::format("cannot read {}: {}", path,
                            system_reason(errno, "the file could not be opened")));
  }
  std::vector<char> block(64 * 1024);
  std::uint64_t hash = kFingerprintBasis;
  for (;;) {
    errno = 0;
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    hash = fingerprint_update(
        hash, ByteView(reinterpret_cast<const std::uint8_t*>(block.data()), n));
    if (in) continue;
    if (in.eof() && !in.bad()) return hash;
    return fail(fmt::format("cannot read {}: {}", path, system_reason(errno, "read error")));
  }
}

}  // namespace velquor::game_identity
