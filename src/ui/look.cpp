/*
 * Holds the wanted look and the applied look side by side in one static state. The setters only
 * record a wish; `prepare_frame` compares the two, restyles, rebuilds the fonts if it must and
 * then marks the wish as applied. The getters and `visuals` answer from the applied side, so what
 * is drawn in a frame agrees with its style and fonts. `displayable` relies on the regular font
 * built here to find the characters it lacks.
 */
#include "ui/look.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "ui/embedded_fonts.hpp"
#include "ui/glyphs.hpp"
#include "ui/zoom.hpp"

namespace velquor::ui {
namespace {

struct LookState {
  Theme theme = Theme::Dark;
  Theme applied_theme = Theme::Dark;
  float zoom = 1.0f;
  float applied_zoom = 1.0f;
  bool built = false;
  // The atlas `fonts` belongs to; a different one in the current context forces a rebuild.
  ImFontAtlas* built_atlas = nullptr;
  std::array<ImFont*, 4> fonts{};
};

LookState& state() {
  static LookState s;  // UI thread only
  return s;
}

// ImGui keeps a pointer to the ranges: they live for the whole run.
std::vector<ImWchar> to_imgui_ranges(std::span<const GlyphRange> ranges) {
  // ImGui wants first and last in pairs, ended by a zero: the range 0x20 to 0xFF becomes 0x20,
  // 0xFF, 0.
  std::vector<ImWchar> out;
  for (const auto& r : ranges) {
    out.push_back(static_cast<ImWchar>(r.first));
    out.push_back(static_cast<ImWchar>(r.last));
  }
  out.push_back(0);
  return out;
}

const ImWchar* text_ranges() {
  static const std::vector<ImWchar> ranges = to_imgui_ranges(text_glyph_ranges());
  return ranges.data();
}

const ImWchar* symbol_ranges() {
  static const std::vector<ImWchar> ranges = to_imgui_ranges(symbol_glyph_ranges());
  return ranges.data();
}

ImFont* add_font(ImFontAtlas& atlas, EmbeddedFont data, float size, const ImWchar* ranges) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes are part of the program
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = false;
  return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.bytes),
                                    static_cast<int>(data.size), size, &config, ranges);
}

void apply_style(Theme theme, float factor) {
  ImGuiStyle style;  // a fresh copy, so repeated zooms never compound
  const Palette palette = palette_for(theme);
  if (palette.dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  if (palette.fills) {
    const auto& f = *palette.fills;
    style.Colors[ImGuiCol_WindowBg] = to_imvec4(f.panel);
    style.Colors[ImGuiCol_PopupBg] = to_imvec4(f.window);
    style.Colors[ImGuiCol_MenuBarBg] = to_imvec4(f.panel);
    style.Colors[ImGuiCol_TableRowBgAlt] = to_imvec4(f.faint);
    style.Colors[ImGuiCol_FrameBg] = to_imvec4(f.extreme);
    style.Colors[ImGuiCol_TitleBg] = to_imvec4(f.window);
    style.Colors[ImGuiCol_TitleBgActive] = to_imvec4(f.faint);
  }
  style.ScaleAllSizes(factor);
  // Replaces the whole style, so a value set directly on it elsewhere is lost at the next change
  // of theme or zoom.
  ImGui::GetStyle() = style;
}

}  // namespace

ImVec4 to_imvec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

ImU32 to_imu32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

Rgba from_imvec4(const ImVec4& c) {
  const auto byte = [](float v) {
    // Rounded, not cut, so a byte survives the trip through float: 51 becomes 0.2 and comes back
    // as 51. Values outside 0 to 1 are clamped first.
    return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
  };
  return Rgba{byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

void set_theme(Theme t) { state().theme = t; }
void set_zoom(float factor) { state().zoom = nearest_zoom(factor); }
Theme theme() { return state().applied_theme; }
float zoom() { return state().applied_zoom; }

bool build_fonts(ImFontAtlas& atlas, float factor) {
  auto& s = state();
  // Clearing destroys the atlas's earlier fonts, so an ImFont pointer kept from before is dead.
  // The slots below follow the order of FontRole, which `font` uses as the index.
  atlas.Clear();
  s.fonts[0] = add_font(atlas, dejavu_sans(), kBodyFontSize * factor, text_ranges());
  s.fonts[1] = add_font(atlas, dejavu_sans_bold(), kBodyFontSize * factor, text_ranges());
  s.fonts[2] = add_font(atlas, dejavu_sans_bold(), kHeadingFontSize * factor, text_ranges());
  s.fonts[3] = add_font(atlas, dejavu_sans(), kGlyphFontSize * factor, symbol_ranges());
  const bool ok = atlas.Build();
  if (ok) {
    for (ImFont* f : s.fonts) {
      // A character no font has shows as U+FFFD, never as "?".
      f->FallbackChar = static_cast<ImWchar>(0xFFFD);
    }
  }
  return ok;
}

bool prepare_frame() {
  auto& s = state();
  ImGuiIO& io = ImGui::GetIO();
  // A change of theme alone leaves the atlas as it is. A rebuild restyles too, because a new
  // context starts with its own default style and a new zoom changes the sizes.
  const bool rebuild = !s.built || s.built_atlas != io.Fonts || s.zoom != s.applied_zoom;
  if (rebuild || s.theme != s.applied_theme) apply_style(s.theme, s.zoom);
  s.applied_theme = s.theme;
  if (!rebuild) return false;
  build_fonts(*io.Fonts, s.zoom);
  io.FontDefault = s.fonts[0];
  s.applied_zoom = s.zoom;
  set_current_zoom(s.zoom);
  s.built = true;
  s.built_atlas = io.Fonts;
  return true;
}

void forget_fonts() {
  auto& s = state();
  // The flag is needed beside the pointer: a new atlas could be allocated at the old address and
  // pass for the one already built.
  s.built = false;
  s.built_atlas = nullptr;
  s.fonts = {};
}

ImFont* font(FontRole role) {
  auto& s = state();
  ImFont* f = s.built ? s.fonts[static_cast<std::size_t>(role)] : nullptr;
  return f ? f : ImGui::GetFont();
}

Visuals visuals() {
  const Theme t = state().applied_theme;
  const Palette p = palette_for(t);
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto col = [&](ImGuiCol c) { return from_imvec4(style.Colors[c]); };
  Visuals v;
  v.dark = p.dark;
  v.text = col(ImGuiCol_Text);
  v.strong_text = p.strong_text;
  v.weak_text = p.weak_text;
  v.error_text = p.error_text;
  v.warning_text = p.warning_text;
  v.selection = col(ImGuiCol_Header);
  v.hovered = col(ImGuiCol_HeaderHovered);
  v.faint = col(ImGuiCol_TableRowBgAlt);
  v.extreme = col(ImGuiCol_FrameBg);
  // Popup and window backgrounds are read back from the slots where `apply_style` puts the window
  // and panel fills, so stock colours come through the same way.
  v.window = col(ImGuiCol_PopupBg);
  v.panel = col(ImGuiCol_WindowBg);
  v.border = col(ImGuiCol_Border);
  return v;
}

std::string_view displayable(std::string_view text, std::string& storage) {
  ImFont* f = font(FontRole::Regular);
  auto replaced = plain_text_for(text, [f](char32_t cp) {
    // Anything above 0xFFFF counts as lacking, since a 16-bit ImWchar would cut U+1F600 to 0xF600
    // and look up the wrong glyph.
    return cp <= 0xFFFF && f->FindGlyphNoFallback(static_cast<ImWchar>(cp)) != nullptr;
  });
  if (!replaced) return text;
  storage = std::move(*replaced);
  // The view points into `storage`, so it ends when the caller reuses or drops that string.
  return storage;
}

}  // namespace velquor::ui
