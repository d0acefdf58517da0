#pragma once
// The App on fakes: workers that record every command and hand out scripted replies, a clock the
// test moves, a window that records what it was told, and the settings kept in memory. Small
// search lists and profiles at fixed addresses for the tests to open and edit.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game_identity/builds.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/ports.hpp"

namespace velquor::shell::testing {

inline std::string command_name(const bridge::Command& command) {
  static constexpr std::string_view kNames[] = {
      "Attach",    "ListProcesses",    "LoadLists", "LoadPlayer",    "LoadStaff", "LoadClub",
      "LoadHumanManager", "LoadNames", "PolicyPreview", "Write", "Poll", "Shutdown"};
  static_assert(std::size(kNames) == std::variant_size_v<bridge::Command::Value>);
  return std::string(kNames[command.value.index()]);
}

// What one fake worker was sent, and the replies it still has to give.
struct WorkerLog {
  std::vector<bridge::Command> sent;
  std::deque<bridge::Reply> replies;
  bool policy_writes = false;
  bool dropped = false;

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const bridge::Command& c : sent) out.push_back(command_name(c));
    return out;
  }
  // The commands sent so far, and forgets them.
  std::vector<std::string> take_names() {
    std::vector<std::string> out = names();
    sent.clear();
    return out;
  }
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const bridge::Command& c : sent) {
      if (const T* v = std::get_if<T>(&c.value)) out.push_back(*v);
    }
    return out;
  }
};

class FakeWorkerLink final : public WorkerLink {
 public:
  explicit FakeWorkerLink(std::shared_ptr<WorkerLog> log) : log_(std::move(log)) {}
  ~FakeWorkerLink() override { log_->dropped = true; }
  void send(bridge::Command command) override { log_->sent.push_back(std::move(command)); }
  std::optional<bridge::Reply> try_receive() override {
    if (log_->replies.empty()) return std::nullopt;
    bridge::Reply r = std::move(log_->replies.front());
    log_->replies.pop_front();
    return r;
  }

 private:
  std::shared_ptr<WorkerLog> log_;
};

class FakeViewport final : public Viewport {
 public:
  ViewportInfo info() const override { return viewport; }
  void set_inner_size(float width, float height) override { sizes.emplace_back(width, height); }
  void set_title(const std::string& title) override {
    titles.push_back(title);
    viewport.title = title;
  }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    repaints.push_back(delay);
  }

  ViewportInfo viewport;
  std::vector<std::pair<float, float>> sizes;
  std::vector<std::string> titles;
  std::vector<std::chrono::milliseconds> repaints;
};

class FakeVisuals final : public Visuals {
 public:
  void apply_theme(settings::Theme theme) override { themes.push_back(theme); }
  void set_zoom(float factor) override { zooms.push_back(factor); }
  void install_image_loaders() override { ++image_loaders; }

  std::vector<settings::Theme> themes;
  std::vector<float> zooms;
  int image_loaders = 0;
};

class FakeFolderPicker final : public FolderPicker {
 public:
  std::optional<std::string> pick_folder() override {
    ++asked;
    return answer;
  }
  std::optional<std::string> answer;
  int asked = 0;
};

// An App on fakes, with the clock at a fixed start.
struct Harness {
  explicit Harness(settings::AppSettings initial = {}) : stored(std::move(initial)) {
    AppPorts ports;
    ports.start_worker = [this](bool policy) -> std::unique_ptr<WorkerLink> {
      auto log = std::make_shared<WorkerLog>();
      log->policy_writes = policy;
      workers.push_back(log);
      return std::make_unique<FakeWorkerLink>(log);
    };
    ports.clock = [this] { return now; };
    ports.settings.load = [this] { return stored; };
    ports.settings.save = [this](const settings::AppSettings& s) {
      stored = s;
      ++saves;
    };
    ports.visuals = &visuals;
    app = create_app(std::move(ports));
  }

  WorkerLog& worker() { return *workers.back(); }
  void advance(std::chrono::milliseconds by) { now += by; }
  void reply(bridge::Reply r) { worker().replies.push_back(std::move(r)); }

  // One frame; `draw` fills the requests as the panels would.
  void frame(const DrawFrame& draw = {}, InputSnapshot input = {}) {
    run_frame(app, store, viewport, input, draw);
  }
  // One frame whose drawing fills `requests` as given.
  void frame_with(FrameRequests requests, InputSnapshot input = {}) {
    frame([&requests](App&, UiStore&, FrameRequests& r, const FrameResults&) {
      r = std::move(requests);
    },
          input);
  }

  MonoTime now = MonoTime{} + std::chrono::hours(5);
  settings::AppSettings stored;
  int saves = 0;
  std::vector<std::shared_ptr<WorkerLog>> workers;
  FakeVisuals visuals;
  FakeViewport viewport;
  UiStore store;
  App app;
};

inline const game_identity::RecordedBuild& recorded(const char* name) {
  return *game_identity::recorded_build_named(name);
}

// The FM27 Steam build as recorded.
inline game_identity::GameBuild fm27_build() { return game_identity::game_build_of(recorded("FM27_STEAM")); }

inline game_identity::GameBuild detected_build(game_identity::DetectionQuality quality) {
  game_identity::GameBuild b = fm27_build();
  b.recognition = game_identity::BuildRecognition::detected(quality);
  return b;
}

// Rows at fixed addresses: players at 0x100000 + 0x1000 i, staff at 0x200000 + 0x1000 i, clubs
// at 0x300000 + 0x1000 i.
inline search_lists::SharedSearchLists small_lists(std::size_t players = 3, std::size_t staff = 2,
                                                    std::size_t clubs = 2) {
  auto lists = std::make_shared<search_lists::SearchLists>();
  for (std::size_t i = 0; i < players; ++i) {
    search_lists::PlayerRow row;
    row.name = "Player " + std::to_string(i);
    row.address = 0x100000 + 0x1000 * i;
    row.index = i;
    row.uid = static_cast<std::uint32_t>(1000 + i);
    row.image = Bytes(992, 0);
    lists->players.push_back(row);
  }
  for (std::size_t i = 0; i < staff; ++i) {
    search_lists::StaffRow row;
    row.name = "Staff " + std::to_string(i);
    row.address = 0x200000 + 0x1000 * i;
    row.index = i;
    row.uid = static_cast<std::uint32_t>(2000 + i);
    row.image = Bytes(576, 0);
    lists->staff.push_back(row);
  }
  for (std::size_t i = 0; i < clubs; ++i) {
    search_lists::ClubRow row;
    row.name = "Club " + std::to_string(i);
    row.address = 0x300000 + 0x1000 * i;
    row.index = i;
    row.uid = static_cast<std::uint32_t>(3000 + i);
    lists->clubs.push_back(row);
  }
  return lists;
}

inline player::PlayerProfile player_at(std::uint64_t address, std::uint64_t index = 0) {
  player::PlayerProfile p;
  p.address = address;
  p.index = index;
  p.build = fm27_build();
  p.record = Bytes(992, 0);
  p.name = "Player at " + std::to_string(address);
  return p;
}

inline staff::StaffProfile staff_at(std::uint64_t address, std::uint64_t index = 0) {
  staff::StaffProfile s;
  s.address = address;
  s.index = index;
  s.build = fm27_build();
  s.record = Bytes(576, 0);
  s.name = "Staff at " + std::to_string(address);
  return s;
}

inline club::ClubProfile club_at(std::uint64_t address, std::uint64_t index = 0) {
  club::ClubProfile c;
  c.address = address;
  c.index = index;
  c.record = Bytes(64, 0);
  c.name = "Club at " + std::to_string(address);
  return c;
}

// A save ready on the FM27 Steam build, with the lists loaded; the commands of those frames are
// forgotten.
inline void connect_with_lists(Harness& h, search_lists::SharedSearchLists lists = small_lists()) {
  h.reply(bridge::Reply::SaveReady{fm27_build(), {3, 2, 2}, 4242, std::nullopt});
  h.reply(bridge::Reply::ListsLoaded{std::move(lists)});
  h.frame();
  h.worker().sent.clear();
}

// One edit of `n` bytes at `address`, from `old_bytes` to `new_bytes`, described.
inline edit_history::PendingEdit edit_of(std::uint64_t address, Bytes old_bytes, Bytes new_bytes,
                                         std::string label = "CA") {
  edit_history::PendingEdit e;
  e.old_bytes = std::move(old_bytes);
  e.new_bytes = std::move(new_bytes);
  e.text = label + ": a → b";
  e.change = edit_history::ChangeDescription{label, "a", "b", std::nullopt};
  e.address = address;
  return e;
}

}  // namespace velquor::shell::testing
