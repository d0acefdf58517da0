/*
 * Checks how whole numbers are grouped with dots, how amounts and weekly wages become text in the
 * display currency, and which rates are replaced. The currency and its rate are process-wide:
 * money_text uses them when given no currency, and wage_text relies on them too. Tests that set
 * them derive from DisplayCurrencyTest, whose TearDown restores the pound. The first test is a
 * plain one and depends on running before any of those.
 */
#include "money/money.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "display_currency.hpp"

namespace velquor::money {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// First in this file: nothing has set the currency yet.
TEST(DisplayCurrency, IsThePoundAtOneUntilSet) {
  EXPECT_EQ(display_currency(), (DisplayCurrency{Currency::Gbp, 1.0}));
  EXPECT_EQ(money_text(1234.4), "£1.234");
}

TEST(GroupThousands, PutsADotBeforeEveryThreeDigitsFromTheRight) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // The smallest int64 has no positive counterpart in the type, so grouping cannot simply negate
  // the value first.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1.000"},
      {-1000, "-1.000"},
      {123456, "123.456"},
      {1234567, "1.234.567"},
      {-1234, "-1.234"},
      {-999, "-999"},
      {std::numeric_limits<std::int64_t>::max(), "9.223.372.036.854.775.807"},
      {std::numeric_limits<std::int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(group_thousands(c.value), c.text) << c.value;
  }
}

TEST_F(DisplayCurrencyTest, MoneyTextRoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    Currency currency;
    double rate;
    double amount;
    const char* text;
  };
  // Rounding comes after conversion: 0.4 × 1.3 = 0.52 shows as 1, while 0.3 × 1.3 = 0.39 shows as
  // 0. The minus sign follows the symbol, and -0.4 rounds to a zero without a sign. NaN becomes 0,
  // and values beyond int64, infinities included, stop at its limits.
  const Case cases[] = {
      {Currency::Brl, 6.2161, 0.0, "R$ 0"},
      {Currency::Eur, 1.15, 0.0, "€0"},
      {Currency::Brl, 6.2161, 1000.0, "R$ 6.216"},
      {Currency::Brl, 1.0, -1234.0, "R$ -1.234"},
      {Currency::Gbp, 1.0, 1234567.5, "£1.234.568"},
      {Currency::Gbp, 1.0, 2.5, "£3"},
      {Currency::Gbp, 1.0, -2.5, "£-3"},
      {Currency::Usd, 1.3, 0.4, "US$ 1"},
      {Currency::Usd, 1.3, 0.3, "US$ 0"},
      {Currency::Eur, 1.15, -1500.0, "€-1.725"},
      {Currency::Gbp, 1.0, -0.4, "£0"},
      {Currency::Gbp, 1.0, kNaN, "£0"},
      {Currency::Gbp, 1.0, kInf, "£9.223.372.036.854.775.807"},
      {Currency::Gbp, 1.0, -kInf, "£-9.223.372.036.854.775.808"},
      {Currency::Gbp, 1.0, 1e19, "£9.223.372.036.854.775.807"},
      {Currency::Gbp, 1.0, -0x1p63, "£-9.223.372.036.854.775.808"},
      {Currency::Gbp, 1.0, 0x1p62, "£4.611.686.018.427.387.904"},
      // A currency byte outside the four shows as the pound.
      {static_cast<Currency>(9), 1.0, 5.0, "£5"},
  };
  for (const Case& c : cases) {
    set_display_currency(c.currency, c.rate);
    EXPECT_EQ(money_text(c.amount), c.text) << c.amount;
    // Passing the currency explicitly must give the same text as the process-wide setting.
    EXPECT_EQ(money_text(c.amount, DisplayCurrency{c.currency, c.rate}), c.text) << c.amount;
  }
}

TEST_F(DisplayCurrencyTest, RatesThatAreNotPositiveAndFiniteFallBackToOne) {
  // Only the rate falls back; the chosen currency is kept.
  for (const double bad : {0.0, -0.0, -1.3, kInf, -kInf, kNaN}) {
    set_display_currency(Currency::Usd, bad);
    EXPECT_EQ(display_currency(), (DisplayCurrency{Currency::Usd, 1.0})) << bad;
    EXPECT_EQ(money_text(1000.0), "US$ 1.000") << bad;
  }
  // The smallest positive double is still positive and finite, so it is stored unchanged.
  const double subnormal = std::numeric_limits<double>::denorm_min();
  set_display_currency(Currency::Eur, subnormal);
  EXPECT_EQ(display_currency().rate, subnormal);
  set_display_currency(Currency::Brl, 6.2161);
  EXPECT_EQ(display_currency(), (DisplayCurrency{Currency::Brl, 6.2161}));
}

TEST_F(DisplayCurrencyTest, WagesInEachPeriod) {
  struct Case {
    std::uint32_t weekly;
    WagePeriod period;
    const char* text;
  };
  set_display_currency(Currency::Brl, 6.2161);
  // A month counts as 4.333 weeks and a year as 52: 1000 × 4.333 × 6.2161 is about 26934.4.
  const Case brl[] = {
      {1000, WagePeriod::Weekly, "R$ 6.216/sem"},
      {1000, WagePeriod::Monthly, "R$ 26.934/mês"},
      {1000, WagePeriod::Yearly, "R$ 323.237/ano"},
      {0, WagePeriod::Monthly, "R$ 0/mês"},
  };
  for (const Case& c : brl) {
    EXPECT_EQ(wage_text(c.weekly, c.period), c.text) << c.weekly;
  }
  set_display_currency(Currency::Gbp, 1.0);
  // Wages stop at 4294967295, the 32-bit maximum. 82595524 × 52 = 4294967248 still fits, while one
  // more per week gives 4294967300 and is capped.
  const Case gbp[] = {
      {100000000, WagePeriod::Yearly, "£4.294.967.295/ano"},
      {100000000, WagePeriod::Monthly, "£433.300.000/mês"},
      {4294967295, WagePeriod::Monthly, "£4.294.967.295/mês"},
      {4294967295, WagePeriod::Yearly, "£4.294.967.295/ano"},
      {4294967295, WagePeriod::Weekly, "£4.294.967.295/sem"},
      {82595525, WagePeriod::Yearly, "£4.294.967.295/ano"},  // 52 times it overflows 32 bits
      {82595524, WagePeriod::Yearly, "£4.294.967.248/ano"},
      {3, WagePeriod::Monthly, "£13/mês"},                    // 12.999 rounds up
  };
  for (const Case& c : gbp) {
    EXPECT_EQ(wage_text(c.weekly, c.period), c.text) << c.weekly;
  }
}

}  // namespace
}  // namespace velquor::money
