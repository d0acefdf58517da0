/*
 * Gives the shell's shared values typed accessors over the store, under the fixed ids. Because the
 * type is part of the key, the type a setter inserts must match the one its getter asks for, or
 * the value is not found.
 */
#include "shell/ui_store.hpp"

namespace velquor::shell {

void store_theme(UiStore& store, std::uint8_t theme) { store.insert(kThemeEntry, theme); }

std::optional<std::uint8_t> current_theme(const UiStore& store) {
  return store.get<std::uint8_t>(kThemeEntry);
}

void store_search_lists(UiStore& store, search_lists::SharedSearchLists lists) {
  store.insert(kSearchListsEntry, std::move(lists));
}

search_lists::SharedSearchLists shared_search_lists(const UiStore& store) {
  // A stored null and a missing entry look the same to the caller.
  return store.get<search_lists::SharedSearchLists>(kSearchListsEntry).value_or(nullptr);
}

void request_open_club(UiStore& store, std::string name, person::EntityRef entity) {
  store.insert(kOpenClubEntry, OpenClubRequest{std::move(name), entity});
}

std::optional<OpenClubRequest> take_open_club_request(UiStore& store) {
  // Taking removes the request, so one request opens a club once; a second take finds none until a
  // widget asks again.
  return store.take<OpenClubRequest>(kOpenClubEntry);
}

void store_editing_allowed(UiStore& store, bool allowed) {
  store.insert(kEditingAllowedEntry, allowed);
}

bool editing_allowed(const UiStore& store) {
  return store.get<bool>(kEditingAllowedEntry).value_or(false);
}

void store_list_keys_enabled(UiStore& store, bool enabled) {
  store.insert(kListKeysEntry, enabled);
}

bool list_keys_enabled(const UiStore& store) {
  return store.get<bool>(kListKeysEntry).value_or(false);
}

bool viewport_maximized(const ViewportInfo& viewport) { return viewport.maximized.value_or(false); }

bool title_differs(const ViewportInfo& viewport, std::string_view title) {
  return !viewport.title || *viewport.title != title;
}

}  // namespace velquor::shell
