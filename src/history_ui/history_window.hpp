#pragma once
// The "Histórico" window on the toolkit layer. Its decisions are in history_page; this draws them
// and turns the clicks into the window's action.

#include <span>

#include "edit_history/edit_history.hpp"
#include "history_page/history_page.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"

namespace velquor::history_ui {

// The whole window while state.open is set (its close button clears it); nothing otherwise.
history_page::HistoryPageAction show_history_window(
    history_page::HistoryPageState& state, std::span<const edit_history::HistoryItem> items,
    const history_page::HistoryPageContext& context);

// The window's body, drawn into the current window.
history_page::HistoryPageAction history_page(history_page::HistoryPageState& state,
                                             std::span<const edit_history::HistoryItem> items,
                                             const history_page::HistoryPageContext& context);

// What the shell's frame calls after the panels: the window of the App's history with the record
// on view, its undo or open-a-record answer put into the frame's requests.
void show_history_window(shell::App& app, shell::FrameRequests& requests);

}  // namespace velquor::history_ui
