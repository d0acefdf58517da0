#pragma once
// The few Unicode facts that build detection needs to compare install-folder names: decoding
// UTF-8, the White_Space property and the lower-case form of a character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velquor::process {

struct Utf8Char {
  char32_t cp = 0;
  std::size_t length = 0;  // bytes
};

// The character starting at `at`; none when the bytes there are not well-formed UTF-8.
std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t at);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t cp);

// Appends the Unicode lower-case form of the character as UTF-8; it may be several characters
// (U+0130 becomes "i" and a combining dot above).
void append_unicode_lower(std::string& out, char32_t cp);

}  // namespace velquor::process
