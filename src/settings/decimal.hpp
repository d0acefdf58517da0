#pragma once
// Decimal texts of 64-bit floats: a strict reader that takes finite numbers only and the whole
// text, and the shortest writers. The settings file and the money texts both read and write
// numbers through these, so a number means the same everywhere.

#include <optional>
#include <string>
#include <string_view>

namespace velquor::settings {

// Reads an optional sign, decimal digits with an optional fraction after "." (one side of the
// point may be empty, not both) and an optional exponent ("e" or "E", optional sign, digits).
// Nothing else is read: no words for infinity or not-a-number, no hexadecimal, no blanks, no
// trailing characters. A number beyond the 64-bit range gives none; one too small to hold
// becomes zero of its sign. The value is correctly rounded.
std::optional<double> read_decimal(std::string_view text);

// The shortest text that reads back as the same value, with ".0" after a whole number (1.0,
// 6.2161, 0.0001). Plain digits while the value lies between 1e-5 and 1e16, an exponent beyond
// ("1e16", "1.5e-7"). Not-a-number and the infinities, which no decimal text reads back as,
// give "NaN", "inf" and "-inf".
std::string shortest_decimal_text(double value);

// The shortest text of a 32-bit float that reads back as the same value, always without an
// exponent and without ".0" on whole numbers ("1500", "1500.5", "0.0000001"); "NaN", "inf" and
// "-inf" for the values that have no digits.
std::string plain_decimal_text(float value);

}  // namespace velquor::settings
