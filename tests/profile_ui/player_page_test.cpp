// The player page drawn headless: every tab of every release, for a plain player and a
// player-coach, and the edits that clicks on it give.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "fixture/temp_dir.hpp"
#include "profile_ui/page_fixture.hpp"
#include "profile_ui/player_page.hpp"
#include "profile_ui/profile_header.hpp"
#include "ui/face_pictures.hpp"

namespace velquor::profile_ui {
namespace {

using testing::full_player;

struct Page {
  ui::headless::HeadlessUi ui;
  shell::UiStore store;
  shell::NameRecords names;
  player::PlayerProfile profile;
  std::uint8_t tab = 0;
  Edits edits;
  ImVec2 size{1400, 900};

  explicit Page(player::PlayerProfile p, ui::Theme theme = ui::Theme::Dark, float zoom = 1.0f)
      : ui(ImVec2(1400, 900), theme, zoom), profile(std::move(p)) {
    shell::store_editing_allowed(store, true);
  }
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    auto got = show_player_profile(*profile.schema(), fields::GameDate{200, 2027}, store, profile,
                                   tab, profile.address, money::WagePeriod::Monthly,
                                   std::string("/nonexistent/faces"), names);
    for (auto& e : got) edits.push_back(std::move(e));
    ImGui::End();
  }
  std::function<void()> drawer() {
    return [this] { draw(); };
  }
  void frame() { ui.frame(drawer()); }
};

TEST(PlayerPage, EveryTabDrawsForEveryReleaseAndRecordKind) {
  for (const char* build : {"FM24_STEAM", "FM26_STEAM", "FM27_STEAM"}) {
    for (const bool coach : {false, true}) {
      for (const float width : {1400.0f, 700.0f, 500.0f}) {
        Page page(full_player(build, coach));
        page.size = ImVec2(width, 900);
        for (std::uint8_t tab = 0; tab < 3; ++tab) {
          page.tab = tab;
          page.frame();
          page.frame();
          EXPECT_EQ(page.tab, tab);
        }
        EXPECT_TRUE(page.edits.empty()) << build << " drawing alone edits nothing";
        // The potential view draws too, read-only.
        page.tab = 0;
        page.profile.record.at(fields::find_field(*page.profile.schema(), "finishing")->offset) = 48;
        page.frame();
      }
    }
  }
}

TEST(PlayerPage, DrawsInEveryThemeAtTheLargestZoom) {
  for (const ui::Theme theme : {ui::Theme::Dark, ui::Theme::Light, ui::Theme::DarkBlue}) {
    Page page(full_player("FM27_STEAM", true), theme, 1.2f);
    for (std::uint8_t tab = 0; tab < 3; ++tab) {
      page.tab = tab;
      page.frame();
      page.frame();
    }
    EXPECT_TRUE(page.edits.empty());
  }
}

TEST(PlayerPage, TheTabBarSelectsATab) {
  Page page(full_player("FM27_STEAM", false));
  page.frame();
  // "Contrato" is the third label of the row under the header.
  const auto at = testing::first_hovered(page.ui, page.drawer(), 20, 20, 90);
  ASSERT_TRUE(at);
  for (float x = 10; x < 500; x += 10) {
    page.ui.mouse_to(ImVec2(x, at->y));
    page.frame();
    if (GImGui->HoveredId == 0) continue;
    page.ui.click(ImVec2(x, at->y), page.drawer());
    if (page.tab == 2) break;
  }
  EXPECT_EQ(page.tab, 2);
}

// Clicks the first trait check box of the traits tab (trait 25 heads the "Geral" group).
Edits click_first_trait(Page& page) {
  page.tab = 1;
  page.size = ImVec2(700, 900);  // one column: traits below the pitch
  page.frame();
  const auto pitch_end = 8.0f + 17.0f + 500.0f;  // under the heading and the 500-point pitch
  std::optional<ImVec2> at;
  for (float y = pitch_end + 30; y < 900 && !at; y += 2) {
    page.ui.mouse_to(ImVec2(40, y));
    page.frame();
    if (GImGui->HoveredId != 0) at = ImVec2(40, y);
  }
  if (!at) return {};
  page.edits.clear();
  page.ui.click(*at, page.drawer());
  return page.edits;
}

TEST(PlayerPage, ATraitClickIsOneMaskEditMovedPastAPlayerCoachBlock) {
  for (const bool coach : {false, true}) {
    Page page(full_player("FM27_STEAM", coach));
    const Edits edits = click_first_trait(page);
    ASSERT_EQ(edits.size(), 1u) << coach;
    EXPECT_EQ(edits[0].text, "Característica adicionada: Prefere o passe a finalizar");
    EXPECT_EQ(edits[0].old_bytes, Bytes(8, 0));
    EXPECT_EQ(load_le<std::uint64_t>(edits[0].new_bytes, 0), std::uint64_t{1} << 24);
    // p_traits lies at 0x348 (840), past the 648 where a player-coach's block is inserted.
    EXPECT_EQ(edits[0].address, page.profile.address + 0x348 + (coach ? 248 : 0)) << coach;
    EXPECT_EQ(load_le<std::uint64_t>(page.profile.record, 0x348), std::uint64_t{1} << 24);
  }
}

TEST(PlayerPage, NoEditWhileEditingIsNotAllowed) {
  Page page(full_player("FM27_STEAM", false));
  shell::store_editing_allowed(page.store, false);
  page.tab = 1;
  page.size = ImVec2(700, 900);
  for (float y = 560; y < 700; y += 4) page.ui.click(ImVec2(40, y), page.drawer());
  EXPECT_TRUE(page.edits.empty());
  EXPECT_EQ(load_le<std::uint64_t>(page.profile.record, 0x348), 0u);
}

TEST(PlayerPage, AsksForTheFacePictureOfItsUidInTheChosenFolderOnly) {
  const fixture::TempDir faces;
  std::ofstream(faces.path() / "123.png") << "not a picture";
  std::vector<std::string> uploads;
  ui::FacePictures pictures(ui::TextureUploader{
      [&uploads](const ui::RgbaImage&) -> Result<ui::Texture> {
        uploads.emplace_back("upload");
        return ui::Texture{1, 80, 80};
      },
      [](ui::Texture&) {}});
  ui::install_face_pictures(&pictures);
  for (const std::uint32_t uid : {0u, 123u}) {
    Page page(full_player("FM27_STEAM", false));
    store_le(page.profile.record.data() + 0x294, uid);
    page.ui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1400, 900));
      ImGui::Begin("page");
      show_player_profile(*page.profile.schema(), std::nullopt, page.store, page.profile,
                          page.tab, page.profile.address, money::WagePeriod::Weekly,
                          faces.path().string(), page.names);
      ImGui::End();
    });
    // UID 0 has no picture; 123 is looked up once, and a file that is no PNG is never uploaded.
    EXPECT_EQ(pictures.size(), uid == 0 ? 0u : 1u) << uid;
  }
  EXPECT_TRUE(uploads.empty());
  ui::install_face_pictures(nullptr);
}

// A drag across an attribute editor of the "Técnicos" card; what edits it gave.
Edits drag_in_technical_card(Page& page, ImVec2 at) {
  page.edits.clear();
  page.ui.mouse_to(at);
  page.frame();
  page.ui.mouse_down();
  page.frame();
  for (int i = 1; i <= 8; ++i) {
    page.ui.mouse_to(ImVec2(at.x + 6.0f * static_cast<float>(i), at.y));
    page.frame();
  }
  page.ui.mouse_down(false);
  page.frame();
  page.frame();
  return page.edits;
}

TEST(PlayerPage, ThePotentialViewMakesTheAttributeCardsReadOnly) {
  Page page(full_player("FM27_STEAM", false));
  for (const char* key : {"crossing", "dribbling", "finishing"}) {
    page.profile.record.at(fields::find_field(*page.profile.schema(), key)->offset) = 48;
  }
  page.frame();
  // Five columns at this width: the second one holds the technical card.
  std::optional<ImVec2> editor;
  for (float x = 440; x < 560 && !editor; x += 8) {
    editor = testing::first_hovered(page.ui, page.drawer(), x, 90, 200);
  }
  ASSERT_TRUE(editor);
  const Bytes before = page.profile.record;
  EXPECT_EQ(drag_in_technical_card(page, *editor).size(), 1u) << "editable while the view is off";
  page.profile.record = before;

  // The check box is the first control under the tab bar.
  const auto toggle = testing::first_hovered(page.ui, page.drawer(), 20, 60, 120);
  ASSERT_TRUE(toggle);
  page.ui.click(*toggle, page.drawer());
  page.ui.click(ImVec2(1390, 890), page.drawer());  // away from every control
  EXPECT_TRUE(drag_in_technical_card(page, *editor).empty());
  EXPECT_EQ(page.profile.record, before) << "the estimate never reaches the record";
}

TEST(PlayerPage, ListingForTransferIsOneContractWriteNotMovedForAPlayerCoach) {
  Page page(full_player("FM27_STEAM", true));
  page.tab = 2;
  page.frame();
  // At the left edge only check boxes react: the editors start after their label cells.
  const auto box = testing::first_hovered(page.ui, page.drawer(), 16, 60, 400);
  ASSERT_TRUE(box);
  page.edits.clear();
  page.ui.click(*box, page.drawer());
  ASSERT_EQ(page.edits.size(), 1u);
  const edit_history::PendingEdit& edit = page.edits[0];
  EXPECT_EQ(edit.text, "À venda: true");
  EXPECT_EQ(edit.address, 0x21000000u + 0x50);  // p_list_date; flags at 0x57, code at 0x58
  const Bytes expected = {200, 0, 0xEB, 0x07, 0, 0, 0, 0x01, 5};
  EXPECT_EQ(edit.new_bytes, expected);
  EXPECT_EQ(Bytes(page.profile.contract->begin() + 0x50, page.profile.contract->begin() + 0x59),
            expected);
}

// The interactive items met going down the column at `x`, one point per item.
std::vector<ImVec2> items_down(Page& page, float x, float top, float bottom) {
  std::vector<ImVec2> out;
  ImGuiID last = 0;
  for (float y = top; y < bottom; y += 2) {
    page.ui.mouse_to(ImVec2(x, y));
    page.frame();
    const ImGuiID id = GImGui->HoveredId;
    if (id != 0 && id != last) out.push_back(ImVec2(x, y));
    last = id;
  }
  return out;
}

TEST(PlayerPage, CureAndCancelButtonsGiveTheirEdits) {
  Page page(full_player("FM27_STEAM", true));
  page.frame();
  // The buttons sit at the overview column's left edge, among the other controls there.
  const auto items = items_down(page, 16, 90, 890);
  std::optional<ImVec2> cure, cancel;
  for (const ImVec2 at : items) {
    const player::PlayerProfile before = page.profile;
    page.edits.clear();
    page.ui.click(at, page.drawer());
    page.ui.click(ImVec2(1390, 890), page.drawer());
    for (const auto& edit : page.edits) {
      if (edit.text == "Curar lesão: Entorse") {
        cure = at;
        EXPECT_EQ(edit.address, 0x22000028u) << "outside the record: never moved";
        EXPECT_EQ(edit.new_bytes, (Bytes{10, 0, 10, 0}));
      }
      if (edit.text == "Cancelar suspensão") {
        cancel = at;
        EXPECT_EQ(edit.new_bytes, (Bytes{1, 0}));
      }
    }
    page.profile = before;
    page.names = shell::NameRecords{};
  }
  ASSERT_TRUE(cure);
  ASSERT_TRUE(cancel);
  EXPECT_LT(cure->y, cancel->y);

  // Without the profile's own date neither button can act.
  page.profile.game_date = player::ProfileDate{};
  page.edits.clear();
  page.ui.click(*cure, page.drawer());
  page.ui.click(*cancel, page.drawer());
  EXPECT_TRUE(page.edits.empty());
}

TEST(ClubLink, AClickAsksTheShellToOpenTheOnlyMatchingClub) {
  ui::headless::HeadlessUi ui;
  shell::UiStore store;
  auto lists = std::make_shared<search_lists::SearchLists>();
  lists->clubs.push_back({"Clube A", "Clube A Futebol", {}, 0x300000, 4, 77, 0});
  shell::store_search_lists(store, lists);
  const auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 200));
    ImGui::Begin("header", nullptr, ImGuiWindowFlags_NoDecoration);
    club_link(store, std::string("Clube A"), std::uint64_t{0x300000});
    ImGui::End();
  };
  ui.frame(draw);
  std::optional<ImVec2> at;
  for (float x = 10; x < 200 && !at; x += 4) {
    ui.mouse_to(ImVec2(x, 16));
    ui.frame(draw);
    if (GImGui->HoveredId != 0) at = ImVec2(x, 16);
  }
  ASSERT_TRUE(at);
  ui.click(*at, draw);
  const auto request = shell::take_open_club_request(store);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "Clube A");
  EXPECT_EQ(request->entity, (person::EntityRef{0x300000, 4}));
}

}  // namespace
}  // namespace velquor::profile_ui
