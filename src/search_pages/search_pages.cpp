// The entry points the central panel and the frame call.
#include "search_pages/search_pages.hpp"

#include <imgui.h>

#include "ui/zoom.hpp"

namespace velquor::search_pages {

void search_filters(shell::App& app, shell::Page page) {
  switch (page) {
    case shell::Page::Players:
      player_search_filters(app);
      break;
    case shell::Page::Staff:
      staff_search_filters(app.staff_search);
      break;
    case shell::Page::Clubs:
      club_search_filters(app.club_search);
      break;
    // These pages have no filter area. They are listed instead of using a default, so a compiler
    // can warn about a page value that is not handled.
    case shell::Page::BestXi:
    case shell::Page::Manager:
      break;
  }
}

std::optional<std::size_t> results_table(shell::App& app, shell::UiStore& store, shell::Page page,
                                         const shell::FrameResults& results) {
  // Starts as "nothing to open", which is what the pages without a table return.
  TableResult result;
  switch (page) {
    case shell::Page::Players:
      result = player_results_table(app, store, results);
      break;
    case shell::Page::Staff:
      result = staff_results_table(app, store, results);
      break;
    case shell::Page::Clubs:
      result = club_results_table(app, store, results);
      break;
    case shell::Page::BestXi:
    case shell::Page::Manager:
      break;
  }
  // The index alone cannot tell, since 0 is also a real match. Only the open flag decides whether
  // there is something to open.
  if (!result.open) return std::nullopt;
  return result.match;
}

void record_open(shell::Page page, std::optional<std::size_t> match,
                 shell::FrameRequests& requests) {
  // With nothing to open the requests stay untouched, so a request recorded earlier in the frame
  // is kept.
  if (!match) return;
  switch (page) {
    case shell::Page::Players:
      requests.open_player_result = match;
      break;
    case shell::Page::Staff:
      requests.open_staff_result = match;
      break;
    case shell::Page::Clubs:
      requests.open_club_result = match;
      break;
    case shell::Page::BestXi:
    case shell::Page::Manager:
      break;
  }
}

void search_page(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests,
                 const shell::FrameResults& results) {
  // The filters come first, so the table below is drawn with the App state they have just edited.
  search_filters(app, app.page);
  ImGui::Dummy(ImVec2(0, ui::scaled(4)));
  record_open(app.page, results_table(app, store, app.page, results), requests);
}

}  // namespace velquor::search_pages
