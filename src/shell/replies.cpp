/*
 * Applies one worker reply to the App: handle_reply picks a branch by the reply's type and updates
 * the connection, lists, caches and status text. Replies that start, replace or lose a save go
 * through leave_save, which drops what was bound to the old one; a closed game goes through
 * game_closed, which refuses the queued writes and ends the edit session. A process whose map
 * failed validation lands in skipped_pids, and later process lists are filtered by it.
 */
#include "shell/replies.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "edit_history/edit_history.hpp"
#include "shell/writes.hpp"

namespace velquor::shell {

namespace {

using bridge::Reply;

// Everything bound to the save goes, the lists and the names with it.
void leave_save(App& app, std::string_view reason) {
  reset_session(app, reason);
  best_xi::reset_best_xi_page(app.best_xi_page);
  reset_name_records(app.name_records);
  app.search_lists.reset();
  app.lists_status = ListsStatus::not_loaded();
  app.wait_notice.reset();
}

// In these two states the App is tied to no running game, so another one may be offered or
// attached.
bool offline_or_closed(const App& app) {
  return app.connection == ConnectionState::Offline ||
         app.connection == ConnectionState::ClosedReadOnly;
}

// Compares position by position, so the same processes in another order count as a change.
bool same_candidates(const std::vector<game_identity::AttachCandidate>& a,
                     const std::vector<game_identity::AttachCandidate>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].pid != b[i].pid || !(a[i].build == b[i].build)) return false;
  }
  return true;
}

// The selected tab when it shows `kind` at `address` on its own page.
bool shown_in_selected_tab(const App& app, fields::EntityKind kind, std::uint64_t address) {
  if (!app.selected_tab || *app.selected_tab >= app.profile_tabs.size()) return false;
  const ProfileTab& tab = app.profile_tabs[*app.selected_tab];
  return tab.kind == kind && tab.entity.address == address && app.page == page_of_kind(kind);
}

void game_closed(App& app) {
  app.game_date.reset();
  // Only a loaded save leaves something to consult; the other states stay as they are.
  if (app.connection == ConnectionState::Connected) app.connection = ConnectionState::ClosedReadOnly;
  // Nothing answers these any more; left set they would keep waiting texts up.
  app.detail_loading = false;
  app.manager_requested = false;
  // The ids are copied first, because handle_write_outcome gets the whole app and the loop must
  // not walk pending_reports while it may change.
  std::vector<write_tracker::WriteId> ids;
  ids.reserve(app.edit_history.pending_reports.size());
  for (const auto& [id, report] : app.edit_history.pending_reports) ids.push_back(id);
  // Highest id first: 4, 9, 7 are refused as 9, 7, 4.
  edit_history::sort_write_ids_desc(ids);
  for (const write_tracker::WriteId id : ids) {
    handle_write_outcome(
        app, id, false,
        std::string("Jogo fechado; o comando na fila foi recusado antes de qualquer gravação"),
        false);
  }
  // Runs after the loop, so the refusals are handled before the session they belong to ends.
  edit_history::end_session(app.edit_history,
                            "Jogo fechado; os endereços do Desfazer foram invalidados");
  reset_policy_panel(app.policy_panel);
  if (!ids.empty()) {
    set_notice(app, fmt::format("Jogo fechado: {} parte(s) de gravação na fila foram recusadas "
                                "antes de gravar. As edições não confirmadas foram restauradas; "
                                "veja o Histórico de alterações para as partes confirmadas.",
                                ids.size()));
    set_status(app, fmt::format("Jogo não está aberto — só consulta; {} parte(s) de gravação na "
                                "fila recusadas",
                                ids.size()));
  } else {
    set_status(app, "Jogo não está aberto — só consulta");
  }
}

}  // namespace

// Keeps the order of the candidates: 10, 20, 30 with 20 skipped gives 10, 30.
std::vector<game_identity::AttachCandidate> drop_skipped_pids(
    const std::vector<game_identity::AttachCandidate>& candidates, const std::set<std::uint32_t>& skipped) {
  std::vector<game_identity::AttachCandidate> kept;
  for (const game_identity::AttachCandidate& c : candidates) {
    if (!skipped.contains(c.pid)) kept.push_back(c);
  }
  return kept;
}

void handle_reply(App& app, Reply reply) {
  // What answers an attach or a process list (an error answers either; a lost worker answers
  // nothing more).
  if (std::holds_alternative<Reply::Attached>(reply.value) ||
      std::holds_alternative<Reply::MultipleGames>(reply.value) ||
      std::holds_alternative<Reply::ProcessList>(reply.value) ||
      std::holds_alternative<Reply::Error>(reply.value) ||
      std::holds_alternative<Reply::Disconnected>(reply.value)) {
    // Cleared before the visit, so the branches that return early are covered too, and an Attach
    // sent by the ProcessList branch comes after the clearing.
    app.attach_in_flight = false;
  }
  std::visit(
      [&app](auto&& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, Reply::SaveReady>) {
          app.game_build = r.build;
          app.game_date = r.date;
          leave_save(app, "Save pronto: o contexto de edição anterior foi encerrado");
          app.connection = ConnectionState::Connected;
          app.pid = r.pid;
          app.save_counts = r.counts;
          // Must follow leave_save, which puts lists_status back to not loaded. The total is the
          // sum of the counts: 2 humans, 50 staff and 8 clubs start at 0 of 60.
          app.lists_status =
              ListsStatus::loading(0, r.counts.humans + r.counts.staff + r.counts.clubs);
          set_status(app, fmt::format("Conectado a {}", game_label(app, r.pid)));
        } else if constexpr (std::is_same_v<T, Reply::MapValidationFailed>) {
          app.connection = ConnectionState::Offline;
          // Remembered so that the next process list neither offers nor attaches this process
          // again.
          app.skipped_pids.insert(r.pid);
          app.game_date.reset();
          app.game_build.reset();
          app.attach_candidates.clear();
          leave_save(app, "A validação do mapa falhou");
          set_status(app, std::move(r.text));
        } else if constexpr (std::is_same_v<T, Reply::Attached>) {
          app.game_date = r.date;
          app.connection = ConnectionState::WaitingForSave;
          app.pid = r.pid;
          leave_save(app, "Reconectado ou ligado a um processo/versão");
          app.game_build = r.build;
          app.attach_candidates.clear();
          set_status(app, fmt::format("Ligado a {} — aguardando um save", game_label(app, r.pid)));
        } else if constexpr (std::is_same_v<T, Reply::SaveWaitNotice>) {
          // A notice about another process, or one that comes when no save is awaited any more, is
          // dropped.
          if (app.connection == ConnectionState::WaitingForSave && app.pid == r.pid) {
            app.wait_notice = std::move(r.text);
          }
        } else if constexpr (std::is_same_v<T, Reply::MultipleGames>) {
          if (!offline_or_closed(app)) return;
          // An unchanged list sets no status, so repeated answers with the same games do not
          // overwrite a newer text.
          if (!same_candidates(r.candidates, app.attach_candidates)) {
            set_status(app, fmt::format("{} jogos abertos — escolha um para ligar",
                                        r.candidates.size()));
          }
          app.attach_candidates = std::move(r.candidates);
        } else if constexpr (std::is_same_v<T, Reply::ProcessList>) {
          // The list serves only the retry after a failed validation; with nothing skipped or a
          // game attached it is ignored.
          if (app.skipped_pids.empty() || !offline_or_closed(app) || !r.candidates) return;
          const std::vector<game_identity::AttachCandidate>& listed = *r.candidates;
          // Pids no longer listed are forgotten, because the system may give the same number to a
          // new process.
          std::erase_if(app.skipped_pids, [&listed](std::uint32_t pid) {
            return std::none_of(listed.begin(), listed.end(),
                                [pid](const game_identity::AttachCandidate& c) { return c.pid == pid; });
          });
          std::vector<game_identity::AttachCandidate> left = drop_skipped_pids(listed, app.skipped_pids);
          // Skipped 10 and 20, listed 20 and 30: 10 is forgotten, 20 is filtered out, and 30, the
          // only one left, is attached without asking. Two or more become the user's choice; with
          // none left nothing happens.
          if (left.size() == 1) {
            send_command(app, bridge::Command::Attach{left.front().pid});
          } else if (left.size() > 1) {
            app.attach_candidates = std::move(left);
          }
        } else if constexpr (std::is_same_v<T, Reply::SaveUnloaded>) {
          app.game_date.reset();
          app.connection = ConnectionState::WaitingForSave;
          app.pid = r.pid;
          leave_save(app, "Save descarregado ou substituído");
          set_status(app, "Save descarregado — aguardando o próximo save");
        } else if constexpr (std::is_same_v<T, Reply::SaveChanged>) {
          // The save goes on, so leave_save is not called and the lists, names and edit session
          // stay.
          app.game_date = r.date;
          app.save_counts = r.counts;
        } else if constexpr (std::is_same_v<T, Reply::GameClosed>) {
          game_closed(app);
        } else if constexpr (std::is_same_v<T, Reply::LoadProgress>) {
          app.lists_status = ListsStatus::loading(r.done, r.total);
        } else if constexpr (std::is_same_v<T, Reply::ListsFailed>) {
          app.lists_status = ListsStatus::not_loaded();
          set_status(app, fmt::format("Falha ao carregar o save: {}", r.text));
        } else if constexpr (std::is_same_v<T, Reply::ListsLoaded>) {
          app.search_lists = std::move(r.lists);
          app.lists_status = ListsStatus::loaded();
        } else if constexpr (std::is_same_v<T, Reply::NamesLoaded>) {
          fill_name_records(app.name_records, std::move(r.names));
        } else if constexpr (std::is_same_v<T, Reply::PlayerLoaded>) {
          const std::uint64_t key = r.profile.address;
          // The cache gets a clone whichever tab is shown, because the original may be moved into
          // the page below. A later reply for the same address replaces the older copy.
          app.player_cache.insert_or_assign(key, player::clone_player_profile(r.profile));
          // A reply for a tab not on view only fills the cache; detail_loading stays set, as the
          // tab on view may still wait for its own.
          if (shown_in_selected_tab(app, fields::EntityKind::Player, key)) {
            app.detail_loading = false;
            app.player_profile = std::move(r.profile);
          }
        } else if constexpr (std::is_same_v<T, Reply::StaffLoaded>) {
          const std::uint64_t key = r.profile.address;
          app.staff_cache.insert_or_assign(key, staff::clone_staff_profile(r.profile));
          // Same rule as for players: cached in any case, shown only on its own tab and page.
          if (shown_in_selected_tab(app, fields::EntityKind::Staff, key)) {
            app.detail_loading = false;
            app.staff_profile = std::move(r.profile);
          }
        } else if constexpr (std::is_same_v<T, Reply::ClubLoaded>) {
          const std::uint64_t key = r.profile.address;
          app.club_cache.insert_or_assign(key, club::clone_club_profile(r.profile));
          if (shown_in_selected_tab(app, fields::EntityKind::Club, key)) {
            app.detail_loading = false;
            app.club_profile = std::move(r.profile);
          }
        } else if constexpr (std::is_same_v<T, Reply::HumanManagerLoaded>) {
          // The own manager has a single slot and no cache, so the profile is stored whatever page
          // is on view.
          app.manager_requested = false;
          app.manager_profile = std::move(r.profile);
        } else if constexpr (std::is_same_v<T, Reply::PolicyPreview>) {
          on_policy_preview_reply(app.policy_panel, r.request_id, std::move(r.preview));
        } else if constexpr (std::is_same_v<T, Reply::PolicyWriteResult>) {
          handle_write_outcome(app, r.write_id, true, std::move(r.note), true);
        } else if constexpr (std::is_same_v<T, Reply::WriteResult>) {
          handle_write_outcome(app, r.write_id, false, std::move(r.message), r.written);
        } else if constexpr (std::is_same_v<T, Reply::GameDate>) {
          app.game_date = r.date;
        } else if constexpr (std::is_same_v<T, Reply::Disconnected>) {
          // The answer to an attach of a process set aside while the retry runs.
          if (!app.skipped_pids.empty() && app.connection == ConnectionState::Offline) return;
          app.game_date.reset();
          // Must come after the check above, which would otherwise see Offline and ignore every
          // lost connection while a pid is skipped.
          app.connection = ConnectionState::Offline;
          leave_save(app, "Conexão perdida");
          app.game_build.reset();
          set_status(app, "Desconectado");
        } else if constexpr (std::is_same_v<T, Reply::Error>) {
          if (offline_or_closed(app)) app.attach_candidates.clear();
          // Which request failed is not looked at, so both waits end here; otherwise a failed load
          // could leave its waiting text up.
          app.detail_loading = false;
          app.manager_requested = false;
          set_status(app, fmt::format("Erro: {}", r.text));
        } else {
          // The condition depends on T, so it fails only when a type reaches this branch: a new
          // reply kind without its own branch stops the build.
          static_assert(!sizeof(T), "every reply is handled");
        }
      },
      std::move(reply.value));
}

}  // namespace velquor::shell
