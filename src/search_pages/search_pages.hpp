#pragma once
// The three search pages and the advanced player search window, drawn with the toolkit. The
// decisions (filters, orders, texts, colours, list keys) are the search library's; the states
// live in the App and, for selections and the club table, in the typed store.
//
// The central panel calls, for the current search page: `search_filters`, then its own tab
// strip, then `results_table` while the results are on view, handing the row to open to the
// frame's requests (`record_open`). `search_page` does the two without a tab strip. After the
// other windows, the frame calls `advanced_search_window`.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "search/player_search.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::search_pages {

// What a results table asks for: the match to open (its index in the frame's match list, not
// its sorted position).
struct TableResult {
  bool open = false;
  std::size_t match = 0;
  friend bool operator==(const TableResult&, const TableResult&) = default;
};

// The filter areas. The player one opens the advanced window on "Avançada" and says so.
bool player_search_filters(shell::App& app);
void staff_search_filters(search::StaffSearchState& state);
void club_search_filters(search::ClubSearchState& state);

// The results tables over the frame's matches of their page.
TableResult player_results_table(shell::App& app, shell::UiStore& store,
                                 const shell::FrameResults& results);
TableResult staff_results_table(shell::App& app, shell::UiStore& store,
                                const shell::FrameResults& results);
TableResult club_results_table(shell::App& app, shell::UiStore& store,
                               const shell::FrameResults& results);

// The current search page's filter area; nothing on other pages.
void search_filters(shell::App& app, shell::Page page);
// The page's results table; the match it asks to open.
std::optional<std::size_t> results_table(shell::App& app, shell::UiStore& store, shell::Page page,
                                         const shell::FrameResults& results);
// Puts a match to open into the page's slot of the requests.
void record_open(shell::Page page, std::optional<std::size_t> match,
                 shell::FrameRequests& requests);
// Filter area, a gap and the table, the open request recorded: a page without profile tabs.
void search_page(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests,
                 const shell::FrameResults& results);

// "Busca Avançada", drawn only while it is open; its footer's action is applied to the App
// before returning it.
search::AdvancedSearchAction advanced_search_window(shell::App& app);

// Where the pages' controls were laid out, by name, when a test asks: the search fields ("query",
// "ca_min", ...), the header buttons ("header:" and the label), the rows ("row:" and the record
// address), the buttons by their text.
struct ItemRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
using ItemLog = std::map<std::string, ItemRect, std::less<>>;
void set_item_log(ItemLog* log);

}  // namespace velquor::search_pages
