#pragma once
// The strongest eleven of one club, or of the user's clubs, for one formation: every eligible
// player is rated per slot from the cached rows of the search lists, and players are matched to
// slots one-to-one so that first the filled slots and then the total score are as large as
// possible. It reads no game memory; a value it cannot read only makes a player ineligible.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "best_xi/formations.hpp"
#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::best_xi {

using search_lists::PlayerRow;
using search_lists::SearchLists;

// One unit of growth outweighs any difference of strength (at most 100).
inline constexpr double kGrowthWeight = 2000.0;

struct BestXiCandidate {
  std::uint64_t row = 0;  // index into the lists' player rows
  double rating = 0.0;    // the weighted attribute mean, 5 to 100
  double strength = 0.0;  // familiarity x rating / 20
  double score = 0.0;     // what the slot list is sorted by and the assignment maximises
  bool has_growth = false;  // both CA and PA valid
  std::uint16_t growth = 0;  // PA - CA, at least 0; meaningful with has_growth
  std::uint8_t familiarity = 0;  // 1 to 20
  friend bool operator==(const BestXiCandidate&, const BestXiCandidate&) = default;
};

struct BestXiResult {
  std::array<std::optional<BestXiCandidate>, kSlotCount> slots;  // absent: an empty slot
  std::array<std::vector<BestXiCandidate>, kSlotCount> options;  // every eligible player, sorted
  std::size_t considered = 0;  // players that passed the candidate filter
  friend bool operator==(const BestXiResult&, const BestXiResult&) = default;
};

// A 1-to-20 scale byte of the row's image: a RawByte as stored, a ScaledByte as (b + 2) / 5.
// None for a key the schema lacks, a field outside the own record or the image, any other kind,
// and a value of 0 or above 20.
std::optional<std::uint8_t> one_to_twenty(const fields::ReleaseSchema& schema, ByteView image,
                                          std::string_view key);

// A CA or PA value of the row's image, 1 to 200; none for a key the schema lacks, a field that
// does not read from the image, and a value of 0 or above 200.
std::optional<std::uint32_t> ability_value(const fields::ReleaseSchema& schema, ByteView image,
                                           std::string_view key);

// The weighted attribute rating of a player for a position, 5 to 100; none for a position without
// weights or when one of its attributes has no 1-to-20 value.
std::optional<double> position_rating(std::string_view position_key,
                                      const fields::ReleaseSchema& schema, const PlayerRow& row);

// The eligibility test of the player rows, applied in row order: the address must be a game
// address (0x10001..0x7FFFFFFFFFFE), the current club known and the chosen club (or one of the
// managed clubs), and the first row of an address wins.
struct BestXiCandidateFilter {
  std::optional<std::uint32_t> club;
  const std::set<std::uint32_t>* managed = nullptr;  // used without a chosen club
  std::unordered_set<std::uint64_t> taken;           // addresses already accepted
};
BestXiCandidateFilter make_candidate_filter(const SearchLists& lists,
                                            std::optional<std::uint32_t> club);
bool best_xi_candidate_filter(BestXiCandidateFilter& filter, const PlayerRow& row);

// The order of a slot list: score descending (IEEE total order), then p_uid, then record address.
std::strong_ordering best_xi_candidate_order(std::span<const PlayerRow> rows,
                                             const BestXiCandidate& a, const BestXiCandidate& b);

// The slot-by-candidate scores; an absent cell is a candidate not eligible for the slot.
struct ScoreMatrix {
  std::size_t columns = 0;  // candidates
  std::vector<double> score;  // kSlotCount rows of `columns`
  std::vector<std::uint8_t> present;
  ScoreMatrix() = default;
  explicit ScoreMatrix(std::size_t candidates)
      : columns(candidates), score(kSlotCount * candidates, 0.0),
        present(kSlotCount * candidates, 0) {}
  bool has(std::size_t slot, std::size_t column) const {
    return present[slot * columns + column] != 0;
  }
  double at(std::size_t slot, std::size_t column) const { return score[slot * columns + column]; }
  void set(std::size_t slot, std::size_t column, double value) {
    score[slot * columns + column] = value;
    present[slot * columns + column] = 1;
  }
};

// The Hungarian method over the slots and the candidates plus one dummy column per slot, with the
// scan order that decides among equal totals. Returns p: p[j] is the 1-based slot matched to
// column j (columns 1..m candidates, then the dummies), 0 for none; p[0] is unused.
std::vector<std::size_t> assign_best_xi(const ScoreMatrix& scores);

// The eleven of an assignment: slot p[j] - 1 gets candidate j when its cell is present, as that
// player's entry of the slot's sorted list. `candidates` holds the row index of each column.
std::array<std::optional<BestXiCandidate>, kSlotCount> assigned_slots(
    std::span<const std::size_t> assignment, std::span<const std::uint64_t> candidates,
    const ScoreMatrix& scores, const std::array<std::vector<BestXiCandidate>, kSlotCount>& lists);

// The whole computation. `club` absent means the managed clubs; formation indices past the last
// mean the last formation. Never fails: with no candidates every slot and list is empty.
BestXiResult solve_best_xi(const fields::ReleaseSchema& schema, const SearchLists& lists,
                           std::optional<std::uint32_t> club, std::uint64_t formation_index,
                           bool prefer_growth, std::uint8_t min_familiarity);

// The number of filled slots.
std::size_t filled_slots(const BestXiResult& result);

}  // namespace velquor::best_xi
