// The Windows backend against real processes: the Windows synthetic game (fm.exe), started with
// CreateProcess, reached through Toolhelp and ReadProcessMemory/WriteProcessMemory. In CI this
// runs under Wine, which answers some failures with other codes than Windows does: where a test
// sees such a difference it accepts both, and says so.

#ifdef _WIN32

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fixture/synthetic_game.hpp"
#include "fixture/windows/windows_handles.hpp"
#include "process/memory.hpp"
#include "process/platform/process_api.hpp"
#include "process/platform/windows/windows_error.hpp"

namespace velquor::process {
namespace {

using fixture::SyntheticGame;
using fixture::SyntheticGameOptions;

// Allocation boundaries (64 KiB), far from what the system and Wine use.
constexpr std::uint64_t kModuleBase = 0x7E0000000000;
constexpr std::uint64_t kHeap = 0x7E1000000000;
constexpr std::uint64_t kPage = 0x1000;
constexpr std::uint64_t kGranule = 0x10000;  // the unit of VirtualAlloc's reservations

// Win32 codes the tests meet.
constexpr std::uint32_t kAccessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr std::uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr std::uint32_t kPartialCopy = 299;      // ERROR_PARTIAL_COPY
constexpr std::uint32_t kNoAccess = 998;         // ERROR_NOACCESS

std::string text_of(std::uint32_t code) {
  return platform_error_text(windows::error_from_win32(code));
}

// The texts a refused read at `address` may have, one per code.
std::set<std::string> read_refusals(std::uint64_t address, std::initializer_list<std::uint32_t> codes) {
  std::set<std::string> texts;
  for (const std::uint32_t code : codes) {
    texts.insert(fmt::format("ReadProcessMemory at 0x{:X}: {}", address, text_of(code)));
  }
  return texts;
}

SyntheticGame start_game(SyntheticGameOptions options = {}) {
  auto game = SyntheticGame::start(std::move(options));
  if (!game) {
    ADD_FAILURE() << game.error();
    std::abort();
  }
  return std::move(*game);
}

// The module at a chosen base: the loader puts a module at its ImageBase, so the file says so.
fixture::SyntheticModule module_at(std::uint64_t base) {
  fixture::PeModuleSpec spec = fixture::game_module_spec();
  spec.image_base = base;
  return fixture::SyntheticModule{"game_plugin.dll", fixture::build_pe_module(spec), base};
}

SyntheticGameOptions game_at_fixed_addresses() {
  SyntheticGameOptions options;
  options.modules = {module_at(kModuleBase)};
  // Three 64 KiB units, each its own allocation: the middle one can be freed whole.
  for (std::uint64_t i = 0; i < 3; ++i) options.reserved.emplace_back(kHeap + i * kGranule, kGranule);
  return options;
}

ProcessHandle open_or_die(std::uint32_t pid) {
  auto handle = open_game_process(default_process_api(), pid);
  if (!handle) {
    ADD_FAILURE() << handle.error();
    std::abort();
  }
  return std::move(*handle);
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool same_file(const std::string& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(std::filesystem::path(a), b, ec);
}

TEST(WindowsErrors, HresultFormOfWin32Codes) {
  struct Case {
    std::uint32_t code, hresult;
  };
  const Case cases[] = {
      {0, 0},                             // no error stays no error
      {5, 0x80070005},                    // access denied
      {kPartialCopy, 0x8007012B},
      {kNoAccess, 0x800703E6},
      {0x00012345, 0x80072345},           // only the low 16 bits are a Win32 code
      {0x80004005, 0x80004005},           // already an HRESULT
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows::hresult_from_win32(c.code), c.hresult) << c.code;
  }
}

TEST(WindowsErrors, SystemMessageTextAndCode) {
  const std::string denied = text_of(5);
  ASSERT_TRUE(denied.ends_with(" (0x80070005)")) << denied;
  const std::string message = denied.substr(0, denied.size() - 13);
  ASSERT_FALSE(message.empty());
  // The line break and the full stop the system ends its messages with are gone.
  EXPECT_NE(message.back(), '.');
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  // A code the system has no message for shows the code alone.
  EXPECT_EQ(text_of(0x3FFF), "(0x80073FFF)");
}

TEST(WindowsBackend, TwoGamesAreListedInAscendingOrderWhateverTheCase) {
  SyntheticGame first = start_game();
  SyntheticGameOptions upper;
  upper.executable_name = "FM.EXE";
  SyntheticGame second = start_game(std::move(upper));
  const auto ids = list_processes_by_name(default_process_api(), "fm.exe");
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_TRUE(std::is_sorted(ids->begin(), ids->end()));
  // Other games of parallel tests may be listed; ours come once each.
  EXPECT_EQ(std::count(ids->begin(), ids->end(), first.pid()), 1);
  EXPECT_EQ(std::count(ids->begin(), ids->end(), second.pid()), 1);
  const auto none = list_processes_by_name(default_process_api(), "no-such-game.exe");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
}

TEST(WindowsBackend, ModulesHaveTheirBaseImageSizeAndPath) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  options.install_folder = "Steam/steamapps/common/Football Manager 2026";
  SyntheticGame game = start_game(std::move(options));
  const auto module = find_module(default_process_api(), game.pid(), "GAME_PLUGIN.DLL");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->base, kModuleBase);
  EXPECT_EQ(module->size, 0x10000u);
  EXPECT_TRUE(same_file(module->path, game.folder() / "game_plugin.dll")) << module->path;
  EXPECT_EQ(read_file(module->path), module_at(kModuleBase).file);

  // The executable is a module of its own process too.
  const auto exe = find_module(default_process_api(), game.pid(), "fm.exe");
  ASSERT_TRUE(exe) << exe.error();
  EXPECT_TRUE(same_file(exe->path, game.executable())) << exe->path;
  EXPECT_GT(exe->size, 0u);

  EXPECT_EQ(find_module(default_process_api(), game.pid(), "fm.dll").error(),
            fmt::format("fm.dll not found in pid {}", game.pid()));
}

TEST(WindowsBackend, TheHandleIsNotInherited) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  ProcessHandle handle = open_or_die(game.pid());
  EXPECT_EQ(fixture::handle_inheritable(handle.native().value), false);
}

TEST(WindowsBackend, ReadsAndWritesTheGamesMemory) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  ProcessHandle handle = open_or_die(game.pid());

  EXPECT_EQ(read_memory(handle, kModuleBase, 2), (Bytes{'M', 'Z'}));
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(write_memory(handle, kHeap + 0x10, bytes));
  EXPECT_EQ(game.read(kHeap + 0x10, 8), bytes);  // as the game itself sees it
  EXPECT_EQ(read_memory(handle, kHeap + 0x10, 8), bytes);
  ASSERT_TRUE(write_memory(handle, kModuleBase + 0x3000, bytes));  // the module's .data
  EXPECT_EQ(game.read(kModuleBase + 0x3000, 8), bytes);

  // The middle allocation goes away; a page of the first becomes read-only.
  ASSERT_TRUE(game.unmap(kHeap + kGranule, kGranule));
  ASSERT_TRUE(game.protect(kHeap + 7 * kPage, kPage, fixture::Protection::Read));

  // A read that runs into free memory fails whole, never short: Windows says the copy was partial
  // (299), Wine that the memory cannot be reached (998).
  for (const auto& [address, length] : std::vector<std::pair<std::uint64_t, std::size_t>>{
           {kHeap + kGranule - 3, 8},      // across into the freed allocation
           {kHeap + kGranule + 8, 4},      // inside it
           {kHeap + 3 * kGranule - 2, 4},  // across the end of the last one
           {0, 4},                         // page 0 is never mapped
       }) {
    const auto read = read_memory(handle, address, length);
    ASSERT_FALSE(read) << fmt::format("0x{:X}", address);
    EXPECT_TRUE(read_refusals(address, {kPartialCopy, kNoAccess}).contains(read.error()))
        << read.error();
  }
  const auto kernel = read_memory(handle, 0xFFFF800000000000, 4);
  ASSERT_FALSE(kernel);
  EXPECT_TRUE(read_refusals(0xFFFF800000000000, {kNoAccess, kPartialCopy}).contains(kernel.error()))
      << kernel.error();

  // Read-only memory is written as a debugger writes it, on Windows and Wine alike.
  EXPECT_EQ(read_memory(handle, kHeap + 7 * kPage, 4), Bytes(4, 0));
  ASSERT_TRUE(write_memory(handle, kHeap + 7 * kPage, bytes));
  EXPECT_EQ(game.read(kHeap + 7 * kPage, 8), bytes);

  // A write into free memory fails whole. Wine refuses access (5); Windows names the partial copy
  // (299), the address (487) or the access (998), by how the range begins.
  const std::set<std::uint32_t> write_codes{kAccessDenied, kPartialCopy, 487, kNoAccess};
  for (const std::uint64_t address : {kHeap + kGranule - 2, kHeap + kGranule + 8}) {
    const auto write = write_memory(handle, address, bytes);
    ASSERT_FALSE(write) << fmt::format("0x{:X}", address);
    bool known = false;
    for (const std::uint32_t code : write_codes) {
      known |= write.error() == fmt::format("WriteProcessMemory at 0x{:X}: {}", address, text_of(code));
    }
    EXPECT_TRUE(known) << write.error();
  }
}

TEST(WindowsBackend, InaccessiblePagesAreRefusedOnWindowsAndReadUnderWine) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  ProcessHandle handle = open_or_die(game.pid());
  ASSERT_TRUE(game.write(kHeap + 5 * kPage, Bytes{9, 9, 9, 9}));
  ASSERT_TRUE(game.protect(kHeap + 5 * kPage, kPage, fixture::Protection::None));
  // Windows refuses PAGE_NOACCESS memory (299 or 998); Wine's server reaches it through the
  // system's debugger access and hands back the bytes. Either way nothing crashes and the text is
  // the system's.
  const auto read = read_memory(handle, kHeap + 5 * kPage, 4);
  if (read) {
    EXPECT_EQ(*read, (Bytes{9, 9, 9, 9}));
  } else {
    EXPECT_TRUE(read_refusals(kHeap + 5 * kPage, {kPartialCopy, kNoAccess}).contains(read.error()))
        << read.error();
  }
}

TEST(WindowsBackend, ScatterReadAgreesWithSingleReads) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  Bytes pattern(3 * kGranule);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
  options.image.put(kHeap, pattern);
  SyntheticGame game = start_game(std::move(options));
  ASSERT_TRUE(game.unmap(kHeap + kGranule, kGranule));
  ProcessHandle handle = open_or_die(game.pid());

  // Pieces over readable and freed memory and past the end of the last allocation; some run into
  // free memory partway. Windows reads one piece per call.
  constexpr std::size_t kPieces = 600;
  std::vector<Bytes> out(kPieces);
  std::vector<ReadPiece> pieces;
  for (std::size_t i = 0; i < kPieces; ++i) {
    out[i].assign(1 + (i * 7) % 100, 0xEE);
    if (i % 100 == 17) out[i].clear();
    pieces.push_back(ReadPiece{kHeap + (i * 0x1357) % (3 * kGranule + 2 * kPage), out[i]});
  }
  const auto failures = read_memory_scatter(handle, pieces);
  std::size_t next = 0;
  for (std::size_t i = 0; i < kPieces; ++i) {
    const auto single = read_memory(handle, pieces[i].address, out[i].size());
    const bool listed = next < failures.size() && failures[next].index == i;
    ASSERT_EQ(listed, !single) << "piece " << i;
    if (listed) {
      EXPECT_EQ(failures[next].text, single.error()) << "piece " << i;
      EXPECT_EQ(out[i], Bytes(out[i].size(), 0));
      ++next;
    } else {
      EXPECT_EQ(out[i], *single) << "piece " << i;
    }
  }
  EXPECT_EQ(next, failures.size());
  EXPECT_GT(failures.size(), 100u);
}

TEST(WindowsBackend, EverythingFailsCleanlyOnceTheGameHasExited) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  const std::uint32_t pid = game.pid();
  ProcessHandle handle = open_or_die(pid);
  ASSERT_TRUE(read_memory(handle, kHeap, 4));
  game.kill();

  // The handle keeps the ended process's object, so it can reach no other process; its memory is
  // gone, which Wine reports as access denied (5) and Windows as that or a partial copy (299).
  const auto read = read_memory(handle, kHeap, 4);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read_refusals(kHeap, {kAccessDenied, kPartialCopy}).contains(read.error())) << read.error();
  const auto write = write_memory(handle, kHeap, Bytes{1});
  ASSERT_FALSE(write);
  EXPECT_TRUE(write.error() == fmt::format("WriteProcessMemory at 0x{:X}: {}", kHeap, text_of(kAccessDenied)) ||
              write.error() ==
                  fmt::format("WriteProcessMemory at 0x{:X}: {}", kHeap, text_of(kPartialCopy)))
      << write.error();
  Bytes a(4);
  const std::vector<ReadPiece> pieces{{kHeap, a}};
  const auto failures = read_memory_scatter(handle, pieces);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].text, read.error());

  // Its ID names no process of that name any more. The system may keep the ended process's ID
  // taken for a while (Wine does as long as any handle to it is open anywhere): a module snapshot
  // is then refused with access denied in place of the invalid parameter, and opening it gives a
  // handle through which nothing reads.
  handle.close();
  const auto module = find_module(default_process_api(), pid, "game_plugin.dll");
  ASSERT_FALSE(module);
  EXPECT_TRUE(module.error() == "CreateToolhelp32Snapshot (module): " + text_of(kInvalidParameter) ||
              module.error() == "CreateToolhelp32Snapshot (module): " + text_of(kAccessDenied))
      << module.error();
  auto reopened = open_game_process(default_process_api(), pid);
  if (!reopened) {
    EXPECT_EQ(reopened.error(), "OpenProcess failed: " + text_of(kInvalidParameter));
  } else {
    EXPECT_FALSE(read_memory(*reopened, kHeap, 4));
  }
  const auto ids = list_processes_by_name(default_process_api(), "fm.exe");
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_FALSE(contains(*ids, pid));
}

}  // namespace
}  // namespace velquor::process

#endif  // _WIN32
