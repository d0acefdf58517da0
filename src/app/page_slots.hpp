#pragma once
// The pages that other parts of the editor draw, one call each, as the router calls them.

#include <optional>
#include <vector>

#include "edit_history/pending_edit.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::app {

// The best-eleven page; a player it asks to open goes into the frame's requests.
void best_xi_page(shell::App& app, shell::FrameRequests& requests);

// The filter area of a search page.
void search_filters(shell::App& app, shell::Page page);

// The results table of a search page; the row of the frame's results it asks to open.
std::optional<std::size_t> results_table(shell::App& app, shell::UiStore& store, shell::Page page,
                                         const shell::FrameResults& results);

// The profile pages: what their field editors changed this frame (nothing unless a save is ready
// to take it). The club page's trial tab puts its request into the frame's requests.
std::vector<edit_history::PendingEdit> player_profile_page(shell::App& app, shell::UiStore& store);
std::vector<edit_history::PendingEdit> staff_profile_page(shell::App& app, shell::UiStore& store);
std::vector<edit_history::PendingEdit> club_profile_page(shell::App& app, shell::UiStore& store,
                                                         shell::FrameRequests& requests);
std::vector<edit_history::PendingEdit> manager_profile_page(shell::App& app, shell::UiStore& store);

// The floating windows, after the panels: the edit history, the player comparison and the
// advanced player search, each while it is open.
void floating_windows(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests);

// The buttons of the central panel's top bar that belong to the pages: the comparison's.
void top_bar_buttons(shell::App& app, shell::UiStore& store);

}  // namespace velquor::app
