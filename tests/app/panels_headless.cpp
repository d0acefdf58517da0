// The drawn shell under a headless toolkit context: every panel in every connection state, look
// and zoom, and clicks on the side panel, the tab strip and the menus through the mouse, with the
// App on fake workers.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/editor_window.hpp"
#include "app/panel_rules.hpp"
#include "app/panels.hpp"
#include "shell/app_fixture.hpp"
#include "ui/fake_folder_picker.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::app {
namespace {

using shell::ConnectionState;
using shell::Page;
using shell::testing::Harness;
namespace t = shell::testing;

// The App on fakes inside a headless toolkit context, drawn by the real panels.
struct Drawn {
  explicit Drawn(settings::AppSettings settings = {}, ImVec2 display = ImVec2(1280, 800),
                 ui::Theme theme = ui::Theme::Dark, float zoom = 1.0f)
      : ui(display, theme, zoom), h(std::move(settings)) {
    set_item_log(&items);
  }
  ~Drawn() { set_item_log(nullptr); }

  void draw() {
    PanelContext context;
    context.visuals = &h.visuals;
    context.folder_picker = &picker;
    draw_app_frame(h.app, h.store, h.viewport, {}, context, layout);
    closed = closed || context.close_window;
  }
  void frame() {
    items.clear();
    ui.frame([this] { draw(); });
  }
  bool has(const std::string& label) const { return items.count(label) > 0; }
  ImVec2 centre_of(const std::string& label) const {
    const ItemRect& r = items.at(label);
    return ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  }
  // Draws frames so the control is known where it stays (the work area under the menu bar
  // settles in the second frame), then presses and releases on it.
  void click(const std::string& label) {
    frame();
    frame();
    ASSERT_TRUE(has(label)) << label << " is not drawn";
    click_at(centre_of(label));
  }
  void click_at(ImVec2 pos) {
    ui.click(pos, [this] { draw(); });
    ui.mouse_to(ImVec2(-100, -100));  // away, so nothing stays hovered
    frame();
  }
  std::vector<std::string> sent() { return h.worker().take_names(); }

  ui::headless::HeadlessUi ui;
  Harness h;
  ui::headless::FakeFolderPicker picker;
  PanelLayout layout;
  ItemLog items;
  bool closed = false;
};

enum class Scene { Offline, OfflineSkipped, Candidates, Waiting, Loading, Connected, Detected, Closed };

void set_scene(Drawn& d, Scene scene) {
  shell::App& app = d.h.app;
  switch (scene) {
    case Scene::Offline:
      break;
    case Scene::OfflineSkipped:
      app.skipped_pids.insert(77);
      shell::set_status(app, "A validação do mapa falhou");
      break;
    case Scene::Candidates:
      app.attach_candidates = {{t::fm27_build(), 11}, {t::fm27_build(), 12}};
      break;
    case Scene::Waiting:
      app.connection = ConnectionState::WaitingForSave;
      app.game_build = t::fm27_build();
      app.wait_notice = "Nenhum dos endereços conhecidos tem um save";
      break;
    case Scene::Loading:
      app.connection = ConnectionState::Connected;
      app.game_build = t::fm27_build();
      app.lists_status = shell::ListsStatus::loading(40, 100);
      break;
    case Scene::Detected:
      t::connect_with_lists(d.h);
      app.game_build = t::detected_build(game_identity::DetectionQuality::Partial);
      app.notice = "Os endereços foram achados por varredura.";
      break;
    case Scene::Connected:
    case Scene::Closed:
      t::connect_with_lists(d.h);
      app.manager_profile = t::staff_at(0x200000);
      app.manager_profile->club_address = 0x300000;
      shell::open_tab(app, {"Player 1", {0x101000, 1}, fields::EntityKind::Player});
      app.player_profile = t::player_at(0x101000, 1);
      if (scene == Scene::Closed) app.connection = ConnectionState::ClosedReadOnly;
      break;
  }
}

// Every page of every scene in every look and zoom draws without a toolkit assertion, keeps the
// side panel within its bounds, and shows the controls the state has.
TEST(PanelsHeadless, EveryPanelInEveryStateLookAndZoom) {
  const Scene scenes[] = {Scene::Offline, Scene::OfflineSkipped, Scene::Candidates,
                          Scene::Waiting, Scene::Loading,        Scene::Connected,
                          Scene::Detected, Scene::Closed};
  for (const ui::Theme theme : {ui::Theme::Dark, ui::Theme::Light, ui::Theme::DarkBlue}) {
    for (const float zoom : {1.0f, 1.1f, 1.2f}) {
      for (const Scene scene : scenes) {
        SCOPED_TRACE(testing::Message() << "theme " << static_cast<int>(theme) << " zoom " << zoom
                                        << " scene " << static_cast<int>(scene));
        Drawn d({}, ImVec2(1280 * zoom, 800 * zoom), theme, zoom);
        set_scene(d, scene);
        for (const Page page :
             {Page::Manager, Page::Players, Page::Staff, Page::Clubs, Page::BestXi}) {
          d.h.app.page = page;
          d.frame();
          d.frame();
          for (const char* label : {"Jogadores", "Funcionários", "Clubes", "Técnico (Você)",
                                    "Seu Clube", "Melhor Onze", "Arquivo", "Configurações"}) {
            EXPECT_TRUE(d.has(label)) << label;
          }
          const ItemRect side = d.items.at("Jogadores");
          EXPECT_GE(side.x1 - side.x0, 176 * zoom - 20 * zoom);
          EXPECT_NEAR(side.y1 - side.y0, 30 * zoom, 0.5f);
          // The connection panel's controls stay inside its frame, 6 points in from its edge.
          const ItemRect frame = d.items.at("##connection_frame");
          for (const char* label : {"Carregar Jogo", "Reconectar", "FM27 (PID 11)",
                                    "Conectar automaticamente", "↻ Recarregar Save"}) {
            if (!d.has(label)) continue;
            EXPECT_LE(d.items.at(label).x1, frame.x1 - 6 * zoom + 0.5f) << label;
          }
          const ItemRect back = d.items.at("⬅");
          EXPECT_GE(back.x1 - back.x0, 28 * zoom - 0.5f);
          EXPECT_GE(back.y1 - back.y0, 22 * zoom - 0.5f);
          const bool offline = scene == Scene::Offline || scene == Scene::OfflineSkipped ||
                               scene == Scene::Candidates;
          EXPECT_EQ(d.has("Carregar Jogo"), scene == Scene::Offline || scene == Scene::Candidates);
          EXPECT_EQ(d.has("Reconectar"), scene == Scene::OfflineSkipped || scene == Scene::Closed);
          EXPECT_EQ(d.has("↻ Recarregar Save"),
                    scene == Scene::Connected || scene == Scene::Detected);
          EXPECT_EQ(d.has("FM27 (PID 11)"), scene == Scene::Candidates);
          const bool search = page != Page::Manager && page != Page::BestXi;
          EXPECT_EQ(d.has("Resultados (3)"),
                    search && page == Page::Players && !offline && scene != Scene::Waiting &&
                        scene != Scene::Loading);
          EXPECT_EQ(d.has("Player 1   ✕"), page == Page::Players &&
                                               (scene == Scene::Connected || scene == Scene::Closed));
          EXPECT_EQ(d.has("Dispensar"), scene == Scene::Detected);
        }
      }
    }
  }
}

TEST(PanelsHeadless, SidePanelClicksChangeThePageAndRecordIt) {
  Drawn d;
  d.click("Jogadores");
  EXPECT_EQ(d.h.app.page, Page::Players);
  d.click("Melhor Onze");
  EXPECT_EQ(d.h.app.page, Page::BestXi);
  EXPECT_EQ(d.h.app.nav_history.entries().size(), 3u);
  d.click("⬅");
  EXPECT_EQ(d.h.app.page, Page::Players);
  d.click("➡");
  EXPECT_EQ(d.h.app.page, Page::BestXi);
  // At the newest entry "➡" is disabled: a click changes nothing.
  d.click("➡");
  EXPECT_EQ(d.h.app.page, Page::BestXi);
  EXPECT_EQ(d.h.app.nav_history.cursor(), 2u);
}

TEST(PanelsHeadless, ConnectionPanelClicksAskTheWorker) {
  Drawn d;
  d.frame();
  d.sent();  // the first frame's automatic attach
  d.h.app.auto_connect = false;
  d.click("Carregar Jogo");
  EXPECT_EQ(d.sent(), std::vector<std::string>{"Attach"});
  d.h.app.attach_candidates = {{t::fm27_build(), 11}, {t::fm27_build(), 12}};
  d.h.app.skipped_pids.insert(12);
  d.click("FM27 (PID 12)");
  const auto attaches = d.h.worker().all<bridge::Command::Attach>();
  ASSERT_EQ(attaches.size(), 1u);
  EXPECT_EQ(attaches[0].pid, 12u);
  EXPECT_TRUE(d.h.app.skipped_pids.empty());
  d.click("Conectar automaticamente");
  EXPECT_TRUE(d.h.app.auto_connect);
}

TEST(PanelsHeadless, SeuClubeByState) {
  {
    Drawn d;
    d.click("Seu Clube");
    ASSERT_TRUE(d.h.app.status_message);
    EXPECT_EQ(d.h.app.status_message->text, "Carregue um save para abrir o seu clube.");
  }
  {
    Drawn d;
    t::connect_with_lists(d.h);
    d.h.app.page = Page::Players;
    d.click("Seu Clube");
    EXPECT_TRUE(d.h.app.open_my_club_pending);
    EXPECT_EQ(d.sent(), std::vector<std::string>{"LoadHumanManager"});
    EXPECT_EQ(d.h.app.status_message->text, "Carregando o clube do seu técnico…");
  }
  {
    // With the manager loaded, the club opens as a tab and the button shows it selected.
    Drawn d;
    t::connect_with_lists(d.h);
    d.h.app.manager_profile = t::staff_at(0x200000);
    d.h.app.manager_profile->club_address = 0x301000;
    d.click("Seu Clube");
    ASSERT_TRUE(d.h.app.selected_tab);
    EXPECT_EQ(d.h.app.profile_tabs[*d.h.app.selected_tab].entity.address, 0x301000u);
    EXPECT_EQ(d.h.app.page, Page::Clubs);
    EXPECT_TRUE(my_club_selected(d.h.app));
  }
}

struct TabsOpen : ::testing::Test {
  void SetUp() override {
    t::connect_with_lists(d.h);
    d.h.app.page = Page::Players;
    for (std::uint64_t i = 0; i < 3; ++i) {
      shell::open_tab(d.h.app, {"Player " + std::to_string(i), {0x100000 + 0x1000 * i, i},
                                fields::EntityKind::Player});
    }
    // A staff tab is not on the players' strip.
    d.h.app.profile_tabs.push_back({"Staff 0", {0x200000, 0}, fields::EntityKind::Staff});
    d.h.app.selected_tab = 2;
    d.sent();
  }
  Drawn d;
};

TEST_F(TabsOpen, ClickSelectsAndLoadsOutsideTheCloseArea) {
  d.frame();
  EXPECT_FALSE(d.has("Staff 0   ✕"));
  d.click("Player 0   ✕");
  EXPECT_EQ(d.h.app.selected_tab, 0u);
  EXPECT_EQ(d.sent(), std::vector<std::string>{"LoadPlayer"});
  // A click on the tab already selected does nothing.
  d.click("Player 0   ✕");
  EXPECT_TRUE(d.sent().empty());
}

TEST_F(TabsOpen, CloseAreaClosesAndKeepsTheProfileOnView) {
  d.frame();
  d.frame();
  const ItemRect r = d.items.at("Player 0   ✕");
  // 10 points from the right end: inside the 18-point close area.
  d.click_at(ImVec2(r.x1 - 10, (r.y0 + r.y1) / 2));
  ASSERT_EQ(d.h.app.profile_tabs.size(), 3u);
  EXPECT_EQ(d.h.app.selected_tab, 1u);
  EXPECT_EQ(d.h.app.profile_tabs[1].title, "Player 2");
  // Closing the tab on view returns to the results and records the page.
  d.frame();
  const ItemRect shown = d.items.at("Player 2   ✕");
  d.click_at(ImVec2(shown.x1 - 4, (shown.y0 + shown.y1) / 2));
  EXPECT_FALSE(d.h.app.selected_tab);
  EXPECT_EQ(d.h.app.nav_history.current(), shell::NavEntry::page(Page::Players));
}

TEST_F(TabsOpen, ResultsHeaderReturnsToTheResults) {
  d.h.app.detail_loading = true;
  d.click("Resultados (3)");
  EXPECT_FALSE(d.h.app.selected_tab);
  EXPECT_FALSE(d.h.app.detail_loading);
  EXPECT_EQ(d.h.app.nav_history.current(), shell::NavEntry::page(Page::Players));
}

// Opens a menu of the menu bar, then a submenu of it, by clicks.
void open_menu(Drawn& d, const std::string& menu, const std::string& submenu = "") {
  d.click(menu);
  if (submenu.empty()) return;
  ASSERT_TRUE(d.has(submenu)) << submenu;
  d.ui.mouse_to(d.centre_of(submenu));  // a submenu opens on hover
  d.frame();
  d.frame();
}

TEST(PanelsHeadless, FileMenu) {
  {
    Drawn d;
    open_menu(d, "Arquivo");
    d.sent();
    d.click("Carregar Save");  // greyed while not connected
    EXPECT_TRUE(d.sent().empty());
    EXPECT_NE(d.h.app.lists_status.kind, shell::ListsStatus::Kind::Loading);
  }
  {
    Drawn d;
    t::connect_with_lists(d.h);
    open_menu(d, "Arquivo");
    d.click("Carregar Save");
    EXPECT_EQ(d.sent(), std::vector<std::string>{"LoadLists"});
    EXPECT_EQ(d.h.app.lists_status.kind, shell::ListsStatus::Kind::Loading);
    open_menu(d, "Arquivo");
    d.click("Sair");
    EXPECT_TRUE(d.closed);
  }
}

// Whether the last frame showed a tooltip.
bool tooltip_shown() {
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  return tip != nullptr && tip->Active;
}

// Disabled controls still explain themselves when hovered.
TEST(PanelsHeadless, HoverTextsOfDisabledControls) {
  Drawn d;
  d.frame();
  d.frame();
  d.ui.mouse_to(d.centre_of("⬅"));
  d.frame();
  d.frame();
  EXPECT_TRUE(tooltip_shown());
  open_menu(d, "Arquivo");
  d.ui.mouse_to(d.centre_of("Carregar Save"));
  d.frame();
  d.frame();
  EXPECT_TRUE(tooltip_shown());
  d.ui.mouse_to(d.centre_of("Sair"));
  d.frame();
  d.frame();
  EXPECT_FALSE(tooltip_shown());
}

TEST(PanelsHeadless, SettingsMenuThemeCurrencyAndTabReload) {
  Drawn d;
  open_menu(d, "Configurações", "Tema");
  d.click("Azul Escuro");
  EXPECT_EQ(d.h.app.settings.theme, settings::Theme::DarkBlue);
  EXPECT_EQ(d.h.stored.theme, settings::Theme::DarkBlue);
  EXPECT_EQ(d.h.visuals.themes.back(), settings::Theme::DarkBlue);
  EXPECT_FALSE(d.has("Escuro"));  // the menu closed

  open_menu(d, "Configurações", "Moeda");
  d.click("Libra (£)");
  EXPECT_EQ(d.h.stored.currency, settings::Currency::Gbp);

  open_menu(d, "Configurações");
  const int saves = d.h.saves;
  d.click("Recarregar ao trocar de aba");
  EXPECT_TRUE(d.h.stored.reload_on_tab_switch);
  EXPECT_EQ(d.h.saves, saves + 1);
  EXPECT_TRUE(d.has("Recarregar ao trocar de aba"));  // the menu stays open
}

// A rate typed in the currency menu: a decimal comma, held within 0.01 to 1000, and text that
// does not read leaves the rate as it was. The display follows only the shown currency's rate.
TEST(PanelsHeadless, TypedExchangeRates) {
  Drawn d;
  open_menu(d, "Configurações", "Moeda");
  const auto type_rate = [&d](const std::string& row, const std::string& text) {
    const std::string key = "##rate " + row;
    ASSERT_TRUE(d.has(key)) << key;
    d.ui.mouse_to(d.centre_of(key));
    d.frame();
    d.ui.click(d.centre_of(key), [&d] { d.draw(); });
    d.frame();
    d.ui.type(text);
    d.frame();
    d.ui.key(ImGuiKey_Enter);
    d.frame();
    d.frame();
  };
  type_rate("Real (R$)", "5,5");
  EXPECT_DOUBLE_EQ(d.h.stored.rates.brl, 5.5);
  type_rate("Real (R$)", "0");
  EXPECT_DOUBLE_EQ(d.h.stored.rates.brl, 0.01);
  type_rate("Real (R$)", "5000");
  EXPECT_DOUBLE_EQ(d.h.stored.rates.brl, 1000.0);
  type_rate("Real (R$)", "6.216,1");
  EXPECT_DOUBLE_EQ(d.h.stored.rates.brl, 1000.0);
  type_rate("Dólar (US$)", "2,25");
  EXPECT_DOUBLE_EQ(d.h.stored.rates.usd, 2.25);
  EXPECT_EQ(d.h.stored.currency, settings::Currency::Brl);
}

// The slider's right end is 150 %: the zoom at once, the window resized once in the next frame,
// the menu still open.
TEST(PanelsHeadless, ScaleSlider) {
  Drawn d;
  open_menu(d, "Configurações", "Escala");
  ASSERT_TRUE(d.has("##escala"));
  const ItemRect r = d.items.at("##escala");
  d.click_at(ImVec2(r.x1 - 2, (r.y0 + r.y1) / 2));
  EXPECT_EQ(d.h.stored.scale, settings::Scale::S150);
  EXPECT_FLOAT_EQ(d.h.visuals.zooms.back(), 1.2f);
  ASSERT_EQ(d.h.viewport.sizes.size(), 1u);
  EXPECT_FLOAT_EQ(d.h.viewport.sizes[0].first, 1536.0f);
  EXPECT_FLOAT_EQ(d.h.viewport.sizes[0].second, 960.0f);
  EXPECT_TRUE(d.has("##escala"));
}

TEST(PanelsHeadless, FacePackFolderPickedCancelledOrMissing) {
  Drawn d;
  open_menu(d, "Configurações", "Pacote de Rostos");
  EXPECT_FALSE(d.has("Limpar"));
  d.picker.script(ui::FolderChoice{"/home/u/rostos", ""}, 2);
  d.click("Definir pasta…");
  EXPECT_EQ(d.picker.started(), 1);
  d.frame();
  d.frame();
  EXPECT_EQ(d.h.stored.face_pack_path, "/home/u/rostos");

  // Cancelled: the folder stays, and the status line says so.
  open_menu(d, "Configurações", "Pacote de Rostos");
  EXPECT_TRUE(d.has("Limpar"));
  d.click("Definir pasta…");
  d.frame();
  EXPECT_EQ(d.h.stored.face_pack_path, "/home/u/rostos");
  EXPECT_EQ(d.h.app.status_message->text, ui::kFolderPickCancelled);

  // No zenity: a clear status text, nothing changed.
  d.picker.script(ui::FolderChoice{std::nullopt, ui::kFolderPickerMissing});
  open_menu(d, "Configurações", "Pacote de Rostos");
  d.click("Definir pasta…");
  d.frame();
  EXPECT_EQ(d.h.app.status_message->text, ui::kFolderPickerMissing);
  EXPECT_EQ(d.h.stored.face_pack_path, "/home/u/rostos");

  open_menu(d, "Configurações", "Pacote de Rostos");
  d.click("Limpar");
  EXPECT_FALSE(d.h.stored.face_pack_path);
}

}  // namespace
}  // namespace velquor::app
