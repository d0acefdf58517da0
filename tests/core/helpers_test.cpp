/*
 * Checks small core helpers on fixed inputs: picking sample positions, converting and validating
 * UTF-8 and UTF-16 text, lowering case, reading little-endian values and printing hex. The tests
 * share no state, and most of them aim at the edges, such as empty input, broken text and reads
 * past the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/bytes.hpp"
#include "core/hex.hpp"
#include "core/sample.hpp"
#include "core/text.hpp"

namespace velquor {
namespace {

TEST(SamplePositions, SpreadEvenlyWithoutOverflow) {
  EXPECT_TRUE(sample_positions(0, 5).empty());
  EXPECT_TRUE(sample_positions(10, 0).empty());
  EXPECT_EQ(sample_positions(1, 5), std::vector<std::uint64_t>{0});
  EXPECT_EQ(sample_positions(3, 5), (std::vector<std::uint64_t>{0, 1, 2}));
  // Position i is i * 9 / 4 rounded down, giving 0, 2, 4, 6 and 9, so both ends are included.
  EXPECT_EQ(sample_positions(10, 5), (std::vector<std::uint64_t>{0, 2, 4, 6, 9}));
  const std::uint64_t huge = UINT64_MAX;
  const auto big = sample_positions(huge, 3);
  ASSERT_EQ(big.size(), 3u);
  EXPECT_EQ(big[1], (huge - 1) / 2);
  EXPECT_EQ(big[2], huge - 1);
}

TEST(Text, Utf16DecodingStopsAtNulAndReplacesLoneSurrogates) {
  // Each lone surrogate becomes U+FFFD, and the x after the zero is dropped.
  const std::array<char16_t, 6> units{u'f', 0xD800, u'm', 0xDC00, 0, u'x'};
  EXPECT_EQ(utf16_to_utf8(units), "f\xEF\xBF\xBDm\xEF\xBF\xBD");
  const std::array<char16_t, 3> pair{0xD83D, 0xDE00, u'!'};
  EXPECT_EQ(utf16_to_utf8(pair), "\xF0\x9F\x98\x80!");
  // The limit counts UTF-16 units: the surrogate pair uses both, leaving out the "!".
  EXPECT_EQ(utf16_to_utf8(pair, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_to_utf16("\xC3\xA9\xFF"), (std::u16string{u'\u00E9', 0xFFFD}));
}

TEST(Text, Utf8ErrorsNameTheFirstBadSequence) {
  EXPECT_EQ(utf8_error("Jo\xC3\xA3o"), std::nullopt);
  EXPECT_EQ(utf8_error("ab\xFF"), "invalid utf-8 sequence of 1 bytes from index 2");
  EXPECT_EQ(utf8_error("a\xE2\x82"), "incomplete utf-8 byte sequence from index 1");
  EXPECT_NE(utf8_error("\xED\xA0\x80"), std::nullopt);  // surrogate
  EXPECT_NE(utf8_error("\xC0\xAF"), std::nullopt);      // overlong
}

TEST(Text, LowerCase) {
  EXPECT_EQ(to_lower_utf8("FM.EXE"), "fm.exe");
  EXPECT_EQ(to_lower_utf8("\xC3\x89QUIPE"), "\xC3\xA9quipe");
  EXPECT_EQ(to_lower_ascii("Game_Plugin.DLL"), "game_plugin.dll");
}

TEST(Bytes, LittleEndianAndHexTexts) {
  const Bytes b{0x78, 0x56, 0x34, 0x12, 0xFF};
  EXPECT_EQ(load_le<std::uint32_t>(b, 0), 0x12345678u);
  // Four bytes from offset 2 would need six, and there are five.
  EXPECT_EQ(load_le<std::uint32_t>(b, 2), std::nullopt);
  EXPECT_EQ(load_le<std::uint8_t>(b, 4), 0xFF);
  EXPECT_EQ(load_le<std::uint8_t>(b, 5), std::nullopt);
  EXPECT_EQ(hex_address(0x7FFE0), "0x7FFE0");
  EXPECT_EQ(module_offset(0x642EDD0), "gp+0x642EDD0");
  EXPECT_EQ(hex_code32(5), "0x00000005");
}

}  // namespace
}  // namespace velquor
