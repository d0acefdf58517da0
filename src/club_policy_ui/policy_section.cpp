/*
 * Draws the policy trial section and turns its clicks into a PolicyPanelAction. show_policy_tab
 * builds the club's identity and name, show_policy_section binds the panel to that club before the
 * body reads it, and policy_panel_body draws from a view made at the start of the frame. One
 * action at most leaves a frame: it goes back up as a return value and is handed to the shell. The
 * tick and the pending request live in the panel, so they outlast the frame.
 */
#include "club_policy_ui/policy_section.hpp"

#include <imgui.h>

#include <string>
#include <utility>

#include "shell/pages.hpp"
#include "ui/widgets.hpp"

namespace velquor::club_policy_ui {

namespace {

namespace panel_rules = club_policy_panel;

void wrapped(std::string_view text, ui::LabelStyle style = ui::LabelStyle::Plain) {
  // Position 0 wraps at the right edge of the window or column; the pop keeps the setting from
  // leaking into later widgets.
  ImGui::PushTextWrapPos(0.0f);
  ui::label(text, style);
  ImGui::PopTextWrapPos();
}

// A button that is drawn disabled unless `enabled`; true when clicked.
bool button(std::string_view text, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  // The toolkit needs a NUL-terminated string, which a string_view does not promise, hence the
  // copy.
  const bool clicked = ImGui::Button(std::string(text).c_str());
  ImGui::EndDisabled();
  return clicked && enabled;
}

}  // namespace

void backup_confirmation(bool enabled, bool& backup_confirmed) {
  ImGui::BeginDisabled(!enabled);
  wrapped(panel_rules::kBackupText);
  // The toolkit leaves a disabled check box alone, so the tick survives a disabled frame.
  ImGui::Checkbox(std::string(panel_rules::kBackupCheckBox).c_str(), &backup_confirmed);
  ImGui::EndDisabled();
}

panel_rules::PolicyPanelAction policy_panel_body(panel_rules::PolicyPanel& panel,
                                                 const panel_rules::ClubIdentity& club,
                                                 std::string_view club_name, bool ready,
                                                 MonoTime now) {
  panel_rules::PolicyPanelAction action;
  const panel_rules::PolicyPanelView view =
      panel_rules::policy_panel_view(panel, club, club_name, ready);
  wrapped(view.club_line);
  wrapped(panel_rules::kIntroEffect);
  wrapped(panel_rules::kIntroRequirements);
  wrapped(panel_rules::kIntroLimits);
  if (view.message) wrapped(*view.message, ui::LabelStyle::Warning);
  if (view.writes_disabled) wrapped(panel_rules::kWritesDisabled);
  if (button(panel_rules::kPrepareButton, view.prepare_enabled)) {
    action = panel_rules::prepare_policy_preview_request(panel, ready);
  }
  // The view predates a Prepare click handled just above, so the panel is asked too and a request
  // set there shows in the same frame.
  if (view.pending || panel.pending_request) wrapped(panel_rules::kPendingText);
  // The Prepare handler may have changed the panel since the view was made, so the preview must
  // still be present in both.
  if (view.preview && panel.preview) {
    wrapped(panel_rules::kPreviewBefore);
    wrapped(panel_rules::kPreviewProposal);
    wrapped(panel_rules::kPreviewCaveat);
    backup_confirmation(view.backup_enabled, panel.backup_confirmed);
    // The tick of this frame counts: the view was made before the check box was drawn.
    const bool apply_enabled = view.apply_enabled || (view.backup_enabled && panel.backup_confirmed);
    if (button(panel_rules::kApplyButton, apply_enabled)) {
      panel_rules::PolicyPanelAction apply =
          panel_rules::apply_policy_trial(panel, club_name, ready, now);
      // An Apply that yields nothing must not overwrite an action already taken from Prepare.
      if (!std::holds_alternative<std::monostate>(apply)) action = std::move(apply);
    }
  }
  return action;
}

panel_rules::PolicyPanelAction show_policy_section(panel_rules::PolicyPanel& panel,
                                                   const panel_rules::ClubIdentity& club,
                                                   std::string_view club_name, bool ready,
                                                   MonoTime now) {
  // Binding comes before the header test, so the panel follows the open club even while the
  // section is collapsed.
  panel_rules::bind_policy_panel(panel, club);
  if (!ImGui::CollapsingHeader(std::string(panel_rules::kSectionTitle).c_str(),
                               ImGuiTreeNodeFlags_DefaultOpen)) {
    return {};
  }
  return policy_panel_body(panel, club, club_name, ready, now);
}

void show_policy_tab(shell::App& app, shell::FrameRequests& requests,
                     const club::ClubProfile& club) {
  const panel_rules::ClubIdentity identity{club.address, club.index, club.uid};
  // An empty name results when the profile has neither; the local must outlive the call below,
  // which only views it.
  const std::string name = club.full_name.value_or(club.name.value_or(std::string()));
  shell::take_policy_action(
      requests, show_policy_section(app.policy_panel, identity, name,
                                    shell::policy_ready(app, requests), app.now()));
}

}  // namespace velquor::club_policy_ui
