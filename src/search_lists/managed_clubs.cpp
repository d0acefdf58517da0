// The clubs the user manages: the club of the user's own manager and every club reached from it
// through reserve-team links. Known only for the one build whose reserve-team layout is known.

#include <set>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "fields/schema.hpp"
#include "person/game_structures.hpp"
#include "game_identity/builds.hpp"
#include "process/readers.hpp"
#include "search_lists/search_lists.hpp"
#include "staff/staff_loader.hpp"

namespace velquor::search_lists {

namespace {

// Collects the user's clubs by a depth-first walk over game memory. It starts at the human
// manager's club, reads that club's reserve-team array, follows each team to its club and pushes
// that club in turn. Club rows already built supply the uids, so the walk needs the finished clubs
// list. A bad pointer, failed read or club outside the list gives up the whole result, so a
// partial set is never returned.
constexpr std::size_t kMaxClubs = 128;
constexpr std::uint64_t kMaxReserveBytes = 1024;

// The 64-bit word at base + offset, only where the address is computed without overflow and all
// 8 bytes lie in user space.
std::optional<std::uint64_t> walk_word(const game_identity::AttachedGame& game, std::uint64_t base,
                                       std::uint64_t offset) {
  const auto at = person::checked_add(base, offset);
  if (!at || *at > person::kLastWordAddress) return std::nullopt;
  const auto word = process::read_u64(game, *at);
  if (!word) return std::nullopt;
  return *word;
}

// The build must point at the recorded entry itself, still carry that entry's addresses and come
// from Steam. A failed lookup gives false.
bool is_recorded_fm27_steam(const game_identity::GameBuild& build) {
  const game_identity::RecordedBuild* steam = game_identity::recorded_build_named("FM27_STEAM");
  return steam != nullptr && build.recorded == steam && build.addresses == steam->addresses &&
         build.store == game_identity::Storefront::Steam;
}

}  // namespace

std::optional<ManagedClubs> build_managed_clubs(const game_identity::AttachedGame& game,
                                                std::span<const ClubRow> clubs) {
  if (!is_recorded_fm27_steam(game.build)) return std::nullopt;

  const auto manager = staff::load_human_manager(game);
  if (!manager || !manager->club_address) return std::nullopt;
  const std::uint64_t own = *manager->club_address;
  const ClubRow* own_row = nullptr;
  for (const ClubRow& row : clubs) {
    if (row.address == own) {
      own_row = &row;
      break;
    }
  }
  if (own_row == nullptr) return std::nullopt;

  // The player relation "club" supplies the offset that is later applied to team objects, not to
  // players.
  const fields::ReleaseSchema& schema = fields::fm27_schema();
  const auto begin_offset = fields::field_offset(schema, "c_reserve_teams_begin");
  const auto end_offset = fields::field_offset(schema, "c_reserve_teams_end");
  std::optional<std::uint64_t> club_offset;
  for (const fields::RelationDef& relation : schema.player_relations) {
    if (relation.name == "club") {
      club_offset = relation.pointer_offset;
      break;
    }
  }
  if (!begin_offset || !end_offset || !club_offset) return std::nullopt;

  std::unordered_map<std::uint64_t, const ClubRow*> by_address;
  by_address.reserve(clubs.size());
  for (const ClubRow& row : clubs) by_address.insert_or_assign(row.address, &row);

  std::vector<std::uint64_t> stack{own};
  std::set<std::uint64_t> visited;
  std::set<std::uint32_t> uids;
  while (!stack.empty()) {
    const std::uint64_t club = stack.back();
    stack.pop_back();
    if (!person::is_plausible_address(club)) return std::nullopt;
    // Reserve links can form a cycle or reach a club twice; a repeat is dropped here, before it
    // counts towards the limit. The 129th distinct club ends the walk with no result.
    if (!visited.insert(club).second) continue;
    if (visited.size() > kMaxClubs) return std::nullopt;
    const auto row = by_address.find(club);
    if (row == by_address.end()) return std::nullopt;  // every pushed club was found before
    uids.insert(row->second->uid);

    const auto begin = walk_word(game, club, *begin_offset);
    const auto end = walk_word(game, club, *end_offset);
    if (!begin || !end) return std::nullopt;
    // Two null pointers mean no reserve teams. If just one is null, the plausibility check below
    // rejects it.
    if (*begin == 0 && *end == 0) continue;
    // The order test comes before the subtraction, which would wrap for an end below begin. A span
    // of 24 bytes holds 3 pointers, and 1024 bytes allow 128; equal non-null pointers pass and
    // give no entries.
    if (!person::is_plausible_address(*begin) || !person::is_plausible_address(*end) ||
        *end < *begin || *end - *begin > kMaxReserveBytes || (*end - *begin) % 8 != 0) {
      return std::nullopt;
    }
    // Each entry takes two reads: the array slot gives the team, and the team's club pointer gives
    // the club to visit.
    for (std::uint64_t entry = *begin; entry < *end; entry += 8) {
      const auto team = walk_word(game, entry, 0);
      if (!team || !person::is_plausible_address(*team)) return std::nullopt;
      const auto reserve = walk_word(game, *team, *club_offset);
      if (!reserve || !person::is_plausible_address(*reserve)) return std::nullopt;
      if (!by_address.contains(*reserve)) return std::nullopt;
      stack.push_back(*reserve);
    }
  }
  // The label names the starting club only, while the uid set includes it along with the clubs
  // reached.
  return ManagedClubs{fmt::format("{} (UID {})", own_row->name, own_row->uid), std::move(uids)};
}

}  // namespace velquor::search_lists
