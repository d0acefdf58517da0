#pragma once
// The pages that other parts of the editor draw, one call each. Until a page lands its call draws
// a short placeholder line; the router around it is complete.

#include <optional>
#include <vector>

#include "edit_history/pending_edit.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::app {

// The best-eleven page; the player row it asks to open.
std::optional<std::size_t> best_xi_page(shell::App& app, const shell::FrameResults& results);

// The filter area of a search page.
void search_filters(shell::App& app, shell::Page page);

// The results table of a search page; the row of the frame's results it asks to open.
std::optional<std::size_t> results_table(shell::App& app, shell::Page page,
                                         const shell::FrameResults& results);

// The profile pages: what their field editors changed this frame.
std::vector<edit_history::PendingEdit> player_profile_page(shell::App& app, shell::UiStore& store);
std::vector<edit_history::PendingEdit> staff_profile_page(shell::App& app, shell::UiStore& store);
std::vector<edit_history::PendingEdit> club_profile_page(shell::App& app, shell::UiStore& store,
                                                         shell::PolicyPanelAction& action);
std::vector<edit_history::PendingEdit> manager_profile_page(shell::App& app, shell::UiStore& store);

}  // namespace velquor::app
