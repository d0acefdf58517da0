#pragma once
// Money as the user sees it. Game money is held in pounds; every figure shown is converted into
// the display currency, rounded to whole units, grouped in threes with "." and preceded by the
// currency's prefix. Wages are stored per week and shown per week, month or year.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.hpp"

namespace velquor::money {

using settings::Currency;
using settings::WagePeriod;

// The currency money is shown in and its units per pound.
struct DisplayCurrency {
  Currency currency = Currency::Gbp;
  double rate = 1.0;  // always finite and greater than zero

  bool operator==(const DisplayCurrency&) const = default;
};

// Sets the process-wide display currency; a rate that is not finite and greater than zero is
// replaced by 1.0. Only the UI thread sets it, at start and from the currency menus.
void set_display_currency(Currency currency, double rate_candidate);
// The process-wide display currency: the pound at rate 1.0 until it is first set. Reading it
// from another thread is no data race, though a reader racing a change may see a new currency
// with the old rate for that one call.
DisplayCurrency display_currency();

// "R$ ", "US$ ", "€", and "£" for the pound and any other value.
std::string_view currency_prefix(Currency currency);
// "/sem", "/mês", "/ano".
std::string_view wage_period_suffix(WagePeriod period);

// Decimal digits of a magnitude with "." before every group of three counted from the right:
// "1234567" gives "1.234.567". The digits are not checked.
std::string group_digits(std::string_view digits);
// The value with its digits grouped and "-" before a negative one: -1234 gives "-1.234".
std::string group_thousands(std::int64_t value);

// The prefix of the display currency and the amount times its rate, rounded halves away from
// zero and held in a signed 64-bit integer (not-a-number gives 0, beyond the range the nearest
// limit): with the real at 6.2161, 1000 pounds are "R$ 6.216".
std::string money_text(double amount);
std::string money_text(double amount, const DisplayCurrency& shown);

// A weekly wage in the chosen period, limited to 4294967295 pounds, with the period's suffix.
std::string wage_text(std::uint32_t weekly_wage, WagePeriod period);

}  // namespace velquor::money
