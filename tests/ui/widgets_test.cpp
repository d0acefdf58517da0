// The drag value, the ellipsis and the store ids, driven through a headless toolkit context.
#include <gtest/gtest.h>

#include <vector>

#include <imgui_internal.h>

#include "ui/headless_ui.hpp"
#include "ui/store_id.hpp"
#include "ui/widgets.hpp"

namespace velquor::ui {
namespace {

using headless::HeadlessUi;

// One drag value in a window, the way an editor uses it: the caller keeps the value and takes
// the edits the widget reports.
struct DragBench {
  HeadlessUi ui;
  DragSpec spec;
  double value = 10;
  std::vector<double> edits;
  ImVec2 min, max;
  bool other_clicked = false;

  DragBench() {
    spec.min = 1;
    spec.max = 20;
    spec.speed = 0.1;
    spec.width = 60;
  }

  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("bench");
    if (auto edit = drag_value("##value", value, spec)) {
      edits.push_back(*edit);
      value = *edit;
    }
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    other_clicked |= ImGui::Button("other", ImVec2(100, 30));
    ImGui::End();
  }
  void frame() {
    ui.frame([this] { draw(); });
  }
  ImVec2 middle() const { return headless::centre(min, max); }
};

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
  b.frame();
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
  b.frame();
  b.ui.click(b.middle(), [&] { b.draw(); });
  b.frame();
  ASSERT_TRUE(any_drag_value_active());
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
}

TEST(DragValueWidget, TypedTextIsCommittedOnceByEnter) {
  DragBench b;
  open_text_field(b);
  b.ui.type("15");  // the field opens with its text selected: typing replaces it
  b.frame();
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
  ImVec2 other(0, 0);
  b.ui.frame([&] {
    b.draw();
  });
  // The button sits below the field.
  other = ImVec2(b.middle().x + 20, b.max.y + 25);
  b.ui.click(other, [&] { b.draw(); });
  b.frame();
  EXPECT_EQ(b.edits, std::vector<double>{20});
  EXPECT_TRUE(b.other_clicked);
}

TEST(DragValueWidget, UnreadableTextEscapeAndAnUntouchedFieldChangeNothing) {
  {
    DragBench b;
    open_text_field(b);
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

TEST(DragValueWidget, OurFormatterShowsTheValueAndOurParserReadsTheTypedText) {
  DragBench b;
  b.spec.min = 0;
  b.spec.max = 1e9;
  b.spec.decimals = 0;
  b.spec.width = 120;
  b.spec.format = [](double v) { return "R$ " + std::to_string(static_cast<long long>(v)); };
  std::vector<std::string> seen;
  b.spec.parse = [&seen](std::string_view t) -> std::optional<double> {
    seen.emplace_back(t);
    if (t.starts_with("R$ ")) t.remove_prefix(3);
    if (t == "mil") return 1000.0;
    return std::nullopt;
  };
  open_text_field(b);
  EXPECT_STREQ(GImGui->InputTextState.InitialTextA.Data, "R$ 10");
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
  ui.frame([&] { draw(false, text); });
  EXPECT_LE(max.x - min.x, 120.0f);
  const float full = ImGui::CalcTextSize(text.c_str()).x;
  EXPECT_GT(full, 120.0f);
  ui.mouse_to(headless::centre(min, max));
  ui.frame([&] { draw(false, text); });
  ui.frame([&] { draw(false, text); });
  EXPECT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr);
  EXPECT_TRUE(ImGui::FindWindowByName("##Tooltip_00")->Active);

  const auto tooltip_active = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
  };
  for (bool always : {false, true}) {
    ui.mouse_to(ImVec2(1000, 700));
    ui.frame([&] { draw(always, "Curto"); });
    ui.mouse_to(headless::centre(min, max));
    ui.frame([&] { draw(always, "Curto"); });
    EXPECT_EQ(tooltip_active(), always);
  }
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
    ImGui::PushID(7);
    fixed_b = fixed_store_id("editing_allowed");
    scoped_b = scoped_store_id("selected_row");
    ImGui::PopID();
    ImGui::End();
  });
  EXPECT_EQ(fixed_a, fixed_b);
  EXPECT_NE(scoped_a, scoped_b);
  EXPECT_NE(fixed_store_id("editing_allowed"), fixed_store_id("list_keys"));
}

}  // namespace
}  // namespace velquor::ui
