/*
 * Checks the conversions between numbers and decimal text in both directions. Reading takes a
 * whole text and gives a finite double or nothing; one writer gives the shortest text that reads
 * back as the same double, the other writes floats without an exponent. Tables fix the exact
 * forms, and a run over random bit patterns joins the reader to the shortest writer.
 */
#include "settings/decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace velquor::settings {
namespace {

TEST(ReadDecimal, ReadsTheWholeTextAsOneFiniteNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Too large and too small are treated differently: 1e400 gives nothing, while 1e-400 gives zero.
  // 1.8e308 lies just above the largest double, about 1.797e308.
  const Case cases[] = {
      {"5", 5.0},
      {"-2.5", -2.5},
      {"+2.5", 2.5},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1e3", 1000.0},
      {"1.E-2", 0.01},
      {"6.2161", 6.2161},
      {"1e-400", 0.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1.8e308", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"0x1p3", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5x", std::nullopt},
      {"1 ", std::nullopt},
      {" 1", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
  }
  // Underflow keeps the sign of the zero.
  const auto negative_zero = read_decimal("-1e-400");
  ASSERT_TRUE(negative_zero);
  // Comparing with == would not do, since -0.0 equals 0.0.
  EXPECT_TRUE(std::signbit(*negative_zero));
}

TEST(ShortestDecimalText, WholeNumbersGetPointZeroAndFarValuesAnExponent) {
  struct Case {
    double value;
    const char* text;
  };
  // The plain form runs from 1e-5 up to 1e15 in these cases; 1e-6 and 1e16 already take an
  // exponent. The sum 0.1 + 0.2 needs all 17 digits, because "0.3" reads as a different double.
  const Case cases[] = {
      {1.0, "1.0"},       {5.0, "5.0"},        {0.0, "0.0"},         {-0.0, "-0.0"},
      {6.2161, "6.2161"}, {1.3, "1.3"},        {1.15, "1.15"},       {0.01, "0.01"},
      {1000.0, "1000.0"}, {0.1 + 0.2, "0.30000000000000004"},     {-2.5, "-2.5"},
      {1e-5, "0.00001"},  {1e-6, "1e-6"},      {1.5e-7, "1.5e-7"},   {1e15, "1000000000000000.0"},
      {1e16, "1e16"},     {1.25e20, "1.25e20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_decimal_text(c.value), c.text) << c.text;
  }
}

TEST(ShortestDecimalText, ReadsBackAsTheSameValue) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    // Random bits reach tiny and huge exponents alike, which evenly spread values would hardly do.
    // The fixed seed makes a failure repeatable.
    const double value = std::bit_cast<double>(rng());
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_decimal_text(value);
    const auto back = read_decimal(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << text;
  }
  const double extremes[] = {std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min()};
  for (const double value : extremes) {
    EXPECT_EQ(read_decimal(shortest_decimal_text(value)), value);
  }
}

TEST(PlainDecimalText, NeverUsesAnExponentAndKeepsWholeNumbersBare) {
  struct Case {
    float value;
    const char* text;
  };
  // The digits are the shortest for a float: 0.1f gives "0.1", not the 0.10000000149011612 of its
  // value widened to double. NaN and infinity get a text here, though read_decimal takes neither.
  const Case cases[] = {
      {1500.0f, "1500"}, {1500.5f, "1500.5"}, {0.1f, "0.1"},       {-0.0f, "-0"},
      {1e20f, "100000000000000000000"},       {1e-7f, "0.0000001"}, {-3.25f, "-3.25"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_decimal_text(c.value), c.text) << c.text;
  }
}

}  // namespace
}  // namespace velquor::settings
