/*
 * Spreads positions from the first index to the last, multiplying before dividing so rounding
 * never accumulates: n = 10 and cap = 3 give 0, 4, 9.
 */
#include "core/sample.hpp"

namespace velquor {

namespace {
__extension__ using U128 = unsigned __int128;
}  // namespace

std::vector<std::uint64_t> sample_positions(std::uint64_t n, std::uint64_t cap) {
  const std::uint64_t k = n < cap ? n : cap;
  std::vector<std::uint64_t> out;
  if (k == 0) return out;
  out.reserve(static_cast<std::size_t>(k));
  // Handled apart because the divisor k - 1 would be zero.
  if (k == 1) {
    out.push_back(0);
    return out;
  }
  for (std::uint64_t i = 0; i < k; ++i) {
    const U128 num = static_cast<U128>(i) * (n - 1);
    out.push_back(static_cast<std::uint64_t>(num / (k - 1)));
  }
  return out;
}

}  // namespace velquor
