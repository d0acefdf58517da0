#pragma once
// The six sampled checks that judge the map installed in the attached game on the loaded save:
// players, staff, clubs, club finance, contracts and stadium. Records are read with the editor's
// own loaders, so a map that passes can really be read. Nothing here fails: every read or
// sampling error becomes the detail of its check or a failing sample. Worker thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "fields/schema.hpp"
#include "game_identity/attached_game.hpp"
#include "address_map/layout_check.hpp"

namespace velquor::address_map {

// Sample caps of the checks.
inline constexpr std::uint64_t kPlayerSampleCap = 256;
inline constexpr std::uint64_t kStaffSampleCap = 128;
inline constexpr std::uint64_t kClubSampleCap = 128;
inline constexpr std::uint64_t kFinanceVisitCap = 4'096;

// What the checks take of a loaded player.
struct PlayerView {
  std::optional<std::string> name;
  Bytes record;  // plain layout
  std::optional<std::uint64_t> contract_address;
  std::optional<Bytes> contract;
};

// What the checks take of a staff record.
struct StaffView {
  std::optional<std::string> name;
  Bytes record;  // plain layout
};

// What the checks take of a loaded club.
struct ClubNames {
  std::optional<std::string> full_name;
  std::optional<std::string> name;
};

// The record readers the checks sample with; the editor's own loaders unless a test says
// otherwise. Each gets the element's address and its slot in the array.
struct LayoutRecordReaders {
  std::function<Result<PlayerView>(const game_identity::AttachedGame&, std::uint64_t address,
                                   std::uint64_t index)>
      load_player;
  std::function<Result<StaffView>(const game_identity::AttachedGame&, std::uint64_t address,
                                  std::uint64_t index)>
      read_staff;
  std::function<Result<ClubNames>(const game_identity::AttachedGame&, std::uint64_t address,
                                  std::uint64_t index)>
      load_club;
};

// The loaders the editor uses for its pages.
const LayoutRecordReaders& editor_record_readers();

// The player sample of a loaded player: display name, p_uid, the year of p_dob, p_ca, and p_pa
// when the catalogue gives it as a 16-bit value. The scan judges its candidates the same way.
PlayerSample player_sample_of(const PlayerView& player, const fields::ReleaseSchema& schema);

// The contract verdict of a loaded player: none when the player has no contract pointer (or the
// release maps none), else whether the contract can be read and its expiry is a plausible date.
std::optional<bool> contract_verdict(const PlayerView& player, const fields::ReleaseSchema& schema);

// The six checks in their fixed order.
std::vector<game_identity::LayoutCheck> run_layout_checks(
    const game_identity::AttachedGame& game,
    const LayoutRecordReaders& readers = editor_record_readers());

}  // namespace velquor::address_map
