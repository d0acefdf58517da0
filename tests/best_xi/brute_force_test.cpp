// The solver against an exhaustive search on a few thousand small random squads: the same
// candidates, the same sorted slot lists, the same number of filled slots and the same total, and
// the same eleven wherever the best eleven is unique. Squads are drawn so that equal scores,
// equal uids, repeated addresses and players good for several slots are common.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "best_xi/solver.hpp"
#include "squad.hpp"

namespace velquor::best_xi {
namespace {

using testing::lists_of;
using testing::Player;
using testing::schema;

constexpr std::uint32_t kClub = 3;
// The test adds slot scores from slot 0 upwards while the search adds them from the last slot
// back, so equal elevens may differ in the last bits of a double.
constexpr double kTolerance = 1e-9;

struct Squad {
  std::shared_ptr<search_lists::SearchLists> lists;
  std::uint64_t formation = 0;
  bool growth = false;
  std::uint8_t minimum = 1;
};

// Draws at most nine rows, fewer than the eleven slots. That bounds the search's table at 11 * 2^9
// = 5632 entries and guarantees that some slots stay empty.
Squad random_squad(std::mt19937_64& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<search_lists::PlayerRow> rows;
  const int count = pick(0, 9);
  for (int k = 0; k < count; ++k) {
    if (!rows.empty() && pick(0, 4) == 0) {
      // A copy of an earlier player: equal scores everywhere, a tie on uid half the time.
      search_lists::PlayerRow copy = rows[static_cast<std::size_t>(pick(0, int(rows.size()) - 1))];
      // Only 41 addresses exist, 0x400 apart, so a copy can land on an address already used and be
      // refused as a repeat.
      copy.address = 0x200000 + std::uint64_t(pick(0, 40)) * 0x400;
      if (pick(0, 1) == 0) copy.uid = std::uint32_t(pick(1, 6));
      rows.push_back(copy);
      continue;
    }
    Player p(std::uint32_t(pick(1, 6)), pick(0, 7) == 0 ? kClub + 1 : kClub,
             std::uint8_t(pick(1, 3) * 5));
    for (const PositionWeights& w : kPositionRatingWeights) {
      // Mostly unfamiliar, sometimes out of range, a few positions well known.
      const int roll = pick(0, 9);
      p.familiarity(w.position_key, roll < 5   ? 0
                                    : roll < 6 ? 21
                                               : std::uint8_t(pick(1, 4) * 5));
      // A value of 0 is off the scale and costs the player each position that weighs this
      // attribute, not just the one being drawn here.
      if (pick(0, 3) == 0) p.attribute(w.weights[std::size_t(pick(0, 11))].key, std::uint8_t(pick(0, 20)));
    }
    p.ability("p_ca", std::uint16_t(pick(0, 5) * 40));
    // The possible extra point reaches the edges of the range: 200 becomes 201, which is invalid,
    // and 0 becomes 1, which is valid.
    p.ability("p_pa", std::uint16_t(pick(0, 5) * 40 + (pick(0, 5) == 0 ? 1 : 0)));
    // Two draws in twenty give an address just below or beyond the accepted range, so the address
    // filter is exercised too.
    const int where = pick(0, 19);
    p.address(where == 0   ? 0x10000
              : where == 1 ? 0x800000000000
                           : 0x200000 + std::uint64_t(pick(0, 40)) * 0x400);
    if (pick(0, 15) == 0) p.club(std::nullopt);
    rows.push_back(p);
  }
  Squad squad;
  squad.lists = lists_of(std::move(rows));
  // Indexes 5 and 6 lie past the last formation and must be solved as index 4.
  squad.formation = std::uint64_t(pick(0, 6));
  squad.growth = pick(0, 3) == 0;
  squad.minimum = std::uint8_t(pick(0, 2) == 0 ? pick(1, 20) : 1);
  return squad;
}

// The rules, written out plainly.
std::optional<int> scale_read(const search_lists::PlayerRow& row, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema(), key);
  const int b = row.image[def->offset];
  // A scaled byte is rounded to the nearest fifth: 3 gives 1 and 102 gives 20, while 2 gives 0 and
  // 103 gives 21, both refused below.
  const int v = def->kind == fields::ValueKind::ScaledByte ? (b + 2) / 5 : b;
  if (v < 1 || v > 20) return std::nullopt;
  return v;
}

struct Cell {
  bool present = false;
  BestXiCandidate candidate;
};

// Candidates are numbered by their position in `candidates`, which holds row indexes. The second
// index of `cells` and the bits of the search's `used` mask use that numbering, while the lists
// carry row indexes.
struct Reference {
  std::vector<std::uint64_t> candidates;
  std::vector<std::vector<Cell>> cells;  // slot x candidate
  std::array<std::vector<BestXiCandidate>, kSlotCount> lists;
};

Reference reference(const Squad& s) {
  Reference ref;
  const auto& players = s.lists->players;
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t r = 0; r < players.size(); ++r) {
    const auto& row = players[r];
    if (row.address < 0x10001 || row.address > 0x7FFFFFFFFFFE) continue;
    if (row.club_uid != kClub) continue;
    // This comes after the address and club checks so that a refused row does not claim its
    // address and shut out a later valid one.
    if (!seen.insert(row.address).second) continue;
    ref.candidates.push_back(r);
  }
  const Formation& f = kFormations[std::min<std::uint64_t>(s.formation, 4)];
  ref.cells.assign(kSlotCount, std::vector<Cell>(ref.candidates.size()));
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    for (std::size_t c = 0; c < ref.candidates.size(); ++c) {
      const auto& row = players[ref.candidates[c]];
      const auto fam = scale_read(row, f.slots[i].position_key);
      if (!fam || *fam < s.minimum) continue;
      unsigned weighted = 0, total = 0;
      bool rated = true;
      for (const auto& a : position_weights(f.slots[i].position_key)->weights) {
        const auto v = scale_read(row, a.key);
        // The loop goes on with 0 for the unreadable value, but the flag drops the whole cell
        // afterwards, so the lowered sum is not used.
        if (!v) rated = false;
        weighted += unsigned(v.value_or(0)) * a.weight;
        total += a.weight;
      }
      if (!rated) continue;
      const unsigned ca = load_le<std::uint16_t>(row.image, 0x264).value();
      const unsigned pa = load_le<std::uint16_t>(row.image, 0x266).value();
      const bool valid = ca >= 1 && ca <= 200 && pa >= 1 && pa <= 200;
      // Outside growth mode a player with invalid abilities stays listed, with has_growth false
      // and growth 0.
      if (s.growth && !valid) continue;
      BestXiCandidate cand;
      cand.row = ref.candidates[c];
      // The lists are compared with ASSERT_EQ, without a tolerance, so the order of operations
      // matters: multiply by 5 first, then divide. Sums of 210 and 18 give 1050 / 18.
      cand.rating = (double(weighted) * 5.0) / double(total);
      cand.familiarity = std::uint8_t(*fam);
      cand.strength = (double(*fam) * cand.rating) / 20.0;
      cand.has_growth = valid;
      cand.growth = valid && pa > ca ? std::uint16_t(pa - ca) : 0;
      // Strength is at most 20 * 100 / 20 = 100, so a single point of growth, worth 2000,
      // outweighs any difference in strength.
      cand.score = s.growth ? cand.growth * 2000.0 + cand.strength : cand.strength;
      ref.cells[i][c] = {true, cand};
      ref.lists[i].push_back(cand);
    }
    // Addresses are unique among the candidates, so no two entries compare equal and the unstable
    // sort still has just one possible result.
    std::sort(ref.lists[i].begin(), ref.lists[i].end(), [&](const auto& a, const auto& b) {
      const auto& ra = players[a.row];
      const auto& rb = players[b.row];
      return std::tuple(-a.score, ra.uid, ra.address) < std::tuple(-b.score, rb.uid, rb.address);
    });
  }
  return ref;
}

// The best (filled, total) over slots i.. with the candidates of `used` taken, and how many
// elevens reach it.
struct Best {
  // The value -1 marks a table entry not worked out yet; a solved one has at least 0, even if
  // nobody fits.
  int filled = -1;
  double total = 0.0;
  double ways = 0.0;
  int choice = -1;  // candidate of slot i in one best eleven, -1 for none
};

// Memoised search over the slot number and the set of candidates already taken. It keeps a
// reference to the Reference, which must outlive it.
class Exhaustive {
 public:
  explicit Exhaustive(const Reference& ref) : ref_(ref), m_(ref.candidates.size()) {
    memo_.assign(kSlotCount * (std::size_t{1} << m_), Best{});
  }
  const Best& best(std::size_t i, std::size_t used) {
    // Past the last slot there is exactly one way to go on, which is to place nobody. The counts
    // of ways build up from this 1.
    static const Best kDone{0, 0.0, 1.0, -1};
    if (i == kSlotCount) return kDone;
    // The table is sized once in the constructor, so this reference stays valid while the
    // recursive calls below fill other entries.
    Best& out = memo_[i * (std::size_t{1} << m_) + used];
    if (out.filled >= 0) return out;
    auto consider = [&](int filled, double total, double ways, int choice) {
      // Filled slots are compared before totals: two slots at 90 beat one at 100. The first call
      // wins against the initial -1.
      const bool more = filled > out.filled ||
                        (filled == out.filled && total > out.total + kTolerance);
      const bool same = filled == out.filled && std::abs(total - out.total) <= kTolerance;
      if (more) {
        out = {filled, total, ways, choice};
      } else if (same) {
        // The first choice found is kept and only the count grows. Two equal players swapped
        // between two slots count as two ways.
        out.ways += ways;
      }
    };
    // Leaving the slot empty is tried even when someone fits, because that player may be needed in
    // a later slot.
    const Best empty = best(i + 1, used);
    consider(empty.filled, empty.total, empty.ways, -1);
    for (std::size_t c = 0; c < m_; ++c) {
      if ((used >> c) & 1 || !ref_.cells[i][c].present) continue;
      const Best rest = best(i + 1, used | (std::size_t{1} << c));
      consider(rest.filled + 1, ref_.cells[i][c].candidate.score + rest.total, rest.ways, int(c));
    }
    return out;
  }
  // Follows the stored choices from slot 0. With ties this is just one of the best elevens, so the
  // test compares it only when the best is unique.
  std::vector<std::optional<std::uint64_t>> eleven() {
    std::vector<std::optional<std::uint64_t>> out;
    std::size_t used = 0;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      const int c = best(i, used).choice;
      if (c < 0) {
        out.push_back(std::nullopt);
      } else {
        out.push_back(ref_.candidates[std::size_t(c)]);
        used |= std::size_t{1} << c;
      }
    }
    return out;
  }

 private:
  const Reference& ref_;
  std::size_t m_;
  std::vector<Best> memo_;
};

TEST(BruteForce, RandomSquadsMatchTheExhaustiveSearch) {
  // The fixed seed repeats the same squads on each execution, so the run number in a failure is
  // enough to find the squad again.
  std::mt19937_64 rng(20261226);
  int unique = 0, tied = 0;
  for (int run = 0; run < 4000; ++run) {
    const Squad s = random_squad(rng);
    SCOPED_TRACE(run);
    const BestXiResult got = solve_best_xi(schema(), *s.lists, kClub, s.formation, s.growth,
                                           s.minimum);
    const Reference ref = reference(s);
    ASSERT_EQ(got.considered, ref.candidates.size());
    for (std::size_t i = 0; i < kSlotCount; ++i) ASSERT_EQ(got.options[i], ref.lists[i]) << i;

    Exhaustive search(ref);
    const Best& best = search.best(0, 0);
    std::vector<std::optional<std::uint64_t>> placed;
    std::unordered_set<std::uint64_t> rows;
    double total = 0.0;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      const auto& slot = got.slots[i];
      placed.push_back(slot ? std::optional(slot->row) : std::nullopt);
      if (!slot) continue;
      ASSERT_TRUE(rows.insert(slot->row).second) << "placed twice";
      // The placed entry must equal one from its own slot's list in full, not merely name a row
      // that appears there.
      ASSERT_NE(std::find(ref.lists[i].begin(), ref.lists[i].end(), *slot), ref.lists[i].end());
      total += slot->score;
    }
    ASSERT_EQ(int(filled_slots(got)), best.filled);
    ASSERT_NEAR(total, best.total, kTolerance);
    // The count is a whole number of at most 10^11, which a double holds exactly, so the
    // comparison with 1.0 is reliable.
    if (best.ways == 1.0) {
      ++unique;
      ASSERT_EQ(placed, search.eleven());
    } else {
      ++tied;
    }
  }
  // The draw must exercise both kinds of squad.
  EXPECT_GT(unique, 1000);
  EXPECT_GT(tied, 500);
}

}  // namespace
}  // namespace velquor::best_xi
