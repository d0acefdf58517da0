/*
 * Checks the settings actions end to end: text is turned into a rate and back, and a change is
 * then followed to the places it must reach. Those are the App's settings, the stored copy that
 * the harness keeps in h.stored and counts in h.saves, and what is live on screen, meaning the
 * display currency or the recorded zooms and themes. A value that is refused or a dialog that is
 * cancelled must leave the save count as it was.
 */
#include "shell/settings_actions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "money/money.hpp"
#include "shell/app_fixture.hpp"

namespace velquor::shell {
namespace {

using settings::Currency;
using testing::Harness;

TEST(RateText, FourDecimalsWithADecimalComma) {
  EXPECT_EQ(format_rate_text(6.2161), "6,2161");
  EXPECT_EQ(format_rate_text(1.3), "1,3000");
  EXPECT_EQ(format_rate_text(1000), "1000,0000");
  EXPECT_EQ(format_rate_text(0.01), "0,0100");
  EXPECT_EQ(format_rate_text(1.23456), "1,2346");
}

// Either a comma or a dot may mark the decimals, but not both in one text, so "6.216,1" is
// refused. Surrounding blanks are dropped, Unicode ones included, and "1e999", too large for a
// double, gives nothing instead of infinity.
TEST(RateText, TheParserTakesWholeFiniteNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"5,5", 5.5},      {" 6.2161 ", 6.2161}, {"\u00a07,25\u2003", 7.25}, {"+2", 2.0},
      {"1e2", 100.0},    {"6.216,1", {}},      {"", {}},                   {"abc", {}},
      {"nan", {}},       {"inf", {}},          {"0x10", {}},               {"5 reais", {}},
      {"1e999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_rate_text(c.text), c.value) << c.text;
}

TEST(SettingsActions, RatesAreHeldWithinBoundsAndMoveTheDisplayOnlyForItsCurrency) {
  Harness h;  // the real is shown
  // The real is on display, so a new dollar rate changes the settings and leaves the display at
  // 6.2161.
  set_rate(h.app, Currency::Usd, 2.0);
  EXPECT_EQ(h.app.settings.rates.usd, 2.0);
  EXPECT_EQ(money::display_currency(), (money::DisplayCurrency{Currency::Brl, 6.2161}));
  set_rate(h.app, Currency::Brl, 0.0);
  EXPECT_EQ(h.app.settings.rates.brl, kMinRate);
  set_rate(h.app, Currency::Brl, 5000.0);
  EXPECT_EQ(h.app.settings.rates.brl, kMaxRate);
  EXPECT_EQ(money::display_currency().rate, kMaxRate);
  EXPECT_EQ(h.stored.rates.brl, kMaxRate);  // written at once
  // NaN compares false with both bounds, so clamping alone would not stop it. The action ignores
  // it, and the unchanged save count shows that nothing was written.
  const int saves = h.saves;
  set_rate(h.app, Currency::Brl, std::nan(""));
  EXPECT_EQ(h.saves, saves);
  choose_currency(h.app, Currency::Gbp);
  EXPECT_EQ(money::display_currency(), (money::DisplayCurrency{Currency::Gbp, 1.0}));
  EXPECT_EQ(h.stored.currency, Currency::Gbp);
}

TEST(SettingsActions, TheScaleZoomsAtOnceAndResizesAtTheNextFrame) {
  Harness h;
  h.visuals.zooms.clear();
  struct Case {
    int step;
    settings::Scale scale;
    float factor;
  };
  // Step 7 lies beyond the three scales and must end at 100%, not index past them.
  const Case cases[] = {{2, settings::Scale::S150, 1.2f},
                        {1, settings::Scale::S125, 1.1f},
                        {0, settings::Scale::S100, 1.0f},
                        {7, settings::Scale::S100, 1.0f}};
  for (const Case& c : cases) {
    choose_scale_step(h.app, &h.visuals, c.step);
    EXPECT_EQ(h.app.settings.scale, c.scale);
    EXPECT_EQ(h.visuals.zooms.back(), c.factor);
    EXPECT_EQ(h.app.pending_resize, c.factor);
    EXPECT_EQ(h.stored.scale, c.scale);
  }
}

TEST(SettingsActions, ThemeWagesReloadAndTheFacePack) {
  Harness h;
  choose_theme(h.app, &h.visuals, settings::Theme::DarkBlue);
  EXPECT_EQ(h.visuals.themes.back(), settings::Theme::DarkBlue);
  EXPECT_EQ(h.stored.theme, settings::Theme::DarkBlue);
  choose_wage_period(h.app, settings::WagePeriod::Yearly);
  EXPECT_EQ(h.stored.wage_period, settings::WagePeriod::Yearly);
  set_reload_on_tab_switch(h.app, true);
  EXPECT_TRUE(h.stored.reload_on_tab_switch);

  testing::FakeFolderPicker picker;
  const int saves = h.saves;
  // The fake picker has no answer yet, which counts as a cancelled dialog: it was asked once, but
  // nothing is saved.
  pick_face_pack(h.app, picker);  // cancelled
  EXPECT_EQ(picker.asked, 1);
  EXPECT_EQ(h.saves, saves);
  EXPECT_FALSE(h.app.settings.face_pack_path);
  picker.answer = "/home/u/faces";
  pick_face_pack(h.app, picker);
  EXPECT_EQ(h.stored.face_pack_path, "/home/u/faces");
  clear_face_pack(h.app);
  EXPECT_FALSE(h.stored.face_pack_path);
}

TEST(SettingsActions, ChoiceLabels) {
  EXPECT_EQ(theme_label(settings::Theme::DarkBlue), "Azul Escuro");
  EXPECT_EQ(currency_label(Currency::Usd), "Dólar (US$)");
  EXPECT_EQ(currency_label(Currency::Eur), "Euro (€)");
  EXPECT_EQ(currency_label(Currency::Gbp), "Libra (£)");
  EXPECT_EQ(wage_period_label(settings::WagePeriod::Monthly), "Mensal");
}

}  // namespace
}  // namespace velquor::shell
