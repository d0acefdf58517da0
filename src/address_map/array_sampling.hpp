#pragma once
// Whether a candidate array of the layout scan really holds players, staff or clubs: a few of its
// elements are read with the editor's own record loaders and judged with the tests the map
// validation uses. Every test writes one note for the scan's notes. Worker thread, read-only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_identity/attached_game.hpp"
#include "address_map/layout_candidates.hpp"
#include "address_map/layout_check.hpp"

namespace velquor::address_map {

// Elements sampled per tested array, and the share of them that must pass.
inline constexpr std::uint64_t kArraySampleCap = 64;
inline constexpr std::uint8_t kArrayPassPercent = 90;

using Notes = std::vector<std::string>;

// The player sample of the player at `address` as the validation builds it; none when the player
// does not load.
std::optional<PlayerSample> sample_player(const game_identity::AttachedGame& game,
                                          std::uint64_t address, std::uint64_t position);

// The identity of the staff member at `address`; none when the record, read with room for a
// human-manager block, would leave user space, or does not read.
std::optional<IdentitySample> sample_staff(const game_identity::AttachedGame& game,
                                           std::uint64_t address, std::uint64_t position);

// 64 sampled elements read as players; passes at 90 per cent.
bool check_players_candidate(const game_identity::AttachedGame& game,
                             const ArrayCandidate& candidate, Notes& notes);

struct ArrayVerdict {
  bool passed = false;
  std::uint64_t location = 0;  // RVA of the begin word
  std::uint64_t begin = 0;
  std::uint64_t count = 0;
  friend bool operator==(const ArrayVerdict&, const ArrayVerdict&) = default;
};

enum class SampledKind : std::uint8_t { Staff, Clubs };

// The verdicts of one kind for one scan, by location: each array is sampled at most once.
struct ArraySampler {
  explicit ArraySampler(SampledKind k) : kind(k) {}
  std::string_view label() const { return kind == SampledKind::Staff ? "staff" : "clubs"; }

  SampledKind kind;
  std::map<std::uint64_t, ArrayVerdict> cache;
};

// The staff or clubs test of a candidate, from the cache when its location was judged before.
ArrayVerdict check_array_candidate(ArraySampler& sampler, const game_identity::AttachedGame& game,
                                   const ArrayCandidate& candidate, Notes& notes);

// The test of the pointer pair at a location the scan derived from a recorded build's distances;
// a location that could not be derived fails without a note.
ArrayVerdict check_derived_pair(ArraySampler& sampler, const game_identity::AttachedGame& game,
                                bool derivable, std::uint64_t location, Notes& notes);

}  // namespace velquor::address_map
