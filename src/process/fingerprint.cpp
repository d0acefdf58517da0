/*
 * Folds a file's bytes into one 64-bit value, read in blocks of 64 KiB so that memory use does not
 * grow with the file. Each block continues from the hash the one before left, so the block size
 * does not affect the result.
 */
#include "process/fingerprint.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

namespace velquor::process {

std::uint64_t fingerprint_update(std::uint64_t hash, ByteView bytes) {
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= kFingerprintMultiplier;
  }
  return hash;
}

Result<std::uint64_t> module_fingerprint_of(const std::string& path) {
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) {
    // Copied at once, since building the message may change errno.
    const int err = errno;
    return fail(fmt::format("cannot read {}: {}", path,
                            err != 0 ? std::strerror(err) : "the file could not be opened"));
  }
  std::vector<std::uint8_t> block(64 * 1024);
  std::uint64_t hash = kFingerprintBasis;
  for (;;) {
    errno = 0;
    const std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
    hash = fingerprint_update(hash, ByteView(block.data(), n));
    // A full block does not show the end: a file of exactly 128 KiB takes two full reads, then a
    // third of 0 bytes.
    if (n == block.size()) continue;
    if (std::ferror(file.get()) != 0) {
      const int err = errno;
      return fail(fmt::format("cannot read {}: {}", path,
                              err != 0 ? std::strerror(err) : "read error"));
    }
    return hash;  // end of file
  }
}

}  // namespace velquor::process
