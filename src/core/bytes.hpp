#pragma once
// Little-endian access to byte images of game memory. Every game value is little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace velquor {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Reads an unsigned little-endian value of sizeof(T) bytes at `offset`; none when it does not fit.
template <class T>
std::optional<T> load_le(ByteView bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<T>(value | (static_cast<T>(bytes[offset + i]) << (8 * i)));
  }
  return value;
}

// Same as load_le for callers that have already checked the bounds.
template <class T>
T load_le_unchecked(const std::uint8_t* p) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<T>(value | (static_cast<T>(p[i]) << (8 * i)));
  }
  return value;
}

template <class T>
void store_le(std::uint8_t* p, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    p[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  }
}

template <class T>
void append_le(Bytes& out, T value) {
  std::uint8_t tmp[sizeof(T)];
  store_le(tmp, value);
  out.insert(out.end(), tmp, tmp + sizeof(T));
}

}  // namespace velquor
