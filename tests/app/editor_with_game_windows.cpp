// The Windows form of velquor_editor_with_game: starts the Windows synthetic game with the window
// tests' save, then the editor given after "--" (CreateProcessW), lets it run for a while, notes
// the processor time it used in its last stretch, and ends both: the editor first, then the game.
// It takes the options of the Linux form but the memory dumps, which no Windows test asks for.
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

#include "core/text.hpp"
#include "editor_with_game_common.hpp"
#include "fixture/synthetic_game.hpp"

namespace {

using namespace velquor;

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
  const std::optional<app_testing::RunOptions> options = app_testing::parse_run_options(argc, argv);
  if (!options) {
    std::fputs(app_testing::kUsage.data(), stderr);
    return 2;
  }
  if (!options->dump_request.empty()) {
    std::fputs("memory dumps are not offered by the Windows form\n", stderr);
    return 2;
  }
  Result<app_testing::WindowGame> started = app_testing::start_window_game(*options);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 2;
  }
  const std::optional<fixture::SyntheticGame>& game = started->game;
  if (game) std::fprintf(stderr, "game pid=%u\n", game->pid());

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
  app_testing::RunOutcome outcome;
  outcome.game_pid = game ? game->pid() : 0u;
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
  if (exited) {
    DWORD code = 0;
    GetExitCodeProcess(editor.hProcess, &code);
    outcome.editor_exit = static_cast<long long>(code);
  } else {
    const std::optional<double> idle_cpu_end = cpu_seconds(editor.hProcess);
    if (idle_cpu_start && idle_cpu_end) {
      outcome.idle_seconds = since() - idle_time_start;
      outcome.idle_cpu_seconds = *idle_cpu_end - *idle_cpu_start;
    }
    TerminateProcess(editor.hProcess, 1);
    WaitForSingleObject(editor.hProcess, INFINITE);
  }
  CloseHandle(editor.hProcess);
  app_testing::write_report(options->report, outcome);
  return exited ? 1 : 0;  // the editor is not to close by itself
}
