#pragma once
// The drawn shell: the top panel with its two menus, the side panel with the page buttons, the
// navigation row and the connection panel, the bottom panel with the status line, and the central
// panel that routes to the pages. What they show and what a click changes comes from the App and
// the rules in panel_rules.hpp; requests go into the frame's FrameRequests.

#include <map>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "shell/app.hpp"
#include "shell/ports.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"
#include "ui/folder_picker.hpp"

namespace velquor::app {

// What the drawing reaches beyond the App, and what it asks of the window.
struct PanelContext {
  shell::Visuals* visuals = nullptr;
  ui::FolderPicker* folder_picker = nullptr;  // none: "Definir pasta…" reports it missing
  MonoTime now{};
  bool close_window = false;  // set by "Sair"
};

// The side panel's width survives frames (the user may drag it), in points before the zoom.
struct PanelLayout {
  float left_width = 196.0f;
};

inline constexpr float kLeftWidth = 196.0f;
inline constexpr float kLeftMinWidth = 176.0f;
inline constexpr float kPanelMinHeight = 20.0f;
inline constexpr float kPageButtonHeight = 30.0f;
inline constexpr float kLoadingBarWidth = 220.0f;

void menu_bar(shell::App& app, shell::FrameRequests& requests, PanelContext& context);
void file_menu(shell::App& app, shell::FrameRequests& requests, PanelContext& context);
void settings_menu(shell::App& app, PanelContext& context);

void left_panel(shell::App& app, shell::FrameRequests& requests, shell::UiStore& store);
void nav_bar(bool can_back, bool can_forward, bool can_reload, shell::FrameRequests& requests);
void connection_panel(shell::App& app, shell::FrameRequests& requests);
void status_bar(const shell::App& app, MonoTime now);
void manager_card(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests);

void central_panel(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests,
                   const shell::FrameResults& results);
void edit_mode_banner(shell::App& app, shell::FrameRequests& requests);

struct TabStripAnswer {
  bool results_chosen = false;
  std::optional<std::size_t> close;
};
TabStripAnswer tab_strip(const std::string& header, shell::App& app,
                         shell::FrameRequests& requests);

// The four panels of one frame, in their order: top, left, bottom, central.
void draw_panels(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests,
                 const shell::FrameResults& results, PanelContext& context, PanelLayout& layout);

// Where each labelled control of the last frames was drawn, for tests that click them: the
// label as shown (with its id part) to its rectangle in screen points. Off unless set.
struct ItemRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
using ItemLog = std::map<std::string, ItemRect, std::less<>>;
void set_item_log(ItemLog* log);

// A chosen folder (or why there is none) once the folder picker has closed.
void take_folder_choice(shell::App& app, ui::FolderPicker* picker);

}  // namespace velquor::app
