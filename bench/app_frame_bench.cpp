// The cost of one frame of the editor on each page, drawn by the real panels in a headless
// toolkit context (no renderer), with the lists of a save of 2,000,000 humans loaded against the
// same frame with a save of 10,000 humans. A frame's cost must not grow with the save.
//
// Two measures per page: the whole frame of the App (its own phases, the current page's search
// included) and the drawing alone on results made once.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/editor_window.hpp"
#include "app/panels.hpp"
#include "game_identity/builds.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/ports.hpp"
#include "ui/headless_ui.hpp"

namespace {

using namespace velquor;

class QuietLink final : public shell::WorkerLink {
 public:
  void send(bridge::Command) override {}
  std::optional<bridge::Reply> try_receive() override { return std::nullopt; }
};

class QuietViewport final : public shell::Viewport {
 public:
  shell::ViewportInfo info() const override { return info_; }
  void set_inner_size(float, float) override {}
  void set_title(const std::string& title) override { info_.title = title; }
  void request_repaint_after(std::chrono::milliseconds) override {}

 private:
  shell::ViewportInfo info_;
};

// Lists of `humans` humans (19 players to 1 staff member) and 2,000 clubs, without record images:
// the panels never read them.
shell::App connected_app(std::uint64_t humans) {
  auto lists = std::make_shared<search_lists::SearchLists>();
  const std::uint64_t staff = humans / 20;
  lists->players.resize(humans - staff);
  for (std::uint64_t i = 0; i < lists->players.size(); ++i) {
    search_lists::PlayerRow& row = lists->players[i];
    row.name = "Jogador " + std::to_string(i % 100'000);
    row.address = 0x10000000 + 0x400 * i;
    row.index = i;
    row.uid = static_cast<std::uint32_t>(i + 1);
  }
  lists->staff.resize(staff);
  for (std::uint64_t i = 0; i < staff; ++i) {
    lists->staff[i].name = "Técnico " + std::to_string(i);
    lists->staff[i].address = 0x90000000 + 0x400 * i;
    lists->staff[i].index = i;
  }
  lists->clubs.resize(2'000);
  for (std::uint64_t i = 0; i < lists->clubs.size(); ++i) {
    lists->clubs[i].name = "Clube " + std::to_string(i);
    lists->clubs[i].address = 0xA0000000 + 0x400 * i;
    lists->clubs[i].index = i;
  }

  shell::AppPorts ports;
  ports.start_worker = [](bool) { return std::make_unique<QuietLink>(); };
  const MonoTime start = MonoTime{} + std::chrono::hours(1);
  ports.clock = [start] { return start; };
  ports.settings.load = [] { return settings::AppSettings{}; };
  ports.settings.save = [](const settings::AppSettings&) {};
  shell::App app = shell::create_app(std::move(ports));
  app.auto_connect = false;
  app.connection = shell::ConnectionState::Connected;
  app.game_build = game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
  app.save_counts = bridge::SaveCounts{lists->players.size(), staff, lists->clubs.size()};
  app.search_lists = std::move(lists);
  app.lists_status = shell::ListsStatus::loaded();
  return app;
}

struct Loaded {
  explicit Loaded(std::uint64_t humans) : app(connected_app(humans)) {}
  shell::App app;
  shell::UiStore store;
  QuietViewport viewport;
  app::PanelLayout layout;
};

Loaded& loaded(std::uint64_t humans) {
  static std::map<std::uint64_t, std::unique_ptr<Loaded>> made;
  auto& slot = made[humans];
  if (!slot) slot = std::make_unique<Loaded>(humans);
  return *slot;
}

ui::headless::HeadlessUi& toolkit() {
  static ui::headless::HeadlessUi ui;
  return ui;
}

constexpr shell::Page kPages[] = {shell::Page::Manager, shell::Page::Players, shell::Page::Staff,
                                  shell::Page::Clubs, shell::Page::BestXi};

void BM_WholeFrame(benchmark::State& state) {
  Loaded& l = loaded(static_cast<std::uint64_t>(state.range(1)));
  l.app.page = kPages[state.range(0)];
  const auto frame = [&] {
    toolkit().frame([&] {
      app::PanelContext context;
      app::draw_app_frame(l.app, l.store, l.viewport, {}, context, l.layout);
    });
  };
  // The first search of a lists object builds its keys once; what is measured is a frame after.
  frame();
  for (auto _ : state) frame();
}

void BM_DrawingAlone(benchmark::State& state) {
  Loaded& l = loaded(static_cast<std::uint64_t>(state.range(1)));
  l.app.page = kPages[state.range(0)];
  const shell::FrameResults results = shell::frame_publish(l.app, l.store);
  for (auto _ : state) {
    toolkit().frame([&] {
      app::PanelContext context;
      shell::FrameRequests requests;
      app::draw_panels(l.app, l.store, requests, results, context, l.layout);
    });
  }
}

// Pages: 0 manager, 1 players, 2 staff, 3 clubs, 4 best eleven; then the humans of the save.
void pages_and_sizes(benchmark::internal::Benchmark* b) {
  for (int page = 0; page < 5; ++page) {
    for (const int humans : {10'000, 2'000'000}) b->Args({page, humans});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_WholeFrame)->Apply(pages_and_sizes);
BENCHMARK(BM_DrawingAlone)->Apply(pages_and_sizes);

}  // namespace
