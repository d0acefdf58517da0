// The comparison's selector, top-bar button and window drawn headless, driven by clicks.
#include <gtest/gtest.h>

#include "profile_pages_ui/pages.hpp"
#include "profile_pages_ui/pages_fixture.hpp"

namespace velquor::profile_pages_ui {
namespace {

using namespace std::chrono_literals;
using profile_pages::ComparisonClock;
using profile_pages::PlayerComparison;
using testing::full_player;

const ComparisonClock::time_point kNow{500s};

// Draws the selector strip and the comparison window in the same frame over one shared comparison.
// Assigning another profile to shown acts as moving to that player's page, while the slots keep
// what was copied before.
struct Selector {
  ui::headless::HeadlessUi ui{ImVec2(1000, 700)};
  shell::UiStore store;
  PlayerComparison comparison;
  player::PlayerProfile shown;
  // Passed to the selector on every frame. When false, clicks must not copy anything.
  bool allowed = true;

  explicit Selector(player::PlayerProfile p) : shown(std::move(p)) {}
  std::function<void()> drawer() {
    return [this] {
      testing::in_window(ImVec2(1000, 60), [this] {
        comparison_selector(comparison, store, shown, std::nullopt, allowed, kNow);
      });
      show_comparison_window(comparison, store, kNow);
    };
  }
  // Clicks the n-th button of the selector row (0 = leftmost).
  void click_button(std::size_t n) {
    // Probes the row from left to right and notes a point wherever the hovered id changes to a new
    // non-zero one. Disabled buttons are counted as well, so an index means the position in the
    // row and not the n-th usable button.
    std::vector<ImVec2> seen;
    ImGuiID last = 0;
    for (float x = 8; x < 900; x += 4) {
      ui.mouse_to(ImVec2(x, 18));
      ui.frame(drawer());
      if (GImGui->HoveredId != 0 && GImGui->HoveredId != last) seen.push_back(ImVec2(x + 2, 18));
      last = GImGui->HoveredId;
    }
    // A failing ASSERT only leaves this helper, not the test that called it, so callers still
    // check the state they expect after the click.
    ASSERT_GT(seen.size(), n);
    ui.click(seen[n], drawer());
  }
};

// Index 0 is a different button at each stage: it selects, then is disabled for the player already
// selected, then compares once another player is shown.
TEST(ComparisonUi, SelectThenCompareFillsBothSlotsAndOpensTheWindow) {
  Selector page(full_player("FM27_STEAM", 1, 0x10000000));
  page.click_button(0);  // "Selecionar para comparar"
  ASSERT_TRUE(page.comparison.selected);
  EXPECT_FALSE(page.comparison.window_open);

  // The same player: "Selecionado para comparar" is there but disabled.
  page.click_button(0);
  EXPECT_TRUE(page.comparison.selected);
  EXPECT_FALSE(page.comparison.compared);

  page.shown = full_player("FM27_STEAM", 2, 0x10001000);
  page.click_button(0);  // "Comparar com o selecionado"
  ASSERT_TRUE(page.comparison.compared);
  EXPECT_TRUE(page.comparison.window_open);
  // Further frames draw the window with both slots filled, after the click that opened it.
  for (int i = 0; i < 3; ++i) page.ui.frame(page.drawer());  // the window draws its table

  // Back on the selected player's page, the first button is disabled again and the clear button is
  // next to it at index 1. Clearing from here also closes the window, unlike the window's own
  // clear button.
  page.shown = full_player("FM27_STEAM", 1, 0x10000000);
  page.click_button(1);  // "Limpar seleção" beside the disabled button
  EXPECT_FALSE(page.comparison.selected);
  EXPECT_FALSE(page.comparison.window_open);
}

TEST(ComparisonUi, NothingIsCopiedWhileSelectionIsNotAllowed) {
  Selector page(full_player("FM27_STEAM", 1, 0x10000000));
  page.allowed = false;
  // Clicks along the whole row, so the test does not depend on where the button lies or whether it
  // is drawn at all.
  for (float x = 8; x < 400; x += 8) page.ui.click(ImVec2(x, 18), page.drawer());
  EXPECT_FALSE(page.comparison.selected);
}

// Each build and theme goes through three stages: no player, one player and two players. Both
// players come from the same build, because a different one would be refused and the count of two
// at the end would fail.
TEST(ComparisonUi, TheWindowDrawsEveryStateAndRelease) {
  for (const char* build : {"FM24_STEAM", "FM26_STEAM", "FM27_STEAM", "FM27_GAMEPASS"}) {
    for (const auto theme : {ui::Theme::Dark, ui::Theme::Light}) {
      ui::headless::HeadlessUi headless(ImVec2(1000, 700), theme);
      shell::UiStore store;
      PlayerComparison comparison;
      // Set by hand, since copying only opens the window once the second slot is filled and the
      // empty state has to be drawn too.
      comparison.window_open = true;
      const auto draw = [&] {
        testing::in_window(ImVec2(1000, 40), [&] { comparison_button(comparison, store); });
        show_comparison_window(comparison, store, kNow);
      };
      headless.frame(draw);  // both slots empty
      profile_pages::build_comparison_snapshot(comparison, profile_pages::ComparisonSlot::Selected,
                                               full_player(build, 1, 0x10000000), std::nullopt,
                                               true, kNow);
      headless.frame(draw);
      // Only this copy carries a game date, so the window draws one player with a date beside one
      // without.
      profile_pages::build_comparison_snapshot(comparison, profile_pages::ComparisonSlot::Compared,
                                               full_player(build, 2, 0x10001000),
                                               fields::GameDate{10, 2027}, true, kNow);
      headless.frame(draw);
      headless.frame(draw);
      EXPECT_TRUE(comparison.window_open) << build;
      EXPECT_EQ(profile_pages::filled_slots(comparison), 2);
    }
  }
}

TEST(ComparisonUi, TheWindowOpensAtItsDefaultSizeAndItsButtonsAct) {
  ui::headless::HeadlessUi headless(ImVec2(1000, 700));
  shell::UiStore store;
  PlayerComparison comparison;
  // Filling both slots is what opens the window here, as no button is clicked for it.
  profile_pages::build_comparison_snapshot(comparison, profile_pages::ComparisonSlot::Selected,
                                           full_player("FM27_STEAM", 1, 0x10000000), std::nullopt,
                                           true, kNow);
  profile_pages::build_comparison_snapshot(comparison, profile_pages::ComparisonSlot::Compared,
                                           full_player("FM27_STEAM", 2, 0x10001000), std::nullopt,
                                           true, kNow);
  const auto draw = [&] { show_comparison_window(comparison, store, kNow); };
  // The window has to be drawn once before ImGui can find it by name.
  headless.frame(draw);
  ImGuiWindow* window = ImGui::FindWindowByName("Comparação de jogadores");
  ASSERT_NE(window, nullptr);
  // The same 720 by 636 that comparison_window_size gives for a viewport of 1000 by 700.
  EXPECT_FLOAT_EQ(window->Size.x, 720);
  EXPECT_FLOAT_EQ(window->Size.y, 636);

  // The first row of the window: "Limpar seleção", then "Trocar jogadores".
  std::vector<ImVec2> buttons;
  ImGuiID last = 0;
  // Measured from where the window's content starts, so the line still crosses the first row if
  // the title bar changes height.
  const float y = window->DC.CursorStartPos.y + 8;
  for (float x = window->Pos.x + 4; x < window->Pos.x + 400; x += 4) {
    headless.mouse_to(ImVec2(x, y));
    headless.frame(draw);
    if (GImGui->HoveredId != 0 && GImGui->HoveredId != last) buttons.push_back(ImVec2(x + 2, y));
    last = GImGui->HoveredId;
  }
  // Stops the test before buttons[1] is read when fewer than two were found.
  ASSERT_GE(buttons.size(), 2u);
  // The swap brings player 2 into Selected. The button positions are not searched again, so the
  // row must stay in place for the next click.
  headless.click(buttons[1], draw);
  EXPECT_EQ(comparison.selected->identity.uid, 2u);
  // Clears both slots in one click, whichever player is in Selected at that moment.
  headless.click(buttons[0], draw);
  EXPECT_EQ(profile_pages::filled_slots(comparison), 0);
  EXPECT_TRUE(comparison.window_open);  // the window's own clear keeps it open
}

}  // namespace
}  // namespace velquor::profile_pages_ui
