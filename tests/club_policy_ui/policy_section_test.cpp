// The trial panel drawn under the headless toolkit: what each state shows, which of its controls
// take clicks, and the actions the clicks give.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "club_policy_ui/policy_section.hpp"
#include "ui/page_probe.hpp"

namespace velquor::club_policy_ui {
namespace {

using club_policy_panel::ClubIdentity;
using club_policy_panel::PolicyApply;
using club_policy_panel::PolicyPanel;
using club_policy_panel::PolicyPanelAction;
using club_policy_panel::PolicyPrepare;
using club_policy_panel::PolicyPreview;
using ui::headless::HeadlessUi;
using ui::headless::shown_text;

// The drawn line "Clube: … (UID …)" takes its number from the third value, 1234 or 99, and its
// name from Section::name.
const ClubIdentity kBenfica{0x20000000, 4, 1234};
const ClubIdentity kPorto{0x20001000, 5, 99};

// A preview reply built by hand, standing for the worker's answer. The guard repeats the club and
// both byte values, and its second witness plus 0x2C gives the write address checked after Apply.
PolicyPreview preview_of(const ClubIdentity& club) {
  PolicyPreview p;
  p.club = club;
  p.original = 4;
  p.proposed = 0;
  p.observed = {4, 1, 1};
  p.guard.club = club;
  p.guard.witnesses = {{{1, 2}, "club", 0x21000000}, {Bytes(0x40, 7), "club info", 0x22000000}};
  p.guard.info_witness = 1;
  p.guard.policy_offset = 0x2C;
  p.guard.original = 4;
  p.guard.proposed = 0;
  return p;
}

// The section of one club in a page window; the frame's action is kept.
struct Section {
  // Kept across frames, so a click in one frame shows its effect in the next.
  PolicyPanel panel;
  ClubIdentity club = kBenfica;
  std::string name = "Sport Lisboa e Benfica";
  bool ready = true;
  // Overwritten by every frame, so a frame without a click resets it to the empty action. Tests
  // read actions instead.
  PolicyPanelAction last;
  std::vector<PolicyPanelAction> actions;

  // The closure holds this and reads the fields when it draws, so a test can change ready, club or
  // name between frames. The Section must stay in place while the closure is in use.
  std::function<void()> draw() {
    return [this] {
      ui::headless::in_page_window([this] {
        last = show_policy_section(panel, club, name, ready, MonoTime{} + std::chrono::seconds(5));
        if (!std::holds_alternative<std::monostate>(last)) actions.push_back(last);
      });
    };
  }
};

// The controls of the section that take clicks, top to bottom: the header first.
std::vector<ui::headless::ProbedItem> controls(HeadlessUi& ui, Section& s) {
  // Disabled controls are left out, so the size of the list tells which state the section is in: 1
  // is the header alone, 2 adds Prepare, 3 the check box and 4 Apply.
  return ui::headless::enabled_items_down(ui, s.draw(), 30.0f, 0.0f, 500.0f);
}

// The panel is never bound by the test. Drawing the section binds it to the club passed in.
TEST(PolicySection, IdleWithoutTheTrialShowsTheTextsAndOnlyPrepare) {
  HeadlessUi ui;
  Section s;
  const std::string text = shown_text(ui, s.draw());
  for (const std::string_view part :
       {std::string_view("Teste da política de ofertas Meio Período"),
        std::string_view("Clube: Sport Lisboa e Benfica (UID 1234)"),
        club_policy_panel::kIntroEffect, club_policy_panel::kIntroRequirements,
        club_policy_panel::kIntroLimits, club_policy_panel::kWritesDisabled,
        club_policy_panel::kPrepareButton}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Without a preview the Apply button isn't drawn at all, rather than drawn disabled.
  EXPECT_EQ(text.find(club_policy_panel::kApplyButton), std::string::npos);
  EXPECT_EQ(text.find(club_policy_panel::kPendingText), std::string::npos);
  EXPECT_EQ(controls(ui, s).size(), 2u);  // the header and Prepare

  s.ready = false;  // not connected, or a write or an edit on its way: Prepare takes no click
  EXPECT_EQ(controls(ui, s).size(), 1u);
}

TEST(PolicySection, PrepareThenPendingThenPreviewThenApply) {
  HeadlessUi ui;
  Section s;
  s.panel.policy_trial = true;
  EXPECT_EQ(shown_text(ui, s.draw()).find(club_policy_panel::kWritesDisabled), std::string::npos);
  auto items = controls(ui, s);
  ASSERT_EQ(items.size(), 2u);
  // Item 0 is the header, so Prepare is item 1.
  ui.click(items[1].at, s.draw());
  ASSERT_EQ(s.actions.size(), 1u);
  EXPECT_EQ(std::get<PolicyPrepare>(s.actions[0]), (PolicyPrepare{1, kBenfica}));

  // Pending: the waiting text, and Prepare takes no click until the reply.
  EXPECT_NE(shown_text(ui, s.draw()).find(club_policy_panel::kPendingText), std::string::npos);
  EXPECT_EQ(controls(ui, s).size(), 1u);

  // The reply goes straight to the panel with id 1, matching the request from the click; no worker
  // is involved.
  club_policy_panel::on_policy_preview_reply(s.panel, 1, preview_of(kBenfica));
  const std::string previewed = shown_text(ui, s.draw());
  for (const std::string_view part :
       {club_policy_panel::kPreviewBefore, club_policy_panel::kPreviewProposal,
        club_policy_panel::kPreviewCaveat, club_policy_panel::kBackupText,
        club_policy_panel::kBackupCheckBox, club_policy_panel::kApplyButton}) {
    EXPECT_NE(previewed.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(previewed.find(club_policy_panel::kPendingText), std::string::npos);
  // Header, Prepare and the check box; Apply waits for the tick.
  items = controls(ui, s);
  // Apply is drawn by now, as the text check above shows, but it is disabled and so isn't counted.
  ASSERT_EQ(items.size(), 3u);
  ui.click(items[2].at, s.draw());
  EXPECT_TRUE(s.panel.backup_confirmed);
  items = controls(ui, s);
  ASSERT_EQ(items.size(), 4u);
  // The list still holds the Prepare action, so it is emptied to make the count below cover Apply
  // alone.
  s.actions.clear();
  ui.click(items[3].at, s.draw());
  ASSERT_EQ(s.actions.size(), 1u);
  const auto& apply = std::get<PolicyApply>(s.actions[0]);
  EXPECT_EQ(apply.write.old_bytes, Bytes{4});
  EXPECT_EQ(apply.write.new_bytes, Bytes{0});
  EXPECT_EQ(apply.write.address, 0x22000000u + 0x2Cu);
  EXPECT_EQ(apply.write.description,
            "Sport Lisboa e Benfica: teste da política de ofertas Meio Período (todo o clube)");
  // The preview went with the click: the section is back to Prepare alone.
  EXPECT_FALSE(s.panel.preview);
  EXPECT_EQ(shown_text(ui, s.draw()).find(club_policy_panel::kApplyButton), std::string::npos);
}

TEST(PolicySection, WithoutTheTrialThePreviewShowsButTheTickAndApplyStayDisabled) {
  HeadlessUi ui;
  Section s;
  // No frame has been drawn yet to bind the panel, so the test binds it before asking for a
  // preview.
  club_policy_panel::bind_policy_panel(s.panel, kBenfica);
  // Previews don't need the trial flag. This is the panel's first request, hence id 1 in the
  // reply.
  club_policy_panel::prepare_policy_preview_request(s.panel, true);
  club_policy_panel::on_policy_preview_reply(s.panel, 1, preview_of(kBenfica));
  s.panel.backup_confirmed = true;  // a disabled check box keeps its state
  const std::string text = shown_text(ui, s.draw());
  EXPECT_NE(text.find(club_policy_panel::kWritesDisabled), std::string::npos);
  EXPECT_NE(text.find(club_policy_panel::kApplyButton), std::string::npos);
  // Apply's text is found above, yet only two controls take clicks, so the check box and Apply are
  // both drawn disabled.
  EXPECT_EQ(controls(ui, s).size(), 2u);  // the header and Prepare only
  EXPECT_TRUE(s.panel.backup_confirmed);
  EXPECT_TRUE(s.actions.empty());
}

TEST(PolicySection, OutcomeMessagesShowAndAnotherClubClearsThem) {
  HeadlessUi ui;
  Section s;
  s.panel.policy_trial = true;
  club_policy_panel::bind_policy_panel(s.panel, kBenfica);
  // Not confirmed, no text, not an undo, nothing written: the refusal prefix followed by the
  // default reason.
  club_policy_panel::on_policy_write_outcome(s.panel, false, std::nullopt, false, false);
  EXPECT_NE(shown_text(ui, s.draw())
                .find("Recusado antes de gravar; nenhuma gravação na memória foi tentada. A "
                      "validação falhou."),
            std::string::npos);
  // A confirmed undo replaces the refusal message.
  club_policy_panel::on_policy_write_outcome(s.panel, true, std::nullopt, true, true);
  EXPECT_NE(shown_text(ui, s.draw()).find(club_policy_panel::kUndoConfirmed), std::string::npos);

  // Only the section's inputs change. The next draw binds the panel to Porto, and that clears
  // Benfica's message.
  s.club = kPorto;
  s.name = "Porto";
  const std::string porto = shown_text(ui, s.draw());
  EXPECT_EQ(porto.find(club_policy_panel::kUndoConfirmed), std::string::npos);
  EXPECT_NE(porto.find("Clube: Porto (UID 99)"), std::string::npos);
}

// A new section starts open, so one click on the header closes it. The title must remain while
// Prepare disappears.
TEST(PolicySection, AClosedHeaderDrawsNoBody) {
  HeadlessUi ui;
  Section s;
  const auto items = controls(ui, s);
  // Stops the test before items[0] is read from an empty list.
  ASSERT_FALSE(items.empty());
  ui.click(items[0].at, s.draw());
  const std::string text = shown_text(ui, s.draw());
  EXPECT_NE(text.find(club_policy_panel::kSectionTitle), std::string::npos);
  EXPECT_EQ(text.find(club_policy_panel::kPrepareButton), std::string::npos);
}

}  // namespace
}  // namespace velquor::club_policy_ui
