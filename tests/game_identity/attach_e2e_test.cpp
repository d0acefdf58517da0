// The pinned road end to end: synthetic games (real fm.exe processes) whose module files carry
// the version resource of their release and, steered, a recorded build's fingerprint are found,
// detected, fingerprinted, attached through the Linux backend and logged, as users with those
// builds meet it.

#ifdef __linux__

#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "address_map/session_summary.hpp"
#include "fixture/synthetic_game.hpp"
#include "game_identity/attach.hpp"
#include "game_identity/detection.hpp"
#include "game_identity/detection_env.hpp"
#include "game_identity/fingerprint.hpp"
#include "process/memory.hpp"

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;
using fixture::SyntheticGame;
using fixture::SyntheticGameOptions;
using fixture::SyntheticModule;

// Where a 2024 game's fm.exe image sits: below the synthetic game's own executable (also named
// fm.exe), so that it is the fm.exe module a snapshot finds first, as under Wine.
constexpr std::uint64_t kFm24ImageBase = 0x140000000;

std::string module_name(GameRelease release) {
  return release == GameRelease::Fm24 ? "fm.exe" : "game_plugin.dll";
}

std::string product_of(GameRelease release) {
  return fmt::format("Football Manager 20{}", release_label(release).substr(2));
}

// A game of the release installed in `install_folder`, its game module `file`. A 2024 game's
// module is a PE image named fm.exe, so its executable lives in a folder of its own.
SyntheticGameOptions game_options(GameRelease release, std::string install_folder, Bytes file) {
  SyntheticGameOptions options;
  options.install_folder = std::move(install_folder);
  if (release == GameRelease::Fm24) {
    options.executable_folder = "launcher";
    options.modules = {SyntheticModule{"fm.exe", std::move(file), kFm24ImageBase}};
  } else {
    options.modules = {SyntheticModule{"game_plugin.dll", std::move(file), std::nullopt}};
  }
  return options;
}

std::optional<AttachCandidate> candidate_of(const std::vector<AttachCandidate>& found,
                                            std::uint32_t pid) {
  const auto it = std::find_if(found.begin(), found.end(),
                               [pid](const AttachCandidate& c) { return c.pid == pid; });
  if (it == found.end()) return std::nullopt;
  return *it;
}

TEST(AttachEndToEnd, RunningGamesAreFoundDetectedAndAttachedAsTheirModuleFilesDecide) {
  struct Case {
    const char* label;
    GameRelease release;
    const char* install_folder;
    bool microsoft_game_config;  // beside fm.exe
    const char* steer_to;        // none: a fingerprint no build records
    const char* detected;        // display name of the detected build
    const char* build;           // the recorded build in use after attaching
    bool pinned;
    Storefront store;
  };
  const Case cases[] = {
      {"an Epic 2024 module detected as Steam", GameRelease::Fm24,
       "Steam/steamapps/common/Football Manager 2024", false, "FM24_EPIC", "FM24", "FM24_EPIC",
       true, Storefront::Epic},
      {"a 2027 module with the Game Pass fingerprint detected as Steam", GameRelease::Fm27,
       "Steam/steamapps/common/Football Manager 2027", false, "FM27_GAMEPASS", "FM27",
       "FM27_GAMEPASS", true, Storefront::GamePass},
      {"a 2026 Steam module", GameRelease::Fm26, "Steam/steamapps/common/Football Manager 2026",
       false, "FM26_STEAM", "FM26", "FM26_STEAM", true, Storefront::Steam},
      {"a 2027 module with a 2024 build's fingerprint", GameRelease::Fm27,
       "Steam/steamapps/common/Football Manager 2027", false, "FM24_STEAM", "FM27", "FM27_STEAM",
       false, Storefront::Steam},
      {"a 2026 Epic module that matches nothing", GameRelease::Fm26,
       "Epic Games/Football Manager 2026", false, nullptr, "FM26 Epic", "FM26_STEAM", false,
       Storefront::Epic},
      {"a 2024 Game Pass install known by its MicrosoftGame.config", GameRelease::Fm24,
       "Games/Football Manager 2024", true, nullptr, "FM24 Game Pass", "FM24_STEAM", false,
       Storefront::GamePass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DetectionEnv env;
    Bytes file = product_module(product_of(c.release));
    if (c.steer_to != nullptr) file = steered_to(std::move(file), c.steer_to);
    auto started = SyntheticGame::start(game_options(c.release, c.install_folder, file));
    ASSERT_TRUE(started) << started.error();
    SyntheticGame& game = *started;
    if (c.microsoft_game_config) env.write(game.folder() / "MicrosoftGame.config", Bytes{'<'});
    const fixture::LoadedModule& loaded = game.module(module_name(c.release));

    // Found among every running fm.exe (other tests may run theirs), with the detected build.
    const auto found = find_game_processes(process::default_process_api(), env.log());
    ASSERT_TRUE(found) << found.error();
    const auto candidate = candidate_of(*found, game.pid());
    ASSERT_TRUE(candidate) << "pid " << game.pid() << " was not found";
    EXPECT_EQ(display_name(candidate->build), c.detected);

    auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
    ASSERT_TRUE(attached) << attached.error();
    const AttachedGame& a = *attached;
    const RecordedBuild* build = recorded_build_named(c.build);
    EXPECT_EQ(a.build.recorded, build);
    EXPECT_EQ(a.build.addresses, build->addresses);
    EXPECT_EQ(a.pinned, c.pinned);
    EXPECT_EQ(a.status, c.pinned ? MapStatus::pinned() : MapStatus::awaiting_save());
    EXPECT_EQ(a.chosen, c.pinned ? std::optional<std::string>(c.build) : std::nullopt);
    EXPECT_EQ(a.store, c.store);
    EXPECT_EQ(a.build.store, c.store);
    EXPECT_EQ(a.release, c.release);
    EXPECT_EQ(a.module_fingerprint, fingerprint_of_bytes(file));
    EXPECT_EQ(a.module_path, loaded.path.string());
    EXPECT_EQ(a.module_base, loaded.base);
    EXPECT_EQ(a.module_end, loaded.base + loaded.size);
    EXPECT_EQ(a.pid, game.pid());
    EXPECT_EQ(process::read_memory(a.process, a.module_base, 2), (Bytes{'M', 'Z'}));

    // Logged: the detection report once (attaching detected the same), then the summary.
    const auto saved = env.saved_reports(game.pid());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].starts_with(fmt::format("FM build detection: PID {}\n", game.pid())));
    EXPECT_NE(saved[0].find(fmt::format("release: {}; source: PE ProductName\n",
                                        release_label(c.release))),
              std::string::npos)
        << saved[0];
    EXPECT_EQ(saved[1], address_map::build_summary(a));
  }
}

TEST(AttachEndToEnd, GameInItsOwnMountNamespaceIsDetectedAndAttachedThroughItsRoot) {
  DetectionEnv env;
  const Bytes file = steered_to(product_module("Football Manager 2027"), "FM27_GAMEPASS");
  SyntheticGameOptions options =
      game_options(GameRelease::Fm27, "Steam/steamapps/common/Football Manager 2027", file);
  options.container = true;
  auto started = SyntheticGame::start(std::move(options));
  if (!started) GTEST_SKIP() << "no mount namespace here: " << started.error();
  SyntheticGame& game = *started;
  env.write(game.folder() / "MicrosoftGame.config", Bytes{'<'});

  // The files are opened in the game's own view, and the storefront still reads the path.
  const std::string root = fmt::format("/proc/{}/root", game.pid());
  const auto detected = detect_game_build(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(detected) << detected.error();
  EXPECT_EQ(detected->recorded, recorded_build_named("FM27_GAMEPASS_27_1"));
  EXPECT_NE(env.saved_reports(game.pid()).at(0).find(fmt::format(
                "storefront hint: Game Pass; path={}; MicrosoftGame.config present=true\n",
                debug_text(root + game.executable().string()))),
            std::string::npos)
      << env.saved_reports(game.pid()).at(0);

  auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(attached) << attached.error();
  EXPECT_EQ(attached->module_path, root + game.module("game_plugin.dll").path.string());
  EXPECT_TRUE(attached->pinned);
  EXPECT_EQ(attached->chosen, "FM27_GAMEPASS");
  EXPECT_EQ(attached->store, Storefront::GamePass);
}

TEST(AttachEndToEnd, A2024ModuleNeverOverwritesTheGameExecutable) {
  const auto before = fs::file_size(fixture::synthetic_game_executable());
  SyntheticGameOptions options = game_options(GameRelease::Fm24, "Football Manager 2024",
                                              product_module("Football Manager 2024"));
  options.executable_folder.clear();  // fm.exe module and executable in one folder
  const auto started = SyntheticGame::start(std::move(options));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(),
            "module fm.exe would overwrite the executable; give it an executable_folder of its "
            "own");
  EXPECT_EQ(fs::file_size(fixture::synthetic_game_executable()), before);
}

// The game's module file replaced on disk while the game runs (an update installed under it):
// the running module is no longer the file, so nothing is read from the new file as if it were.
TEST(AttachEndToEnd, AModuleFileReplacedOnDiskIsSaidSoAndNeverFingerprinted) {
  DetectionEnv env;
  const Bytes file = steered_to(product_module("Football Manager 2027"), "FM27_GAMEPASS");
  auto started = SyntheticGame::start(
      game_options(GameRelease::Fm27, "Steam/steamapps/common/Football Manager 2027", file));
  ASSERT_TRUE(started) << started.error();
  SyntheticGame& game = *started;
  const fs::path module_path = game.module("game_plugin.dll").path;
  env.write(fs::path(module_path.string() + ".new"), product_module("Football Manager 2027"));
  fs::rename(module_path.string() + ".new", module_path);

  const auto module = process::find_module(process::default_process_api(), game.pid(), "game_plugin.dll");
  ASSERT_TRUE(module) << module.error();
  EXPECT_TRUE(module->file_replaced);
  EXPECT_EQ(module->path, module_path.string());

  const auto detected = detect_game_build(game.pid(), process::default_process_api(), env.log());
  const std::string report = env.saved_reports(game.pid()).at(0);
  EXPECT_NE(report.find("the file of game_plugin.dll was replaced on disk after the game "
                        "started; restart the game"),
            std::string::npos)
      << report;
  auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
  ASSERT_FALSE(attached);
  EXPECT_NE(attached.error().find("o arquivo game_plugin.dll foi trocado no disco depois que o "
                                  "jogo abriu: feche o jogo e abra-o de novo"),
            std::string::npos)
      << attached.error();
}

// The game also maps its module file as plain data, below the loaded image: the image is the
// module, as Toolhelp would list it.
TEST(AttachEndToEnd, ADataViewOfTheModuleFileIsNotTakenForTheImage) {
  DetectionEnv env;
  // A real module file is far larger than its header page; so is this one, with an overlay.
  Bytes padded = product_module("Football Manager 2027");
  padded.resize(padded.size() + 0x3000, 0);
  const Bytes file = steered_to(std::move(padded), "FM27_GAMEPASS");
  SyntheticGameOptions options =
      game_options(GameRelease::Fm27, "Steam/steamapps/common/Football Manager 2027", file);
  options.modules.front().base = 0x7E0000000000;
  options.mapped_files.push_back({"game_plugin.dll", file, 0x7D0000000000, 0, 0});
  auto started = SyntheticGame::start(std::move(options));
  ASSERT_TRUE(started) << started.error();
  SyntheticGame& game = *started;
  const auto module = process::find_module(process::default_process_api(), game.pid(), "game_plugin.dll");
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ(module->base, 0x7E0000000000u);
  auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(attached) << attached.error();
  EXPECT_EQ(attached->module_base, 0x7E0000000000u);
  EXPECT_TRUE(attached->pinned);
}

// The install folder hidden under an empty file system in a mount namespace the test and its game
// share: the game keeps running from its mapped module, whose file can no longer be opened.
class HiddenInstallFolder {
 public:
  static std::optional<std::string> enter_private_namespace() {
    if (::unshare(CLONE_NEWNS) != 0) return fmt::format("unshare: {}", std::strerror(errno));
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return fmt::format("mount /: {}", std::strerror(errno));
    }
    return std::nullopt;
  }
  explicit HiddenInstallFolder(fs::path folder) : folder_(std::move(folder)) {
    mounted_ = ::mount("velquor", folder_.c_str(), "tmpfs", 0, nullptr) == 0;
  }
  HiddenInstallFolder(const HiddenInstallFolder&) = delete;
  HiddenInstallFolder& operator=(const HiddenInstallFolder&) = delete;
  ~HiddenInstallFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST(AttachEndToEnd, UnreadableModuleFileStillAttachesUnpinned) {
  if (auto refused = HiddenInstallFolder::enter_private_namespace()) {
    GTEST_SKIP() << "no mount namespace of our own here: " << *refused;
  }
  DetectionEnv env;
  const Bytes file = steered_to(product_module("Football Manager 2027"), "FM27_GAMEPASS");
  auto started = SyntheticGame::start(
      game_options(GameRelease::Fm27, "Steam/steamapps/common/Football Manager 2027", file));
  ASSERT_TRUE(started) << started.error();
  SyntheticGame& game = *started;
  const std::string path = game.module("game_plugin.dll").path.string();
  const HiddenInstallFolder hidden(game.folder());
  if (!hidden.mounted()) GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
  ASSERT_FALSE(fs::exists(path));

  auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(attached) << attached.error();
  EXPECT_EQ(attached->module_path, path);
  EXPECT_EQ(attached->module_fingerprint, std::nullopt);
  EXPECT_FALSE(attached->pinned);
  EXPECT_EQ(attached->status, MapStatus::awaiting_save());
  EXPECT_EQ(attached->build.recorded, recorded_build_named("FM27_STEAM"));
  const std::string summary =
      "FM27 Steam; module hash: unavailable; pinned: false; candidates: FM27_STEAM, "
      "FM27_GAMEPASS_27_1, FM27_GAMEPASS; chosen: none; status: AwaitingSave";
  EXPECT_EQ(address_map::build_summary(*attached), summary);
  const auto saved = env.saved_reports(game.pid());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0].find("release: FM27; source: install-directory fallback\n"),
            std::string::npos)
      << saved[0];
  EXPECT_EQ(saved[1], fmt::format("{}\nmodule hash unavailable: cannot read {}: {}", summary,
                                  path, std::strerror(ENOENT)));
}

}  // namespace
}  // namespace velquor::game_identity

#endif  // __linux__
