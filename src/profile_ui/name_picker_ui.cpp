/*
 * Shows a person's name slots and turns the choice of an existing name into a pending edit.
 * show_name_slots leads: until the records are there it offers the load button, and afterwards it
 * draws each slot through existing_name_popup, which adds the search field and the matches below
 * the row of the open slot. The open picker and its query live in NameRecords, so one picker at
 * most is open at a time. The refusal text and the remembered matches live in the UiStore. A
 * choice closes the picker and is checked before an edit is built from it.
 */
#include "profile_ui/name_picker_ui.hpp"

#include <fmt/format.h>

#include <memory>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "core/unicode.hpp"
#include "editors_ui/field_editors.hpp"
#include "profile/name_picker.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_ui {
namespace {

// The shell keeps the open picker as two texts; the first names the slot with its record.
std::string slot_text(NameSlotId slot) { return fmt::format("{}@{:x}", slot.key, slot.edit_base); }

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
  }
}

// Why the last choice was refused, shown under the heading until a choice is written.
constexpr shell::UiId kNameRefusalEntry = shell::ui_id("velquor/profile/name_refusal");

// The matches of the last query, kept while neither the names nor the query change: filtering a
// large save's names is too much work for every frame. The list is held so that its entries stay
// where the matches point.
struct MatchMemo {
  person::ExistingNames names;
  std::string query;
  std::vector<const person::NameEntry*> matches;
};
constexpr shell::UiId kMatchMemoEntry = shell::ui_id("velquor/profile/name_matches");

// names.records must be set, as a miss dereferences it; existing_name_popup returns earlier when
// it is not.
std::vector<const person::NameEntry*> matches_of(shell::UiStore& ui,
                                                 const shell::NameRecords& names) {
  auto memo = ui.get<std::shared_ptr<MatchMemo>>(kMatchMemoEntry);
  // One memo serves all slots, because the matches depend on the list and the query alone, not on
  // the slot.
  if (memo && *memo && (*memo)->names == names.records && (*memo)->query == names.picker_text) {
    return (*memo)->matches;
  }
  auto fresh = std::make_shared<MatchMemo>();
  fresh->names = names.records;
  fresh->query = names.picker_text;
  fresh->matches = profile::filter_existing_names(*names.records, names.picker_text,
                                                  profile::kNameMatchLimit);
  ui.insert(kMatchMemoEntry, fresh);
  return fresh->matches;
}

// Gives an empty span while no names are loaded, so callers need no test of their own.
std::span<const person::NameEntry> entries_of(const shell::NameRecords& names) {
  if (!names.records) return {};
  return *names.records;
}

}  // namespace

// The text includes the edit base, so the same slot of another person does not count as open: key
// "k" at base 0x1a0 is compared as "k@1a0".
bool picker_is_open(const shell::NameRecords& names, NameSlotId slot) {
  return names.open_picker && names.open_picker->first == slot_text(slot);
}

void show_names_button(shell::UiStore&, shell::NameRecords& names) {
  // The spinner takes the button's place, so no second request can be made while one is under way.
  if (names.in_flight) {
    ui::spinner();
    ImGui::SameLine();
    ui::label("Lendo os registros de nomes…");
    return;
  }
  std::string storage;
  const std::string text(ui::displayable("Mostrar e alterar nomes", storage));
  // Only raises a flag; nothing is read here.
  if (ImGui::Button(text.c_str())) names.requested = true;
  hover_text("Lê uma vez todos os registros de nomes compartilhados deste save (alguns segundos).");
}

std::optional<NameChoice> name_picker_row(shell::UiStore&, std::string_view label,
                                          std::string_view current_text,
                                          shell::NameRecords& names, NameSlotId slot,
                                          std::uint64_t current_value) {
  std::optional<NameChoice> choice;
  editors_ui::label_cell(label);
  ui::label(current_text);
  ImGui::SameLine();
  std::string storage;
  const std::string search(ui::displayable("🔍", storage));
  // The label is the same in each row. The ID pushed by show_name_slots for the slot key keeps the
  // buttons apart.
  if (ImGui::Button(fmt::format("{}##pick", search).c_str())) {
    if (picker_is_open(names, slot)) {
      names.open_picker.reset();
    } else {
      // Replaces whatever picker was open, and the cleared query keeps the last search from
      // filtering this slot's list.
      names.open_picker = std::make_pair(slot_text(slot), std::string(label));
      names.picker_text.clear();
    }
  }
  hover_text("Escolher outro nome existente");
  // Clearing is a choice of record 0 and takes the same path as a picked name. It is offered only
  // for keys with this ending, and not when the slot already holds 0.
  if (slot.key.ends_with("common_sub") && current_value != 0) {
    ImGui::SameLine();
    if (ImGui::Button("Limpar")) choice = NameChoice{0, "—"};
  }
  return choice;
}

std::optional<NameChoice> existing_name_popup(shell::UiStore& ui, std::string_view label,
                                              std::string_view current_text,
                                              shell::NameRecords& names, NameSlotId slot,
                                              bool opened_now, std::uint64_t current_value) {
  std::optional<NameChoice> choice =
      name_picker_row(ui, label, current_text, names, slot, current_value);
  // Tested after the row is drawn, so a click on its button opens or closes the picker within the
  // same frame.
  if (!picker_is_open(names, slot)) return choice;
  // Only in the opening frame; asking in every frame would keep pulling the keyboard back to the
  // search field.
  if (opened_now) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(ui::scaled(220.0f));
  ImGui::InputTextWithHint("##name_query", "Buscar nomes existentes", &names.picker_text);
  if (!names.records) return choice;
  const auto matches = matches_of(ui, names);
  if (matches.empty() && !is_blank_text(names.picker_text)) {
    ui::label("Nenhum nome existente corresponde. Não é possível criar nomes novos.",
              ui::LabelStyle::Weak);
  }
  for (const person::NameEntry* entry : matches) {
    std::string storage;
    const std::string text(
        ui::displayable(fmt::format("{}  (usado por {})", entry->text, entry->used_by), storage));
    // The entry's address serves as ID because two entries can show the same text.
    ImGui::PushID(static_cast<const void*>(entry));
    const bool selected = entry->record == current_value;
    // A click on the name the slot already has is no choice, so it makes no edit and leaves the
    // picker open.
    if (ImGui::Selectable(text.c_str(), selected) && !selected) {
      choice = NameChoice{entry->record, entry->text};
    }
    ImGui::PopID();
  }
  return choice;
}

std::vector<edit_history::PendingEdit> show_name_slots(const fields::ReleaseSchema& schema,
                                                       shell::UiStore& ui,
                                                       shell::NameRecords& names,
                                                       std::span<const person::NameSlot> slots,
                                                       Bytes& image, std::uint64_t edit_base) {
  std::vector<edit_history::PendingEdit> edits;
  const auto kept = profile::mapped_name_slots(schema, slots);
  // With no mapped slot even the heading is left out.
  if (kept.empty()) return edits;
  ui::label("Nomes", ui::LabelStyle::Strong);
  if (!names.records) {
    show_names_button(ui, names);
    if (names.error) {
      const std::string text = fmt::format("Nomes indisponíveis: {}", *names.error);
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f));
      // Goes through "%s" so that a percent sign in the error text is not read as a format.
      ImGui::TextWrapped("%s", text.c_str());
      ImGui::PopStyleColor();
    }
    return edits;
  }
  // Read before the rows are drawn, so a refusal stored further down appears from the next frame
  // on.
  if (const auto refusal = ui.get<std::string>(kNameRefusalEntry)) {
    ui::label(*refusal, ui::LabelStyle::Error);
  }
  for (const person::NameSlot& slot : kept) {
    const auto at = profile::name_slot_offset(schema, image, slot.key);
    if (!at) continue;
    // Does no bounds check of its own and relies on the offset found for this image just above.
    const std::uint64_t value = load_le_unchecked<std::uint64_t>(image.data() + *at);
    const std::string current = profile::name_slot_text(value, entries_of(names), names.index);
    const NameSlotId id{edit_base, slot.key};
    // Taken before the row is drawn, so it is true for each closed slot. It has an effect only if
    // the row's button then opens the picker, which makes it mean "opened in this frame".
    const bool opened_now = !picker_is_open(names, id);
    ImGui::PushID(slot.key.data(), slot.key.data() + slot.key.size());
    const auto choice =
        existing_name_popup(ui, slot.label, current, names, id, opened_now, value);
    ImGui::PopID();
    if (!choice) continue;
    // Closed before the check, so a refused choice closes the picker too.
    names.open_picker.reset();
    // The list a picker showed can outlive the save it was read from.
    if (const auto checked = profile::check_name_choice(choice->record, names.records,
                                                        names.index);
        !checked) {
      ui.insert(kNameRefusalEntry, checked.error());
      continue;
    }
    // An accepted choice removes the refusal left by an earlier one.
    ui.erase<std::string>(kNameRefusalEntry);
    if (auto edit = profile::name_slot_edit(schema, image, edit_base, slot.key, slot.label,
                                            current, choice->record, choice->text)) {
      edits.push_back(std::move(*edit));
    }
  }
  return edits;
}

}  // namespace velquor::profile_ui
