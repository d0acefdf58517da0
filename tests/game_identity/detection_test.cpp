// Build detection on the fake process seam, with real module files (and install folders) on disk:
// the report line by line, the storefront from the install path and MicrosoftGame.config, the
// release from product names or from the install folder, and the failure texts.

#include "game_identity/detection.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "game_identity/detection_env.hpp"
#include "game_identity/pe_version.hpp"

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;
using fixture::FakeProcess;
using fixture::FakeProcessApi;

// The expected reports spell these values out as text, for example PID 4242 and base=0x140000000,
// so a change here also needs a change in the literals of the tests below.
constexpr std::uint32_t kPid = 4242;
constexpr std::uint64_t kExeBase = 0x140000000;
constexpr std::uint32_t kExeSize = 0x2000000;
constexpr std::uint64_t kPluginBase = 0x7FF600000000;
constexpr std::uint32_t kPluginSize = 0x11000;

// A game process whose fm.exe and game_plugin.dll, when given, are the files at these paths.
FakeProcess& add_game(FakeProcessApi& api, std::uint32_t pid,
                      const std::optional<std::string>& exe_path,
                      const std::optional<std::string>& plugin_path) {
  // The process is created before either path is looked at. Two empty optionals therefore still
  // leave a process in the snapshot, one without modules, which is the input for the "not found"
  // reports.
  FakeProcess& process = api.add_process(pid);
  if (exe_path) process.add_module("fm.exe", *exe_path, kExeBase, kExeSize);
  if (plugin_path) process.add_module("game_plugin.dll", *plugin_path, kPluginBase, kPluginSize);
  return process;
}

// The text an error of detect_game_build starts with, before its line feed and the report.
std::string error_head(const std::string& error) { return error.substr(0, error.find('\n')); }
// Skips the first line feed and keeps the rest. An error without a line feed comes back whole,
// because find gives npos and npos + 1 wraps to 0.
std::string error_report(const std::string& error) { return error.substr(error.find('\n') + 1); }

// GoogleTest builds a new fixture object for each test, so processes and saved reports do not
// carry over and several tests can use kPid. Within one test a process ID gathers its reports,
// which is why the loops below take a new ID for each case.
class DetectionTest : public ::testing::Test {
 protected:
  DetectionEnv env_;
  FakeProcessApi api_;
};

// Shows that the fixture's module files really hold what the detection tests rely on: the strings
// written into the resource come back from the image reader.
TEST(ModuleFiles, CarryTheirVersionStrings) {
  fixture::PeVersionResource version = fixture::version_resource("Football Manager 2026", "26.1.0",
                                                                 "26.1.0.1234");
  // The second table holds a ProductName and no versions. The lists are therefore gathered key by
  // key and may differ in length: here two product names, one product version and one file
  // version.
  version.tables.push_back({0x0407, 0x04E4, {{"ProductName", "Fußball Manager 26"}}});
  EXPECT_EQ(version_identity_from_image(module_file(version), "plugin"),
            (VersionIdentity{{"Football Manager 2026", "Fußball Manager 26"}, {"26.1.0"},
                             {"26.1.0.1234"}}));
}

// Follows a detection that succeeds and compares the complete report, so that an added, dropped or
// reordered line shows up at once.
TEST_F(DetectionTest, ReportsEveryStepOfASuccessfulDetection) {
  const fs::path folder = env_.root() / "Steam/steamapps/common/Football Manager 2026";
  // This module is written without version strings. The report must then show the read failure
  // under fm.exe and still go on to select the plugin, while the path of fm.exe serves as the
  // storefront hint.
  const fs::path exe = env_.write(folder / "fm.exe", module_file());
  const fs::path plugin = env_.write(
      folder / "game_plugin.dll",
      module_file(fixture::version_resource("Football Manager 2026", "26.1.0", "26.1.0.1234")));
  add_game(api_, kPid, exe.string(), plugin.string());

  const auto build = detect_game_build(kPid, api_, env_.log());
  ASSERT_TRUE(build) << build.error();
  // Release and store agree with a recorded build here, so the recorded build, the recognition and
  // the store must all tell the same story: FM26 on Steam.
  EXPECT_EQ(build->recorded, recorded_build_named("FM26_STEAM"));
  EXPECT_TRUE(build->recognition.is_recorded());
  EXPECT_EQ(build->store, Storefront::Steam);

  // Argument 0 is the path of fm.exe, used for its module line and for the storefront hint;
  // argument 2 is the plugin path, used for its module line and for the selection. The resource
  // error is taken from the reader itself, as it contains the path of a temporary folder.
  const std::string report = fmt::format(
      "FM build detection: PID 4242\n"
      "module fm.exe: path={0}, base=0x140000000, size=0x2000000\n"
      "  PE version resource unavailable: {1}\n"
      "module game_plugin.dll (optional): path={2}, base=0x7FF600000000, size=0x11000\n"
      "  ProductName: [\"Football Manager 2026\"]\n"
      "  ProductVersion: [\"26.1.0\"]\n"
      "  FileVersion: [\"26.1.0.1234\"]\n"
      "selected module: game_plugin.dll (optional) ({2})\n"
      "storefront hint: Steam; path={0}; MicrosoftGame.config present=false\n"
      "release: FM26; source: PE ProductName\n"
      "result: selected FM26 schema FM26_STEAM; layout compatibility still requires attachment "
      "validation\n",
      quoted(exe), read_version_identity(exe).error(), quoted(plugin));
  // The vector comparison checks two things at once: exactly one report was saved for this process
  // ID, and its text matches to the last line feed.
  EXPECT_EQ(env_.saved_reports(kPid), std::vector<std::string>{report});
  // The report already ends in a line feed and the log adds one more, so a blank line follows it
  // on the error stream.
  EXPECT_EQ(env_.take_err(), fmt::format("[ostrival] game detection (pid 4242):\n{}\n", report));
}

// Uses a path with backslashes and quotation marks to tell the two spellings apart: module lines
// show it escaped and in quotes, while the failure text shows it raw.
TEST_F(DetectionTest, FailureCarriesItsReportAndLogsIt) {
  // Neither file exists; the path names no release either.
  const std::string exe = "C:\\Games\\\"FM\"\\fm.exe";
  // Leaving out the plugin makes fm.exe the selected module, though its version resource cannot be
  // read.
  add_game(api_, kPid, exe, std::nullopt);
  // Taken from the same reader that detection uses, so the expected text follows whatever wording
  // the system gives for a file that cannot be opened.
  const std::string read_error = read_version_identity(exe).error();

  const auto build = detect_game_build(kPid, api_, env_.log());
  ASSERT_FALSE(build);
  // With no product name and no release in the path, both reasons are joined in one sentence:
  // first the path that was tried, then why the version resource did not help.
  const std::string failure = fmt::format(
      "cannot determine game version from module path: {}; version resource: {}", exe,
      read_error);
  // The read error appears raw below the module line and escaped inside Some(...). The word None
  // before it says that no identity was read at all, which differs from an identity that names no
  // release.
  const std::string report = fmt::format(
      "FM build detection: PID 4242\n"
      "module fm.exe: path=\"C:\\\\Games\\\\\\\"FM\\\"\\\\fm.exe\", base=0x140000000, "
      "size=0x2000000\n"
      "  PE version resource unavailable: {0}\n"
      "module game_plugin.dll (optional): discovery failed for this PID: game_plugin.dll not "
      "found in pid 4242\n"
      "selected module: fm.exe (\"C:\\\\Games\\\\\\\"FM\\\"\\\\fm.exe\")\n"
      "storefront hint: Steam; path=\"C:\\\\Games\\\\\\\"FM\\\"\\\\fm.exe\"; "
      "MicrosoftGame.config present=false\n"
      "PE identity unavailable or unsupported: None; resource error: Some({1})\n"
      "result: {2}\n",
      read_error, debug_text(read_error), failure);
  // A failure text is its reason, a line feed and then the whole report, which closes with the
  // same reason as its result. The saved file holds the report alone.
  EXPECT_EQ(build.error(), failure + "\n" + report);
  EXPECT_EQ(env_.saved_reports(kPid), std::vector<std::string>{report});
}

// Covers two ways of finding no module: a list that lacks both names, and a list that cannot be
// taken at all.
TEST_F(DetectionTest, NeitherModuleFound) {
  add_game(api_, kPid, std::nullopt, std::nullopt);
  // Process 7 exists, but taking its module snapshot fails. The reason in its report must then be
  // the system error and not "not found".
  api_.add_process(7).module_snapshot_error = fixture::access_denied();
  // The wording is compared literally, in Portuguese, and has no path in it because no module was
  // found that could supply one.
  const std::string failure =
      "não foi possível identificar o jogo: nem o módulo nem o executável foram encontrados";

  const auto build = detect_game_build(kPid, api_, env_.log());
  ASSERT_FALSE(build);
  // With nothing selected, the report goes straight from the two discovery lines to the result;
  // there are no selection, storefront or release lines in between.
  EXPECT_EQ(build.error(),
            failure +
                "\nFM build detection: PID 4242\n"
                "module fm.exe: discovery failed for this PID: fm.exe not found in pid 4242\n"
                "module game_plugin.dll (optional): discovery failed for this PID: "
                "game_plugin.dll not found in pid 4242\n"
                "result: " +
                failure + "\n");

  const auto refused = detect_game_build(7, api_, env_.log());
  ASSERT_FALSE(refused);
  // Only the fm.exe line is searched for, since the point is that the name of the failing call and
  // its error code reach the report.
  EXPECT_NE(refused.error().find("module fm.exe: discovery failed for this PID: "
                                 "CreateToolhelp32Snapshot (module): Operation not permitted "
                                 "(0x00000001)\n"),
            std::string::npos)
      << refused.error();
  // A process whose modules cannot be listed still leaves one saved report.
  EXPECT_EQ(env_.saved_reports(7).size(), 1u);
}

// Checks how folder names in the path of fm.exe decide the store, independently of the release,
// which is FM24 in each row.
TEST_F(DetectionTest, StorefrontFromTheInstallPath) {
  // Only fm.exe, as in 2024; its file does not exist, so its folder names the release.
  struct Case {
    // The path is only text given to the fake module, so Windows paths work on other systems too.
    std::string exe_path;
    Storefront store;
    // The recorded build need not belong to the detected store. The Game Pass rows expect
    // FM24_STEAM here, so store and recorded are checked apart.
    const char* recorded;
  };
  // Both kinds of slash separate folders and capitals do not matter, as "EPIC GAMES" shows. A
  // folder must match as a whole: "MyEpic Games" is not Epic. XboxGames wins over an Epic Games
  // folder in the same path, and a path with no known folder counts as Steam.
  const Case cases[] = {
      {"C:\\Program Files\\Epic Games\\Football Manager 2024\\fm.exe", Storefront::Epic,
       "FM24_EPIC"},
      {"D:/EPIC GAMES/Football Manager 2024/fm.exe", Storefront::Epic, "FM24_EPIC"},
      {"C:\\XboxGames\\Football Manager 2024\\Content\\fm.exe", Storefront::GamePass,
       "FM24_STEAM"},
      {"C:\\Program Files\\WindowsApps\\Football Manager 2024\\fm.exe", Storefront::GamePass,
       "FM24_STEAM"},
      {"C:\\XboxGames\\Epic Games\\Football Manager 2024\\fm.exe", Storefront::GamePass,
       "FM24_STEAM"},
      {"C:\\MyEpic Games\\Football Manager 2024\\fm.exe", Storefront::Steam, "FM24_STEAM"},
      {"/home/user/.steam/steam/steamapps/common/Football Manager 2024/fm.exe",
       Storefront::Steam, "FM24_STEAM"},
  };
  // Incremented before use, so the seven rows run as processes 101 to 107 and each finds only its
  // own report.
  std::uint32_t pid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe_path);
    add_game(api_, ++pid, c.exe_path, std::nullopt);
    const auto build = detect_game_build(pid, api_, env_.log());
    ASSERT_TRUE(build) << build.error();
    EXPECT_EQ(build->store, c.store);
    EXPECT_EQ(build->recorded, recorded_build_named(c.recorded));
    // Recognition may claim a recorded build only if that build is of the detected store. A Game
    // Pass row gets FM24_STEAM as its recorded build, so both sides are false there; for the Epic
    // and Steam rows both are true.
    EXPECT_EQ(build->recognition.is_recorded(), build->recorded->store == c.store);
    // The hint line quotes the path in escaped form, so a single backslash in the row is looked
    // for as two.
    const std::string line =
        fmt::format("storefront hint: {}; path={}; MicrosoftGame.config present=false\n",
                    store_label(c.store), debug_text(c.exe_path));
    // Asserted rather than expected, because the next checks index the first report and must not
    // run on an empty vector.
    ASSERT_EQ(env_.saved_reports(pid).size(), 1u);
    EXPECT_NE(env_.saved_reports(pid)[0].find(line), std::string::npos);
    EXPECT_NE(
        env_.saved_reports(pid)[0].find("release: FM24; source: install-directory fallback\n"),
        std::string::npos);
  }
}

// A MicrosoftGame.config file in the folder of fm.exe decides the store before the folder names
// do, so even an install under Epic Games becomes Game Pass.
TEST_F(DetectionTest, MicrosoftGameConfigBesideFmExeMakesItGamePass) {
  // Says where the name MicrosoftGame.config is created, and whether it is a file or a folder.
  enum class Config { Beside, FolderOfThatName, OneFolderUp };
  struct Case {
    const char* label;
    const char* folder;
    Config config;
    Storefront store;
  };
  // The last two rows keep the path that would otherwise mean Steam, so they would turn to Game
  // Pass if a folder of that name, or a file one level higher, were accepted.
  const Case cases[] = {
      {"config beside fm.exe under Epic Games", "Epic Games/Football Manager 2024", Config::Beside,
       Storefront::GamePass},
      {"config beside fm.exe under Steam", "steamapps/common/Football Manager 2024",
       Config::Beside, Storefront::GamePass},
      {"a folder of that name is no config", "steamapps/common/Football Manager 2024",
       Config::FolderOfThatName, Storefront::Steam},
      // Only the folder of fm.exe itself is looked at, not the install's root above it.
      {"config at the install root above fm.exe's folder",
       "steamapps/common/Football Manager 2024/bin", Config::OneFolderUp, Storefront::Steam},
  };
  std::uint32_t pid = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two rows share the same install folder. The process ID as a folder above it keeps the config
    // written for one row out of the next.
    const fs::path folder = env_.root() / std::to_string(++pid) / c.folder;
    // The product name settles the release from the file itself, which leaves the store as the
    // only thing that differs between the rows.
    const fs::path exe = env_.write(folder / "fm.exe", product_module("Football Manager 2024"));
    switch (c.config) {
      case Config::Beside:
        // The three bytes are not well-formed XML, yet Game Pass is expected: the presence of the
        // file counts, not its content.
        env_.write(folder / "MicrosoftGame.config", Bytes{'<', '/', '>'});
        break;
      case Config::FolderOfThatName:
        fs::create_directories(folder / "MicrosoftGame.config");
        break;
      case Config::OneFolderUp:
        // For this row folder ends in "bin", so the file lands in "Football Manager 2024", one
        // level above fm.exe.
        env_.write(folder.parent_path() / "MicrosoftGame.config", Bytes{'<', '/', '>'});
        break;
    }
    add_game(api_, pid, exe.string(), std::nullopt);
    const auto build = detect_game_build(pid, api_, env_.log());
    ASSERT_TRUE(build) << build.error();
    EXPECT_EQ(build->store, c.store);
    // The flag must read true only for a file right beside fm.exe; fmt writes the comparison's
    // result as "true" or "false".
    EXPECT_NE(env_.saved_reports(pid).at(0).find(fmt::format(
                  "storefront hint: {}; path={}; MicrosoftGame.config present={}\n",
                  store_label(c.store), quoted(exe), c.config == Config::Beside)),
              std::string::npos);
  }
}

#ifndef _WIN32  // a child process with a root folder of its own
// A module right under the root of the file system has the root as its folder: a config there
// makes the install Game Pass, and one in the editor's working directory never counts, nor does
// one beside a path without any folder. The root is a fresh folder made the root of a child.
TEST(StorefrontAtTheRoot, TheRootIsTheFolderOfAModuleRightUnderIt) {
  // chroot needs privileges that an ordinary test run lacks, so the test is skipped then instead
  // of failing.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a child a root folder of its own";
  // Becomes "/" for the child: fm.exe ends up as /fm.exe and the folder made below as /work.
  const fixture::TempDir root;
  fixture::write_bytes_file(root.path() / "fm.exe", product_module("Football Manager 2024"));
  fs::create_directories(root.path() / "work");
  // Made here so that this process removes its folder; in the child its log cannot be saved.
  DetectionEnv env;
  // Carries the result from the child to the parent. The child changes its root folder, which
  // cannot be undone for the test process, so the detection has to run there and report back as
  // text.
  int channel[2];
  ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit. Returning would run the destructors of the temporary
  // folders a second time and go on with the remaining tests inside the child.
  if (child == 0) {
    ::close(channel[0]);
    std::string out;
    // A failure is sent through the pipe as text, so the comparison in the parent shows the
    // reason.
    if (::chroot(root.path().c_str()) != 0) {
      out = fmt::format("chroot: {}", std::strerror(errno));
    } else {
      // Creates the given config files, runs one detection from the given working directory and
      // gives the store as text, or the error in its place. All paths are resolved inside the new
      // root.
      const auto store_of = [&](std::uint32_t pid, const std::string& path, const char* cwd,
                                std::initializer_list<const char*> configs) {
        for (const char* config : configs) fixture::write_bytes_file(config, Bytes{'<'});
        FakeProcessApi api;
        api.add_process(pid).add_module("fm.exe", path, kExeBase, kExeSize);
        std::string store = "chdir failed";
        // chroot alone does not move the working directory, so each run enters its own before
        // detecting; otherwise relative paths would still lead outside the new root.
        if (::chdir(cwd) == 0) {
          const auto build = detect_game_build(pid, api, env.log());
          store = build ? std::string(store_label(build->store)) : build.error();
        }
        // Each run removes its files again. C++ does not fix the order in which the three calls
        // below are evaluated, so none may leave a config behind for another.
        for (const char* config : configs) ::unlink(config);
        return store;
      };
      // The first run has the config in the root beside /fm.exe, the second only in the working
      // directory. The third names fm.exe without a folder while the config lies in the working
      // directory, and must not count it.
      out = fmt::format("{}; {}; {}", store_of(1, "/fm.exe", "/work", {"/MicrosoftGame.config"}),
                        store_of(2, "/fm.exe", "/work", {"/work/MicrosoftGame.config"}),
                        store_of(3, "fm.exe", "/", {"/MicrosoftGame.config"}));
    }
    (void)!::write(channel[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  // The parent has closed its own write end by now. With that end still open, read would never
  // report the end of the data and the loop would hang.
  std::string got;
  char chunk[512];
  // Reads until the end of the data, or an error, since one read may return only part of the text.
  // Draining the pipe before waiting also keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) {
    got.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // One comparison covers all three runs; a failed chroot, chdir or detection would appear here as
  // text in place of a store.
  EXPECT_EQ(got, "Game Pass; Steam; Steam");
}
#endif  // _WIN32

// Release and store come from different modules: the plugin is selected and gives the release,
// while fm.exe, if present, gives the store.
TEST_F(DetectionTest, PluginIsSelectedButTheStorefrontComesFromFmExe) {
  const std::string exe = "C:\\Program Files\\Epic Games\\FM\\fm.exe";
  const fs::path plugin =
      env_.write("XboxGames/Football Manager 2027/game_plugin.dll", product_module("FM 2027"));
  // The plugin names no release by product name: its own path decides, not fm.exe's.
  add_game(api_, kPid, exe, plugin.string());
  const auto build = detect_game_build(kPid, api_, env_.log());
  ASSERT_TRUE(build) << build.error();
  // FM27 comes from the plugin's folder and Epic from the path of fm.exe, although the plugin
  // itself lies under XboxGames.
  EXPECT_EQ(display_name(*build), "FM27 Epic");
  // No match of release and store is expected here: the recorded build is the Steam one, while the
  // detected store stays Epic.
  EXPECT_EQ(build->recorded, recorded_build_named("FM27_STEAM"));
  EXPECT_EQ(build_recognition_debug(build->recognition), "Detected(MatchesRecorded)");
  const std::string report = env_.saved_reports(kPid).at(0);
  EXPECT_NE(report.find(fmt::format("selected module: game_plugin.dll (optional) ({})\n",
                                    quoted(plugin))),
            std::string::npos);
  // Some(Ok(None)) reads from the outside in: an identity was read, its product names gave no
  // error, and they named no release. That is what allows the fallback to the folder.
  EXPECT_NE(report.find("PE identity unavailable or unsupported: Some(Ok(None)); resource error: "
                        "None\nrelease: FM27; source: install-directory fallback\n"),
            std::string::npos)
      << report;

  // Without fm.exe the plugin's own path is the hint.
  add_game(api_, 5, std::nullopt, plugin.string());
  // The same plugin, now alone, takes its store from its own XboxGames folder. It becomes Game
  // Pass and matches a recorded build of that store.
  const auto alone = detect_game_build(5, api_, env_.log());
  ASSERT_TRUE(alone) << alone.error();
  EXPECT_EQ(alone->store, Storefront::GamePass);
  EXPECT_EQ(alone->recorded, recorded_build_named("FM27_GAMEPASS_27_1"));
  EXPECT_TRUE(alone->recognition.is_recorded());
}

// Checks the order of the two sources: product names are asked first, and the folder is used only
// if they neither name a release nor give an error.
TEST_F(DetectionTest, ReleaseFromTheProductNameOrTheInstallFolder) {
  fixture::PeVersionResource conflicting = fixture::version_resource("Football Manager 2024");
  conflicting.tables.push_back({0x0407, 0x04E4, {{"ProductName", "Football Manager 26"}}});
  // The resource can be read but has only a FileVersion. The release must come from the folder, as
  // file versions are not used to find it.
  fixture::PeVersionResource versions_only = fixture::version_resource("", "", "24.0.0.1");
  struct Case {
    const char* label;
    const char* folder;
    Bytes file;
    std::optional<GameRelease> release;  // none: an error
    std::string outcome;  // the source, or the error's first line with {path} for the module path
  };
  // "football_manager-24" matches after normalising, and "Football Manager 2026/bin" shows that a
  // folder above the module's own also counts. The unsupported 2025 and the two conflicting names
  // stay errors, although their folders name a release that could be used.
  const Case cases[] = {
      {"blanks around the product name", "Games/FM", product_module("  Football Manager 2026  "),
       GameRelease::Fm26, "PE ProductName"},
      {"capitals and a short year", "Games/FM", product_module("FOOTBALL MANAGER 26"),
       GameRelease::Fm26, "PE ProductName"},
      {"no product name of the game", "Games/Football Manager 2027",
       product_module("Sports Interactive Launcher"), GameRelease::Fm27,
       "install-directory fallback"},
      {"only a file version", "Games/football_manager-24", module_file(versions_only),
       GameRelease::Fm24, "install-directory fallback"},
      {"no version resource", "Football Manager 2026/bin", module_file(), GameRelease::Fm26,
       "install-directory fallback"},
      {"an unsupported year is not overruled by the folder", "Games/Football Manager 2026",
       product_module("Football Manager 2025"), std::nullopt,
       "unsupported Football Manager product: Football Manager 2025 ({path})"},
      {"two releases named", "Games/Football Manager 2024", module_file(conflicting),
       std::nullopt, "conflicting Football Manager product names in version resource ({path})"},
      {"neither name nor folder", "Games/FM", product_module("Sports Interactive Launcher"),
       std::nullopt,
       "cannot determine game version from module path: {path}; version resource: no Football "
       "Manager product identity (product names: [\"Sports Interactive Launcher\"], product "
       "versions: [\"1.0.0\"], file versions: [\"1.0.0.0\"])"},
  };
  std::uint32_t pid = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path plugin =
        env_.write(fs::path(std::to_string(++pid)) / c.folder / "game_plugin.dll", c.file);
    add_game(api_, pid, std::nullopt, plugin.string());
    const auto build = detect_game_build(pid, api_, env_.log());
    // The text is known only at run time, hence fmt::runtime. Rows without {path} pass through
    // unchanged; a literal brace in a row would have to be doubled.
    const std::string outcome =
        fmt::format(fmt::runtime(c.outcome), fmt::arg("path", plugin.string()));
    if (c.release) {
      ASSERT_TRUE(build) << build.error();
      EXPECT_EQ(build->release(), *c.release);
      EXPECT_NE(env_.saved_reports(pid).at(0).find(fmt::format(
                    "release: {}; source: {}\n", release_label(*c.release), outcome)),
                std::string::npos);
    } else {
      ASSERT_FALSE(build);
      EXPECT_EQ(error_head(build.error()), outcome);
      // What follows the first line of the error must be the very report that was saved, and the
      // only one for this process.
      EXPECT_EQ(env_.saved_reports(pid), std::vector<std::string>{error_report(build.error())});
    }
  }
}

// The quotation marks in the product name show which lines escape it: inside Err("...") they get
// backslashes, while the result line keeps them raw and adds the module path.
TEST_F(DetectionTest, ProductNameErrorLineOfTheReport) {
  const fs::path plugin =
      env_.write("Games/game_plugin.dll", product_module("Football Manager \"2025\""));
  add_game(api_, kPid, std::nullopt, plugin.string());
  const auto build = detect_game_build(kPid, api_, env_.log());
  ASSERT_FALSE(build);
  EXPECT_NE(build.error().find("\nPE identity unavailable or unsupported: Some(Err(\"unsupported "
                               "Football Manager product: Football Manager \\\"2025\\\"\")); "
                               "resource error: None\nresult: unsupported Football Manager "
                               "product: Football Manager \"2025\" (" +
                               plugin.string() + ")\n"),
            std::string::npos)
      << build.error();
}

// Tests the decision on product names alone, without files or processes.
TEST(ReleaseFromProductNames, Cases) {
  struct Case {
    std::vector<std::string> names;
    // There are three outcomes: a release, no release (nullopt, so a caller may try elsewhere), or
    // an error that ends the search.
    Result<std::optional<GameRelease>> want;
  };
  const std::string conflict = "conflicting Football Manager product names in version resource";
  // An unsupported name is an error even after a supported one, and it is quoted with its original
  // blanks. The same release named twice is no conflict. "20266" is not cut down to 2026. The
  // U+3000 literal is split before "Football" because F is a hex digit and would be read into the
  // escape.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"Football Manager 2024"}, GameRelease::Fm24},
      {{"football manager 24"}, GameRelease::Fm24},
      {{"  Football Manager 2026\t"}, GameRelease::Fm26},
      {{"FOOTBALL MANAGER 26"}, GameRelease::Fm26},
      {{"\xE3\x80\x80" "Football Manager 2027\xC2\xA0"}, GameRelease::Fm27},  // U+3000, U+00A0
      {{"Football Manager 2024", "football manager 24"}, GameRelease::Fm24},
      {{"Sports Interactive", "Football Manager 2026"}, GameRelease::Fm26},
      {{"Football Manager"}, std::nullopt},  // 16 bytes: not a product name
      {{"Football Manager Touch"}, fail("unsupported Football Manager product: Football Manager "
                                        "Touch")},
      {{"Football Managers 2024"}, std::nullopt},
      {{"Football  Manager 2024"}, std::nullopt},
      {{" Football Manager 2025 "}, fail("unsupported Football Manager product:  Football Manager "
                                         "2025 ")},
      {{"Football Manager 2024", "Football Manager 26"}, fail(conflict)},
      {{"Football Manager 2027", "Football Manager 2025"},
       fail("unsupported Football Manager product: Football Manager 2025")},
      {{"Football Manager 2026 "}, GameRelease::Fm26},
      {{"Football Manager 20266"}, fail("unsupported Football Manager product: Football Manager "
                                        "20266")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.names, " | ")));
    EXPECT_EQ(release_from_product_names(c.names), c.want);
  }
}

TEST(NormaliseForMatch, DropsBlanksHyphensUnderscoresAndLowerCases) {
  // Literals are split after an escape if the next character is a hex digit: "\xA0" followed
  // directly by "2027" would be read as one escape that is too large. The results can also grow,
  // as the two bytes of U+0130 become three.
  const std::pair<std::string, std::string> cases[] = {
      {"Football Manager 2024", "footballmanager2024"},
      {"football_manager-24", "footballmanager24"},
      {"FOOTBALL\tMANAGER\xC2\xA0" "2027", "footballmanager2027"},  // U+00A0
      {"Football\xE2\x80\x83Manager\xE3\x80\x80" "26", "footballmanager26"},  // U+2003, U+3000
      {"\xC3\x89QUIPE \xC4\xB2", "\xC3\xA9quipe\xC4\xB3"},                   // ÉQUIPE Ĳ
      {"\xC4\xB0", "i\xCC\x87"},                                            // İ: two characters
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83"},             // ΣΑΣ, one at a time
      {"\xD0\x9C\xD0\xB5\xD0\xBD", "\xD0\xBC\xD0\xB5\xD0\xBD"},             // Мен
      {"\xEF\xBC\xA6\xEF\xBC\xAD", "\xEF\xBD\x86\xEF\xBD\x8D"},             // fullwidth FM
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                             // Deseret
      {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},
      {"a\xFF" "B", "a\xFF" "b"},  // a byte that is no UTF-8 stays
      {"", ""},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(normalise_for_match(text), want);
  }
}

// Processes are added as 30, 10 and 20, so a result in order of insertion would fail.
TEST_F(DetectionTest, FindGameProcessesKeepsTheDetectedInProcessIdOrder) {
  const fs::path fm26 = env_.write("a/game_plugin.dll", product_module("Football Manager 2026"));
  const fs::path fm24 = env_.write("b/fm.exe", product_module("Football Manager 2024"));
  add_game(api_, 30, std::nullopt, fm26.string());
  add_game(api_, 10, fm24.string(), std::nullopt);
  add_game(api_, 20, std::nullopt, std::nullopt);  // fails: dropped
  // A process of another name is no candidate, whatever modules it has.
  api_.add_process(40, "other.exe");

  const auto found = find_game_processes(api_, env_.log());
  ASSERT_TRUE(found) << found.error();
  // Must hold before the elements are indexed. Two of the four processes remain: 20 fails its
  // detection and 40 is not the game.
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0].pid, 10u);
  EXPECT_EQ((*found)[0].build.recorded, recorded_build_named("FM24_STEAM"));
  EXPECT_EQ((*found)[1].pid, 30u);
  EXPECT_EQ((*found)[1].build.recorded, recorded_build_named("FM26_STEAM"));
  // Every detection was logged, the failed one too.
  EXPECT_EQ(env_.saved_reports(20).size(), 1u);
}

// Goes through three kinds of failure: no game process at all, only processes that cannot be
// identified, and a process list that cannot be taken.
TEST_F(DetectionTest, FindGameProcessesFailures) {
  EXPECT_EQ(find_game_processes(api_, env_.log()), fail("O fm.exe não está aberto"));

  // Added in the order 20, 10 to show that the joined errors are sorted by process ID too. Process
  // 20 has no modules, and the path of process 10 names no release.
  add_game(api_, 20, std::nullopt, std::nullopt);
  add_game(api_, 10, "C:\\Games\\fm.exe", std::nullopt);
  const auto both = find_game_processes(api_, env_.log());
  ASSERT_FALSE(both);
  // The expected text comes from running each detection again, which gives the same error as
  // nothing has changed in between.
  EXPECT_EQ(both.error(), fmt::format("pid 10: {}\n\npid 20: {}",
                                      detect_game_build(10, api_, env_.log()).error(),
                                      detect_game_build(20, api_, env_.log()).error()));

  // Both processes are still registered, but the snapshot error must come first, and it stands
  // alone without a process ID.
  api_.process_snapshot_error = fixture::access_denied();
  EXPECT_EQ(find_game_processes(api_, env_.log()),
            fail("CreateToolhelp32Snapshot: Operation not permitted (0x00000001)"));
}

}  // namespace
}  // namespace velquor::game_identity
