/*
 * Checks the conversions between amounts in pounds, plain numbers and the Brazilian-style texts
 * that show them, in both directions. Many tests run a table of inputs through one function, with
 * std::nullopt standing for a text that must be refused. The money tests first call
 * set_display_currency, because functions called without a currency use that shared setting:
 * showing multiplies pounds by the rate, reading divides by it. The later tests join both
 * directions through value_of_typed_text, where a text left as shown must give back the exact
 * stored amount.
 */
#include "money/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "display_currency.hpp"

namespace velquor::money {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Units of the display currency per pound: 1000 pounds become 6216.1 and show as "R$ 6.216", and a
// typed amount is divided by this to get pounds.
constexpr double kReal = 6.2161;

// A comma settles the reading: it is the decimal mark and the dots are dropped, so "1,234.56" is
// 1.23456 and not 1234.56. Without a comma, a single dot followed by exactly three digits groups
// thousands, so "1.500" is 1500 while "1.50" and "1.2345" keep a decimal point. With several dots
// each later group needs three digits, which refuses "1.234.5678".
TEST(ParseNumberText, ReadsBrazilianAndEnglishForms) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.234", 1234.0},
      {"1.234.567", 1234567.0},
      {"1.5", 1.5},
      {"1.500", 1500.0},
      {"1.50", 1.5},
      {"1.2345", 1.2345},
      {"1.234.5678", std::nullopt},
      {"12.34.56", std::nullopt},
      {"1.234,56", 1234.56},
      {"1,5", 1.5},
      {"1,234.56", 1.23456},
      {"-1.000", -1000.0},
      {"£1.000", 1000.0},
      {"££ 7", 7.0},
      {"1e3", 1000.0},
      {"", std::nullopt},
      {"£", std::nullopt},
      {"   ", std::nullopt},
      {"R$ 10", std::nullopt},
      {"1 234", 1234.0},
      {"1 234,5", 1234.5},
      {"1\u00A0234,5", 1234.5},      // no-break space
      {"\u3000 42 \u2029", 42.0},     // wide white space at the ends
      {"1\u202F000", 1000.0},        // narrow no-break space
      {"+5", 5.0},
      {"+1.000", 1000.0},
      {"-,5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"abc.123", std::nullopt},      // not checked before the first dot; the reader refuses it
      // Only finite decimal numbers, and only the whole text.
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"12abc", std::nullopt},
      {"12 m", std::nullopt},
      {"1-2", std::nullopt},
      {"++1", std::nullopt},
      {"1e", std::nullopt},
      {"\xC3", std::nullopt},         // a broken byte
  };
  for (const Case& c : cases) {
    // Both sides are optionals, so a refusal equals only std::nullopt, and numbers must match
    // exactly, without a tolerance.
    EXPECT_EQ(parse_number_text(c.text), c.value) << c.text;
  }
}

TEST_F(DisplayCurrencyTest, ParseMoneyTextDropsPrefixAndSuffixAndConvertsToPounds) {
  // The rate comes from this setting and not from the symbol in the text: the "US$", "€" and "£"
  // rows below are divided by kReal just like the "R$" ones.
  set_display_currency(Currency::Brl, kReal);
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Expected pounds are written as the division itself, so they round the same way as a parser
  // that divides by the rate. A leading dot is no decimal point here: ".5" reads as 5, while ",5"
  // reads as 0.5.
  const Case cases[] = {
      {"R$ 1.234,56", 1234.56 / kReal},
      {"US$ -5", -5 / kReal},
      {".5", 5 / kReal},
      {"  R$ 6.216/sem ", 6216 / kReal},
      {"€1.000/semana", 1000 / kReal},
      {"£2,5", 2.5 / kReal},
      {",5", 0.5 / kReal},
      {"1e3", 1000 / kReal},
      {"R$", std::nullopt},
      {"R$ -", std::nullopt},
      {"", std::nullopt},
      {"sem valor", std::nullopt},
      {"R$ 1.2.3", std::nullopt},
      {"R$ 1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_money_text(c.text), c.value) << c.text;
  }
  // A typed amount whose pounds would not be finite is refused.
  const DisplayCurrency tiny{Currency::Brl, std::numeric_limits<double>::denorm_min()};
  // Dividing 1e300 by the smallest positive double overflows to infinity, although both the typed
  // number and the rate are finite.
  EXPECT_EQ(parse_money_text("1e300", tiny), std::nullopt);
  // A currency passed in takes the place of the shared setting, which still holds kReal: 12 / 2.0
  // gives 6.
  EXPECT_EQ(parse_money_text("R$ 12", DisplayCurrency{Currency::Brl, 2.0}), 6.0);
}

TEST(DecimalText, FixedDecimalsGroupedWithADecimalComma) {
  struct Case {
    double value;
    std::uint16_t decimals;
    const char* text;
  };
  // Exact ties go to the even digit: 0.125 gives "0,12", 0.375 gives "0,38", and 2.5 with no
  // decimals gives "2". Grouping follows the rounding, so 999.96 with one decimal becomes
  // "1.000,0". A value that rounds to zero loses its minus sign, as -0.004 does, and 1e20 shows
  // that the digits are not limited to a 64-bit integer.
  const Case cases[] = {
      {1234.5, 2, "1.234,50"},
      {-0.004, 2, "0,00"},
      {0.125, 2, "0,12"},
      {0.375, 2, "0,38"},
      {1000000, 1, "1.000.000,0"},
      {-1234.5, 1, "-1.234,5"},
      {999.96, 1, "1.000,0"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-0.0, 2, "0,00"},
      {1e20, 0, "100.000.000.000.000.000.000"},
      {-1e19, 1, "-10.000.000.000.000.000.000,0"},
      {kNaN, 2, "NaN"},
      {-kInf, 1, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimal_text(c.value, c.decimals), c.text) << c.value;
  }
  // The largest count a 16-bit field can hold must come out in full: "0" and the comma make 2
  // characters, followed by 65535 decimals.
  EXPECT_EQ(decimal_text(0.5, 65535).size(), 2 + 65535U);
}

// The label decides whether "/semana" is added, and the value decides whether it is converted at
// all.
TEST_F(DisplayCurrencyTest, FieldMoneyTexts) {
  set_display_currency(Currency::Brl, kReal);
  const std::string wage = "Salário (semanal)";
  EXPECT_EQ(field_money_text_f32(wage, 1500.0f), money_text(1500) + "/semana");
  // A value with a fraction is shown as the plain number, with neither symbol nor conversion, but
  // the wage label still adds its suffix.
  EXPECT_EQ(field_money_text_f32(wage, 1500.5f), "1500.5/semana");
  EXPECT_EQ(field_money_text_f32("Valor", 1500.0f), "R$ 9.324");
  EXPECT_EQ(field_money_text_f32("Valor", -0.0f), "R$ 0");
  EXPECT_EQ(field_money_text_f32("Valor", -20.0f), "R$ -124");
  EXPECT_EQ(field_money_text_f32("Valor", 1e20f), "100000000000000000000");  // beyond 64 bits
  EXPECT_EQ(field_money_text_f32("Valor", std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(field_money_text_u32(wage, 1000), "R$ 6.216/semana");
  EXPECT_EQ(field_money_text_u32("Valor", 4294967295U), "R$ 26.697.946.202");
  // The last argument says whether -1 means "not set". If it does, the text stands alone, without
  // "/semana" even for a wage label; if not, -1 is an ordinary amount and -1 * 6.2161 shows as "R$
  // -6".
  EXPECT_EQ(field_money_text_opt("Valor", -1, true), "Não definido");
  EXPECT_EQ(field_money_text_opt(wage, -1, true), "Não definido");
  EXPECT_EQ(field_money_text_opt("Valor", -1, false), "R$ -6");
  EXPECT_EQ(field_money_text_opt("Wage", 1000, false), "R$ 6.216/semana");
}

TEST(IsWageKey, MatchesTheWageWordsInAnyAsciiCase) {
  // The words are found inside longer labels too, as in "salário base" and "Bónus (p/w)".
  for (const char* label : {"Wage", "WEEKLY WAGE", "Salário", "Faixa SALARIAL", "Bónus (p/w)",
                            "Valor semanal", "salário base"}) {
    EXPECT_TRUE(is_wage_key(label)) << label;
  }
  // The á is not an ASCII letter: its upper-case form is not lowered.
  for (const char* label : {"SALÁRIO", "Valor", "Salary", "p/w", ""}) {
    EXPECT_FALSE(is_wage_key(label)) << label;
  }
}

TEST_F(DisplayCurrencyTest, Formatters) {
  set_display_currency(Currency::Usd, 1.3);
  // The fraction is cut off towards zero for both signs, not rounded: 12345.9 gives "12.345".
  EXPECT_EQ(format_grouped(12345.9), "12.345");
  EXPECT_EQ(format_grouped(-12345.9), "-12.345");
  EXPECT_EQ(format_grouped(kNaN), "0");
  // Values outside the signed 64-bit range stop at its ends, infinities included, while a NaN has
  // no nearest end and shows as 0.
  EXPECT_EQ(format_grouped(1e30), "9.223.372.036.854.775.807");
  EXPECT_EQ(format_grouped(-kInf), "-9.223.372.036.854.775.808");
  EXPECT_EQ(format_money(1000), "US$ 1.300");
  EXPECT_EQ(format_unset_money(-1), "Não definido");
  EXPECT_EQ(format_unset_money(-0.5), "Não definido");
  EXPECT_EQ(format_unset_money(0), "US$ 0");
  EXPECT_EQ(format_none_zero(0), "Nenhum");
  EXPECT_EQ(format_none_zero(7), "7");
  EXPECT_EQ(format_metres(105.5), "105,5 m");
  EXPECT_EQ(format_metres(1234), "1.234,0 m");
  // Unlike format_money, this keeps two decimals: 1000.5 * 1.3 is 1300.65.
  EXPECT_EQ(format_money_value(1000.5), "US$ 1.300,65");
  EXPECT_EQ(format_money_or_number(true, 1000), "US$ 1.300");
  EXPECT_EQ(format_money_or_number(false, 1000), "1.000");
}

TEST_F(DisplayCurrencyTest, Parsers) {
  set_display_currency(Currency::Gbp, 1.0);
  EXPECT_EQ(parse_metres("105,5 m"), 105.5);
  // More than one trailing "m" is dropped, so "105 mm" is read as 105 and not as millimetres.
  EXPECT_EQ(parse_metres("105 mm"), 105.0);
  EXPECT_EQ(parse_metres(" 68m "), 68.0);
  EXPECT_EQ(parse_metres("m"), std::nullopt);
  EXPECT_EQ(parse_money_or_number(true, "£1.000"), 1000.0);
  EXPECT_EQ(parse_money_or_number(false, "1.000"), 1000.0);
  // With the flag off the text goes by the plain number rules, which accept a leading "£" but no
  // "/sem" after the number.
  EXPECT_EQ(parse_money_or_number(false, "£1.000/sem"), std::nullopt);

  // With the flag on, a text without an amount means "not set" and is stored as -1.
  EXPECT_EQ(parse_unset_money(true, ""), -1.0);
  EXPECT_EQ(parse_unset_money(true, "  "), -1.0);
  EXPECT_EQ(parse_unset_money(true, "£ "), -1.0);
  EXPECT_EQ(parse_unset_money(true, "Não definido"), -1.0);
  // The upper-case Ã is not an ASCII letter.
  EXPECT_EQ(parse_unset_money(true, " NÃo DEFINIDO "), std::nullopt);
  EXPECT_EQ(parse_unset_money(true, "NãO DeFiNiDo"), -1.0);
  EXPECT_EQ(parse_unset_money(true, "£1.500"), 1500.0);
  // With the flag off there is no "not set" value, so the same texts are refused instead of
  // becoming -1.
  EXPECT_EQ(parse_unset_money(false, ""), std::nullopt);
  EXPECT_EQ(parse_unset_money(false, "Não definido"), std::nullopt);
  EXPECT_EQ(parse_unset_money(false, "£ 2.000"), 2000.0);
}

// Each formatter with the parser installed beside it on a drag value.
struct TextPair {
  // Used only in the failure message, to tell which pair broke.
  const char* name;
  std::function<std::string(double)> format;
  std::function<std::optional<double>(std::string_view)> parse;
};

// The lambdas fix the leading flag or settle which parser is called, so that every pair fits the
// same two signatures.
std::vector<TextPair> text_pairs() {
  return {
      {"grouped", format_grouped, [](std::string_view t) { return parse_number_text(t); }},
      {"money", format_money, [](std::string_view t) { return parse_money_text(t); }},
      {"unset money", format_unset_money,
       [](std::string_view t) { return parse_unset_money(true, t); }},
      {"metres", format_metres, parse_metres},
      {"money value", format_money_value, [](std::string_view t) { return parse_money_text(t); }},
      {"money or number (money)", [](double v) { return format_money_or_number(true, v); },
       [](std::string_view t) { return parse_money_or_number(true, t); }},
      {"money or number (number)", [](double v) { return format_money_or_number(false, v); },
       [](std::string_view t) { return parse_money_or_number(false, t); }},
  };
}

TEST_F(DisplayCurrencyTest, AnUnchangedTextGivesBackTheStoredValue) {
  // A fixed seed makes a failing amount come back on the next run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> amounts(0, 4294967295U);
  const auto pairs = text_pairs();
  for (const Currency currency : {Currency::Brl, Currency::Usd, Currency::Eur, Currency::Gbp}) {
    // Rates below one are the hard part: at 0.01 the stored amounts 1 and 2 both show as zero
    // whole units, so parsing the text cannot tell them apart.
    for (const double rate : {kReal, 1.3, 1.15, 1.0, 0.01, 0.37, 1000.0}) {
      set_display_currency(currency, rate);
      for (int i = 0; i < 300; ++i) {
        // The first three rounds use 0, 1 and 2, which random 32-bit amounts would hardly ever
        // hit.
        const double stored = i < 3 ? i : static_cast<double>(amounts(rng));
        for (const TextPair& pair : pairs) {
          const std::string shown = pair.format(stored);
          EXPECT_EQ(value_of_typed_text(shown, stored, pair.format, pair.parse), stored)
              << pair.name << " " << shown << " at rate " << rate;
        }
      }
    }
  }
}

TEST_F(DisplayCurrencyTest, AChangedTextIsReadAsTyped) {
  // At a rate below one, whole units of the currency stand for more than one pound, so the
  // shown text alone cannot give the stored value back: only the unchanged text can.
  set_display_currency(Currency::Usd, 0.37);
  const auto format = [](double v) { return format_money(v); };
  const auto parse = [](std::string_view t) { return parse_money_text(t); };
  const double stored = 1001;
  ASSERT_EQ(format(stored), "US$ 370");
  // 1001 * 0.37 is 370.37 and shows as 370, but 370 / 0.37 is about 1000, one pound short.
  EXPECT_NE(parse("US$ 370"), stored);
  // White space around the text does not count as a change.
  EXPECT_EQ(value_of_typed_text(" US$ 370 ", stored, format, parse), stored);
  EXPECT_EQ(value_of_typed_text("US$ 371", stored, format, parse), 371 / 0.37);
  EXPECT_EQ(value_of_typed_text("x", stored, format, parse), std::nullopt);
}

TEST(WholeNumberIn, RoundsLimitsAndRefusesWhatIsNotFinite) {
  // Halves round away from zero here, so 999.5 becomes 1000 while 999.49 becomes 999.
  EXPECT_EQ(whole_number_in<std::uint32_t>(999.5, 0, 4294967295U), 1000U);
  EXPECT_EQ(whole_number_in<std::uint32_t>(999.49, 0, 4294967295U), 999U);
  EXPECT_EQ(whole_number_in<std::uint32_t>(-3, 0, 4294967295U), 0U);
  EXPECT_EQ(whole_number_in<std::uint32_t>(1e300, 0, 4294967295U), 4294967295U);
  EXPECT_EQ(whole_number_in<std::uint32_t>(kNaN, 0, 4294967295U), std::nullopt);
  EXPECT_EQ(whole_number_in<std::uint32_t>(kInf, 0, 4294967295U), std::nullopt);
  EXPECT_EQ(whole_number_in<std::int32_t>(-1.4, -1, 2147483647), -1);
  // The limits still hold after rounding: -2.5 lies below -1 and comes back as -1.
  EXPECT_EQ(whole_number_in<std::int32_t>(-2.5, -1, 2147483647), -1);
  // Infinity is refused and not limited, although a huge finite value such as 1e300 is.
  EXPECT_EQ(whole_number_in<std::int32_t>(-kInf, -1, 2147483647), std::nullopt);
  const auto i64max = std::numeric_limits<std::int64_t>::max();
  const auto i64min = std::numeric_limits<std::int64_t>::min();
  // The largest int64 has no exact double and converts to 2^63, one too many. A value equal to
  // that must therefore be limited before the cast, which would otherwise be undefined.
  EXPECT_EQ(whole_number_in<std::int64_t>(0x1p63, i64min, i64max), i64max);
  EXPECT_EQ(whole_number_in<std::int64_t>(-0x1p64, i64min, i64max), i64min);
  EXPECT_EQ(whole_number_in<std::int64_t>(0x1p62, i64min, i64max), std::int64_t{1} << 62);
  EXPECT_EQ(whole_number_in<std::uint8_t>(300, 0, 255), 255);
}

}  // namespace
}  // namespace velquor::money
