/*
 * Turns cached player rows into scores per slot and solves an assignment problem over them.
 * solve_best_xi drives the work: it filters rows into candidates, reads their abilities, then for
 * each slot of the formation fills a sorted option list and a row of the score matrix.
 * assign_best_xi matches slots to matrix columns, and assigned_slots turns that matching back into
 * list entries. The candidates vector ties these together: candidates[c], matrix column c and
 * assignment column c + 1 mean the same player, so its order must not change once scoring starts.
 */
#include "best_xi/solver.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <limits>

#include "fields/field_access.hpp"
#include "process/readers.hpp"

// The assignment's ties are decided by exact comparisons of sums of doubles, so the arithmetic
// must be plain IEEE binary64 with no reassociation and no fused multiply-add.
#if defined(__FAST_MATH__)
#error "the best eleven needs exact IEEE arithmetic; build it without -ffast-math"
#endif
static_assert(std::numeric_limits<double>::is_iec559, "the best eleven needs IEEE doubles");
// Every intermediate in double precision, not wider (as x87 registers would hold it).
static_assert(FLT_EVAL_METHOD == 0, "the best eleven needs doubles evaluated as doubles");

namespace velquor::best_xi {

namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ReleaseSchema;
using fields::ValueKind;

constexpr std::uint8_t kTopOfScale = 20;
constexpr std::uint32_t kTopAbility = 200;

// The stored scale byte of a field, before the 1-to-20 bound is applied.
std::optional<std::uint8_t> scale_byte(ByteView image, const FieldDef* def) {
  if (def == nullptr || def->location != FieldLocation::Own) return std::nullopt;
  // An image that ends before the field gives no value instead of a read past its end.
  if (def->offset >= image.size()) return std::nullopt;
  const std::uint8_t b = image[static_cast<std::size_t>(def->offset)];
  switch (def->kind) {
    case ValueKind::RawByte:
      return b;
    case ValueKind::ScaledByte:
      // The sum is computed as int, so a high byte does not wrap. 72 gives 74 / 5 = 14, 73 gives
      // 15, and 103 gives 21, which one_to_twenty_of then rejects.
      return static_cast<std::uint8_t>((b + 2) / 5);
    default:
      return std::nullopt;
  }
}

std::optional<std::uint8_t> one_to_twenty_of(ByteView image, const FieldDef* def) {
  const auto value = scale_byte(image, def);
  if (!value || *value == 0 || *value > kTopOfScale) return std::nullopt;
  return value;
}

// A position's weights with their fields looked up once per solve.
struct ResolvedWeights {
  bool known = false;  // the position has a row of weights
  std::array<const FieldDef*, kWeightCount> defs{};
  std::array<std::uint16_t, kWeightCount> weights{};
};

ResolvedWeights resolve_weights(const ReleaseSchema& schema, std::string_view position_key) {
  ResolvedWeights out;
  const PositionWeights* row = position_weights(position_key);
  // An unknown position keeps known false, so rating_of returns none for each player and the slot
  // stays empty.
  if (row == nullptr) return out;
  out.known = true;
  for (std::size_t k = 0; k < kWeightCount; ++k) {
    // A key the schema lacks leaves a null definition here. rating_of then finds no value for it
    // and rates nobody for this position.
    out.defs[k] = fields::find_field(schema, row->weights[k].key);
    out.weights[k] = row->weights[k].weight;
  }
  return out;
}

std::optional<double> rating_of(const ResolvedWeights& resolved, ByteView image) {
  if (!resolved.known) return std::nullopt;
  std::uint64_t weighted = 0;
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < kWeightCount; ++k) {
    const auto value = one_to_twenty_of(image, resolved.defs[k]);
    // One unreadable attribute voids the whole rating. Skipping it instead would compare players
    // on different sets of attributes.
    if (!value) return std::nullopt;
    weighted += std::uint64_t{*value} * resolved.weights[k];
    total += resolved.weights[k];
  }
  // The factor 5 moves the weighted mean from the 1 to 20 scale to 5 to 100. Values 14 and 16 with
  // equal weights average 15 and rate 75.
  return (static_cast<double>(weighted) * 5.0) / static_cast<double>(total);
}

std::optional<std::uint32_t> ability_of(ByteView image, const FieldDef* def) {
  if (def == nullptr) return std::nullopt;
  const auto value = fields::read_field_in_bytes(image, *def);
  if (!value || *value < 1 || *value > kTopAbility) return std::nullopt;
  return value;
}

// The key of IEEE 754 totalOrder as an unsigned integer: ascending keys, ascending order.
std::uint64_t total_order_key(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  // Negative numbers have all bits flipped, which reverses their order and puts them below the
  // positives, whose sign bit is set here. -0.0 thus sorts just below +0.0, and even a NaN has a
  // fixed place, so the sort keeps a strict order.
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

}  // namespace

std::optional<std::uint8_t> one_to_twenty(const ReleaseSchema& schema, ByteView image,
                                          std::string_view key) {
  return one_to_twenty_of(image, fields::find_field(schema, key));
}

std::optional<std::uint32_t> ability_value(const ReleaseSchema& schema, ByteView image,
                                           std::string_view key) {
  return ability_of(image, fields::find_field(schema, key));
}

std::optional<double> position_rating(std::string_view position_key, const ReleaseSchema& schema,
                                      const PlayerRow& row) {
  return rating_of(resolve_weights(schema, position_key), row.image);
}

BestXiCandidateFilter make_candidate_filter(const SearchLists& lists,
                                            std::optional<std::uint32_t> club) {
  BestXiCandidateFilter filter;
  filter.club = club;
  // The filter borrows the set of UIDs, so the lists must outlive it. Without managed clubs the
  // pointer stays null, and a filter that has no chosen club either rejects each row.
  if (lists.managed_clubs) filter.managed = &lists.managed_clubs->uids;
  return filter;
}

bool best_xi_candidate_filter(BestXiCandidateFilter& filter, const PlayerRow& row) {
  if (!process::is_plausible_pointer(row.address)) return false;
  if (!row.club_uid) return false;
  // A chosen club takes precedence: the managed set is not consulted at all then.
  if (filter.club) {
    if (*row.club_uid != *filter.club) return false;
  } else if (filter.managed == nullptr || !filter.managed->contains(*row.club_uid)) {
    return false;
  }
  // Only an otherwise accepted row claims its address.
  return filter.taken.insert(row.address).second;
}

std::strong_ordering best_xi_candidate_order(std::span<const PlayerRow> rows,
                                             const BestXiCandidate& a, const BestXiCandidate& b) {
  // The operands are swapped to put the higher score first, while the UID and address below
  // compare in ascending order.
  if (const auto by_score = total_order_key(b.score) <=> total_order_key(a.score); by_score != 0) {
    return by_score;
  }
  const PlayerRow& ra = rows[static_cast<std::size_t>(a.row)];
  const PlayerRow& rb = rows[static_cast<std::size_t>(b.row)];
  if (const auto by_uid = ra.uid <=> rb.uid; by_uid != 0) return by_uid;
  return ra.address <=> rb.address;
}

std::vector<std::size_t> assign_best_xi(const ScoreMatrix& scores) {
  constexpr std::size_t n = kSlotCount;
  const std::size_t m = scores.columns;
  // One extra column per slot lets any slot stay empty, and guarantees a free column for each row
  // even with no candidates.
  const std::size_t columns = m + n;
  constexpr double kInf = std::numeric_limits<double>::infinity();

  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      if (scores.has(i, j) && scores.at(i, j) > largest) largest = scores.at(i, j);
    }
  }
  // Each filled slot is worth more than any sum of score differences over the eleven.
  const double bonus = static_cast<double>(n + 1) * (largest + 1.0);
  // The method minimises, so scores enter negated. Row and column are 1-based. A dummy column
  // costs 0, an eligible player less than that, and an ineligible one the positive bonus, so
  // leaving a slot empty is cheaper than giving it to someone ineligible.
  const auto cost = [&](std::size_t row, std::size_t column) {
    if (column > m) return 0.0;
    if (!scores.has(row - 1, column - 1)) return bonus;
    return -bonus - scores.at(row - 1, column - 1);
  };

  // u and v are the potentials of rows and columns, and minv is the smallest reduced cost found so
  // far for each column. p holds the row matched to a column, way the column from which it was
  // reached. Index 0 is a virtual column where each search starts.
  std::vector<double> u(n + 1, 0.0), v(columns + 1, 0.0), minv(columns + 1);
  std::vector<std::size_t> p(columns + 1, 0), way(columns + 1, 0);
  std::vector<std::uint8_t> used(columns + 1);
  // Each pass adds one slot to the matching and may move slots placed earlier to other columns,
  // but it never leaves them unmatched.
  for (std::size_t i = 1; i <= n; ++i) {
    p[0] = i;
    std::size_t j0 = 0;
    std::fill(minv.begin(), minv.end(), kInf);
    std::fill(used.begin(), used.end(), 0);
    do {
      // Column j0 joins the search tree, and the row matched to it becomes the next one to expand.
      used[j0] = 1;
      const std::size_t i0 = p[j0];
      double delta = kInf;
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= columns; ++j) {
        if (used[j] != 0) continue;
        const double cur = cost(i0, j) - u[i0] - v[j];
        // Both comparisons are strict, so on equal values the earlier path and the lowest column
        // win. Loosening either one, or changing the scan direction, can pick a different eleven
        // with the same total.
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      // Shifting the potentials by delta brings the reduced cost of column j1 to zero, while
      // matched pairs in the tree stay at zero. The loop begins at 0 so that the new row, held in
      // p[0], is adjusted too.
      for (std::size_t j = 0; j <= columns; ++j) {
        if (used[j] != 0) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] != 0);
    // Walks the path back to column 0, handing each column the row of the column before it. The
    // last step gives the new row i its place.
    do {
      const std::size_t j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  return p;
}

std::array<std::optional<BestXiCandidate>, kSlotCount> assigned_slots(
    std::span<const std::size_t> assignment, std::span<const std::uint64_t> candidates,
    const ScoreMatrix& scores, const std::array<std::vector<BestXiCandidate>, kSlotCount>& lists) {
  std::array<std::optional<BestXiCandidate>, kSlotCount> slots;
  const std::size_t m = std::min(candidates.size(), scores.columns);
  // Stopping at m skips the dummy columns, so a slot matched to one of them remains absent in the
  // result.
  for (std::size_t j = 1; j <= m && j < assignment.size(); ++j) {
    const std::size_t slot_row = assignment[j];
    if (slot_row == 0 || slot_row > kSlotCount || !scores.has(slot_row - 1, j - 1)) continue;
    const std::size_t slot = slot_row - 1;
    const auto& list = lists[slot];
    // The list is sorted by score, so its positions differ from the matrix columns and the player
    // has to be found by row index.
    const auto it = std::find_if(list.begin(), list.end(), [&](const BestXiCandidate& c) {
      return c.row == candidates[j - 1];
    });
    if (it != list.end()) slots[slot] = *it;
  }
  return slots;
}

BestXiResult solve_best_xi(const ReleaseSchema& schema, const SearchLists& lists,
                           std::optional<std::uint32_t> club, std::uint64_t formation_index,
                           bool prefer_growth, std::uint8_t min_familiarity) {
  BestXiResult result;
  // A chosen club, or at least one managed club: without either no row can pass.
  if (!club && (!lists.managed_clubs || lists.managed_clubs->uids.empty())) return result;

  BestXiCandidateFilter filter = make_candidate_filter(lists, club);
  std::vector<std::uint64_t> candidates;
  for (std::size_t r = 0; r < lists.players.size(); ++r) {
    if (best_xi_candidate_filter(filter, lists.players[r])) candidates.push_back(r);
  }
  // Counted before familiarity and ratings are looked at, so it can include players who fit no
  // slot.
  result.considered = candidates.size();

  // Abilities once per candidate; they do not depend on the slot.
  const FieldDef* pa_def = fields::find_field(schema, "p_pa");
  const FieldDef* ca_def = fields::find_field(schema, "p_ca");
  struct Growth {
    bool valid = false;
    std::uint16_t value = 0;
  };
  std::vector<Growth> growth(candidates.size());
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const ByteView image = lists.players[static_cast<std::size_t>(candidates[c])].image;
    const auto pa = ability_of(image, pa_def);
    const auto ca = ability_of(image, ca_def);
    // A potential below the current ability counts as zero growth instead of wrapping around in
    // unsigned arithmetic: 150 and 130 give 20, 120 and 130 give 0. Both values must be readable
    // for the entry to be valid.
    if (pa && ca) growth[c] = {true, static_cast<std::uint16_t>(*pa >= *ca ? *pa - *ca : 0)};
  }

  const Formation& formation = formation_at(formation_index);
  ScoreMatrix scores(candidates.size());
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    const FormationSlot& slot = formation.slots[s];
    // The slot's position key names the familiarity field in the schema as well as the row of
    // weights.
    const FieldDef* familiarity_def = fields::find_field(schema, slot.position_key);
    const ResolvedWeights weights = resolve_weights(schema, slot.position_key);
    auto& list = result.options[s];
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      const ByteView image = lists.players[static_cast<std::size_t>(candidates[c])].image;
      const auto familiarity = one_to_twenty_of(image, familiarity_def);
      // Familiarity is at least 1 here, so a minimum of 0 or 1 excludes nobody whose value can be
      // read.
      if (!familiarity || *familiarity < min_familiarity) continue;
      const auto rating = rating_of(weights, image);
      if (!rating) continue;
      BestXiCandidate candidate;
      candidate.row = candidates[c];
      candidate.rating = *rating;
      // Familiarity scales the rating down: 15 with a rating of 80 gives 60, and 20 keeps the full
      // 80.
      candidate.strength = (static_cast<double>(*familiarity) * *rating) / 20.0;
      candidate.has_growth = growth[c].valid;
      candidate.growth = growth[c].value;
      candidate.familiarity = *familiarity;
      if (prefer_growth) {
        // When growth decides, a player without both abilities is left out of the list and the
        // matrix alike, rather than scored as having no growth.
        if (!candidate.has_growth) continue;
        // Growth 20 with strength 60 scores 40060, ahead of growth 19 with strength 100 at 38100.
        // Strength decides only between equal growth.
        candidate.score = static_cast<double>(candidate.growth) * kGrowthWeight + candidate.strength;
      } else {
        candidate.score = candidate.strength;
      }
      list.push_back(candidate);
      // The column is the candidate's index c, not its place in the list, so the sort below does
      // not disturb the matrix.
      scores.set(s, c, candidate.score);
    }
    std::sort(list.begin(), list.end(), [&](const BestXiCandidate& a, const BestXiCandidate& b) {
      return best_xi_candidate_order(lists.players, a, b) < 0;
    });
  }

  // The lists must be complete by now, because the slots receive copies of their entries. The
  // temporary assignment lives until the end of this statement, which is long enough for the span
  // that views it.
  result.slots = assigned_slots(assign_best_xi(scores), candidates, scores, result.options);
  return result;
}

std::size_t filled_slots(const BestXiResult& result) {
  return static_cast<std::size_t>(
      std::count_if(result.slots.begin(), result.slots.end(), [](const auto& s) {
        return s.has_value();
      }));
}

}  // namespace velquor::best_xi
