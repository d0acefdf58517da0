// The club page: the two-name word test, women's clubs, the bad UID, and the three orders with
// missing budgets and the UID-then-address tie.

#include "search/club_search.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "search/rows.hpp"

namespace velquor::search {
namespace {

using search_lists::ClubRow;
using testing::club;

class ClubSearch : public ::testing::Test {
 protected:
  std::vector<ClubRow> rows = {
      club("Flamengo", "Clube de Regatas do Flamengo", 30, 5000, 0x500),
      club("flamengo", "", 10, 5000, 0x600),  // above its namesake: UID decides, not address
      club("Real", "Madrid Club de Fútbol", 20, std::nullopt, 0x300),
      club("Ñublense", "", 4294967295u, 0, 0x200, 1),
      club("", "Club Sin Nombre Corto", 0, 4294967295u, 0x100),
      club("Zenit", "", 20, std::nullopt, 0x050),
  };
  std::vector<std::uint32_t> search(std::string query, bool women = false) {
    std::vector<std::uint32_t> out;
    for (const RowIndex i : run_club_search(rows, ClubSearchState{std::move(query), women})) {
      out.push_back(rows[i].uid);
    }
    return out;
  }
  std::vector<std::uint32_t> sorted(ClubSortColumn column, bool descending) {
    std::vector<RowIndex> all(rows.size());
    std::iota(all.begin(), all.end(), RowIndex{0});
    std::vector<std::uint32_t> out;
    for (const RowIndex m : sort_club_matches(rows, all, {std::nullopt, descending, column})) {
      out.push_back(rows[m].uid);
    }
    return out;
  }
};

TEST_F(ClubSearch, Matches) {
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(search(""), (V{30, 10, 20, 4294967295u, 0, 20}));
  EXPECT_EQ(search("4294967295"), V{4294967295u});
  EXPECT_EQ(search("+020"), (V{20, 20}));
  EXPECT_EQ(search("4294967296"), V{});
  EXPECT_EQ(search("-5"), V{});
  EXPECT_EQ(search("+-+"), V{});
  EXPECT_EQ(search("FLAMENGO regatas"), V{30});   // both words in the full name
  EXPECT_EQ(search("real fútbol"), V{});          // split between the two names: no match
  EXPECT_EQ(search("madrid fútbol"), V{20});
  EXPECT_EQ(search("ñub"), V{4294967295u});
  EXPECT_EQ(search("corto"), V{0});               // empty short name, found by the full one
  EXPECT_EQ(search("", true), V{4294967295u});
  EXPECT_EQ(search("10", true), V{});             // a men's club's UID under "Feminino"
  EXPECT_EQ(club_query_message({"4294967296", false}),
            "O UID deve ser um número inteiro de 0 a 4294967295.");
  EXPECT_EQ(club_query_message({"17a", false}), std::nullopt);
}

TEST_F(ClubSearch, Orders) {
  using V = std::vector<std::uint32_t>;
  // Lower-cased names: "" < "flamengo" (twice, tied: UID order) < "real" < "zenit" < "ñublense".
  EXPECT_EQ(sorted(ClubSortColumn::Name, false), (V{0, 10, 30, 20, 20, 4294967295u}));
  EXPECT_EQ(sorted(ClubSortColumn::Name, true), (V{4294967295u, 20, 20, 10, 30, 0}));
  // Equal UIDs fall back to the address: Zenit (0x050) before Real (0x300) both ways.
  EXPECT_EQ(sorted(ClubSortColumn::Uid, false), (V{0, 10, 20, 20, 30, 4294967295u}));
  EXPECT_EQ(sorted(ClubSortColumn::Uid, true), (V{4294967295u, 30, 20, 20, 10, 0}));
  // The order holds match indexes: of the matches Real (0x300) and Zenit (0x050), Zenit first.
  EXPECT_EQ(sort_club_matches(rows, std::vector<RowIndex>{2, 5},
                              {std::nullopt, true, ClubSortColumn::Uid}),
            (std::vector<RowIndex>{1, 0}));
  // Missing budgets last both ways; equal budgets by UID both ways.
  EXPECT_EQ(sorted(ClubSortColumn::TransferBudget, false), (V{4294967295u, 10, 30, 0, 20, 20}));
  EXPECT_EQ(sorted(ClubSortColumn::TransferBudget, true), (V{0, 10, 30, 4294967295u, 20, 20}));
}

TEST_F(ClubSearch, HeaderAndCells) {
  EXPECT_EQ(club_header({}),
            (std::array<std::string, 3>{"Nome do Clube ▲", "UID", "Orçamento de transferências"}));
  EXPECT_EQ(club_header({5, true, ClubSortColumn::TransferBudget})[2],
            "Orçamento de transferências ▼");
  const ClubRowCells women = club_row_cells(rows[3]);
  EXPECT_EQ(women.name, "♀ Ñublense");
  EXPECT_EQ(women.uid, "4294967295");
  EXPECT_EQ(women.budget, "0");
  EXPECT_EQ(club_row_cells(rows[2]).name, "♂ Real");
  EXPECT_EQ(club_row_cells(rows[2]).budget, "Desconhecido");
  EXPECT_EQ(club_row_cells(rows[4]).budget, "4294967295");
  ClubSearchState s{"x", true};
  clear_club_search(s);
  EXPECT_EQ(s, ClubSearchState{});
}

}  // namespace
}  // namespace velquor::search
