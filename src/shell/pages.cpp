/*
 * Reads the App to tell the pages and the history window what they may show or offer, and turns
 * what they report back into fields of the frame's requests. The reading functions change nothing
 * in the App; the take functions write only to the requests, which are acted on after the last
 * window.
 */
#include "shell/pages.hpp"

#include <utility>
#include <variant>

#include "game_identity/builds.hpp"

namespace velquor::shell {

std::optional<edit_history::EditBatch> current_edit_batch(const App& app) {
  // The manager page works without a selected tab; for the other pages the next check ends the
  // search.
  if (app.page == Page::Manager && !app.selected_tab) {
    if (app.manager_profile) return staff_edit_batch(*app.manager_profile, true);
    return std::nullopt;
  }
  if (!app.selected_tab) return std::nullopt;
  switch (app.page) {
    case Page::Players:
      if (app.player_profile) return player_edit_batch(*app.player_profile);
      break;
    case Page::Staff:
      if (app.staff_profile) return staff_edit_batch(*app.staff_profile, false);
      break;
    case Page::Clubs:
      // The batch carries the build, so without game_build a club gives no batch even when its
      // profile is loaded.
      if (app.club_profile && app.game_build) {
        const club::ClubProfile& club = *app.club_profile;
        edit_history::EditBatch batch;
        batch.title = club.full_name.value_or(club.name.value_or("Unknown club"));
        // Uid 0 leaves batch.uid at its default instead of recording 0 as an id.
        if (club.uid != 0) batch.uid = club.uid;
        batch.build = *app.game_build;
        batch.entity = person::EntityRef{club.address, club.index};
        batch.kind = edit_history::EditTargetKind::Club;
        return batch;
      }
      break;
    case Page::Manager:
      if (app.manager_profile) return staff_edit_batch(*app.manager_profile, true);
      break;
    case Page::BestXi:
      break;
  }
  return std::nullopt;
}

history_page::HistoryPageContext history_context(const App& app,
                                                 const edit_history::EditBatch* current) {
  history_page::HistoryPageContext context;
  context.session_id = app.edit_history.session_id;
  context.current = current;
  context.next_undo = history_page::next_undo_label(app.edit_history);
  context.undo_blocked = undo_unavailable_text(app);
  // The lists alone are not enough: after the game closes they may still be there, but the
  // connection is no longer Connected.
  context.can_open_profiles = app.connection == ConnectionState::Connected &&
                              app.lists_status.kind == ListsStatus::Kind::Loaded &&
                              app.search_lists != nullptr;
  return context;
}

void take_history_action(FrameRequests& requests, const history_page::HistoryPageAction& action) {
  if (std::holds_alternative<history_page::UndoLast>(action)) {
    requests.undo = true;
  } else if (const auto* open = std::get_if<history_page::OpenProfile>(&action)) {
    requests.open_history_item =
        edit_history::EditBatch{open->title, open->uid, open->build, open->entity, open->kind};
  }
}

void take_best_xi_player(FrameRequests& requests, std::optional<std::size_t> row) {
  // None keeps a row that was reported earlier in the frame.
  if (row) requests.open_best_xi_player = row;
}

bool policy_tab_offered(const App& app) {
  return app.game_build && app.game_build->recorded != nullptr &&
         app.game_build->recorded->game == game_identity::GameRelease::Fm27;
}

bool policy_ready(const App& app, const FrameRequests& requests) {
  return app.connection == ConnectionState::Connected && !writes_awaiting(app) &&
         requests.pending_edits.empty();
}

void take_policy_action(FrameRequests& requests, PolicyPanelAction action) {
  // An empty action must not wipe a request taken earlier in the same frame.
  if (!std::holds_alternative<std::monostate>(action)) requests.policy_action = std::move(action);
}

}  // namespace velquor::shell
