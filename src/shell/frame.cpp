#include "shell/frame.hpp"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "process/readers.hpp"
#include "shell/replies.hpp"
#include "shell/writes.hpp"

namespace velquor::shell {

namespace {

using bridge::Command;
using std::chrono::duration_cast;
using std::chrono::seconds;

std::int64_t whole_seconds_since(const App& app, MonoTime then) {
  return duration_cast<seconds>(app.now() - then).count();
}

// Shows the selected tab's record: asked of the worker while connected, else from the caches.
void load_selected(App& app, std::size_t index, bool clear_loading_offline) {
  if (app.connection == ConnectionState::Connected) {
    send_command(app, load_command(app.profile_tabs[index]));
    app.detail_loading = true;
  } else {
    show_tab(app, index);
    if (clear_loading_offline) app.detail_loading = false;
  }
}

bool in_cache(const App& app, const ProfileTab& tab) {
  switch (tab.kind) {
    case fields::EntityKind::Player:
      return app.player_cache.contains(tab.entity.address);
    case fields::EntityKind::Staff:
      return app.staff_cache.contains(tab.entity.address);
    case fields::EntityKind::Club:
      return app.club_cache.contains(tab.entity.address);
    case fields::EntityKind::Stadium:
      break;
  }
  return false;
}

void apply_nav_entry(App& app, const NavEntry& entry) {
  if (const Page* page = entry.as_page()) {
    app.page = *page;
    app.selected_tab.reset();
    app.detail_loading = false;
  } else if (const ProfileTab* tab = entry.as_profile()) {
    open_tab(app, *tab);
  }
}

bool same_build_in_every_part(const game_identity::GameBuild& a, const game_identity::GameBuild& b) {
  return a.recorded == b.recorded && a.addresses == b.addresses && a.store == b.store &&
         a.recognition == b.recognition;
}

// Opens the record of a history item when it still names a row of the loaded save.
bool open_history_item(App& app, const edit_history::EditBatch& item) {
  if (!app.search_lists || app.connection != ConnectionState::Connected || !app.game_build ||
      !same_build_in_every_part(*app.game_build, item.build) ||
      !process::is_plausible_pointer(item.entity.address) || !item.uid || *item.uid == 0) {
    return false;
  }
  const search_lists::SearchLists& lists = *app.search_lists;
  const auto open = [&](const auto& rows, fields::EntityKind kind) {
    for (const auto& row : rows) {
      if (row.address != item.entity.address || row.index != item.entity.index ||
          row.uid != *item.uid) {
        continue;
      }
      ProfileTab tab{row.name, item.entity, kind};
      open_tab(app, tab);
      app.nav_history.push(NavEntry::profile(std::move(tab)));
      return true;
    }
    return false;
  };
  switch (item.kind) {
    case edit_history::EditTargetKind::Player:
      return open(lists.players, fields::EntityKind::Player);
    case edit_history::EditTargetKind::Staff:
    case edit_history::EditTargetKind::Manager:  // the own manager is a row of the staff too
      return open(lists.staff, fields::EntityKind::Staff);
    case edit_history::EditTargetKind::Club:
      return open(lists.clubs, fields::EntityKind::Club);
  }
  return false;
}

// The tab of a player or staff row, named "Desconhecido" when the row has no name.
ProfileTab person_row_tab(const auto& row, fields::EntityKind kind) {
  return ProfileTab{row.name.empty() ? std::string("Desconhecido") : row.name,
                    person::EntityRef{row.address, row.index}, kind};
}

// The row's own values show at once; the worker's profile, or the cached one offline, replaces
// them.
void open_player_result(App& app, const search_lists::PlayerRow& row) {
  ProfileTab tab = person_row_tab(row, fields::EntityKind::Player);
  const std::size_t index = select_tab(app, tab);
  app.player_profile = provisional_player(row, app.game_build);
  load_selected(app, index, false);
  app.nav_history.push(NavEntry::profile(std::move(tab)));
}

void open_staff_result(App& app, const search_lists::StaffRow& row) {
  ProfileTab tab = person_row_tab(row, fields::EntityKind::Staff);
  const std::size_t index = select_tab(app, tab);
  app.staff_profile = provisional_staff(row, app.game_build);
  load_selected(app, index, false);
  app.nav_history.push(NavEntry::profile(std::move(tab)));
}

void open_club_result(App& app, const search_lists::ClubRow& row) {
  ProfileTab tab{row.name, person::EntityRef{row.address, row.index}, fields::EntityKind::Club};
  const std::size_t index = select_tab(app, tab);
  load_selected(app, index, true);
  app.nav_history.push(NavEntry::profile(std::move(tab)));
}

}  // namespace

void frame_before_drawing(App& app, UiStore& store, Viewport& viewport, const InputSnapshot& input,
                          FrameRequests& requests) {
  // 1. A scale change resizes the window once, unless it is maximized; then the size stays.
  if (const std::optional<float> factor = std::exchange(app.pending_resize, std::nullopt)) {
    if (!viewport_maximized(viewport.info())) {
      viewport.set_inner_size(kBaseWidth * *factor, kBaseHeight * *factor);
    }
  }
  // 2. Every waiting reply before anything else.
  while (app.worker) {
    std::optional<bridge::Reply> reply = app.worker->try_receive();
    if (!reply) break;
    handle_reply(app, std::move(*reply));
  }
  // 3. The names: once per burst of requests, and only until they are held.
  NameRecords& names = app.name_records;
  if (names.requested && !names.in_flight) {
    names.requested = false;
    if (!names.records) {
      names.in_flight = true;
      names.error.reset();
      send_command(app, Command::LoadNames{});
    }
  } else {
    names.requested = false;
  }
  // 4. Automatic attach, at least 3 s apart.
  if (app.auto_connect && !app.attach_in_flight &&
      (app.connection == ConnectionState::Offline ||
       app.connection == ConnectionState::ClosedReadOnly) &&
      whole_seconds_since(app, app.last_attach_try) > 2) {
    app.last_attach_try = app.now();
    app.attach_in_flight = true;
    if (!app.skipped_pids.empty()) {
      send_command(app, Command::ListProcesses{});
    } else {
      app.game_date.reset();
      send_command(app, Command::Attach{std::nullopt});
    }
  }
  // 5. The title, only when it changed.
  const std::string title = window_title(app.game_build, app.branch);
  if (title_differs(viewport.info(), title)) viewport.set_title(title);
  // 6. Poll, at least 2 s apart.
  if ((app.connection == ConnectionState::WaitingForSave ||
       app.connection == ConnectionState::Connected) &&
      whole_seconds_since(app, app.last_poll) > 1) {
    send_command(app, Command::Poll{});
    app.last_poll = app.now();
  }
  // 7. The timers and replies are served without input.
  viewport.request_repaint_after(std::chrono::seconds(1));
  // 8. The own manager for its page.
  if (app.page == Page::Manager && app.connection == ConnectionState::Connected &&
      !app.manager_profile && !app.manager_requested) {
    send_command(app, Command::LoadHumanManager{});
    app.manager_requested = true;
  }
  // 9-11. What the widgets read before the first panel, and Ctrl+Z outside text fields.
  store_theme(store, static_cast<std::uint8_t>(app.settings.theme));
  store_list_keys_enabled(store, !input.wants_text_input && !app.advanced_search_open);
  if (!input.wants_text_input && input.ctrl_held && input.z_pressed) requests.undo = true;
}

FrameResults frame_publish(App& app, UiStore& store) {
  store_search_lists(store, app.search_lists);
  store_editing_allowed(store, app.connection == ConnectionState::Connected &&
                                   !writes_awaiting(app) && map_writable(app.game_build));
  FrameResults results;
  results.lists = app.search_lists;
  if (!app.search_lists) return results;
  const search_lists::SearchLists& lists = *app.search_lists;
  switch (app.page) {
    case Page::Players:
      if (!app.game_build) break;
      results.players = app.search.players
                            ? MatchList::in_given_order(app.search.players(app, lists))
                            : player_page_search(app);
      break;
    case Page::Staff:
      if (!app.game_build) break;
      results.staff = app.search.staff ? MatchList::in_given_order(app.search.staff(app, lists))
                                       : staff_page_search(app);
      break;
    case Page::Clubs:
      results.clubs = app.search.clubs ? MatchList::in_given_order(app.search.clubs(app, lists))
                                       : club_page_search(app, store);
      break;
    case Page::BestXi:
    case Page::Manager:
      break;
  }
  return results;
}

void frame_act(App& app, UiStore& store, FrameRequests requests, const FrameResults& results) {
  // 22-23. Connect and a chosen candidate: both may go out, in this order.
  if (requests.connect) {
    app.skipped_pids.clear();
    app.game_date.reset();
    send_command(app, Command::Attach{std::nullopt});
  }
  if (requests.attach_pid) {
    app.skipped_pids.clear();
    app.game_date.reset();
    send_command(app, Command::Attach{*requests.attach_pid});
  }
  // 24-26. The trial, undo and the edits of the frame.
  const bool has_edits = !requests.pending_edits.empty();
  handle_policy_action(app, std::move(requests.policy_action), has_edits);
  if (requests.undo) handle_undo(app, has_edits);
  if (has_edits) {
    handle_edit_batch(app, requests.edit_target, std::move(requests.pending_edits));
  }
  // 27. Rebuild the lists.
  if (requests.load_lists) {
    app.game_date.reset();
    // The eleven indexes rows of the lists being dropped.
    best_xi::reset_best_xi_page(app.best_xi_page);
    profile_pages::clear_comparison(app.comparison);
    app.search_lists.reset();
    app.lists_status = ListsStatus::loading(0, 0);
    send_command(app, Command::LoadLists{});
  }
  // 28. A history item's record; it wins over a page click of the same frame.
  if (requests.open_history_item) {
    if (open_history_item(app, *requests.open_history_item)) {
      requests.page_clicked = false;
    } else {
      set_status(app, std::string(kHistoryItemGone));
    }
  }
  // 29. A page button: that page's search view.
  if (requests.page_clicked) {
    app.selected_tab.reset();
    app.detail_loading = false;
    app.nav_history.push(NavEntry::page(app.page));
  }
  // 30. A player of the best eleven.
  if (requests.open_best_xi_player && app.search_lists &&
      *requests.open_best_xi_player < app.search_lists->players.size()) {
    const search_lists::PlayerRow& row = app.search_lists->players[*requests.open_best_xi_player];
    ProfileTab tab{row.name, person::EntityRef{row.address, row.index}, fields::EntityKind::Player};
    app.nav_history.push(NavEntry::profile(tab));
    open_tab(app, std::move(tab));
  }
  // 31-33. A search result; players and staff need a known build.
  const search_lists::SharedSearchLists& lists = results.lists;
  if (requests.open_player_result && app.game_build && lists &&
      *requests.open_player_result < results.players.size()) {
    const std::size_t row = results.players[*requests.open_player_result];
    if (row < lists->players.size()) open_player_result(app, lists->players[row]);
  }
  if (requests.open_staff_result && app.game_build && lists &&
      *requests.open_staff_result < results.staff.size()) {
    const std::size_t row = results.staff[*requests.open_staff_result];
    if (row < lists->staff.size()) open_staff_result(app, lists->staff[row]);
  }
  if (requests.open_club_result && lists && *requests.open_club_result < results.clubs.size()) {
    const std::size_t row = results.clubs[*requests.open_club_result];
    if (row < lists->clubs.size()) open_club_result(app, lists->clubs[row]);
  }
  // 34. A tab switched to: from the caches, or read again.
  if (requests.tab_clicked) {
    const std::size_t index = *requests.tab_clicked;
    const bool shown = show_tab(app, index);
    const bool cached = shown && in_cache(app, app.profile_tabs[index]);
    if ((!cached || app.settings.reload_on_tab_switch) && index < app.profile_tabs.size()) {
      load_selected(app, index, true);
    }
  }
  // 35. "Seu Clube" once the manager is there.
  if (app.open_my_club_pending && !app.manager_requested && app.manager_profile) {
    app.open_my_club_pending = false;
    open_my_club(app, store);
  }
  // 36. A club a widget asked for.
  if (std::optional<OpenClubRequest> request = take_open_club_request(store)) {
    ProfileTab tab{std::move(request->name), request->entity, fields::EntityKind::Club};
    app.nav_history.push(NavEntry::profile(tab));
    open_tab(app, std::move(tab));
  }
  // 37-38. Back first, then forward; neither pushes anything.
  if (requests.back) {
    if (const NavEntry* entry = app.nav_history.back()) apply_nav_entry(app, NavEntry(*entry));
  }
  if (requests.forward) {
    if (const NavEntry* entry = app.nav_history.forward()) apply_nav_entry(app, NavEntry(*entry));
  }
  // 39. Read what is shown again.
  if (requests.reload) {
    if (app.selected_tab && *app.selected_tab < app.profile_tabs.size()) {
      load_selected(app, *app.selected_tab, true);
    } else if (!app.selected_tab && app.page == Page::Manager &&
               app.connection == ConnectionState::Connected) {
      send_command(app, Command::LoadHumanManager{});
      app.manager_requested = true;
    }
  }
}

void run_frame(App& app, UiStore& store, Viewport& viewport, const InputSnapshot& input,
               const DrawFrame& draw) {
  FrameRequests requests;
  frame_before_drawing(app, store, viewport, input, requests);
  const FrameResults results = frame_publish(app, store);
  if (draw) draw(app, store, requests, results);
  frame_act(app, store, std::move(requests), results);
}

std::optional<std::string> next_undo_text(const App& app) {
  const edit_history::HistoryItem* item = edit_history::newest_undoable_item(app.edit_history);
  if (item == nullptr) return std::nullopt;
  return fmt::format("{}: {}", item->title, item->label);
}

}  // namespace velquor::shell
