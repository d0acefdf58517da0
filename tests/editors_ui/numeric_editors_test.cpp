// The rating, ability, number, money, choice and optional-byte editors under the pointer and the
// keyboard: one edit per gesture, byte for byte, and none while editing is not allowed.
#include <gtest/gtest.h>

#include <vector>

#include "editor_bench.hpp"
#include "editors_ui/field_editors.hpp"
#include "money/money.hpp"

namespace velquor::editors_ui {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ValueKind;
using testing::EditorBench;

// Address given to the first byte of each image; an edit's expected address is this plus the
// field's offset.
constexpr std::uint64_t kBase = 0x7f00001000;

FieldDef field(ValueKind kind, std::uint64_t offset, std::string_view label = "Finalização",
               std::uint16_t max = 0, std::string_view key = "p_x") {
  return FieldDef{FieldLocation::Own, kind, max, offset, {}, key, label,
                  fields::EntityKind::Player, fields::FieldSection::Technical};
}

// An editor gives no edit on most frames, so the bodies can pass on its result without a check of
// their own.
void add(std::vector<edit_history::PendingEdit>& out, std::optional<edit_history::PendingEdit> e) {
  if (e) out.push_back(std::move(*e));
}

TEST(RatingEditorWidget, ADragGivesOneEditWhenItEndsAndTheImageFollows) {
  // The neighbours 0xAA and 0xBB show whether the editor writes beyond its one byte.
  Bytes image{0xAA, 10, 0xBB};
  const FieldDef def = field(ValueKind::RawByte, 1);
  // The body uses `bench` while it is still being constructed. That works because the store is a
  // member, built before the constructor's body draws the first frame.
  EditorBench bench([&](auto& out) { add(out, rating_editor(bench.store, def, image, kBase)); });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);
  bench.ui.mouse_to(widgets[0]);
  bench.frame();
  bench.ui.mouse_down(true);
  bench.frame();
  // The drag is spelled out, 8 moves of 6 points, because `drag` would release the button before
  // the state in mid-drag could be checked.
  for (int i = 1; i <= 8; ++i) {
    bench.ui.mouse_to(ImVec2(widgets[0].x + 6.0f * static_cast<float>(i), widgets[0].y));
    bench.frame();
  }
  EXPECT_TRUE(bench.edits.empty()) << "no edit while the drag lasts";
  EXPECT_EQ(image[1], 10);
  bench.ui.mouse_down(false);
  bench.frames(3);
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.frames_with_edits, 1);
  const auto& edit = bench.edits[0];
  EXPECT_EQ(edit.old_bytes, Bytes{10});
  ASSERT_EQ(edit.new_bytes.size(), 1u);
  EXPECT_GT(edit.new_bytes[0], 10);
  // How far 48 points take the value is left open: 11 to 20 passes. The image must then hold the
  // same byte as the edit.
  EXPECT_LE(edit.new_bytes[0], 20);
  EXPECT_EQ(image, (Bytes{0xAA, edit.new_bytes[0], 0xBB}));
  EXPECT_EQ(edit.address, kBase + 1);
}

TEST(RatingEditorWidget, TypedValuesAreHeldInRangeAndBadTextChangesNothing) {
  Bytes image{0};
  const FieldDef def = field(ValueKind::ScaledByte, 0);
  EditorBench bench([&](auto& out) { add(out, rating_editor(bench.store, def, image, kBase)); });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);
  bench.type_into(widgets[0], "abc");
  EXPECT_TRUE(bench.edits.empty());
  EXPECT_EQ(image, Bytes{0});
  bench.type_into(widgets[0], "2");  // byte 0 shows 1; 2 is stored as 8
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.edits[0].old_bytes, Bytes{0});
  EXPECT_EQ(bench.edits[0].new_bytes, Bytes{8});
  // The text names the old value by its byte, 0, although the widget shows it as 1.
  EXPECT_EQ(bench.edits[0].text, "Finalização: 0 → 2");
  bench.type_into(widgets[0], "99");
  ASSERT_EQ(bench.edits.size(), 2u);
  // The typed number is a rating, not a byte: 99 is first held at the highest rating, and that one
  // is stored as 98.
  EXPECT_EQ(bench.edits[1].new_bytes, Bytes{98});
}

TEST(RatingEditorWidget, NothingReactsWhileEditingIsNotAllowed) {
  Bytes image{10};
  const FieldDef def = field(ValueKind::RawByte, 0);
  EditorBench bench([&](auto& out) { add(out, rating_editor(bench.store, def, image, kBase)); });
  // The position is taken while editing is allowed and used again below, as the layout doesn't
  // change when editing stops.
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);
  bench.allow_editing(false);
  bench.drag(widgets[0], 60);
  bench.type_into(widgets[0], "15");
  EXPECT_TRUE(bench.edits.empty());
  EXPECT_EQ(image, Bytes{10});
  // A disabled enclosing region counts the same.
  bench.allow_editing(true);
  // This bench has a store of its own in which editing is allowed, so the disabled region alone
  // must block the input. The body draws the same editor first in the window, so the position
  // found in `bench` fits here too.
  EditorBench region([&](auto& out) {
    ImGui::BeginDisabled(true);
    add(out, rating_editor(region.store, def, image, kBase));
    ImGui::EndDisabled();
  });
  region.type_into(widgets[0], "15");
  EXPECT_TRUE(region.edits.empty());
  EXPECT_EQ(image, Bytes{10});
}

// Editing may stop while a drag is under way (the connection drops, or the page disables the
// region): the drag's end then changes nothing.
TEST(RatingEditorWidget, ADragThatEndsAfterEditingStoppedGivesNoEdit) {
  for (const bool by_region : {false, true}) {
    SCOPED_TRACE(by_region ? "region disabled" : "editing not allowed");
    Bytes image{10};
    const FieldDef def = field(ValueKind::RawByte, 0);
    // Declared before the bench, whose constructor already draws a frame that reads it.
    bool region_disabled = false;
    EditorBench bench([&](auto& out) {
      ImGui::BeginDisabled(region_disabled);
      add(out, rating_editor(bench.store, def, image, kBase));
      ImGui::EndDisabled();
    });
    const auto widgets = bench.widgets_on_first_row();
    ASSERT_EQ(widgets.size(), 1u);
    bench.ui.mouse_to(widgets[0]);
    bench.frame();
    bench.ui.mouse_down(true);
    bench.frame();
    for (int i = 1; i <= 8; ++i) {
      bench.ui.mouse_to(ImVec2(widgets[0].x + 6.0f * static_cast<float>(i), widgets[0].y));
      bench.frame();
    }
    // Editing stops while the button is still down and the value has been dragged 48 points. The
    // frame that sees the release is also the first one drawn without editing, so the editor has
    // to drop the pending value instead of storing it.
    if (by_region) {
      region_disabled = true;
    } else {
      bench.allow_editing(false);
    }
    bench.ui.mouse_down(false);
    bench.frames(3);
    EXPECT_TRUE(bench.edits.empty());
    EXPECT_EQ(image, Bytes{10});
  }
}

TEST(RatingEditorWidget, ReadOnlyAndAbsentFieldsOfferNoWidget) {
  // Three reasons for having no widget: 103 is a byte the scaled editor shows read-only, `absent`
  // has no location, and `outside` has offset 2 in an image of two bytes.
  Bytes image{0, 103};
  const FieldDef raw = field(ValueKind::ScaledByte, 1);
  FieldDef absent = field(ValueKind::RawByte, 0);
  absent.location = FieldLocation::Absent;
  const FieldDef outside = field(ValueKind::RawByte, 2);
  EditorBench bench([&](auto& out) {
    add(out, rating_editor(bench.store, raw, image, kBase));
    add(out, rating_editor(bench.store, absent, image, kBase));
    add(out, rating_editor(bench.store, outside, image, kBase));
    add(out, rating_cell(bench.store, raw, image, kBase, true));
  });
  // The editors stand below each other, so the scans run down the window at two x positions rather
  // than along the first row.
  EXPECT_TRUE(bench.widgets_along({0, 0}, {0, 200}).empty());
  EXPECT_TRUE(bench.widgets_along({160, 0}, {160, 200}).empty());
  EXPECT_TRUE(bench.edits.empty());
}

TEST(AbilityPairWidget, AReadOnlyAbilityLeavesTheOtherEditable) {
  // 201 is one above the 200 at which abilities are held, so CA is shown but can't be edited. PA,
  // in the next word, is not affected by that.
  Bytes image{201, 0, 150, 0};
  const FieldDef ca = field(ValueKind::U16, 0, "Capacidade Atual (CA)");
  const FieldDef pa = field(ValueKind::U16, 2, "Capacidade Potencial (CP)");
  EditorBench bench([&](auto& out) {
    for (auto& e : byte_pair_editor(bench.store, image, ca, pa, kBase)) out.push_back(e);
  });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);  // only PA's drag value
  bench.type_into(widgets[0], "199");
  ASSERT_EQ(bench.edits.size(), 1u);
  // The field is a 16-bit word, yet the edit covers just its low byte, at kBase + 2. The text says
  // PA whatever label the definition has.
  EXPECT_EQ(bench.edits[0].old_bytes, Bytes{150});
  EXPECT_EQ(bench.edits[0].new_bytes, Bytes{199});
  EXPECT_EQ(bench.edits[0].text, "PA: 150 → 199");
  EXPECT_EQ(bench.edits[0].address, kBase + 2);
  EXPECT_EQ(image, (Bytes{201, 0, 199, 0}));
}

TEST(AbilityPairWidget, BothAbilitiesEditInOrder) {
  Bytes image{100, 0, 150, 0};
  const FieldDef ca = field(ValueKind::U16, 0);
  const FieldDef pa = field(ValueKind::BoundedU16, 2, "PA", 200);
  EditorBench bench([&](auto& out) {
    for (auto& e : byte_pair_editor(bench.store, image, ca, pa, kBase)) out.push_back(e);
  });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 2u);
  // CA's definition has max 0 and PA's has 200, but CA is held at 200 as well: this limit comes
  // from the editor, not from the definition.
  bench.type_into(widgets[0], "250");  // held at 200
  bench.type_into(widgets[1], "5");
  ASSERT_EQ(bench.edits.size(), 2u);
  EXPECT_EQ(bench.edits[0].text, "CA: 100 → 200");
  EXPECT_EQ(bench.edits[1].text, "PA: 150 → 5");
  EXPECT_EQ(image, (Bytes{200, 0, 5, 0}));
}

TEST(NumberEditorWidgets, GroupedTextsReadBothWays) {
  Bytes image{0x10, 0x27, 9};  // 10000, then a byte of max 19
  const FieldDef rep = field(ValueKind::BoundedU16, 0, "Reputação", 10000);
  const FieldDef skin = field(ValueKind::RawByte, 2, "Cor da Pele");
  EditorBench bench([&](auto& out) {
    // The limits are arguments of the editors: 10000 for the word and 19 for the byte.
    add(out, u16_editor(bench.store, rep, image, 10000, kBase));
    add(out, u8_max_editor(bench.store, skin, image, 19, kBase));
  });
  const auto widgets = bench.widgets_along({170, 0}, {170, 80});
  ASSERT_EQ(widgets.size(), 2u);
  bench.type_into(widgets[0], "1.500");  // dots group thousands
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.edits[0].old_bytes, (Bytes{0x10, 0x27}));
  // 1500 is 0x05DC, stored low byte first. A word edit carries both bytes, unlike the edits of the
  // ability pair.
  EXPECT_EQ(bench.edits[0].new_bytes, (Bytes{0xDC, 0x05}));
  EXPECT_EQ(bench.edits[0].text, "Reputação: 10000 → 1500");
  bench.type_into(widgets[0], "1,500");  // a decimal comma: 1.5, taken to 2
  ASSERT_EQ(bench.edits.size(), 2u);
  EXPECT_EQ(bench.edits[1].new_bytes, (Bytes{0x02, 0x00}));
  // 25 is above the limit and becomes 19.
  bench.type_into(widgets[1], "25");
  ASSERT_EQ(bench.edits.size(), 3u);
  EXPECT_EQ(bench.edits[2].old_bytes, Bytes{9});
  EXPECT_EQ(bench.edits[2].new_bytes, Bytes{19});
  EXPECT_EQ(image, (Bytes{0x02, 0x00, 19}));
}

TEST(MoneyEditorWidgets, TypedAmountsInTheDisplayCurrency) {
  // The display currency is global, so the end of the test sets pounds again for the tests that
  // follow. Stored amounts stay in pounds; the rate of 5 applies to what is shown and typed.
  money::set_display_currency(money::Currency::Brl, 5.0);
  Bytes image{0xE8, 0x03, 0, 0};  // £1000
  const FieldDef wage = field(ValueKind::U32, 0, "Salário (semanal)");
  std::int32_t value = 2000;
  EditorBench bench([&](auto& out) {
    add(out, u32_money_editor(bench.store, wage, image, kBase));
    // The last argument allows the unset value, which is stored as -1. The amount is a plain
    // integer outside the image, so its address is passed in whole.
    add(out, i32_money_editor(bench.store, "Valor", value, kBase + 0x40, true));
  });
  const auto widgets = bench.widgets_along({190, 0}, {190, 80});
  ASSERT_EQ(widgets.size(), 2u);
  bench.type_into(widgets[0], "R$ 5.000");  // 1000 pounds at 5 reais: what it showed, no edit
  EXPECT_TRUE(bench.edits.empty());
  bench.type_into(widgets[0], "R$ 10.000");
  ASSERT_EQ(bench.edits.size(), 1u);
  // 10000 reais / 5 = 2000 pounds, which is 0x07D0. The edit's text keeps the stored pounds, while
  // its change shows the display currency with the weekly suffix.
  EXPECT_EQ(bench.edits[0].new_bytes, (Bytes{0xD0, 0x07, 0, 0}));  // 2000 pounds
  EXPECT_EQ(bench.edits[0].text, "Salário (semanal): 1000 → 2000");
  EXPECT_EQ(bench.edits[0].change->after, "R$ 10.000/semana");
  // An emptied field with unset allowed: -1.
  bench.click(widgets[1]);
  // The click opens the field with its whole text selected, so one Backspace empties it.
  bench.ui.key(ImGuiKey_Backspace);
  bench.frames(2);
  bench.ui.key(ImGuiKey_Enter);
  bench.frames(2);
  ASSERT_EQ(bench.edits.size(), 2u);
  EXPECT_EQ(bench.edits[1].old_bytes, (Bytes{0xD0, 0x07, 0, 0}));
  // -1 in 32 bits is four FF bytes.
  EXPECT_EQ(bench.edits[1].new_bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bench.edits[1].address, kBase + 0x40);
  EXPECT_EQ(bench.edits[1].text, "Valor: R$ 10.000 → Não definido");
  money::set_display_currency(money::Currency::Gbp, 1.0);
}

TEST(ChoiceEditorWidget, PickingAnotherEntryGivesOneEdit) {
  const std::vector<Choice> choices{{0, "Destro"}, {1, "Canhoto"}, {2, "Ambidestro"}};
  Bytes image{0};
  const FieldDef def = field(ValueKind::RawByte, 0, "Pé");
  EditorBench bench([&](auto& out) {
    add(out, choice_u8_editor(bench.store, "Pé", image, def, choices, kBase));
  });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);
  // The scan below starts 12 points under the centre of the box, so that the box itself isn't
  // counted as an entry.
  bench.click(widgets[0]);
  // The list opens below the box: the entries follow in order.
  const auto entries = bench.widgets_along({widgets[0].x, widgets[0].y + 12},
                                           {widgets[0].x, widgets[0].y + 90});
  ASSERT_EQ(entries.size(), 3u);
  bench.click(entries[2]);
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.edits[0].new_bytes, Bytes{2});
  EXPECT_EQ(bench.edits[0].text, "Pé: Destro → Ambidestro");
  EXPECT_EQ(image, Bytes{2});
}

TEST(OptionalByteWidget, DraggingBelowOneStoresTheNoneByte) {
  Bytes image{3};
  const FieldDef def = field(ValueKind::RawByte, 0, "Número da Camisa");
  EditorBench bench([&](auto& out) {
    add(out, optional_u8_editor(bench.store, "Número da Camisa", image, def, kBase, 99, 255));
  });
  const auto widgets = bench.widgets_on_first_row();
  ASSERT_EQ(widgets.size(), 1u);
  // 200 points to the left carry the value from 3 past 1, where the editor stores its none byte,
  // 255, instead of a number. 99, the argument before it, is the highest number.
  bench.drag(widgets[0], -200, 20);
  ASSERT_EQ(bench.edits.size(), 1u);
  EXPECT_EQ(bench.edits[0].new_bytes, Bytes{255});
  EXPECT_EQ(bench.edits[0].text, "Número da Camisa: 3 → Nenhum");
  // The value is already none and can't go lower, so the release finds nothing changed and the
  // count stays at one.
  bench.drag(widgets[0], -200, 20);  // from none to none: nothing
  EXPECT_EQ(bench.edits.size(), 1u);
}

}  // namespace
}  // namespace velquor::editors_ui
