#include "app/page_slots.hpp"

#include "ui/widgets.hpp"

namespace velquor::app {

namespace {
constexpr std::string_view kNotYet = "Esta página ainda não está disponível.";
}

std::optional<std::size_t> best_xi_page(shell::App&, const shell::FrameResults&) {
  ui::label(kNotYet, ui::LabelStyle::Weak);
  // No value means that no row was chosen; a row index of 0 would name the first row.
  return std::nullopt;
}

// Leaves the area blank, so a search page that also calls results_table shows the notice once.
void search_filters(shell::App&, shell::Page) {}

std::optional<std::size_t> results_table(shell::App&, shell::Page, const shell::FrameResults&) {
  ui::label(kNotYet, ui::LabelStyle::Weak);
  return std::nullopt;
}

std::vector<edit_history::PendingEdit> player_profile_page(shell::App& app, shell::UiStore&) {
  // The profile and its name are both optional and tested in that order; without either, the page
  // shows the notice alone.
  if (app.player_profile && app.player_profile->name) ui::label(*app.player_profile->name,
                                                                ui::LabelStyle::Heading);
  ui::label(kNotYet, ui::LabelStyle::Weak);
  return {};
}

std::vector<edit_history::PendingEdit> staff_profile_page(shell::App& app, shell::UiStore&) {
  if (app.staff_profile && app.staff_profile->name) ui::label(*app.staff_profile->name,
                                                              ui::LabelStyle::Heading);
  ui::label(kNotYet, ui::LabelStyle::Weak);
  return {};
}

// The policy action is left unnamed and untouched, so it keeps whatever value the caller gave it.
std::vector<edit_history::PendingEdit> club_profile_page(shell::App& app, shell::UiStore&,
                                                         shell::PolicyPanelAction&) {
  if (app.club_profile && app.club_profile->name) ui::label(*app.club_profile->name,
                                                            ui::LabelStyle::Heading);
  ui::label(kNotYet, ui::LabelStyle::Weak);
  return {};
}

std::vector<edit_history::PendingEdit> manager_profile_page(shell::App& app, shell::UiStore&) {
  if (app.manager_profile && app.manager_profile->name) ui::label(*app.manager_profile->name,
                                                                  ui::LabelStyle::Heading);
  ui::label(kNotYet, ui::LabelStyle::Weak);
  return {};
}

}  // namespace velquor::app
