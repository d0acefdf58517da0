// The Windows file layer (LockFileEx, MoveFileExW, DeleteFileW) and the known folder LocalAppData
// on real files, and the detection log on top of them.

#ifdef _WIN32

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture/temp_dir.hpp"
#include "core/platform/user_folders.hpp"
#include "game_identity/detection_log.hpp"
#include "game_identity/platform/files.hpp"

namespace velquor::game_identity::files {
namespace {

namespace fs = std::filesystem;
using fixture::read_text_file;
using fixture::TempDir;
using fixture::write_text_file;

// Win32 codes the system gives for these failures.
constexpr std::uint32_t kFileNotFound = 2;

// Asks the system for the real per-user folder, so the account running the test must have one on
// disk; the log test further down injects a temp folder instead.
TEST(WindowsFiles, PlatformAndLocalDataFolder) {
  EXPECT_EQ(platform_name(), "windows/x86_64");
  const auto folder = velquor::platform::user_state_folder();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_absolute()) << folder->string();
  EXPECT_TRUE(fs::is_directory(*folder)) << folder->string();
}

// The suffix is the HRESULT form of a Win32 code: 0x80070000 plus the code, so 2 gives 0x80070002.
TEST(WindowsFiles, ErrorTextsCarryTheHresult) {
  const std::string not_found = os_error_text(kFileNotFound);
  EXPECT_TRUE(not_found.ends_with(" (0x80070002)")) << not_found;
  // The suffix with its leading space is 13 characters, so a longer text proves that a message
  // stands before it.
  EXPECT_GT(not_found.size(), 13u);
  // Code 0 stays 0 instead of gaining the 0x8007 prefix, and the text is the bare code with no
  // message or leading space.
  EXPECT_EQ(os_error_text(0), "(0x00000000)");
}

TEST(WindowsFiles, CreatesFoldersAndTheirParents) {
  TempDir temp;
  const fs::path deep = temp.path() / "ostrival" / "logs";
  ASSERT_TRUE(create_folders(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(create_folders(deep)) << "an existing folder is fine";
  write_text_file(temp.path() / "file", "x");
  // A regular file stands where a parent folder is needed, so creation has to fail and carry the
  // system's error text.
  const auto blocked = create_folders(temp.path() / "file" / "below");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().text.ends_with(")")) << blocked.error().text;
}

TEST(WindowsFiles, AnExclusiveLockIsHeldAgainstEveryOtherHandle) {
  TempDir temp;
  const fs::path path = temp.path() / "game-detection.lock";
  auto first = open_lock_file(path);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(try_lock_exclusive(*first));
  // Another editor holds its own handle; the lock belongs to the handle, not the process.
  auto second = open_lock_file(path);
  ASSERT_TRUE(second) << second.error().text << ": the share mode must let a second editor open it";
  const auto refused = try_lock_exclusive(*second);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::LockHeld);
  // Closing the handle is what gives up the lock; the second handle, refused a moment ago, can
  // then take it without being reopened.
  first->close();
  EXPECT_TRUE(try_lock_exclusive(*second));
  // The lock file can be deleted while it is open (share mode delete).
  EXPECT_TRUE(remove_file(path));
}

TEST(WindowsFiles, SizesRemovalsAndReplacingRenames) {
  TempDir temp;
  const fs::path log = temp.path() / "game-detection.log";
  const fs::path old = temp.path() / "game-detection.log.1";
  // The files:: qualifier matters: with an fs::path argument, an unqualified call would also
  // consider std::filesystem::file_size.
  EXPECT_EQ(files::file_size(log).error().kind, ErrorKind::NotFound);
  EXPECT_EQ(remove_file(log).error().kind, ErrorKind::NotFound);
  // Here the parent folder is missing too, which Windows reports with a different code than a
  // missing file; both must map to NotFound.
  EXPECT_EQ(files::file_size(temp.path() / "no" / "such").error().kind, ErrorKind::NotFound);

  auto appended = open_for_append(log);
  ASSERT_TRUE(appended) << appended.error().text;
  ASSERT_TRUE(write_all(*appended, "one\n"));
  appended->close();
  appended = open_for_append(log);
  ASSERT_TRUE(appended);
  ASSERT_TRUE(write_all(*appended, "two\n"));
  appended->close();
  EXPECT_EQ(read_text_file(log), "one\ntwo\n");
  // Two writes of 4 bytes each: the newline is stored as one byte, not expanded to CR LF.
  EXPECT_EQ(files::file_size(log), 8u);

  // The target must already exist, so that the rename is shown to replace it.
  write_text_file(old, "older");
  ASSERT_TRUE(replace_file(log, old));
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(read_text_file(old), "one\ntwo\n");
  ASSERT_TRUE(remove_file(old));
  EXPECT_FALSE(fs::exists(old));
}

TEST(WindowsFiles, TheDetectionLogSkipsItsWriteWhileAnotherEditorHoldsTheLock) {
  TempDir temp;
  std::string err;
  // The lambdas capture temp and err by reference, so both must outlive the log.
  DetectionLog log(DetectionLogEnv{
      .local_data_folder = [&]() -> std::optional<fs::path> { return temp.path(); },
      .wall_clock = [] { return std::int64_t{1'700'000'000'000}; },
      .write_stderr = [&](std::string_view text) { err += text; },
      .platform = std::string(platform_name()),
  });
  const fs::path dir = temp.path() / "ostrival" / "logs";
  // The test creates the folder itself because the lock has to be held before the log's first
  // write.
  ASSERT_TRUE(create_folders(dir));
  auto other = open_lock_file(dir / "game-detection.lock");
  ASSERT_TRUE(other);
  ASSERT_TRUE(try_lock_exclusive(*other));

  log.write(42, "held");
  // The report still reaches stderr when the file can't be written; the warning follows it.
  EXPECT_EQ(err, fmt::format("[ostrival] game detection (pid 42):\nheld\n"
                             "[ostrival] warning: could not write game detection log in {}: "
                             "game detection log is locked by another editor process\n",
                             dir.string()));
  EXPECT_FALSE(fs::exists(dir / "game-detection.log"));

  other->close();
  err.clear();
  log.write(42, "held");
  EXPECT_EQ(err, "[ostrival] game detection (pid 42):\nheld\n");
  // Exactly one line: the refused write was dropped, not queued. The clock's 1,700,000,000,000
  // milliseconds become 1,700,000,000 seconds.
  EXPECT_EQ(read_text_file(dir / "game-detection.log"),
            detection_log_line("windows/x86_64", 42, "held", 1'700'000'000));
}

}  // namespace
}  // namespace velquor::game_identity::files

#endif  // _WIN32
