#pragma once
// The small drawing pieces the three pages share.

#include <imgui.h>

#include <string>
#include <string_view>

#include "core/colour.hpp"

namespace velquor::search_pages::detail {

// The text as the fonts can show it.
std::string shown(std::string_view text);

// Notes the last item's rectangle under `name` when a test keeps a log.
void note_item(std::string_view name);

// A one-line text field on `text` of any length, `width` points wide; true when edited.
bool text_field(std::string_view id, std::string& text, float width, std::string_view hint = {});

void hover_text(std::string_view text);
void coloured_label(std::string_view text, Rgba colour);

// A button without a background, `width` x `height` points, its text placed by `align_x` (0 at
// the left, 0.5 centred).
bool frameless_button(std::string_view text, std::string_view id, float width, float height,
                      Rgba colour, float align_x = 0.0f);

// The width of a text in the current font.
float text_width(std::string_view text);

}  // namespace velquor::search_pages::detail
