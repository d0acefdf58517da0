// Themes, zoom and fonts in a headless toolkit context.
#include <gtest/gtest.h>

#include "ui/headless_ui.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::ui {
namespace {

using headless::HeadlessUi;

// A few of every kind of widget the layer offers, so asserts inside the toolkit would fire.
void draw_sampler() {
  // A fixed place and size keep the layout the same from run to run, whatever the display size of
  // the context.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(500, 400));
  ImGui::Begin("sampler");
  // One text goes through each label style: accented letters, symbols from the 16-bit range, and
  // U+1F50D, which lies beyond it and has to be replaced by a plain form.
  for (auto style : {LabelStyle::Plain, LabelStyle::Strong, LabelStyle::Weak, LabelStyle::Heading,
                     LabelStyle::Warning, LabelStyle::Error}) {
    label("Funcionários — ● Conectado ⬅ ➡ ↻ 🔍", style);
  }
  DragSettings settings;
  settings.min = 0.01;
  settings.max = 1000;
  settings.decimals = 4;
  drag_value("##rate", 6.2161, settings);
  spinner();
  truncated_text("Uma linha longa demais para o espaço que ela tem", 80);
  WrapRow row;
  // Six buttons need at least 6 x 90 = 540 points in a window 500 wide, so the row has to break at
  // least once.
  for (int i = 0; i < 6; ++i) {
    row.item(90);
    ImGui::Button(("botão " + std::to_string(i)).c_str(), ImVec2(90, 22));
  }
  ImGui::End();
}

// Each pair of theme and zoom gets a context of its own, so nothing set up for one pair can carry
// over to the next.
TEST(Look, EveryThemeAtEveryZoomDrawsWithItsFillsFontsAndSizes) {
  for (Theme theme : {Theme::Dark, Theme::Light, Theme::DarkBlue}) {
    for (float zoom : kZoomFactors) {
      HeadlessUi ui(ImVec2(1280, 800), theme, zoom);
      ui.frame(draw_sampler);
      ui.frame(draw_sampler);
      SCOPED_TRACE(::testing::Message() << "theme " << static_cast<int>(theme) << " zoom " << zoom);
      EXPECT_FLOAT_EQ(font(FontRole::Regular)->FontSize, kBodyFontSize * zoom);
      EXPECT_FLOAT_EQ(font(FontRole::Bold)->FontSize, kBodyFontSize * zoom);
      EXPECT_FLOAT_EQ(font(FontRole::Heading)->FontSize, kHeadingFontSize * zoom);
      EXPECT_FLOAT_EQ(font(FontRole::Glyph)->FontSize, kGlyphFontSize * zoom);
      // The toolkit rounds sizes down when it scales them: a size of 14 at 1.1 becomes 15, not
      // 15.4. The expected values therefore come from a stock style scaled once, not from a
      // multiplication here.
      ImGuiStyle scaled_stock;
      scaled_stock.ScaleAllSizes(zoom);
      EXPECT_FLOAT_EQ(ImGui::GetStyle().ScrollbarSize, scaled_stock.ScrollbarSize);
      EXPECT_FLOAT_EQ(ImGui::GetStyle().IndentSpacing, scaled_stock.IndentSpacing);
      EXPECT_FLOAT_EQ(current_zoom(), zoom);
      const Visuals v = visuals();
      EXPECT_EQ(v.dark, theme != Theme::Light);
      // Only DarkBlue brings fills of its own; the other two must show the toolkit's window and
      // frame backgrounds unchanged.
      if (theme == Theme::DarkBlue) {
        EXPECT_EQ(v.panel, rgb(20, 32, 56));
        EXPECT_EQ(v.window, rgb(15, 25, 45));
        EXPECT_EQ(v.faint, rgb(25, 40, 70));
        EXPECT_EQ(v.extreme, rgb(10, 18, 35));
      } else {
        ImGuiStyle stock;
        // The colours are written into a local style, so the live style under test is not touched.
        theme == Theme::Dark ? ImGui::StyleColorsDark(&stock) : ImGui::StyleColorsLight(&stock);
        EXPECT_EQ(v.panel, from_imvec4(stock.Colors[ImGuiCol_WindowBg]));
        EXPECT_EQ(v.extreme, from_imvec4(stock.Colors[ImGuiCol_FrameBg]));
      }
      EXPECT_EQ(v.error_text, palette_for(theme).error_text);
    }
  }
}

TEST(Look, AZoomChangeRebuildsTheAtlasOnceAndScalesFromAFreshStyle) {
  HeadlessUi ui;
  ui.frame(draw_sampler);
  EXPECT_EQ(ui.atlas_rebuilds(), 1);
  // Each factor differs from the one before it, so every step costs one rebuild: 1 from the first
  // frame + 5 = 6. Coming back to 1.2 counts again, as no earlier atlas is reused.
  for (float z : {1.2f, 1.1f, 1.2f, 1.0f, 1.2f}) {
    set_zoom(z);
    ui.frame(draw_sampler);
  }
  EXPECT_EQ(ui.atlas_rebuilds(), 6);
  ImGuiStyle once;
  once.ScaleAllSizes(1.2f);  // zoomed once from the stock sizes, never 1.2 x 1.2 x ...
  EXPECT_FLOAT_EQ(ImGui::GetStyle().ScrollbarSize, once.ScrollbarSize);
  set_theme(Theme::Light);  // a theme alone keeps the atlas
  ui.frame(draw_sampler);
  EXPECT_EQ(ui.atlas_rebuilds(), 6);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().ScrollbarSize, once.ScrollbarSize);
  EXPECT_EQ(theme(), Theme::Light);
}

TEST(Fonts, TheEmbeddedFacesHaveEveryCharacterOfTheTextsAndNoQuestionMarkFallback) {
  HeadlessUi ui;
  ui.frame([] {});
  // Code points from several blocks: 0xE1 is á, 0x20AC is €, 0x0416 is Ж and 0x03A9 is Ω.
  const char32_t needed[] = {0xE1,   0xE3,   0xE7,   0xEA,   0xF5,   0xC9,   0xA3,   0xB7,
                             0xD7,   0x2013, 0x2014, 0x2026, 0x20AC, 0x2192, 0x21BB, 0x2212,
                             0x2264, 0x2265, 0x25B2, 0x25BC, 0x25CF, 0x2640, 0x2642, 0x2715,
                             0x27A1, 0x2B05, 0x0219, 0x021B, 0x0107, 0x0161, 0x0416, 0x03A9};
  // The Glyph role is left out here because it is only asked for three arrows, further down.
  for (FontRole role : {FontRole::Regular, FontRole::Bold, FontRole::Heading}) {
    ImFont* f = font(role);
    EXPECT_EQ(f->FallbackChar, 0xFFFD);
    for (char32_t c : needed) {
      // The lookup without fallback returns null for a missing character; the ordinary lookup
      // would hand back the fallback glyph and hide the gap.
      EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << "role " << static_cast<int>(role) << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  for (char32_t c : std::initializer_list<char32_t>{0x2B05, 0x27A1, 0x21BB}) {
    EXPECT_NE(font(FontRole::Glyph)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
  }
  // Three outcomes: characters the font has pass unchanged, a missing one with a plain form
  // becomes that word, and the rest become U+FFFD, whose UTF-8 bytes are EF BF BD.
  std::string storage;
  EXPECT_EQ(displayable("Conectado ● ⬅", storage), "Conectado ● ⬅");
  EXPECT_EQ(displayable("🔍", storage), "Buscar");
  EXPECT_EQ(displayable("中", storage), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace velquor::ui
