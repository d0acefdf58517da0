// The Windows form of velquor_editor_with_game: starts the Windows synthetic game with a save
// every check accepts, then the editor given after "--" (CreateProcessW), lets it run for a
// while, notes the processor time it used in its last stretch, and ends both: the editor first,
// then the game.
//
//   velquor_editor_with_game [--no-game] [--humans N] [--seconds S] [--idle-from S] [--report FILE]
//                            -- EDITOR.exe [ARGS...]
//
// The report holds "game_pid", "editor_exit" and "idle_cpu_seconds" over "idle_seconds".

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "core/text.hpp"
#include "fixture/synthetic_game.hpp"

namespace {

using namespace velquor;

struct Options {
  std::uint64_t humans = 10'000;
  bool no_game = false;
  double seconds = 10.0;
  double idle_from = 5.0;
  std::string report;
  std::vector<std::string> editor;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view key = argv[i];
    if (key == "--") {
      ++i;
      break;
    }
    if (key == "--no-game") {
      o.no_game = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    if (key == "--humans") {
      o.humans = std::strtoull(value, nullptr, 10);
    } else if (key == "--seconds") {
      o.seconds = std::atof(value);
    } else if (key == "--idle-from") {
      o.idle_from = std::atof(value);
    } else if (key == "--report") {
      o.report = value;
    } else {
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) o.editor.emplace_back(argv[i]);
  if (o.editor.empty()) return std::nullopt;
  return o;
}

// One argument quoted the way the C runtime splits a command line back into arguments.
std::wstring quoted(const std::string& argument) {
  const std::u16string units = utf8_to_utf16(argument);
  const std::wstring text(units.begin(), units.end());
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// User and kernel time of a process, in seconds.
std::optional<double> cpu_seconds(HANDLE process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return std::nullopt;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>(static_cast<std::uint64_t>(t.dwHighDateTime) << 32 |
                               t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fputs(
        "usage: velquor_editor_with_game [--humans N] [--seconds S] [--idle-from S] "
        "[--report FILE] -- EDITOR [ARGS...]\n",
        stderr);
    return 2;
  }
  const game_identity::RecordedBuild* build = game_identity::recorded_build_named("FM27_STEAM");
  if (build == nullptr) {
    std::fputs("no recorded FM27_STEAM build\n", stderr);
    return 2;
  }
  std::optional<fixture::SyntheticGame> game;
  if (!options->no_game) {
    bridge::testing::WorkerSave save(*build, {options->humans, 1'000, 100});
    fixture::SyntheticGameOptions game_options = save.save().synthetic_options();
    game_options.install_folder = bridge::testing::steam_folder(game_identity::GameRelease::Fm27);
    game_options.modules.at(0).file = save.save().module_file();
    auto started = fixture::SyntheticGame::start(std::move(game_options));
    if (!started) {
      std::fprintf(stderr, "the synthetic game did not start: %s\n", started.error().c_str());
      return 2;
    }
    game.emplace(std::move(*started));
    std::fprintf(stderr, "game pid=%u\n", game->pid());
  }

  std::wstring command_line;
  for (const std::string& a : options->editor) {
    if (!command_line.empty()) command_line.push_back(L' ');
    command_line += quoted(a);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION editor{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &editor)) {
    std::fprintf(stderr, "the editor did not start (%lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(editor.hThread);

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto since = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  std::optional<double> idle_cpu_start;
  double idle_time_start = 0;
  std::optional<double> idle_cpu_end;
  double idle_time_end = 0;
  bool exited = false;
  while (since() < options->seconds) {
    if (WaitForSingleObject(editor.hProcess, 50) == WAIT_OBJECT_0) {
      exited = true;
      break;
    }
    if (!idle_cpu_start && since() >= options->idle_from) {
      idle_cpu_start = cpu_seconds(editor.hProcess);
      idle_time_start = since();
    }
  }
  DWORD code = 0;
  if (!exited) {
    idle_cpu_end = cpu_seconds(editor.hProcess);
    idle_time_end = since();
    TerminateProcess(editor.hProcess, 1);
    WaitForSingleObject(editor.hProcess, INFINITE);
  } else {
    GetExitCodeProcess(editor.hProcess, &code);
  }
  CloseHandle(editor.hProcess);
  if (!options->report.empty()) {
    std::ofstream out(options->report);
    out << "game_pid " << (game ? game->pid() : 0u) << "\n";
    out << "editor_exit " << (exited ? static_cast<long long>(code) : -1LL) << "\n";
    if (idle_cpu_start && idle_cpu_end) {
      out << "idle_seconds " << idle_time_end - idle_time_start << "\n";
      out << "idle_cpu_seconds " << *idle_cpu_end - *idle_cpu_start << "\n";
    }
  }
  return exited ? 1 : 0;  // the editor is not to close by itself
}
