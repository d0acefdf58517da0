#pragma once
// Evenly spread sample positions over an array, in exact integer arithmetic.

#include <cstdint>
#include <vector>

namespace velquor {

// k = min(n, cap) positions floor(i * (n - 1) / (k - 1)) for i = 0..k-1. One position (0) when
// k is 1; none when n or cap is 0. The products are taken on 128 bits so nothing overflows.
std::vector<std::uint64_t> sample_positions(std::uint64_t n, std::uint64_t cap);

}  // namespace velquor
