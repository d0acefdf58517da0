#pragma once
// The name slots of a person: each shows the shared name record it points to, and its picker
// points the slot at another record the save already holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"
#include "person/existing_names.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"

namespace velquor::profile_ui {

// The slot a picker belongs to: the record's edit base and the slot's field key.
struct NameSlotId {
  std::uint64_t edit_base = 0;
  std::string_view key;
};

struct NameChoice {
  std::uint64_t record = 0;
  std::string text;
};

// "Nomes" with one row per mapped slot, or the load button; the edits of this frame's choice.
std::vector<edit_history::PendingEdit> show_name_slots(const fields::ReleaseSchema& schema,
                                                       shell::UiStore& ui,
                                                       shell::NameRecords& names,
                                                       std::span<const person::NameSlot> slots,
                                                       Bytes& image, std::uint64_t edit_base);

// The load button, or the spinner while the names are on their way.
void show_names_button(shell::UiStore& ui, shell::NameRecords& names);

// Label, current text, the picker button and, for a popular name, "Limpar".
std::optional<NameChoice> name_picker_row(shell::UiStore& ui, std::string_view label,
                                          std::string_view current_text,
                                          shell::NameRecords& names, NameSlotId slot,
                                          std::uint64_t current_value);

// The row and, while this slot's picker is open, the search field and the matches.
std::optional<NameChoice> existing_name_popup(shell::UiStore& ui, std::string_view label,
                                              std::string_view current_text,
                                              shell::NameRecords& names, NameSlotId slot,
                                              bool opened_now, std::uint64_t current_value);

// Whether the open picker is this slot's.
bool picker_is_open(const shell::NameRecords& names, NameSlotId slot);

}  // namespace velquor::profile_ui
