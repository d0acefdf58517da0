/*
 * Checks how a numeric field turns values into text and text into values, and when a finished drag
 * or typing session counts as an edit. One group of settings brings its own format and parse
 * functions, while the whole-number test leaves the built-in text handling in place. Sessions are
 * changed step by step, so each expectation rests on the fields set before it.
 */
#include "ui/drag_core.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velquor::ui {
namespace {

// The exchange-rate editor's pair: four decimals with a comma; "," read as ".".
DragSettings rate_settings() {
  DragSettings settings;
  settings.min = 0.01;
  settings.max = 1000.0;
  settings.speed = 0.01;
  settings.decimals = 4;
  settings.format = [](double v) {
    // Rounding must come before the cut: 6.21619 becomes 6.2162, printed as "6.216200" and cut
    // five characters from the point to "6.2162". Cutting alone would give "6.2161".
    std::string s = std::to_string(std::round(v * 10000) / 10000);
    s = s.substr(0, s.find('.') + 5);
    for (auto& c : s) {
      if (c == '.') c = ',';
    }
    return s;
  };
  settings.parse = [](std::string_view t) -> std::optional<double> {
    std::string s(t);
    for (auto& c : s) {
      if (c == ',') c = '.';
    }
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so "6.216,1", now "6.216.1", leaves a tail
    // and is refused. It reads "inf" and "nan" to the end, so their refusal in the tests has to
    // come from typed_value.
    if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
    return v;
  };
  return settings;
}

TEST(DragValue, TypedTextIsHeldInTheRangeAndRejectedWhenItDoesNotRead) {
  const DragSettings settings = rate_settings();
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"5,5", 5.5},        {"0", 0.01},           {"5000", 1000.0},      {"6.216,1", std::nullopt},
      {"", std::nullopt},  {"inf", std::nullopt}, {"nan", std::nullopt}, {"-1e400", std::nullopt},
      {"6,21619", 6.2162},  // rounded to the four decimals
  };
  for (const auto& c : cases) {
    const auto v = typed_value(c.text, settings);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
  }
}

TEST(DragValue, WholeNumbersWithTheToolkitsOwnTexts) {
  DragSettings settings;
  settings.min = 1;
  settings.max = 20;
  EXPECT_EQ(shown_text(7, settings), "7");
  EXPECT_EQ(typed_value(" 12 ", settings), 12.0);
  EXPECT_EQ(typed_value("12,6", settings), 13.0);
  EXPECT_EQ(typed_value("+3", settings), 3.0);
  EXPECT_EQ(typed_value("0x10", settings), std::nullopt);
  EXPECT_EQ(typed_value("12abc", settings), std::nullopt);
  // A value that rounds to zero must also lose its minus sign.
  EXPECT_EQ(plain_number_text(-0.004, 2), "0,00");
  EXPECT_EQ(plain_number_text(1.5, 2), "1,50");
}

TEST(DragValue, ASessionGivesOneEditOnlyWhenItsValueChanged) {
  const DragSettings settings = rate_settings();
  DragSession drag{DragSession::Mode::Dragging, 6.2161, 6.2161, {}, {}};
  EXPECT_EQ(finish_session(drag, settings), std::nullopt);  // picked up and put back
  drag.live = 6.3;
  EXPECT_EQ(finish_session(drag, settings), 6.3);
  // NaN differs from every number, so a bare comparison with the start would report an edit.
  drag.live = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(finish_session(drag, settings), std::nullopt);

  // A field opened on 6.21612 shows "6,2161"; left untouched it must not write 6.2161 back.
  DragSession typing{DragSession::Mode::Typing, 6.21612, 6.21612, "6,2161", "6,2161"};
  EXPECT_EQ(finish_session(typing, settings), std::nullopt);
  typing.text = "7";
  EXPECT_EQ(finish_session(typing, settings), 7.0);
  typing.text = "sete";
  EXPECT_EQ(finish_session(typing, settings), std::nullopt);
  // The text now differs from the opening "6,2161", so only comparing the parsed 7.0 with the
  // start can show that nothing changed.
  typing.start = 7.0;
  typing.text = "7,0000";
  EXPECT_EQ(finish_session(typing, settings), std::nullopt);  // typed, but the same value
}

}  // namespace
}  // namespace velquor::ui
