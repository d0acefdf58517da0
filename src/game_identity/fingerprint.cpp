/*
 * Reads a module file block by block, either to hash it or to return its bytes. Both public
 * readers go through for_each_block, which checks the file type, turns failures into error texts
 * and hands over the blocks in file order. The hash depends on that order, and carrying it from
 * block to block gives the same value as hashing the whole file at once.
 */
#include "game_identity/fingerprint.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace velquor::game_identity {

// XOR comes before the multiplication, and the product wraps modulo 2^64; swapping the steps would
// change the fingerprints. No bytes leave the hash as it was.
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

// Calls `take` with every block of the regular file at `path`, in order.
template <class Take>
Result<void> for_each_block(const std::string& path, Take take) {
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
  // Cleared so that system_reason does not report a stale error from an earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return fail(fmt::format("cannot read {}: {}", path,
                            system_reason(errno, "the file could not be opened")));
  }
  std::vector<char> block(64 * 1024);
  for (;;) {
    errno = 0;
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    // The last block may be short or empty: 130 KiB arrives as 64, 64 and 2 KiB, while exactly 64
    // KiB is followed by an empty block. take must accept both.
    take(ByteView(reinterpret_cast<const std::uint8_t*>(block.data()), n));
    if (in) continue;
    // A short read sets the fail bit as well as eof, so eof without bad means the file ended
    // normally.
    if (in.eof() && !in.bad()) return {};
    return fail(fmt::format("cannot read {}: {}", path, system_reason(errno, "read error")));
  }
}

}  // namespace

Result<std::uint64_t> module_fingerprint_of(const std::string& path) {
  std::uint64_t hash = kFingerprintBasis;
  auto read = for_each_block(path, [&](ByteView bytes) { hash = fingerprint_update(hash, bytes); });
  if (!read) return fail(std::move(read.error()));
  return hash;
}

Result<Bytes> read_module_file(const std::string& path) {
  Bytes bytes;
  try {
    auto read = for_each_block(path, [&](ByteView block) {
      bytes.insert(bytes.end(), block.begin(), block.end());
    });
    if (!read) return fail(std::move(read.error()));
  } catch (const std::bad_alloc&) {
    // Growing the buffer can run out of memory; this turns that exception into an ordinary error
    // result.
    return fail(fmt::format("cannot read {}: the file does not fit in memory", path));
  }
  return bytes;
}

}  // namespace velquor::game_identity
