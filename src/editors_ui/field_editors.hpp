#pragma once
// The field editors of the profile pages. Each draws one field row from the profile's copy of a
// record, writes a change into that copy at once and returns the pending edits, addressed at the
// edit base (the game address of the copy's first byte) plus the field's offset. Nothing is
// drawn for an absent field or one whose bytes do not lie inside the copy. The widgets react
// only while the frame's store allows editing and the enclosing region is enabled. A drag or a
// typed value gives its edit once, when the gesture ends, and only when the value changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "editors/date.hpp"
#include "editors/field_bytes.hpp"
#include "editors/numeric.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"
#include "shell/ui_store.hpp"

namespace velquor::editors_ui {

using edit_history::PendingEdit;
using editors::Choice;
using editors::Image;
using editors::YearRange;
using fields::FieldDef;
using shell::UiStore;

// Whether the widgets of this frame may change game data: the store allows it and no enclosing
// region is disabled. Every editor here, and every control of the pages that edits, asks this.
bool editing_enabled(const UiStore& ui);

// The label cell every field and value row starts with: 130 × 22 points, the text cut with an
// ellipsis (whole text as hover text). The next item follows on the same line.
void label_cell(std::string_view label, bool grey = false);

// A value no editor can take: the label cell and the text in a cell at least 44 wide, in grey.
void read_only_value(std::string_view label, std::string_view text, float width);

std::optional<PendingEdit> rating_editor(UiStore& ui, const FieldDef& def, Image image,
                                         std::uint64_t base);
// The compact cell under a position marker: 56 wide, the label first when `show_label`.
std::optional<PendingEdit> rating_cell(UiStore& ui, const FieldDef& def, Image image,
                                       std::uint64_t base, bool show_label);
// The "CA"/"PA" row; the current ability's edit first.
std::vector<PendingEdit> byte_pair_editor(UiStore& ui, Image image, const FieldDef& current,
                                          const FieldDef& potential, std::uint64_t base);
std::optional<PendingEdit> u8_max_editor(UiStore& ui, const FieldDef& def, Image image,
                                         std::uint8_t max, std::uint64_t base);
std::optional<PendingEdit> u16_editor(UiStore& ui, const FieldDef& def, Image image,
                                      std::uint16_t max, std::uint64_t base);
std::optional<PendingEdit> u32_money_editor(UiStore& ui, const FieldDef& def, Image image,
                                            std::uint64_t base);
// A signed amount the caller holds; writes no image.
std::optional<PendingEdit> i32_money_editor(UiStore& ui, std::string_view label,
                                            std::int32_t current, std::uint64_t address,
                                            bool unset_allowed);
std::optional<PendingEdit> choice_u8_editor(UiStore& ui, std::string_view label, Image image,
                                            const FieldDef& def, std::span<const Choice> choices,
                                            std::uint64_t base);
std::optional<PendingEdit> optional_u8_editor(UiStore& ui, std::string_view label, Image image,
                                              const FieldDef& def, std::uint64_t base,
                                              std::uint8_t max, std::uint8_t none);

// Day, month and year as three drag values and a calendar popup; the day-word edit first.
std::vector<PendingEdit> date_editor(UiStore& ui, std::string_view label, Image image,
                                     std::uint64_t day_offset, std::uint64_t year_offset,
                                     std::uint64_t base, YearRange years);
// "DOB", years 1900 to 2030, the words at the field's offset and 2 further on.
std::vector<PendingEdit> date_of_birth_field(UiStore& ui, Image image, const FieldDef& def,
                                             std::uint64_t base);

// The editor of a field by its value kind; nothing for the kinds no editor serves.
std::vector<PendingEdit> field_editor(UiStore& ui, const FieldDef& def, Image image,
                                      std::uint64_t base);

// Every field of one display section of a catalogue list, under a strong heading.
void field_section(const fields::ReleaseSchema& schema, UiStore& ui, std::string_view heading,
                   std::uint8_t list, fields::FieldSection section, Image image,
                   std::uint64_t base, std::vector<PendingEdit>& edits);

// The staff role ratings of a 15-byte role record, read-only, in a two-column grid.
void role_rating_section(const fields::ReleaseSchema& schema, UiStore& ui,
                         std::string_view heading, ByteView role_record, bool hide_zeros);

}  // namespace velquor::editors_ui
