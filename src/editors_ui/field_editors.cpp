/*
 * Draws the rows of a profile page and turns finished widget gestures into pending edits. The
 * single-value editors share one path: a decision function from editors says whether to draw
 * nothing, a read-only text or a widget, and the widget's result goes to the matching edit
 * function, which gives an edit or nothing. Ids are pushed around each widget because many rows
 * use the same inner widget name. field_editor chooses an editor by the field's kind, and
 * field_section runs it over one section of the schema and appends the edits to the caller's
 * vector.
 */
#include "editors_ui/field_editors.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "editors/colours.hpp"
#include "editors/dispatch.hpp"
#include "editors_ui/row.hpp"
#include "editors_ui/value_rows.hpp"
#include "money/number_text.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::editors_ui {

namespace {

using detail::drag;
using detail::drag_settings;

// Keeps two editors of one page apart, whatever their labels.
class FieldScope {
 public:
  FieldScope(std::string_view kind, std::uint64_t base, std::uint64_t offset) {
    // Kind "u16", base 0x1f40 and offset 12 give "u16:1f40:12". ImGui tracks the active widget by
    // id, so two rows with equal ids would share one drag.
    const std::string id = fmt::format("{}:{:x}:{}", kind, base, offset);
    ImGui::PushID(id.c_str());
  }
  // Pops on every return path. The guard must be a named local: an unnamed temporary would pop
  // before the widget is drawn.
  ~FieldScope() { ImGui::PopID(); }
  // A copy would pop the id a second time.
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;
};

// Empty when the store has no theme entry; rating_colour receives the optional as it is.
std::optional<std::uint8_t> theme_of(const UiStore& ui) {
  return ui.get<std::uint8_t>(shell::kThemeEntry);
}

// Shared by the full row and the compact cell. The caller must already have ruled out an undrawn
// or read-only field and pushed a FieldScope, since the widget name is the same for every rating.
std::optional<PendingEdit> rating_widget(UiStore& ui, const FieldDef& def, Image image,
                                         std::uint64_t base, const editors::FieldShow& shown) {
  const double start = shown.start;
  const Rgba colour = editors::rating_colour(static_cast<std::uint32_t>(start), theme_of(ui));
  // The widget holds the shown value itself, though a 0 reads as 1: a drag that ends on 1 then
  // differs from what was read and stores the 1 it shows.
  const auto value = editors::rating_shown(def.kind, static_cast<std::uint8_t>(shown.stored));
  ui::DragSettings settings = drag_settings(1, 20, 0.1, 44);
  // A ScaledByte of 0 to 2 gives (b + 2) / 5 = 0, below the range. The format shows that as 1 and
  // leaves the value held by the widget alone.
  settings.format = [](double v) { return ui::plain_number_text(std::max(v, 1.0), 0); };
  const auto result = drag("##rating", value, settings, editing_enabled(ui), colour);
  if (!result) return std::nullopt;
  // The result is on the shown scale, not the stored one: for a ScaledByte, 15 stands for the byte
  // 5 × 15 − 2 = 73, which reads back as 75 / 5 = 15.
  return editors::rating_edit(def, image, base, *result);
}

}  // namespace

std::optional<PendingEdit> rating_editor(UiStore& ui, const FieldDef& def, Image image,
                                         std::uint64_t base) {
  // False asks for the longer read-only text of the full row; rating_cell passes true for the
  // short one.
  const auto shown = editors::rating_show(def, image, false);
  if (!shown.drawn) return std::nullopt;
  if (shown.read_only) {
    read_only_value(def.label, *shown.read_only, 44);
    return std::nullopt;
  }
  const FieldScope scope("rating", base, def.offset);
  label_cell(def.label);
  return rating_widget(ui, def, image, base, shown);
}

std::optional<PendingEdit> rating_cell(UiStore& ui, const FieldDef& def, Image image,
                                       std::uint64_t base, bool show_label) {
  const auto shown = editors::rating_show(def, image, true);
  if (!shown.drawn) return std::nullopt;
  // Pushed before the read-only test, unlike in the full row; the guard pops it either way.
  const FieldScope scope("rating_cell", base, def.offset);
  std::optional<PendingEdit> edit;
  // The group makes label and value one item, so a caller can place the cell as a whole.
  ImGui::BeginGroup();
  const float start = ImGui::GetCursorScreenPos().x;
  if (show_label) {
    if (shown.read_only) {
      ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(editors::kReadOnlyGrey));
    }
    ui::truncated_text(def.label, ui::scaled(56));
    // Tested on the same condition as the push, so the colour stack stays balanced.
    if (shown.read_only) ImGui::PopStyleColor();
  }
  if (shown.read_only) {
    detail::text_cell(*shown.read_only, 44, editors::kReadOnlyGrey);
    ImGui::NewLine();
  } else {
    edit = rating_widget(ui, def, image, base, shown);
  }
  // The cell keeps its width whatever it holds.
  const float used = ImGui::GetItemRectMax().x - start;
  if (used < ui::scaled(56)) ImGui::Dummy(ImVec2(ui::scaled(56) - used, 0));
  ImGui::EndGroup();
  return edit;
}

std::vector<PendingEdit> byte_pair_editor(UiStore& ui, Image image, const FieldDef& current,
                                          const FieldDef& potential, std::uint64_t base) {
  std::vector<PendingEdit> edits;
  const auto ca = editors::ability_show(current, image);
  const auto pa = editors::ability_show(potential, image);
  // The pair is drawn whole or not at all: if either field is missing, neither value appears.
  if (!ca.drawn || !pa.drawn) return edits;
  const FieldScope scope("abilities", base, current.offset);
  const bool enabled = editing_enabled(ui);
  // Draws one half of the row and appends its edit, so the order of the two calls below is the
  // order of the edits.
  const auto one = [&](const char* name, const FieldDef& def, editors::Ability which,
                       const editors::FieldShow& shown) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(name);
    ImGui::SameLine();
    if (shown.read_only) {
      detail::text_cell(*shown.read_only, 44, editors::kReadOnlyGrey);
      // Leaves before PushID, so there is nothing to pop.
      return;
    }
    // The scope uses only the current ability's offset and both drags are named alike, so the name
    // keeps CA and PA apart.
    ImGui::PushID(name);
    const auto result = drag("##ability", shown.start, drag_settings(0, 200, 0.5, 44), enabled);
    ImGui::PopID();
    if (result) {
      if (auto edit = editors::ability_edit(def, which, image, base, *result)) {
        edits.push_back(std::move(*edit));
      }
    }
  };
  one("CA", current, editors::Ability::Current, ca);
  ImGui::SameLine();
  one("PA", potential, editors::Ability::Potential, pa);
  // Ends the row after a read-only PA cell. CA needs no such step because SameLine follows it in
  // either case.
  if (pa.read_only) ImGui::NewLine();
  return edits;
}

std::optional<PendingEdit> u8_max_editor(UiStore& ui, const FieldDef& def, Image image,
                                         std::uint8_t max, std::uint64_t base) {
  const auto shown = editors::u8_max_show(def, image, max);
  if (!shown.drawn) return std::nullopt;
  if (shown.read_only) {
    read_only_value(def.label, *shown.read_only, 50);
    return std::nullopt;
  }
  const FieldScope scope("u8_max", base, def.offset);
  label_cell(def.label);
  // The same max bounds the drag here and the edit below. The edit takes the result to the nearest
  // whole number, so 42.6 becomes 43.
  const auto result =
      drag("##u8", shown.start, drag_settings(0, max, 0.5, 44), editing_enabled(ui));
  if (!result) return std::nullopt;
  return editors::u8_max_edit(def, image, max, base, *result);
}

std::optional<PendingEdit> u16_editor(UiStore& ui, const FieldDef& def, Image image,
                                      std::uint16_t max, std::uint64_t base) {
  const auto shown = editors::u16_show(def, image, max);
  if (!shown.drawn) return std::nullopt;
  if (shown.read_only) {
    read_only_value(def.label, *shown.read_only, 60);
    return std::nullopt;
  }
  const FieldScope scope("u16", base, def.offset);
  label_cell(def.label);
  // The limit is the smaller of max and what the field's width holds: a one-byte field with a max
  // of 1000 drags only to 255.
  ui::DragSettings s = drag_settings(0, editors::u16_editor_max(def, max), 1.0, 50);
  // Format and parse are set as a pair, so that text typed in the grouped style shown can be read
  // back.
  s.format = [](double v) { return money::format_grouped(v); };
  s.parse = [](std::string_view text) { return money::parse_number_text(text); };
  const auto result = drag("##u16", shown.start, s, editing_enabled(ui));
  if (!result) return std::nullopt;
  return editors::u16_edit(def, image, max, base, *result);
}

std::optional<PendingEdit> u32_money_editor(UiStore& ui, const FieldDef& def, Image image,
                                            std::uint64_t base) {
  const auto shown = editors::u32_money_show(def, image);
  if (!shown.drawn) return std::nullopt;
  const FieldScope scope("u32_money", base, def.offset);
  label_cell(def.label);
  // The range spans every unsigned 32-bit value, 0 to 4294967295, so there is no read-only branch
  // here. A double holds each of them exactly.
  ui::DragSettings s = drag_settings(0, std::numeric_limits<std::uint32_t>::max(), 100.0, 90);
  s.format = [](double v) { return money::format_money(v); };
  s.parse = [](std::string_view text) { return money::parse_money_text(text); };
  const auto result = drag("##money", shown.start, s, editing_enabled(ui));
  if (!result) return std::nullopt;
  return editors::u32_money_edit(def, image, base, *result);
}

std::optional<PendingEdit> i32_money_editor(UiStore& ui, std::string_view label,
                                            std::int32_t current, std::uint64_t address,
                                            bool unset_allowed) {
  // Tested before any id is pushed, so this return leaves the id stack untouched.
  if (const auto text = editors::i32_money_read_only(current, unset_allowed)) {
    value_row(label, *text);
    return std::nullopt;
  }
  ImGui::PushID("money");
  // There is no base and offset here, so the address itself tells one amount from another.
  const std::string salt = fmt::format("{:x}", address);
  ImGui::PushID(salt.c_str());
  label_cell(label);
  // The lower limit depends on whether an unset amount is allowed; the parser gets the same flag
  // so that typed text follows the same rule.
  ui::DragSettings s = drag_settings(editors::i32_money_lowest(unset_allowed),
                        std::numeric_limits<std::int32_t>::max(), 10000.0, 90);
  s.format = [](double v) { return money::format_unset_money(v); };
  s.parse = [unset_allowed](std::string_view text) {
    return money::parse_unset_money(unset_allowed, text);
  };
  const auto result = drag("##money", current, s, editing_enabled(ui));
  ImGui::PopID();
  ImGui::PopID();
  if (!result) return std::nullopt;
  // The old value goes along with the result because there is no image to read it from.
  return editors::i32_money_edit(label, current, address, unset_allowed, *result);
}

std::optional<PendingEdit> choice_u8_editor(UiStore& ui, std::string_view label, Image image,
                                            const FieldDef& def, std::span<const Choice> choices,
                                            std::uint64_t base) {
  const auto shown = editors::choice_show(def, image, choices);
  if (!shown.drawn) return std::nullopt;
  if (shown.read_only) {
    value_row(label, *shown.read_only);
    return std::nullopt;
  }
  // The label is part of the id, so two choice rows on the same byte stay apart when their labels
  // differ.
  const std::string salt = fmt::format("choice_u8:{}:{:x}:{}", label, base, def.offset);
  ImGui::PushID(salt.c_str());
  label_cell(label);
  const bool enabled = editing_enabled(ui);
  std::optional<std::uint8_t> picked;
  ImGui::BeginDisabled(!enabled);
  // At most 160 scaled units wide, and narrower when the region has less room left.
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, ui::scaled(160)));
  // start is a valid index only because a byte that matches no choice has already returned as
  // read-only text.
  const auto& current = choices[static_cast<std::size_t>(shown.start)];
  if (ImGui::BeginCombo("##choice", current.second.c_str())) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // The index keeps two choices with the same text distinct.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(choices[i].second.c_str(), choices[i].first == current.first)) {
        // Notes the choice's byte, not its index: for choices with bytes 0 and 5, clicking the
        // second gives 5.
        picked = choices[i].first;
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  // Both pushes are undone before the return below, whether or not something was picked.
  ImGui::EndDisabled();
  ImGui::PopID();
  if (!enabled || !picked) return std::nullopt;
  return editors::choice_edit(label, image, def, choices, base, *picked);
}

std::optional<PendingEdit> optional_u8_editor(UiStore& ui, std::string_view label, Image image,
                                              const FieldDef& def, std::uint64_t base,
                                              std::uint8_t max, std::uint8_t none) {
  // none goes to the show and the edit function alike, so both agree on the byte that 0 stands
  // for. With none = 255, a stored 255 starts the drag at 0.
  const auto shown = editors::optional_u8_show(def, image, max, none);
  if (!shown.drawn) return std::nullopt;
  if (shown.read_only) {
    value_row(label, *shown.read_only);
    return std::nullopt;
  }
  const FieldScope scope("optional_u8", base, def.offset);
  label_cell(label);
  ui::DragSettings s = drag_settings(0, max, 0.2, 44);
  s.format = [](double v) { return money::format_none_zero(v); };
  const auto result = drag("##optional", shown.start, s, editing_enabled(ui));
  if (!result) return std::nullopt;
  return editors::optional_u8_edit(label, image, def, base, max, none, *result);
}

std::vector<PendingEdit> field_editor(UiStore& ui, const FieldDef& def, Image image,
                                      std::uint64_t base) {
  std::vector<PendingEdit> edits;
  // Most editors give at most one edit, while a date can give several; this fits the single ones
  // into the vector that is returned.
  const auto add = [&](std::optional<PendingEdit> edit) {
    if (edit) edits.push_back(std::move(*edit));
  };
  switch (editors::editor_kind(def)) {
    case editors::EditorKind::Rating: add(rating_editor(ui, def, image, base)); break;
    case editors::EditorKind::U16:
      // The field definition supplies the upper limit, as this function takes none from its
      // caller.
      add(u16_editor(ui, def, image, editors::u16_bound(def), base));
      break;
    case editors::EditorKind::U32Money: add(u32_money_editor(ui, def, image, base)); break;
    // Assigning instead of appending loses nothing, since one case runs per call and edits is
    // still empty.
    case editors::EditorKind::DateOfBirth: edits = date_of_birth_field(ui, image, def, base); break;
    case editors::EditorKind::None: break;
  }
  return edits;
}

void field_section(const fields::ReleaseSchema& schema, UiStore& ui, std::string_view heading,
                   std::uint8_t list, fields::FieldSection section, Image image,
                   std::uint64_t base, std::vector<PendingEdit>& edits) {
  // The heading is drawn before the fields are looked up, so a section with no fields still shows
  // it.
  ui::label(heading, ui::LabelStyle::Strong);
  ImGui::Dummy(ImVec2(0, ui::scaled(6)));
  for (const FieldDef* def : editors::section_fields(schema, list, section)) {
    auto more = field_editor(ui, *def, image, base);
    // Appends after what the caller already gathered, in the order the fields are drawn.
    for (auto& edit : more) edits.push_back(std::move(edit));
  }
  ImGui::Dummy(ImVec2(0, ui::scaled(8)));
}

// The store is unused because nothing in this grid can be edited.
void role_rating_section(const fields::ReleaseSchema& schema, UiStore& /*ui*/,
                         std::string_view heading, ByteView role_record, bool hide_zeros) {
  ui::label(heading, ui::LabelStyle::Strong);
  ImGui::Dummy(ImVec2(0, ui::scaled(6)));
  const auto rows = editors::role_rows(schema, role_record, hide_zeros);
  // The heading is part of the table id, so role grids under different headings keep separate
  // table state.
  const std::string grid = fmt::format("role_grid:{}", heading);
  // Set before BeginTable, which reads the padding, and popped outside the if, because BeginTable
  // can return false.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(ui::scaled(4), ui::scaled(2)));
  if (ImGui::BeginTable(grid.c_str(), 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const auto& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      detail::text_cell(row.label, detail::kLabelWidth, std::nullopt);
      // Ends the label cell's line before the table moves on to the value column.
      ImGui::NewLine();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      // The colour belongs to this row's value alone, so it is popped before the next row's label
      // is drawn.
      ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(row.colour));
      ImGui::TextUnformatted(row.text.c_str());
      ImGui::PopStyleColor();
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, ui::scaled(8)));
}

}  // namespace velquor::editors_ui
