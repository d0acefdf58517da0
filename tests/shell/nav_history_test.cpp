/*
 * Runs push, back, forward and reset on a fresh NavHistory and compares the entries, the
 * zero-based cursor into them and the entry a move returns. Back and forward give a null pointer
 * when there is nowhere to go, so a result is dereferenced directly only after enough visits have
 * been pushed.
 */
#include "shell/nav_history.hpp"

#include <gtest/gtest.h>

namespace velquor::shell {
namespace {

using fields::EntityKind;

NavEntry player(const char* title, std::uint64_t address) {
  return NavEntry::profile(ProfileTab{title, person::EntityRef{address, 1}, EntityKind::Player});
}

TEST(NavHistory, StartsOnTheManagerPageWithNowhereToGo) {
  NavHistory h;
  EXPECT_EQ(h.entries().size(), 1u);
  EXPECT_EQ(h.current(), NavEntry::page(Page::Manager));
  EXPECT_FALSE(h.can_go_back());
  EXPECT_FALSE(h.can_go_forward());
  EXPECT_EQ(h.back(), nullptr);
  EXPECT_EQ(h.forward(), nullptr);
  EXPECT_EQ(h.cursor(), 0u);
}

TEST(NavHistory, PushingTheCurrentEntryAddsNothing) {
  NavHistory h;
  h.push(NavEntry::page(Page::Manager));
  EXPECT_EQ(h.entries().size(), 1u);
  h.push(player("A", 0x20000));
  h.push(player("A", 0x20000));
  EXPECT_EQ(h.entries().size(), 2u);
  // The same record under another title is another visit.
  h.push(player("A (2)", 0x20000));
  EXPECT_EQ(h.entries().size(), 3u);
}

TEST(NavHistory, BackThenANewVisitDropsTheForwardPart) {
  NavHistory h;
  h.push(NavEntry::page(Page::Players));
  h.push(player("A", 0x20000));
  h.push(player("B", 0x20100));
  const NavEntry* e = h.back();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e, player("A", 0x20000));
  EXPECT_TRUE(h.can_go_forward());
  // The list is Manager, Players, A, B and back has moved the cursor from 3 to 2. This push cuts B
  // off before appending C, so the size stays 4 and C takes index 3.
  h.push(player("C", 0x20200));
  EXPECT_FALSE(h.can_go_forward());
  ASSERT_EQ(h.entries().size(), 4u);
  EXPECT_EQ(h.entries()[3], player("C", 0x20200));
  EXPECT_EQ(h.cursor(), 3u);
  // Back twice from C reaches the page entry, then forward comes back to A.
  h.back();
  EXPECT_EQ(*h.back(), NavEntry::page(Page::Players));
  EXPECT_EQ(*h.forward(), player("A", 0x20000));
}

TEST(NavHistory, BackAtTheOldestAndForwardAtTheNewestChangeNothing) {
  NavHistory h;
  h.push(NavEntry::page(Page::Clubs));
  EXPECT_EQ(h.forward(), nullptr);
  EXPECT_EQ(h.cursor(), 1u);
  // This back uses up the only older entry and moves the cursor from 1 to 0. The next one must
  // return null without moving the cursor past the start.
  h.back();
  EXPECT_EQ(h.back(), nullptr);
  EXPECT_EQ(h.cursor(), 0u);
  EXPECT_EQ(h.entries().size(), 2u);
}

TEST(NavHistory, ResetLeavesOnlyTheGivenPage) {
  NavHistory h;
  h.push(NavEntry::page(Page::Staff));
  h.push(player("A", 0x20000));
  // Going back leaves A as a forward entry, so the reset has something to clear on both sides.
  h.back();
  h.reset(Page::Staff);
  EXPECT_EQ(h.entries().size(), 1u);
  EXPECT_EQ(h.current(), NavEntry::page(Page::Staff));
  EXPECT_FALSE(h.can_go_back());
  EXPECT_FALSE(h.can_go_forward());
}

}  // namespace
}  // namespace velquor::shell
