#pragma once
// What the history window, the best-eleven page and the trial panel need from the App, and how
// their answers become requests of the frame. No drawing here: the drawing libraries call these
// around their toolkit code, and tests call them without a window.

#include <optional>

#include "edit_history/pending_edit.hpp"
#include "history_page/history_page.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"

namespace velquor::shell {

// The editable record the current page shows, if any: the open player, staff member or club of
// the selected tab, or the own manager on the manager page.
std::optional<edit_history::EditBatch> current_edit_batch(const App& app);

// What the history window reads besides the items. `current` is the record on view (see
// current_edit_batch); it must outlive the context.
history_page::HistoryPageContext history_context(const App& app,
                                                 const edit_history::EditBatch* current);

// The window's answer as the frame's undo or open-a-record request; a later answer replaces an
// earlier one of the same frame.
void take_history_action(FrameRequests& requests, const history_page::HistoryPageAction& action);

// A player row the best eleven reported: opened after the last window.
void take_best_xi_player(FrameRequests& requests, std::optional<std::size_t> row);

// The club page offers the trial's tab while a build is attached and its release is FM27; the
// worker's gate decides whether the build really is the trial's.
bool policy_tab_offered(const App& app);

// The trial panel's ready flag: connected, no write awaiting its outcome and no field edit of
// this frame so far.
bool policy_ready(const App& app, const FrameRequests& requests);

// The frame's trial request; a later one replaces an earlier one.
void take_policy_action(FrameRequests& requests, PolicyPanelAction action);

}  // namespace velquor::shell
