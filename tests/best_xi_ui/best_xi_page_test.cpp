// The "Melhor Onze" page drawn under the headless toolkit: the states in place of the page, the
// controls and summary, the board's texts in both modes, and the clicks on the pitch and in the
// depth lists.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "best_xi/board.hpp"
#include "best_xi/squad.hpp"
#include "best_xi_ui/best_xi_page.hpp"
#include "ui/page_probe.hpp"

namespace velquor::best_xi_ui {
namespace {

namespace bx = best_xi;
using bx::testing::lists_of;
using bx::testing::Player;
using ui::headless::HeadlessUi;
using ui::headless::shown_text;

constexpr std::uint32_t kClub = 7;

game_identity::GameBuild build_named(std::string_view name) {
  return game_identity::game_build_of(*game_identity::recorded_build_named(name));
}

// `players` of the managed club kClub, every one able to play everywhere, the better the lower
// the UID; named "Jogador N" but the first, who has no name.
std::shared_ptr<search_lists::SearchLists> squad(std::uint32_t players, bool managed = true) {
  std::vector<search_lists::PlayerRow> rows;
  for (std::uint32_t uid = 1; uid <= players; ++uid) {
    Player p(uid, kClub, static_cast<std::uint8_t>(20 - uid % 5));
    if (uid != 1) p.name(fmt::format("Atleta {}", uid));
    p.birth_year(static_cast<std::uint16_t>(uid == 2 ? 0 : 1990 + uid));
    rows.push_back(p);
  }
  auto lists = managed ? lists_of(std::move(rows), std::set<std::uint32_t>{kClub})
                       : lists_of(std::move(rows));
  search_lists::ClubRow club;
  club.name = "Benfica";
  club.uid = kClub;
  lists->clubs = {club};
  lists->club_names = {{kClub, "Benfica"}};
  return lists;
}

struct Page {
  bx::BestXiPage state;
  std::optional<game_identity::GameBuild> build = build_named("FM27_STEAM");
  search_lists::SharedSearchLists lists;
  std::vector<std::size_t> clicked;

  std::function<void()> draw() {
    return [this] {
      ui::headless::in_page_window([this] {
        if (auto row = best_xi_page(state, build ? &*build : nullptr, lists)) clicked.push_back(*row);
      });
    };
  }
};

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(BestXiPageUi, TextsInPlaceOfThePage) {
  struct Case {
    const char* what;
    bool lists;
    bool managed;
    std::optional<std::string> build;
    std::string_view shown;
  };
  const Case cases[] = {
      {"no lists", false, true, "FM27_STEAM", bx::kNoListsText},
      {"no build", true, true, std::nullopt, bx::kUnavailableText},
      {"Game Pass", true, true, "FM27_GAMEPASS", bx::kUnavailableText},
      {"no managed clubs", true, false, "FM27_STEAM", bx::kNoManagedClubsText},
  };
  for (const Case& c : cases) {
    HeadlessUi ui;
    Page p;
    p.build = c.build ? std::optional(build_named(*c.build)) : std::nullopt;
    if (c.lists) p.lists = squad(12, c.managed);
    const std::string text = shown_text(ui, p.draw());
    EXPECT_TRUE(has(text, "Melhor Onze")) << c.what;
    EXPECT_TRUE(has(text, c.shown)) << c.what;
    EXPECT_FALSE(has(text, "posições preenchidas")) << c.what;
    EXPECT_FALSE(has(text, bx::kDepthHeading)) << c.what;
  }
}

TEST(BestXiPageUi, ControlsSummaryAndDepthLists) {
  HeadlessUi ui;
  Page p;
  p.lists = squad(14);
  const std::string text = shown_text(ui, p.draw());
  for (const std::string_view part :
       {std::string_view("Clube:"), std::string_view("Clubes dirigidos"),
        std::string_view("Tática:"), std::string_view("4-1-2-2-1"), bx::kGrowthToggle,
        bx::kMinFamiliarityLabel, bx::kAlternativesToggle, std::string_view("Meu Clube (UID 1)"),
        bx::kCachedSquadLabel,
        std::string_view("Força atual · 11/11 posições preenchidas · 14 jogadores considerados"),
        bx::kDepthHeading, bx::kFirstChoiceTag, std::string_view("Cobertura 1"),
        std::string_view("Jogador 1"), std::string_view("CA 100 · CP 150 · margem +50")}) {
    EXPECT_TRUE(has(text, part)) << part;
  }
  EXPECT_FALSE(has(text, "Onze incompleto"));
  // Outside growth mode the cards carry no personality or birth lines.
  EXPECT_FALSE(has(text, "Prof "));
  EXPECT_FALSE(has(text, "Nascido em"));
}

TEST(BestXiPageUi, AnIncompleteElevenAndEmptySlots) {
  HeadlessUi ui;
  Page p;
  p.lists = squad(3);
  const std::string text = shown_text(ui, p.draw());
  EXPECT_TRUE(has(text, "Onze incompleto (3/11)"));
  EXPECT_TRUE(has(text, bx::kNoEligiblePlayer));
}

TEST(BestXiPageUi, GrowthModeAddsThePersonalityAndBirthLines) {
  HeadlessUi ui;
  Page p;
  p.lists = squad(12);
  p.state.prefer_growth = true;
  const std::string text = shown_text(ui, p.draw());
  EXPECT_TRUE(has(text, "Margem de crescimento · 11/11"));
  EXPECT_TRUE(has(text, "Prof "));
  EXPECT_TRUE(has(text, "Nascido em 1993"));
  EXPECT_TRUE(has(text, "Ano de nascimento desconhecido"));  // Atleta 2's year is 0
}

TEST(BestXiPageUi, AlternativesFromTheElevenAreTaggedWithTheirSlot) {
  HeadlessUi ui;
  Page p;
  p.lists = squad(12);
  EXPECT_FALSE(has(shown_text(ui, p.draw()), "Começa em"));
  p.state.alternatives_outside_xi = false;
  EXPECT_TRUE(has(shown_text(ui, p.draw()), "Começa em"));
}

// Going down the middle of a 1000-point pitch meets the striker's shirt first.
TEST(BestXiPageUi, AShirtOrANameOnThePitchReportsThatPlayer) {
  HeadlessUi ui(ImVec2(1280, 800));
  Page p;
  p.lists = squad(12);
  ui.frame(p.draw());
  ASSERT_TRUE(p.state.cached_result);
  const std::size_t striker = p.state.cached_result->slots[10]->row;
  const auto items = ui::headless::enabled_items_down(ui, p.draw(), 508.0f, 150.0f, 780.0f);
  ASSERT_GE(items.size(), 2u);
  ui.click(items[0].at, p.draw());  // the shirt
  ui.click(items[1].at, p.draw());  // the name under it
  EXPECT_EQ(p.clicked, (std::vector<std::size_t>{striker, striker}));
}

// Below 620 points there is no pitch: the middle of the page has nothing to click, and the first
// link of the single depth column is the goalkeeper's.
TEST(BestXiPageUi, NarrowPagesHaveNoPitchAndTheCardLinksReportTheirPlayer) {
  HeadlessUi ui(ImVec2(600, 800));
  Page p;
  p.lists = squad(12);
  ui.frame(p.draw());
  ASSERT_TRUE(p.state.cached_result);
  EXPECT_TRUE(ui::headless::enabled_items_down(ui, p.draw(), 300.0f, 150.0f, 780.0f).empty());
  const auto links = ui::headless::enabled_items_down(ui, p.draw(), 24.0f, 150.0f, 780.0f);
  ASSERT_FALSE(links.empty());
  ui.click(links[0].at, p.draw());
  EXPECT_EQ(p.clicked, (std::vector<std::size_t>{p.state.cached_result->slots[0]->row}));
}

// The router's call: the App's page, build and lists; the clicked player becomes the frame's
// request to open him.
TEST(BestXiPageUi, TheAppsPageReportsIntoTheFrameRequests) {
  HeadlessUi ui;
  shell::App app;
  app.game_build = build_named("FM27_STEAM");
  app.search_lists = squad(12);
  shell::FrameRequests requests;
  const auto draw = [&] {
    ui::headless::in_page_window([&] { show_best_xi_page(app, requests); });
  };
  ui.frame(draw);
  ASSERT_TRUE(app.best_xi_page.cached_result);
  EXPECT_FALSE(requests.open_best_xi_player);
  const auto items = ui::headless::enabled_items_down(ui, draw, 508.0f, 150.0f, 780.0f);
  ASSERT_FALSE(items.empty());
  ui.click(items[0].at, draw);
  EXPECT_EQ(requests.open_best_xi_player, app.best_xi_page.cached_result->slots[10]->row);
}

}  // namespace
}  // namespace velquor::best_xi_ui
