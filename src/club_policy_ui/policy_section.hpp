#pragma once
// The contract-policy trial panel on the toolkit layer: the club page's tab "Política de
// contratos (teste)". Its decisions are in club_policy_panel; this draws them and hands the click
// handlers' action back.

#include <string_view>

#include "club/club_profile.hpp"
#include "core/clock.hpp"
#include "club_policy_panel/policy_panel.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"

namespace velquor::club_policy_ui {

// Binds the panel to `club` and draws the collapsing section with its body; the action of the
// section's buttons this frame. `now` stamps an Apply's write.
club_policy_panel::PolicyPanelAction show_policy_section(club_policy_panel::PolicyPanel& panel,
                                                         const club_policy_panel::ClubIdentity& club,
                                                         std::string_view club_name, bool ready,
                                                         MonoTime now = system_mono_clock()());

// The section's contents for a panel already bound to `club`.
club_policy_panel::PolicyPanelAction policy_panel_body(club_policy_panel::PolicyPanel& panel,
                                                       const club_policy_panel::ClubIdentity& club,
                                                       std::string_view club_name, bool ready,
                                                       MonoTime now = system_mono_clock()());

// The confirmation text and check box, disabled (keeping its state) unless `enabled`.
void backup_confirmation(bool enabled, bool& backup_confirmed);

// What the club page calls for its trial tab: the App's panel on the open club, with the shell's
// ready flag; the panel's request goes into the frame's requests.
void show_policy_tab(shell::App& app, shell::FrameRequests& requests,
                     const club::ClubProfile& club);

}  // namespace velquor::club_policy_ui
