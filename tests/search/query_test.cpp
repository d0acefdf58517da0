// The two readings of a search text, the word test and the reduced word list.

#include "search/search_query.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velquor::search {
namespace {

using Words = std::vector<std::string>;

// After trimming, a text is a UID only when it is one optional plus followed by ASCII digits whose
// value fits 32 bits. Everything else falls back to words, split at blanks and lower-cased, so
// this reading has no error case.
TEST(SearchQuery, UidOrWords) {
  struct Case {
    std::string text;
    SearchQuery want;
  };
  // 4294967295 is the largest 32-bit value and still a UID; one more becomes a search word instead
  // of wrapping to 0.
  const Case cases[] = {
      {"123", SearchQuery::of_uid(123)},
      {"+42", SearchQuery::of_uid(42)},
      {"42 ", SearchQuery::of_uid(42)},
      {"\u00A0042\u3000", SearchQuery::of_uid(42)},  // Unicode blanks trimmed, leading zero read
      {"0", SearchQuery::of_uid(0)},
      {"4294967295", SearchQuery::of_uid(4294967295u)},
      {"4294967296", SearchQuery::of_words({"4294967296"})},
      {"99999999999999999999999", SearchQuery::of_words({"99999999999999999999999"})},
      {"-42", SearchQuery::of_words({"-42"})},
      {"+", SearchQuery::of_words({"+"})},
      {"++1", SearchQuery::of_words({"++1"})},
      {"4 2", SearchQuery::of_words({"4", "2"})},
      {"", SearchQuery::of_words({})},
      {"   \t ", SearchQuery::of_words({})},
      {"  João   SILVA ", SearchQuery::of_words({"joão", "silva"})},
      {"ÁLVARO Ǆ", SearchQuery::of_words({"álvaro", "ǆ"})},
      {"Мария Ωμέγα", SearchQuery::of_words({"мария", "ωμέγα"})},
      {"中村 ×", SearchQuery::of_words({"中村", "×"})},
      {"１２３", SearchQuery::of_words({"１２３"})},  // full-width digits are no UID
  };
  for (const Case& c : cases) EXPECT_EQ(parse_search_query(c.text), c.want) << c.text;
}

// Stricter than the general reading: signs followed only by digits count as an attempt at a UID,
// so "++17" or an oversized number is an error here, not a word. Without a digit ("+-") or with a
// letter ("17a") the text is still words, and an empty text is neither.
TEST(SearchQuery, ClubReadingRefusesABadUid) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> uid;
    Words words;
    bool error;
  };
  const Case cases[] = {
      {"17", 17, {}, false},
      {"+17", 17, {}, false},
      {"017", 17, {}, false},
      {" 4294967295 ", 4294967295u, {}, false},
      {"4294967296", std::nullopt, {}, true},
      {"-17", std::nullopt, {}, true},
      {"++17", std::nullopt, {}, true},
      {"-+0", std::nullopt, {}, true},
      {"+-", std::nullopt, {"+-"}, false},
      {"+-+", std::nullopt, {"+-+"}, false},
      {"17a", std::nullopt, {"17a"}, false},
      {"", std::nullopt, {}, false},
      {"Real Madrid", std::nullopt, {"real", "madrid"}, false},
  };
  for (const Case& c : cases) {
    const ClubQuery q = parse_club_query(c.text);
    EXPECT_EQ(q.uid, c.uid) << c.text;
    EXPECT_EQ(q.words, c.words) << c.text;
    EXPECT_EQ(q.error.has_value(), c.error) << c.text;
    if (c.error) {
      EXPECT_EQ(*q.error, "O UID deve ser um número inteiro de 0 a 4294967295.");
    }
  }
}

// The second argument is an inclusive maximum. Leading zeros do not count towards overflow, and
// the text must already be trimmed, since " 1" is refused.
TEST(SearchQuery, UnsignedNumbers) {
  EXPECT_EQ(parse_unsigned("200", 200), 200u);
  EXPECT_EQ(parse_unsigned("+150", 200), 150u);
  EXPECT_EQ(parse_unsigned("201", 200), std::nullopt);
  EXPECT_EQ(parse_unsigned("0000000000000000000000000007", 200), 7u);
  // This is 2^64, one more than the type holds. A wrapped sum would read 0 and pass the maximum,
  // so overflow must be caught while the digits are read.
  EXPECT_EQ(parse_unsigned("18446744073709551616", ~std::uint64_t{0}), std::nullopt);
  EXPECT_EQ(parse_unsigned("18446744073709551615", ~std::uint64_t{0}), ~std::uint64_t{0});
  for (const char* bad : {"", "+", "-1", "1.5", "1,5", "++1", " 1", "1e3", "0x10", "٣"}) {
    EXPECT_EQ(parse_unsigned(bad, 200), std::nullopt) << bad;
  }
}

// Each word must occur somewhere in the name, in any order: "silva" is asked for first though
// "joão" leads. The name has to be lower-cased by the caller.
TEST(SearchQuery, WordsAreSubstringsOfTheLoweredName) {
  const Words silva_jo{"silva", "jo"};
  EXPECT_TRUE(words_match(silva_jo, "joão silva"));
  EXPECT_TRUE(words_match(Words{"ana", "nan"}, "banana"));         // overlaps allowed
  EXPECT_FALSE(words_match(Words{"joao"}, "joão silva"));          // accents not folded
  EXPECT_TRUE(words_match(Words{}, ""));
  EXPECT_FALSE(words_match(Words{"a"}, ""));
}

TEST(SearchQuery, BadInputNeverBreaksTheReading) {
  // Bytes that are no UTF-8, pasted from elsewhere: kept as they are, never a crash.
  const std::string broken = "Jo\xC3\x28o \xFF\xFE silva \xE2\x82";
  // The J is lowered while the invalid bytes stay, and the blanks still split the text into four
  // words.
  const SearchQuery q = parse_search_query(broken);
  ASSERT_EQ(q.kind, SearchQuery::Kind::Words);
  ASSERT_EQ(q.words.size(), 4u);
  EXPECT_EQ(q.words[0], "jo\xC3\x28o");
  EXPECT_TRUE(words_match(q.words, "jo\xC3\x28o \xFF\xFE silva \xE2\x82"));
  // 10,000 characters: 5,000 one-letter words reduce to one test.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "a ";
  const SearchQuery big = parse_search_query(many);
  // Splitting keeps duplicates; dropping them is left to matching_words.
  EXPECT_EQ(big.words.size(), 5000u);
  EXPECT_EQ(matching_words(big.words), Words{"a"});
  // A number too long for any integer type takes the same paths as 4294967296: words here, an
  // error for clubs.
  EXPECT_EQ(parse_search_query(std::string(10000, '9')).kind, SearchQuery::Kind::Words);
  EXPECT_TRUE(parse_club_query(std::string(10000, '9')).error);
}

// Dropping a word is allowed only if the answer stays the same: "a" adds nothing beside "ab",
// since a name holding "ab" holds "a". Random lists compare the reduced test with the full one.
TEST(SearchQuery, ReducedWordsMatchExactlyWhenAllWordsDo) {
  // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  const std::string alphabet = "abcá";
  const auto text = [&](std::size_t max) {
    std::string s;
    const std::size_t n = rng() % (max + 1);
    for (std::size_t i = 0; i < n; ++i) {
      // The accented letter takes two bytes in UTF-8, so it is appended whole; indexing the
      // alphabet stops at the three one-byte letters.
      if (rng() % 4 == 3) {
        s += "á";
      } else {
        s += alphabet[rng() % 3];
      }
    }
    return s;
  };
  // Few letters, words of at most three and names of at most eight make repeats, contained words
  // and real matches frequent.
  for (int round = 0; round < 3000; ++round) {
    Words words;
    const std::size_t n = rng() % 5;
    for (std::size_t i = 0; i < n; ++i) {
      std::string w = text(3);
      // Empty draws are skipped, so a round has zero to four words.
      if (!w.empty()) words.push_back(w);
    }
    const std::string name = text(8);
    EXPECT_EQ(words_match(matching_words(words), name), words_match(words, name));
  }
}

}  // namespace
}  // namespace velquor::search
