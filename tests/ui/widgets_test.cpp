// The drag value, the ellipsis and the store ids, driven through a headless toolkit context.
#include "ui/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "ui/headless_ui.hpp"
#include "ui/input.hpp"
#include "ui/pacing.hpp"
#include "ui/store_id.hpp"

namespace velquor::ui {
namespace {

using headless::HeadlessUi;

// One drag value in a window, the way an editor uses it: the caller keeps the value and takes
// the edits the widget reports.
struct DragBench {
  // Every bench owns its context, so focus, active items and style start afresh in each test.
  HeadlessUi ui;
  DragSettings settings;
  double value = 10;
  // Each edit the widget reported, in order, so that a test can tell one commit from a repeated
  // one.
  std::vector<double> edits;
  // The field's rectangle as last drawn. It is empty before the first frame and keeps its old
  // value while the field is hidden.
  ImVec2 min, max;
  bool other_clicked = false;
  bool show_field = true;

  DragBench() {
    settings.min = 1;
    settings.max = 20;
    settings.speed = 0.1;
    settings.width = 60;
  }

  // One frame's content: the field, or a spacer in its place, with a button below it that can take
  // the focus away.
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("bench");
    if (show_field) {
      if (auto edit = drag_value("##value", value, settings)) {
        edits.push_back(*edit);
        value = *edit;
      }
      // The toolkit reports the rectangle of the item submitted last, so it has to be read before
      // the button is added.
      min = ImGui::GetItemRectMin();
      max = ImGui::GetItemRectMax();
    } else {
      // Keeps the button where it was. A button counts as clicked when the mouse is released over
      // it, so it must not move up between press and release.
      ImGui::Dummy(ImVec2(settings.width, max.y - min.y));
    }
    // Accumulates over frames, because a click is reported in one frame only.
    other_clicked |= ImGui::Button("other", ImVec2(100, 30));
    ImGui::End();
  }
  void frame() {
    ui.frame([this] { draw(); });
  }
  ImVec2 middle() const { return headless::centre(min, max); }
};

// Hovering, pressing, moving and releasing each get a frame of their own, since the toolkit takes
// in input at the start of a frame.
TEST(DragValueWidget, ADragShowsLiveAndGivesOneEditWhenReleased) {
  DragBench b;
  b.frame();
  b.ui.mouse_to(b.middle());
  b.frame();
  b.ui.mouse_down();
  b.frame();
  for (int i = 1; i <= 10; ++i) {
    b.ui.mouse_to(ImVec2(b.middle().x + 8.0f * static_cast<float>(i), b.middle().y));
    b.frame();
    EXPECT_TRUE(b.edits.empty()) << "no edit while the drag lasts, frame " << i;
    EXPECT_TRUE(any_drag_value_active());
  }
  EXPECT_EQ(b.value, 10);  // the caller's value waits for the end of the drag
  b.ui.mouse_down(false);
  b.frame();
  // The second frame after the release would reveal an edit that is reported twice.
  b.frame();
  // Fatal on failure, as the following lines index the first edit.
  ASSERT_EQ(b.edits.size(), 1u);
  EXPECT_GT(b.edits[0], 10);
  EXPECT_LE(b.edits[0], 20);
  EXPECT_EQ(b.edits[0], std::round(b.edits[0]));  // whole numbers
  EXPECT_FALSE(any_drag_value_active());
}

TEST(DragValueWidget, ADragThatEndsWhereItBeganIsNoEdit) {
  DragBench b;
  b.value = 20;  // at the top of the range: dragging right changes nothing
  b.frame();
  b.ui.mouse_to(b.middle());
  b.frame();
  b.ui.mouse_down();
  b.frame();
  for (int i = 1; i <= 5; ++i) {
    b.ui.mouse_to(ImVec2(b.middle().x + 20.0f * static_cast<float>(i), b.middle().y));
    b.frame();
  }
  b.ui.mouse_down(false);
  b.frame();
  EXPECT_TRUE(b.edits.empty());
}

// Opens the text field with a click that does not move.
void open_text_field(DragBench& b) {
  // The first frame gives the field a rectangle; before it, middle() would be the corner of the
  // display.
  b.frame();
  b.ui.click(b.middle(), [&] { b.draw(); });
  b.frame();
  // A fatal failure here leaves only this helper, not the test that called it.
  ASSERT_TRUE(any_drag_value_active());
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
}

TEST(DragValueWidget, TypedTextIsCommittedOnceByEnter) {
  DragBench b;
  open_text_field(b);
  b.ui.type("15");  // the field opens with its text selected: typing replaces it
  b.frame();
  // Neither frame may report an edit: typed text stays in the field until something commits it.
  b.frame();
  EXPECT_TRUE(b.edits.empty());
  b.ui.key(ImGuiKey_Enter);
  b.frame();
  b.frame();
  EXPECT_EQ(b.edits, std::vector<double>{15});
  EXPECT_FALSE(any_drag_value_active());
}

TEST(DragValueWidget, TypedTextIsCommittedWhenTheFieldLosesTheKeyboard) {
  DragBench b;
  open_text_field(b);
  b.ui.type("99");  // beyond the range: held at 20
  b.frame();
  // A press on the button below takes the keyboard; from then on the field is not drawn (as a
  // menu closes on that click), so the text must be committed in the frame of the press.
  b.ui.mouse_to(ImVec2(b.middle().x + 20, b.max.y + 25));
  // The pointer is 25 points below the field, inside the 30-point button that starts one item
  // spacing under it.
  b.ui.mouse_down();
  b.frame();
  // Set only after the frame of the press, the last one in which the field can still report its
  // text.
  b.show_field = false;
  b.ui.mouse_down(false);
  b.frame();
  EXPECT_EQ(b.edits, std::vector<double>{20});
  EXPECT_TRUE(b.other_clicked);
  EXPECT_FALSE(any_drag_value_active());
}

TEST(DragValueWidget, UnreadableTextEscapeAndAnUntouchedFieldChangeNothing) {
  {
    DragBench b;
    open_text_field(b);
    // Letters cannot be read as a number, so Enter closes the field without an edit.
    b.ui.type("doze");
    b.frame();
    b.ui.key(ImGuiKey_Enter);
    b.frame();
    b.frame();
    EXPECT_TRUE(b.edits.empty());
    EXPECT_EQ(b.value, 10);
  }
  {
    DragBench b;
    open_text_field(b);
    // 3 is a valid value within the range, so it is Escape alone that discards it.
    b.ui.type("3");
    b.frame();
    b.ui.key(ImGuiKey_Escape);
    b.frame();
    b.frame();
    EXPECT_TRUE(b.edits.empty());
    EXPECT_FALSE(any_drag_value_active());
  }
  {
    DragBench b;
    b.value = 10.4;  // shown as 10; Enter on the untouched text must not write 10
    open_text_field(b);
    b.ui.key(ImGuiKey_Enter);
    b.frame();
    b.frame();
    EXPECT_TRUE(b.edits.empty());
  }
}

// Formatter and parser are replaced as a pair: the field opens with the formatter's text, and the
// parser gets whatever the user has made of it.
TEST(DragValueWidget, OurFormatterShowsTheValueAndOurParserReadsTheTypedText) {
  DragBench b;
  b.settings.min = 0;
  b.settings.max = 1e9;
  b.settings.decimals = 0;
  b.settings.width = 120;
  b.settings.format = [](double v) { return "R$ " + std::to_string(static_cast<long long>(v)); };
  std::vector<std::string> seen;
  b.settings.parse = [&seen](std::string_view t) -> std::optional<double> {
    // Records every text handed over, which lets the test check that the parser runs once, on the
    // committed text and not on each keystroke.
    seen.emplace_back(t);
    if (t.starts_with("R$ ")) t.remove_prefix(3);
    if (t == "mil") return 1000.0;
    return std::nullopt;
  };
  open_text_field(b);
  // The text the field held when it opened, read from the toolkit's internal state.
  EXPECT_STREQ(GImGui->InputTextState.InitialTextA.Data, "R$ 10");
  // Drops the selection and puts the cursor at the end, so that each Backspace removes one
  // character: "R$ 10" becomes "R$ ", and typing then makes it "R$ mil".
  b.ui.key(ImGuiKey_End);
  b.frame();
  for (int i = 0; i < 2; ++i) {
    b.ui.key(ImGuiKey_Backspace);
    b.frame();
    b.frame();  // released, so the next press is a new one
  }
  b.ui.type("mil");
  b.frame();
  b.ui.key(ImGuiKey_Enter);
  b.frame();
  EXPECT_EQ(b.edits, std::vector<double>{1000});
  EXPECT_EQ(seen, std::vector<std::string>{"R$ mil"});
}

TEST(DragValueWidget, TheBoxGrowsToATextWiderThanItsWidthAndOnlyThen) {
  DragBench b;
  b.settings.min = 0;
  b.settings.max = 1e12;
  b.settings.width = 90;
  const std::string long_text = "R$ 145.501.240.512,08";
  // Chooses the text by the value: the starting 10 gives the short one, which fits in 90 points,
  // and any value above 100 the long one.
  b.settings.format = [&](double v) { return v > 100 ? long_text : std::string("R$ 5"); };
  const float padding = ImGui::GetStyle().FramePadding.x;
  b.frame();
  EXPECT_FLOAT_EQ(b.max.x - b.min.x, 90.0f);
  b.value = 145'501'240'512.08;
  b.frame();
  // The box must hold the text and the frame padding on both sides of it.
  EXPECT_GE(b.max.x - b.min.x, ImGui::CalcTextSize(long_text.c_str()).x + 2 * padding);
  EXPECT_GT(b.max.x - b.min.x, 90.0f);
}

TEST(TruncatedText, ALongTextIsCutToItsWidthAndShowsItsWholeTextOnHover) {
  HeadlessUi ui;
  const std::string text = "Clube de Regatas Vasco da Gama — Rio de Janeiro";
  ImVec2 min, max;
  const auto draw = [&](bool hover_always, std::string_view shown) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("cut");
    truncated_text(shown, 120, hover_always);
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    ImGui::End();
  };
  // Drawn once before the mouse moves, because the rectangle to point at comes from this frame.
  ui.frame([&] { draw(false, text); });
  EXPECT_LE(max.x - min.x, 120.0f);
  const float full = ImGui::CalcTextSize(text.c_str()).x;
  EXPECT_GT(full, 120.0f);
  ui.mouse_to(headless::centre(min, max));
  ui.frame([&] { draw(false, text); });
  ui.frame([&] { draw(false, text); });
  // The toolkit's internal name for its first tooltip window. The window can still be found after
  // the tooltip has gone, so Active has to be tested as well.
  EXPECT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr);
  EXPECT_TRUE(ImGui::FindWindowByName("##Tooltip_00")->Active);

  const auto tooltip_active = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
  };
  // "Curto" fits in 120 points and is not cut, so only the hover_always argument can bring up a
  // tooltip.
  for (bool always : {false, true}) {
    // Moving away for a frame lets the previous tooltip go inactive and gives the short text's
    // rectangle before the mouse is aimed at it.
    ui.mouse_to(ImVec2(1000, 700));
    ui.frame([&] { draw(always, "Curto"); });
    ui.mouse_to(headless::centre(min, max));
    ui.frame([&] { draw(always, "Curto"); });
    EXPECT_EQ(tooltip_active(), always);
  }
}

TEST(InputSnapshot, CtrlZCountsOnlyWithCtrlHeldAndATextFieldIsSeenHoldingTheKeyboard) {
  DragBench b;
  b.frame();
  InputSnapshot seen;
  const auto frame = [&] {
    b.ui.frame([&] {
      // Taken inside the frame, before the widgets are drawn.
      seen = read_input_snapshot();
      b.draw();
    });
  };
  b.ui.key(ImGuiKey_Z);
  frame();
  EXPECT_FALSE(seen.ctrl_z);
  // A frame in between, so that the second Z counts as a new press.
  frame();
  b.ui.ctrl(true);
  b.ui.key(ImGuiKey_Z);
  frame();
  EXPECT_TRUE(seen.ctrl_z);
  frame();  // still held: not pressed again
  EXPECT_FALSE(seen.ctrl_z);
  b.ui.ctrl(false);
  EXPECT_FALSE(seen.wants_text_input);
  open_text_field(b);
  // The helper draws through the bench directly and leaves the snapshot as it was; this frame
  // takes a new one.
  frame();
  EXPECT_TRUE(seen.wants_text_input);
}

TEST(Spinner, AsksForFramesWhileItIsShown) {
  HeadlessUi ui;
  // Taking the requests also clears them, so anything left by an earlier test cannot pass for the
  // spinner's.
  take_pacing_requests();
  ui.frame([] {
    ImGui::Begin("busy");
    spinner();
    ImGui::End();
  });
  EXPECT_TRUE(take_pacing_requests().animate);
  ui.frame([] {
    ImGui::Begin("busy");
    ImGui::End();
  });
  EXPECT_FALSE(take_pacing_requests().animate);
}

TEST(WrapRowWidget, ItemsMoveToANewLineInsteadOfPassingTheRightEdge) {
  HeadlessUi ui;
  std::vector<ImVec2> mins, maxs;
  float right = 0;
  const auto draw = [&] {
    // The content is drawn twice; without clearing, ten rectangles would be collected instead of
    // the last frame's five.
    mins.clear();
    maxs.clear();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 300));
    ImGui::Begin("row");
    // Measured before the first item, while the cursor is still at the left edge of the content.
    right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    WrapRow row;
    for (int i = 0; i < 5; ++i) {
      row.item(90);
      ImGui::Button(("item " + std::to_string(i)).c_str(), ImVec2(90, 22));
      mins.push_back(ImGui::GetItemRectMin());
      maxs.push_back(ImGui::GetItemRectMax());
    }
    ImGui::End();
  };
  ui.frame(draw);
  ui.frame(draw);
  ASSERT_EQ(mins.size(), 5u);
  int lines = 1;
  for (std::size_t i = 0; i < mins.size(); ++i) {
    EXPECT_LE(maxs[i].x, right) << "item " << i;
    // A larger y than the previous item's starts a new line. With the stock spacing of 8, three
    // items need 3 x 90 + 2 x 8 = 286 points, so the five fall into lines of 2, 2 and 1.
    if (i > 0 && mins[i].y > mins[i - 1].y) ++lines;
    if (i > 0 && mins[i].y == mins[i - 1].y) {
      EXPECT_GT(mins[i].x, maxs[i - 1].x);
    }
  }
  // 284 points of width take two 90-point items and their spacing, not three.
  EXPECT_EQ(lines, 3);
}

TEST(StoreId, FixedIdsAreTheSameInEveryScopeScopedOnesDiffer) {
  HeadlessUi ui;
  std::uint32_t fixed_a = 0, fixed_b = 0, scoped_a = 0, scoped_b = 0;
  ui.frame([&] {
    ImGui::Begin("a");
    fixed_a = fixed_store_id("editing_allowed");
    scoped_a = scoped_store_id("selected_row");
    ImGui::End();
    ImGui::Begin("b");
    // Adds a second difference in scope beside the window: the fixed id must ignore both, while
    // the scoped one must change.
    ImGui::PushID(7);
    fixed_b = fixed_store_id("editing_allowed");
    scoped_b = scoped_store_id("selected_row");
    ImGui::PopID();
    ImGui::End();
  });
  EXPECT_EQ(fixed_a, fixed_b);
  EXPECT_NE(scoped_a, scoped_b);
  // Asked for after the frame has ended, with no window open: a fixed id depends on its name
  // alone.
  EXPECT_NE(fixed_store_id("editing_allowed"), fixed_store_id("list_keys"));
}

}  // namespace
}  // namespace velquor::ui
