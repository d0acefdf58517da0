#pragma once
// The three looks of the editor and the colours the pages take from them. Pure data: the toolkit
// layer turns it into the toolkit's style (theme.cpp).

#include <cstdint>
#include <optional>

#include "core/colour.hpp"

namespace velquor::ui {

// The byte values are the ones stored in the settings file and in the frame's store.
enum class Theme : std::uint8_t { Dark = 0, Light = 1, DarkBlue = 2 };

// A stored byte as a theme; anything unknown is the dark look.
Theme theme_from_byte(std::uint8_t byte);

// Backgrounds that replace the toolkit's own. Only the dark-blue look has them.
struct Fills {
  Rgba window;   // floating windows and popups
  Rgba panel;    // the side, top, bottom and central panels
  Rgba faint;    // striped rows
  Rgba extreme;  // text fields and other recessed areas
};

struct Palette {
  bool dark = true;
  Rgba strong_text;
  Rgba weak_text;
  Rgba error_text;
  Rgba warning_text;
  std::optional<Fills> fills;  // none: the toolkit's stock backgrounds stay
};

Palette palette_for(Theme theme);

}  // namespace velquor::ui
