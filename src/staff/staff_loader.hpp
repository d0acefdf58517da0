#pragma once
// Loads staff members from game memory into StaffProfiles: one record by address, or the user's
// own manager found in the staff array. Only an unreadable staff record (or, for the manager, an
// unreadable or empty staff array, or no candidate) fails a load; the name, role ratings,
// contract, linked texts and languages degrade to absent. Worker thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/builds.hpp"
#include "staff/staff_profile.hpp"

namespace velquor::staff {

// A staff record in its plain layout and the human-manager block it was read with.
struct PlainStaffRecord {
  Bytes record;
  std::uint64_t human_manager_block = 0;
};

// The same with what a profile keeps of the read.
struct StaffRecord {
  Bytes record;
  game_identity::GameBuild build;
  std::uint64_t address = 0;
  std::uint64_t index = 0;
  std::uint64_t human_manager_block = 0;
};

// The block is the object's own (human_manager_block); a failed read gives read_memory's text.
Result<PlainStaffRecord> read_plain_staff_record(const game_identity::AttachedGame& game,
                                                 std::uint64_t address);
Result<StaffRecord> read_staff_record(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t index);

// The common name, else "first last", else the short form of s_name, else first or last alone.
std::optional<std::string> staff_display_name(const game_identity::AttachedGame& game,
                                              ByteView record);

Result<StaffProfile> load_staff_profile(const game_identity::AttachedGame& game,
                                        std::uint64_t address, std::uint64_t index);

// --- The user's own manager -------------------------------------------------------------------

enum class ManagerSearch { FirstHit, UpToSix };

// What the candidate test needs, prepared once per search.
struct ManagerTestValues {
  std::uint64_t module_base = 0;
  std::uint64_t module_end = 0;
  std::uint64_t ca_offset = 0;  // 0 when s_ca is missing or absent
  std::uint64_t pa_offset = 0;
  // Offsets in a human-manager object (the plain offset plus the release's block).
  std::uint64_t name_offset = 0;
  std::uint64_t first_name_offset = 0;
  std::optional<std::uint64_t> role_offset;  // only when s_role_ptr is mapped
  std::uint64_t read_length = 0;             // the furthest of those words plus 24
  // FM27 with a human-manager class: the class word must be this marker.
  std::optional<std::uint64_t> manager_class;
};

Result<ManagerTestValues> manager_test_values(const game_identity::AttachedGame& game);

// Whether the staff object at `pointer` looks like the user's own manager.
bool is_human_manager_candidate(const game_identity::AttachedGame& game,
                                const ManagerTestValues& values, std::uint64_t pointer);

// Staff records passing the candidate test, last array element first: the first one, or up to
// six. Errors: the staff array's read text, "empty staff array", "no valid human manager found in
// ptr_staff".
Result<std::vector<std::uint64_t>> find_human_managers(const game_identity::AttachedGame& game,
                                                       ManagerSearch mode);

// The profile of an object known to be a human manager: read with the full block, index 0.
Result<StaffProfile> build_staff_profile(const game_identity::AttachedGame& game,
                                         std::uint64_t address);

// The user's own manager: the first candidate, unless it has no club and a later one has.
Result<StaffProfile> load_human_manager(const game_identity::AttachedGame& game);

}  // namespace velquor::staff
