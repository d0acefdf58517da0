#pragma once
// UTF-8 and UTF-16 helpers shared by the process layer (process and module names), the game
// string readers and the PE reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velquor {

// Decodes UTF-16 units up to the first NUL (or `max_units`), unpaired surrogates as U+FFFD.
std::string utf16_to_utf8(std::span<const char16_t> units, std::size_t max_units = SIZE_MAX);

// Encodes UTF-8 as UTF-16; invalid bytes become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Checks that bytes are well-formed UTF-8. On failure returns a description of the first invalid
// sequence: "invalid utf-8 sequence of N bytes from index I" or "incomplete utf-8 byte sequence
// from index I".
std::optional<std::string> utf8_error(std::string_view bytes);

// Lower-cases a UTF-8 text by the Unicode lower-case mapping; broken bytes stay as they are.
std::string to_lower_utf8(std::string_view text);

// Lower-cases ASCII letters only.
std::string to_lower_ascii(std::string_view text);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace velquor
