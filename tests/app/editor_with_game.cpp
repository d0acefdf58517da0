// Starts the synthetic game with the window tests' save, then the editor given after "--", lets
// it run for a while, notes the processor time it used in its last stretch (when it should be
// idle), and ends both: the editor first, then the game. Options: see kUsage.
//
// The report holds "game_pid", "editor_exit" and "idle_cpu_seconds" over "idle_seconds".
//
// --dump-request FILE lets a test look into the game's memory while the editor runs: whenever
// FILE appears, holding a name, the bytes of the watched records (--watch-player N: player N's
// record, as often as wanted; --watch-staff N: staff member N's record; --watch-club N: club N's
// finance object) are written, in hex, one line per record ("player9123 HEX", "staff5 HEX",
// "finance2 HEX"), then one line per name record of the save ("name ADDRESS TEXT", the address in
// hex), to NAME.dump beside FILE, and FILE goes. The name "stop" ends the run early, as if its
// time were up.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "editor_with_game_common.hpp"
#include "fixture/synthetic_game.hpp"

namespace {

using namespace velquor;
using app_testing::WatchedRecord;

// User and system time of a process, in seconds; none once it is gone.
std::optional<double> cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int k = 3; k <= 13; ++k) rest >> field;
  rest >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}


// Answers a pending dump request, if there is one. A request the game cannot answer still gets
// its file, with "error TEXT" lines, so that the test fails at once rather than waiting.
// False when the request asked the run to stop.
bool answer_dump_request(const std::string& request, const std::vector<WatchedRecord>& watched,
                         const std::vector<app_testing::NameRecord>& names,
                         std::optional<fixture::SyntheticGame>& game) {
  std::string name;
  {
    std::ifstream in(request);
    if (!in || !std::getline(in, name) || name.empty()) return true;  // not written yet
  }
  std::error_code ignored;
  if (name == "stop") {
    std::filesystem::remove(request, ignored);
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(request).parent_path();
  const std::filesystem::path temp = folder / (name + ".dump.part");
  {
    std::ofstream out(temp);
    for (const WatchedRecord& w : watched) {
      if (!game) {
        out << "error no game\n";
        continue;
      }
      const Result<Bytes> bytes = game->read(w.address, static_cast<std::size_t>(w.length));
      if (!bytes) {
        out << "error " << bytes.error() << "\n";
        continue;
      }
      out << w.label << ' ';
      for (const std::uint8_t v : *bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        out << kHex[v >> 4] << kHex[v & 15];
      }
      out << "\n";
    }
    for (const app_testing::NameRecord& n : names) {
      out << "name " << std::hex << n.address << std::dec << ' ' << n.text << "\n";
    }
  }
  std::filesystem::remove(request, ignored);
  std::filesystem::rename(temp, folder / (name + ".dump"), ignored);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<app_testing::RunOptions> options = app_testing::parse_run_options(argc, argv);
  if (!options) {
    std::fputs(app_testing::kUsage.data(), stderr);
    return 2;
  }
  Result<app_testing::WindowGame> started = app_testing::start_window_game(*options);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 2;
  }
  std::optional<fixture::SyntheticGame>& game = started->game;
  if (game) std::fprintf(stderr, "game pid=%u\n", game->pid());

  const pid_t editor = ::fork();
  if (editor < 0) return 2;
  if (editor == 0) {
    std::vector<char*> args;
    for (const std::string& a : options->editor) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::perror("execv");
    std::_Exit(127);
  }

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto since = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  std::optional<double> idle_cpu_start;
  double idle_time_start = 0;
  app_testing::RunOutcome outcome;
  outcome.game_pid = game ? game->pid() : 0u;
  int status = 0;
  bool exited = false;
  while (since() < options->seconds) {
    if (::waitpid(editor, &status, WNOHANG) == editor) {
      exited = true;
      break;
    }
    if (!idle_cpu_start && since() >= options->idle_from) {
      idle_cpu_start = cpu_seconds(editor);
      idle_time_start = since();
    }
    if (!options->dump_request.empty() && std::filesystem::exists(options->dump_request)) {
      if (!answer_dump_request(options->dump_request, started->watched, started->names, game)) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (exited) {
    outcome.editor_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    const std::optional<double> idle_cpu_end = cpu_seconds(editor);
    if (idle_cpu_start && idle_cpu_end) {
      outcome.idle_seconds = since() - idle_time_start;
      outcome.idle_cpu_seconds = *idle_cpu_end - *idle_cpu_start;
    }
    ::kill(editor, SIGTERM);
    ::waitpid(editor, &status, 0);
  }
  app_testing::write_report(options->report, outcome);
  return exited ? 1 : 0;  // the editor is not to close by itself
}
