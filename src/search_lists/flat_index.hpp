#pragma once
// A map from game addresses to 32-bit values for the list build's lookups, millions per build: open
// addressing in one flat table, so a lookup costs a hash and a probe or two instead of a node
// allocation and a pointer chase. Address 0 is never a key (no record lives there).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velquor::search_lists {

class FlatIndex {
 public:
  explicit FlatIndex(std::size_t expected = 0) { grow(expected); }

  // The value of `key`, or none (always none for 0).
  std::optional<std::uint32_t> find(std::uint64_t key) const {
    if (key == 0) return std::nullopt;
    for (std::size_t at = slot(key);; at = (at + 1) & mask_) {
      if (keys_[at] == key) return values_[at];
      if (keys_[at] == 0) return std::nullopt;
    }
  }

  // The value of `key`, inserting `value` first when the key is new; and whether it was new.
  std::pair<std::uint32_t, bool> try_insert(std::uint64_t key, std::uint32_t value) {
    if ((size_ + 1) * 4 > keys_.size() * 3) grow(keys_.size());
    for (std::size_t at = slot(key);; at = (at + 1) & mask_) {
      if (keys_[at] == key) return {values_[at], false};
      if (keys_[at] == 0) {
        keys_[at] = key;
        values_[at] = value;
        ++size_;
        return {value, true};
      }
    }
  }

  // Sets the value of `key`, replacing an earlier one.
  void assign(std::uint64_t key, std::uint32_t value) {
    if ((size_ + 1) * 4 > keys_.size() * 3) grow(keys_.size());
    for (std::size_t at = slot(key);; at = (at + 1) & mask_) {
      if (keys_[at] == key || keys_[at] == 0) {
        if (keys_[at] == 0) ++size_;
        keys_[at] = key;
        values_[at] = value;
        return;
      }
    }
  }

  std::size_t size() const { return size_; }

 private:
  std::size_t slot(std::uint64_t key) const {
    // Records are 16-byte aligned: a multiplicative hash spreads their addresses over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  // Rebuilds the table with room for at least `wanted` keys at three quarters full.
  void grow(std::size_t wanted) {
    std::size_t capacity = 16;
    unsigned bits = 4;
    while (capacity * 3 < (wanted + 1) * 4) {
      capacity *= 2;
      ++bits;
    }
    if (capacity <= keys_.size()) {
      capacity = keys_.size() * 2;
      bits = static_cast<unsigned>(64 - shift_ + 1);
    }
    std::vector<std::uint64_t> keys(capacity, 0);
    std::vector<std::uint32_t> values(capacity, 0);
    keys.swap(keys_);
    values.swap(values_);
    mask_ = capacity - 1;
    shift_ = 64 - bits;
    size_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != 0) assign(keys[i], values[i]);
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace velquor::search_lists
