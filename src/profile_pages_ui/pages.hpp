#pragma once
// The club page, the staff and own-manager pages, and the player comparison, drawn on the
// toolkit layer. Their decisions are in profile_pages.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "club/club_profile.hpp"
#include "club_policy/policy_types.hpp"
#include "club_policy_panel/policy_panel.hpp"
#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "player/player_profile.hpp"
#include "profile_pages/club_rules.hpp"
#include "profile_pages/comparison.hpp"
#include "profile_pages/staff_rules.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"
#include "staff/staff_profile.hpp"

namespace velquor::profile_pages_ui {

using edit_history::PendingEdit;
using profile_pages::ClubTab;
using profile_pages::StaffTab;
using Edits = std::vector<PendingEdit>;
using club_policy_panel::PolicyPanel;
using club_policy_panel::PolicyPanelAction;

// The trial panel's section, drawn by its own library; the club page hands it the panel, the
// club's identity and name and whether the trial may act this frame.
using PolicySection = std::function<PolicyPanelAction(
    PolicyPanel&, shell::UiStore&, const club_policy::ClubIdentity&, std::string_view, bool)>;

struct ClubPageResult {
  Edits edits;  // in the order the rows were drawn
  PolicyPanelAction action;  // std::monostate unless the trial asked for something
};

// The identity the trial is handed: the record's address, its slot and its UID.
club_policy::ClubIdentity club_identity(const club::ClubProfile& profile);

ClubPageResult show_club_page(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                              club::ClubProfile& profile, ClubTab& tab, PolicyPanel& panel,
                              bool policy_offered, bool policy_ready,
                              const PolicySection& policy_section = {});
void club_tabs(shell::UiStore& ui, ClubTab& tab, bool policy_offered);
void show_club_panel(ClubTab tab, const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     club::ClubProfile& profile, Edits& edits, bool policy_offered,
                     PolicyPanelAction& action, PolicyPanel& panel, bool policy_ready,
                     const PolicySection& policy_section);
// One editable unsigned 32-bit value of a club or stadium image.
void club_u32_row(shell::UiStore& ui, std::string_view label, Bytes& image, std::uint64_t offset,
                  std::uint64_t base, bool money, Edits& edits);

Edits show_staff_profile(const fields::ReleaseSchema& schema,
                         std::optional<fields::GameDate> game_date, shell::UiStore& ui,
                         staff::StaffProfile& profile, StaffTab& tab, shell::NameRecords& names);
Edits show_manager_profile(const fields::ReleaseSchema& schema,
                           std::optional<fields::GameDate> game_date, shell::UiStore& ui,
                           staff::StaffProfile& profile, shell::NameRecords& names);
void staff_tabs(shell::UiStore& ui, StaffTab& tab, bool contract_offered);
void staff_identity_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                            staff::StaffProfile& profile, Edits& edits, shell::NameRecords& names);
void staff_contract_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                            staff::StaffProfile& profile, Edits& edits);
void staff_roles_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                         const staff::StaffProfile& profile, bool hide_unrated);

// The selector row above a player's profile page.
void comparison_selector(profile_pages::PlayerComparison& comparison, shell::UiStore& ui,
                         const player::PlayerProfile& profile,
                         std::optional<fields::GameDate> game_date, bool selection_allowed,
                         profile_pages::ComparisonClock::time_point now);
// "Comparar jogadores ({}/2)" in the top bar.
void comparison_button(profile_pages::PlayerComparison& comparison, shell::UiStore& ui);
// The floating window, while it is open.
void show_comparison_window(profile_pages::PlayerComparison& comparison, shell::UiStore& ui,
                            profile_pages::ComparisonClock::time_point now);
void comparison_body(profile_pages::PlayerComparison& comparison, shell::UiStore& ui,
                     profile_pages::ComparisonClock::time_point now);

}  // namespace velquor::profile_pages_ui
