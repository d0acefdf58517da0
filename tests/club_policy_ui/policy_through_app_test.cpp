// The trial panel as the club page draws it, through the App on a fake worker: the Prepare click
// reaches the worker, the preview comes back into the panel, the tick and Apply record one guarded
// write, its confirmation shows, and an undo from the history sends the byte back and shows the
// restore text.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "club_policy_ui/policy_section.hpp"
#include "shell/app_fixture.hpp"
#include "ui/page_probe.hpp"

namespace velquor::club_policy_ui {
namespace {

using club_policy_panel::ClubIdentity;
using shell::testing::Harness;
using ui::headless::HeadlessUi;

club_policy::PolicyPreview preview_of(const ClubIdentity& club) {
  club_policy::PolicyPreview p;
  p.club = club;
  p.original = 4;
  p.proposed = 0;
  p.observed = Bytes(7, 4);
  p.guard.club = club;
  p.guard.witnesses = {{{1, 2}, "club", 0x300000}, {Bytes(0x40, 7), "club info", 0x320000}};
  p.guard.info_witness = 1;
  p.guard.policy_offset = 224;
  p.guard.original = 4;
  p.guard.proposed = 0;
  p.guard.session = 1;
  p.guard.pid = 4242;
  return p;
}

struct ThroughApp : ::testing::Test {
  ThroughApp() {
    shell::enable_policy_trial(h.app, true);
    shell::testing::connect_with_lists(h);
    club = shell::testing::club_at(0x300000, 0);
    club.uid = 3000;
    club.full_name = "Club 0 Futebol Clube";
  }

  // One App frame whose drawing is the trial tab, inside one toolkit frame.
  std::function<void()> draw() {
    return [this] {
      h.frame([this](shell::App& app, shell::UiStore&, shell::FrameRequests& r,
                     const shell::FrameResults&) {
        ui::headless::in_page_window([&] { show_policy_tab(app, r, club); });
      });
    };
  }
  std::vector<ui::headless::ProbedItem> controls() {
    return ui::headless::enabled_items_down(ui, draw(), 30.0f, 0.0f, 500.0f);
  }
  std::vector<bridge::Command::Write> writes() {
    return h.worker().all<bridge::Command::Write>();
  }
  std::string shown() { return ui::headless::shown_text(ui, draw()); }

  HeadlessUi ui;
  Harness h;
  club::ClubProfile club;
};

TEST_F(ThroughApp, PreviewConfirmationApplyAndUndo) {
  const ClubIdentity identity{0x300000, 0, 3000};
  auto items = controls();
  ASSERT_EQ(items.size(), 2u);  // the header and Prepare
  ui.click(items[1].at, draw());
  const auto asked = h.worker().all<bridge::Command::PolicyPreview>();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].request_id, 1u);
  EXPECT_EQ(asked[0].club, identity);
  EXPECT_NE(shown().find(club_policy_panel::kPendingText), std::string::npos);

  h.reply(bridge::Reply::PolicyPreview{1, preview_of(identity)});
  ui.frame(draw());
  EXPECT_NE(shown().find(club_policy_panel::kBackupCheckBox), std::string::npos);
  items = controls();
  ASSERT_EQ(items.size(), 3u);  // Apply waits for the tick
  ui.click(items[2].at, draw());
  items = controls();
  ASSERT_EQ(items.size(), 4u);
  ui.click(items[3].at, draw());

  ASSERT_EQ(writes().size(), 1u);
  const write_tracker::SubmittedWrite apply = writes()[0].write;
  EXPECT_EQ(apply.expected, Bytes{4});
  EXPECT_EQ(apply.data, Bytes{0});
  EXPECT_EQ(apply.address, 0x320000u + 224u);
  ASSERT_TRUE(apply.policy_guard);
  ASSERT_EQ(h.app.edit_history.items.size(), 1u);
  EXPECT_EQ(h.app.edit_history.items[0].title, "Club 0");
  // While the write travels the panel is not ready: Prepare takes no click.
  EXPECT_EQ(controls().size(), 1u);

  h.reply(bridge::Reply::PolicyWriteResult{apply.write_id, std::nullopt});
  ui.frame(draw());
  EXPECT_EQ(h.app.edit_history.items[0].status, edit_history::ItemStatus::Applied);
  EXPECT_NE(shown().find(club_policy_panel::kApplyConfirmed), std::string::npos);

  // Undo goes through the edit history, as the history window's button or Ctrl+Z asks it.
  h.worker().sent.clear();
  shell::FrameRequests undo;
  undo.undo = true;
  h.frame_with(undo);
  ASSERT_EQ(writes().size(), 1u);
  const write_tracker::SubmittedWrite back = writes()[0].write;
  EXPECT_EQ(back.expected, Bytes{0});
  EXPECT_EQ(back.data, Bytes{4});
  EXPECT_EQ(back.policy_guard, apply.policy_guard);
  h.reply(bridge::Reply::PolicyWriteResult{back.write_id, std::nullopt});
  ui.frame(draw());
  EXPECT_EQ(h.app.edit_history.items[0].status, edit_history::ItemStatus::Undone);
  const std::string after = shown();
  EXPECT_NE(after.find(club_policy_panel::kUndoConfirmed), std::string::npos);
  EXPECT_EQ(after.find(club_policy_panel::kApplyButton), std::string::npos);
}

TEST_F(ThroughApp, ARefusedWriteShowsTheWorkersText) {
  const ClubIdentity identity{0x300000, 0, 3000};
  ui.click(controls()[1].at, draw());
  h.reply(bridge::Reply::PolicyPreview{1, preview_of(identity)});
  ui.frame(draw());
  ui.click(controls()[2].at, draw());
  ui.click(controls()[3].at, draw());
  ASSERT_EQ(writes().size(), 1u);
  h.reply(bridge::Reply::WriteResult{writes()[0].write.write_id, "Stale policy preview", false});
  ui.frame(draw());
  EXPECT_NE(shown().find("Recusado antes de gravar; nenhuma gravação na memória foi tentada. "
                         "Stale policy preview"),
            std::string::npos);
  // A refused write leaves the panel ready to prepare again.
  EXPECT_EQ(controls().size(), 2u);
}

}  // namespace
}  // namespace velquor::club_policy_ui
