// The Unicode facts build detection compares folder names with: the lower-case table over every
// code point, the White_Space property and the UTF-8 decoder's refusals.

#include "core/unicode.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text.hpp"

namespace velquor {
namespace {

std::string utf8(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

std::string lower(char32_t cp) {
  std::string out;
  append_unicode_lower(out, cp);
  return out;
}

bool is_surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

TEST(UnicodeLower, TableOverEveryCodePoint) {
  std::size_t changed = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (is_surrogate(cp)) continue;
    const std::string once = lower(cp);
    ASSERT_FALSE(utf8_error(once)) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(cp));
    if (once == utf8(cp)) continue;
    ++changed;
    // A lower-case form is its own lower case.
    std::string twice;
    for (std::size_t at = 0; at < once.size();) {
      const auto c = decode_utf8_at(once, at);
      ASSERT_TRUE(c);
      append_unicode_lower(twice, c->cp);
      at += c->length;
    }
    EXPECT_EQ(twice, once) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(cp));
  }
  // Unicode 14.0 gives 1,433 characters a lower case other than themselves; a row lost or
  // mistyped in the table changes the count.
  EXPECT_EQ(changed, 1433u);
}

TEST(UnicodeLower, ChosenCharacters) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'},       {U'z', U'z'},        {0xC9, 0xE9},       {0xD7, 0xD7},
      {0xDF, 0xDF},       {0x178, 0xFF},       {0x1E9E, 0xDF},     {0x2126, 0x3C9},
      {0x212A, U'k'},     {0x13A0, 0xAB70},    {0x1C90, 0x10D0},   {0x10400, 0x10428},
      {0x10C80, 0x10CC0}, {0x1E921, 0x1E943},  {0xFF21, 0xFF41},   {U'1', U'1'},
  };
  for (const auto& [cp, want] : cases) {
    EXPECT_EQ(lower(cp), utf8(want)) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(cp));
  }
  EXPECT_EQ(lower(0x130), "i\xCC\x87");  // the one that becomes two characters
}

TEST(UnicodeWhiteSpace, ExactlyTheProperty) {
  const std::vector<char32_t> want = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                      0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                      0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                      0x2029, 0x202F, 0x205F, 0x3000};
  std::vector<char32_t> got;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (is_unicode_white_space(cp)) got.push_back(cp);
  }
  EXPECT_EQ(got, want);
}

TEST(DecodeUtf8, RefusesWhatIsNotUtf8) {
  const std::string refused[] = {
      "\x80",              // a continuation byte first
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xE2\x82",          // cut short
      "\xF8\x88\x80\x80",  // no such lead byte
  };
  for (const std::string& bytes : refused) {
    EXPECT_FALSE(decode_utf8_at(bytes, 0)) << fmt::format("{:02X}", fmt::join(bytes, " "));
  }
  const std::string euro = "a\xE2\x82\xAC";
  const auto c = decode_utf8_at(euro, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->cp, char32_t{0x20AC});
  EXPECT_EQ(c->length, 3u);
  EXPECT_FALSE(decode_utf8_at(euro, 4));
}

}  // namespace
}  // namespace velquor
