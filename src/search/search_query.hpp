#pragma once
// What the three search pages share about a search text: the exact-UID or words reading of the
// player and staff boxes, the club box's stricter reading, the unsigned decimal numbers of the
// filter fields, and the word test against a lower-cased name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velquor::search {

struct SearchQuery {
  enum class Kind : std::uint8_t { Uid, Words };
  Kind kind = Kind::Words;
  std::uint32_t uid = 0;           // Kind::Uid only
  std::vector<std::string> words;  // Kind::Words: lower-cased, none empty; no words match all

  static SearchQuery of_uid(std::uint32_t uid) { return SearchQuery{Kind::Uid, uid, {}}; }
  static SearchQuery of_words(std::vector<std::string> words) {
    return SearchQuery{Kind::Words, 0, std::move(words)};
  }
  friend bool operator==(const SearchQuery&, const SearchQuery&) = default;
};

// An unsigned decimal number up to `max`: one optional leading '+', then ASCII digits only, at
// least one. The text is taken whole (trim it first).
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);
std::optional<std::uint32_t> parse_u32(std::string_view text);

// The lower-cased words of a text split at runs of Unicode white space.
std::vector<std::string> lower_words(std::string_view text);

// The player and staff reading: a trimmed unsigned 32-bit number is a UID, anything else words.
SearchQuery parse_search_query(std::string_view text);

// The club reading: no UID (search the words), a UID, or the bad-UID error text.
struct ClubQuery {
  std::optional<std::uint32_t> uid;
  std::vector<std::string> words;  // when there is no UID
  std::optional<std::string> error;
  friend bool operator==(const ClubQuery&, const ClubQuery&) = default;
};
inline constexpr std::string_view kClubUidError =
    "O UID deve ser um número inteiro de 0 a 4294967295.";
ClubQuery parse_club_query(std::string_view text);

// The words a match has to test: repeats and words found inside another word dropped (they hold
// whenever that word does), longest first, since a long word is the likeliest to be missing.
// A pasted text of thousands of repeated words thus costs one test, not thousands, per row.
std::vector<std::string> matching_words(std::span<const std::string> words);

// Every word occurs in the lower-cased name as a byte substring; no words match.
bool words_match(std::span<const std::string> words, std::string_view lowered_name);

}  // namespace velquor::search
