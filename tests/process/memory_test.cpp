// The process wrappers against the in-memory fake: name matching, module lookup, open and close,
// reads, writes and scatter reads with their exact texts.

#include "process/memory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/fake_process.hpp"

namespace velquor::process {
namespace {

using fixture::FakeProcessApi;

// Checks the process wrappers by arranging processes, modules or mapped bytes on a FakeProcessApi,
// calling one wrapper, and comparing the value or the whole error text. The error texts that carry
// a system error end in the message and code as the first test pins them. Later tests take a
// handle from open_game_process and read or write through it; those on the MemoryTest fixture
// start with a handle already open on pid 77. Counters kept by the fake then show how many system
// calls a wrapper made, and whether handles were closed exactly once.
TEST(PlatformErrorText, MessageThenCode) {
  struct Case {
    PlatformError error;
    std::string text;
  };
  const Case cases[] = {
      {{5, "Access is denied."}, "Access is denied. (0x00000005)"},
      {{0x80070057, "The parameter is incorrect."}, "The parameter is incorrect. (0x80070057)"},
      {{0x8007012B, ""}, "(0x8007012B)"},
      {{0, "Something failed"}, "Something failed (0x00000000)"},
      {{0, ""}, "(0x00000000)"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform_error_text(c.error), c.text);
}

TEST(ListProcesses, MatchesRegardlessOfCaseInAscendingOrder) {
  FakeProcessApi api;
  // No match is an empty list, not an error.
  EXPECT_EQ(list_processes_by_name(api, "fm.exe"), std::vector<std::uint32_t>{});
  api.add_process(900, "FM.EXE");
  api.add_process(12, "steam.exe");
  api.add_process(77, "fm.exe");
  api.add_process(300, "Fm.Exe");
  api.add_process(77, "fm.exe");  // the same ID twice stays twice
  // The order is by numeric ID, not the order of adding: 900 went in first and comes out last.
  EXPECT_EQ(list_processes_by_name(api, "fm.exe"), (std::vector<std::uint32_t>{77, 77, 300, 900}));
  EXPECT_EQ(list_processes_by_name(api, "FM.exe"), (std::vector<std::uint32_t>{77, 77, 300, 900}));
  api.exit_process(300);
  EXPECT_EQ(list_processes_by_name(api, "fm.exe"), (std::vector<std::uint32_t>{77, 77, 900}));
}

TEST(ListProcesses, DecodesRawNamesAsTheSystemFillsThem) {
  FakeProcessApi api;
  // The explicit length of 11 (6 for the name, 1 NUL, 4 for "junk") keeps the units after the NUL,
  // which a plain literal conversion would drop.
  api.add_process_raw(1, std::u16string(u"fm.exe\0junk", 11));  // ends at the first NUL
  // 254 + 6 units fill the 260 that count; the 261st is past the end of the name.
  api.add_process_raw(2, std::u16string(254, u'a') + u"fm.exex");
  // The lone surrogate decodes to U+FFFD, whose UTF-8 bytes EF BF BD are what the search below
  // passes.
  api.add_process_raw(3, std::u16string{0xD800, u'f', u'm'});  // an unpaired surrogate
  api.add_process_raw(4, std::u16string(u"\u00C9.exe"));        // folded like ASCII
  EXPECT_EQ(list_processes_by_name(api, "fm.exe"), std::vector<std::uint32_t>{1});
  EXPECT_EQ(list_processes_by_name(api, std::string(254, 'a') + "fm.exe"),
            std::vector<std::uint32_t>{2});
  // The literal is split because 'f' is a hex digit: joined, it would be read as part of the \xBD
  // escape.
  EXPECT_EQ(list_processes_by_name(api, "\xEF\xBF\xBD" "fm"), std::vector<std::uint32_t>{3});
  // C3 A9 is the lower-case letter U+00E9 while the process was added with the capital U+00C9, so
  // case folding has to reach beyond ASCII.
  EXPECT_EQ(list_processes_by_name(api, "\xC3\xA9.EXE"), std::vector<std::uint32_t>{4});
}

TEST(ListProcesses, RefusedSnapshot) {
  FakeProcessApi api;
  api.add_process(5, "fm.exe");
  // A matching process is running, so a refused snapshot must come back as an error and not as an
  // empty list.
  api.process_snapshot_error = PlatformError{0x80070005, "Access is denied."};
  EXPECT_EQ(list_processes_by_name(api, "fm.exe").error(),
            "CreateToolhelp32Snapshot: Access is denied. (0x80070005)");
}

TEST(FindModule, FirstMatchRegardlessOfCase) {
  FakeProcessApi api;
  auto& game = api.add_process(4242);
  game.add_module("fm.exe", "C:\\Games\\FM\\fm.exe", 0x140000000, 0x2000000);
  game.add_module("GAME_PLUGIN.DLL", "C:\\Games\\FM\\game_plugin.dll", 0x7FF800000000, 0x5400000);
  game.add_module("game_plugin.dll", "C:\\Other\\game_plugin.dll", 0x7FF900000000, 0x1000);
  const auto found = find_module(api, 4242, "Game_Plugin.dll");
  ASSERT_TRUE(found) << found.error();
  // Both plugin entries match without regard to case; the one added first wins, and the path keeps
  // its own spelling.
  EXPECT_EQ(*found, (GameModule{"C:\\Games\\FM\\game_plugin.dll", 0x7FF800000000, 0x5400000}));
  // The end is base plus size, one past the last byte: 0x7FF800000000 + 0x5400000.
  EXPECT_EQ(found->end(), 0x7FF805400000u);
}

TEST(FindModule, NotFoundNamesTheModuleAsGiven) {
  FakeProcessApi api;
  api.add_process(4242).add_module("fm.exe", "C:\\fm.exe", 0x140000000, 0x1000);
  EXPECT_EQ(find_module(api, 4242, "Game_Plugin.DLL").error(),
            "Game_Plugin.DLL not found in pid 4242");
  // Pid 7 exists but has no modules, so its snapshot succeeds and the answer is "not found" rather
  // than a system error.
  api.add_process(7);
  EXPECT_EQ(find_module(api, 7, "fm.exe").error(), "fm.exe not found in pid 7");
}

TEST(FindModule, RefusedSnapshot) {
  FakeProcessApi api;
  api.add_process(9).module_snapshot_error = PlatformError{0x80070005, "Access is denied."};
  EXPECT_EQ(find_module(api, 9, "fm.exe").error(),
            "CreateToolhelp32Snapshot (module): Access is denied. (0x80070005)");
  // Pid 10 was never added, so here the snapshot itself fails.
  EXPECT_EQ(find_module(api, 10, "fm.exe").error(),
            "CreateToolhelp32Snapshot (module): No such process (0x00000003)");
}

// The name is cut at 256 units; the path is taken whole (Windows' own limit is in what its
// backend hands up; a Linux path can be longer).
TEST(FindModule, NameIsCutAtItsLimitAndThePathIsNot) {
  FakeProcessApi api;
  auto& game = api.add_process(3);
  const std::u16string long_path = u"C:\\" + std::u16string(300, u'p');
  // The name has 257 units. The final 'x' falls past the limit, so a search for 256 times 'm'
  // finds it, while the path of 303 units comes back whole.
  game.add_module_raw(ModuleEntry{std::u16string(256, u'm') + u"x", long_path, 0x10000, 0x1000});
  // The lengths 9 and 14 carry the units after each NUL into the entry; both the name and the path
  // must end at that NUL.
  game.add_module_raw(
      ModuleEntry{std::u16string(u"lib.dll\0x", 9), std::u16string(u"C:\\lib.dll\0old", 14), 0x20000, 0x10});
  const auto cut = find_module(api, 3, std::string(256, 'm'));
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->path, "C:\\" + std::string(300, 'p'));
  const auto lib = find_module(api, 3, "LIB.DLL");
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_EQ(lib->path, "C:\\lib.dll");
}

TEST(ProcessHandles, OpenCloseExactlyOnce) {
  FakeProcessApi api;
  api.add_process(42);
  {
    auto handle = open_game_process(api, 42);
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_TRUE(handle->is_open());
    EXPECT_EQ(handle->pid(), 42u);
    // A move hands over ownership: the source reports closed, and the system handle stays open
    // under the new owner.
    ProcessHandle moved = std::move(*handle);
    EXPECT_FALSE(handle->is_open());
    ProcessHandle other;
    other = std::move(moved);
    EXPECT_EQ(api.open_handles(), 1u);
    other.close();
    // The second close must do nothing, or the fake would count another close or a bad one.
    other.close();
    EXPECT_EQ(api.open_handles(), 0u);
  }
  // By now the destructors of all three wrappers have run as well, and the one system handle has
  // still been closed once.
  EXPECT_EQ(api.calls().closes, 1u);
  EXPECT_EQ(api.bad_closes(), 0u);

  // A failed close is ignored.
  api.close_error = PlatformError{6, "The handle is invalid."};
  { auto handle = open_game_process(api, 42); }
  // The count runs on from the first block: one close there, and one from the destructor here,
  // whose error goes nowhere.
  EXPECT_EQ(api.calls().closes, 2u);
  EXPECT_EQ(api.bad_closes(), 0u);
  // Assigning over an open handle closes the old one.
  auto a = open_game_process(api, 42);
  auto b = open_game_process(api, 42);
  *a = std::move(*b);
  // Three handles were opened since the count last stood at 0. One left means that the failed
  // close and the assignment over a each released theirs.
  EXPECT_EQ(api.open_handles(), 1u);
}

TEST(ProcessHandles, OpenRefused) {
  FakeProcessApi api;
  EXPECT_EQ(open_game_process(api, 1234).error(), "OpenProcess failed: No such process (0x00000003)");
  api.add_process(5);
  api.open_error = PlatformError{0x80070005, "Access is denied."};
  EXPECT_EQ(open_game_process(api, 5).error(), "OpenProcess failed: Access is denied. (0x80070005)");
  // Neither refused open leaves a handle behind.
  EXPECT_EQ(api.open_handles(), 0u);
}

class MemoryTest : public ::testing::Test {
 protected:
  // Opening happens here and not in a constructor because ASSERT_TRUE returns from the function on
  // failure, which a constructor does not allow.
  void SetUp() override {
    auto opened = open_game_process(api, 77);
    ASSERT_TRUE(opened) << opened.error();
    handle = std::move(*opened);
  }
  // The order of these members matters. The api is built before game, whose initializer calls it,
  // and handle comes last so that it is destroyed first, while the api it closes through still
  // exists.
  FakeProcessApi api;
  fixture::FakeProcess& game = api.add_process(77);
  ProcessHandle handle;
};

TEST_F(MemoryTest, ReadsExactlyOrFailsWithTheSystemText) {
  game.put(0x7FF6A000, Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(read_memory(handle, 0x7FF6A000, 5), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(read_memory(handle, 0x7FF6A004, 1), (Bytes{5}));
  EXPECT_EQ(read_memory(handle, 0x7FF6A000, 0), Bytes{});
  EXPECT_EQ(read_memory(handle, 0x7FF6B000, 4).error(),
            "ReadProcessMemory at 0x7FF6B000: Bad address (0x0000000E)");
  // The fault sits two bytes into the range, yet the error names the start of the request,
  // 0x7FF6A000.
  game.fail_reads_at(0x7FF6A002, PlatformError{0x8007012B, "Only part of a ReadProcessMemory "
                                                           "or WriteProcessMemory request was completed."}, 1);
  EXPECT_EQ(read_memory(handle, 0x7FF6A000, 4).error(),
            "ReadProcessMemory at 0x7FF6A000: Only part of a ReadProcessMemory or "
            "WriteProcessMemory request was completed. (0x8007012B)");
  EXPECT_TRUE(read_memory(handle, 0x7FF6A000, 4));  // the fault was for one read
  // Six calls to read_memory made six system reads: the empty and the failed ones count too, and
  // none was retried.
  EXPECT_EQ(api.calls().reads, 6u);
}

TEST_F(MemoryTest, ShortReadNeverReturnsPartialBytes) {
  game.put(0x1000, Bytes{0xAA, 0xBB, 0xCC});  // the fourth byte is not mapped
  EXPECT_EQ(read_memory(handle, 0x1000, 4).error(), "ReadProcessMemory at 0x1000: short read (3/4)");
  // All four bytes are mapped now; the next read is made to stop at 0x1001, after one byte.
  game.put_u8(0x1003, 0xDD).stop_reads_at(0x1001, 1);
  EXPECT_EQ(read_memory(handle, 0x1000, 4).error(), "ReadProcessMemory at 0x1000: short read (1/4)");
  // The nines show who cleared the buffer: two real bytes arrive in the short read, and the caller
  // must still see only zeros.
  std::array<std::uint8_t, 4> out{9, 9, 9, 9};
  game.stop_reads_at(0x1002, 1);
  EXPECT_EQ(read_memory_into(handle, 0x1000, out).error(),
            "ReadProcessMemory at 0x1000: short read (2/4)");
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(read_memory_into(handle, 0x1000, out));
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST_F(MemoryTest, HugeLengthIsAnErrorNotACrash) {
  const auto read = read_memory(handle, 0x1000, UINT64_MAX);
  ASSERT_FALSE(read);
  // Only the start of the text is compared, up to the failed allocation.
  EXPECT_TRUE(read.error().starts_with("ReadProcessMemory at 0x1000: cannot allocate")) << read.error();
}

TEST_F(MemoryTest, WritesAllOrFails) {
  game.map(0x5000, 8);
  ASSERT_TRUE(write_memory(handle, 0x5002, Bytes{1, 2, 3, 4}));
  // Looking at all eight mapped bytes shows that the neighbours of the written range kept their
  // zeros.
  EXPECT_EQ(game.peek(0x5000, 8), (Bytes{0, 0, 1, 2, 3, 4, 0, 0}));
  // The mapping ends at 0x5008, so two of the four bytes fit. The call fails, but those two stay
  // written.
  EXPECT_EQ(write_memory(handle, 0x5006, Bytes{7, 7, 7, 7}).error(), "Short write at 0x5006: 2/4 bytes");
  EXPECT_EQ(write_memory(handle, 0x9000, Bytes{1}).error(),
            "WriteProcessMemory at 0x9000: Bad address (0x0000000E)");
  game.fail_writes_at(0x5000, fixture::access_denied());
  EXPECT_EQ(write_memory(handle, 0x5000, Bytes{1}).error(),
            "WriteProcessMemory at 0x5000: Operation not permitted (0x00000001)");
  // The log holds the full write and the short one; the two refused writes left no entry.
  ASSERT_EQ(game.writes().size(), 2u);
  EXPECT_EQ(game.writes()[1].bytes, (Bytes{7, 7}));
}

TEST_F(MemoryTest, ClosedHandleAndExitedProcess) {
  game.put_u32(0x2000, 1);
  api.exit_process(77);
  EXPECT_EQ(read_memory(handle, 0x2000, 4).error(),
            "ReadProcessMemory at 0x2000: No such process (0x00000003)");
  // A new process under the same ID is not reached through the old handle.
  api.add_process(77).put_u32(0x2000, 2);
  EXPECT_EQ(read_memory(handle, 0x2000, 4).error(),
            "ReadProcessMemory at 0x2000: No such process (0x00000003)");
  EXPECT_EQ(write_memory(handle, 0x2000, Bytes{1}).error(),
            "WriteProcessMemory at 0x2000: No such process (0x00000003)");
  handle.close();
  // Taken after the close, so an unchanged count below shows that a closed handle is answered
  // without a system read.
  const auto reads = api.calls().reads;
  EXPECT_EQ(read_memory(handle, 0x2000, 4).error(),
            "ReadProcessMemory at 0x2000: the process handle is closed (0x00000000)");
  EXPECT_EQ(write_memory(handle, 0x2000, Bytes{1}).error(),
            "WriteProcessMemory at 0x2000: the process handle is closed (0x00000000)");
  EXPECT_EQ(api.calls().reads, reads);
}

TEST_F(MemoryTest, ScatterReadGivesEachPieceItsOwnOutcome) {
  game.put(0x10000, Bytes(0x20, 0x11)).put(0x20000, Bytes{1, 2, 3});
  // This address is mapped as well, so piece 4 fails through the injected refusal and not for want
  // of memory.
  game.fail_reads_at(0x30000, fixture::access_denied());
  game.put(0x30000, Bytes(4, 0x33));
  // Both ways of reading, one call for all pieces or one read for each, must give the same
  // failures and bytes.
  for (const bool serial : {false, true}) {
    SCOPED_TRACE(serial ? "one read a piece" : "one call");
    api.serial_scatter = serial;
    api.reset_calls();
    std::vector<Bytes> out{Bytes(8, 9), Bytes(4, 9), Bytes(4, 9), Bytes(), Bytes(4, 9), Bytes(8, 9)};
    // The pieces refer to the buffers in out, so out must not be resized while they are in use.
    // The last piece ends exactly at the end of its mapping: 0x10018 + 8 = 0x10020.
    const std::vector<ReadPiece> pieces{{0x10000, out[0]}, {0x20000, out[1]}, {0x40000, out[2]},
                                        {0x50000, out[3]}, {0x30000, out[4]}, {0x10018, out[5]}};
    const auto failures = read_memory_scatter(handle, pieces);
    // Failures carry the piece's index and come in piece order. Piece 3 is empty, so its unmapped
    // address is no failure.
    EXPECT_EQ(failures,
              (std::vector<PieceFailure>{
                  {1, "ReadProcessMemory at 0x20000: short read (3/4)"},
                  {2, "ReadProcessMemory at 0x40000: Bad address (0x0000000E)"},
                  {4, "ReadProcessMemory at 0x30000: Operation not permitted (0x00000001)"}}));
    EXPECT_EQ(out[0], Bytes(8, 0x11));
    EXPECT_EQ(out[1], Bytes(4, 0));
    EXPECT_EQ(out[2], Bytes(4, 0));
    EXPECT_EQ(out[4], Bytes(4, 0));
    EXPECT_EQ(out[5], Bytes(8, 0x11));
    EXPECT_EQ(api.calls().scatter_reads, serial ? 0u : 1u);
    EXPECT_EQ(api.calls().reads, serial ? 6u : 0u);
  }
}

TEST_F(MemoryTest, ScatterReadOnAClosedHandleFailsEveryPiece) {
  handle.close();
  Bytes a(4), b(4);
  const std::vector<ReadPiece> pieces{{0x10, a}, {0x20, b}};
  const auto failures = read_memory_scatter(handle, pieces);
  ASSERT_EQ(failures.size(), 2u);
  // Each failure names the address of its own piece.
  EXPECT_EQ(failures[1].text, "ReadProcessMemory at 0x20: the process handle is closed (0x00000000)");
}

TEST_F(MemoryTest, FakeChangesBytesBeforeTheNthRead) {
  // Reads count from 1, so the first read still sees the old value and the second sees the new
  // one.
  game.put_u32(0x3000, 1).change_before_read(2, 0x3000, Bytes{2, 0, 0, 0});
  EXPECT_EQ(read_memory(handle, 0x3000, 4), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(read_memory(handle, 0x3000, 4), (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(game.reads_served(), 2u);
}

}  // namespace
}  // namespace velquor::process
