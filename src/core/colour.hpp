#pragma once
// An opaque-by-default sRGB colour with straight alpha, as the pages and the toolkit layer pass
// colours around. It knows nothing of the toolkit; the toolkit layer converts it at the edge.

#include <cstdint>

namespace velquor {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgba{r, g, b, 255}; }

}  // namespace velquor
