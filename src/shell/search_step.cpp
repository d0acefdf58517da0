/*
 * Runs the three page searches through their memos, hands a frame its result as a shared object,
 * and keeps the selections and the club table's sort in the typed store. A page search runs first
 * and records the inputs it used beside the result; the matching order function later compares the
 * page's current sort with that record. If the sort has changed, it sorts again through the same
 * memo but leaves the record alone, so the next page search sees the difference and makes a new
 * shared result. The advanced window's functions pass the App's open flag and snapshot through a
 * search state and back.
 */
#include "shell/search_step.hpp"

#include <numeric>
#include <utility>

#include "search/search_table.hpp"
#include "shell/app.hpp"

namespace velquor::shell {

namespace {

// Null both while no build is known and when the build has no recorded entry; the player and staff
// searches then give no rows.
const fields::ReleaseSchema* schema_of(const App& app) {
  if (!app.game_build || app.game_build->recorded == nullptr) return nullptr;
  return app.game_build->recorded->schema;
}

// Copies the result out of the memo, so a later search through that memo, such as a new sort
// within the frame, leaves the frame's matches and order as they were.
SharedSearchResult share(const search::SearchResult& result) {
  return std::make_shared<const search::SearchResult>(result);
}

// The typed store's ids of the pages' entries, under a scope of their own.
constexpr UiId kPagesScope = ui_id("velquor/search_pages/");
// Seeding with the scope continues the hash, so this id equals that of the scope text and the
// selection id joined into one string.
constexpr UiId kPlayerSelectionEntry = ui_id(search::kPlayerSelectionId, kPagesScope);
constexpr UiId kStaffSelectionEntry = ui_id(search::kStaffSelectionId, kPagesScope);
constexpr UiId kClubResultsEntry = ui_id(search::kClubResultsStateId, kPagesScope);

}  // namespace

MatchList MatchList::in_given_order(const std::vector<std::size_t>& rows) {
  search::SearchResult result;
  result.matches.reserve(rows.size());
  for (const std::size_t row : rows) result.matches.push_back(static_cast<RowIndex>(row));
  // The order is the identity: rows {7, 3} give matches {7, 3} and order {0, 1}.
  result.order.resize(rows.size());
  std::iota(result.order.begin(), result.order.end(), RowIndex{0});
  return MatchList(share(result));
}

MatchList player_page_search(App& app) {
  PlayerPageSearch& kept = app.search_memos.players;
  if (!app.search_lists || !app.game_build || schema_of(app) == nullptr) {
    // Resets the memo and the recorded inputs along with the result, so the first search after the
    // lists or the build return starts afresh.
    kept = PlayerPageSearch{};
    return {};
  }
  const search::PlayerSearchContext context =
      search::player_search_context(*app.game_build, app.game_date, nullptr);
  // A hit passes on the same shared pointer, by which player_order_now recognises the frame's
  // result. An input added to the search has to be compared here and recorded below, or a stale
  // result would be returned.
  if (kept.result && kept.lists.same(app.search_lists) && kept.schema == context.schema &&
      kept.club_available == context.club_filter_available && kept.date == context.date &&
      kept.filter == app.player_search) {
    return MatchList(kept.result);
  }
  const search::SearchResult& fresh = kept.memo.search(app.search_lists, context, app.player_search);
  kept.lists.set(app.search_lists);
  kept.schema = context.schema;
  kept.club_available = context.club_filter_available;
  kept.date = context.date;
  kept.filter = app.player_search;
  kept.result = share(fresh);
  return MatchList(kept.result);
}

MatchList staff_page_search(App& app) {
  StaffPageSearch& kept = app.search_memos.staff;
  const fields::ReleaseSchema* schema = schema_of(app);
  if (!app.search_lists || schema == nullptr) {
    kept = StaffPageSearch{};
    return {};
  }
  // The state is compared whole, sort included, so a changed sort column alone is a miss and leads
  // to a new shared result.
  if (kept.result && kept.lists.same(app.search_lists) && kept.schema == schema &&
      kept.date == app.game_date && kept.state == app.staff_search) {
    return MatchList(kept.result);
  }
  const search::SearchResult& fresh =
      kept.memo.search(app.search_lists, schema, app.game_date, app.staff_search);
  kept.lists.set(app.search_lists);
  kept.schema = schema;
  kept.date = app.game_date;
  kept.state = app.staff_search;
  kept.result = share(fresh);
  return MatchList(kept.result);
}

MatchList club_page_search(App& app, const UiStore& store) {
  ClubPageSearch& kept = app.search_memos.clubs;
  if (!app.search_lists) {
    kept = ClubPageSearch{};
    return {};
  }
  // The club sort lives in the typed store, not in the App, so it is read here and compared
  // separately from the search state.
  const search::ClubResultsState sort = club_results_state(store);
  if (kept.result && kept.lists.same(app.search_lists) && kept.state == app.club_search &&
      kept.column == sort.sort_column && kept.descending == sort.descending) {
    return MatchList(kept.result);
  }
  const search::SearchResult& fresh =
      kept.memo.search(app.search_lists, app.club_search, sort.sort_column, sort.descending);
  kept.lists.set(app.search_lists);
  kept.state = app.club_search;
  kept.column = sort.sort_column;
  kept.descending = sort.descending;
  kept.result = share(fresh);
  return MatchList(kept.result);
}

std::span<const RowIndex> player_order_now(App& app, const MatchList& frame) {
  PlayerPageSearch& kept = app.search_memos.players;
  const bool same_sort = kept.filter.sort_column == app.player_search.sort_column &&
                         kept.filter.descending == app.player_search.descending;
  // Rows from elsewhere (the tests' hook) keep the order they came in.
  if (same_sort || !frame.result() || frame.result() != kept.result || !app.game_build) {
    return frame.order();
  }
  // Filter edits made since the frame's search are left out: they could change the matches, while
  // the frame's table still refers to the old ones.
  search::PlayerSearchFilter resorted = kept.filter;  // the frame's matches, the new sort
  resorted.sort_column = app.player_search.sort_column;
  resorted.descending = app.player_search.descending;
  const search::PlayerSearchContext context =
      search::player_search_context(*app.game_build, kept.date, nullptr);
  const search::SearchResult& fresh = kept.memo.search(app.search_lists, context, resorted);
  // An order holds positions in one match list and fits no other: with matches {4, 9, 12}, order
  // {2, 0, 1} shows rows 12, 4, 9. If the new run kept different rows, the frame's own order
  // stands.
  if (fresh.matches != frame.result()->matches) return frame.order();
  return fresh.order;
}

std::span<const RowIndex> staff_order_now(App& app, const MatchList& frame) {
  StaffPageSearch& kept = app.search_memos.staff;
  const bool same_sort = kept.state.sort_column == app.staff_search.sort_column &&
                         kept.state.descending == app.staff_search.descending;
  if (same_sort || !frame.result() || frame.result() != kept.result || kept.schema == nullptr) {
    return frame.order();
  }
  search::StaffSearchState resorted = kept.state;
  resorted.sort_column = app.staff_search.sort_column;
  resorted.descending = app.staff_search.descending;
  // Schema and date come from the record, not from the App, so the run repeats the frame's search
  // with nothing but the sort replaced.
  const search::SearchResult& fresh =
      kept.memo.search(app.search_lists, kept.schema, kept.date, resorted);
  if (fresh.matches != frame.result()->matches) return frame.order();
  return fresh.order;
}

std::span<const RowIndex> club_order_now(App& app, const MatchList& frame,
                                         const search::ClubResultsState& state) {
  ClubPageSearch& kept = app.search_memos.clubs;
  const bool same_sort = kept.column == state.sort_column && kept.descending == state.descending;
  // Unlike the other two pages, no build or schema is needed here, since the club search takes
  // neither.
  if (same_sort || !frame.result() || frame.result() != kept.result) return frame.order();
  const search::SearchResult& fresh =
      kept.memo.search(app.search_lists, kept.state, state.sort_column, state.descending);
  if (fresh.matches != frame.result()->matches) return frame.order();
  return fresh.order;
}

std::optional<std::uint64_t> search_selection(const UiStore& store, Page page) {
  switch (page) {
    case Page::Players:
      return store.get<std::uint64_t>(kPlayerSelectionEntry);
    case Page::Staff:
      return store.get<std::uint64_t>(kStaffSelectionEntry);
    case Page::Clubs:
      return club_results_state(store).selected;
    case Page::BestXi:
    case Page::Manager:
      break;
  }
  return std::nullopt;
}

void set_search_selection(UiStore& store, Page page, std::uint64_t address) {
  switch (page) {
    case Page::Players:
      // The value's type is part of the store's key: the address goes in as a 64-bit unsigned
      // integer because search_selection asks for exactly that type.
      store.insert(kPlayerSelectionEntry, address);
      break;
    case Page::Staff:
      store.insert(kStaffSelectionEntry, address);
      break;
    case Page::Clubs: {
      // The selection shares one stored value with the sort, so the state is read first and
      // written back whole; storing a new state with just the address would reset the sort column
      // and direction.
      search::ClubResultsState state = club_results_state(store);
      state.selected = address;
      set_club_results_state(store, state);
      break;
    }
    case Page::BestXi:
    case Page::Manager:
      break;
  }
}

search::ClubResultsState club_results_state(const UiStore& store) {
  return store.get<search::ClubResultsState>(kClubResultsEntry).value_or(search::ClubResultsState{});
}

void set_club_results_state(UiStore& store, const search::ClubResultsState& state) {
  store.insert(kClubResultsEntry, state);
}

void open_advanced_search(App& app) {
  search::AdvancedSearchState state{app.advanced_search_open, app.advanced_search_snapshot};
  search::open_advanced_search(state, app.player_search);
  app.advanced_search_open = state.open;
  app.advanced_search_snapshot = std::move(state.snapshot);
}

void apply_advanced_search_action(App& app, search::AdvancedSearchAction action) {
  // The snapshot is moved out for the call, so it has to be moved back below whatever the action
  // was.
  search::AdvancedSearchState state{app.advanced_search_open, std::move(app.advanced_search_snapshot)};
  search::apply_advanced_action(state, app.player_search, action);
  app.advanced_search_open = state.open;
  app.advanced_search_snapshot = std::move(state.snapshot);
}

void close_advanced_search(App& app) { app.advanced_search_open = false; }

}  // namespace velquor::shell
