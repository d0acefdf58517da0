// The name slots drawn headless: loading, opening a picker, searching, choosing and clearing.
#include <gtest/gtest.h>

#include <memory>

#include "profile_ui/name_picker_ui.hpp"
#include "profile_ui/page_fixture.hpp"

namespace velquor::profile_ui {
namespace {

constexpr std::uint64_t kFirst = 0x2D8;
constexpr std::uint64_t kCommon = 0x2E8;
constexpr std::uint64_t kBase = 0x20000000;

struct Slots {
  ui::headless::HeadlessUi ui;
  shell::UiStore store;
  shell::NameRecords names;
  const fields::ReleaseSchema* schema = &fields::fm27_schema();
  Bytes record = Bytes(992, 0);
  std::vector<edit_history::PendingEdit> edits;

  Slots() { shell::store_editing_allowed(store, true); }
  void load() {
    auto list = std::make_shared<const std::vector<person::NameEntry>>(std::vector<person::NameEntry>{
        {"Ana", 0x7000, 3}, {"Anabela", 0x7100, 1}, {"Mariana", 0x7200, 9}, {"Rui", 0x7300, 2}});
    shell::fill_name_records(names, list);
  }
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(700, 500));
    ImGui::Begin("slots", nullptr, ImGuiWindowFlags_NoDecoration);
    auto got = show_name_slots(*schema, store, names, person::PLAYER_NAME_SLOTS, record, kBase);
    for (auto& e : got) edits.push_back(std::move(e));
    ImGui::End();
  }
  std::function<void()> drawer() {
    return [this] { draw(); };
  }
  // Interactive items along a row at height y, left to right.
  std::vector<ImVec2> items_at(float y) {
    std::vector<ImVec2> out;
    ImGuiID last = 0;
    for (float x = 4; x < 690; x += 3) {
      ui.mouse_to(ImVec2(x, y));
      ui.frame(drawer());
      const ImGuiID id = GImGui->HoveredId;
      if (id != 0 && id != last) out.push_back(ImVec2(x, y));
      last = id;
    }
    return out;
  }
  // The first row under `from` holding an interactive item.
  // `skip`: an item to pass over (the one a scan starts in).
  std::optional<float> next_row(float from, float x, ImGuiID skip = 0) {
    for (float y = from; y < 490; y += 2) {
      ui.mouse_to(ImVec2(x, y));
      ui.frame(drawer());
      if (GImGui->HoveredId != 0 && GImGui->HoveredId != skip) return y;
    }
    return std::nullopt;
  }
};

TEST(NameSlots, TheLoadButtonAsksForTheNamesOnce) {
  Slots s;
  s.ui.frame(s.drawer());
  const auto row = s.next_row(10, 30);
  ASSERT_TRUE(row);
  s.ui.click(ImVec2(30, *row), s.drawer());
  EXPECT_TRUE(s.names.requested);
  // A failed load shows its text and keeps the button.
  s.names.requested = false;
  s.names.error = "sem memória";
  s.ui.frame(s.drawer());
  EXPECT_TRUE(s.next_row(10, 30));
  EXPECT_TRUE(s.edits.empty());
}

TEST(NameSlots, NotShownWithoutNameRecordsInTheRelease) {
  for (const fields::ReleaseSchema* schema : {&fields::fm24_schema(), &fields::fm26_schema()}) {
    Slots s;
    s.schema = schema;
    s.ui.frame(s.drawer());
    EXPECT_FALSE(s.next_row(4, 30)) << "no heading, no button";
  }
}

TEST(NameSlots, SearchingAndChoosingWritesTheSlotPointer) {
  Slots s;
  s.load();
  store_le(s.record.data() + kFirst, std::uint64_t{0x7300});
  s.ui.frame(s.drawer());
  // First slot row: the picker button is its first interactive item.
  const auto row = s.next_row(10, 200);
  ASSERT_TRUE(row);
  s.ui.frame(s.drawer());
  const auto items = s.items_at(*row);
  ASSERT_FALSE(items.empty());
  s.ui.click(items.front(), s.drawer());
  ASSERT_TRUE(s.names.open_picker);
  // The query field takes the keyboard in the next frame; type and let the matches appear.
  s.ui.frame(s.drawer());
  s.ui.type("ana");
  s.ui.frame(s.drawer());
  s.ui.frame(s.drawer());
  EXPECT_EQ(s.names.picker_text, "ana");
  // Matches follow the query field: Ana, Anabela, Mariana.
  const auto field = s.next_row(*row + 10, 100);
  ASSERT_TRUE(field);
  const ImGuiID field_id = GImGui->HoveredId;
  const auto first_match = s.next_row(*field, 100, field_id);
  ASSERT_TRUE(first_match);
  s.ui.click(ImVec2(100, *first_match), s.drawer());
  ASSERT_EQ(s.edits.size(), 1u);
  EXPECT_EQ(s.edits[0].address, kBase + kFirst);
  EXPECT_EQ(s.edits[0].text, "Primeiro nome: Rui → Ana");
  EXPECT_EQ(load_le<std::uint64_t>(s.edits[0].new_bytes, 0), 0x7000u);
  EXPECT_EQ(load_le<std::uint64_t>(s.record, kFirst), 0x7000u);
  EXPECT_FALSE(s.names.open_picker) << "a choice closes the picker";
}

TEST(NameSlots, LimparRemovesThePopularNameOnly) {
  Slots s;
  s.load();
  store_le(s.record.data() + kFirst, std::uint64_t{0x7000});
  store_le(s.record.data() + kCommon, std::uint64_t{0x7200});
  s.ui.frame(s.drawer());
  // Walk the slot rows: the first and last names have one button, the popular name two.
  std::vector<std::size_t> counts;
  float y = 10;
  std::optional<float> row;
  std::vector<ImVec2> popular;
  while ((row = s.next_row(y, 200))) {
    auto items = s.items_at(*row);
    counts.push_back(items.size());
    if (counts.size() == 3) popular = items;
    y = *row + 20;
  }
  ASSERT_EQ(counts, (std::vector<std::size_t>{1, 1, 2}));
  s.ui.click(popular.back(), s.drawer());
  ASSERT_EQ(s.edits.size(), 1u);
  EXPECT_EQ(s.edits[0].address, kBase + kCommon);
  EXPECT_EQ(s.edits[0].new_bytes, Bytes(8, 0));
  EXPECT_EQ(s.edits[0].text, "Nome popular: Mariana → —");
}

}  // namespace
}  // namespace velquor::profile_ui
