/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8. Both UTF-8 readers walk the text with
 * decode_one, which reports a sequence's length or how much of a broken one was acceptable;
 * utf8_error stops at the first fault, while utf8_to_utf16 replaces it and goes on. The UTF-16
 * direction pairs surrogates itself and writes through append_utf8.
 */
#include "core/text.hpp"

#include "core/unicode.hpp"

#include <fmt/format.h>

namespace velquor {

// The size of the value picks one to four bytes: U+20AC becomes E2 82 AC. Callers must pass a
// valid code point, as surrogates and values past U+10FFFF are not checked here.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf16_to_utf8(std::span<const char16_t> units, std::size_t max_units) {
  std::string out;
  const std::size_t n = units.size() < max_units ? units.size() : max_units;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = units[i];
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The low half must lie within the first n units, so a pair cut by max_units counts as
      // unpaired.
      if (i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // U+1F600.
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                            (static_cast<char32_t>(units[i + 1]) - 0xDC00);
        append_utf8(out, cp);
        ++i;
      } else {
        // Only the high half is consumed; the unit after it is decoded on its own in the next
        // round.
        append_utf8(out, 0xFFFD);
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

namespace {

// Decodes one UTF-8 sequence at i. Returns the number of bytes (0 when invalid) and sets `cp`;
// `incomplete` tells a sequence cut off by the end of input from a malformed one.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp, bool& incomplete,
                       std::size_t& valid_prefix) {
  incomplete = false;
  valid_prefix = 0;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    // Stray continuation bytes, C0 and C1 (overlong forms only) and F5 upwards cannot start a
    // sequence; valid_prefix stays 0.
    return 0;
  }
  // Counts the bytes accepted so far, which callers use as the length of a broken sequence: E2 82
  // 41 fails with 2, leaving 41 to be read as "A".
  valid_prefix = 1;
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      incomplete = true;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Second-byte restrictions that rule out overlongs, surrogates and values past U+10FFFF.
    if (k == 1) {
      if (b0 == 0xE0 && b < 0xA0) return 0;
      if (b0 == 0xED && b > 0x9F) return 0;
      if (b0 == 0xF0 && b < 0x90) return 0;
      if (b0 == 0xF4 && b > 0x8F) return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
    valid_prefix = k + 1;
  }
  if (cp < min) return 0;
  return len;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    bool incomplete = false;
    std::size_t prefix = 0;
    const std::size_t n = decode_one(bytes, i, cp, incomplete, prefix);
    if (n == 0) {
      if (incomplete) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      // A byte that cannot start a sequence has no valid prefix but is still reported as one bad
      // byte.
      const std::size_t bad = prefix == 0 ? 1 : prefix;
      return fmt::format("invalid utf-8 sequence of {} bytes from index {}", bad, i);
    }
    i += n;
  }
  return std::nullopt;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    bool incomplete = false;
    std::size_t prefix = 0;
    std::size_t n = decode_one(text, i, cp, incomplete, prefix);
    if (n == 0) {
      cp = 0xFFFD;
      // At least one byte is skipped, otherwise the loop would never advance past a bad lead byte.
      n = prefix == 0 ? 1 : prefix;
    }
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

std::string to_lower_utf8(std::string_view text) { return unicode_lower(text); }

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters fall outside A to Z, so they pass through unchanged and
    // the length stays the same.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace velquor
