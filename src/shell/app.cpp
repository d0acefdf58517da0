#include "shell/app.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "fields/field_access.hpp"
#include "fields/schema.hpp"
#include "money/money.hpp"
#include "process/readers.hpp"

namespace velquor::shell {

namespace {

std::vector<std::size_t> all_rows(std::size_t count) {
  std::vector<std::size_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = i;
  return out;
}

}  // namespace

bridge::Command load_command(const ProfileTab& tab) {
  switch (tab.kind) {
    case fields::EntityKind::Staff:
      return bridge::Command::LoadStaff{tab.entity};
    case fields::EntityKind::Club:
      return bridge::Command::LoadClub{tab.entity};
    case fields::EntityKind::Player:
    case fields::EntityKind::Stadium:
      break;
  }
  return bridge::Command::LoadPlayer{tab.entity};
}

SearchRunner every_row_search() {
  SearchRunner runner;
  runner.players = [](const App&, const search_lists::SearchLists& lists) {
    return all_rows(lists.players.size());
  };
  runner.staff = [](const App&, const search_lists::SearchLists& lists) {
    return all_rows(lists.staff.size());
  };
  runner.clubs = [](const App&, const search_lists::SearchLists& lists) {
    return all_rows(lists.clubs.size());
  };
  return runner;
}

App create_app(AppPorts ports) {
  App app;
  app.clock = ports.clock ? std::move(ports.clock) : system_mono_clock();
  app.settings_store = std::move(ports.settings);
  app.start_worker = std::move(ports.start_worker);
  app.settings = app.settings_store.load ? app.settings_store.load() : settings::AppSettings{};
  show_current_currency(app);
  if (ports.visuals != nullptr) {
    ports.visuals->apply_theme(app.settings.theme);
    ports.visuals->set_zoom(static_cast<float>(settings::scale_factor(app.settings.scale)));
    ports.visuals->install_image_loaders();
  }
  if (app.start_worker) app.worker = app.start_worker(false);
  const MonoTime now = app.now();
  app.last_poll = now;
  app.last_attach_try = now - std::chrono::seconds(10);
  return app;
}

void show_current_currency(const App& app) {
  money::set_display_currency(app.settings.currency,
                              settings::rate_of(app.settings.rates, app.settings.currency));
}

void send_command(App& app, bridge::Command command) {
  if (app.worker) app.worker->send(std::move(command));
}

App& set_branch(App& app, std::optional<std::string> label) {
  app.branch = std::move(label);
  return app;
}

App& enable_policy_trial(App& app, bool enable) {
  if (!enable) return app;
  send_command(app, bridge::Command::Shutdown{});
  std::unique_ptr<WorkerLink> fresh = app.start_worker ? app.start_worker(true) : nullptr;
  // Dropping the old link joins the old worker, which has the Shutdown queued.
  app.worker = std::move(fresh);
  // Whatever the old worker had not answered, it never will.
  app.attach_in_flight = false;
  app.policy_panel.policy_trial = true;
  return app;
}

void set_status(App& app, std::string text) {
  app.status_message = StatusMessage{std::move(text), app.now()};
}

void set_notice(App& app, std::string text) { app.notice = std::move(text); }

void reset_session(App& app, std::string_view reason) {
  app.save_counts.reset();
  app.player_profile.reset();
  app.staff_profile.reset();
  app.club_profile.reset();
  app.manager_profile.reset();
  app.manager_requested = false;
  app.detail_loading = false;
  app.profile_tabs.clear();
  app.selected_tab.reset();
  app.nav_history.reset(app.page);
  app.club_cache.clear();
  app.player_cache.clear();
  app.staff_cache.clear();
  edit_history::end_session(app.edit_history, reason);
  reset_policy_panel(app.policy_panel);
  profile_pages::clear_comparison(app.comparison);
  app.notice.reset();
  // Left set, a "Seu Clube" of the old save would open a club of the next one.
  app.open_my_club_pending = false;
}

void open_my_club(App& app, UiStore& store) {
  if (app.manager_profile && app.manager_profile->club_address &&
      process::is_plausible_pointer(*app.manager_profile->club_address) && app.search_lists) {
    const std::uint64_t club = *app.manager_profile->club_address;
    for (const search_lists::ClubRow& row : app.search_lists->clubs) {
      if (row.address != club) continue;
      request_open_club(store, row.name, person::EntityRef{club, row.index});
      return;
    }
  }
  set_status(app, "Não encontrei o clube do seu técnico na lista de clubes carregada.");
}

player::PlayerProfile provisional_player(const search_lists::PlayerRow& row,
                                         const std::optional<game_identity::GameBuild>& build) {
  player::PlayerProfile p;
  p.address = row.address;
  p.index = row.index;
  p.player_coach_extra = row.player_coach_extra;
  if (build) p.build = *build;
  p.record = row.image;
  p.name = row.name;
  return p;
}

staff::StaffProfile provisional_staff(const search_lists::StaffRow& row,
                                      const std::optional<game_identity::GameBuild>& build) {
  staff::StaffProfile s;
  s.address = row.address;
  s.index = row.index;
  s.human_manager_block = row.human_manager_block;
  if (build) s.build = *build;
  s.record = row.image;
  s.name = row.name;
  s.role_address = row.role_ptr;
  s.role_ratings = row.role_levels;
  return s;
}

bool show_tab(App& app, std::size_t index) {
  if (!app.game_build || index >= app.profile_tabs.size()) return false;
  const ProfileTab& tab = app.profile_tabs[index];
  const std::uint64_t address = tab.entity.address;
  switch (tab.kind) {
    case fields::EntityKind::Player: {
      if (const auto it = app.player_cache.find(address); it != app.player_cache.end()) {
        app.player_profile = player::clone_player_profile(it->second);
        return true;
      }
      app.player_profile.reset();
      if (app.search_lists) {
        for (const search_lists::PlayerRow& row : app.search_lists->players) {
          if (row.address != address) continue;
          app.player_profile = provisional_player(row, app.game_build);
          break;
        }
      }
      return app.player_profile.has_value();
    }
    case fields::EntityKind::Staff: {
      if (const auto it = app.staff_cache.find(address); it != app.staff_cache.end()) {
        app.staff_profile = staff::clone_staff_profile(it->second);
        return true;
      }
      app.staff_profile.reset();
      if (app.search_lists) {
        for (const search_lists::StaffRow& row : app.search_lists->staff) {
          if (row.address != address) continue;
          app.staff_profile = provisional_staff(row, app.game_build);
          break;
        }
      }
      return app.staff_profile.has_value();
    }
    case fields::EntityKind::Club: {
      if (const auto it = app.club_cache.find(address); it != app.club_cache.end()) {
        app.club_profile = club::clone_club_profile(it->second);
        return true;
      }
      app.club_profile.reset();
      return false;
    }
    case fields::EntityKind::Stadium:
      break;
  }
  return false;
}

std::size_t select_tab(App& app, ProfileTab tab) {
  std::size_t index = 0;
  while (index < app.profile_tabs.size() && !same_tab(app.profile_tabs[index], tab)) ++index;
  if (index == app.profile_tabs.size()) app.profile_tabs.push_back(std::move(tab));
  app.selected_tab = index;
  return index;
}

void open_tab(App& app, ProfileTab tab) {
  app.page = page_of_kind(tab.kind);
  const std::size_t index = select_tab(app, std::move(tab));
  show_tab(app, index);
  if (app.connection == ConnectionState::Connected) {
    send_command(app, load_command(app.profile_tabs[index]));
    app.detail_loading = true;
  } else {
    app.detail_loading = false;
  }
}

bool writes_awaiting(const App& app) { return !app.edit_history.tracker.writes.empty(); }

std::optional<std::string> undo_unavailable_text(const App& app) {
  switch (app.connection) {
    case ConnectionState::Offline:
      return "Conecte-se a um jogo e carregue um save antes de desfazer.";
    case ConnectionState::WaitingForSave:
      return "Aguarde um save carregado antes de desfazer.";
    case ConnectionState::Connected:
      return edit_history::undo_block_reason(app.edit_history);
    case ConnectionState::ClosedReadOnly:
      break;
  }
  return "O jogo está fechado. O Desfazer de uma sessão antiga não pode ser reutilizado.";
}

std::string game_label(const App& app, std::uint32_t pid) {
  if (!app.game_build) return fmt::format("PID {}", pid);
  const game_identity::GameBuild& build = *app.game_build;
  const std::string_view name = game_identity::display_name(build);
  const game_identity::BuildRecognition r = build.recognition;
  if (!r.is_recorded() && app.connection == ConnectionState::WaitingForSave) {
    return fmt::format("{} (verificando o mapa…) (PID {})", name, pid);
  }
  if (map_writable(app.game_build)) return fmt::format("{} (PID {})", name, pid);
  return fmt::format("{} (só leitura: endereços detectados) (PID {})", name, pid);
}

bool map_writable(const std::optional<game_identity::GameBuild>& build) {
  if (!build) return true;
  const game_identity::BuildRecognition r = build->recognition;
  return r.is_recorded() || r.quality() == game_identity::DetectionQuality::MatchesRecorded;
}

std::string window_title(const std::optional<game_identity::GameBuild>& build,
                         const std::optional<std::string>& branch) {
  std::string title(kProductTitle);
  if (build && build->recorded != nullptr) {
    title += fmt::format(" · {}", game_identity::display_name(*build));
  }
  if (branch && !branch->empty()) title += fmt::format(" [{}]", *branch);
  return title;
}

std::string raw_bytes_preview(ByteView bytes) {
  std::string out = "Raw bytes: ";
  const std::size_t shown = bytes.size() < 32 ? bytes.size() : 32;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ' ';
    out += fmt::format("{:02X}", bytes[i]);
  }
  if (bytes.size() > 32) out += " …";
  return out;
}

edit_history::EditBatch staff_edit_batch(const staff::StaffProfile& profile, bool own_manager) {
  edit_history::EditBatch batch;
  batch.title = profile.name.value_or("Unknown staff member");
  if (const fields::ReleaseSchema* schema = profile.schema()) {
    const fields::FieldDef* def = fields::find_field(*schema, "s_id");
    if (def != nullptr && def->location == fields::FieldLocation::Own) {
      const auto uid = load_le<std::uint32_t>(profile.record, def->offset);
      if (uid && *uid != 0) batch.uid = *uid;
    }
  }
  batch.kind = own_manager || profile.human_manager_block > 0 ? edit_history::EditTargetKind::Manager
                                                              : edit_history::EditTargetKind::Staff;
  batch.build = profile.build;
  batch.entity = person::EntityRef{profile.address, profile.index};
  return batch;
}

edit_history::EditBatch player_edit_batch(const player::PlayerProfile& profile) {
  edit_history::EditBatch batch;
  batch.title = profile.name.value_or("Unknown player");
  if (const fields::ReleaseSchema* schema = profile.schema()) {
    if (const fields::FieldDef* def = fields::find_field(*schema, "p_uid")) {
      const auto uid = fields::read_u32_field(profile.images(), profile.record, *def);
      if (uid && *uid != 0) batch.uid = *uid;
    }
  }
  batch.kind = edit_history::EditTargetKind::Player;
  batch.build = profile.build;
  batch.entity = person::EntityRef{profile.address, profile.index};
  return batch;
}

}  // namespace velquor::shell
