#pragma once
// What the panels show and what their clicks do, apart from the drawing: the texts and colours of
// each connection state, when a button exists or is enabled, the status line's message and its
// age, and the changes a click on "Seu Clube", a tab or a tab's close area makes to the App. The
// drawing code (panels.cpp) only lays these out with the toolkit.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/colour.hpp"
#include "shell/app.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::app {

inline constexpr Rgba kRed = rgb(0xF4, 0x43, 0x36);
inline constexpr Rgba kAmber = rgb(0xFF, 0xC1, 0x07);
inline constexpr Rgba kGreen = rgb(0x4C, 0xAF, 0x50);
inline constexpr Rgba kOrange = rgb(0xFF, 0x98, 0x00);

struct ColouredText {
  std::string text;
  Rgba colour;
  friend bool operator==(const ColouredText&, const ColouredText&) = default;
};

// The connection panel's state line ("● Conectado" in green).
ColouredText connection_line(shell::ConnectionState state);

// The button under the state line: "Carregar Jogo" or "Reconectar"; none where there is none.
std::optional<std::string_view> connect_button_text(shell::ConnectionState state,
                                                    bool any_skipped);

// Whether the state shows the list of games to attach to (when there are any).
bool shows_candidates(shell::ConnectionState state);

// Whether "↻ Recarregar Save" is offered.
bool shows_reload_save(shell::ConnectionState state, const shell::ListsStatus& lists);

// "{} (PID {})" of one candidate.
std::string candidate_text(const game_identity::AttachCandidate& candidate);

struct NavAbility {
  bool back = false;
  bool forward = false;
  bool reload = false;
};
NavAbility nav_ability(const shell::App& app);

// Whether "Seu Clube" shows as selected: the manager's club is the tab on view.
bool my_club_selected(const shell::App& app);

// A click on "Seu Clube".
void click_my_club(shell::App& app, shell::UiStore& store);

// The status line's connection text, coloured by the state and the map's recognition.
ColouredText status_connection_text(const shell::App& app);
// Its hover text, by the map's recognition; none for a recorded map or without a build.
std::optional<std::string_view> recognition_hover(const shell::App& app);

// "Jogadores: {}  Funcionários: {}  Clubes: {}" when the counts are known.
std::optional<std::string> save_counts_text(const shell::App& app);

// The message at the end of the status line.
struct StatusNote {
  std::string text;
  std::optional<std::string> hover;
  bool warning = false;  // shown in orange
};
// A status message is dropped once more than 7 whole seconds have passed, unless a process is set
// aside (then it stays until replaced).
std::optional<StatusNote> status_note(const shell::App& app, MonoTime now);

// The loading bar's fraction, 0 when the total is not known yet.
float loading_fraction(const shell::ListsStatus& lists);

// The banner's status text when no write awaits its outcome.
std::string_view banner_status_text(const shell::App& app);
// "Desfazer ({})".
std::string undo_button_text(const shell::App& app);
// The undo button's hover text: what the next undo takes, or why it cannot run.
std::string undo_hover_text(const shell::App& app);

// The manager page's line when no profile is drawn (none while the manager is shown or loading).
std::optional<std::string_view> manager_card_text(const shell::App& app);

// The central panel's line when the lists are not loaded and the game is not connected.
std::string_view central_waiting_text(shell::ConnectionState state);

// Whether the page shows profile tabs and a results list (the three search pages).
bool is_search_page(shell::Page page);

// The label of a profile tab: its title and the close cross.
std::string tab_label(const shell::ProfileTab& tab);

// Width of the close area at the right end of a tab, in points before the zoom.
inline constexpr float kCloseAreaPoints = 18.0f;

// Whether a click at `x` on a tab ending at `right` falls in its close area.
bool in_close_area(float x, float right, float zoom);

// Closes tab `index`; the selected tab keeps pointing at the same profile. True when no tab is
// selected afterwards.
bool close_tab(shell::App& app, std::size_t index);

// A click on tab `index` outside its close area.
void click_tab(shell::App& app, std::size_t index, shell::FrameRequests& requests);

// The results header was clicked, or the tab on view was closed.
void back_to_results(shell::App& app);

// The unavailability line of a profile tab whose data is not there.
std::string_view profile_unavailable_text(fields::EntityKind kind);

// The profile of the selected tab, when it is on this page and its slot holds that record.
enum class ProfileView { None, Unavailable, Player, Staff, Club };
ProfileView profile_view(const shell::App& app);

// The edit-batch header of a club on view: its name, its UID when not zero, and the attached
// build with the club's record.
edit_history::EditBatch club_edit_batch(const club::ClubProfile& club,
                                        const std::optional<game_identity::GameBuild>& build);

}  // namespace velquor::app
