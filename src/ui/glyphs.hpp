#pragma once
// Which characters the embedded fonts carry, and the plain form of a character a font lacks, so
// that a text never shows the toolkit's "?" box for a symbol.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velquor::ui {

struct GlyphRange {
  char32_t first;
  char32_t last;  // included
};

// The ranges built into the body, bold and heading fonts: Latin-1, Latin Extended-A and -B and
// Additional, Greek and Cyrillic (names in saves), General Punctuation, currency signs, arrows,
// mathematical operators, geometric shapes and the few symbols and dingbats the texts use.
std::span<const GlyphRange> text_glyph_ranges();
// The smaller set of the 14-point glyph font of icon buttons: ASCII and the symbol ranges.
std::span<const GlyphRange> symbol_glyph_ranges();

// The plain text that stands for a symbol when no font has it; none for characters without one.
std::optional<std::string_view> plain_form(char32_t cp);

// The text with every character for which `has_glyph` is false replaced by its plain form, or by
// U+FFFD when it has none; none when every character is there (the common case, no copy made).
// Bytes that are not well-formed UTF-8 are left as they are.
template <class HasGlyph>
std::optional<std::string> plain_text_for(std::string_view text, HasGlyph&& has_glyph);

namespace detail {
bool decode_at(std::string_view text, std::size_t at, char32_t& cp, std::size_t& length);
void append_replacement(std::string& out, char32_t cp);
}  // namespace detail

template <class HasGlyph>
std::optional<std::string> plain_text_for(std::string_view text, HasGlyph&& has_glyph) {
  std::optional<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t cp = byte;
    std::size_t length = 1;
    if (byte >= 0x80 && !detail::decode_at(text, at, cp, length)) {
      if (out) out->push_back(text[at]);
      ++at;
      continue;
    }
    if (cp >= 0x20 && !has_glyph(cp)) {
      if (!out) out.emplace(text.substr(0, at));
      detail::append_replacement(*out, cp);
    } else if (out) {
      out->append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace velquor::ui
