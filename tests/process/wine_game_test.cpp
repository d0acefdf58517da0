// The Linux editor and the Windows game under Wine, as a user meets the real game under Proton:
// the Windows synthetic game (built with MinGW-w64) runs in Wine, and the Linux backend finds it by
// name, finds its module, and reads and writes its memory.

#ifdef __linux__

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture/synthetic_game.hpp"
#include "fixture/windows/wine_game.hpp"
#include "process/memory.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::process {
namespace {

using fixture::SyntheticGame;
using fixture::SyntheticGameOptions;

constexpr std::uint64_t kModuleBase = 0x7E0000000000;
constexpr std::uint64_t kHeap = 0x7E1000000000;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Wine prefix's server lives as long as the test.
class WineSession {
 public:
  explicit WineSession(fixture::WineGame wine) : wine_(std::move(wine)) {}
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  ~WineSession() { fixture::stop_wine(wine_); }

 private:
  fixture::WineGame wine_;
};

TEST(WineGame, TheLinuxBackendFindsReadsAndWritesTheGameRunByWine) {
  const auto wine = fixture::wine_game();
  if (!wine) GTEST_SKIP() << wine.error();
  const auto started_wine = fixture::start_wine(*wine);
  const WineSession session(*wine);
  ASSERT_TRUE(started_wine) << started_wine.error();

  // Wine's loader puts the module at its ImageBase.
  fixture::PeModuleSpec spec = fixture::game_module_spec();
  spec.image_base = kModuleBase;
  const Bytes module_file = fixture::build_pe_module(spec);
  SyntheticGameOptions options;
  options.install_folder = "Steam/steamapps/common/Football Manager 2026";
  options.modules = {fixture::SyntheticModule{"game_plugin.dll", module_file, kModuleBase}};
  options.reserved.emplace_back(kHeap, 0x10000);
  options.image.put_game_string(kHeap + 0x100, "Estádio do Dragão");
  auto started = SyntheticGame::start(fixture::under_wine(*wine, std::move(options)));
  ASSERT_TRUE(started) << started.error();
  SyntheticGame& game = *started;

  // What Wine shows of the game: its own loader as the executable, the Windows name as comm and
  // the Windows command line, which is where the backend takes the name from.
  const std::string proc = fmt::format("/proc/{}/", game.pid());
  char exe[PATH_MAX] = {};
  ASSERT_GT(::readlink((proc + "exe").c_str(), exe, sizeof exe - 1), 0);
  EXPECT_NE(std::filesystem::path(exe).filename(), "fm.exe") << exe;
  EXPECT_EQ(read_text(proc + "comm"), "fm.exe\n");
  const std::string cmdline = read_text(proc + "cmdline");
  EXPECT_TRUE(cmdline.substr(0, cmdline.find('\0')).ends_with("\\fm.exe")) << cmdline;

  const auto ids = list_processes_by_name(default_process_api(), "FM.EXE");
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_TRUE(std::find(ids->begin(), ids->end(), game.pid()) != ids->end());

  // Only the module's first page is a file mapping; its size comes from the header in memory and
  // its path is the file Wine mapped.
  const auto module = find_module(default_process_api(), game.pid(), "game_plugin.dll");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->base, kModuleBase);
  EXPECT_EQ(module->size, 0x10000u);
  EXPECT_EQ(module->path, (game.folder() / "game_plugin.dll").string());
  EXPECT_EQ(read_text(module->path), std::string(module_file.begin(), module_file.end()));
  const auto exe_module = find_module(default_process_api(), game.pid(), "fm.exe");
  ASSERT_TRUE(exe_module) << exe_module.error();
  EXPECT_EQ(exe_module->path, game.executable().string());

  auto handle = open_game_process(default_process_api(), game.pid());
  ASSERT_TRUE(handle) << handle.error();
  EXPECT_EQ(read_memory(*handle, kModuleBase, 2), (Bytes{'M', 'Z'}));
  const std::string name = "Estádio do Dragão";
  auto text = read_memory(*handle, kHeap + 0x104, name.size());
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(std::string(text->begin(), text->end()), name);

  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(write_memory(*handle, kHeap + 0x10, bytes));
  ASSERT_TRUE(write_memory(*handle, kModuleBase + 0x3000, bytes));  // the module's .data
  EXPECT_EQ(game.read(kHeap + 0x10, 8), bytes);  // as the game itself sees it
  EXPECT_EQ(game.read(kModuleBase + 0x3000, 8), bytes);
  EXPECT_EQ(read_memory(*handle, kHeap + 0x10, 8), bytes);

  // Memory Wine has not mapped is refused with the system's text.
  EXPECT_EQ(read_memory(*handle, kHeap + 0x10000, 4).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)", kHeap + 0x10000));

  EXPECT_EQ(game.close_and_wait(), 0);
}

}  // namespace
}  // namespace velquor::process

#endif  // __linux__
