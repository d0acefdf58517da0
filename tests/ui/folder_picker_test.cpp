// The zenity folder picker, with stand-in programs in place of zenity.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixture/temp_dir.hpp"
#include "ui/platform/zenity_folder_picker.hpp"

namespace velquor::ui {
namespace {

// Writes an executable shell script and returns its path. The stream is a temporary, closed at the
// end of its statement, so the script is complete and no longer open for writing when a picker
// runs it.
std::string stand_in(const fixture::TempDir& dir, const std::string& name,
                     const std::string& body) {
  const auto path = dir.path() / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

// Polls up to 500 times with 10 ms pauses, about five seconds, so a picker that never answers
// fails the test instead of hanging it.
std::optional<FolderChoice> wait_for(FolderPicker& picker) {
  for (int i = 0; i < 500; ++i) {
    if (auto answer = picker.poll()) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(ZenityPicker, TheChosenFolderComesBackAsTextWithItsArgumentsPassedAsIs) {
  fixture::TempDir dir("velquor-picker");
  // Answers only to exactly the two expected arguments; a folder name a shell would expand.
  const auto program = stand_in(dir, "zenity",
                                "[ \"$#\" = 2 ] && [ \"$1\" = --file-selection ] && "
                                "[ \"$2\" = --directory ] || exit 9\n"
                                "printf '%s\\n' '/home/u/Rostos $(rm -rf x) & ção'");
  ZenityFolderPicker picker(program);
  EXPECT_FALSE(picker.poll());
  ASSERT_TRUE(picker.start());
  EXPECT_FALSE(picker.start());  // one dialog at a time
  const auto answer = wait_for(picker);
  ASSERT_TRUE(answer);
  // The single quotes inside the script keep its own shell from expanding the name, so these exact
  // bytes reach the picker. Only the newline that ends the output is dropped.
  EXPECT_EQ(answer->folder, "/home/u/Rostos $(rm -rf x) & ção");
  EXPECT_FALSE(picker.is_open());
  EXPECT_FALSE(picker.poll());  // given once
}

TEST(ZenityPicker, CancelMissingProgramFailureAndBrokenBytes) {
  fixture::TempDir dir("velquor-picker");
  struct Case {
    std::string program;
    std::optional<std::string> folder;
    std::string status;
  };
  // Exit code 1 and a success without output both count as a cancel, while code 4 is named in the
  // status. In the last case octal 351 is a lone byte that isn't valid UTF-8, so U+FFFD takes its
  // place; the expected literal is split because the "d" would otherwise join the hex escape.
  const Case cases[] = {
      {stand_in(dir, "cancel", "exit 1"), std::nullopt, kFolderPickCancelled},
      {stand_in(dir, "empty", "exit 0"), std::nullopt, kFolderPickCancelled},
      {(dir.path() / "not-installed").string(), std::nullopt, kFolderPickerMissing},
      {"velquor-no-such-zenity", std::nullopt, kFolderPickerMissing},
      {stand_in(dir, "crash", "exit 4"), std::nullopt,
       "O seletor de pastas terminou com o código 4."},
      {stand_in(dir, "latin1", "printf '/m\\351dia\\n'"),
       "/m\xEF\xBF\xBD"
       "dia",
       ""},
  };
  for (const auto& c : cases) {
    ZenityFolderPicker picker(c.program);
    // Starting succeeds even for a program that doesn't exist; that failure arrives later as the
    // status of a normal answer.
    ASSERT_TRUE(picker.start()) << c.program;
    const auto answer = wait_for(picker);
    ASSERT_TRUE(answer) << c.program;
    EXPECT_EQ(answer->folder, c.folder) << c.program;
    EXPECT_EQ(answer->status, c.status) << c.program;
  }
}

TEST(ZenityPicker, AnOpenDialogIsEndedWithThePicker) {
  fixture::TempDir dir("velquor-picker");
  const auto marker = dir.path() / "still-running";
  const auto program = stand_in(dir, "slow", "sleep 5; touch '" + marker.string() + "'");
  {
    ZenityFolderPicker picker(program);
    ASSERT_TRUE(picker.start());
    EXPECT_FALSE(picker.poll());
    EXPECT_TRUE(picker.is_open());
  }
  // The script creates the marker only after its five-second sleep, so finding it here would mean
  // the picker's destructor had waited for the script to run to its end.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace velquor::ui

#include "ui/fake_folder_picker.hpp"

namespace velquor::ui {
namespace {

// A poll before the start neither answers nor uses up a scripted count, so "/faces" comes on the
// third poll after it. The second dialog has no script left and cancels on its first poll. The
// refused start isn't counted, which leaves two.
TEST(FakeFolderPicker, KeepsThePortsContract) {
  headless::FakeFolderPicker picker;
  picker.script(FolderChoice{"/faces", ""}, 3);
  EXPECT_FALSE(picker.poll());
  ASSERT_TRUE(picker.start());
  EXPECT_FALSE(picker.start());
  EXPECT_FALSE(picker.poll());
  EXPECT_FALSE(picker.poll());
  EXPECT_EQ(picker.poll()->folder, "/faces");
  EXPECT_FALSE(picker.poll());
  ASSERT_TRUE(picker.start());
  EXPECT_EQ(picker.poll()->status, kFolderPickCancelled);
  EXPECT_EQ(picker.started(), 2);
}

}  // namespace
}  // namespace velquor::ui
