// The panels' rules without a window: the texts and colours of the states, the status line's
// message and its age, the navigation buttons, and the tab changes of the router.

#include "app/panel_rules.hpp"

#include <gtest/gtest.h>

#include "shell/app_fixture.hpp"

namespace velquor::app {
namespace {

using shell::ConnectionState;
using shell::Page;
using shell::testing::Harness;
namespace t = shell::testing;
using game_identity::DetectionQuality;

// Each row is checked against the line, the button and the candidate list together. Offline
// appears twice because there the skipped flag turns "Carregar Jogo" into "Reconectar".
TEST(PanelRules, ConnectionPanelByState) {
  struct Case {
    ConnectionState state;
    bool skipped;
    ColouredText line;
    std::optional<std::string_view> button;
    bool candidates;
  };
  const Case cases[] = {
      {ConnectionState::Offline, false, {"● Desconectado", kRed}, "Carregar Jogo", true},
      {ConnectionState::Offline, true, {"● Desconectado", kRed}, "Reconectar", true},
      {ConnectionState::WaitingForSave, false, {"● Aguardando save", kAmber}, std::nullopt, false},
      {ConnectionState::Connected, true, {"● Conectado", kGreen}, std::nullopt, false},
      {ConnectionState::ClosedReadOnly, false, {"● Jogo não está aberto", kOrange}, "Reconectar",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(connection_line(c.state), c.line);
    EXPECT_EQ(connect_button_text(c.state, c.skipped), c.button);
    EXPECT_EQ(shows_candidates(c.state), c.candidates);
  }
  // The rows above compare with these constants by name, so a changed shade would pass them; the
  // channels are pinned here.
  EXPECT_EQ(kRed, rgb(0xF4, 0x43, 0x36));
  EXPECT_EQ(kAmber, rgb(0xFF, 0xC1, 0x07));
  EXPECT_EQ(kGreen, rgb(0x4C, 0xAF, 0x50));
  EXPECT_EQ(kOrange, rgb(0xFF, 0x98, 0x00));
  // The reload needs both the Connected state and loaded lists: 1 of 9 loaded hides it, and so
  // does a closed game with its lists complete.
  EXPECT_FALSE(shows_reload_save(ConnectionState::Connected, shell::ListsStatus::loading(1, 9)));
  EXPECT_TRUE(shows_reload_save(ConnectionState::Connected, shell::ListsStatus::loaded()));
  EXPECT_FALSE(shows_reload_save(ConnectionState::ClosedReadOnly, shell::ListsStatus::loaded()));
}

// One App is taken through the states in order, and each step keeps what the earlier ones set, so
// moving a line changes what the later expectations test.
TEST(PanelRules, StatusLineColourAndHoverFollowTheMap) {
  Harness h;
  h.app.pid = 42;
  EXPECT_EQ(status_connection_text(h.app), (ColouredText{"● Desconectado", kRed}));
  h.app.connection = ConnectionState::Connected;
  h.app.game_build = t::fm27_build();
  EXPECT_EQ(status_connection_text(h.app), (ColouredText{"● Conectado a FM27 (PID 42)", kGreen}));
  EXPECT_FALSE(recognition_hover(h.app));
  // Only the build changes while the state stays Connected, so the move from green to amber comes
  // from the detection quality.
  h.app.game_build = t::detected_build(DetectionQuality::MatchesRecorded);
  EXPECT_EQ(status_connection_text(h.app).colour, kAmber);
  EXPECT_EQ(recognition_hover(h.app),
            "Esta versão não foi validada. Faça uma cópia do save antes de editar.");
  h.app.game_build = t::detected_build(DetectionQuality::Partial);
  EXPECT_NE(recognition_hover(h.app)->find("só leitura"), std::string_view::npos);
  h.app.connection = ConnectionState::ClosedReadOnly;
  // The partly recognised map keeps the line amber in the closed state too; with fm27_build below,
  // the same state is orange.
  EXPECT_EQ(status_connection_text(h.app).colour, kAmber);
  h.app.game_build = t::fm27_build();
  EXPECT_EQ(status_connection_text(h.app),
            (ColouredText{"● FM27 (PID 42) não está aberto — só consulta", kOrange}));
  h.app.connection = ConnectionState::WaitingForSave;
  EXPECT_EQ(status_connection_text(h.app),
            (ColouredText{"● Ligado a FM27 (PID 42) — aguardando save", kAmber}));
}

TEST(PanelRules, StatusMessageAge) {
  Harness h;
  shell::set_status(h.app, "olá");
  const MonoTime set = h.now;
  EXPECT_EQ(status_note(h.app, set + std::chrono::milliseconds(7'900))->text, "olá");
  // The moment is an argument, so no sleep is needed. The limit is exclusive: at 7,900 ms the text
  // is there, at exactly 8,000 ms it is gone.
  EXPECT_FALSE(status_note(h.app, set + std::chrono::seconds(8)));
  h.app.skipped_pids.insert(7);
  EXPECT_TRUE(status_note(h.app, set + std::chrono::seconds(60)));
  // While waiting with a notice, the notice takes the place, orange with its details as hover.
  h.app.connection = ConnectionState::WaitingForSave;
  h.app.wait_notice = "detalhes";
  // The moment is the one at which "olá" was set, so that message is still fresh and the notice
  // must win by the state, not because the message ran out.
  const auto note = status_note(h.app, set);
  EXPECT_TRUE(note->warning);
  EXPECT_EQ(note->hover, "detalhes");
}

// A total of 0 gives 0 instead of a division by zero, and 200 of 100 is held at 1 rather than 2.
TEST(PanelRules, LoadingFractionAndCounts) {
  EXPECT_EQ(loading_fraction(shell::ListsStatus::loading(5, 0)), 0.0f);
  EXPECT_FLOAT_EQ(loading_fraction(shell::ListsStatus::loading(25, 100)), 0.25f);
  EXPECT_EQ(loading_fraction(shell::ListsStatus::loading(200, 100)), 1.0f);
  Harness h;
  EXPECT_FALSE(save_counts_text(h.app));
  h.app.save_counts = bridge::SaveCounts{10, 2, 3};
  EXPECT_EQ(save_counts_text(h.app), "Jogadores: 10  Funcionários: 2  Clubes: 3");
}

TEST(PanelRules, ReloadIsOfferedForATabOrALoadedManager) {
  Harness h;
  EXPECT_FALSE(nav_ability(h.app).reload);
  h.app.manager_profile = t::staff_at(0x200000);
  EXPECT_TRUE(nav_ability(h.app).reload);
  // The manager is still loaded, but on this page that no longer counts: a selected tab is needed,
  // even one without a loaded record.
  h.app.page = Page::Players;
  EXPECT_FALSE(nav_ability(h.app).reload);
  h.app.profile_tabs.push_back({"P", {0x100000, 0}, fields::EntityKind::Player});
  h.app.selected_tab = 0;
  EXPECT_TRUE(nav_ability(h.app).reload);
}

TEST(PanelRules, MyClubSelectedOnlyForAPlausibleClubOnView) {
  Harness h;
  h.app.manager_profile = t::staff_at(0x200000);
  // Both tabs carry the address 0x300000 and differ in kind, so a comparison of addresses alone
  // would wrongly accept the second.
  h.app.profile_tabs.push_back({"C", {0x300000, 0}, fields::EntityKind::Club});
  h.app.profile_tabs.push_back({"P", {0x300000, 0}, fields::EntityKind::Player});
  h.app.selected_tab = 0;
  EXPECT_FALSE(my_club_selected(h.app));  // no club known
  h.app.manager_profile->club_address = 0x300000;
  EXPECT_TRUE(my_club_selected(h.app));
  h.app.selected_tab = 1;  // same address, not a club
  EXPECT_FALSE(my_club_selected(h.app));
  h.app.selected_tab = 0;
  // Tab and manager get the same value each time, so they do match and only the plausibility check
  // can refuse them.
  for (const std::uint64_t bad : {0x10000ull, 0x7FFFFFFFFFFFull}) {
    h.app.manager_profile->club_address = bad;
    h.app.profile_tabs[0].entity.address = bad;
    EXPECT_FALSE(my_club_selected(h.app)) << bad;
  }
}

// selected_tab is an index, so removing a tab to its left must lower it by one. From T0 to T3 with
// T2 on view, the first three closes leave T0 T1 T2 (index 2), T1 T2 (index 1) and T2 (index 0).
// The result is false for these three, where the profile stays on view.
TEST(PanelRules, ClosingTabsKeepsTheProfileOnView) {
  Harness h;
  for (std::uint64_t i = 0; i < 4; ++i) {
    h.app.profile_tabs.push_back(
        {"T" + std::to_string(i), {0x100000 + i * 0x1000, i}, fields::EntityKind::Player});
  }
  h.app.selected_tab = 2;
  EXPECT_FALSE(close_tab(h.app, 3));  // right of the selected one
  EXPECT_EQ(h.app.selected_tab, 2u);
  EXPECT_FALSE(close_tab(h.app, 0));  // left of it: the index follows the profile
  EXPECT_EQ(h.app.selected_tab, 1u);
  EXPECT_EQ(h.app.profile_tabs[1].title, "T2");
  EXPECT_FALSE(close_tab(h.app, 0));  // just left of it
  EXPECT_EQ(h.app.selected_tab, 0u);
  EXPECT_EQ(h.app.profile_tabs[0].title, "T2");
  EXPECT_TRUE(close_tab(h.app, 0));  // the one on view
  // The selection becomes empty instead of 0, since no index is valid in an empty list.
  EXPECT_FALSE(h.app.selected_tab);
  EXPECT_TRUE(h.app.profile_tabs.empty());
  EXPECT_TRUE(close_tab(h.app, 5));  // gone already: nothing changes
}

TEST(PanelRules, CloseAreaIsTheRightmost18Points) {
  EXPECT_TRUE(in_close_area(100.0f, 100.0f, 1.0f));
  EXPECT_TRUE(in_close_area(82.0f, 100.0f, 1.0f));
  EXPECT_FALSE(in_close_area(81.9f, 100.0f, 1.0f));
  // At this zoom the area starts at 100 - 21.6 = 78.4, so 79 is inside; unscaled it would start at
  // 82 and leave 79 out.
  EXPECT_TRUE(in_close_area(79.0f, 100.0f, 1.2f));  // 21.6 points at 120 %
  EXPECT_EQ(tab_label({"Zico", {}, fields::EntityKind::Player}), "Zico   ✕");
}

TEST(PanelRules, ProfileViewNeedsTheTabsRecordOnItsPage) {
  Harness h;
  h.app.page = Page::Staff;
  h.app.profile_tabs.push_back({"S", {0x200000, 0}, fields::EntityKind::Staff});
  // A selected tab without a loaded record is Unavailable; it takes a staff record with the tab's
  // own address, 0x200000, to show the profile.
  h.app.selected_tab = 0;
  EXPECT_EQ(profile_view(h.app), ProfileView::Unavailable);
  h.app.staff_profile = t::staff_at(0x201000);
  EXPECT_EQ(profile_view(h.app), ProfileView::Unavailable);  // another record
  h.app.staff_profile = t::staff_at(0x200000);
  EXPECT_EQ(profile_view(h.app), ProfileView::Staff);
  h.app.page = Page::Players;  // a staff tab on the players' page shows the results
  EXPECT_EQ(profile_view(h.app), ProfileView::None);
  EXPECT_EQ(profile_unavailable_text(fields::EntityKind::Club),
            "Detalhes do clube indisponíveis. Recarregue com o jogo conectado.");
}

TEST(PanelRules, BannerAndUndoTexts) {
  Harness h;
  EXPECT_EQ(banner_status_text(h.app),
            "Só leitura — a edição fica desativada até conectar um jogo e um save.");
  h.app.connection = ConnectionState::Connected;
  EXPECT_EQ(banner_status_text(h.app),
            "Edição ao vivo — as alterações valem na hora. Ctrl+Z para desfazer.");
  // The state is still Connected, so live editing also depends on the build: even a Complete
  // detection leaves the banner at read-only.
  h.app.game_build = t::detected_build(DetectionQuality::Complete);
  EXPECT_EQ(banner_status_text(h.app),
            "Só leitura — os endereços desta versão foram achados por varredura e ainda não estão "
            "registrados.");
  EXPECT_EQ(undo_button_text(h.app), "Desfazer (0)");
  h.app.connection = ConnectionState::Offline;
  EXPECT_EQ(undo_hover_text(h.app), "Conecte-se a um jogo e carregue um save antes de desfazer.");
}

TEST(PanelRules, WaitingTexts) {
  Harness h;
  EXPECT_EQ(manager_card_text(h.app), "Aguardando o fm.exe…");
  h.app.connection = ConnectionState::Connected;
  EXPECT_EQ(manager_card_text(h.app), "Carregando o técnico…");
  // The card's text goes away once the request is marked as made, although no manager profile is
  // set yet.
  h.app.manager_requested = true;
  EXPECT_FALSE(manager_card_text(h.app));
  EXPECT_EQ(central_waiting_text(ConnectionState::WaitingForSave),
            "Ligado ao fm.exe — carregue um save para buscar.");
  EXPECT_EQ(central_waiting_text(ConnectionState::ClosedReadOnly),
            "Jogo não está aberto — carregando…");
}

}  // namespace
}  // namespace velquor::app
