/*
 * Maps a stored byte to a theme, and a theme to its fixed text colours and optional backgrounds.
 * Both functions settle on the dark look when nothing else matches.
 */
#include "ui/palette.hpp"

namespace velquor::ui {

Theme theme_from_byte(std::uint8_t byte) {
  switch (byte) {
    case 1:
      return Theme::Light;
    case 2:
      return Theme::DarkBlue;
    // Takes 0 as well as unknown values such as 3 or 255, so the result is one of the three
    // themes.
    default:
      return Theme::Dark;
  }
}

Palette palette_for(Theme theme) {
  switch (theme) {
    case Theme::Light:
      return Palette{.dark = false,
                     .strong_text = rgb(0, 0, 0),
                     .weak_text = rgb(110, 110, 110),
                     .error_text = rgb(200, 30, 30),
                     .warning_text = rgb(175, 105, 0),
                     .fills = std::nullopt};
    case Theme::DarkBlue:
      return Palette{.dark = true,
                     .strong_text = rgb(255, 255, 255),
                     .weak_text = rgb(150, 162, 185),
                     .error_text = rgb(255, 110, 110),
                     .warning_text = rgb(255, 200, 70),
                     .fills = Fills{.window = rgb(15, 25, 45),
                                    .panel = rgb(20, 32, 56),
                                    .faint = rgb(25, 40, 70),
                                    .extreme = rgb(10, 18, 35)}};
    // Leaves the switch instead of returning, so a Theme value outside the enumerators ends at the
    // same palette.
    case Theme::Dark:
      break;
  }
  return Palette{.dark = true,
                 .strong_text = rgb(255, 255, 255),
                 .weak_text = rgb(140, 140, 140),
                 .error_text = rgb(255, 100, 100),
                 .warning_text = rgb(255, 200, 60),
                 .fills = std::nullopt};
}

}  // namespace velquor::ui
