// Glyph fallback, the ellipsis and the wrapping row's line breaks.
#include <gtest/gtest.h>

#include <set>

#include "ui/glyphs.hpp"
#include "ui/text_fit.hpp"

namespace velquor::ui {
namespace {

// A font that knows ASCII and the characters listed.
struct FakeFont {
  std::set<char32_t> extra;
  bool operator()(char32_t c) const { return c < 0x80 || extra.contains(c); }
};

TEST(PlainText, MissingSymbolsTakeTheirPlainFormOthersTheReplacementCharacter) {
  struct Case {
    const char* text;
    std::set<char32_t> font;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"plain ascii", {}, std::nullopt},
      {"Funcion\xC3\xA1rios", {0xE1}, std::nullopt},  // all there: no copy
      {"\xE2\xAC\x85 Voltar", {}, "<- Voltar"},
      {"\xF0\x9F\x94\x8D", {}, "Buscar"},  // U+1F50D, beyond the toolkit's range
      {"a\xE2\x80\xA6z", {}, "a...z"},
      {"\xE4\xB8\xAD", {}, "\xEF\xBF\xBD"},   // a CJK name: no plain form
      {"x\xFFy\xE2\x9C\x95", {}, "x\xFFyx"},  // a broken byte stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_text_for(c.text, FakeFont{c.font}), c.expected) << c.text;
  }
}

TEST(PlainText, RangesCoverTheProgramsSymbolsAndAreOrdered) {
  const auto covered = [](std::span<const GlyphRange> ranges, char32_t c) {
    for (auto r : ranges) {
      if (r.first <= c && c <= r.last) return true;
    }
    return false;
  };
  for (char32_t c : std::initializer_list<char32_t>{0xA3,   0xE7,   0xC3,   0x2014, 0x2026, 0x20AC,
                                                    0x2192, 0x21BB, 0x2212, 0x2264, 0x2265, 0x25B2,
                                                    0x25BC, 0x25CF, 0x2640, 0x2642, 0x2715, 0x27A1,
                                                    0x2B05, 0x0219, 0x0107, 0xFFFD}) {
    EXPECT_TRUE(covered(text_glyph_ranges(), c)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : std::initializer_list<char32_t>{0x2B05, 0x27A1, 0x21BB, 0x2715}) {
    EXPECT_TRUE(covered(symbol_glyph_ranges(), c));
  }
  for (auto ranges : {text_glyph_ranges(), symbol_glyph_ranges()}) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_LE(ranges[i].first, ranges[i].last);
      EXPECT_LE(ranges[i].last, 0xFFFFu);  // the toolkit takes 16-bit characters
      if (i > 0) {
        EXPECT_LT(ranges[i - 1].last, ranges[i].first);
      }
    }
  }
}

// Every character 10 units wide, whatever its byte length.
float measure(std::string_view s) {
  float n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += 10;
  }
  return n;
}

TEST(Ellipsis, CutsAtWholeCharactersAndDropsTrailingBlanks) {
  struct Case {
    const char* text;
    float width;
    const char* shown;
    bool cut;
  };
  const Case cases[] = {
      {"Jogadores", 90, "Jogadores", false},  // exactly fits
      {"Jogadores", 89, "Jogador\xE2\x80\xA6", true},
      {"S\xC3\xA3o Paulo", 50, "S\xC3\xA3o\xE2\x80\xA6", true},        // "São …" loses its blank
      {"\xC3\xA1\xC3\xA1\xC3\xA1", 25, "\xC3\xA1\xE2\x80\xA6", true},  // never half an á
      {"abc", 5, "\xE2\x80\xA6", true},
      {"", 0, "", false},
  };
  for (const auto& c : cases) {
    const FittedText f = fit_with_ellipsis(c.text, c.width, measure);
    EXPECT_EQ(f.text, c.shown) << c.text << " in " << c.width;
    EXPECT_EQ(f.cut, c.cut) << c.text;
    if (f.cut) {
      EXPECT_LE(measure(f.text), std::max(c.width, 10.0f));
    }
  }
}

TEST(WrapRow, AnItemGoesToANewLineOnlyWhenItWouldPassTheEdge) {
  EXPECT_TRUE(fits_on_line(0, 8, 500, 100));  // the first item of a line always stays
  EXPECT_TRUE(fits_on_line(50, 8, 42, 100));  // 50 + 8 + 42 = 100
  EXPECT_FALSE(fits_on_line(50, 8, 43, 100));
}

}  // namespace
}  // namespace velquor::ui
