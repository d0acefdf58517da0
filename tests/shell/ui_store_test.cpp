/*
 * Covers the store that the UI keeps its values in: how ids are hashed from text, how values are
 * kept by id and type together, and the named entries built on top. Values are owned by the store
 * until they are replaced, erased or taken, which the tests watch through weak pointers. Reading
 * an entry that was never stored gives a harmless default, so callers need no set-up step.
 */
#include "shell/ui_store.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace velquor::shell {
namespace {

TEST(UiId, IsFnv1aOfTheText) {
  // With no bytes to mix in, the hash is the FNV-1a offset basis itself. The static_assert also
  // requires ui_id to work at compile time.
  static_assert(ui_id("") == 2166136261u);
  EXPECT_EQ(ui_id("a"), 0xe40c292cu);
  EXPECT_EQ(ui_id("foobar"), 0xbf9cf968u);
  // Nesting continues the hash: the parts in order give the whole.
  EXPECT_EQ(ui_id("bar", ui_id("foo")), ui_id("foobar"));
}

TEST(UiStore, ValuesAreFoundOnlyUnderTheSameIdAndType) {
  UiStore store;
  store.insert<int>(7, 42);
  EXPECT_EQ(store.get<int>(7), 42);
  EXPECT_FALSE(store.get<int>(8));
  // The id matches but the type does not, and no conversion from int to unsigned is tried.
  EXPECT_FALSE(store.get<unsigned>(7));
  store.insert<unsigned>(7, 5u);  // another type beside it, not over it
  EXPECT_EQ(store.get<int>(7), 42);
  EXPECT_EQ(store.get<unsigned>(7), 5u);
  EXPECT_EQ(store.size(), 2u);
  EXPECT_TRUE(store.erase<int>(7));
  EXPECT_FALSE(store.erase<int>(7));
  EXPECT_EQ(store.get<unsigned>(7), 5u);
}

TEST(UiStore, InsertReleasesTheOldValueAndTakeRemoves) {
  UiStore store;
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> watch = first;
  // Moving the pointer in leaves the store as the sole owner, so the weak pointer expires exactly
  // when the store lets go.
  store.insert(3, std::move(first));
  EXPECT_FALSE(watch.expired());
  store.insert(3, std::make_shared<int>(2));
  EXPECT_TRUE(watch.expired());

  // The type asked for must be the stored one, the shared_ptr and not the int it points to.
  auto taken = store.take<std::shared_ptr<int>>(3);
  ASSERT_TRUE(taken);
  EXPECT_EQ(**taken, 2);
  EXPECT_FALSE(store.take<std::shared_ptr<int>>(3));
  EXPECT_EQ(store.size(), 0u);
}

TEST(NamedEntries, NothingStoredGivesTheDefaults) {
  UiStore store;
  EXPECT_FALSE(current_theme(store));
  EXPECT_EQ(shared_search_lists(store), nullptr);
  EXPECT_FALSE(take_open_club_request(store));
  EXPECT_FALSE(editing_allowed(store));
  EXPECT_FALSE(list_keys_enabled(store));
  // A value of another type under the theme's id is no theme.
  store.insert<int>(kThemeEntry, 2);
  EXPECT_FALSE(current_theme(store));
}

TEST(NamedEntries, EachKeepsItsOwnValue) {
  UiStore store;
  store_theme(store, 2);
  store_editing_allowed(store, true);
  store_list_keys_enabled(store, false);
  EXPECT_EQ(current_theme(store), 2);
  EXPECT_TRUE(editing_allowed(store));
  EXPECT_FALSE(list_keys_enabled(store));
  // Both flags are flipped in opposite directions, so one entry overwriting the other would show.
  store_list_keys_enabled(store, true);
  store_editing_allowed(store, false);
  EXPECT_TRUE(list_keys_enabled(store));
  EXPECT_FALSE(editing_allowed(store));
}

TEST(NamedEntries, SharedListsAreHeldUntilReplaced) {
  UiStore store;
  auto lists = std::make_shared<const search_lists::SearchLists>();
  std::weak_ptr<const search_lists::SearchLists> watch = lists;
  store_search_lists(store, lists);
  EXPECT_EQ(shared_search_lists(store), lists);
  lists.reset();  // the App lets go; the store still holds them for this frame
  EXPECT_FALSE(watch.expired());
  // Storing null releases the old lists at once, and reading then gives null, just as when nothing
  // was stored.
  store_search_lists(store, nullptr);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(shared_search_lists(store), nullptr);
}

TEST(NamedEntries, TheLastOpenClubRequestOfAFrameWinsAndIsTakenOnce) {
  UiStore store;
  request_open_club(store, "Alfa", {0x50000, 1});
  request_open_club(store, "Beta", {0x50100, 2});
  const auto request = take_open_club_request(store);
  ASSERT_TRUE(request);
  EXPECT_EQ(*request, (OpenClubRequest{"Beta", {0x50100, 2}}));
  EXPECT_FALSE(take_open_club_request(store));
}

TEST(Viewport, MaximizedAndTitleOnlyWhenKnown) {
  EXPECT_FALSE(viewport_maximized({}));
  EXPECT_FALSE(viewport_maximized({false, {}}));
  EXPECT_TRUE(viewport_maximized({true, {}}));
  // An unknown title counts as different, so it gets set at least once. Known titles are compared
  // exactly, down to a trailing space.
  EXPECT_TRUE(title_differs({}, "Velquor"));
  EXPECT_FALSE(title_differs({{}, "Velquor"}, "Velquor"));
  EXPECT_TRUE(title_differs({{}, "Velquor"}, "Velquor "));
  EXPECT_TRUE(title_differs({{}, ""}, "Velquor"));
}

}  // namespace
}  // namespace velquor::shell
