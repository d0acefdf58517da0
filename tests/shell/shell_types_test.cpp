/*
 * Pins the small rules of the shell's plain data types: when two navigation entries or tabs count
 * as the same, which page a kind of profile belongs to, what a fresh request set holds, and how
 * the name records are filled and reset. Entry equality is strict while tab identity is loose, and
 * the tests keep the two apart. The name records pair a shared list with an index from record
 * address to position, so the two have to change together.
 */
#include "shell/shell_types.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velquor::shell {
namespace {

using fields::EntityKind;
using person::EntityRef;

ProfileTab tab(std::string title, std::uint64_t address, std::uint64_t index, EntityKind kind) {
  return ProfileTab{std::move(title), EntityRef{address, index}, kind};
}

TEST(NavEntry, EqualityNeedsRecordKindAndTitle) {
  const NavEntry base = NavEntry::profile(tab("Ana", 0x20000, 7, EntityKind::Player));
  struct Case {
    const char* what;
    NavEntry other;
    bool equal;
  };
  // After the identical one, each profile case alters one part of the base, so a failure names the
  // part that equality overlooks.
  const std::vector<Case> cases = {
      {"identical", NavEntry::profile(tab("Ana", 0x20000, 7, EntityKind::Player)), true},
      {"other title", NavEntry::profile(tab("Ana B", 0x20000, 7, EntityKind::Player)), false},
      {"other address", NavEntry::profile(tab("Ana", 0x20008, 7, EntityKind::Player)), false},
      {"other slot", NavEntry::profile(tab("Ana", 0x20000, 8, EntityKind::Player)), false},
      {"other kind", NavEntry::profile(tab("Ana", 0x20000, 7, EntityKind::Staff)), false},
      {"a page", NavEntry::page(Page::Players), false},
  };
  for (const Case& c : cases) EXPECT_EQ(base == c.other, c.equal) << c.what;
  EXPECT_EQ(NavEntry::page(Page::Clubs), NavEntry::page(Page::Clubs));
  EXPECT_NE(NavEntry::page(Page::Clubs), NavEntry::page(Page::Staff));
}

// Looser than NavEntry equality: a changed title or slot (7 to 9) is still the same tab, so a
// renamed record does not count as another one. Kind and address must both match, and an address
// one byte off is already another tab.
TEST(ProfileTab, SameTabIsKindAndAddressOnly) {
  const ProfileTab a = tab("Ana", 0x20000, 7, EntityKind::Player);
  EXPECT_TRUE(same_tab(a, tab("Other title", 0x20000, 9, EntityKind::Player)));
  EXPECT_FALSE(same_tab(a, tab("Ana", 0x20000, 7, EntityKind::Staff)));
  EXPECT_FALSE(same_tab(a, tab("Ana", 0x20001, 7, EntityKind::Player)));
}

TEST(Page, ProfilesSitOnTheirKindPlusOne) {
  EXPECT_EQ(page_of_kind(EntityKind::Player), Page::Players);
  EXPECT_EQ(page_of_kind(EntityKind::Staff), Page::Staff);
  EXPECT_EQ(page_of_kind(EntityKind::Club), Page::Clubs);
  EXPECT_EQ(page_button_text(Page::Manager), "Técnico (Você)");
  EXPECT_EQ(page_button_text(Page::Staff), "Funcionários");
  // A page without a button gives an empty text.
  EXPECT_EQ(page_button_text(Page::BestXi), "");
}

TEST(FrameRequests, StartsWithEveryRequestEmpty) {
  const FrameRequests r;
  EXPECT_FALSE(r.load_lists || r.back || r.forward || r.reload || r.page_clicked || r.connect ||
               r.undo);
  EXPECT_FALSE(r.attach_pid || r.open_best_xi_player || r.tab_clicked || r.open_player_result ||
               r.open_staff_result || r.open_club_result || r.edit_target ||
               r.open_history_item);
  EXPECT_TRUE(r.pending_edits.empty());
  // The policy action is a variant, so its empty state is the monostate alternative and not a
  // null.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.policy_action));
}

person::ExistingNames names_of(std::vector<person::NameEntry> entries) {
  return std::make_shared<const std::vector<person::NameEntry>>(std::move(entries));
}

TEST(NameRecords, FillIndexesEveryRecordAndAFailureKeepsThem) {
  NameRecords names;
  names.in_flight = true;
  names.error = "old failure";
  const person::ExistingNames list = names_of({{"Ana", 0x30000, 2}, {"Bia", 0x30040, 1}});
  fill_name_records(names, list);
  EXPECT_FALSE(names.in_flight);
  EXPECT_FALSE(names.error);
  // Both sides are shared pointers, so this compares identity: the records keep the very list that
  // was passed in, without a copy. The index values are positions in that list, 0 for 0x30000 and
  // 1 for 0x30040.
  EXPECT_EQ(names.records, list);
  ASSERT_EQ(names.index.size(), 2u);
  EXPECT_EQ(names.index.at(0x30000), 0u);
  EXPECT_EQ(names.index.at(0x30040), 1u);

  // A failed read ends the flight and sets the error, but the last good list and its index stay
  // usable.
  names.in_flight = true;
  fill_name_records(names, fail("nomes ilegíveis"));
  EXPECT_FALSE(names.in_flight);
  EXPECT_EQ(names.error, "nomes ilegíveis");
  EXPECT_EQ(names.records, list);
  EXPECT_EQ(names.index.size(), 2u);

  // A second read replaces the index whole; the old list's records are gone from it.
  fill_name_records(names, names_of({{"Caio", 0x40000, 1}}));
  EXPECT_EQ(names.index.size(), 1u);
  EXPECT_EQ(names.index.count(0x30000), 0u);
}

TEST(NameRecords, ResetForgetsEverything) {
  NameRecords names;
  fill_name_records(names, names_of({{"Ana", 0x30000, 2}}));
  names.picker_text = "An";
  names.open_picker = {{"p_name_first_sub", "Primeiro nome"}};
  names.error = "x";
  // Both flags are raised so that the reset has to lower them; one left up would make a forgotten
  // read look as if it were still under way.
  names.in_flight = names.requested = true;
  reset_name_records(names);
  EXPECT_TRUE(names.picker_text.empty());
  EXPECT_FALSE(names.error || names.records || names.open_picker || names.in_flight ||
               names.requested);
  EXPECT_TRUE(names.index.empty());
}

}  // namespace
}  // namespace velquor::shell
