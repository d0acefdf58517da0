/*
 * Pins the values that themes and zoom factors resolve to, including what out-of-range input falls
 * back to. The lookups are called directly, without a toolkit context or a frame. The scaled
 * literals instead read a current zoom that has to be set first and stays set afterwards.
 */
#include <gtest/gtest.h>

#include "ui/palette.hpp"
#include "ui/zoom.hpp"

namespace velquor::ui {
namespace {

TEST(Palette, DarkBlueReplacesTheFourBackgroundsOthersKeepTheToolkits) {
  const Palette blue = palette_for(Theme::DarkBlue);
  // Fatal on failure, because the next lines dereference the optional fills.
  ASSERT_TRUE(blue.fills);
  EXPECT_EQ(blue.fills->window, rgb(15, 25, 45));
  EXPECT_EQ(blue.fills->panel, rgb(20, 32, 56));
  EXPECT_EQ(blue.fills->faint, rgb(25, 40, 70));
  EXPECT_EQ(blue.fills->extreme, rgb(10, 18, 35));
  EXPECT_TRUE(blue.dark);
  EXPECT_FALSE(palette_for(Theme::Dark).fills);
  EXPECT_FALSE(palette_for(Theme::Light).fills);
  EXPECT_FALSE(palette_for(Theme::Light).dark);
}

TEST(Palette, EveryThemeKeepsItsTextColoursApartAndOpaque) {
  for (Theme t : {Theme::Dark, Theme::Light, Theme::DarkBlue}) {
    const Palette p = palette_for(t);
    for (Rgba c : {p.strong_text, p.weak_text, p.error_text, p.warning_text}) EXPECT_EQ(c.a, 255);
    EXPECT_NE(p.error_text, p.warning_text);
    EXPECT_NE(p.strong_text, p.weak_text);
  }
}

TEST(Palette, StoredBytesMapToThemesUnknownIsDark) {
  EXPECT_EQ(theme_from_byte(0), Theme::Dark);
  EXPECT_EQ(theme_from_byte(1), Theme::Light);
  EXPECT_EQ(theme_from_byte(2), Theme::DarkBlue);
  EXPECT_EQ(theme_from_byte(3), Theme::Dark);
  EXPECT_EQ(theme_from_byte(255), Theme::Dark);
}

TEST(Zoom, ScaleBytesAndNearestFactor) {
  EXPECT_FLOAT_EQ(zoom_for_scale_byte(0), 1.0f);
  EXPECT_FLOAT_EQ(zoom_for_scale_byte(1), 1.1f);
  EXPECT_FLOAT_EQ(zoom_for_scale_byte(2), 1.2f);
  EXPECT_FLOAT_EQ(zoom_for_scale_byte(3), 1.0f);
  // 1.16 is 0.04 from 1.2 but 0.06 from 1.1. Values outside the range take the end factor, and
  // NaN, which is near nothing, gives 1.0.
  EXPECT_FLOAT_EQ(nearest_zoom(1.16f), 1.2f);
  EXPECT_FLOAT_EQ(nearest_zoom(1.14f), 1.1f);
  EXPECT_FLOAT_EQ(nearest_zoom(7.0f), 1.2f);
  EXPECT_FLOAT_EQ(nearest_zoom(-1.0f), 1.0f);
  EXPECT_FLOAT_EQ(nearest_zoom(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(Zoom, SizesInPointsFollowTheCurrentZoom) {
  using namespace literals;
  set_current_zoom(1.2f);
  EXPECT_FLOAT_EQ(22_scaled, 22.0f * 1.2f);
  EXPECT_FLOAT_EQ(0.5_scaled, 0.6f);
  // Also leaves the zoom at 1 for whichever test runs next.
  set_current_zoom(1.0f);
  EXPECT_FLOAT_EQ(196_scaled, 196.0f);
}

}  // namespace
}  // namespace velquor::ui
