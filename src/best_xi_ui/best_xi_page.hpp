#pragma once
// The "Melhor Onze" page and its board on the toolkit layer. The decisions are in best_xi; this
// draws them, writes the controls into the page state and reports a clicked player.

#include <cstddef>
#include <optional>

#include "best_xi/page.hpp"
#include "best_xi/solver.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"

namespace velquor::best_xi_ui {

// One frame of the page in the current window. `build` is the attached build (none: the page is
// unavailable). Returns the player row whose name or shirt was clicked in this frame.
std::optional<std::size_t> best_xi_page(best_xi::BestXiPage& page,
                                        const game_identity::GameBuild* build,
                                        const search_lists::SharedSearchLists& lists);

// The pitch, the depth lists and the cards of the cached result.
std::optional<std::size_t> best_xi_board(std::size_t filled, const search_lists::SearchLists& lists,
                                         const best_xi::BestXiResult& result,
                                         const best_xi::BestXiPage& page,
                                         const fields::ReleaseSchema& schema);

// What the central panel calls for Page::BestXi: the App's page with its build and lists; a
// clicked player is opened after the last window.
void show_best_xi_page(shell::App& app, shell::FrameRequests& requests);

}  // namespace velquor::best_xi_ui
