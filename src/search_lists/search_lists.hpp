#pragma once
// The search lists: one read-only snapshot of every player, staff member and club of the loaded
// save, built on the worker thread and shared by reference count with the pages and the best
// eleven, which never read game memory themselves. Each row keeps the values the pages filter and
// sort on and the record's image, so other catalogue fields can be read from the row alone.
//
// The build reads the game in batches, level by level (array elements, then records, then what
// they point to), with the seam's scatter read; its rows, their order, the elements it skips and
// the progress it reports are those of reading one element after the other.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::search_lists {

// Progress is reported after the row of every 5,000th element looked at.
inline constexpr std::uint64_t kProgressStep = 5000;
// The staff role-rating record: one level byte per staff role, in catalogue order.
inline constexpr std::size_t kRoleLevelCount = 15;
// The build's error when the save is not the same one at its end as at its start (the clubs
// array's first pointers changed, or could not be read at either end): lists built from a save
// that went away midway.
inline constexpr std::string_view kSaveGone =
    "o save foi fechado ou trocado no FM enquanto as listas eram lidas";
// The build's error when it was asked to stop before it was done.
inline constexpr std::string_view kStopped = "a leitura das listas foi interrompida";

struct PlayerRow {
  std::string name;  // empty when the player has none
  Bytes image;       // the record in its plain layout
  // The club reached through "owning_club"; only on the FM27_STEAM build.
  std::optional<std::uint32_t> owning_club_uid;
  // The current club, reached through "club"; absent when it is no club row, and on FM27 Game Pass.
  std::optional<std::uint32_t> club_uid;
  std::uint64_t address = 0;             // the array element
  std::uint64_t index = 0;               // position in the humans array
  std::uint64_t player_coach_extra = 0;  // the player-coach block left out of the image
  std::uint32_t uid = 0;
  std::uint16_t birth_year = 0;
  std::uint8_t ca = 0;
  std::uint8_t pa = 0;  // a negative potential (-1 to -200) reads 255 to 56
  friend bool operator==(const PlayerRow&, const PlayerRow&) = default;
};

struct StaffRow {
  std::string name;  // empty when the staff member has none
  Bytes image;       // the record in its plain layout
  std::optional<std::uint32_t> nation_uid;  // never filled here
  std::optional<std::uint32_t> club_uid;    // never filled here
  std::uint64_t address = 0;
  std::uint64_t index = 0;  // position in the staff array
  std::uint64_t role_ptr = 0;
  std::uint64_t human_manager_block = 0;  // non-zero for human-manager objects
  std::uint32_t uid = 0;
  std::uint16_t birth_year = 0;
  std::uint8_t ca = 0;
  std::uint8_t pa = 0;
  std::array<std::uint8_t, kRoleLevelCount> role_levels{};  // all 0 when unreadable
  friend bool operator==(const StaffRow&, const StaffRow&) = default;
};

struct ClubRow {
  std::string name;       // c_name, else c_full_name
  std::string full_name;  // empty when unreadable
  std::optional<std::uint32_t> transfer_budget;
  std::uint64_t address = 0;
  std::uint64_t index = 0;  // position in the clubs array
  std::uint32_t uid = 0;
  std::uint8_t gender = 0;
  friend bool operator==(const ClubRow&, const ClubRow&) = default;
};

// The clubs the user manages: the manager's club and every club reached through reserve teams.
struct ManagedClubs {
  std::string label;  // "{name} (UID {uid})" of the manager's club
  std::set<std::uint32_t> uids;
  friend bool operator==(const ManagedClubs&, const ManagedClubs&) = default;
};

struct SearchLists {
  std::vector<PlayerRow> players;
  std::vector<StaffRow> staff;
  std::vector<ClubRow> clubs;
  std::optional<ManagedClubs> managed_clubs;
  // Every club row's uid to its name; the later row wins on a repeated uid.
  std::unordered_map<std::uint32_t, std::string> club_names;
  friend bool operator==(const SearchLists&, const SearchLists&) = default;
};

// Never changed once built; the worker's reply and every page share one.
using SharedSearchLists = std::shared_ptr<const SearchLists>;

// One pointer array of the save as the save gate probed it.
struct ArraySnapshot {
  std::uint64_t begin = 0;
  std::uint64_t count = 0;
  friend bool operator==(const ArraySnapshot&, const ArraySnapshot&) = default;
};

// The save's three entity arrays (the begin pointers and counts of the accepted save's probe).
struct SaveArrays {
  ArraySnapshot humans;
  ArraySnapshot staff;
  ArraySnapshot clubs;
  friend bool operator==(const SaveArrays&, const SaveArrays&) = default;
};

// Receives (elements looked at so far, elements of all three arrays); the worker turns each call
// into Reply::LoadProgress. May be empty.
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Builds the lists of the save; the error text is what the worker sends as Reply::ListsFailed:
// "{key} missing" or "{key} no offset" for a catalogue field the build needs, kSaveGone, or a
// text for counts too large to hold, or kStopped once `stop` is requested (it is looked at between
// chunks of a few thousand elements). Unreadable elements and records are skipped.
Result<SharedSearchLists> build_search_lists(const game_identity::AttachedGame& game,
                                             const SaveArrays& arrays,
                                             const ProgressSink& progress,
                                             std::stop_token stop = {});

// The user's clubs, on the FM27_STEAM build with its recorded map only; none when any step fails.
std::optional<ManagedClubs> build_managed_clubs(const game_identity::AttachedGame& game,
                                                std::span<const ClubRow> clubs);

}  // namespace velquor::search_lists
