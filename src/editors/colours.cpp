/*
 * Maps a number to a display colour through two separate threshold ladders, of which only
 * rating_colour depends on the theme.
 */
#include "editors/colours.hpp"

namespace velquor::editors {

namespace {

constexpr Rgba kRed = rgb(0xF4, 0x43, 0x36);
constexpr Rgba kOrange = rgb(0xFF, 0x98, 0x00);
constexpr Rgba kLime = rgb(0xCD, 0xDC, 0x39);
constexpr Rgba kLightGreen = rgb(0x8B, 0xC3, 0x4A);
constexpr Rgba kGreen = rgb(0x4C, 0xAF, 0x50);
constexpr Rgba kWhite = rgb(0xFF, 0xFF, 0xFF);
constexpr std::uint8_t kDarkThemeByte = 0;  // the settings byte of the dark look

}  // namespace

Rgba rating_colour(std::uint32_t value, std::optional<std::uint8_t> theme) {
  // No theme counts as not dark, so a value of 7 gives orange then, and white in the dark look.
  const bool dark = theme && *theme == kDarkThemeByte;
  if (value <= 3) return kRed;
  if (value <= 5) return kOrange;
  if (value <= 7) return dark ? kWhite : kOrange;
  if (value <= 10) return dark ? kWhite : kLime;
  if (value == 11) return kLime;
  if (value <= 15) return kLightGreen;
  return kGreen;
}

Rgba role_colour(std::uint32_t value) {
  // Checked first, or 21 would pass the test for 16 and up and turn green.
  if (value > 20) return kRed;
  if (value >= 16) return kGreen;
  if (value >= 12) return kLightGreen;
  if (value >= 8) return kLime;
  if (value >= 4) return kOrange;
  return kRed;
}

}  // namespace velquor::editors
