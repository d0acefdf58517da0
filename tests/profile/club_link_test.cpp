/*
 * Checks the lookup that ties a club name, and optionally a club address, to one row of the loaded
 * search lists. It returns a row only when the match is unique: a name shared by two rows, an
 * address with no row and absent lists all give null.
 */
#include "profile/club_link.hpp"

#include <gtest/gtest.h>

namespace velquor::profile {
namespace {

search_lists::SearchLists two_clubs_named_alike() {
  search_lists::SearchLists lists;
  lists.clubs.push_back({"Atlético", "Clube Atlético A", {}, 0x100000, 0, 1, 0});
  lists.clubs.push_back({"Atlético", "Clube Atlético B", {}, 0x200000, 1, 2, 0});
  lists.clubs.push_back({"Porto", "Futebol Clube do Porto", {}, 0x300000, 2, 3, 0});
  return lists;
}

TEST(UniqueClubRow, ByAddressOrByOneNameOnly) {
  const auto lists = two_clubs_named_alike();
  EXPECT_EQ(unique_club_row(&lists, "Atlético", std::nullopt), nullptr) << "two of that name";
  EXPECT_EQ(unique_club_row(&lists, "Atlético", 0x200000)->full_name, "Clube Atlético B");
  ASSERT_NE(unique_club_row(&lists, " pORTO ", std::nullopt), nullptr);
  EXPECT_EQ(unique_club_row(&lists, " pORTO ", std::nullopt)->uid, 3u);
  EXPECT_EQ(unique_club_row(&lists, "Porto", 0x10000), nullptr) << "not a user-space address";
  // No row has this address, and the name is not used as a fallback, although it is unique.
  EXPECT_EQ(unique_club_row(&lists, "Porto", 0x400000), nullptr);
  EXPECT_EQ(unique_club_row(nullptr, "Porto", std::nullopt), nullptr) << "lists not loaded";
  // ASCII folding only: "ATLÉTICO" keeps its upper-case É.
  search_lists::SearchLists one;
  // One club only, so a null here comes from the spelling and not from a second club of that name.
  one.clubs.push_back({"Atlético", "", {}, 0x100000, 0, 1, 0});
  EXPECT_EQ(unique_club_row(&one, "ATLÉTICO", std::nullopt), nullptr);
  EXPECT_NE(unique_club_row(&one, "ATLéTICO", std::nullopt), nullptr);
}

}  // namespace
}  // namespace velquor::profile
