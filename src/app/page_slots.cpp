#include "app/page_slots.hpp"

#include <chrono>

#include "best_xi_ui/best_xi_page.hpp"
#include "club_policy_ui/policy_section.hpp"
#include "history_ui/history_window.hpp"
#include "profile_pages_ui/pages.hpp"
#include "profile_ui/player_page.hpp"
#include "search_pages/search_pages.hpp"
#include "shell/pages.hpp"
#include "ui/widgets.hpp"

namespace velquor::app {

namespace {

std::optional<fields::GameDate> today(const shell::App& app) { return app.game_date; }

// Edits are kept only while a save is ready to take them.
bool takes_edits(const shell::App& app) { return app.connection == shell::ConnectionState::Connected; }

}  // namespace

void best_xi_page(shell::App& app, shell::FrameRequests& requests) {
  best_xi_ui::show_best_xi_page(app, requests);
}

void search_filters(shell::App& app, shell::Page page) { search_pages::search_filters(app, page); }

std::optional<std::size_t> results_table(shell::App& app, shell::UiStore& store, shell::Page page,
                                         const shell::FrameResults& results) {
  return search_pages::results_table(app, store, page, results);
}

std::vector<edit_history::PendingEdit> player_profile_page(shell::App& app, shell::UiStore& store) {
  if (!app.player_profile || app.player_profile->schema() == nullptr) return {};
  player::PlayerProfile& profile = *app.player_profile;
  profile_pages_ui::comparison_selector(app.comparison, store, profile, today(app),
                                        takes_edits(app), profile_pages::ComparisonClock::now());
  auto edits = profile_ui::show_player_profile(
      *profile.schema(), today(app), store, profile, app.player_tab, profile.address,
      app.settings.wage_period, app.settings.face_pack_path, app.name_records);
  if (!takes_edits(app)) edits.clear();
  return edits;
}

std::vector<edit_history::PendingEdit> staff_profile_page(shell::App& app, shell::UiStore& store) {
  if (!app.staff_profile || !app.game_build) return {};
  auto edits = profile_pages_ui::show_staff_profile(app.game_build->schema(), today(app), store,
                                                    *app.staff_profile, app.staff_tab,
                                                    app.name_records);
  if (!takes_edits(app)) edits.clear();
  return edits;
}

std::vector<edit_history::PendingEdit> club_profile_page(shell::App& app, shell::UiStore& store,
                                                         shell::FrameRequests& requests) {
  if (!app.club_profile || !app.game_build) return {};
  const bool offered = shell::policy_tab_offered(app);
  const bool ready = shell::policy_ready(app, requests);
  const profile_pages_ui::PolicySection section =
      [](club_policy_panel::PolicyPanel& panel, shell::UiStore&,
         const club_policy::ClubIdentity& club, std::string_view name, bool is_ready) {
        return club_policy_ui::show_policy_section(panel, club, name, is_ready);
      };
  auto result = profile_pages_ui::show_club_page(app.game_build->schema(), store,
                                                 *app.club_profile, app.club_tab,
                                                 app.policy_panel, offered, ready, section);
  if (!std::holds_alternative<std::monostate>(result.action)) {
    shell::take_policy_action(requests, std::move(result.action));
  }
  if (!takes_edits(app)) result.edits.clear();
  return std::move(result.edits);
}

std::vector<edit_history::PendingEdit> manager_profile_page(shell::App& app, shell::UiStore& store) {
  if (!app.manager_profile || !app.game_build) return {};
  auto edits = profile_pages_ui::show_manager_profile(app.game_build->schema(), today(app), store,
                                                      *app.manager_profile, app.name_records);
  if (!takes_edits(app)) edits.clear();
  return edits;
}

void floating_windows(shell::App& app, shell::UiStore& store, shell::FrameRequests& requests) {
  history_ui::show_history_window(app, requests);
  profile_pages_ui::show_comparison_window(app.comparison, store,
                                           profile_pages::ComparisonClock::now());
  search_pages::advanced_search_window(app);
}

void top_bar_buttons(shell::App& app, shell::UiStore& store) {
  profile_pages_ui::comparison_button(app.comparison, store);
}

}  // namespace velquor::app
