// The player page drawn under a headless toolkit on the App with the real worker and the
// synthetic game: the lists arrive, a name typed into the search box finds the player, a header
// click sorts, and a click on the row opens the profile tab, which the worker then fills.

#ifdef __linux__

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "bridge/synthetic_steam_game.hpp"
#include "bridge/worker_save.hpp"
#include "fixture/synthetic_game.hpp"
#include "fixture/temp_dir.hpp"
#include "search/search_query.hpp"
#include "search_pages/search_pages.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/search_step.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::search_pages {
namespace {

// Stands in for the window that run_frame asks for: it reports default info and ignores size,
// title and repaint requests, so a frame happens only when the test draws one.
class NoViewport final : public shell::Viewport {
 public:
  shell::ViewportInfo info() const override { return {}; }
  void set_inner_size(float, float) override {}
  void set_title(const std::string&) override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
};

struct PagesWithGame : ::testing::Test {
  PagesWithGame() : save(*game_identity::recorded_build_named("FM27_STEAM"), {3'000, 1'000, 100}) {}

  // The game starts first because its pid is needed for the attach. If it fails to start, the
  // assertion returns before the App exists, and TearDown still runs, where resetting the empty
  // optional does nothing.
  void SetUp() override {
    auto started = bridge::testing::start_fm27_steam_game(save.save());
    ASSERT_TRUE(started) << started.error();
    game.emplace(std::move(*started));
    bridge::WorkerEnv env;
    env.log_folder = logs.path();
    shell::AppPorts ports;
    ports.start_worker = shell::thread_worker_starter(env);
    // The App's time is the fixture's `now`, read through `this`, so it moves only when draw()
    // moves it and the App must not outlive the fixture.
    ports.clock = [this] { return now; };
    // Settings start from the defaults and saves are dropped, so a run neither depends on stored
    // settings nor leaves any behind.
    ports.settings.load = [] { return settings::AppSettings{}; };
    ports.settings.save = [](const settings::AppSettings&) {};
    app.emplace(shell::create_app(std::move(ports)));
    // One attach, to our game: the test's clock runs far ahead of the worker, so the automatic
    // attach would try again (and start the session over) before the first answer arrives.
    app->auto_connect = false;
    pending_attach = game->pid();
    set_item_log(&log);
  }

  void TearDown() override {
    set_item_log(nullptr);
    app.reset();  // the worker goes before the game
  }

  void draw() {
    // Without this, a control no longer drawn would keep its old rectangle and could still be
    // found and clicked.
    log.clear();
    now += std::chrono::seconds(1);
    shell::InputSnapshot input;
    input.wants_text_input = ImGui::GetIO().WantTextInput;
    shell::run_frame(*app, store, viewport, input,
                     [this](shell::App& a, shell::UiStore& s, shell::FrameRequests& requests,
                            const shell::FrameResults& results) {
                       // The exchange hands the pid over in the first frame and leaves nullopt for
                       // the later ones, so the attach is requested once.
                       requests.attach_pid = std::exchange(pending_attach, std::nullopt);
                       ImGui::SetNextWindowPos(ImVec2(0, 0));
                       ImGui::SetNextWindowSize(ImVec2(1280, 800));
                       ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
                       // Once a row click selects a tab, the page is no longer drawn and the log
                       // holds no rows, but frames keep running so the worker's replies are still
                       // taken in.
                       if (a.page == shell::Page::Players && !a.selected_tab) {
                         search_page(a, s, requests, results);
                       }
                       ImGui::End();
                     });
  }
  void frame() {
    ui.frame([this] { draw(); });
  }
  // Draws frames until `done` holds, testing it before the first frame, and returns false on
  // timeout. The limit is in real time because `now` gains a second per frame: 50 frames take
  // about one real second of sleeping but move the App's clock by 50. The sleep gives the worker's
  // thread time to answer.
  bool frames_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      frame();
    }
    return true;
  }
  ImVec2 middle(const std::string& name) {
    const auto it = log.find(name);
    EXPECT_NE(it, log.end()) << name;
    // EXPECT_NE does not stop the test, so a missing control gives a point outside the window,
    // where a click hits nothing.
    if (it == log.end()) return ImVec2(-100, -100);
    return ImVec2((it->second.x0 + it->second.x1) / 2, (it->second.y0 + it->second.y1) / 2);
  }
  void click(const std::string& name) {
    ui.click(middle(name), [this] { draw(); });
    ui.mouse_to(ImVec2(1279, 799));
  }

  bridge::testing::WorkerSave save;
  fixture::TempDir logs;
  std::optional<fixture::SyntheticGame> game;
  MonoTime now = MonoTime{} + std::chrono::hours(1);
  shell::UiStore store;
  NoViewport viewport;
  std::optional<shell::App> app;
  std::optional<std::uint32_t> pending_attach;
  ui::headless::HeadlessUi ui;
  ItemLog log;
};

TEST_F(PagesWithGame, ANameTypedFindsThePlayerASortAndAClickOpenItsProfile) {
  app->page = shell::Page::Players;
  ASSERT_TRUE(frames_until([&] {
    return app->connection == shell::ConnectionState::Connected &&
           app->lists_status == shell::ListsStatus::loaded() && !app->detail_loading;
  }));
  frame();
  // The record address is the key shared by the save, the list rows and the "row:" control names,
  // so the player is followed by it throughout.
  const std::uint64_t wanted = save.good.players[17];
  std::string name;
  for (const search_lists::PlayerRow& row : app->search_lists->players) {
    if (row.address == wanted) name = row.name;
  }
  ASSERT_FALSE(name.empty());

  click("query");
  ui.type(name);
  // The first frame puts the typed text into the query; the second searches with it, since a
  // frame's search runs before its fields are edited.
  frame();
  frame();
  ASSERT_TRUE(log.contains("row:" + std::to_string(wanted)));
  for (const auto& [item, rect] : log) {
    if (!item.starts_with("row:")) continue;
    const std::uint64_t address = std::stoull(item.substr(4));
    std::string row_name;
    for (const search_lists::PlayerRow& row : app->search_lists->players) {
      if (row.address == address) row_name = row.name;
    }
    // Every word typed is in the row's name, in any order.
    std::string lowered;
    for (const std::string& w : search::lower_words(row_name)) lowered += w + " ";
    for (const std::string& word : search::lower_words(name)) {
      EXPECT_NE(lowered.find(word), std::string::npos) << row_name << " for " << name;
    }
  }

  click("header:Nome");
  EXPECT_EQ(app->player_search.sort_column, search::PlayerSortColumn::Name);
  EXPECT_FALSE(app->player_search.descending);
  // The rows drawn now go by name, in byte order.
  std::vector<std::pair<float, std::string>> drawn;
  for (const auto& [item, rect] : log) {
    if (!item.starts_with("row:")) continue;
    for (const search_lists::PlayerRow& row : app->search_lists->players) {
      if (row.address == std::stoull(item.substr(4))) drawn.emplace_back(rect.y0, row.name);
    }
  }
  std::sort(drawn.begin(), drawn.end());
  // At least four rows must match the typed name, otherwise the order check below would prove
  // little or nothing.
  ASSERT_GT(drawn.size(), 3u);
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    EXPECT_LE(drawn[i - 1].second, drawn[i].second);
  }

  click("row:" + std::to_string(wanted));
  ASSERT_EQ(app->profile_tabs.size(), 1u);
  EXPECT_EQ(app->profile_tabs[0].title, name);
  EXPECT_EQ(app->selected_tab, 0u);
  // Both conditions are needed: `detail_loading` is also false when no load has begun, so the
  // profile itself must have arrived.
  ASSERT_TRUE(frames_until([&] { return !app->detail_loading && app->player_profile; }));
  EXPECT_EQ(app->player_profile->address, wanted);
  EXPECT_TRUE(app->player_profile->contract.has_value());  // the worker's whole profile
}

}  // namespace
}  // namespace velquor::search_pages

#endif  // __linux__
