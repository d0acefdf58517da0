// The Linux backend against real processes: the synthetic game (fm.exe) and, for process ID
// reuse, children in a PID namespace of their own.

#ifdef __linux__

#include <fcntl.h>
#include <grp.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fixture/synthetic_game.hpp"
#include "process/memory.hpp"
#include "process/platform/process_api.hpp"

namespace velquor::process {
namespace {

using fixture::SyntheticGame;
using fixture::SyntheticGameOptions;

constexpr std::uint64_t kModuleBase = 0x7E0000000000;
constexpr std::uint64_t kHeap = 0x7E1000000000;
constexpr std::uint64_t kPage = 0x1000;

// Returns a running game or ends the whole test program, since a function that returns a value
// cannot use the ASSERT macros. A test that can live with a failed start calls
// SyntheticGame::start itself.
SyntheticGame start_game(SyntheticGameOptions options = {}) {
  auto game = SyntheticGame::start(std::move(options));
  if (!game) {
    ADD_FAILURE() << game.error();
    std::abort();
  }
  return std::move(*game);
}

// Places the first module and a 16-page reservation at known addresses, so tests can compute exact
// addresses and error texts. Everything from kHeap up to kHeap + 0x10000 belongs to the
// reservation.
SyntheticGameOptions game_at_fixed_addresses() {
  SyntheticGameOptions options;
  options.modules.front().base = kModuleBase;
  options.reserved.emplace_back(kHeap, 16 * kPage);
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

// A file that cannot be opened gives empty bytes, so the comparison in the caller fails instead of
// this function reporting an error.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(LinuxBackend, TwoGamesAreListedInAscendingOrder) {
  SyntheticGame first = start_game();
  SyntheticGame second = start_game();
  const auto ids = list_processes_by_name(default_process_api(), "fm.exe");
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_TRUE(std::is_sorted(ids->begin(), ids->end()));
  EXPECT_TRUE(contains(*ids, first.pid()));
  EXPECT_TRUE(contains(*ids, second.pid()));
  // Other games of parallel tests may be listed; ours come once each, in order.
  std::vector<std::uint32_t> ours;
  // Filtering keeps both order and repeats, so the exact comparison below fails if one of our
  // games is listed twice or in the wrong place.
  for (const std::uint32_t id : *ids) {
    if (id == first.pid() || id == second.pid()) ours.push_back(id);
  }
  EXPECT_EQ(ours, (std::vector<std::uint32_t>{std::min(first.pid(), second.pid()),
                                              std::max(first.pid(), second.pid())}));
}

TEST(LinuxBackend, ExecutableNamesAsUsersKnowThem) {
  struct Case {
    const char* label;
    std::string executable;
    std::optional<std::string> argv0;
  };
  // Each case is looked up as "fm.exe": the first needs a match that ignores case, the second
  // needs the piece after the last backslash, and the third needs the kernel's name because
  // argv[0] is empty.
  const Case cases[] = {
      {"a copy named FM.EXE", "FM.EXE", std::nullopt},
      {"a Windows command line, as Wine shows it", "fm.exe", "Z:\\games\\Football Manager\\fm.exe"},
      {"no argv[0]: the kernel's name", "fm.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SyntheticGameOptions options;
    options.executable_name = c.executable;
    options.argv0 = c.argv0;
    SyntheticGame game = start_game(std::move(options));
    const auto ids = list_processes_by_name(default_process_api(), "fm.exe");
    ASSERT_TRUE(ids) << ids.error();
    EXPECT_TRUE(contains(*ids, game.pid()));
  }
}

TEST(LinuxBackend, ModuleHasItsBaseImageSizeAndAnOpenablePath) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  options.install_folder = "Steam/steamapps/common/Football Manager 2026";
  SyntheticGame game = start_game(std::move(options));
  // The name is asked for in capitals while the file is in lower case, so the module lookup must
  // ignore case too.
  const auto module = find_module(default_process_api(), game.pid(), "GAME_PLUGIN.DLL");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->base, kModuleBase);
  // Only the first page is a file mapping; the size is the header's SizeOfImage.
  EXPECT_EQ(module->size, 0x10000u);
  EXPECT_EQ(module->path, (game.folder() / "game_plugin.dll").string());
  EXPECT_EQ(read_file(module->path), fixture::build_pe_module(fixture::game_module_spec()));

  EXPECT_EQ(find_module(default_process_api(), game.pid(), "fm.dll").error(),
            fmt::format("fm.dll not found in pid {}", game.pid()));
}

TEST(LinuxBackend, FileThatIsNoPeModuleSpansItsMappings) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  // Bytes of 0x5A hold no "MZ" signature, so there is no header to take a size from and the
  // mappings must supply it.
  const Bytes plain(3 * kPage, 0x5A);
  options.mapped_files.push_back({"plain.bin", plain, kHeap + 0x100000, 0, kPage});
  // The second mapping ends at kHeap + 0x105000 and the first begins at kHeap + 0x100000, so the
  // span is 0x5000. The unmapped gap between them counts, although only two pages are mapped.
  options.mapped_files.push_back({"plain.bin", plain, kHeap + 0x104000, 2 * kPage, kPage});
  SyntheticGame game = start_game(std::move(options));
  const auto module = find_module(default_process_api(), game.pid(), "plain.bin");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->base, kHeap + 0x100000);
  EXPECT_EQ(module->size, 0x5000u);
}

TEST(LinuxBackend, ModuleInTheGamesOwnMountNamespaceIsOpenedThroughItsRoot) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  options.container = true;
  // Started directly rather than through start_game, so that a system that refuses the namespace
  // skips the test instead of aborting the program.
  auto started = SyntheticGame::start(std::move(options));
  if (!started) GTEST_SKIP() << "no mount namespace here: " << started.error();
  SyntheticGame& game = *started;
  const std::string inside = game.module("game_plugin.dll").path.string();
  // If the path also existed outside, a backend that ignored the game's root could open it by
  // chance and the test would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(inside)) << "the container is visible from outside";
  const auto module = find_module(default_process_api(), game.pid(), "game_plugin.dll");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->path, fmt::format("/proc/{}/root{}", game.pid(), inside));
  EXPECT_EQ(read_file(module->path), fixture::build_pe_module(fixture::game_module_spec()));
  EXPECT_EQ(module->size, 0x10000u);
}

TEST(LinuxBackend, ReadsAndWritesTheGamesMemory) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  ProcessHandle handle = open_or_die(game.pid());
  // The native handle value is a file descriptor on Linux, so its close-on-exec flag can be asked
  // for directly.
  EXPECT_NE(::fcntl(static_cast<int>(handle.native().value), F_GETFD) & FD_CLOEXEC, 0)
      << "children must not inherit the handle";

  EXPECT_EQ(read_memory(handle, kModuleBase, 2), (Bytes{'M', 'Z'}));
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(write_memory(handle, kHeap + 0x10, bytes));
  EXPECT_EQ(game.read(kHeap + 0x10, 8), bytes);  // as the game itself sees it
  EXPECT_EQ(read_memory(handle, kHeap + 0x10, 8), bytes);

  // Page 3 goes away, page 5 becomes inaccessible, page 7 read-only.
  ASSERT_TRUE(game.unmap(kHeap + 3 * kPage, kPage));
  ASSERT_TRUE(game.protect(kHeap + 5 * kPage, kPage, fixture::Protection::None));
  ASSERT_TRUE(game.protect(kHeap + 7 * kPage, kPage, fixture::Protection::Read));
  // The read starts 3 bytes before the unmapped page, so 3 of 8 bytes arrive and the error gives
  // the count. The next read starts inside the hole, gets nothing, and reports the system error
  // EFAULT (14, 0x0E) instead.
  EXPECT_EQ(read_memory(handle, kHeap + 3 * kPage - 3, 8).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: short read (3/8)", kHeap + 3 * kPage - 3));
  EXPECT_EQ(read_memory(handle, kHeap + 3 * kPage + 8, 4).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)",
                        kHeap + 3 * kPage + 8));
  EXPECT_EQ(read_memory(handle, kHeap + 5 * kPage, 4).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: Bad address (0x0000000E)", kHeap + 5 * kPage));
  // This address lies in the upper half of the address space, which belongs to the kernel on
  // x86-64.
  EXPECT_EQ(read_memory(handle, 0xFFFF800000000000, 4).error(),
            "ReadProcessMemory at 0xFFFF800000000000: Bad address (0x0000000E)");
  // A read-only page still reads, as zeros because nothing was written there; only the write below
  // is refused.
  EXPECT_EQ(read_memory(handle, kHeap + 7 * kPage, 4), Bytes(4, 0));
  EXPECT_EQ(write_memory(handle, kHeap + 7 * kPage, bytes).error(),
            fmt::format("WriteProcessMemory at 0x{:X}: Bad address (0x0000000E)", kHeap + 7 * kPage));
  // A partial write is an error as well, even though the two bytes before the hole have been
  // accepted.
  EXPECT_EQ(write_memory(handle, kHeap + 3 * kPage - 2, bytes).error(),
            fmt::format("Short write at 0x{:X}: 2/8 bytes", kHeap + 3 * kPage - 2));
}

// Reads the same pieces once in bulk and once one by one, and requires the same bytes, the same
// failures and the same error texts. The game's memory must not change between the two passes.
TEST(LinuxBackend, ScatterReadAgreesWithSingleReads) {
  SyntheticGameOptions options = game_at_fixed_addresses();
  Bytes pattern(16 * kPage);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
  options.image.put(kHeap, pattern);
  SyntheticGame game = start_game(std::move(options));
  ASSERT_TRUE(game.unmap(kHeap + 5 * kPage, kPage));
  ASSERT_TRUE(game.protect(kHeap + 9 * kPage, 2 * kPage, fixture::Protection::None));
  ProcessHandle handle = open_or_die(game.pid());

  // More pieces than one call takes, over readable, unmapped and inaccessible pages and past the
  // end of the reservation; some run into a bad page partway.
  constexpr std::size_t kPieces = 3000;
  std::vector<Bytes> out(kPieces);
  std::vector<ReadPiece> pieces;
  for (std::size_t i = 0; i < kPieces; ++i) {
    // Lengths run from 1 to 100. The 0xEE fill lets the checks tell a buffer that was never
    // touched from one that was zeroed after a failure.
    out[i].assign(1 + (i * 7) % 100, 0xEE);
    // Pieces 17, 517 and so on up to 2517 are empty, to cover zero length. The clearing must come
    // before the piece is made, because the piece refers to this buffer and its size.
    if (i % 500 == 17) out[i].clear();
    // Offsets wrap at 17 pages while the reservation has 16, so some pieces start past its end.
    // Piece 1, for example, reads 8 bytes at kHeap + 0x1357.
    pieces.push_back(ReadPiece{kHeap + (i * 0x1357) % (17 * kPage), out[i]});
  }
  const auto failures = read_memory_scatter(handle, pieces);
  std::size_t next = 0;
  std::size_t failed = 0;
  std::size_t short_reads = 0;
  for (std::size_t i = 0; i < kPieces; ++i) {
    const auto single = read_memory(handle, pieces[i].address, out[i].size());
    // Failures must come in ascending index order, each once, so a single cursor can follow them.
    // An entry that is repeated or out of order stops the cursor, and a later check then fails.
    const bool listed = next < failures.size() && failures[next].index == i;
    ASSERT_EQ(listed, !single) << "piece " << i;
    if (listed) {
      EXPECT_EQ(failures[next].text, single.error()) << "piece " << i;
      // A failed piece is zeroed in full, including bytes that were readable before the bad page.
      EXPECT_EQ(out[i], Bytes(out[i].size(), 0));
      ++failed;
      if (single.error().find("short read") != std::string::npos) ++short_reads;
      ++next;
    } else {
      EXPECT_EQ(out[i], *single) << "piece " << i;
    }
  }
  EXPECT_EQ(next, failures.size());
  // Guards against a run in which nothing failed. Pages 5, 9, 10 and 16 out of 17 should be
  // unreadable, which is roughly 700 of the 3000 pieces.
  EXPECT_GT(failed, 100u);
  EXPECT_GT(short_reads, 0u);
}

TEST(LinuxBackend, EverythingFailsCleanlyOnceTheGameHasExited) {
  SyntheticGame game = start_game(game_at_fixed_addresses());
  const std::uint32_t pid = game.pid();
  ProcessHandle handle = open_or_die(pid);
  ASSERT_TRUE(read_memory(handle, kHeap, 4));

  // Killed but not yet reaped: its process ID is still taken.
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  // Signal 0 only asks whether the ID exists, and it still does for a zombie. The loop waits up to
  // about 5 seconds for state Z, which follows the name in parentheses in the stat file.
  for (int i = 0; i < 500 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.find(") Z ") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string gone = "No such process (0x00000003)";
  EXPECT_EQ(read_memory(handle, kHeap, 4).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: {}", kHeap, gone));

  game.kill();  // reaped
  EXPECT_EQ(read_memory(handle, kHeap, 4).error(),
            fmt::format("ReadProcessMemory at 0x{:X}: {}", kHeap, gone));
  EXPECT_EQ(write_memory(handle, kHeap, Bytes{1}).error(),
            fmt::format("WriteProcessMemory at 0x{:X}: {}", kHeap, gone));
  Bytes a(4), b(4);
  const std::vector<ReadPiece> pieces{{kHeap, a}, {kHeap + 8, b}};
  // The bulk read reports every piece with its own index and address, rather than one error for
  // the whole call.
  EXPECT_EQ(read_memory_scatter(handle, pieces),
            (std::vector<PieceFailure>{
                {0, fmt::format("ReadProcessMemory at 0x{:X}: {}", kHeap, gone)},
                {1, fmt::format("ReadProcessMemory at 0x{:X}: {}", kHeap + 8, gone)}}));
  EXPECT_EQ(find_module(default_process_api(), pid, "game_plugin.dll").error(),
            "CreateToolhelp32Snapshot (module): " + gone);
  EXPECT_EQ(open_game_process(default_process_api(), pid).error(), "OpenProcess failed: " + gone);
  const auto ids = list_processes_by_name(default_process_api(), "fm.exe");
  ASSERT_TRUE(ids) << ids.error();
  EXPECT_FALSE(contains(*ids, pid));
}

// ---- Process ID reuse ----

// Children of the caller that wait on a pipe until killed, each with its own text at `marker`.
char marker[16];

// Returns the child's process ID once its marker text is in place, or -1 on failure. Both ways of
// starting it copy the caller's memory, so marker has the same address in parent and child but
// separate contents.
pid_t spawn_marked_child(const char* text, std::optional<pid_t> wanted_pid) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t child = -1;
  if (wanted_pid) {
    // clone3 with set_tid: the one way to put a new process on a chosen, just freed ID.
    pid_t tid = *wanted_pid;
    clone_args args{};
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<std::uint64_t>(&tid);
    args.set_tid_size = 1;
    // With no flags set, the raw call behaves like fork: it returns 0 in the child, which then
    // takes the same path below.
    child = static_cast<pid_t>(::syscall(SYS_clone3, &args, sizeof args));
  } else {
    child = ::fork();
  }
  if (child == 0) {
    std::strncpy(marker, text, sizeof marker - 1);
    // The byte is sent only after the text has been copied, so a parent that has received it can
    // rely on the marker.
    const char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end by now, so a child that dies early gives end of file
  // here rather than a read that waits forever.
  if (child > 0 && ::read(ready[0], &byte, 1) != 1) child = -1;
  ::close(ready[0]);
  return child;
}

// Waiting is what frees the process ID; after the kill alone the zombie would still hold it and
// the next child could not take it.
void reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// An exit status that means "not possible on this system", kept apart from 0 for success and from
// the failure codes 1 and 2.
constexpr int kSkip = 77;

// Runs as process 1 of a fresh PID namespace: a handle opened to a child must not reach the next
// child that is given the same process ID.
int reuse_scenario(std::string& message) {
  const auto address = reinterpret_cast<std::uint64_t>(&marker);
  const pid_t first = spawn_marked_child("first", std::nullopt);
  if (first <= 0) {
    message = "cannot start the first child";
    return 1;
  }
  auto handle = open_game_process(default_process_api(), static_cast<std::uint32_t>(first));
  if (!handle) {
    message = handle.error();
    return 1;
  }
  const auto before = read_memory(*handle, address, 5);
  if (!before || *before != Bytes{'f', 'i', 'r', 's', 't'}) {
    message = "the first child did not read back";
    return 1;
  }
  // The handle stays open while its process goes away, which is the situation under test.
  reap(first);
  const pid_t second = spawn_marked_child("second", first);
  // Being refused the wanted ID, for lack of rights or of clone3, says nothing about the backend,
  // so it leads to a skip.
  if (second != first) {
    message = fmt::format("cannot put a process on ID {}: {}", first, std::strerror(errno));
    return kSkip;
  }
  int rc = 0;
  const auto stale = read_memory(*handle, address, 6);
  const std::string gone = fmt::format("ReadProcessMemory at 0x{:X}: No such process (0x00000003)", address);
  if (stale || stale.error() != gone) {
    message = stale ? "the old handle read the new process" : "unexpected text: " + stale.error();
    rc = 1;
  }
  // Had this write landed, the new child would hold "Xecond" and the comparison with "second"
  // further down would show it.
  const auto written = write_memory(*handle, address, Bytes{'X'});
  Bytes out(6);
  const std::vector<ReadPiece> pieces{{address, out}};
  if (written || read_memory_scatter(*handle, pieces).size() != 1) {
    message += "; the old handle reached the new process";
    rc = 1;
  }
  // The new process is there and readable, and untouched.
  auto fresh = open_game_process(default_process_api(), static_cast<std::uint32_t>(second));
  const auto now = fresh ? read_memory(*fresh, address, 6) : Result<Bytes>(fail(fresh.error()));
  if (!now || *now != Bytes{'s', 'e', 'c', 'o', 'n', 'd'}) {
    message += "; the new process did not read as itself";
    rc = 1;
  }
  reap(second);
  return rc;
}

// Uses two nested forks. The first child enters new namespaces so that the test process keeps its
// own; unshare moves only later children into the new PID namespace, so a second fork is needed to
// get process 1, which runs the scenario. Text returns through the pipe and the verdict through
// exit statuses.
TEST(LinuxBackend, HandleNeverReachesAProcessThatReusedTheId) {
#if defined(__SANITIZE_THREAD__)
  // The sanitizer's background thread is copied into the forked child, and unshare refuses a
  // new user namespace to a process of more than one thread.
  GTEST_SKIP() << "the thread sanitizer's background thread makes the forked child "
                  "multi-threaded, and unshare(CLONE_NEWUSER) refuses a multi-threaded process";
#endif
  int channel[2];
  ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
  const pid_t outer = ::fork();
  ASSERT_GE(outer, 0);
  if (outer == 0) {
    ::close(channel[0]);
    std::string message;
    // Stays a skip if either the namespaces or the second fork cannot be had.
    int rc = kSkip;
    // A user namespace gives the rights to choose process IDs inside the new PID namespace.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
      message = fmt::format("no PID namespace here: {}", std::strerror(errno));
    } else if (const pid_t init = ::fork(); init == 0) {
      rc = reuse_scenario(message);
      (void)!::write(channel[1], message.data(), message.size());
      ::_exit(rc);
    } else if (init > 0) {
      // Passes the scenario's exit status on unchanged; if a signal ended it, status 2 makes the
      // test fail.
      int status = 0;
      ::waitpid(init, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
    }
    (void)!::write(channel[1], message.data(), message.size());
    ::_exit(rc);
  }
  ::close(channel[1]);
  std::string message;
  char chunk[512];
  // Reads until the last write end closes, which happens when the children exit. Draining the pipe
  // before waiting means a long message cannot block a child that is still writing.
  for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) {
    message.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(outer, &status, 0), outer);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkip) GTEST_SKIP() << message;
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

// ---- Refused access ----

TEST(LinuxBackend, PtraceRefusalIsExplained) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  SyntheticGame game = start_game(game_at_fixed_addresses());
  int channel[2];
  ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    std::string message;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups or group ID.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      message = "cannot become nobody";
    } else {
      // Both attempts run in the child, because the parent is still root and would not be refused.
      // Their results are joined by a newline into one message.
      auto opened = open_game_process(default_process_api(), game.pid());
      message = opened ? "opened" : opened.error();
      message += '\n';
      auto module = find_module(default_process_api(), game.pid(), "game_plugin.dll");
      message += module ? "found" : module.error();
    }
    (void)!::write(channel[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char chunk[512];
  for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) {
    message.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string hint =
      "; the editor may not trace this process: run it as the game's user with "
      "kernel.yama.ptrace_scope set to 0, or grant it CAP_SYS_PTRACE";
  // The two refusals carry different system errors, EPERM (1) for opening and EACCES (13) for the
  // module list, yet both must include the same hint, placed between the system's text and the
  // code.
  EXPECT_EQ(message, "OpenProcess failed: Operation not permitted" + hint +
                         " (0x00000001)\nCreateToolhelp32Snapshot (module): Permission denied" +
                         hint + " (0x0000000D)");
}

}  // namespace
}  // namespace velquor::process

#endif  // __linux__
