#pragma once
// The records the shell passes among its own pieces within the UI thread: which page is shown,
// the open profile tabs, the steps of the navigation history, what the panels of one frame ask the
// update to do, and the game's existing names as the name picker holds them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"
#include "person/entity_ref.hpp"
#include "person/existing_names.hpp"
#include "shell/policy_panel.hpp"

namespace velquor::shell {

// The central page. The profile pages of an entity kind sit on page kind + 1.
enum class Page : std::uint8_t { BestXi = 0, Players = 1, Staff = 2, Clubs = 3, Manager = 4 };

inline constexpr Page kStartPage = Page::Manager;

// The page that shows profiles of `kind`; the manager page for a kind that has no profile tabs.
Page page_of_kind(fields::EntityKind kind);

// The left panel's button text of a page; empty for the best-eleven page, which has none.
std::string_view page_button_text(Page page);

// One open profile.
struct ProfileTab {
  std::string title;  // given by whoever opened it
  person::EntityRef entity;
  fields::EntityKind kind = fields::EntityKind::Player;
  // Equal in every part: how the navigation history compares visits.
  friend bool operator==(const ProfileTab&, const ProfileTab&) = default;
};

// Whether two tabs show the same record: same kind and record address, whatever the title.
bool same_tab(const ProfileTab& a, const ProfileTab& b);

// One visit of the navigation history: a page's search view or a profile.
struct NavEntry {
  std::variant<Page, ProfileTab> value;

  static NavEntry page(Page p) { return NavEntry{p}; }
  static NavEntry profile(ProfileTab tab) { return NavEntry{std::move(tab)}; }
  const Page* as_page() const { return std::get_if<Page>(&value); }
  const ProfileTab* as_profile() const { return std::get_if<ProfileTab>(&value); }
  // A page entry never equals a profile entry; profiles compare record, kind and title.
  friend bool operator==(const NavEntry&, const NavEntry&) = default;
};

// What the panels and windows of one frame ask the update to do. Made empty when the frame's
// drawing begins and consumed after the last window; nothing of it outlives the frame.
struct FrameRequests {
  bool load_lists = false;
  bool back = false;
  bool forward = false;
  bool reload = false;
  bool page_clicked = false;  // the left panel has already set the page
  bool connect = false;
  std::optional<std::uint32_t> attach_pid;
  bool undo = false;
  std::optional<std::size_t> open_best_xi_player;  // index into the search lists' player rows
  std::optional<std::size_t> tab_clicked;          // index into the open profile tabs
  std::optional<std::size_t> open_player_result;   // indexes into this frame's results
  std::optional<std::size_t> open_staff_result;
  std::optional<std::size_t> open_club_result;
  // The record on view, and what its field editors changed this frame, in the order they ran.
  std::optional<edit_history::EditBatch> edit_target;
  std::vector<edit_history::PendingEdit> pending_edits;
  PolicyPanelAction policy_action;
  // The history window's request to open the record of one of its items.
  std::optional<edit_history::EditBatch> open_history_item;
};

// The game's existing names as the name picker uses them, with the state of their loading.
struct NameRecords {
  std::string picker_text;
  std::optional<std::string> error;  // of the last failed read
  // A name record's address to its position in `records`; built from the same list.
  std::unordered_map<std::uint64_t, std::size_t> index;
  person::ExistingNames records;  // null until a read succeeds
  std::optional<std::pair<std::string, std::string>> open_picker;  // (name-slot key, label)
  bool in_flight = false;  // a load of the names is on its way
  bool requested = false;  // a widget asked for them in this frame
};

// Forgets everything: the names of one save never serve another.
void reset_name_records(NameRecords& names);

// Takes the answer to a load of the names. A failed read keeps what was held and only replaces
// the error text.
void fill_name_records(NameRecords& names, Result<person::ExistingNames> reply);

}  // namespace velquor::shell
