// The whole program minus the pixels: the App with the real worker thread, the system's backend
// and the synthetic game process, driven by frames on a clock the test moves and by requests the
// test fills in place of clicks. It connects by itself, takes the save and its lists, opens a
// player, writes a field and reads it back from the game, undoes it, meets bytes the game changed
// under an edit, and sees the game close with a write still awaited.

#ifdef __linux__

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "bridge/synthetic_steam_game.hpp"
#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "fixture/synthetic_game.hpp"
#include "fixture/temp_dir.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/ports.hpp"

namespace velquor::shell {
namespace {

using edit_history::ItemStatus;
using std::chrono::milliseconds;

// Passes the real worker's replies on, noting the kind of each.
class RecordingLink final : public WorkerLink {
 public:
  RecordingLink(std::unique_ptr<WorkerLink> inner, std::vector<bridge::Reply>* seen)
      : inner_(std::move(inner)), seen_(seen) {}
  void send(bridge::Command command) override { inner_->send(std::move(command)); }
  std::optional<bridge::Reply> try_receive() override {
    std::optional<bridge::Reply> reply = inner_->try_receive();
    if (reply && !std::holds_alternative<bridge::Reply::ListsLoaded>(reply->value)) {
      seen_->push_back(*reply);
    }
    return reply;
  }

 private:
  std::unique_ptr<WorkerLink> inner_;
  std::vector<bridge::Reply>* seen_;
};

class NoViewport final : public Viewport {
 public:
  ViewportInfo info() const override { return {}; }
  void set_inner_size(float, float) override {}
  void set_title(const std::string&) override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
};

struct EndToEnd : ::testing::Test {
  EndToEnd() : save(*game_identity::recorded_build_named("FM27_STEAM"), {4'000, 1'000, 100}) {}

  void SetUp() override {
    auto started = bridge::testing::start_fm27_steam_game(save.save());
    ASSERT_TRUE(started) << started.error();
    game.emplace(std::move(*started));

    bridge::WorkerEnv env;
    env.log_folder = logs.path();
    AppPorts ports;
    ports.start_worker = [this, real = thread_worker_starter(env)](bool policy) {
      return std::unique_ptr<WorkerLink>(std::make_unique<RecordingLink>(real(policy), &seen));
    };
    ports.clock = [this] { return now; };
    ports.settings.load = [] { return settings::AppSettings{}; };
    ports.settings.save = [](const settings::AppSettings&) {};
    app.emplace(create_app(std::move(ports)));
  }

  void TearDown() override {
    app.reset();  // stops and joins the worker before the game goes
  }

  // One frame, the clock a second on; the candidate list answered with our game, as a user
  // would when other games run beside it.
  void frame(FrameRequests requests = {}) {
    if (!app->attach_candidates.empty() && app->connection == ConnectionState::Offline) {
      requests.attach_pid = game->pid();
      app->attach_candidates.clear();
    }
    now += std::chrono::seconds(1);
    run_frame(*app, store, viewport, InputSnapshot{},
              [&requests](App&, UiStore&, FrameRequests& r, const FrameResults&) {
                r = std::move(requests);
              });
  }

  // Frames until `done` holds; false after 60 s of real time.
  bool frames_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(20));
      frame();
    }
    return true;
  }

  bool idle() const { return !writes_awaiting(*app) && !app->detail_loading; }

  // The shown player's CA, an edit of it to `to`, and the frame that sends it.
  void edit_ca(std::uint16_t to) {
    player::PlayerProfile& p = *app->player_profile;
    const std::uint64_t offset = fields::find_field(*p.schema(), "p_ca")->offset;
    edit_history::PendingEdit e;
    e.old_bytes = Bytes(p.record.begin() + static_cast<std::ptrdiff_t>(offset),
                        p.record.begin() + static_cast<std::ptrdiff_t>(offset + 2));
    e.new_bytes = {static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(to >> 8)};
    e.text = "CA: edit";
    e.change = edit_history::ChangeDescription{"CA", "old", "new", std::nullopt};
    e.address = p.field_address(offset);
    std::copy(e.new_bytes.begin(), e.new_bytes.end(),
              p.record.begin() + static_cast<std::ptrdiff_t>(offset));
    FrameRequests r;
    r.edit_target = player_edit_batch(p);
    r.pending_edits.push_back(std::move(e));
    frame(std::move(r));
  }

  std::uint16_t shown_ca() const {
    const player::PlayerProfile& p = *app->player_profile;
    return *load_le<std::uint16_t>(p.record, fields::find_field(*p.schema(), "p_ca")->offset);
  }

  Bytes game_ca() {
    auto bytes = game->read(save.good.players[17] + save.good.player_offsets.ca, 2);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? *bytes : Bytes{};
  }

  bool seen_reply(std::string_view name) const {
    for (const bridge::Reply& r : seen) {
      if (bridge::testing::reply_name(r) == name) return true;
    }
    return false;
  }

  bridge::testing::WorkerSave save;
  fixture::TempDir logs;
  std::optional<fixture::SyntheticGame> game;
  MonoTime now = MonoTime{} + std::chrono::hours(1);
  std::vector<bridge::Reply> seen;
  UiStore store;
  NoViewport viewport;
  std::optional<App> app;
};

TEST_F(EndToEnd, FromAutomaticConnectionToTheGameClosing) {
  // Connected by itself; the save, its own manager and the lists arrive, with progress.
  ASSERT_TRUE(frames_until([&] {
    return app->connection == ConnectionState::Connected &&
           app->lists_status == ListsStatus::loaded() && app->manager_profile;
  })) << (app->status_message ? app->status_message->text : "");
  EXPECT_EQ(app->pid, game->pid());
  EXPECT_EQ(app->save_counts, (bridge::SaveCounts{4'000, 1'001, 100}));
  EXPECT_TRUE(seen_reply("LoadProgress"));
  EXPECT_EQ(app->search_lists->players.size(), 4'000u);
  EXPECT_EQ(app->manager_profile->address, save.manager);

  // A player opened from the lists, then loaded whole.
  app->page = Page::Players;
  FrameRequests open;
  open.open_player_result = 17;
  frame(std::move(open));
  ASSERT_TRUE(frames_until([&] { return idle() && app->player_profile->contract.has_value(); }));
  EXPECT_EQ(app->player_profile->address, save.good.players[17]);
  EXPECT_EQ(shown_ca(), 120);
  ASSERT_EQ(game_ca(), (Bytes{120, 0}));

  // A field changed: written, confirmed, and read back from the game.
  edit_ca(133);
  ASSERT_TRUE(frames_until([&] { return idle(); }));
  EXPECT_EQ(game_ca(), (Bytes{133, 0}));
  EXPECT_EQ(shown_ca(), 133);
  ASSERT_EQ(app->edit_history.items.size(), 1u);
  EXPECT_EQ(app->edit_history.items[0].status, ItemStatus::Applied);
  EXPECT_FALSE(app->notice);

  // Undone: the old bytes are back in the game.
  FrameRequests undo;
  undo.undo = true;
  frame(std::move(undo));
  ASSERT_TRUE(frames_until([&] { return idle(); }));
  EXPECT_EQ(game_ca(), (Bytes{120, 0}));
  EXPECT_EQ(shown_ca(), 120);
  EXPECT_EQ(app->edit_history.items[0].status, ItemStatus::Undone);

  // The game changes the bytes under an edit: refused, nothing written, the image restored and
  // then read again from the game.
  ASSERT_TRUE(game->write(save.good.players[17] + save.good.player_offsets.ca, Bytes{121, 0}));
  edit_ca(140);
  ASSERT_TRUE(frames_until([&] { return idle(); }));
  EXPECT_EQ(game_ca(), (Bytes{121, 0}));
  EXPECT_EQ(app->edit_history.items.back().status, ItemStatus::Refused);
  ASSERT_TRUE(app->notice);
  EXPECT_EQ(app->notice->rfind("Alteração recusada antes de gravar: ", 0), 0u) << *app->notice;
  EXPECT_EQ(shown_ca(), 121);

  // The game closes while a write is on its way: the poll of the same frame goes first, so the
  // close arrives with the write still awaited. Other tests' games may run beside ours: the
  // automatic attach would take one of them and start a new session, so it is turned off here.
  app->auto_connect = false;
  game->kill();
  app->last_poll = now - std::chrono::seconds(5);
  edit_ca(150);
  ASSERT_TRUE(frames_until([&] { return app->connection == ConnectionState::ClosedReadOnly; }));
  EXPECT_EQ(app->notice,
            "Jogo fechado: 1 parte(s) de gravação na fila foram recusadas antes de gravar. As "
            "edições não confirmadas foram restauradas; veja o Histórico de alterações para as "
            "partes confirmadas.");
  EXPECT_EQ(shown_ca(), 121);
  EXPECT_FALSE(writes_awaiting(*app));
  // What was loaded stays readable.
  EXPECT_TRUE(app->search_lists);
  EXPECT_EQ(app->profile_tabs.size(), 1u);
}

}  // namespace
}  // namespace velquor::shell

#endif  // __linux__
