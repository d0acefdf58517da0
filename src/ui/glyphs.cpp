/*
 * Holds the character ranges for text and for symbols, and the plain spellings used in place of
 * characters that cannot be shown. The range tables are built at compile time from one shared
 * symbol list. The spellings are found by binary search, with U+FFFD as the last resort.
 */
#include "ui/glyphs.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/unicode.hpp"

namespace velquor::ui {
namespace {

// Both tables below include this list and take their size from it, so a range added here reaches
// both.
constexpr GlyphRange kSymbols[] = {
    {0x2000, 0x206F},  // General Punctuation
    {0x20A0, 0x20CF},  // currency signs
    {0x2190, 0x21FF},  // arrows
    {0x2200, 0x22FF},  // mathematical operators (−, ≤, ≥)
    {0x25A0, 0x25FF},  // geometric shapes (▲, ▼, ●)
    {0x2640, 0x2640},  // ♀
    {0x2642, 0x2642},  // ♂
    {0x2713, 0x2717},  // check marks and crosses (✓, ✕)
    {0x27A1, 0x27A1},  // ➡
    {0x2B05, 0x2B07},  // ⬅ ⬆ ⬇
    {0xFFFD, 0xFFFD},  // the replacement character
};

// The 7 must match the number of letter ranges: with more of them the write past the end stops the
// build, with fewer an all-zero range is left at the end.
constexpr auto kTextRanges = [] {
  std::array<GlyphRange, 7 + std::size(kSymbols)> all{};
  const GlyphRange letters[] = {
      {0x0020, 0x00FF},  // Basic Latin and Latin-1
      {0x0100, 0x017F},  // Latin Extended-A
      {0x0180, 0x024F},  // Latin Extended-B (Romanian ș, ț)
      {0x0300, 0x036F},  // combining marks of decomposed names
      {0x0370, 0x03FF},  // Greek
      {0x0400, 0x04FF},  // Cyrillic
      {0x1E00, 0x1EFF},  // Latin Extended Additional (Vietnamese)
  };
  std::size_t n = 0;
  for (auto r : letters) all[n++] = r;
  for (auto r : kSymbols) all[n++] = r;
  return all;
}();

// Printable ASCII comes first, then the shared symbols.
constexpr auto kSymbolRanges = [] {
  std::array<GlyphRange, 1 + std::size(kSymbols)> all{};
  all[0] = {0x0020, 0x007E};
  std::size_t n = 1;
  for (auto r : kSymbols) all[n++] = r;
  return all;
}();

// Sorted by character.
constexpr std::pair<char32_t, std::string_view> kPlainForms[] = {
    {0x00A3, "GBP"}, {0x00B7, "-"},       {0x00D7, "x"},  {0x2013, "-"},  {0x2014, "-"},
    {0x2026, "..."}, {0x20AC, "EUR"},     {0x2190, "<-"}, {0x2191, "^"},  {0x2192, "->"},
    {0x2193, "v"},   {0x21BB, "(R)"},     {0x2212, "-"},  {0x2264, "<="}, {0x2265, ">="},
    {0x25B2, "^"},   {0x25BC, "v"},       {0x25CF, "*"},  {0x2640, "F"},  {0x2642, "M"},
    {0x2713, "v"},   {0x2715, "x"},       {0x27A1, "->"}, {0x2B05, "<-"}, {0x2B06, "^"},
    {0x2B07, "v"},   {0x1F50D, "Buscar"},
};
// The binary search in plain_form relies on this order, so a misplaced entry fails the build.
static_assert(std::is_sorted(std::begin(kPlainForms), std::end(kPlainForms),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

}  // namespace

std::span<const GlyphRange> text_glyph_ranges() { return kTextRanges; }
std::span<const GlyphRange> symbol_glyph_ranges() { return kSymbolRanges; }

std::optional<std::string_view> plain_form(char32_t cp) {
  // This finds the first entry not below the character, which may be a different one: 0x2014 finds
  // its own "-", while 0x2015 lands on 0x2026 and gives none.
  const auto* it = std::lower_bound(std::begin(kPlainForms), std::end(kPlainForms), cp,
                                    [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it == std::end(kPlainForms) || it->first != cp) return std::nullopt;
  return it->second;
}

namespace detail {

// On failure the two outputs keep their old values, so they may be read only after true.
bool decode_at(std::string_view text, std::size_t at, char32_t& cp, std::size_t& length) {
  const auto decoded = decode_utf8_at(text, at);
  if (!decoded) return false;
  cp = decoded->cp;
  length = decoded->length;
  return true;
}

// The euro sign becomes "EUR"; a character outside the table, such as 0x4E2D, becomes U+FFFD.
void append_replacement(std::string& out, char32_t cp) {
  if (const auto plain = plain_form(cp)) {
    out.append(*plain);
  } else {
    out.append("\xEF\xBF\xBD");  // U+FFFD, which every embedded font has
  }
}

}  // namespace detail
}  // namespace velquor::ui
