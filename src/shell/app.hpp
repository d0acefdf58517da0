#pragma once
// The one application state record, and the operations that more than one part of the frame
// needs: construction, the worker link, edit-session resets, profile tabs, the texts that name the
// game and the window, and the edit-batch headers of the profile pages. Everything here runs on the
// UI thread; nothing draws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "best_xi/page.hpp"
#include "bridge/messages.hpp"
#include "club/club_profile.hpp"
#include "core/bytes.hpp"
#include "core/clock.hpp"
#include "edit_history/edit_history.hpp"
#include "fields/game_date.hpp"
#include "player/player_profile.hpp"
#include "game_identity/builds.hpp"
#include "game_identity/detection.hpp"
#include "history_page/history_page.hpp"
#include "search_lists/search_lists.hpp"
#include "settings/settings.hpp"
#include "shell/nav_history.hpp"
#include "club_policy_panel/policy_panel.hpp"
#include "profile_pages/club_rules.hpp"
#include "profile_pages/comparison.hpp"
#include "profile_pages/staff_rules.hpp"
#include "search/club_search.hpp"
#include "search/player_search.hpp"
#include "search/staff_search.hpp"
#include "shell/ports.hpp"
#include "shell/search_step.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"
#include "staff/staff_profile.hpp"

namespace velquor::shell {

inline constexpr std::string_view kProductTitle = "Velquor Editor de Saves FM24-FM26";

enum class ConnectionState : std::uint32_t {
  Offline = 0,         // no game attached
  WaitingForSave = 1,  // attached, no validated save yet
  Connected = 2,       // a save passed the gate: loads, edits and undo reach the worker
  ClosedReadOnly = 3,  // the game closed while a save was ready: what was loaded stays readable
};

struct ListsStatus {
  enum class Kind : std::uint8_t { NotLoaded = 0, Loading = 1, Loaded = 2 };
  Kind kind = Kind::NotLoaded;
  std::uint64_t done = 0;  // records done, while loading
  std::uint64_t total = 0;

  static ListsStatus not_loaded() { return {}; }
  static ListsStatus loading(std::uint64_t done, std::uint64_t total) {
    return {Kind::Loading, done, total};
  }
  static ListsStatus loaded() { return {Kind::Loaded, 0, 0}; }
  friend bool operator==(const ListsStatus&, const ListsStatus&) = default;
};

struct StatusMessage {
  std::string text;
  MonoTime set_at{};
};

// Which rows of the search lists the current page's search kept this frame (only the current
// page's list is filled); `players[m]` is the row of match m, in row order.
struct FrameResults {
  // The frame's own reference to the lists the rows belong to: a rebuild asked for in the same
  // frame drops the App's, not these.
  search_lists::SharedSearchLists lists;
  MatchList players;
  MatchList staff;
  MatchList clubs;
};

// A search that replaces a page's own (tests): the rows it keeps, in the order the table shows.
// A page without one runs its memoised search.
struct SearchRunner {
  std::function<std::vector<std::size_t>(const App&, const search_lists::SearchLists&)> players;
  std::function<std::vector<std::size_t>(const App&, const search_lists::SearchLists&)> staff;
  std::function<std::vector<std::size_t>(const App&, const search_lists::SearchLists&)> clubs;
};

// Every row passes, in list order.
SearchRunner every_row_search();

struct App {
  std::optional<std::size_t> selected_tab;  // into profile_tabs; none: the page's search view
  PolicyPanel policy_panel;
  best_xi::BestXiPage best_xi_page;  // reset with everything bound to the save and the lists
  history_page::HistoryPageState history_window;  // lives for the whole run, never saved
  profile_pages::PlayerComparison comparison;
  profile_pages::ClubTab club_tab = profile_pages::ClubTab::Overview;  // of every club tab
  profile_pages::StaffTab staff_tab = profile_pages::StaffTab::Overview;
  std::uint8_t player_tab = 0;  // of every player tab: overview, positions and traits, contract
  std::optional<bridge::SaveCounts> save_counts;
  std::unique_ptr<WorkerLink> worker;  // the current worker's command sink and reply source
  ListsStatus lists_status;
  std::optional<player::PlayerProfile> player_profile;
  std::optional<staff::StaffProfile> staff_profile;
  std::optional<club::ClubProfile> club_profile;
  std::optional<staff::StaffProfile> manager_profile;
  std::vector<game_identity::AttachCandidate> attach_candidates;
  NameRecords name_records;
  std::vector<ProfileTab> profile_tabs;  // in opening order
  NavHistory nav_history;
  edit_history::EditHistory edit_history = edit_history::edit_history_new();
  std::optional<std::string> branch;
  std::optional<std::string> notice;
  std::optional<StatusMessage> status_message;
  std::optional<std::string> wait_notice;
  settings::AppSettings settings;
  std::optional<float> pending_resize;
  ConnectionState connection = ConnectionState::Offline;
  std::uint32_t pid = 0;  // meaningful only while a game is attached
  MonoTime last_poll{};
  MonoTime last_attach_try{};
  // An automatic attach (or process list) sent and not answered yet: a slow attach (the module
  // file is read whole for its fingerprint) must not be followed by another that starts the
  // session over once the first has answered.
  bool attach_in_flight = false;
  std::optional<game_identity::GameBuild> game_build;
  std::set<std::uint32_t> skipped_pids;  // map validation failed; automatic attach passes them over
  std::map<std::uint64_t, club::ClubProfile> club_cache;  // by record address
  std::map<std::uint64_t, player::PlayerProfile> player_cache;
  std::map<std::uint64_t, staff::StaffProfile> staff_cache;
  search_lists::SharedSearchLists search_lists;
  std::optional<fields::GameDate> game_date;
  bool auto_connect = true;
  // The search pages: their filters and sort (the club table's sort lives in the typed store),
  // the advanced window, and each page's kept search.
  search::PlayerSearchFilter player_search;
  search::StaffSearchState staff_search;
  search::ClubSearchState club_search;
  std::optional<search::PlayerSearchFilter> advanced_search_snapshot;
  bool advanced_search_open = false;
  SearchMemos search_memos;
  bool detail_loading = false;     // a profile load is on its way
  bool manager_requested = false;  // a load of the own manager is on its way
  bool open_my_club_pending = false;
  Page page = kStartPage;

  // Outside the record proper: where time, workers, settings writes and searches come from.
  MonoClock clock;
  WorkerStarter start_worker;
  SettingsStore settings_store;
  SearchRunner search;

  MonoTime now() const { return clock(); }
};

// Builds the App: the settings read whole, the display currency, theme and zoom set from them,
// the image loaders installed and the first worker started. Never fails.
App create_app(AppPorts ports);

// Money is shown in the settings' currency at its rate from now on.
void show_current_currency(const App& app);

// Sends without waiting; dropped when the worker is gone.
void send_command(App& app, bridge::Command command);

// The command that reads the tab's record: LoadPlayer, LoadStaff or LoadClub.
bridge::Command load_command(const ProfileTab& tab);

App& set_branch(App& app, std::optional<std::string> label);

// With `enable`, tells the current worker to stop and replaces it by one that accepts policy
// writes; the old worker is joined, and replies it had not delivered are lost.
App& enable_policy_trial(App& app, bool enable);

void set_status(App& app, std::string text);
void set_notice(App& app, std::string text);

// Ends everything bound to one save; the reason ends the edit history's session.
void reset_session(App& app, std::string_view reason);

// Asks the update to open the club of the user's manager, or says why it cannot.
void open_my_club(App& app, UiStore& store);

// Puts the tab's profile (cached, or provisional from the search lists) into its slot; whether the
// slot now holds a profile.
bool show_tab(App& app, std::size_t index);

// Selects the open tab of the same kind and record, appending `tab` when there is none; the
// selected index.
std::size_t select_tab(App& app, ProfileTab tab);

// Shows the tab, opening it when no tab of the same kind and record is open, and asks the worker
// for the record while connected.
void open_tab(App& app, ProfileTab tab);

// Why undo cannot run now; none when it can.
std::optional<std::string> undo_unavailable_text(const App& app);

// "{build} (PID {pid})" with the remarks of the map's recognition.
std::string game_label(const App& app, std::uint32_t pid);

std::string window_title(const std::optional<game_identity::GameBuild>& build,
                         const std::optional<std::string>& branch);

// "Raw bytes: " and the first 32 bytes in hexadecimal, " …" when there are more.
std::string raw_bytes_preview(ByteView bytes);

edit_history::EditBatch staff_edit_batch(const staff::StaffProfile& profile, bool own_manager);
edit_history::EditBatch player_edit_batch(const player::PlayerProfile& profile);

// Provisional profiles made from a search-list row, shown until the worker's profile arrives.
player::PlayerProfile provisional_player(const search_lists::PlayerRow& row,
                                         const std::optional<game_identity::GameBuild>& build);
staff::StaffProfile provisional_staff(const search_lists::StaffRow& row,
                                      const std::optional<game_identity::GameBuild>& build);

// Whether the map in use may be written: recorded, or detected and matching a recorded one.
bool map_writable(const std::optional<game_identity::GameBuild>& build);

// Whether the edit history has writes whose outcome has not come back.
bool writes_awaiting(const App& app);

}  // namespace velquor::shell
