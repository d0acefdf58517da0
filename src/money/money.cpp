/*
 * Turns amounts in pounds into display text. The currency and rate live in two process-wide
 * atomics that set_display_currency writes and display_currency reads back as a pair. money_text
 * multiplies by the rate, rounds, groups the digits and adds the prefix; wage_text first scales
 * the weekly wage to its period and then goes the same way.
 */
#include "money/money.hpp"

#include <atomic>
#include <cmath>
#include <limits>

namespace velquor::money {

namespace {

// Two plain values, written by the UI thread only; atomics keep a read from elsewhere (a test
// thread, a worker's log line) well defined.
std::atomic<std::uint8_t> g_currency{static_cast<std::uint8_t>(Currency::Gbp)};
// Stays finite and above zero because set_display_currency replaces other rates; parse_money_text
// divides by it.
std::atomic<double> g_rate{1.0};

constexpr std::uint32_t kMaxWage = std::numeric_limits<std::uint32_t>::max();

// Rounds halves away from zero into a signed 64-bit integer; not-a-number gives 0, everything
// beyond the range (the infinities too) the nearest limit.
std::int64_t rounded_saturating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // 2^63 is the first double above the range, as the int64 maximum itself has no exact double.
  // -2^63 is exact and fits, hence the strict comparison below. Casting a value outside the range
  // would be undefined.
  if (rounded >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

void set_display_currency(Currency currency, double rate_candidate) {
  const bool usable = std::isfinite(rate_candidate) && rate_candidate > 0.0;
  g_rate.store(usable ? rate_candidate : 1.0, std::memory_order_relaxed);
  g_currency.store(static_cast<std::uint8_t>(currency), std::memory_order_relaxed);
}

DisplayCurrency display_currency() {
  return DisplayCurrency{static_cast<Currency>(g_currency.load(std::memory_order_relaxed)),
                         g_rate.load(std::memory_order_relaxed)};
}

std::string_view currency_prefix(Currency currency) {
  switch (currency) {
    case Currency::Brl: return "R$ ";
    case Currency::Usd: return "US$ ";
    case Currency::Eur: return "€";
    default: return "£";
  }
}

std::string_view wage_period_suffix(WagePeriod period) {
  switch (period) {
    case WagePeriod::Monthly: return "/mês";
    case WagePeriod::Yearly: return "/ano";
    default: return "/sem";
  }
}

std::string group_digits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three: for "1234567" before
    // index 1 (6 left) and index 4 (3 left).
    if (i != 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string group_thousands(std::int64_t value) {
  // The magnitude in unsigned arithmetic: the most negative value has no positive twin.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string grouped = group_digits(std::to_string(magnitude));
  return value < 0 ? "-" + grouped : grouped;
}

std::string money_text(double amount, const DisplayCurrency& shown) {
  std::string out(currency_prefix(shown.currency));
  out += group_thousands(rounded_saturating(amount * shown.rate));
  return out;
}

std::string money_text(double amount) { return money_text(amount, display_currency()); }

// Period and limit are applied in pounds, before the currency conversion: 1000 a week is 4333 a
// month or 52000 a year.
std::string wage_text(std::uint32_t weekly_wage, WagePeriod period) {
  std::uint32_t pounds = weekly_wage;
  if (period == WagePeriod::Monthly) {
    const double monthly = std::round(static_cast<double>(weekly_wage) * 4.333);
    // Compared as doubles before the cast, which would be undefined for a value too large for 32
    // bits.
    pounds = monthly >= static_cast<double>(kMaxWage) ? kMaxWage
                                                       : static_cast<std::uint32_t>(monthly);
  } else if (period == WagePeriod::Yearly) {
    // Widened to 64 bits first, since 52 times a large weekly wage overflows 32.
    const std::uint64_t yearly = std::uint64_t{weekly_wage} * 52;
    pounds = yearly >= kMaxWage ? kMaxWage : static_cast<std::uint32_t>(yearly);
  }
  std::string out = money_text(static_cast<double>(pounds));
  out += wage_period_suffix(period);
  return out;
}

}  // namespace velquor::money
