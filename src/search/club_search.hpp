#pragma once
// The club search page's decisions: its state, the search over the club rows, the order of its
// three columns, and the texts the page shows.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/player_search.hpp"
#include "search/search_query.hpp"
#include "search/search_table.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search {

using search_lists::ClubRow;

struct ClubSearchState {
  std::string query;
  bool women_only = false;
  friend bool operator==(const ClubSearchState&, const ClubSearchState&) = default;
};

enum class ClubSortColumn : std::uint8_t { Name = 0, Uid = 1, TransferBudget = 2 };

struct ClubResultsState {
  std::optional<std::uint64_t> selected;
  bool descending = false;
  ClubSortColumn sort_column = ClubSortColumn::Name;
  friend bool operator==(const ClubResultsState&, const ClubResultsState&) = default;
};

// The predicate: women's clubs only when asked, then the UID or every word in one of the two
// lower-cased names (`words` as matching_words gives them).
bool club_matches(const ClubRow& row, std::string_view lowered_name,
                  std::string_view lowered_full_name, const ClubQuery& query,
                  std::span<const std::string> words, bool women_only);

// The match list; a bad UID gives none.
std::vector<RowIndex> run_club_search(std::span<const ClubRow> rows, const ClubSearchState& state);

// The column order: lower-cased short name, UID, or budget with missing budgets last in both
// directions; ties by UID, then record address, ascending in both directions.
bool club_row_less(const ClubResultsState& state, const ClubRow& a, const ClubRow& b);
// Same with both lower-cased short names given.
bool club_row_less_lowered(const ClubResultsState& state, const ClubRow& a,
                           std::string_view lowered_a, const ClubRow& b,
                           std::string_view lowered_b);

std::vector<RowIndex> sort_club_matches(std::span<const ClubRow> rows,
                                        std::span<const RowIndex> matches,
                                        const ClubResultsState& state);

struct ClubColumn {
  ClubSortColumn column;
  std::string_view label;
  float width;
};
inline constexpr std::array<ClubColumn, 3> CLUB_COLUMNS{{
    {ClubSortColumn::Name, "Nome do Clube", 260},
    {ClubSortColumn::Uid, "UID", 110},
    {ClubSortColumn::TransferBudget, "Orçamento de transferências", 130},
}};
// The header texts, the sorted one with " ▲" or " ▼"; all in the theme's normal colour.
std::array<std::string, 3> club_header(const ClubResultsState& state);

struct ClubRowCells {
  std::string name;    // "♀ name" or "♂ name"
  std::string uid;
  std::string budget;  // the stored value, or "Desconhecido"
};
ClubRowCells club_row_cells(const ClubRow& row);

// The message under the search box, none while the query reads.
std::optional<std::string> club_query_message(const ClubSearchState& state);

// "Limpar tudo": the query and "Feminino"; the sort and the selection stay.
void clear_club_search(ClubSearchState& state);

}  // namespace velquor::search
