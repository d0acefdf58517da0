/*
 * Turns typed text into UIDs, numbers or lower-cased words, and tests such words against a name.
 * The two page readings trim first, because parse_unsigned takes its text whole and refuses a
 * blank. matching_words shortens a word list without changing what words_match answers for it.
 * Names must be lowered before the test, since the comparison is byte for byte.
 */
#include "search/search_query.hpp"

#include <algorithm>

#include "core/unicode.hpp"

namespace velquor::search {

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before it can overflow, so a text of any length is refused, not wrapped.
    if (value > (max - digit) / 10) return std::nullopt;
    // With max 4294967295 and value 429496729, a digit 5 passes and gives max itself, while a
    // digit 6 was refused above.
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  const auto v = parse_unsigned(text, 0xFFFFFFFFu);
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::vector<std::string> lower_words(std::string_view text) {
  const std::string lowered = unicode_lower(text);
  std::vector<std::string> words;
  // The pieces are views, so each is copied: `lowered` dies on return.
  for (const std::string_view w : white_space_words(lowered)) words.emplace_back(w);
  return words;
}

SearchQuery parse_search_query(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // A number too large for 32 bits, such as 4294967296, falls through and is searched as a word.
  if (const auto uid = parse_u32(trimmed)) return SearchQuery::of_uid(*uid);
  return SearchQuery::of_words(lower_words(trimmed));
}

ClubQuery parse_club_query(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  const std::size_t first = trimmed.find_first_not_of("+-");
  // Signs count as an attempt at a number: "-5" and "+-12" get the error, "12a" is words, and
  // signs alone or an empty text are words too.
  const bool digits_after_signs =
      first != std::string_view::npos &&
      std::all_of(trimmed.begin() + static_cast<std::ptrdiff_t>(first), trimmed.end(),
                  [](char c) { return c >= '0' && c <= '9'; });
  ClubQuery query;
  if (digits_after_signs) {
    if (const auto uid = parse_u32(trimmed)) {
      query.uid = *uid;
    } else {
      query.error = std::string(kClubUidError);
    }
    return query;
  }
  query.words = lower_words(trimmed);
  return query;
}

std::vector<std::string> matching_words(std::span<const std::string> words) {
  std::vector<std::string> sorted(words.begin(), words.end());
  // Breaking length ties by text puts repeats side by side, which unique needs.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<std::string> kept;
  for (std::string& w : sorted) {
    // Longest first means a containing word is already kept: "mariana" drops a later "ana".
    const bool implied = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
      return k.find(w) != std::string::npos;
    });
    if (!implied) kept.push_back(std::move(w));
  }
  return kept;
}

bool words_match(std::span<const std::string> words, std::string_view lowered_name) {
  for (const std::string& w : words) {
    if (lowered_name.find(w) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace velquor::search
