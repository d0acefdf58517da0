/*
 * Tests how game detection reports become JSON lines in a log file, with a copy on standard error.
 * A write cuts a long report, compares it with the last one for that process and, if it is new,
 * prints it and appends it to the file while holding a lock. DetectionLogTest replaces folder,
 * clock and standard error with members that tests change between writes, while SystemFolder works
 * on the real environment variables. The tests of failed saves share one pattern: block the save,
 * check the warning, remove the cause and write the same report again.
 */
#include "game_identity/detection_log.hpp"

// The tests of another process holding the lock and of the XDG folders are POSIX; the Windows
// forms are in windows_files_test.cpp.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/user_folders.hpp"
#include "fixture/temp_dir.hpp"
#include "game_identity/platform/files.hpp"

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;
using fixture::read_text_file;
using fixture::TempDir;
using fixture::write_text_file;

// A log on a folder of its own, with a fixed clock, its standard error kept in `err`.
class DetectionLogTest : public ::testing::Test {
 protected:
  // The callbacks capture this and read the members at each call, so a test can change the folder
  // or the clock after the log has been built.
  DetectionLogTest()
      : log_(DetectionLogEnv{
            .local_data_folder = [this]() -> std::optional<fs::path> {
              // Stands for a system that has no local data folder, which is a different failure
              // from a folder that cannot be created.
              if (!has_folder_) return std::nullopt;
              return base_;
            },
            .wall_clock = [this] { return now_ms_; },
            .write_stderr = [this](std::string_view text) { err_ += text; },
            .platform = "linux/x86_64",
        }) {}

  fs::path dir() const { return base_ / "ostrival" / "logs"; }
  fs::path log_file() const { return dir() / "game-detection.log"; }
  std::string log_text() const { return read_text_file(log_file()); }
  // Standard error since the last call.
  std::string take_err() { return std::exchange(err_, std::string()); }
  // The line the log should hold for this report at the fixture's starting time. A test that moves
  // the clock has to build its own line.
  std::string line(std::uint32_t pid, const std::string& report) const {
    return detection_log_line("linux/x86_64", pid, report, kNowSeconds);
  }

  static constexpr std::uint64_t kNowSeconds = 1'700'000'000;

  // Declared before base_, whose initial value is made from its path. The "local" folder is not
  // created here, so a first write has to make the whole path itself.
  TempDir temp_;
  fs::path base_ = temp_.path() / "local";
  bool has_folder_ = true;
  // The extra 999 ms show that the timestamp is cut to whole seconds: rounding would give
  // 1700000001 and no line would match.
  std::int64_t now_ms_ = static_cast<std::int64_t>(kNowSeconds) * 1000 + 999;
  std::string err_;
  DetectionLog log_;
};

// The newline belongs to the line, so expected file contents can be made by joining lines. The
// tests that match the start of a line depend on this key order.
TEST(DetectionLogLine, HoldsTheFiveKeysInOrder) {
  EXPECT_EQ(detection_log_line("linux/x86_64", 1234, "FM build detection: PID 1234\nresult: x\n",
                               1'700'000'000),
            "{\"editor_version\":\"0.5.0\",\"pid\":1234,\"platform\":\"linux/x86_64\","
            "\"report\":\"FM build detection: PID 1234\\nresult: x\\n\",\"timestamp\":1700000000}"
            "\n");
}

TEST(DetectionLogLine, EscapesAsJsonRequiresAndNoFurther) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Slashes, DEL and valid non-ASCII text stay as they are. Each byte that is not valid UTF-8
  // becomes its own U+FFFD, so the three bytes of a surrogate give three. The control character
  // case passes its length because the text starts with a NUL, which would otherwise end it.
  const Case cases[] = {
      {"plain text / with slash", "plain text / with slash"},
      {"\"quoted\" \\ back", "\\\"quoted\\\" \\\\ back"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {std::string("\0\x01\x0B\x1F", 4), "\\u0000\\u0001\\u000b\\u001f"},
      {"\x7F", "\x7F"},
      {"Jo\u00E3o M\u00FCller \u4E2D \U0001F600", "Jo\u00E3o M\u00FCller \u4E2D \U0001F600"},
      // Bytes that are not UTF-8 would make the log unreadable as UTF-8.
      {"a\xFF" "b", "a\uFFFDb"},
      {"\xC0\x80", "\uFFFD\uFFFD"},          // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xE2\x82", "\uFFFD\uFFFD"},          // cut short
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, "\"" + c.want + "\"") << c.want;
  }
}

TEST(DetectionLogTruncate, CutsLongReportsAtACharacterBoundary) {
  const std::size_t limit = kDetectionReportLimit;
  // The note comes on top of the kept bytes, so a cut report ends up longer than the limit. Its
  // total is the size before the cut.
  const auto note = [](std::size_t kept, std::size_t total) {
    return fmt::format("\n[report truncated: kept {} of {} bytes]", kept, total);
  };
  struct Case {
    const char* name;
    std::string report;
    std::size_t kept;  // 0: unchanged
  };
  // A character that would cross the limit is dropped whole. The four-byte one starts at limit - 2
  // and would end two bytes past the limit, so limit - 2 bytes are kept.
  const Case cases[] = {
      {"exactly the limit", std::string(limit, 'a'), 0},
      {"one byte over", std::string(limit + 1, 'a'), limit},
      {"a character starts at the limit", std::string(limit, 'a') + "\u00E9", limit},
      {"a two-byte character across the limit", std::string(limit - 1, 'a') + "\u00E9", limit - 1},
      {"a four-byte character across the limit",
       std::string(limit - 2, 'a') + "\U0001F600" + "tail", limit - 2},
  };
  for (const Case& c : cases) {
    const std::string got = truncate_detection_report(c.report);
    if (c.kept == 0) {
      EXPECT_EQ(got, c.report) << c.name;
    } else {
      EXPECT_EQ(got, c.report.substr(0, c.kept) + note(c.kept, c.report.size())) << c.name;
    }
  }
}

TEST_F(DetectionLogTest, WritesANewReportToStandardErrorAndTheLog) {
  log_.write(1234, "FM build detection: PID 1234\nresult: ok\n");
  // One newline is added after the report, which here already ends in one, hence the blank line.
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 1234):\nFM build detection: PID 1234\n"
                        "result: ok\n\n");
  EXPECT_EQ(log_text(), line(1234, "FM build detection: PID 1234\nresult: ok\n"));
  // The lock file is left in place after the write and stays empty.
  EXPECT_TRUE(fs::exists(dir() / "game-detection.lock"));
  EXPECT_EQ(fs::file_size(dir() / "game-detection.lock"), 0U);
}

TEST_F(DetectionLogTest, WritesOnlyReportsThatChanged) {
  log_.write(7, "first");
  log_.write(7, "first");
  log_.write(8, "first");  // another process
  log_.write(7, "second");
  log_.write(7, "first");  // differs from the last one written for 7
  // Only the last report of each process is remembered, so "first" appears twice for 7: "second"
  // came in between.
  EXPECT_EQ(log_text(), line(7, "first") + line(8, "first") + line(7, "second") + line(7, "first"));
  EXPECT_EQ(take_err().find("[ostrival] warning"), std::string::npos);

  // A long report is compared after its cut, so the same long report is written once.
  const std::string long_report(kDetectionReportLimit + 10, 'x');
  log_.write(9, long_report);
  // Drops the output of the first write, so that the next check sees the second one alone.
  take_err();
  log_.write(9, long_report);
  EXPECT_EQ(take_err(), "");
  EXPECT_TRUE(log_text().ends_with(line(9, truncate_detection_report(long_report))));
}

TEST_F(DetectionLogTest, TheSixtyFifthProcessPushesOutTheOldest) {
  // Fills the log's memory, which holds the last report of 64 processes. A process pushed out of
  // it loses nothing; its next report is just written again even if unchanged.
  for (std::uint32_t pid = 1; pid <= 64; ++pid) log_.write(pid, "same");
  log_.write(65, "same");
  take_err();
  log_.write(3, "same");  // still remembered
  EXPECT_EQ(take_err(), "");
  log_.write(1, "same");  // dropped by 65, so written again
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 1):\nsame\n");
  log_.write(2, "same");  // dropped when 1 came back
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 2):\nsame\n");
}

TEST_F(DetectionLogTest, RotatesOnlyWhenTheLineWouldPassTheLimit) {
  // With 524,000 bytes already in the file, a line of 288 makes 524,288 and still fits, while a
  // line of 300 makes 524,300 and rotates.
  const std::string filler(524'000, 'f');
  struct Case {
    std::uint32_t pid;
    std::size_t line_size;
    bool rotates;
  };
  for (const Case c : {Case{5, 300, true}, Case{6, 288, false}}) {
    SCOPED_TRACE(c.line_size);
    // Both cases start from the same two files, so nothing the first one rotated reaches the
    // second.
    fs::remove_all(dir());
    fs::create_directories(dir());
    write_text_file(log_file(), filler);
    write_text_file(dir() / "game-detection.log.1", "older");
    // Pads the report until its line has exactly the wanted size. This works because 'r' is never
    // escaped, so each one adds a single byte.
    const std::string report(c.line_size - line(c.pid, "").size(), 'r');
    ASSERT_EQ(line(c.pid, report).size(), c.line_size);
    log_.write(c.pid, report);
    if (c.rotates) {
      // The full log takes the place of the earlier .1 file, whose content is gone, and the new
      // line starts a fresh log.
      EXPECT_EQ(read_text_file(dir() / "game-detection.log.1"), filler);
      EXPECT_EQ(log_text(), line(c.pid, report));
    } else {
      EXPECT_EQ(read_text_file(dir() / "game-detection.log.1"), "older");
      EXPECT_EQ(log_text(), filler + line(c.pid, report));
    }
  }
}

#ifndef _WIN32
TEST_F(DetectionLogTest, ALockHeldByAnotherProcessSkipsTheWriteAndLosesNothing) {
  fs::create_directories(dir());
  const fs::path lock_path = dir() / "game-detection.lock";
  // The child reports through ready that it has the lock; the parent ends the hold by closing its
  // end of release.
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another editor process: take the lock, say so, hold it until told to stop.
    close(ready[0]);
    // If the child kept its copy of this write end, its read below would never see the end of the
    // pipe and it would hold the lock forever.
    close(release[1]);
    const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // _exit skips exit handlers and destructors, so the child cannot remove the parent's temporary
    // folder or report test results.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    while (read(release[0], &byte, 1) > 0) {
    }
    _exit(0);
  }
  // With this end closed, a child that dies before reporting makes the read below return 0 instead
  // of blocking.
  close(ready[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  // The child keeps the lock until release is closed further down, so a write that waited for the
  // lock would hang here.
  log_.write(42, "held");
  EXPECT_EQ(take_err(), fmt::format("[ostrival] game detection (pid 42):\nheld\n"
                                    "[ostrival] warning: could not write game detection log in {}: "
                                    "game detection log is locked by another editor process\n",
                                    dir().string()));
  EXPECT_FALSE(fs::exists(log_file()));

  close(release[1]);
  int status = 0;
  // Waiting for the child to exit makes sure its lock is gone before the second write.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);

  // The failed save forgot the report, so the same report is written once the lock is free.
  log_.write(42, "held");
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 42):\nheld\n");
  EXPECT_EQ(log_text(), line(42, "held"));
}
#endif  // _WIN32

TEST_F(DetectionLogTest, AFolderThatCannotBeMadeWarnsAndLosesNothing) {
  fs::create_directories(base_);
  // A plain file with the folder's name makes creating the log folder fail.
  write_text_file(base_ / "ostrival", "a file where the folder should be");
  log_.write(9, "report");
  const std::string err = take_err();
  // Only the start of the warning is fixed; the rest is the system's own error text.
  const std::string warning = fmt::format(
      "[ostrival] warning: could not write game detection log in {}: ", dir().string());
  ASSERT_NE(err.find(warning), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with(")\n")) << err;  // the system's text and its code

  fs::remove(base_ / "ostrival");
  log_.write(9, "report");
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 9):\nreport\n");
  EXPECT_EQ(log_text(), line(9, "report"));
}

TEST_F(DetectionLogTest, NoLocalDataFolderWarnsAndLosesNothing) {
  // The report still reaches standard error; only saving it fails.
  has_folder_ = false;
  log_.write(3, "report");
  EXPECT_EQ(take_err(), "[ostrival] game detection (pid 3):\nreport\n"
                        "[ostrival] warning: game detection report not saved: no local data "
                        "directory\n");
  has_folder_ = true;
  log_.write(3, "report");
  EXPECT_EQ(log_text(), line(3, "report"));
}

TEST_F(DetectionLogTest, TimestampIsWholeSecondsAndZeroBeforeTheEpoch) {
  log_.write(1, "now");
  // One millisecond before the epoch has no unsigned timestamp, so 0 is written.
  now_ms_ = -1;
  log_.write(2, "before");
  EXPECT_EQ(log_text(), line(1, "now") + detection_log_line("linux/x86_64", 2, "before", 0));
}

TEST_F(DetectionLogTest, CallsFromManyThreadsKeepEveryLineWhole) {
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 8; ++t) {
    // The callback appends to err_ without a lock of its own, so the log has to call it from one
    // thread at a time.
    threads.emplace_back([this, t] {
      // Each write has its own process number, such as 700 to 719 for the last thread, so none is
      // skipped as a repeat and 8 x 20 = 160 lines are due.
      for (std::uint32_t i = 0; i < 20; ++i) log_.write(t * 100 + i, fmt::format("report {}", i));
    });
  }
  for (auto& thread : threads) thread.join();
  const std::string text = log_text();
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    // The compared key text is 18 characters long. A line broken into by another would fail here
    // or change the count.
    EXPECT_TRUE(text.compare(at, 18, "{\"editor_version\":") == 0) << text.substr(at, end - at);
    at = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 160U);
}

#ifndef _WIN32
// The real environment: the folder from XDG_STATE_HOME or HOME, the platform that runs.
class SystemFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can unset
      // it again. The value is copied because later setenv calls may invalidate the pointer from
      // getenv.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Runs even after a fatal failure, so changed variables do not leak into later tests.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SystemFolder, StateHomeElseHomeLocalState) {
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_STATE_HOME", "/var/state-of-someone", 1);
  EXPECT_EQ(velquor::platform::user_state_folder(), fs::path("/var/state-of-someone"));
  setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
  EXPECT_EQ(velquor::platform::user_state_folder(), fs::path("/home/someone/.local/state"));
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(velquor::platform::user_state_folder(), fs::path("/home/someone/.local/state"));
}

TEST_F(SystemFolder, TheProcessLogWritesUnderStateHome) {
#if defined(__x86_64__)
  EXPECT_EQ(system_detection_log_env().platform, "linux/x86_64");
#endif
  TempDir temp;
  // Points the real process log at a temporary folder, so the test does not touch the user's own
  // log.
  setenv("XDG_STATE_HOME", temp.path().c_str(), 1);
  ::testing::internal::CaptureStderr();
  write_detection_log(4242, "end to end");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[ostrival] game detection (pid 4242):\nend to end\n");
  const std::string text = read_text_file(temp.path() / "ostrival" / "logs" / "game-detection.log");
  // Doubled braces are fmt's way to write a literal one. The text stops just before the timestamp,
  // the one part that is not known in advance.
  const std::string head = fmt::format(
      "{{\"editor_version\":\"0.5.0\",\"pid\":4242,\"platform\":\"{}\",\"report\":\"end to "
      "end\",\"timestamp\":",
      files::platform_name());
  ASSERT_TRUE(text.starts_with(head)) << text;
  // stoll stops at the closing brace after the digits.
  const auto seconds = std::stoll(text.substr(head.size()));
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The clock is read after the write, so the timestamp cannot be later; a minute is allowed for a
  // slow run.
  EXPECT_LE(seconds, now);
  EXPECT_GE(seconds, now - 60);
}
#endif  // _WIN32

}  // namespace
}  // namespace velquor::game_identity
