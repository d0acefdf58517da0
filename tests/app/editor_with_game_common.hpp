#pragma once
// What the Linux and Windows forms of velquor_editor_with_game share: their command line, the save
// the synthetic game is started with, and the report.
//
// The save is the worker tests' save with two things a user's save always has and the window
// tests need: a squad at the user's club (one player natural in each place of the first formation,
// so the best eleven fills its board with known players), and name records that the players'
// first names and surnames point to (so the name picker has names to offer).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/worker_save.hpp"
#include "core/result.hpp"
#include "fixture/synthetic_game.hpp"
#include "game_identity/builds.hpp"

namespace velquor::app_testing {

struct RunOptions {
  std::uint64_t humans = 10'000;
  bool no_game = false;
  double seconds = 10.0;
  double idle_from = 5.0;
  std::string report;
  std::string dump_request;
  std::vector<std::uint64_t> watch_players;
  std::optional<std::uint64_t> watch_staff;
  std::optional<std::uint64_t> watch_club;
  std::vector<std::string> editor;
};

inline constexpr std::string_view kUsage =
    "usage: velquor_editor_with_game [--no-game] [--humans N] [--seconds S] [--idle-from S] "
    "[--report FILE] [--dump-request FILE] [--watch-player N]... [--watch-staff N] "
    "[--watch-club N] -- EDITOR [ARGS...]\n";

// None for an unknown option, an option without its value, or no editor after "--".
std::optional<RunOptions> parse_run_options(int argc, char** argv);

// One record of the save whose bytes a test may ask for.
struct WatchedRecord {
  std::string label;  // "player9123", "staff5", "finance2"
  std::uint64_t address = 0;
  std::uint64_t length = 0;
};

struct NameRecord {
  std::uint64_t address = 0;
  std::string text;
};

class WindowSave {
 public:
  WindowSave(const game_identity::RecordedBuild& build, std::uint64_t humans);

  bridge::testing::WorkerSave& worker_save() { return save_; }
  // The records the options ask to watch; indexes past the save's arrays are left out.
  std::vector<WatchedRecord> watched(const RunOptions& options) const;
  const std::vector<NameRecord>& name_records() const { return names_; }

 private:
  void add_squad();
  void add_names();

  bridge::testing::WorkerSave save_;
  std::vector<NameRecord> names_;
};

// The squad: players 0 to 10, in the order of the first formation's places.
inline constexpr std::uint64_t kSquadSize = 11;

// The synthetic game started as a Steam copy of FM27 with the window save, and what the options
// ask to watch in it; no game with --no-game. The error text when it could not start.
struct WindowGame {
  std::optional<fixture::SyntheticGame> game;
  std::vector<WatchedRecord> watched;
  std::vector<NameRecord> names;
};
Result<WindowGame> start_window_game(const RunOptions& options);

struct RunOutcome {
  std::uint32_t game_pid = 0;
  std::optional<long long> editor_exit;  // none: still running when the time was up
  std::optional<double> idle_seconds;
  std::optional<double> idle_cpu_seconds;
};
void write_report(const std::string& file, const RunOutcome& outcome);

}  // namespace velquor::app_testing
