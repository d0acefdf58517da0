// The road Proton users take: the Windows synthetic game runs under Wine, its plugin file carries
// the 2027 release's version resource and, steered, a Game Pass build's fingerprint, and the Linux
// editor finds, detects and attaches it through the Linux backend.

#ifdef __linux__

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "fixture/synthetic_game.hpp"
#include "fixture/windows/wine_game.hpp"
#include "game_identity/attach.hpp"
#include "game_identity/detection.hpp"
#include "game_identity/detection_env.hpp"
#include "game_identity/fingerprint.hpp"
#include "process/memory.hpp"

namespace velquor::game_identity {
namespace {

// Wine's loader puts the plugin at its ImageBase.
constexpr std::uint64_t kPluginBase = 0x7E0000000000;

TEST(WineAttach, TheGameRunByWineIsFoundDetectedAndPinnedByItsPluginFile) {
  const auto wine = fixture::wine_game();
  if (!wine) GTEST_SKIP() << wine.error();
  const fixture::WineSession session(*wine);
  const auto started_wine = fixture::start_wine(*wine);
  ASSERT_TRUE(started_wine) << started_wine.error();

  DetectionEnv env;
  fixture::PeModuleSpec spec = fixture::game_module_spec();
  spec.image_base = kPluginBase;
  spec.version = fixture::version_resource("Football Manager 2027");
  const Bytes file = steered_to(fixture::build_pe_module(spec), "FM27_GAMEPASS");
  fixture::SyntheticGameOptions options;
  options.install_folder = "Steam/steamapps/common/Football Manager 2027";
  options.modules = {fixture::SyntheticModule{"game_plugin.dll", file, kPluginBase}};
  auto started = fixture::SyntheticGame::start(fixture::under_wine(*wine, std::move(options)));
  ASSERT_TRUE(started) << started.error();
  fixture::SyntheticGame& game = *started;
  const std::string plugin_path = (game.folder() / "game_plugin.dll").string();

  // Detection reads the plugin's version resource through the path Wine mapped, and the Steam
  // install path decides the storefront (other tests may run fm.exe processes of their own).
  const auto found = find_game_processes(process::default_process_api(), env.log());
  ASSERT_TRUE(found) << found.error();
  const auto it = std::find_if(found->begin(), found->end(),
                               [&](const AttachCandidate& c) { return c.pid == game.pid(); });
  ASSERT_NE(it, found->end()) << "pid " << game.pid() << " was not found";
  EXPECT_EQ(display_name(it->build), "FM27");
  EXPECT_EQ(it->build.recorded, recorded_build_named("FM27_STEAM"));

  const auto detected = detect_game_build(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(detected) << detected.error();
  EXPECT_EQ(*detected, it->build);

  // The fingerprint of the plugin file pins the Game Pass build over the detected Steam map.
  auto attached = attach_game(game.pid(), process::default_process_api(), env.log());
  ASSERT_TRUE(attached) << attached.error();
  const AttachedGame& a = *attached;
  const RecordedBuild* pinned = recorded_build_named("FM27_GAMEPASS");
  EXPECT_TRUE(a.pinned);
  EXPECT_EQ(a.status, MapStatus::pinned());
  EXPECT_EQ(a.chosen, std::optional<std::string>("FM27_GAMEPASS"));
  EXPECT_EQ(a.build.recorded, pinned);
  EXPECT_EQ(a.build.addresses, pinned->addresses);
  EXPECT_EQ(a.build.store, Storefront::GamePass);
  EXPECT_EQ(a.release, GameRelease::Fm27);
  EXPECT_EQ(a.module_fingerprint, pinned->module_fingerprint);
  EXPECT_EQ(a.module_path, plugin_path);
  const fixture::LoadedModule& loaded = game.module("game_plugin.dll");
  EXPECT_EQ(a.module_base, kPluginBase);
  EXPECT_EQ(a.module_end, kPluginBase + loaded.size);
  EXPECT_EQ(process::read_memory(a.process, a.module_base, 2), (Bytes{'M', 'Z'}));

  const auto saved = env.saved_reports(game.pid());
  ASSERT_FALSE(saved.empty());
  EXPECT_NE(saved[0].find(fmt::format("selected module: game_plugin.dll (optional) ({})\n",
                                      debug_text(plugin_path))),
            std::string::npos)
      << saved[0];
  EXPECT_NE(saved[0].find("release: FM27; source: PE ProductName\n"), std::string::npos)
      << saved[0];

  EXPECT_EQ(game.close_and_wait(), 0);
}

}  // namespace
}  // namespace velquor::game_identity

#endif  // __linux__
