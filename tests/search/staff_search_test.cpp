// The staff page: the bound fields and their texts, the predicate, the role text, and the stable
// orders of every column.

#include "search/staff_search.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "fields/schema.hpp"
#include "search/rows.hpp"

namespace velquor::search {
namespace {

using search_lists::StaffRow;
using testing::staff;

// Day 182 of a non-leap year is 1 July, which is João's birthday and the day before Bruno's.
const fields::GameDate kDate{182, 2027};

// Roles not listed stay at level 0. Each id must be below kRoleCount, as it indexes the array
// directly.
std::array<std::uint8_t, kRoleCount> levels(std::initializer_list<std::pair<int, int>> set) {
  std::array<std::uint8_t, kRoleCount> out{};
  for (const auto& [id, level] : set)
    out[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(level);
  return out;
}

TEST(StaffFilter, BoundedFieldsAndTheirOrder) {
  // A blank field succeeds with an empty optional, meaning no bound; a refused text is an error
  // instead, so the two must not be merged.
  EXPECT_EQ(parse_bounded_field(" ", "CA mínima", 200).value(), std::nullopt);
  EXPECT_EQ(parse_bounded_field("+042", "CA mínima", 200).value(), 42u);
  EXPECT_EQ(parse_bounded_field("200", "CA mínima", 200).value(), 200u);
  for (const char* bad : {"201", "-1", "+", "-", "1 2", "abc", "65536", "\xC3"}) {
    const auto r = parse_bounded_field(bad, "CA mínima", 200);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "CA mínima: digite um número inteiro de 0 a 200.") << bad;
  }
  struct Case {
    StaffSearchState s;
    std::string want;
  };
  // Applies an edit to a default state, so each case shows only the fields it changes.
  const auto with = [](auto edit) {
    StaffSearchState s;
    edit(s);
    return s;
  };
  // The first case has both CA and PA wrong and expects the CA message, so the order of the checks
  // is part of the contract. The last has two valid ages and fails only when they are compared.
  const Case cases[] = {
      {with([](auto& s) { s.ca_min_text = "201", s.pa_min_text = "x"; }),
       "CA mínima: digite um número inteiro de 0 a 200."},
      {with([](auto& s) { s.pa_min_text = "abc"; }),
       "CP mínima: digite um número inteiro de 0 a 200."},
      {with([](auto& s) { s.age_min_text = "151"; }),
       "Idade mínima: digite um número inteiro de 0 a 150."},
      {with([](auto& s) { s.age_max_text = std::string(10000, '7'); }),
       "Idade máxima: digite um número inteiro de 0 a 150."},
      {with([](auto& s) { s.age_min_text = "30", s.age_max_text = "29"; }),
       "A idade mínima não pode passar da máxima."},
  };
  for (const Case& c : cases) {
    const auto r = validate_staff_filter(c.s);
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error(), c.want);
    // The page's message must be the same text as the validation error.
    EXPECT_EQ(staff_filter_message(c.s), c.want);
  }
  // Equal ages are a valid range of one year, and a typed "0" is a real bound of 0, while the
  // blank PA stays empty.
  const auto ok = validate_staff_filter(with([](auto& s) {
    s.age_min_text = "30", s.age_max_text = "30", s.ca_min_text = "0";
  }));
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (StaffFilterBounds{0, std::nullopt, 30, 30}));
}

// The label is the role with the highest level, ties going to the lower id: roles 2 and 5 both at
// 4 give role 2. A level below 2 does not count, and the internal role 8 is passed over unless it
// is the filter.
TEST(StaffRole, LabelAndFilterChoices) {
  EXPECT_EQ(staff_role_label(levels({{2, 4}, {5, 4}}), std::nullopt), "Treinador");
  EXPECT_EQ(staff_role_label(levels({{2, 3}, {5, 4}}), std::nullopt), "Treinador de Goleiros");
  EXPECT_EQ(staff_role_label(levels({{0, 1}, {14, 1}}), std::nullopt), "-");
  EXPECT_EQ(staff_role_label(levels({{8, 20}}), std::nullopt), "-");
  EXPECT_EQ(staff_role_label(levels({{8, 20}, {12, 2}}), std::nullopt), "Analista de Dados");
  // A filtered role replaces the highest one as long as its level is at least 2, so 4 at level 2
  // wins over 2 at level 20. At level 1 the label falls back to the usual choice.
  EXPECT_EQ(staff_role_label(levels({{2, 20}, {4, 2}}), 4), "Olheiro");
  EXPECT_EQ(staff_role_label(levels({{2, 20}, {4, 1}}), 4), "Treinador");
  EXPECT_EQ(staff_role_label(levels({{2, 20}}), 15), "Treinador");
  EXPECT_EQ(staff_role_label(levels({{8, 20}}), 8), "(Interno)");
  EXPECT_EQ(role_filter_text(std::nullopt), "Todas as Funções");
  EXPECT_EQ(role_filter_text(4), "Olheiro");
  // The internal role and ids out of range read as no filter in the filter's own text.
  EXPECT_EQ(role_filter_text(8), "Todas as Funções");
  EXPECT_EQ(role_filter_text(200), "Todas as Funções");
}

// SetUp rebuilds the five rows before each test, so changes in one test do not reach the next. The
// helpers run the search and the sort separately and turn row indexes into UIDs or names that can
// be compared.
class StaffSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two rows share UID 7 and CA 30 to expose unstable sorting. The others cover an empty name,
    // the lowest and highest UIDs, a birth year of 0 and a PA below the CA.
    rows = {
        staff("João Silva", 42, 120, 150, 0x10, 1990),
        staff("ana", 7, 30, 31, 0x20, 2027),
        staff("Ágata", 7, 30, 200, 0x30, 0),
        staff("", 0, 0, 0, 0x40, 1970),
        staff("Bruno", 4294967295u, 200, 30, 0x50, 1970),
    };
    // Level 2 is the lowest that counts, so João is found by role 4 and ana, at level 1, is not.
    // Ágata has only the internal role, and Bruno holds 4 and 12 at the same level.
    rows[0].role_levels = levels({{4, 2}});
    rows[1].role_levels = levels({{0, 5}, {4, 1}});
    rows[2].role_levels = levels({{8, 9}});
    rows[4].role_levels = levels({{12, 3}, {4, 3}});
    // Dates of birth: João 1 July 1990 (37), Bruno 2 July 1970 (56); the others unreadable.
    testing::put_date(rows[0].image, testing::kStaffDob, 182, 1990);
    // One day after kDate, so 2027 - 1970 = 57 loses a year and gives 56.
    testing::put_date(rows[4].image, testing::kStaffDob, 183, 1970);
  }
  // Returns UIDs in match order. Both ana and Ágata have 7, so a single 7 does not say which of
  // them matched.
  std::vector<std::uint32_t> search(const StaffSearchState& s,
                                    std::optional<fields::GameDate> date = kDate) {
    std::vector<std::uint32_t> out;
    for (const RowIndex i : run_staff_search(rows, fields::fm27_schema(), date, s)) {
      out.push_back(rows[i].uid);
    }
    return out;
  }
  std::vector<std::string> sorted(StaffSortColumn column, bool desc,
                                  std::optional<std::uint8_t> role = std::nullopt) {
    // Sorting starts from every row in list order, without the search. The role filter therefore
    // changes only the role text being compared and removes no rows.
    std::vector<RowIndex> all(rows.size());
    std::iota(all.begin(), all.end(), RowIndex{0});
    StaffSearchState s;
    s.sort_column = column;
    s.descending = desc;
    s.role_filter = role;
    std::vector<std::string> out;
    for (const RowIndex m : sort_staff_matches(rows, all, fields::fm27_schema(), kDate, s)) {
      out.push_back(rows[m].name.empty() ? "<>" : rows[m].name);
    }
    return out;
  }
  std::vector<StaffRow> rows;
};

TEST_F(StaffSearch, Matches) {
  using V = std::vector<std::uint32_t>;
  const auto with = [](auto edit) {
    StaffSearchState s;
    edit(s);
    return s;
  };
  // An empty state matches each row, in list order.
  EXPECT_EQ(search({}), (V{42, 7, 7, 0, 4294967295u}));
  EXPECT_EQ(search(with([](auto& s) { s.query = "  Silva jo "; })), V{42});
  EXPECT_EQ(search(with([](auto& s) { s.query = "+42"; })), V{42});
  EXPECT_EQ(search(with([](auto& s) { s.query = "042"; })), V{42});
  // Not a UID, so it is looked for as a word, and no name contains it.
  EXPECT_EQ(search(with([](auto& s) { s.query = "-42"; })), V{});
  EXPECT_EQ(search(with([](auto& s) { s.query = "4294967296"; })), V{});
  EXPECT_EQ(search(with([](auto& s) { s.query = "4294967295"; })), V{4294967295u});
  EXPECT_EQ(search(with([](auto& s) { s.query = "ÁGA"; })), V{7});
  EXPECT_EQ(search(with([](auto& s) { s.ca_min_text = "200"; })), V{4294967295u});
  // Minimums are inclusive: João has exactly 150, and the 7 here is Ágata with 200.
  EXPECT_EQ(search(with([](auto& s) { s.pa_min_text = "150"; })), (V{42, 7}));
  // A bound that fails validation gives no rows at all, rather than being ignored.
  EXPECT_EQ(search(with([](auto& s) { s.ca_min_text = "201"; })), V{});
  EXPECT_EQ(search(with([](auto& s) { s.ca_min_text = "x", s.pa_min_text = "x"; })), V{});
  // With a date: only readable dates of birth have an age.
  EXPECT_EQ(search(with([](auto& s) { s.age_max_text = "150"; })), (V{42, 4294967295u}));
  // Both ends of the age range are inclusive.
  EXPECT_EQ(search(with([](auto& s) { s.age_min_text = "37", s.age_max_text = "37"; })), V{42});
  EXPECT_EQ(search(with([](auto& s) { s.age_min_text = "30", s.age_max_text = "29"; })), V{});
  // Without one: the base year (2027) less the birth year; born in it is 0, year 0 unknown.
  EXPECT_EQ(search(with([](auto& s) { s.age_max_text = "0"; }), std::nullopt), V{7});
  // Even a minimum of 0 removes Ágata, whose age is unknown; an unknown age fails any age bound
  // but passes when none is set.
  EXPECT_EQ(search(with([](auto& s) { s.age_min_text = "0"; }), std::nullopt),
            (V{42, 7, 0, 4294967295u}));
  EXPECT_EQ(search(with([](auto& s) { s.role_filter = 4; })), (V{42, 4294967295u}));
  // Role ids run from 0 to 14, so 15 is one past the end and nobody holds it.
  EXPECT_EQ(search(with([](auto& s) { s.role_filter = 15; })), V{});
  EXPECT_EQ(staff_row_age(rows[4], fields::fm27_schema(), kDate), 56u);
  EXPECT_EQ(staff_row_age(rows[2], fields::fm27_schema(), std::nullopt), std::nullopt);
}

// Descending order is not the ascending list reversed: rows with equal keys keep their list order
// both ways, so the comparison must be turned round, not the result.
TEST_F(StaffSearch, StableOrders) {
  using S = std::vector<std::string>;
  EXPECT_EQ(sorted(StaffSortColumn::Uid, false), (S{"<>", "ana", "Ágata", "João Silva", "Bruno"}));
  // Equal UIDs keep list order in both directions.
  EXPECT_EQ(sorted(StaffSortColumn::Uid, true), (S{"Bruno", "João Silva", "ana", "Ágata", "<>"}));
  // Names compare byte by byte without lowering: capitals come before small letters, and "Á" comes
  // last because its first UTF-8 byte is above ASCII. The empty name is first.
  EXPECT_EQ(sorted(StaffSortColumn::Name, false), (S{"<>", "Bruno", "João Silva", "ana", "Ágata"}));
  EXPECT_EQ(sorted(StaffSortColumn::Name, true), (S{"Ágata", "ana", "João Silva", "Bruno", "<>"}));
  EXPECT_EQ(sorted(StaffSortColumn::Ca, false), (S{"<>", "ana", "Ágata", "João Silva", "Bruno"}));
  // ana and Ágata both have CA 30 and stay in list order here too.
  EXPECT_EQ(sorted(StaffSortColumn::Ca, true), (S{"Bruno", "João Silva", "ana", "Ágata", "<>"}));
  EXPECT_EQ(sorted(StaffSortColumn::Pa, true), (S{"Ágata", "João Silva", "ana", "Bruno", "<>"}));
  // Unknown ages last both ways, in list order.
  EXPECT_EQ(sorted(StaffSortColumn::Age, false), (S{"João Silva", "Bruno", "ana", "Ágata", "<>"}));
  EXPECT_EQ(sorted(StaffSortColumn::Age, true), (S{"Bruno", "João Silva", "ana", "Ágata", "<>"}));
  // Roles: "-" (Ágata, <>) < "Olheiro" (João; Bruno, whose equal levels go to the lower id)
  // < "Técnico" (ana); equal texts in list order both ways.
  EXPECT_EQ(sorted(StaffSortColumn::Role, false), (S{"Ágata", "<>", "João Silva", "Bruno", "ana"}));
  EXPECT_EQ(sorted(StaffSortColumn::Role, true), (S{"ana", "João Silva", "Bruno", "Ágata", "<>"}));
  // Filtered by "Analista de Dados": Bruno reads it now and comes before João.
  EXPECT_EQ(sorted(StaffSortColumn::Role, false, 12),
            (S{"Ágata", "<>", "Bruno", "João Silva", "ana"}));
}

// Pins the order that sorting by role relies on. It is by bytes, so "Técnico" follows every
// "Treinador" because "é" starts with a byte above "r", and "Dir." precedes "Diretor" because a
// full stop sorts below "e".
TEST(StaffRole, TextOrderOfEveryRole) {
  std::vector<std::string_view> texts{"-"};
  for (std::size_t id = 0; id < kRoleCount; ++id) {
    // The internal role is left out because it does not appear as an unfiltered label.
    if (id != kInternalRole) texts.push_back(STAFF_ROLE_LABELS[id]);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string_view>{
                       "-", "Analista de Dados", "Auxiliar Técnico", "Chefe da Base",
                       "Cientista do Esporte", "Dir. de Futebol", "Diretor Técnico",
                       "Fisioterapeuta", "Gestor de Empréstimos", "Olheiro", "Preparador Físico",
                       "Treinador", "Treinador de Bola Parada", "Treinador de Goleiros",
                       "Técnico"}));
  // Row a has no role and reads "-", which sorts before b's "Analista de Dados".
  StaffRow a = staff("a", 1, 0, 0, 1), b = staff("b", 2, 0, 0, 2);
  b.role_levels = levels({{12, 2}});
  EXPECT_TRUE(staff_role_less(a, b, std::nullopt, false));
  EXPECT_FALSE(staff_role_less(a, b, std::nullopt, true));
  // A row is not less than itself in descending order either. Negating the ascending result would
  // return true here and break the strict ordering that sort algorithms require.
  EXPECT_FALSE(staff_role_less(a, a, std::nullopt, true));
}

// The sorted column carries the arrow and the brighter colour; the others stay dimmer.
TEST(StaffPage, HeaderCellsAndClear) {
  const auto header = staff_header(StaffSortColumn::Uid, false);
  EXPECT_EQ(header[0].text, "Nome");
  EXPECT_EQ(header[1].text, "Função");
  EXPECT_EQ(header[1].width, 160);
  EXPECT_EQ(header[2].text, "UID ^");
  EXPECT_EQ(header[2].colour, rgb(210, 210, 210));
  EXPECT_EQ(header[5].colour, rgb(140, 140, 140));
  // CA 31 and PA 30 fall on either side of a colour step. With no role levels, no date and a birth
  // year of 0, role and age both show "-".
  StaffRow row = staff("Zé", 9, 31, 30, 1);
  const StaffRowCells cells = staff_row_cells(row, std::nullopt, std::nullopt);
  EXPECT_EQ(cells.role, "-");
  EXPECT_EQ(cells.age, "-");
  EXPECT_EQ(cells.ca_colour, rgb(0xFF, 0x98, 0x00));
  EXPECT_EQ(cells.pa_colour, rgb(0xF4, 0x43, 0x36));
  StaffSearchState s;
  s.role_filter = 4;
  s.query = "x";
  s.age_max_text = "3";
  s.sort_column = StaffSortColumn::Age;
  s.descending = true;
  // Clearing resets the query, the bounds and the role filter but keeps the sort column and
  // direction.
  clear_staff_search(s);
  StaffSearchState want;
  want.sort_column = StaffSortColumn::Age;
  want.descending = true;
  EXPECT_EQ(s, want);
}

}  // namespace
}  // namespace velquor::search
