#pragma once
// The three searches kept between frames. The pages ask for their results every frame; the
// answer is recomputed only when something it depends on changed: the lists object itself, the
// schema and the current-club availability of the build, the game date, the filter, and the
// sort column and direction. A sort change re-sorts the kept matches without filtering again.
//
// Each memo also keeps, per lists object, what every search would otherwise redo for each row:
// the lower-cased names, a rank per name so a name sort compares numbers, the rank of each row
// by its tie-break, and per game date the rows' ages. Sorting is then one sort of 64-bit keys
// (the column's rank above the tie-break's), whose order is that of the pages' comparators.
//
// The results are those of the plain per-frame functions (run_*_search, then sort_*_matches)
// exactly; only the work differs. The first search of a new lists object pays for the keys (on
// 2,000,000 players about nine sorts of as many numbers); every later one only for what changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"
#include "search/club_search.hpp"
#include "search/player_search.hpp"
#include "search/search_table.hpp"
#include "search/staff_search.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search {

using search_lists::SearchLists;
using search_lists::SharedSearchLists;

struct SearchResult {
  std::vector<RowIndex> matches;  // row indexes into the list, in list order
  std::vector<RowIndex> order;    // match indexes in the sorted order
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

// The lower-cased names of a list, one block.
class LoweredNames {
 public:
  template <class Rows, class Name>
  void build(const Rows& rows, Name name);
  std::string_view operator[](std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }
  std::size_t bytes() const;

 private:
  std::string text_;
  std::vector<std::uint64_t> starts_;
};

// Which lists object a memo holds keys of. It keeps the object's control block alive, never
// the lists: a later object can therefore never pass for it, even at the same address.
class ListsIdentity {
 public:
  bool same(const SharedSearchLists& lists) const;
  void set(const SharedSearchLists& lists);
  void reset();

 private:
  std::weak_ptr<const SearchLists> weak_;
  const SearchLists* raw_ = nullptr;
};

class PlayerSearchMemo {
 public:
  // The results of the frame; empty without lists or without a schema.
  const SearchResult& search(const SharedSearchLists& lists, const PlayerSearchContext& context,
                             const PlayerSearchFilter& filter);
  const SearchResult& search(const SharedSearchLists& lists, const game_identity::GameBuild& build,
                             std::optional<fields::GameDate> date,
                             const PlayerSearchFilter& filter);
  // The age of a row of the lists last searched, with that search's schema and date (kept when
  // the search needed the ages, else worked out for the row).
  std::optional<std::uint16_t> age_of(RowIndex index, const PlayerRow& row) const;
  // Drops everything kept (for example when the lists are dropped).
  void clear();
  // Bytes held beside the lists.
  std::size_t memory_bytes() const;

 private:
  void index_lists(const SearchLists& lists);
  bool ages_current() const;
  void ensure_ages(const SearchLists& lists);
  void compute_order(const SearchLists& lists);

  ListsIdentity lists_;
  bool indexed_ = false;
  LoweredNames lowered_;
  std::vector<std::uint32_t> name_rank_;
  std::vector<RowIndex> tie_of_row_, row_of_tie_;
  const fields::ReleaseSchema* schema_ = nullptr;  // of the search in progress or last made
  std::optional<fields::GameDate> date_;
  // Whether the kept matches and order depend on the ages: only then does a new game date
  // (every day the game plays) cost a pass over the rows.
  bool match_used_ages_ = false;
  bool order_used_ages_ = false;
  // Ages of the rows for one schema and date; kNoAge when a row has none.
  bool aged_ = false;
  const fields::ReleaseSchema* age_schema_ = nullptr;
  std::optional<fields::GameDate> age_date_;
  std::vector<std::uint16_t> ages_;
  // Matches for one key, and their order for one sort.
  bool matched_ = false;
  const fields::ReleaseSchema* match_schema_ = nullptr;
  bool match_club_available_ = false;
  PlayerSearchFilter match_filter_;
  bool ordered_ = false;
  PlayerSortColumn order_column_ = PlayerSortColumn::Pa;
  bool order_descending_ = true;
  std::vector<RowIndex> match_of_row_;
  SearchResult result_;
};

class StaffSearchMemo {
 public:
  const SearchResult& search(const SharedSearchLists& lists, const fields::ReleaseSchema* schema,
                             std::optional<fields::GameDate> date, const StaffSearchState& state);
  std::optional<std::uint16_t> age_of(RowIndex index, const StaffRow& row) const;
  void clear();
  std::size_t memory_bytes() const;

 private:
  void index_lists(const SearchLists& lists);
  bool ages_current() const;
  void ensure_ages(const SearchLists& lists);
  void compute_order(const SearchLists& lists);

  ListsIdentity lists_;
  bool indexed_ = false;
  LoweredNames lowered_;
  std::vector<std::uint32_t> name_rank_;
  const fields::ReleaseSchema* schema_ = nullptr;  // of the search in progress or last made
  std::optional<fields::GameDate> date_;
  bool match_used_ages_ = false;
  bool order_used_ages_ = false;
  bool aged_ = false;
  const fields::ReleaseSchema* age_schema_ = nullptr;
  std::optional<fields::GameDate> age_date_;
  std::vector<std::uint16_t> ages_;
  bool matched_ = false;
  const fields::ReleaseSchema* match_schema_ = nullptr;
  StaffSearchState match_state_;
  bool ordered_ = false;
  StaffSortColumn order_column_ = StaffSortColumn::Uid;
  bool order_descending_ = false;
  std::vector<RowIndex> match_of_row_;
  SearchResult result_;
};

class ClubSearchMemo {
 public:
  const SearchResult& search(const SharedSearchLists& lists, const ClubSearchState& state,
                             ClubSortColumn column, bool descending);
  void clear();
  std::size_t memory_bytes() const;

 private:
  void index_lists(const SearchLists& lists);
  void compute_order(const SearchLists& lists);

  ListsIdentity lists_;
  bool indexed_ = false;
  LoweredNames lowered_, lowered_full_;
  std::vector<std::uint32_t> name_rank_, budget_rank_;
  std::uint32_t budget_ranks_ = 0;
  std::vector<RowIndex> tie_of_row_, row_of_tie_;
  bool matched_ = false;
  ClubSearchState match_state_;
  bool ordered_ = false;
  ClubSortColumn order_column_ = ClubSortColumn::Name;
  bool order_descending_ = false;
  std::vector<RowIndex> match_of_row_;
  SearchResult result_;
};

// The sorted position of the row with that record address among a result's rows; none when it
// is not listed. `address_of` gives the record address of a row index.
template <class AddressOf>
std::optional<std::size_t> sorted_position_of(const SearchResult& result, std::uint64_t address,
                                              AddressOf address_of) {
  for (std::size_t p = 0; p < result.order.size(); ++p) {
    if (address_of(result.matches[result.order[p]]) == address) return p;
  }
  return std::nullopt;
}

// One frame's list keys over a result: the selection after them, the position to scroll to
// the top of the view after a move, and the match index Enter opens.
struct ListKeyStep {
  std::optional<std::uint64_t> selection;
  std::optional<std::size_t> scroll_to;  // sorted position
  bool open = false;
  RowIndex open_match = 0;
  friend bool operator==(const ListKeyStep&, const ListKeyStep&) = default;
};
template <class AddressOf>
ListKeyStep apply_list_keys_to(const SearchResult& result, std::optional<std::uint64_t> selection,
                               NavKeys keys, BothKeysRule rule, AddressOf address_of) {
  ListKeyStep step;
  step.selection = selection;
  const std::optional<std::size_t> at =
      selection ? sorted_position_of(result, *selection, address_of) : std::nullopt;
  const ListKeyOutcome out = apply_list_keys(result.order.size(), at, keys, rule);
  if (out.moved_to) {
    step.selection = address_of(result.matches[result.order[*out.moved_to]]);
    step.scroll_to = out.moved_to;
  }
  if (out.open) {
    step.open = true;
    step.open_match = result.order[out.open_position];
  }
  return step;
}

}  // namespace velquor::search
