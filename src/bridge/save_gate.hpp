#pragma once
// The save gate's view of a save: a cheap snapshot of the three entity arrays under the attached
// game's map, the tests the worker makes on it, and the text of the notice sent when no save shows
// up for a while.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/messages.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/builds.hpp"

namespace velquor::bridge {

// One entity array: its first element's address and its element count; (0, 0) when unreadable.
using search_lists::ArraySnapshot;

struct SaveProbe {
  // The first min(clubs count, 8) club pointers in array order; empty when unreadable. Two saves
  // are told apart by it.
  std::vector<std::uint64_t> club_sample;
  ArraySnapshot humans;
  ArraySnapshot staff;
  ArraySnapshot clubs;

  SaveCounts counts() const { return SaveCounts{humans.count, staff.count, clubs.count}; }
  search_lists::SaveArrays arrays() const { return {humans, staff, clubs}; }
  friend bool operator==(const SaveProbe&, const SaveProbe&) = default;
};

// Club pointers kept in a probe's sample.
inline constexpr std::uint64_t kClubSampleSize = 8;

// The snapshot under the game's installed map. Never fails: unreadable parts stay empty.
SaveProbe probe_save(const game_identity::AttachedGame& game);

// Begin pointers in 0x10000..0x7FFFFFFFFFFF, a non-empty sample of plausible pointers, and counts
// of a real save (humans and staff 1,000..2,000,000, clubs 100..200,000).
bool is_plausible(const SaveProbe& probe);

// The same save: equal club samples.
bool shows_same_save(const SaveProbe& a, const SaveProbe& b);

// A save is accepted and a fresh probe, taken now, is plausible and shows the same save.
bool save_confirmed(const game_identity::AttachedGame& game, const std::optional<SaveProbe>& save);

// The build's map as the gate compares it across a re-resolution: every address, the recorded
// build, the store and (unlike GameBuild's own equality) the recognition.
bool same_map(const game_identity::GameBuild& a, const game_identity::GameBuild& b);

// The diagnostic sent once per wait, 20 s after it began.
inline constexpr std::chrono::seconds kSaveWaitNoticeAfter{20};
std::string save_wait_notice(const game_identity::AttachedGame& game);

}  // namespace velquor::bridge
