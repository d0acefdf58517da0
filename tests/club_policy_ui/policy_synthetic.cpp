// The trial tab end to end: the App with the real worker thread (policy writes on) and the
// synthetic FM27_STEAM game, whose module file is steered to the trial's fingerprint and whose
// first club carries the trial's class word and an untouched policy table. Prepare, the preview,
// the tick, Apply and an undo from the history, with the byte read back from the game each time.

#ifdef __linux__

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "bridge/synthetic_steam_game.hpp"
#include "bridge/worker_save.hpp"
#include "club_policy/policy_reads.hpp"
#include "club_policy_ui/policy_section.hpp"
#include "fixture/fingerprint_steer.hpp"
#include "fixture/synthetic_game.hpp"
#include "fixture/temp_dir.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/ports.hpp"
#include "ui/page_probe.hpp"

namespace velquor::club_policy_ui {
namespace {

using std::chrono::milliseconds;

class NoViewport final : public shell::Viewport {
 public:
  shell::ViewportInfo info() const override { return {}; }
  void set_inner_size(float, float) override {}
  void set_title(const std::string&) override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
};

constexpr std::uint64_t kClubInfoPointer = 256;
constexpr std::uint64_t kPolicyOffset = 224;
// The own manager's contract names its holder: the person block inside the manager object.
constexpr std::uint64_t kManagerContractOffset = 1256;
constexpr std::uint64_t kManagerPersonOffset = 1088;
constexpr std::uint64_t kContractHolderOffset = 8;

std::uint64_t word_at(const fixture::SaveBuilder& b, std::uint64_t address) {
  return *load_le<std::uint64_t>(b.peek(address, 8), 0);
}

struct PolicySynthetic : ::testing::Test {
  PolicySynthetic() : save(*game_identity::recorded_build_named("FM27_STEAM"), {4'000, 1'000, 100}) {}

  void SetUp() override {
    fixture::SaveBuilder& b = save.save();
    club = save.good.clubs.front();  // the club the user's own manager leads
    b.place_le(club, b.module_base() + club_policy::kFm27SteamPolicy.club_class_rva);
    info = word_at(b, club + kClubInfoPointer);
    ASSERT_NE(info, 0u);
    b.place(info + kPolicyOffset, Bytes(7, 4));
    const std::uint64_t contract = word_at(b, save.manager + kManagerContractOffset);
    ASSERT_NE(contract, 0u);
    b.place_le(contract + kContractHolderOffset, save.manager + kManagerPersonOffset);

    Bytes file = b.module_file();
    ASSERT_TRUE(fixture::steer_file_to(file, club_policy::kFm27SteamPolicy.module_fingerprint));
    auto started = bridge::testing::start_fm27_steam_game(b, std::move(file));
    ASSERT_TRUE(started) << started.error();
    game.emplace(std::move(*started));

    bridge::WorkerEnv env;
    env.log_folder = logs.path();
    shell::AppPorts ports;
    ports.start_worker = shell::thread_worker_starter(env);
    ports.clock = [this] { return now; };
    ports.settings.load = [] { return settings::AppSettings{}; };
    ports.settings.save = [](const settings::AppSettings&) {};
    app.emplace(shell::create_app(std::move(ports)));
    shell::enable_policy_trial(*app, true);
    // One attach, to our game: the test's clock runs far ahead of the worker, so the automatic
    // attach would try again (and start the session over) before the first answer arrives.
    app->auto_connect = false;
    attach_pid = game->pid();
  }

  void TearDown() override { app.reset(); }

  // One App frame drawing the trial tab of the club inside one toolkit frame; with `advance`,
  // the clock a second on (the frames that only look for the controls leave it, so that no poll
  // runs the save gate again).
  std::function<void()> draw(shell::FrameRequests extra = {}, bool advance = false) {
    return [this, extra, advance] {
      if (advance) now += std::chrono::seconds(1);
      shell::run_frame(*app, store, viewport, shell::InputSnapshot{},
                       [&](shell::App& a, shell::UiStore&, shell::FrameRequests& r,
                           const shell::FrameResults&) {
                         r.undo = extra.undo;
                         r.attach_pid = std::exchange(attach_pid, std::nullopt);
                         if (profile) {
                           ui::headless::in_page_window([&] { show_policy_tab(a, r, *profile); });
                         }
                       });
    };
  }

  bool frames_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(20));
      ui.frame(draw({}, true));
    }
    return true;
  }

  std::vector<ui::headless::ProbedItem> controls() {
    return ui::headless::enabled_items_down(ui, draw(), 30.0f, 0.0f, 600.0f, 4.0f);
  }

  std::uint8_t policy_byte() {
    auto bytes = game->read(info + kPolicyOffset, 1);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? (*bytes)[0] : 0xFF;
  }

  std::string message() const { return app->policy_panel.message.value_or(""); }

  bridge::testing::WorkerSave save;
  std::uint64_t club = 0;
  std::uint64_t info = 0;
  fixture::TempDir logs;
  std::optional<fixture::SyntheticGame> game;
  MonoTime now = MonoTime{} + std::chrono::hours(1);
  shell::UiStore store;
  NoViewport viewport;
  std::optional<shell::App> app;
  std::optional<std::uint32_t> attach_pid;
  std::optional<club::ClubProfile> profile;
  ui::headless::HeadlessUi ui;
};

TEST_F(PolicySynthetic, PreviewConfirmationApplyAndUndo) {
  ASSERT_TRUE(frames_until([&] {
    return app->connection == shell::ConnectionState::Connected &&
           app->lists_status == shell::ListsStatus::loaded();
  })) << (app->status_message ? app->status_message->text : "");
  ASSERT_TRUE(app->policy_panel.policy_trial);
  const search_lists::ClubRow* row = nullptr;
  for (const search_lists::ClubRow& r : app->search_lists->clubs) {
    if (r.address == club) row = &r;
  }
  ASSERT_NE(row, nullptr);
  profile.emplace();
  profile->address = row->address;
  profile->index = row->index;
  profile->uid = row->uid;
  profile->full_name = row->name;

  auto items = controls();
  ASSERT_EQ(items.size(), 2u);
  ui.click(items[1].at, draw());
  ASSERT_TRUE(frames_until([&] { return !app->policy_panel.pending_request; }));
  ASSERT_TRUE(app->policy_panel.preview) << message();
  EXPECT_EQ(app->policy_panel.preview->observed, Bytes(7, 4));

  items = controls();
  ASSERT_EQ(items.size(), 3u);
  ui.click(items[2].at, draw());  // the tick
  items = controls();
  ASSERT_EQ(items.size(), 4u);
  ui.click(items[3].at, draw());  // Apply
  ASSERT_TRUE(frames_until([&] { return !shell::writes_awaiting(*app); }));
  EXPECT_EQ(message(), club_policy_panel::kApplyConfirmed);
  EXPECT_EQ(policy_byte(), 0);
  ASSERT_EQ(app->edit_history.items.size(), 1u);
  EXPECT_EQ(app->edit_history.items[0].status, edit_history::ItemStatus::Applied);

  shell::FrameRequests undo;
  undo.undo = true;
  ui.frame(draw(undo));
  ASSERT_TRUE(frames_until([&] { return !shell::writes_awaiting(*app); }));
  EXPECT_EQ(message(), club_policy_panel::kUndoConfirmed);
  EXPECT_EQ(policy_byte(), 4);
  EXPECT_EQ(app->edit_history.items[0].status, edit_history::ItemStatus::Undone);
}

}  // namespace
}  // namespace velquor::club_policy_ui

#endif
