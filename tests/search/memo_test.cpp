// The kept searches give what the plain per-frame search gives, frame after frame, over random
// rows and random edits of every input; replaced lists are never answered from the old ones.

#include "search/search_memo.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fields/schema.hpp"
#include "search/rows.hpp"

namespace velquor::search {
namespace {

using search_lists::PlayerRow;
using search_lists::SearchLists;

// Compares the kept player, staff and club searches with plain searches run from scratch on the
// same inputs. RowMaker draws rows, bounds and queries from a seeded generator; each frame test
// keeps one memo alive over 1500 frames, makes at most one edit a frame and then asks both sides.
// The memo has to outlive the frames, because a stale answer can show only when an earlier one is
// there to be reused. The remaining tests cover replaced lists, bad input and the list keys, which
// walk the sorted order of a search result.
const std::vector<std::string> kNames = {
    "", "Ana", "ana", "ANA", "João Silva", "Joao Silva", "Álvaro", "álvaro", "Мария Иванова",
    "中村 俊輔", "Zé", "b", "B", "Ωmega", "İlkay", "Kaan \xFF\xFE", "Ng\xC3", "Silva",
};
// Fragments of the names above, so typed words do find rows. "İ" stands beside "i" with a
// combining dot, its full lower-case form, and "\xFF" matches against names whose bytes are not
// valid UTF-8.
const std::vector<std::string> kTyped = {
    "a", "an", "ana", "silva", "jo", "á", "álv", "мар", "中", "İ", "i̇", "\xFF", "b", "z", "ω",
};

// Feeds all draws from one generator, so an added, removed or reordered draw changes the rows and
// edits that come after it.
class RowMaker {
 public:
  explicit RowMaker(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1; n must not be 0, since the remainder would divide by zero.
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  bool coin(std::uint32_t one_in) { return pick(one_in) == 0; }
  // Half of the draws come from the ends table, which holds limits such as 0, 200 and 255 with
  // some neighbours. sizeof counts its entries only because each is one byte wide.
  std::uint8_t byte() {
    const std::uint8_t ends[] = {0, 1, 20, 21, 30, 31, 100, 150, 200, 254, 255};
    return coin(2) ? ends[pick(sizeof ends)] : static_cast<std::uint8_t>(pick(256));
  }
  // Outside the ends table the value is 0 to 59, so a list of 400 rows must repeat UIDs and its
  // UID order has to fall back on the tie rule.
  std::uint32_t uid() {
    const std::uint32_t ends[] = {0, 1, 42, 4294967295u};
    return coin(3) ? ends[pick(4)] : pick(60);
  }
  // 7919 and 10007 share no factor, so the formula differs for each i below 10007, and the added
  // 16 keeps it off 0x10000. Row 1 gets remainder 7919 and row 2 gets 5831, so a later row can
  // have the lower address.
  std::uint64_t address(std::size_t i) {
    // Unique per row as the lists promise, in an order unrelated to the list's.
    return coin(50) ? 0x10000 : 0x10000 + (static_cast<std::uint64_t>(i) * 7919 % 10007) * 16 + 16;
  }
  // Returns a pointer to const: a test changes its rows by asking for a whole new object, not by
  // editing the one a memo has already seen.
  std::shared_ptr<const SearchLists> lists(std::size_t players, std::size_t staff,
                                           std::size_t clubs) {
    auto out = std::make_shared<SearchLists>();
    for (std::size_t i = 0; i < players; ++i) {
      // Either 0 or 1980 to 2027. The same year goes into the date of birth, while the separate
      // birth year below is also zeroed one time in five, so a row's age may be known with a game
      // date and unknown without one.
      const std::uint16_t year = coin(6) ? 0 : static_cast<std::uint16_t>(1980 + pick(48));
      auto row = testing::player(kNames[pick(static_cast<std::uint32_t>(kNames.size()))], uid(),
                                 byte(), byte(), address(i), coin(5) ? 0 : year,
                                 static_cast<std::uint16_t>(pick(367)), year,
                                 coin(4) ? std::nullopt : std::optional(pick(5)),
                                 coin(2) ? std::nullopt : std::optional(pick(5)));
      // Draws 0 to 22, so some familiarities fall on either side of the 1 to 20 that a position
      // filter can match.
      for (std::size_t p = 0; p < kPositionCount; ++p) {
        row.image[testing::kPosGk + p] = static_cast<std::uint8_t>(pick(23));
      }
      // Has to follow the position loop, which writes into the image by index and could run past
      // the end of a shortened one. The cut leaves two bytes of the date of birth, too few to give
      // an age.
      if (coin(20)) row.image.resize(testing::kPlayerDob + 2);  // a cut image
      out->players.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < staff; ++i) {
      auto row = testing::staff(kNames[pick(static_cast<std::uint32_t>(kNames.size()))], uid(),
                                byte(), byte(), address(i),
                                coin(5) ? 0 : static_cast<std::uint16_t>(1950 + pick(80)));
      // Drawn apart from the birth year passed above, so the two sources of an age seldom agree
      // and using the wrong one shows. Years run to 2029, past the 2027 game dates.
      testing::put_date(row.image, testing::kStaffDob, static_cast<std::uint16_t>(pick(367)),
                        static_cast<std::uint16_t>(1950 + pick(80)));
      for (auto& level : row.role_levels) level = static_cast<std::uint8_t>(pick(5));
      out->staff.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < clubs; ++i) {
      out->clubs.push_back(testing::club(kNames[pick(static_cast<std::uint32_t>(kNames.size()))],
                                         kNames[pick(static_cast<std::uint32_t>(kNames.size()))],
                                         uid(), coin(3) ? std::nullopt : std::optional(uid()),
                                         address(i), static_cast<std::uint8_t>(pick(3))));
    }
    // Three lists in four have managed clubs. UIDs 1 and 3 lie within the 0 to 4 drawn for a
    // player's club and owner, so "my clubs" finds some rows.
    if (!coin(4)) out->managed_clubs = search_lists::ManagedClubs{"Clube (UID 1)", {1, 3}};
    return out;
  }
  // For a limit of 200 this gives "0" to "200", the same with a plus sign, "201" just outside, a
  // letter, a blank, or in three draws of eight no text. The limit must be below the largest
  // 32-bit value, or limit + 1 wraps to 0 and pick divides by zero.
  std::string bound_text(std::uint32_t limit) {
    switch (pick(8)) {
      case 0: return fmt::format("{}", pick(limit + 1));
      case 1: return fmt::format("+{}", pick(limit + 1));
      case 2: return fmt::format("{}", limit + 1);
      case 3: return "x";
      case 4: return " ";
      default: return "";
    }
  }
  // Half of the draws are words, and half of those get a second one. "4294967296" is one more than
  // a 32-bit UID can hold, so the player page searches for it as a name.
  std::string query() {
    switch (pick(6)) {
      case 0: return fmt::format("{}", uid());
      case 1: return "";
      case 2: return "4294967296";
      default: {
        std::string q = kTyped[pick(static_cast<std::uint32_t>(kTyped.size()))];
        if (coin(2)) q += " " + kTyped[pick(static_cast<std::uint32_t>(kTyped.size()))];
        return q;
      }
    }
  }
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// Built once on the first call and kept, so the tests can hold its address from frame to frame.
// The build name must be a recorded one, as the lookup is dereferenced unchecked.
const game_identity::GameBuild& fm24() {
  static const game_identity::GameBuild b =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM24_STEAM"));
  return b;
}
const game_identity::GameBuild& game_pass() {
  static const game_identity::GameBuild b =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_GAMEPASS"));
  return b;
}

// The reference answer for the player memo. Managed clubs come from the lists and replace those in
// the context, because the tests build the context with none and the memo is given the lists. The
// schema pointer must be set, as sorting dereferences it.
SearchResult plain_players(const SearchLists& lists, const PlayerSearchContext& c,
                           const PlayerSearchFilter& f) {
  SearchResult r;
  PlayerSearchContext with_managed = c;
  with_managed.managed = lists.managed_clubs ? &*lists.managed_clubs : nullptr;
  r.matches = run_player_search(with_managed, lists.players, f);
  r.order = sort_player_matches(*c.schema, c.date, lists.players, r.matches, f.sort_column,
                                f.descending);
  return r;
}

TEST(SearchMemo, PlayersAsThePlainSearchFrameAfterFrame) {
  RowMaker make(11);
  PlayerSearchMemo memo;
  auto lists = make.lists(400, 0, 0);
  PlayerSearchFilter f;
  const game_identity::GameBuild* build = &testing::fm27_steam();
  std::optional<fields::GameDate> date = fields::GameDate{182, 2027};
  int listed = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    // Three draws in nineteen clear the filter; without them bounds and words would pile up until
    // hardly a row was listed and both sides agreed on nothing. One draw in nineteen changes
    // nothing, which asks the memo for the same answer twice.
    switch (make.pick(19)) {
      case 15:
      case 16:
      case 17: clear_player_filter(f); break;
      case 0: f.query = make.query(); break;
      case 1:
        // Appending makes the new query extend the last one, as typing does, where reusing the
        // previous answer is most tempting. The size counts bytes, and the text starts again once
        // it passes 6.
        if (f.query.size() > 6) f.query.clear();
        f.query += kTyped[make.pick(static_cast<std::uint32_t>(kTyped.size()))];
        break;
      case 2: f.ca_min_text = make.bound_text(200); break;
      case 3: f.pa_max_text = make.bound_text(200); break;
      case 4: f.age_min_text = make.bound_text(150); break;
      case 5: f.age_max_text = make.bound_text(150); break;
      case 6:
        f.position_mask = static_cast<std::uint16_t>(make.coin(2) ? 0 : make.pick(1 << 15));
        break;
      case 7:
        // Gives 0 to 21, so both ends can make the filter invalid, though only while that position
        // is selected in the mask.
        f.min_familiarity[make.pick(kPositionCount)] = static_cast<std::uint8_t>(make.pick(22));
        break;
      case 8: f.my_clubs = !f.my_clubs; break;
      case 9: f.club_uid_text = make.coin(2) ? "" : fmt::format("{}", make.pick(5)); break;
      case 10:
      case 11:
        apply_header_click(f.sort_column, f.descending,
                           static_cast<PlayerSortColumn>(make.pick(5)));
        break;
      case 12:
        date = make.coin(3) ? std::nullopt
                            : std::optional(fields::GameDate{
                                  static_cast<std::uint16_t>(1 + make.pick(365)), 2027});
        break;
      case 13:
        // Each build gets a third of the draws: one in three first, then half of the remaining two
        // thirds.
        build = make.coin(3) ? &fm24() : make.coin(2) ? &game_pass() : &testing::fm27_steam();
        break;
      case 14: lists = make.lists(make.pick(400), 0, 0); break;
      default: break;  // an unchanged frame
    }
    // The context is rebuilt each frame from the current build and date, so a memo may not rely on
    // seeing the same context object again.
    const PlayerSearchContext context = player_search_context(*build, date, nullptr);
    const SearchResult& kept = memo.search(lists, context, f);
    ASSERT_EQ(kept, plain_players(*lists, context, f)) << "frame " << frame;
    // Must follow the search: age_of takes neither schema nor date, so it can only answer for the
    // inputs searched last. Steps of 37 check at most 11 rows of 400.
    for (RowIndex row = 0; row < lists->players.size(); row += 37) {
      const PlayerRow& r = lists->players[row];
      ASSERT_EQ(memo.age_of(row, r), player_row_age(r, *context.schema, date)) << frame;
    }
    // Counts frames with at least two matches, since a shorter list cannot show a wrong order.
    listed += kept.matches.size() > 1;
  }
  EXPECT_GT(listed, 300);  // the random filters do list rows
}

TEST(SearchMemo, StaffAsThePlainSearchFrameAfterFrame) {
  RowMaker make(12);
  StaffSearchMemo memo;
  auto lists = make.lists(0, 400, 0);
  StaffSearchState s;
  const fields::ReleaseSchema* schema = &fields::fm27_schema();
  std::optional<fields::GameDate> date = fields::GameDate{182, 2027};
  int listed = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    // Two draws in fourteen clear the state, and 13 falls to the default and leaves the frame
    // unchanged.
    switch (make.pick(14)) {
      case 11:
      case 12: clear_staff_search(s); break;
      case 0: s.query = make.query(); break;
      case 1: s.ca_min_text = make.bound_text(200); break;
      case 2: s.pa_min_text = make.bound_text(200); break;
      case 3: s.age_min_text = make.bound_text(150); break;
      case 4: s.age_max_text = make.bound_text(150); break;
      case 5:
        s.role_filter = make.coin(3) ? std::nullopt
                                     : std::optional(static_cast<std::uint8_t>(make.pick(16)));
        break;
      case 6:
      case 7:
        apply_header_click(s.sort_column, s.descending, static_cast<StaffSortColumn>(make.pick(6)));
        break;
      case 8:
        date = make.coin(3) ? std::nullopt
                            : std::optional(fields::GameDate{
                                  static_cast<std::uint16_t>(1 + make.pick(365)), 2027});
        break;
      case 9:
        schema = make.coin(2) ? &fields::fm24_schema() : &fields::fm27_schema();
        break;
      case 10:
        lists = make.lists(0, make.pick(400), 0);
        break;
      default:
        break;
    }
    SearchResult plain;
    plain.matches = run_staff_search(lists->staff, *schema, date, s);
    // The staff state carries the sort column and direction along with the filters, so a header
    // click changes the same object as a typed bound.
    plain.order = sort_staff_matches(lists->staff, plain.matches, *schema, date, s);
    ASSERT_EQ(memo.search(lists, schema, date, s), plain) << "frame " << frame;
    for (RowIndex row = 0; row < lists->staff.size(); row += 37) {
      ASSERT_EQ(memo.age_of(row, lists->staff[row]),
                staff_row_age(lists->staff[row], *schema, date));
    }
    listed += plain.matches.size() > 1;
  }
  EXPECT_GT(listed, 300);
}

TEST(SearchMemo, ClubsAsThePlainSearchFrameAfterFrame) {
  RowMaker make(13);
  ClubSearchMemo memo;
  auto lists = make.lists(0, 0, 300);
  ClubSearchState s;
  // The club page keeps its sort apart from its search, so the memo is handed column and direction
  // as separate arguments.
  ClubResultsState results;
  int listed = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    switch (make.pick(7)) {
      case 0: s.query = make.query(); break;
      // "-5" lists no clubs, so the memo also has to move from an empty answer back to a full one.
      case 1: s.query = make.coin(2) ? "-5" : "+-"; break;
      case 2: s.women_only = !s.women_only; break;
      case 3:
      case 4:
        apply_header_click(results.sort_column, results.descending,
                           static_cast<ClubSortColumn>(make.pick(3)));
        break;
      case 5: lists = make.lists(0, 0, make.pick(300)); break;
      default: break;
    }
    SearchResult plain;
    plain.matches = run_club_search(lists->clubs, s);
    plain.order = sort_club_matches(lists->clubs, plain.matches, results);
    ASSERT_EQ(memo.search(lists, s, results.sort_column, results.descending), plain)
        << "frame " << frame;
    listed += plain.matches.size() > 1;
  }
  EXPECT_GT(listed, 300);
}

// Guards against recognising lists by their bare address, which the allocator may hand out again
// for other rows.
TEST(SearchMemo, ReplacedListsAreNeverAnsweredFromTheOldOnes) {
  PlayerSearchMemo memo;
  const PlayerSearchContext context =
      player_search_context(testing::fm27_steam(), std::nullopt, nullptr);
  PlayerSearchFilter f;
  const auto one_row = [](std::string name) {
    SearchLists l;
    l.players.push_back(testing::player(std::move(name), 1, 1, 1, 0x1000));
    return l;
  };
  // Lists freed and new ones allocated, likely at the same address, with other rows.
  auto first = std::shared_ptr<const SearchLists>(new SearchLists(one_row("old")));
  f.query = "old";
  // Leaves a one-row answer in the memo; without it the checks below would have nothing stale to
  // catch.
  ASSERT_EQ(memo.search(first, context, f).matches.size(), 1u);
  const void* old_address = first.get();
  first.reset();
  auto second = std::shared_ptr<const SearchLists>(new SearchLists(one_row("new")));
  SCOPED_TRACE(second.get() == old_address ? "same address" : "other address");
  // The query is still "old", so the lists are the only input that changed. The old answer would
  // have one row, while the new lists hold only "new".
  EXPECT_TRUE(memo.search(second, context, f).matches.empty());
  f.query = "new";
  EXPECT_EQ(memo.search(second, context, f).matches.size(), 1u);
  // A copy of the same rows in a new object is searched anew, with the same answer.
  auto copy = std::make_shared<const SearchLists>(*second);
  EXPECT_EQ(memo.search(copy, context, f).matches.size(), 1u);
  // No lists, or no schema: nothing, and nothing kept.
  EXPECT_TRUE(memo.search(nullptr, context, f).matches.empty());
  // Searching without lists must also drop what was kept, not merely return an empty result.
  EXPECT_LT(memo.memory_bytes(), 64u);
  EXPECT_TRUE(memo.search(copy, PlayerSearchContext{}, f).matches.empty());
}

TEST(SearchMemo, BadInputGivesNoRowsOrTheSameRowsAsThePlainSearch) {
  RowMaker make(14);
  const auto lists = make.lists(300, 300, 300);
  const PlayerSearchContext context =
      player_search_context(testing::fm27_steam(), fields::GameDate{1, 2027}, nullptr);
  PlayerSearchMemo players;
  StaffSearchMemo staff;
  ClubSearchMemo clubs;
  std::string many_words;
  // Builds "n a n a ...", 2,500 of each word, for the comparison with the two-word query at the
  // end.
  for (int i = 0; i < 5000; ++i) many_words += i % 2 ? "a " : "n ";
  // The explicit length 9 keeps the zero byte and what follows; a plain literal would end after
  // "Ana". None of these texts is a whole number from 0 to 200, so each is also an invalid CA
  // bound.
  for (const std::string& text :
       {std::string(10000, 'a'), many_words, std::string(10000, '7'), std::string("\xC3\x28\xFF"),
        std::string("Ana\0Silva", 9), std::string("99999999999")}) {
    PlayerSearchFilter f;
    f.query = text;
    EXPECT_EQ(players.search(lists, context, f), plain_players(*lists, context, f));
    f.ca_min_text = text;
    // The query may still match names, but an invalid bound makes the whole filter list nothing.
    EXPECT_TRUE(players.search(lists, context, f).matches.empty());
    StaffSearchState s;
    s.query = text;
    EXPECT_EQ(staff.search(lists, &fields::fm27_schema(), std::nullopt, s).matches,
              run_staff_search(lists->staff, fields::fm27_schema(), std::nullopt, s));
    EXPECT_EQ(
        clubs.search(lists, ClubSearchState{text, false}, ClubSortColumn::Name, false).matches,
        run_club_search(lists->clubs, ClubSearchState{text, false}));
  }
  // "n a" words found in many names: the 5,000-word text is the two-word search.
  PlayerSearchFilter two;
  two.query = "a n";
  PlayerSearchFilter pasted;
  pasted.query = many_words;
  EXPECT_EQ(plain_players(*lists, context, two), plain_players(*lists, context, pasted));
}

}  // namespace
}  // namespace velquor::search

namespace velquor::search {
namespace {

TEST(SearchMemo, ListKeysFollowTheSortedOrderAndOpenByMatchIndex) {
  auto lists = std::make_shared<SearchLists>();
  lists->clubs = {testing::club("c", "", 3, 1, 0x30), testing::club("a", "", 1, 2, 0x10),
                  testing::club("b", "", 2, 3, 0x20)};
  const std::shared_ptr<const SearchLists> shared = lists;
  ClubSearchMemo memo;
  // With no query and the men's and women's clubs together, matches are 0, 1, 2 in list order and
  // the sorted order is 1, 2, 0.
  const SearchResult& r = memo.search(shared, {}, ClubSortColumn::Name, false);
  const auto address = [&](RowIndex row) { return shared->clubs[row].address; };
  // Sorted a (match 1), b (match 2), c (match 0).
  ListKeyStep s = apply_list_keys_to(r, std::nullopt, {false, true, true},
                                     BothKeysRule::DownWinsWhileListed, address);
  EXPECT_EQ(s, (ListKeyStep{0x10, 0, true, 1}));
  // From a at position 0, Down reaches b at position 1. Nothing is opened, so the match index
  // stays 0 although b is match 1.
  s = apply_list_keys_to(r, 0x10, {false, true, false}, BothKeysRule::DownWinsWhileListed, address);
  EXPECT_EQ(s, (ListKeyStep{0x20, 1, false, 0}));
  // A selection not listed stays stored; Up then goes to the last row.
  s = apply_list_keys_to(r, 0x99, {false, false, true}, BothKeysRule::UpWins, address);
  EXPECT_EQ(s, (ListKeyStep{0x99, std::nullopt, false, 0}));
  // Up and Enter together open the row just reached: c, at position 2 of the order but match 0.
  s = apply_list_keys_to(r, 0x99, {true, false, true}, BothKeysRule::UpWins, address);
  EXPECT_EQ(s, (ListKeyStep{0x30, 2, true, 0}));
}

// The tables ask every frame; the selection is looked for among the rows only when a key came.
TEST(SearchMemo, ListKeysLookForTheSelectionOnlyWhenAKeyCame) {
  SearchResult r;
  r.matches = {0, 1, 2};
  r.order = {2, 0, 1};
  std::size_t asked = 0;
  const auto address = [&](RowIndex row) {
    ++asked;
    return std::uint64_t{0x10} * (row + 1);
  };
  // With no key pressed the stored selection comes back unchanged and without a position, even
  // though 0x30 is listed.
  EXPECT_EQ(apply_list_keys_to(r, 0x30, {}, BothKeysRule::UpWins, address),
            (ListKeyStep{0x30, std::nullopt, false, 0}));
  EXPECT_EQ(asked, 0u);
  // 0x30 is row 2, first in the order: Down goes to row 0.
  EXPECT_EQ(apply_list_keys_to(r, 0x30, {false, true, false}, BothKeysRule::UpWins, address),
            (ListKeyStep{0x10, 1, false, 0}));
  EXPECT_GT(asked, 0u);
}

}  // namespace
}  // namespace velquor::search
