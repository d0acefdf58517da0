#pragma once
// The look of the toolkit's context: the theme, the zoom and the fonts built for it. A change
// of theme or zoom takes effect at the start of the next frame, where the font atlas can be
// rebuilt and the style scaled from a fresh copy.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/colour.hpp"
#include "ui/palette.hpp"

namespace velquor::ui {

enum class FontRole { Regular, Bold, Heading, Glyph };

// The colours the pages take from the current look.
struct Visuals {
  bool dark = true;
  Rgba text;
  Rgba strong_text;
  Rgba weak_text;
  Rgba error_text;
  Rgba warning_text;
  Rgba selection;  // selected rows and entries
  Rgba hovered;    // the hovered widget
  Rgba faint;      // striped rows
  Rgba extreme;    // text fields
  Rgba window;     // floating windows
  Rgba panel;      // the four panels
  Rgba border;     // the non-interactive border stroke
};

ImVec4 to_imvec4(Rgba colour);
ImU32 to_imu32(Rgba colour);
Rgba from_imvec4(const ImVec4& colour);

// Asked for at any time; applied by `prepare_frame`.
void set_theme(Theme theme);
void set_zoom(float factor);
Theme theme();
float zoom();  // the zoom in force (the last one applied)

// Applies a pending change of look to the current context, outside a frame. Builds the fonts on
// the first call. True when the font atlas was rebuilt (the renderer must upload it again).
bool prepare_frame();

// Forgets the fonts built for a context that is going away, so the next context gets its own.
void forget_fonts();

// The font of a role in the current atlas (the default font before the first frame).
ImFont* font(FontRole role);

// The visuals of the look in force.
Visuals visuals();

// Builds the atlas of the embedded fonts at the zoom; returns false when the atlas refuses.
bool build_fonts(ImFontAtlas& atlas, float zoom);

// A text ready for the regular font: symbols it lacks become their plain form. Returns the text
// itself when nothing needs replacing; `storage` holds a replaced copy.
std::string_view displayable(std::string_view text, std::string& storage);

}  // namespace velquor::ui
