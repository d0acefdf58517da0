#pragma once
// The store of values that widgets keep between frames, keyed by a widget id together with the
// value's type: a value is found only under the same id and the same type, an insert replaces
// (and releases) what was there, and nothing of it is written to disk. The pages draw inside
// closures that do not get the App, so the few values they share with the update travel here,
// under fixed ids of their own (the named entries below).
//
// The store needs no window: the toolkit layer only supplies ids, which have the toolkit's width.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "person/entity_ref.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::shell {

// A widget id, as wide as the toolkit's.
using UiId = std::uint32_t;

// An id from a text: 32-bit FNV-1a, continued from `seed` so ids can be nested.
constexpr UiId ui_id(std::string_view text, UiId seed = 2166136261u) {
  UiId hash = seed;
  for (const char c : text) {
    hash ^= static_cast<UiId>(static_cast<unsigned char>(c));
    hash *= 16777619u;
  }
  return hash;
}

class UiStore {
 public:
  // Stores `value` under (id, T), releasing the value stored there before.
  template <class T>
  void insert(UiId id, T value) {
    std::shared_ptr<void> fresh = std::make_shared<T>(std::move(value));
    std::shared_ptr<void> old;  // released after the lock
    const std::lock_guard lock(mutex_);
    std::shared_ptr<void>& slot = values_[Key{id, typeid(T)}];
    old = std::exchange(slot, std::move(fresh));
  }

  // A copy of the value under (id, T); none when nothing of that type is stored there.
  template <class T>
  std::optional<T> get(UiId id) const {
    const std::lock_guard lock(mutex_);
    const auto it = values_.find(Key{id, typeid(T)});
    if (it == values_.end()) return std::nullopt;
    return *static_cast<const T*>(it->second.get());
  }

  // Removes the value under (id, T) and hands it over.
  template <class T>
  std::optional<T> take(UiId id) {
    std::shared_ptr<void> held;
    {
      const std::lock_guard lock(mutex_);
      const auto it = values_.find(Key{id, typeid(T)});
      if (it == values_.end()) return std::nullopt;
      held = std::move(it->second);
      values_.erase(it);
    }
    return std::move(*static_cast<T*>(held.get()));
  }

  // Drops the value under (id, T); false when there was none.
  template <class T>
  bool erase(UiId id) {
    std::shared_ptr<void> held;
    const std::lock_guard lock(mutex_);
    const auto it = values_.find(Key{id, typeid(T)});
    if (it == values_.end()) return false;
    held = std::move(it->second);
    values_.erase(it);
    return true;
  }

  std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return values_.size();
  }

 private:
  struct Key {
    UiId id;
    std::type_index type;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return std::hash<std::type_index>{}(key.type) * 31u + key.id;
    }
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<void>, KeyHash> values_;
};

// The fixed ids of the shell's named entries.
inline constexpr UiId kThemeEntry = ui_id("velquor/shell/theme");
inline constexpr UiId kSearchListsEntry = ui_id("velquor/shell/search_lists");
inline constexpr UiId kOpenClubEntry = ui_id("velquor/shell/open_club");
inline constexpr UiId kEditingAllowedEntry = ui_id("velquor/shell/editing_allowed");
inline constexpr UiId kListKeysEntry = ui_id("velquor/shell/list_keys");

// The theme of the frame, as its settings byte.
void store_theme(UiStore& store, std::uint8_t theme);
std::optional<std::uint8_t> current_theme(const UiStore& store);

// The App's search lists for this frame; null while they are not loaded.
void store_search_lists(UiStore& store, search_lists::SharedSearchLists lists);
search_lists::SharedSearchLists shared_search_lists(const UiStore& store);

// A club a widget asked to open; the last request of a frame wins.
struct OpenClubRequest {
  std::string name;
  person::EntityRef entity;
  friend bool operator==(const OpenClubRequest&, const OpenClubRequest&) = default;
};
void request_open_club(UiStore& store, std::string name, person::EntityRef entity);
std::optional<OpenClubRequest> take_open_club_request(UiStore& store);

// Whether field editors may change game data; false before anything was stored.
void store_editing_allowed(UiStore& store, bool allowed);
bool editing_allowed(const UiStore& store);

// Whether the result tables may take the arrow keys and Enter; false before anything was stored.
void store_list_keys_enabled(UiStore& store, bool enabled);
bool list_keys_enabled(const UiStore& store);

// What the toolkit knows of the current window; each part none when it does not know.
struct ViewportInfo {
  std::optional<bool> maximized;
  std::optional<std::string> title;
};

// True only when the window is known to be maximized.
bool viewport_maximized(const ViewportInfo& viewport);
// True when no title is known or it differs from `title` byte for byte.
bool title_differs(const ViewportInfo& viewport, std::string_view title);

}  // namespace velquor::shell
