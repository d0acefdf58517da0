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
#include <span>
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

// The parts the memos below are made of. Their templates are defined, and used, in the memos'
// source file only.
namespace memo_parts {

// The rows in the order of a tie-break key (equal keys in list order), and each row's place in
// it.
struct TieOrder {
  std::vector<RowIndex> of_row, row_at;
  RowIndex tie_of(RowIndex row) const { return of_row[row]; }
  RowIndex row_of(RowIndex tie) const { return row_at[tie]; }
  std::size_t bytes() const;
};

// The list's own order as the tie-break: a row's place is its index.
struct ListOrder {
  RowIndex tie_of(RowIndex row) const { return row; }
  RowIndex row_of(RowIndex tie) const { return tie; }
};

// What a memo keeps of one lists object and of its last search: which object, the rows'
// lower-cased names and name ranks, the matches for one key (the filter less its sort, with
// whatever else decides the matches) and their order for one sort.
template <class Key, class Column>
class KeptSearch {
 public:
  // Takes `lists` as the lists the keys are of; true when the keys are still to be built (new
  // lists drop everything kept).
  bool open(const SharedSearchLists& lists);
  // Builds the keys: `name` gives a row's name, `ranked(i)` the text row i's name rank is of.
  template <class Rows, class Name, class Ranked>
  void index(const Rows& rows, Name name, Ranked ranked);
  std::string_view lowered(std::size_t row) const { return lowered_[row]; }
  std::uint32_t name_rank(RowIndex row) const { return name_rank_[row]; }

  // Whether the kept matches are not those of `key`; then restart and collect them anew.
  bool stale(const Key& key) const;
  void restart(const Key& key);
  // Lists the rows of `rows` that `keep(i)` accepts, in list order.
  template <class Keep>
  void collect(std::size_t rows, Keep keep);

  // Whether the kept order is not that of the sort; then sort with `major(row)`, the column's
  // rank of the row, above the tie-break's.
  bool order_stale(Column column, bool descending) const;
  template <class Ties, class Major>
  void sort(Column column, bool descending, const Ties& ties, Major major);

  const SearchResult& result() const { return result_; }
  std::size_t bytes() const;

 private:
  ListsIdentity lists_;
  bool indexed_ = false;
  LoweredNames lowered_;
  std::vector<std::uint32_t> name_rank_;
  bool matched_ = false;
  Key key_{};
  bool ordered_ = false;
  Column column_{};
  bool descending_ = false;
  std::vector<RowIndex> match_of_row_;
  SearchResult result_;
};

// The schema and date of the search in progress, and the rows' ages for one schema and date.
// Whether the kept matches and order read the ages is kept beside: only then does a new game
// date (every day the game plays) cost a pass over the rows.
class RowAges {
 public:
  using DobOffsetOf = std::optional<std::uint64_t> (*)(const fields::ReleaseSchema&);
  explicit RowAges(DobOffsetOf dob_offset_of) : dob_offset_of_(dob_offset_of) {}

  void set_search(const fields::ReleaseSchema* schema, std::optional<fields::GameDate> date);
  bool current() const;
  // Works out the ages of `rows` for the search's schema and date, unless they are kept.
  template <class Rows>
  void ensure(const Rows& rows);
  // The kept age of a row (after ensure).
  std::optional<std::uint16_t> at(RowIndex row) const;
  // The age with the search's schema and date: the kept one when current, else worked out.
  template <class Row>
  std::optional<std::uint16_t> of(RowIndex index, const Row& row) const;

  bool match_used = false;
  bool order_used = false;
  bool match_stale() const { return match_used && !current(); }
  bool order_stale() const { return order_used && !current(); }

  // Drops the ages and what the search read of them.
  void reset();
  std::size_t bytes() const;

 private:
  DobOffsetOf dob_offset_of_;
  const fields::ReleaseSchema* schema_ = nullptr;
  std::optional<fields::GameDate> date_;
  bool aged_ = false;
  const fields::ReleaseSchema* age_schema_ = nullptr;
  std::optional<fields::GameDate> age_date_;
  std::vector<std::uint16_t> ages_;  // kNoAge when a row has none
};

}  // namespace memo_parts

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
  struct MatchKey {
    const fields::ReleaseSchema* schema = nullptr;
    bool club_available = false;
    PlayerSearchFilter filter;  // less its sort
    friend bool operator==(const MatchKey&, const MatchKey&) = default;
  };
  void index_lists(const SearchLists& lists);

  memo_parts::KeptSearch<MatchKey, PlayerSortColumn> kept_;
  memo_parts::TieOrder ties_;
  memo_parts::RowAges ages_{player_dob_offset};
};

class StaffSearchMemo {
 public:
  const SearchResult& search(const SharedSearchLists& lists, const fields::ReleaseSchema* schema,
                             std::optional<fields::GameDate> date, const StaffSearchState& state);
  std::optional<std::uint16_t> age_of(RowIndex index, const StaffRow& row) const;
  void clear();
  std::size_t memory_bytes() const;

 private:
  struct MatchKey {
    const fields::ReleaseSchema* schema = nullptr;
    StaffSearchState state;  // less its sort
    friend bool operator==(const MatchKey&, const MatchKey&) = default;
  };
  void index_lists(const SearchLists& lists);

  memo_parts::KeptSearch<MatchKey, StaffSortColumn> kept_;
  memo_parts::RowAges ages_{staff_dob_offset};
};

class ClubSearchMemo {
 public:
  const SearchResult& search(const SharedSearchLists& lists, const ClubSearchState& state,
                             ClubSortColumn column, bool descending);
  void clear();
  std::size_t memory_bytes() const;

 private:
  void index_lists(const SearchLists& lists);

  memo_parts::KeptSearch<ClubSearchState, ClubSortColumn> kept_;
  LoweredNames lowered_full_;
  std::vector<std::uint32_t> budget_rank_;
  std::uint32_t budget_ranks_ = 0;
  memo_parts::TieOrder ties_;
};

// One frame's list keys over a table's order (sorted position to match index, `address_of_match`
// giving a match's record address): the selection after them, the position to scroll to the top
// of the view after a move, and the match index Enter opens.
struct ListKeyStep {
  std::optional<std::uint64_t> selection;
  std::optional<std::size_t> scroll_to;  // sorted position
  bool open = false;
  RowIndex open_match = 0;
  friend bool operator==(const ListKeyStep&, const ListKeyStep&) = default;
};
template <class AddressOfMatch>
ListKeyStep apply_list_keys_over(std::span<const RowIndex> order,
                                 std::optional<std::uint64_t> selection, NavKeys keys,
                                 BothKeysRule rule, AddressOfMatch address_of_match) {
  ListKeyStep step;
  step.selection = selection;
  // Most frames bring no key: the selection is then not looked for among millions of rows.
  if (!keys.up && !keys.down && !keys.enter) return step;
  std::optional<std::size_t> at;  // the selection's sorted position, when listed
  for (std::size_t p = 0; selection && !at && p < order.size(); ++p) {
    if (address_of_match(order[p]) == *selection) at = p;
  }
  const ListKeyOutcome out = apply_list_keys(order.size(), at, keys, rule);
  if (out.moved_to) {
    step.selection = address_of_match(order[*out.moved_to]);
    step.scroll_to = out.moved_to;
  }
  if (out.open) {
    step.open = true;
    step.open_match = order[out.open_position];
  }
  return step;
}
// The same over a result, `address_of` giving the record address of a row index.
template <class AddressOf>
ListKeyStep apply_list_keys_to(const SearchResult& result, std::optional<std::uint64_t> selection,
                               NavKeys keys, BothKeysRule rule, AddressOf address_of) {
  return apply_list_keys_over(result.order, selection, keys, rule, [&](RowIndex match) {
    return address_of(result.matches[match]);
  });
}

}  // namespace velquor::search
