#pragma once
// The module fingerprint: a 64-bit FNV-1a variant over every byte of the module file. Recorded
// builds carry values of exactly this function.

#include <cstdint>
#include <string>

#include "core/bytes.hpp"
#include "core/result.hpp"

namespace velquor::game_identity {

inline constexpr std::uint64_t kFingerprintBasis = 0xcbf29ce484222325ULL;
// Not the usual FNV prime 0x100000001b3: the game-side tooling used this one.
inline constexpr std::uint64_t kFingerprintMultiplier = 0x100000000001b3ULL;

// Continues a fingerprint over more bytes.
std::uint64_t fingerprint_update(std::uint64_t hash, ByteView bytes);

inline std::uint64_t fingerprint_of_bytes(ByteView bytes) {
  return fingerprint_update(kFingerprintBasis, bytes);
}

// Streams the file in blocks, so a module of ~90 MiB is never held whole in memory.
// Error: "cannot read {path}: {reason}".
Result<std::uint64_t> module_fingerprint_of(const std::string& path);

// The whole module file, read (never mapped: a file cut short by another program while mapped
// would bring the editor down). Only regular files. Error: "cannot read {path}: {reason}".
Result<Bytes> read_module_file(const std::string& path);

}  // namespace velquor::game_identity
