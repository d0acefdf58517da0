// Feeds arbitrary bytes to the record loaders as game memory. The first byte picks the release
// and which object classes the module marks; the rest is one block of memory in which every
// loader starts at the first byte. Pointers the input holds into the block are followed, so the
// fuzzer reaches sub-records, names and detail lists. Any fault stops it; loaders must only
// ever degrade or fail with a text.

#include <array>
#include <cstddef>
#include <cstdint>

#include "club/club_loader.hpp"
#include "fixture/fake_process.hpp"
#include "player/player_loader.hpp"
#include "game_identity/builds.hpp"
#include "staff/staff_loader.hpp"

namespace {

using namespace velquor;

constexpr std::uint64_t kModuleBase = 0x140000000;
constexpr std::uint64_t kModuleSize = 0x6000000;
constexpr std::uint64_t kHeap = 0x20000000;
constexpr std::uint32_t kPid = 4242;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::array<const char*, 6> kBuilds{"FM24_STEAM", "FM24_EPIC",          "FM26_STEAM",
                                                  "FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"};
  const game_identity::RecordedBuild* recorded =
      game_identity::recorded_build_named(kBuilds[data[0] % 6]);
  const ByteView memory(data + 1, size - 1);

  fixture::FakeProcessApi api;
  fixture::FakeProcess& game_process = api.add_process(kPid);
  game_process.add_module(
      recorded->game == game_identity::GameRelease::Fm24 ? "fm.exe" : "game_plugin.dll",
      "/games/fm/module", kModuleBase, static_cast<std::uint32_t>(kModuleSize));
  if (!memory.empty()) game_process.put(kHeap, memory);
  const game_identity::AttachedGame game = fixture::attach_fake_game(
      api, kPid, kModuleBase, kModuleSize, game_identity::game_build_of(*recorded));

  (void)player::load_player_profile(game, kHeap, 0);
  (void)staff::load_staff_profile(game, kHeap, 0);
  (void)staff::build_staff_profile(game, kHeap);
  (void)club::load_club_profile(game, kHeap, 0);
  return 0;
}
