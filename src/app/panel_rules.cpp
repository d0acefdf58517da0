/*
 * Turns the state held in App into the texts, colours and yes-or-no answers the panels draw, and
 * applies the state changes behind clicks on tabs and the club button. The functions read App
 * without changing it, except click_my_club, click_tab, close_tab and back_to_results. The tab
 * functions share app.selected_tab, an optional index into app.profile_tabs; my_club_selected and
 * profile_view reach that tab through a range check. In the connection switches, the states that
 * end in a break get their answer from the return after the switch.
 */
#include "app/panel_rules.hpp"

#include <fmt/format.h>

#include <chrono>

#include "edit_history/edit_history.hpp"
#include "person/game_structures.hpp"

namespace velquor::app {

using shell::App;
using shell::ConnectionState;

namespace {

// Gives nothing when the manager profile is not loaded, has no club, or holds an address that
// fails the plausibility test. my_club_selected and click_my_club both ask here, so an unusable
// address neither marks the button nor opens a club.
std::optional<std::uint64_t> my_club_address(const App& app) {
  if (!app.manager_profile || !app.manager_profile->club_address) return std::nullopt;
  const std::uint64_t address = *app.manager_profile->club_address;
  if (!person::is_plausible_address(address)) return std::nullopt;
  return address;
}

// False only when a build is attached and its map is not recorded. Without a build the answer is
// true, so the colour does not turn amber merely because nothing is known yet.
bool recorded_or_unknown(const App& app) {
  return !app.game_build || app.game_build->recognition.is_recorded();
}

// Null when no tab is selected or the index lies past the end of the list. The pointer goes into
// app.profile_tabs, so it must not be kept across adding or closing a tab.
const shell::ProfileTab* selected(const App& app) {
  if (!app.selected_tab || *app.selected_tab >= app.profile_tabs.size()) return nullptr;
  return &app.profile_tabs[*app.selected_tab];
}

}  // namespace

ColouredText connection_line(ConnectionState state) {
  switch (state) {
    case ConnectionState::Offline:
      return {"● Desconectado", kRed};
    case ConnectionState::WaitingForSave:
      return {"● Aguardando save", kAmber};
    case ConnectionState::Connected:
      return {"● Conectado", kGreen};
    case ConnectionState::ClosedReadOnly:
      break;
  }
  return {"● Jogo não está aberto", kOrange};
}

std::optional<std::string_view> connect_button_text(ConnectionState state, bool any_skipped) {
  switch (state) {
    case ConnectionState::Offline:
      return any_skipped ? "Reconectar" : "Carregar Jogo";
    case ConnectionState::ClosedReadOnly:
      return "Reconectar";
    case ConnectionState::WaitingForSave:
    case ConnectionState::Connected:
      break;
  }
  return std::nullopt;
}

bool shows_candidates(ConnectionState state) {
  return state == ConnectionState::Offline || state == ConnectionState::ClosedReadOnly;
}

// Loaded lists alone are not enough, since they can outlast the connection. While a load is
// running the button is withheld too, so it cannot ask for a second one.
bool shows_reload_save(ConnectionState state, const shell::ListsStatus& lists) {
  return state == ConnectionState::Connected && lists.kind == shell::ListsStatus::Kind::Loaded;
}

std::string candidate_text(const game_identity::AttachCandidate& candidate) {
  return fmt::format("{} (PID {})", game_identity::display_name(candidate.build), candidate.pid);
}

NavAbility nav_ability(const App& app) {
  NavAbility n;
  n.back = app.nav_history.can_go_back();
  n.forward = app.nav_history.can_go_forward();
  // Reload needs something on view to read again: a selected tab, or a loaded manager profile on
  // the manager page.
  n.reload = app.selected_tab.has_value() ||
             (app.page == shell::Page::Manager && app.manager_profile.has_value());
  return n;
}

bool my_club_selected(const App& app) {
  const auto club = my_club_address(app);
  const shell::ProfileTab* tab = selected(app);
  // The club must be known before it is compared, and the kind is checked as well as the address,
  // so only a club tab can mark the button.
  return club && tab != nullptr && tab->kind == fields::EntityKind::Club &&
         tab->entity.address == *club;
}

void click_my_club(App& app, shell::UiStore& store) {
  if (my_club_address(app)) {
    shell::open_my_club(app, store);
  } else if (app.connection == ConnectionState::Connected) {
    // Nothing opens on this click: it sets both flags and asks for the manager to be loaded. While
    // manager_requested is set, the manager page shows its spinner instead of a waiting text.
    app.manager_requested = true;
    app.open_my_club_pending = true;
    shell::send_command(app, bridge::Command{bridge::Command::LoadHumanManager{}});
    shell::set_status(app, "Carregando o clube do seu técnico…");
  } else {
    shell::set_status(app, "Carregue um save para abrir o seu clube.");
  }
}

ColouredText status_connection_text(const App& app) {
  const std::string label = shell::game_label(app, app.pid);
  switch (app.connection) {
    case ConnectionState::Offline:
      return {"● Desconectado", kRed};
    case ConnectionState::WaitingForSave:
      return {fmt::format("● Ligado a {} — aguardando save", label), kAmber};
    case ConnectionState::Connected:
      // Recognition counts only here and in the closed state: an attached map that is not recorded
      // turns green, or the closed state's orange, into amber.
      return {fmt::format("● Conectado a {}", label), recorded_or_unknown(app) ? kGreen : kAmber};
    case ConnectionState::ClosedReadOnly:
      break;
  }
  return {fmt::format("● {} não está aberto — só consulta", label),
          recorded_or_unknown(app) ? kOrange : kAmber};
}

std::optional<std::string_view> recognition_hover(const App& app) {
  // This is the negation of recorded_or_unknown, so a connected or closed text that turns amber
  // always has a hover text to explain it.
  if (!app.game_build || app.game_build->recognition.is_recorded()) return std::nullopt;
  if (app.game_build->recognition.quality() == game_identity::DetectionQuality::MatchesRecorded) {
    return "Esta versão não foi validada. Faça uma cópia do save antes de editar.";
  }
  return "Os endereços desta versão foram achados por varredura e não estão registrados. Ela é só "
         "leitura.";
}

std::optional<std::string> save_counts_text(const App& app) {
  if (!app.save_counts) return std::nullopt;
  return fmt::format("Jogadores: {}  Funcionários: {}  Clubes: {}", app.save_counts->humans,
                     app.save_counts->staff, app.save_counts->clubs);
}

std::optional<StatusNote> status_note(const App& app, MonoTime now) {
  // The wait notice outranks the status message and has no age limit; it stays for as long as the
  // state and the notice last.
  if (app.connection == ConnectionState::WaitingForSave && app.wait_notice) {
    return StatusNote{
        "Nenhum save encontrado — esta versão pode não ser suportada (passe o mouse para "
        "detalhes)",
        *app.wait_notice, true};
  }
  if (!app.status_message) return std::nullopt;
  // The cast drops the fraction: at 7.9 seconds the age is 7 and the message still shows, at 8.0
  // it is 8 and the message goes.
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - app.status_message->set_at);
  if (age.count() > 7 && app.skipped_pids.empty()) return std::nullopt;
  return StatusNote{app.status_message->text, std::nullopt, false};
}

float loading_fraction(const shell::ListsStatus& lists) {
  // Tested first because the division below needs a total other than zero.
  if (lists.total == 0) return 0.0f;
  const double f = static_cast<double>(lists.done) / static_cast<double>(lists.total);
  // The clamp keeps the bar within its ends if the counter passes the total: 3 of 12 gives 0.25,
  // 13 of 12 gives 1.
  return static_cast<float>(f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f));
}

std::string_view banner_status_text(const App& app) {
  // The map is asked about before the connection, so a map that cannot be written gets its own
  // explanation even while connected.
  if (shell::map_writable(app.game_build)) {
    return app.connection == ConnectionState::Connected
               ? "Edição ao vivo — as alterações valem na hora. Ctrl+Z para desfazer."
               : "Só leitura — a edição fica desativada até conectar um jogo e um save.";
  }
  return "Só leitura — os endereços desta versão foram achados por varredura e ainda não estão "
         "registrados.";
}

std::string undo_button_text(const App& app) {
  return fmt::format("Desfazer ({})", edit_history::undoable_item_count(app.edit_history));
}

std::string undo_hover_text(const App& app) {
  // The reason tested here is the one that disables the button in edit_mode_banner, so a disabled
  // button explains itself.
  if (auto reason = shell::undo_unavailable_text(app)) return *reason;
  const edit_history::HistoryItem* item = edit_history::newest_undoable_item(app.edit_history);
  const std::string next = item == nullptr ? std::string() : fmt::format("{}: {}", item->title, item->label);
  return fmt::format("Desfazer a última: {}. Os bytes atuais serão conferidos antes de gravar.",
                     next);
}

std::optional<std::string_view> manager_card_text(const App& app) {
  switch (app.connection) {
    case ConnectionState::Offline:
      return "Aguardando o fm.exe…";
    case ConnectionState::WaitingForSave:
      return "Ligado ao fm.exe — carregue um save para ver o seu técnico.";
    case ConnectionState::Connected:
    case ConnectionState::ClosedReadOnly:
      break;
  }
  // No text means manager_card goes on to its spinner or to the profile.
  if (app.manager_requested || app.manager_profile) return std::nullopt;
  return "Carregando o técnico…";
}

std::string_view central_waiting_text(ConnectionState state) {
  switch (state) {
    case ConnectionState::Offline:
      return "Aguardando o fm.exe…";
    case ConnectionState::WaitingForSave:
      return "Ligado ao fm.exe — carregue um save para buscar.";
    case ConnectionState::Connected:
    case ConnectionState::ClosedReadOnly:
      break;
  }
  return "Jogo não está aberto — carregando…";
}

bool is_search_page(shell::Page page) {
  return page == shell::Page::Players || page == shell::Page::Staff || page == shell::Page::Clubs;
}

// The cross is part of the text, so the width tab_strip measures from this label includes it.
std::string tab_label(const shell::ProfileTab& tab) { return tab.title + "   ✕"; }

// Both ends count as inside. With right at 200 and a zoom of 1.5 the area is 27 wide, from 173 to
// 200. The tab's left edge is not tested, so the caller must already know the click hit the tab.
bool in_close_area(float x, float right, float zoom) {
  return x >= right - kCloseAreaPoints * zoom && x <= right;
}

bool close_tab(App& app, std::size_t index) {
  // An index past the end closes nothing and only reports whether a selection exists.
  if (index >= app.profile_tabs.size()) return !app.selected_tab.has_value();
  app.profile_tabs.erase(app.profile_tabs.begin() + static_cast<std::ptrdiff_t>(index));
  if (app.selected_tab) {
    if (*app.selected_tab == index) {
      app.selected_tab.reset();
    } else if (*app.selected_tab > index) {
      // Erasing moves later tabs down by one, so the index follows: with tab 2 selected, closing
      // tab 0 makes it 1, while closing tab 3 leaves it at 2.
      --*app.selected_tab;
    }
  }
  return !app.selected_tab.has_value();
}

void click_tab(App& app, std::size_t index, shell::FrameRequests& requests) {
  // An empty selection never equals an index, so the first click passes. A click on the tab
  // already on view stops here and adds no second history entry.
  if (index >= app.profile_tabs.size() || app.selected_tab == index) return;
  app.selected_tab = index;
  app.nav_history.push(shell::NavEntry::profile(app.profile_tabs[index]));
  requests.tab_clicked = index;
}

void back_to_results(App& app) {
  // central_panel tests this flag before it draws the results, so leaving it set would keep the
  // spinner up. The selection is not touched here; callers clear it first.
  app.detail_loading = false;
  app.nav_history.push(shell::NavEntry::page(app.page));
}

std::string_view profile_unavailable_text(fields::EntityKind kind) {
  switch (kind) {
    case fields::EntityKind::Club:
      return "Detalhes do clube indisponíveis. Recarregue com o jogo conectado.";
    case fields::EntityKind::Staff:
      return "Detalhes do funcionário indisponíveis. Recarregue com o jogo conectado.";
    case fields::EntityKind::Player:
    case fields::EntityKind::Stadium:
      break;
  }
  return "Detalhes do jogador indisponíveis. Recarregue com o jogo conectado.";
}

ProfileView profile_view(const App& app) {
  const shell::ProfileTab* tab = selected(app);
  // A tab that belongs to another page stays selected but counts as no profile, so this page shows
  // its results list.
  if (tab == nullptr || shell::page_of_kind(tab->kind) != app.page) return ProfileView::None;
  const std::uint64_t address = tab->entity.address;
  switch (tab->kind) {
    case fields::EntityKind::Player:
      // The slot holds a single profile, which may belong to a different tab. Comparing addresses
      // keeps that record from being shown and edited under this tab's title.
      return app.player_profile && app.player_profile->address == address ? ProfileView::Player
                                                                           : ProfileView::Unavailable;
    case fields::EntityKind::Staff:
      return app.staff_profile && app.staff_profile->address == address ? ProfileView::Staff
                                                                         : ProfileView::Unavailable;
    case fields::EntityKind::Club:
      return app.club_profile && app.club_profile->address == address ? ProfileView::Club
                                                                       : ProfileView::Unavailable;
    case fields::EntityKind::Stadium:
      break;
  }
  return ProfileView::None;
}

edit_history::EditBatch club_edit_batch(const club::ClubProfile& club,
                                        const std::optional<game_identity::GameBuild>& build) {
  edit_history::EditBatch batch;
  batch.title = club.name.value_or("");
  if (club.uid != 0) batch.uid = club.uid;
  batch.kind = edit_history::EditTargetKind::Club;
  if (build) batch.build = *build;
  batch.entity = person::EntityRef{club.address, club.index};
  return batch;
}

}  // namespace velquor::app
