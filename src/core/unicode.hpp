#pragma once
// The Unicode facts the editor relies on: decoding UTF-8, the White_Space property, the lower-case
// form of a character, and the trimming and word splitting built on them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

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

// The text with every character lower-cased; bytes that are not well-formed UTF-8 stay as they
// are.
std::string unicode_lower(std::string_view text);

// The text without the characters at either end for which `trimmed` holds. Stops at bytes that
// are not well-formed UTF-8.
std::string_view trim_unicode(std::string_view text, bool (*trimmed)(char32_t));
// Trims Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

// True when the text holds nothing but white space (an empty text is blank; broken bytes are not).
bool is_blank_text(std::string_view text);

// The words of a text split at runs of white space; a byte that starts no valid sequence is
// part of a word.
std::vector<std::string_view> white_space_words(std::string_view text);

}  // namespace velquor
