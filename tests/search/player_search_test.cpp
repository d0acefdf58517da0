// The player page: filter checks and their texts, the predicate, every column's order with its
// tie rule, the age of a row, and the page's and advanced window's states and texts.

#include "search/player_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fields/schema.hpp"
#include "search/rows.hpp"

namespace velquor::search {
namespace {

using search_lists::PlayerRow;
using testing::fm27_steam;

// Checks the player page from typed filter texts through matching, sorting and ages to the header,
// cells and advanced window. Filter cases start from a default filter, run over five fixture rows
// and compare UIDs in list order; order cases compare names with addresses, so that ties are
// visible. The shared date is part of the expected results: two rows are born on days 182 and 183
// of 2007, so moving it by a day changes their ages. The window tests follow one filter through
// opening, editing, cancelling, accepting and clearing.
const fields::GameDate kDate{182, 2027};  // 1 July 2027

// Keeps the order of the indexes, so comparing its result checks the order of the rows as well as
// which were found. The indexes must lie within rows.
std::vector<std::uint32_t> uids(std::span<const PlayerRow> rows, std::span<const RowIndex> idx) {
  std::vector<std::uint32_t> out;
  for (const RowIndex i : idx) out.push_back(rows[i].uid);
  return out;
}

// The validator returns a single message, so cases with two faults pin which check comes first:
// club UID before the ranges, CA before PA, and within a range the format of both texts before
// their order.
TEST(PlayerFilter, FirstErrorInOrder) {
  struct Case {
    const char* what;
    PlayerSearchFilter f;
    std::optional<std::string> want;
  };
  // Starts from a default filter, so a case states only what differs. Edits of two fields are
  // joined by the comma operator to fit in one statement.
  const auto with = [](auto edit) {
    PlayerSearchFilter f;
    edit(f);
    return f;
  };
  const std::string ca = "CA: digite um número inteiro de 0 a 200.";
  const Case cases[] = {
      {"defaults", {}, std::nullopt},
      {"blank texts are no bound", with([](auto& f) { f.ca_min_text = " \t"; }), std::nullopt},
      {"+150 accepted", with([](auto& f) { f.ca_min_text = "+150"; }), std::nullopt},
      {"CA 201", with([](auto& f) { f.ca_min_text = "201"; }), ca},
      {"CA -1", with([](auto& f) { f.ca_max_text = "-1"; }), ca},
      {"CA 1.5", with([](auto& f) { f.ca_min_text = "1.5"; }), ca},
      {"CA 10,000 digits", with([](auto& f) { f.ca_min_text = std::string(10000, '1'); }), ca},
      {"CA broken bytes", with([](auto& f) { f.ca_min_text = "\xFF"; }), ca},
      {"CA max below min", with([](auto& f) { f.ca_min_text = "90", f.ca_max_text = "80"; }),
       "CA: o mínimo não pode passar do máximo."},
      {"format before order, in one range",
       with([](auto& f) { f.ca_min_text = "90", f.ca_max_text = "x"; }), ca},
      {"CA before PA", with([](auto& f) { f.pa_min_text = "x", f.ca_min_text = "300"; }), ca},
      {"PA 201", with([](auto& f) { f.pa_max_text = "201"; }),
       "PA: digite um número inteiro de 0 a 200."},
      {"CA order before PA format",
       with([](auto& f) { f.ca_min_text = "9", f.ca_max_text = "8", f.pa_min_text = "x"; }),
       "CA: o mínimo não pode passar do máximo."},
      {"age 151", with([](auto& f) { f.age_min_text = "151"; }),
       "Idade: digite um número inteiro de 0 a 150."},
      {"age 21 to 20", with([](auto& f) { f.age_min_text = "21", f.age_max_text = "20"; }),
       "Idade: o mínimo não pode passar do máximo."},
      {"age 20 to 20", with([](auto& f) { f.age_min_text = "20", f.age_max_text = "20"; }),
       std::nullopt},
      {"club uid beyond 32 bits", with([](auto& f) { f.club_uid_text = "4294967296"; }),
       "ID do clube: digite um número inteiro de 0 a 4294967295."},
      {"club uid before ranges",
       with([](auto& f) { f.club_uid_text = "x", f.ca_min_text = "x"; }),
       "ID do clube: digite um número inteiro de 0 a 4294967295."},
      {"club text ignored with my clubs",
       with([](auto& f) { f.club_uid_text = "x", f.my_clubs = true; }), std::nullopt},
      {"selected position with minimum 0",
       with([](auto& f) { f.position_mask = 1u << 3, f.min_familiarity[3] = 0; }),
       "ZAG: a familiaridade mínima deve ser de 1 a 20."},
      {"unselected position's minimum is not checked",
       with([](auto& f) { f.min_familiarity[3] = 0; }), std::nullopt},
      {"first selected position in table order",
       with([](auto& f) {
         // Both selected positions are invalid, but the message names LIB, index 1, not index 14:
         // the lower index is reported whatever the order of the assignments.
         f.position_mask = (1u << 14) | (1u << 1);
         f.min_familiarity[14] = 21;
         f.min_familiarity[1] = 21;
       }),
       "LIB: a familiaridade mínima deve ser de 1 a 20."},
  };
  for (const Case& c : cases) EXPECT_EQ(validate_player_filter(c.f), c.want) << c.what;
}

// Five rows placed at the edges of the filters: the smallest and largest UID, CA and PA of 0, 200
// and 255, ages 19 and 20, a loan, and a row with no birth date or club.
class PlayerSearch : public ::testing::Test {
 protected:
  // Runs before each test, so a test may alter rows without affecting another.
  void SetUp() override {
    // Where birth year and date of birth differ, a result tells which was used. Pedro has birth
    // year 2000 but was born on day 200 of 2007, so on day 182 of 2027 he is 19 rather than 27.
    rows = {
        // name, uid, ca, pa, address, birth year, dob day, dob year, club, owner
        testing::player("João Silva", 10, 120, 150, 0x5000, 2007, 10, 2007, 1, 1),
        // 19 on 1 July, on loan from club 1
        testing::player("Pedro", 11, 0, 0, 0x4000, 2000, 200, 2007, 2, 1),
        testing::player("", 12, 200, 200, 0x3000),
        testing::player("Ana Banana", 4294967295u, 255, 255, 0x2000, 1990, 182, 2007, 2),
        testing::player("ANA", 0, 30, 31, 0x1000, 1990, 183, 2007, 3, 3),
    };
    // Familiarities: row 0 GL 20, row 1 ZAG 15, row 2 GL 0 and ZAG 21, row 3 ZAG 14.
    rows[0].image[testing::kPosGk] = 20;
    // The offset from kPosGk is the position's index, the same number as its bit in the position
    // mask: 3 is ZAG.
    rows[1].image[testing::kPosGk + 3] = 15;
    rows[2].image[testing::kPosGk] = 0;
    rows[2].image[testing::kPosGk + 3] = 21;
    rows[3].image[testing::kPosGk + 3] = 14;
    managed.label = "Clube (UID 1)";
    managed.uids = {1};
  }
  // Managed clubs are left out unless a test passes them, so "my clubs" lists nothing by default
  // even though the fixture has a managed club ready.
  std::vector<std::uint32_t> search(const PlayerSearchFilter& f,
                                    const game_identity::GameBuild& build = fm27_steam(),
                                    std::optional<fields::GameDate> date = kDate,
                                    const ManagedClubs* m = nullptr) {
    return uids(rows, run_player_search(build, date, rows, f, m));
  }
  std::vector<PlayerRow> rows;
  ManagedClubs managed;
};

TEST_F(PlayerSearch, EachFilter) {
  const auto with = [](auto edit) {
    PlayerSearchFilter f;
    edit(f);
    return f;
  };
  using V = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    PlayerSearchFilter f;
    V want;
  };
  // "nan ban ana" finds "Ana Banana" because each word is looked for on its own and may share
  // letters with another. For age 20 to 20, day 182 of 2007 is included and day 183 is not, since
  // that birthday is one day ahead.
  const Case cases[] = {
      {"no filter lists all in list order", {}, {10, 11, 12, 4294967295u, 0}},
      {"uid", with([](auto& f) { f.query = "+12"; }), {12}},
      {"uid 0", with([](auto& f) { f.query = "0"; }), {0}},
      {"largest uid", with([](auto& f) { f.query = "4294967295"; }), {4294967295u}},
      {"beyond 32 bits: a name search", with([](auto& f) { f.query = "4294967296"; }), {}},
      {"words in any case and order", with([](auto& f) { f.query = "ANA"; }),
       {4294967295u, 0}},
      {"overlapping words", with([](auto& f) { f.query = "nan ban ana"; }), {4294967295u}},
      {"spaces only", with([](auto& f) { f.query = "   "; }), {10, 11, 12, 4294967295u, 0}},
      {"accented word", with([](auto& f) { f.query = "JOÃO"; }), {10}},
      {"PA max 0", with([](auto& f) { f.pa_max_text = "0"; }), {11}},
      {"CA 200 to 200", with([](auto& f) { f.ca_min_text = "200", f.ca_max_text = "200"; }),
       {12}},
      {"CA min 1 drops CA 0", with([](auto& f) { f.ca_min_text = "1"; }),
       {10, 12, 4294967295u, 0}},
      {"age 20 to 20: a birthday on the day counts, the next day's not",
       with([](auto& f) { f.age_min_text = "20", f.age_max_text = "20"; }), {10, 4294967295u}},
      {"age bound drops rows without an age", with([](auto& f) { f.age_max_text = "150"; }),
       {10, 11, 4294967295u, 0}},
      {"club uid: the current club only", with([](auto& f) { f.club_uid_text = " 2 "; }),
       {11, 4294967295u}},
      {"club uid nobody has", with([](auto& f) { f.club_uid_text = "77"; }), {}},
      {"positions GL or ZAG at their minimums",
       with([](auto& f) {
         // The shift binds tighter than the or, giving bits 0 and 3. Row 0 meets GL 20 and row 1
         // meets ZAG 15 exactly; row 3 misses with 14, and row 2's 21 is above the range.
         f.position_mask = 1u | 1u << 3;
         f.min_familiarity[0] = 20;
         f.min_familiarity[3] = 15;
       }),
       {10, 11}},
      {"familiarity 0 and 21 never match",
       with([](auto& f) {
         // With both minimums at 1, row 3's 14 now passes. Row 2 still fails: its GL 0 is below
         // the minimum, and its ZAG 21 is not accepted although it is larger.
         f.position_mask = 1u | 1u << 3;
         f.min_familiarity[0] = 1;
         f.min_familiarity[3] = 1;
       }),
       {10, 11, 4294967295u}},
      {"invalid filter: nothing", with([](auto& f) { f.ca_min_text = "201"; }), {}},
      {"my clubs without managed clubs: nothing", with([](auto& f) { f.my_clubs = true; }), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.f), c.want) << c.what;
}

// Two club filters with different reach: "my clubs" accepts the current club or the owner, while
// the club UID looks at the current club alone. Pedro, owned by club 1 and playing for club 2, is
// found only by the first.
TEST_F(PlayerSearch, MyClubsAndCurrentClubAvailability) {
  PlayerSearchFilter f;
  f.my_clubs = true;
  f.club_uid_text = "garbage";  // ignored while my clubs is on
  // Owned by a managed club while on loan elsewhere: listed; no club and no owner: not.
  EXPECT_EQ(search(f, fm27_steam(), kDate, &managed), (std::vector<std::uint32_t>{10, 11}));

  PlayerSearchFilter by_club;
  by_club.club_uid_text = "1";
  EXPECT_TRUE(current_club_filter_available(fm27_steam()));
  const game_identity::GameBuild game_pass =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_GAMEPASS"));
  EXPECT_FALSE(current_club_filter_available(game_pass));
  // Only the store is changed here, and the filter becomes unavailable, so the answer depends on
  // the storefront itself and not just on the rest of the build.
  game_identity::GameBuild steam_map_on_game_pass = fm27_steam();
  steam_map_on_game_pass.store = game_identity::Storefront::GamePass;
  EXPECT_FALSE(current_club_filter_available(steam_map_on_game_pass));
  EXPECT_TRUE(current_club_filter_available(
      game_identity::game_build_of(*game_identity::recorded_build_named("FM24_EPIC"))));
  // An unavailable club filter lists no rows; ignoring it would show all players as if they
  // belonged to the club.
  EXPECT_EQ(search(by_club, game_pass), std::vector<std::uint32_t>{});
  EXPECT_EQ(search(by_club), std::vector<std::uint32_t>{10});

  // The first flag concerns the managed clubs and the second the current-club filter. A message
  // appears only for a filter in use, so the first false adds nothing here.
  const auto messages = player_filter_messages(by_club, false, false);
  EXPECT_EQ(messages, std::vector<std::string>{std::string(kClubFilterUnavailable)});
  EXPECT_EQ(player_filter_messages(f, false, true),
            std::vector<std::string>{std::string(kMyClubsUnavailable)});
  // An invalid bound does not hide the unavailable filter: both messages are given, the validation
  // error first.
  PlayerSearchFilter bad = by_club;
  bad.ca_min_text = "x";
  EXPECT_EQ(player_filter_messages(bad, true, false),
            (std::vector<std::string>{"CA: digite um número inteiro de 0 a 200.",
                                      std::string(kClubFilterUnavailable)}));
}

// With a game date only the date of birth counts; without one the age is the release's base year
// less the birth year. The two are not mixed, so a missing or cut date of birth gives no age even
// where a birth year exists.
TEST_F(PlayerSearch, Ages) {
  const auto& schema = fields::fm27_schema();
  // With a date: from the date of birth; one day before the birthday is a year less.
  EXPECT_EQ(player_row_age(rows[3], schema, kDate), 20u);      // born day 182 of 2007
  EXPECT_EQ(player_row_age(rows[4], schema, kDate), 19u);      // born day 183 of 2007
  EXPECT_EQ(player_row_age(rows[2], schema, kDate), std::nullopt);
  // The day word's bits 9 to 15 belong to the game.
  PlayerRow flagged = rows[3];
  // The day word becomes 0xFEB6. Its low nine bits still hold 182, so the age stays 20; reading
  // the whole word would give an impossible day.
  testing::put_date(flagged.image, testing::kPlayerDob, 182 | 0xFE00, 2007);
  EXPECT_EQ(player_row_age(flagged, schema, kDate), 20u);
  PlayerRow short_image = rows[3];
  // Drops the last byte of the four-byte date. The row's birth year of 1990 is not used in its
  // place.
  short_image.image.resize(testing::kPlayerDob + 3);
  EXPECT_EQ(player_row_age(short_image, schema, kDate), std::nullopt);
  // Without a date: the base year less the birth year, 0 for one born in the base year.
  EXPECT_EQ(player_row_age(rows[0], schema, std::nullopt), 20u);
  PlayerRow newborn = rows[0];
  newborn.birth_year = 2027;
  EXPECT_EQ(player_row_age(newborn, schema, std::nullopt), 0u);
  // One year past the base year must give no age; an unsigned subtraction would otherwise wrap to
  // a huge number.
  newborn.birth_year = 2028;
  EXPECT_EQ(player_row_age(newborn, schema, std::nullopt), std::nullopt);
  EXPECT_EQ(player_row_age(rows[2], schema, std::nullopt), std::nullopt);  // birth year 0
  // The same birth year 2007 gives 16 here and 20 above, because the base year belongs to the
  // schema: 2023 against 2027.
  EXPECT_EQ(player_row_age(rows[0], fields::fm24_schema(), std::nullopt), 16u);
}

// A schema without player fields must make the filters that need them match nothing, instead of
// reading the image at a wrong place or letting all rows through.
TEST_F(PlayerSearch, CatalogueWithoutTheFieldsMatchesNoPositionAndKnowsNoAge) {
  fields::ReleaseSchema bare = fields::fm27_schema();
  bare.player_fields = {};
  EXPECT_EQ(player_row_age(rows[0], bare, kDate), std::nullopt);
  EXPECT_EQ(player_row_age(rows[0], bare, std::nullopt), 20u);  // the birth year still serves
  PlayerSearchContext context = player_search_context(fm27_steam(), kDate, nullptr);
  // The context stores a pointer, so bare has to outlive the searches below.
  context.schema = &bare;
  PlayerSearchFilter f;
  // Row 0 has GL 20, which would meet any valid minimum, so the empty result comes from the
  // missing field.
  f.position_mask = 1u;
  EXPECT_TRUE(run_player_search(context, rows, f).empty());
  // Taken off again so that the age bound alone is tested; a position left selected would empty
  // the result by itself.
  f.position_mask = 0;
  f.age_max_text = "150";
  EXPECT_TRUE(run_player_search(context, rows, f).empty());
}

TEST(PlayerOrder, EveryColumnWithItsTieRule) {
  using testing::player;
  // Addresses are written in hex here but appear in decimal in the expected texts: 0x05 is 5, 0x10
  // is 16, 0x30 is 48 and 0x60 is 96. The four rows with CA 100 are listed out of address order,
  // so a sort that merely kept list order would fail.
  const std::vector<PlayerRow> rows = {
      player("b", 5, 100, 7, 0x30, 2000, 100, 2000),
      player("B", 5, 100, 7, 0x10, 2000, 100, 2000),
      player("Álvaro", 0, 0, 0, 0x20),  // no age
      player("", 4294967295u, 255, 255, 0x50, 1960, 1, 1960),
      player("Мария", 1, 100, 7, 0x40, 1960, 1, 1960),
      player("中村", 2, 1, 1, 0x60),  // no age
      player("b", 3, 100, 8, 0x05, 2010, 1, 2010),
  };
  std::vector<RowIndex> all(rows.size());
  // Makes each match index equal to its row index, which is why the lambda below can use a sorted
  // index directly on rows.
  for (RowIndex i = 0; i < all.size(); ++i) all[i] = i;
  const auto sorted = [&](PlayerSortColumn c, bool desc) {
    std::vector<std::string> out;
    for (const RowIndex m : sort_player_matches(fields::fm27_schema(), kDate, rows, all, c, desc)) {
      out.push_back(rows[m].name + "@" + std::to_string(rows[m].address));
    }
    return out;
  };
  using S = std::vector<std::string>;
  // Bytes order names: "" first, capitals before small letters, accents and other scripts after.
  EXPECT_EQ(sorted(PlayerSortColumn::Name, false),
            (S{"@80", "B@16", "b@5", "b@48", "Álvaro@32", "Мария@64", "中村@96"}));
  // Equal names stay in address order in both directions.
  EXPECT_EQ(sorted(PlayerSortColumn::Name, true),
            (S{"中村@96", "Мария@64", "Álvaro@32", "b@5", "b@48", "B@16", "@80"}));
  EXPECT_EQ(sorted(PlayerSortColumn::Uid, false),
            (S{"Álvaro@32", "Мария@64", "中村@96", "b@5", "B@16", "b@48", "@80"}));
  // Descending turns the UIDs round but not the rows within a tie: the two with UID 5 stay at 16
  // before 48.
  EXPECT_EQ(sorted(PlayerSortColumn::Uid, true),
            (S{"@80", "B@16", "b@48", "b@5", "中村@96", "Мария@64", "Álvaro@32"}));
  // Four rows tie at CA 100 and follow by address: 5, 16, 48, 64. Their PA of 7 or 8 plays no
  // part.
  EXPECT_EQ(sorted(PlayerSortColumn::Ca, true),
            (S{"@80", "b@5", "B@16", "b@48", "Мария@64", "中村@96", "Álvaro@32"}));
  EXPECT_EQ(sorted(PlayerSortColumn::Pa, false),
            (S{"Álvaro@32", "中村@96", "B@16", "b@48", "Мария@64", "b@5", "@80"}));
  // Rows without an age last in both directions, in address order.
  EXPECT_EQ(sorted(PlayerSortColumn::Age, false),
            (S{"b@5", "B@16", "b@48", "Мария@64", "@80", "Álvaro@32", "中村@96"}));
  // On this date the ages are 67, 27 and 17. The direction reverses only those groups; the rows
  // without an age keep their place at the end.
  EXPECT_EQ(sorted(PlayerSortColumn::Age, true),
            (S{"Мария@64", "@80", "B@16", "b@48", "b@5", "Álvaro@32", "中村@96"}));

  const auto& schema = fields::fm27_schema();
  // The last argument asks for descending order, yet 0x20 still comes before 0x60.
  EXPECT_EQ(compare_player_rows(schema, kDate, rows[2], rows[5], PlayerSortColumn::Age, true),
            std::weak_ordering::less);  // both without an age: by address
  // A row must be equivalent to itself, as a sort needs a comparison that never puts an element
  // before itself.
  EXPECT_EQ(compare_player_rows(schema, kDate, rows[1], rows[1], PlayerSortColumn::Name, false),
            std::weak_ordering::equivalent);
}

TEST(PlayerPage, HeaderAndCells) {
  // The sorted column gets the brighter colour and a mark, "v" for descending and "^" for
  // ascending; the others keep the dim colour and plain text.
  const auto header = player_header(PlayerSortColumn::Pa, true);
  EXPECT_EQ(header[0].text, "Nome");
  EXPECT_EQ(header[0].width, 200);
  EXPECT_EQ(header[0].colour, rgb(140, 140, 140));
  EXPECT_EQ(header[3].text, "PA v");
  EXPECT_EQ(header[3].colour, rgb(210, 210, 210));
  EXPECT_EQ(player_header(PlayerSortColumn::Age, false)[4].text, "Idade ^");

  // CA 30 and PA 31 lie on the two sides of a colour step, so a limit moved by one changes one of
  // the colours.
  const PlayerRow row = testing::player("Zé", 42, 30, 31, 0x10);
  const PlayerRowCells cells = player_row_cells(row, std::nullopt);
  EXPECT_EQ(cells.name, "Zé");
  EXPECT_EQ(cells.uid, "42");
  EXPECT_EQ(cells.ca, "30");
  EXPECT_EQ(cells.age, "-");
  EXPECT_EQ(cells.ca_colour, rgb(0xF4, 0x43, 0x36));
  EXPECT_EQ(cells.pa_colour, rgb(0xFF, 0x98, 0x00));
  // An age of 0 is a known age and shows as "0"; only a missing one shows as a dash.
  EXPECT_EQ(player_row_cells(row, 0).age, "0");
}

TEST(PlayerPage, FilterBarStates) {
  PlayerSearchFilter f;
  EXPECT_EQ(advanced_button_label(f), "Avançada");
  f.position_mask = 1u << 3;
  f.ca_max_text = "90";
  f.pa_max_text = " ";
  f.club_uid_text = "5";
  // Counts the position, the CA bound and the club text. The blank PA text is no bound and adds
  // nothing.
  EXPECT_EQ(advanced_button_label(f), "Avançada (3)");
  f.my_clubs = true;  // the club text no longer counts
  EXPECT_EQ(advanced_button_label(f), "Avançada (2)");

  EXPECT_TRUE(my_clubs_enabled(f, false));  // on: can always be switched off
  f.my_clubs = false;
  // Once off, it cannot be switched on without managed clubs; the case above stays enabled so that
  // the user is not stuck with it on.
  EXPECT_FALSE(my_clubs_enabled(f, false));
  ManagedClubs m{"Clube (UID 1)", {1}};
  EXPECT_EQ(my_clubs_hover(true, &m), "Clube (UID 1)");
  EXPECT_EQ(my_clubs_hover(true, nullptr), "Clube dirigido indisponível");
  EXPECT_EQ(my_clubs_hover(false, nullptr),
            "Indisponível: nenhum clube dirigido encontrado, dados de reservas incompletos ou "
            "versão não suportada.");

  f.query = "x";
  f.my_clubs = true;
  f.min_familiarity[2] = 9;
  f.sort_column = PlayerSortColumn::Age;
  f.descending = false;
  // Resets the filters but keeps the sort column and direction, so clearing a search does not
  // reorder the table.
  clear_player_filter(f);
  PlayerSearchFilter want;
  want.sort_column = PlayerSortColumn::Age;
  want.descending = false;
  EXPECT_EQ(f, want);
}

// The window edits the live filter directly and keeps a snapshot from its opening for Cancel to
// restore. Cancel and OK both close it and drop the snapshot.
TEST(AdvancedSearch, OpenCancelOkClear) {
  PlayerSearchFilter f;
  AdvancedSearchState w;
  open_advanced_search(w, f);
  ASSERT_TRUE(w.open);
  f.ca_max_text = "90";
  f.query = "typed meanwhile";
  open_advanced_search(w, f);  // already open: the snapshot stays
  // Restores the whole filter, so the query typed on the page while the window was open is undone
  // as well.
  apply_advanced_action(w, f, AdvancedSearchAction::Cancel);
  EXPECT_FALSE(w.open);
  EXPECT_FALSE(w.snapshot);
  EXPECT_EQ(f, PlayerSearchFilter{});

  open_advanced_search(w, f);
  set_position_selected(f, 3, true);
  set_min_familiarity(f, 3, 15);
  apply_advanced_action(w, f, AdvancedSearchAction::Ok);
  EXPECT_FALSE(w.open);
  EXPECT_FALSE(w.snapshot);
  // The selected position counts once; its changed minimum is not counted as a second filter.
  EXPECT_EQ(advanced_button_label(f), "Avançada (1)");

  open_advanced_search(w, f);
  f.query = "kept";
  f.my_clubs = true;
  f.age_min_text = "20";
  // Clears the window's own fields but leaves the query and "my clubs", which belong to the page.
  // The window stays open with its snapshot, so Cancel can still bring the old values back.
  apply_advanced_action(w, f, AdvancedSearchAction::ClearAll);
  EXPECT_TRUE(w.open);
  EXPECT_TRUE(w.snapshot);
  EXPECT_EQ(f.query, "kept");
  EXPECT_TRUE(f.my_clubs);
  EXPECT_EQ(f.age_min_text, "");
  EXPECT_EQ(f.position_mask, 0);
  EXPECT_EQ(f.min_familiarity, PlayerSearchFilter::filled_familiarity());

  // The title bar's close keeps the edits and the snapshot; the next opening replaces it.
  f.pa_max_text = "50";
  close_advanced_search(w);
  EXPECT_EQ(f.pa_max_text, "50");
  open_advanced_search(w, f);
  // "50" was typed after the previous snapshot, so finding it here shows that reopening took a
  // fresh one.
  EXPECT_EQ(w.snapshot->pa_max_text, "50");

  // Values are clamped to 1 to 20 rather than refused, so a minimum set this way cannot fail the
  // familiarity check.
  set_min_familiarity(f, 0, 0);
  EXPECT_EQ(f.min_familiarity[0], 1);
  set_min_familiarity(f, 0, 99);
  EXPECT_EQ(f.min_familiarity[0], 20);
  EXPECT_EQ(position_checkbox_label(1), "LIB (Líbero)");
  EXPECT_EQ(position_checkbox_label(3), "ZAG");
  set_position_selected(f, 3, false);
  EXPECT_FALSE(position_selected(f, 3));
}

// The expected widths fit the available width less 32, held between 200 and 440: 231 gives 199 and
// is raised to 200, 300 gives 268, and 1000 is cut to 440. The maximum width fits a margin of 24
// with the same floor of 200, and the body height fits a margin of 150, held between 40 and 480.
TEST(AdvancedSearch, Geometry) {
  EXPECT_EQ(advanced_window_geometry(231, 100).default_width, 200);
  EXPECT_EQ(advanced_window_geometry(1000, 100).default_width, 440);
  EXPECT_EQ(advanced_window_geometry(300, 100).default_width, 268);
  EXPECT_EQ(advanced_window_geometry(100, 100).max_width, 200);
  EXPECT_EQ(advanced_window_geometry(1000, 100).max_width, 976);
  EXPECT_EQ(advanced_window_geometry(1000, 100).body_max_height, 40);
  EXPECT_EQ(advanced_window_geometry(1000, 400).body_max_height, 250);
  EXPECT_EQ(advanced_window_geometry(1000, 2000).body_max_height, 480);
}

}  // namespace
}  // namespace velquor::search
