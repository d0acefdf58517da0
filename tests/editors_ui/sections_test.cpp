// Field sections, the staff role section and the value rows, drawn headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_bench.hpp"
#include "editors_ui/field_editors.hpp"
#include "editors_ui/value_rows.hpp"

namespace velquor::editors_ui {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::FieldSection;
using fields::ValueKind;
using testing::EditorBench;

constexpr std::uint64_t kBase = 0x40000;

// The key also serves as the label, and max stays 0. The section decides which `field_section`
// call draws the field.
FieldDef def(std::string_view key, ValueKind kind, std::uint64_t offset,
             FieldSection section = FieldSection::General) {
  return FieldDef{FieldLocation::Own, kind, 0, offset, {}, key, key, fields::EntityKind::Player,
                  section};
}

TEST(FieldSectionWidget, ShowsEveryValueAndGivesNoEditWhileEditingIsNotAllowed) {
  const auto& schema = fields::fm27_schema();
  Bytes staff(0x200, 0);
  staff[0xD4] = 0x10;  // Reputação Local 10000
  staff[0xD5] = 0x27;
  EditorBench bench(
      [&](auto& out) {
        field_section(schema, bench.store, "Reputação", 1, FieldSection::Reputation, staff,
                      kBase, out);
      },
      false);
  // Editing is off from the first frame, yet the three values still take the hover, so a disabled
  // row can be found and then tried.
  const auto rows = bench.widgets_along({170, 0}, {170, 200});
  ASSERT_EQ(rows.size(), 3u);  // home, current and world reputation
  bench.type_into(rows[0], "5");
  bench.drag(rows[1], 80);
  EXPECT_TRUE(bench.edits.empty());
  EXPECT_EQ(staff[0xD4], 0x10);

  bench.allow_editing(true);
  // The same bench takes edits once the store allows them. The dot groups thousands: 9999 is
  // 0x270F, stored as 0F 27 in the word at 0xD8.
  bench.type_into(rows[2], "9.999");
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.edits[0].address, kBase + 0xD8);
  EXPECT_EQ(bench.edits[0].new_bytes, (Bytes{0x0F, 0x27}));
}

TEST(FieldSectionWidget, KindsWithoutAnEditorTakeNoRoom) {
  // The first four are in the General section but have kinds without an editor. The last has a
  // kind that can be edited but belongs to another section, so it must be left out as well.
  const std::vector<FieldDef> list{def("nome", ValueKind::Text, 0),
                                   def("ptr", ValueKind::Pointer, 8),
                                   def("price", ValueKind::TicketPrice, 16),
                                   def("role", ValueKind::RoleRating, 20),
                                   def("other", ValueKind::RawByte, 21, FieldSection::Mental)};
  fields::ReleaseSchema schema{};
  schema.player_fields = list;
  // All offsets lie inside these 32 bytes, so no row is missing for lack of data.
  Bytes image(32, 5);
  float general = 0, unknown = 0;
  EditorBench bench([&](auto& out) {
    float y = ImGui::GetCursorScreenPos().y;
    field_section(schema, bench.store, "Geral", 0, FieldSection::General, image, kBase, out);
    general = ImGui::GetCursorScreenPos().y - y;
    y = ImGui::GetCursorScreenPos().y;
    // No field of the list is in Traits, so this section's height is that of an empty one and
    // serves as the measure for the first.
    field_section(schema, bench.store, "Nada", 0, FieldSection::Traits, image, kBase, out);
    unknown = ImGui::GetCursorScreenPos().y - y;
  });
  EXPECT_EQ(general, unknown);  // the heading and the two spaces only
  // Without this, two sections that drew nothing would pass as equal.
  EXPECT_GT(general, 0);
  EXPECT_TRUE(bench.widgets_along({170, 0}, {170, 200}).empty());
}

TEST(FieldSectionWidget, ADayPickedInAnotherYearAppendsTheDayEditThenTheYearEdit) {
  const std::vector<FieldDef> list{def("p_rating", ValueKind::RawByte, 0),
                                   def("p_dob", ValueKind::Date, 4)};
  fields::ReleaseSchema schema{};
  schema.player_fields = list;
  // The rating is byte 0, the day word is at 4 and the year at 6. The 0xEE bytes belong to no
  // field.
  Bytes image{10, 0xEE, 0xEE, 0xEE, 60, 0, 0xE8, 0x07, 0xEE};  // 29/02/2024
  EditorBench bench([&](auto& out) {
    field_section(schema, bench.store, "Geral", 0, FieldSection::General, image, kBase, out);
  });
  // The rating's drag value, then the date's three and its calendar button.
  const auto widgets = bench.widgets_in(ImRect(0, 0, 600, 90), 4);
  ASSERT_EQ(widgets.size(), 5u);
  bench.click(widgets[4]);
  const auto popup = bench.open_popup();
  ASSERT_TRUE(popup);
  auto calendar = bench.widgets_in(*popup);
  ASSERT_EQ(calendar.size(), 35u);
  // Changing the year only turns the page: the edits counted at the end come from the picked day
  // alone. 2023 is no leap year, so the scan must now find 28 days.
  bench.click(calendar[0]);  // "Ano -": February 2023
  calendar = bench.widgets_in(*bench.open_popup());
  ASSERT_EQ(calendar.size(), 5u + 28u + 1u);
  // Index 5 is the 1st, so 5 + 14 is the 15th; 15 February is day 31 + 15 = 46.
  bench.click(calendar[5 + 14]);  // the 15th
  ASSERT_EQ(bench.edits.size(), 2u);
  EXPECT_EQ(bench.edits[0].address, kBase + 4);
  EXPECT_EQ(bench.edits[0].new_bytes, (Bytes{46, 0}));
  EXPECT_EQ(bench.edits[1].address, kBase + 6);
  EXPECT_EQ(bench.edits[1].new_bytes, (Bytes{0xE7, 0x07}));
  EXPECT_EQ(bench.edits[0].change->group, bench.edits[1].change->group);
  EXPECT_EQ(bench.edits[0].change->group->after, "15/02/2023");
}

TEST(RoleRatingSectionWidget, TwoSectionsOfOnePageDrawSideBySideWithoutWidgets) {
  const auto& schema = fields::fm27_schema();
  // One role of 15 is above zero, so the section that leaves out zeros has a single row to draw
  // next to the full one.
  Bytes roles(15, 0);
  roles[0] = 18;
  int drawn = 0;
  EditorBench bench([&](auto&) {
    role_rating_section(schema, bench.store, "Funções", roles, false);
    role_rating_section(schema, bench.store, "Funções (sem zeros)", roles, true);
    ++drawn;
  });
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(bench.widgets_along({60, 0}, {60, 600}, 4).empty());
}

TEST(ValueRows, LongTextsAreCutWithTheWholeTextOnHover) {
  const std::string long_label(60, 'L');
  const std::string long_value = std::string(400, 'v') + " fim";
  float value_x = 0, value_width = 0, wrapped_height = 0, wrapped_width = 0, line = 0;
  EditorBench bench([&](auto&) {
    // The ImGui item calls describe the item drawn last, so the value's rectangle must be read
    // before the next row is drawn.
    value_row(long_label, long_value);
    value_x = ImGui::GetItemRectMin().x;
    value_width = ImGui::GetItemRectSize().x;
    value_row_u32("Máximo", 4294967295u);
    // Two words of 60 letters don't fit into 320 points together, so the text has to wrap at a
    // space.
    wrapped_value_row("Idiomas", std::string(60, 'w') + " " + std::string(60, 'w') + " fim");
    wrapped_height = ImGui::GetItemRectSize().y;
    wrapped_width = ImGui::GetItemRectSize().x;
    line = ImGui::GetTextLineHeight();
  });
  EXPECT_EQ(value_x, 8.0f + 130.0f + 8.0f);  // the value starts after the label cell
  // The right edge must stay inside the window: 900 wide, less 8 of padding.
  EXPECT_LE(value_x + value_width, 900.0f - 8.0f);
  EXPECT_GT(wrapped_height, 1.5f * line);
  EXPECT_LE(wrapped_width, 320.0f);
  // x = 400 is well inside the cut value, which starts at 146.
  bench.ui.mouse_to(ImVec2(400, 17));
  bench.frames(2);
  // ImGui gives its first tooltip window this name, and the lookup finds nothing until a tooltip
  // has been drawn. The window outlives its tooltip, so the flags are checked too.
  const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->Active || tooltip->WasActive);
}

}  // namespace
}  // namespace velquor::editors_ui
