/*
 * Searches, orders and formats the club rows of the search page. run_club_search parses the query
 * once, tests the rows with club_matches and returns indices into the row list. sort_club_matches
 * takes those indices and returns positions in the match list, so a row is reached as
 * rows[matches[order[k]]]. Nothing is kept between calls, so the sort must get the same row list
 * the search ran on.
 */
#include "search/club_search.hpp"

#include <numeric>

#include <fmt/format.h>

#include "core/unicode.hpp"

namespace velquor::search {

bool club_matches(const ClubRow& row, std::string_view lowered_name,
                  std::string_view lowered_full_name, const ClubQuery& query,
                  std::span<const std::string> words, bool women_only) {
  if (query.error) return false;
  if (women_only && row.gender != 1) return false;
  // A UID in the query decides alone and the names are not looked at, but the women's filter above
  // still applies to it.
  if (query.uid) return row.uid == *query.uid;
  // All words must be found in one name; they are not split between the two.
  return words_match(words, lowered_name) || words_match(words, lowered_full_name);
}

std::vector<RowIndex> run_club_search(std::span<const ClubRow> rows, const ClubSearchState& state) {
  std::vector<RowIndex> out;
  const ClubQuery query = parse_club_query(state.query);
  // The size check comes before any index is cast to RowIndex; a longer list gives no matches.
  if (query.error || rows.size() > 0xFFFFFFFFu) return out;
  const std::vector<std::string> words = matching_words(query.words);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ClubRow& row = rows[i];
    if (club_matches(row, unicode_lower(row.name), unicode_lower(row.full_name), query, words,
                     state.women_only)) {
      out.push_back(static_cast<RowIndex>(i));
    }
  }
  return out;
}

bool club_row_less_lowered(const ClubResultsState& state, const ClubRow& a,
                           std::string_view lowered_a, const ClubRow& b,
                           std::string_view lowered_b) {
  std::weak_ordering by_column = std::weak_ordering::equivalent;
  switch (state.sort_column) {
    case ClubSortColumn::Name: by_column = lowered_a <=> lowered_b; break;
    case ClubSortColumn::Uid: by_column = a.uid <=> b.uid; break;
    case ClubSortColumn::TransferBudget:
      // Clubs without a budget go last whichever the direction.
      if (a.transfer_budget.has_value() != b.transfer_budget.has_value()) {
        return a.transfer_budget.has_value();
      }
      // Here both clubs have a budget or neither has. With neither, the order stays equivalent and
      // the UID decides.
      if (a.transfer_budget) by_column = *a.transfer_budget <=> *b.transfer_budget;
      break;
  }
  if (by_column != 0) return state.descending ? by_column > 0 : by_column < 0;
  if (a.uid != b.uid) return a.uid < b.uid;
  return a.address < b.address;
}

bool club_row_less(const ClubResultsState& state, const ClubRow& a, const ClubRow& b) {
  if (state.sort_column == ClubSortColumn::Name) {
    return club_row_less_lowered(state, a, unicode_lower(a.name), b, unicode_lower(b.name));
  }
  // The lowered names are read for the Name column alone, so empty views do for the others.
  return club_row_less_lowered(state, a, {}, b, {});
}

std::vector<RowIndex> sort_club_matches(std::span<const ClubRow> rows,
                                        std::span<const RowIndex> matches,
                                        const ClubResultsState& state) {
  // Sized for all matches whatever the column, since the comparator indexes it each time.
  // Lower-casing once per match here avoids repeating it in each comparison.
  std::vector<std::string> lowered(matches.size());
  if (state.sort_column == ClubSortColumn::Name) {
    for (std::size_t m = 0; m < matches.size(); ++m)
      lowered[m] = unicode_lower(rows[matches[m]].name);
  }
  // Holds positions in matches: with matches {4, 9} and row 9 sorting first, the result is {1, 0}.
  std::vector<RowIndex> order(matches.size());
  std::iota(order.begin(), order.end(), RowIndex{0});
  std::stable_sort(order.begin(), order.end(), [&](RowIndex x, RowIndex y) {
    return club_row_less_lowered(state, rows[matches[x]], lowered[x], rows[matches[y]],
                                 lowered[y]);
  });
  return order;
}

std::array<std::string, 3> club_header(const ClubResultsState& state) {
  std::array<std::string, 3> out;
  for (std::size_t i = 0; i < CLUB_COLUMNS.size(); ++i) {
    const ClubColumn& c = CLUB_COLUMNS[i];
    out[i] = c.column == state.sort_column
                 ? fmt::format("{} {}", c.label, state.descending ? "▼" : "▲")
                 : std::string(c.label);
  }
  return out;
}

ClubRowCells club_row_cells(const ClubRow& row) {
  return ClubRowCells{
      fmt::format("{} {}", row.gender == 1 ? "♀" : "♂", row.name), fmt::format("{}", row.uid),
      row.transfer_budget ? fmt::format("{}", *row.transfer_budget) : std::string("Desconhecido")};
}

std::optional<std::string> club_query_message(const ClubSearchState& state) {
  // Uses the same parse as run_club_search, so a message appears exactly when the query makes that
  // search come back empty for its error.
  return parse_club_query(state.query).error;
}

void clear_club_search(ClubSearchState& state) {
  state.query.clear();
  state.women_only = false;
}

}  // namespace velquor::search
