#pragma once
// The search pages' side of the App: the kept searches of the three pages, the rows a frame
// hands to its results table, the selections and the club table's state in the typed store, and
// the advanced window's opening and footer actions. Nothing here draws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "search/club_search.hpp"
#include "search/player_search.hpp"
#include "search/search_memo.hpp"
#include "search/staff_search.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::shell {

using search::RowIndex;
using SharedSearchResult = std::shared_ptr<const search::SearchResult>;

// The rows one page's search kept in a frame: `[m]` is the row of match m (in list order), and
// `order()` the match indexes in the table's order. Shared, so that a frame whose inputs did not
// change passes the previous frame's object on instead of copying millions of indexes.
class MatchList {
 public:
  MatchList() = default;
  explicit MatchList(SharedSearchResult result) : result_(std::move(result)) {}
  // Rows given in their own order (the tests' search hook).
  static MatchList in_given_order(const std::vector<std::size_t>& rows);

  std::size_t size() const { return result_ ? result_->matches.size() : 0; }
  bool empty() const { return size() == 0; }
  std::size_t operator[](std::size_t match) const { return result_->matches[match]; }
  std::span<const RowIndex> order() const {
    return result_ ? std::span<const RowIndex>(result_->order) : std::span<const RowIndex>();
  }
  const SharedSearchResult& result() const { return result_; }

 private:
  SharedSearchResult result_;
};

// One page's memo and the result last handed out, with what it was made of.
struct PlayerPageSearch {
  search::PlayerSearchMemo memo;
  search::ListsIdentity lists;
  const fields::ReleaseSchema* schema = nullptr;
  bool club_available = false;
  std::optional<fields::GameDate> date;
  search::PlayerSearchFilter filter;  // as the frame searched it, sort included
  SharedSearchResult result;
};
struct StaffPageSearch {
  search::StaffSearchMemo memo;
  search::ListsIdentity lists;
  const fields::ReleaseSchema* schema = nullptr;
  std::optional<fields::GameDate> date;
  search::StaffSearchState state;
  SharedSearchResult result;
};
struct ClubPageSearch {
  search::ClubSearchMemo memo;
  search::ListsIdentity lists;
  search::ClubSearchState state;
  search::ClubSortColumn column = search::ClubSortColumn::Name;
  bool descending = false;
  SharedSearchResult result;
};
struct SearchMemos {
  PlayerPageSearch players;
  StaffPageSearch staff;
  ClubPageSearch clubs;
};

struct App;

// The memoised search of each page over the App's lists, as the frame runs it; empty without
// lists, and for players and staff without a known build (and its schema).
MatchList player_page_search(App& app);
MatchList staff_page_search(App& app);
MatchList club_page_search(App& app, const UiStore& store);

// The order of a frame's matches under the sort state the page holds now: a header clicked in
// this frame takes effect at once, over the same matches. Valid until the next search.
std::span<const RowIndex> player_order_now(App& app, const MatchList& frame);
std::span<const RowIndex> staff_order_now(App& app, const MatchList& frame);
std::span<const RowIndex> club_order_now(App& app, const MatchList& frame,
                                         const search::ClubResultsState& state);

// The selected record address of a search page, kept in the typed store (none when nothing was
// selected, and for pages that have no results table).
std::optional<std::uint64_t> search_selection(const UiStore& store, Page page);
void set_search_selection(UiStore& store, Page page, std::uint64_t address);

// The club table's state, the default when nothing is stored.
search::ClubResultsState club_results_state(const UiStore& store);
void set_club_results_state(UiStore& store, const search::ClubResultsState& state);

// "Avançada": the whole filter copied into the snapshot and the window opened, unless it is open.
void open_advanced_search(App& app);
// The footer's answer, right after the window: OK keeps the edits, Cancel restores the snapshot,
// Limpar Tudo clears the window's fields and keeps it open.
void apply_advanced_search_action(App& app, search::AdvancedSearchAction action);
// The title bar's close: the edits stay, and so does the snapshot until the next opening.
void close_advanced_search(App& app);

}  // namespace velquor::shell
