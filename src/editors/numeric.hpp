#pragma once
// The decisions of the rating, ability, number, money, choice and optional-byte editors: what a
// field shows this frame (a value to edit or a read-only text) and the edit that a finished drag
// or typed value gives. The drawing takes the value a widget reports at the end of a gesture and
// hands it here; a value that is not finite gives no edit, a whole number is taken to nearest and
// held in the editor's range.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/field_bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"

namespace velquor::editors {

using edit_history::PendingEdit;

// What an editor shows this frame.
struct FieldShow {
  bool drawn = false;                    // false: nothing at all (absent, or past the image)
  std::optional<std::string> read_only;  // the placeholder shown instead of the widget
  double start = 0;                      // the value the widget starts at
  std::uint32_t stored = 0;              // the value read from the image
};

// ScaledByte: 0-100 shown on the 1-20 scale, (b + 2) / 5 without byte wrap-around.
std::uint32_t scaled_shown(std::uint8_t byte);
// The byte that stands for a shown 1-20 value, 5 × s − 2.
std::uint8_t scaled_stored(std::uint32_t shown);
// The shown value of a RawByte (the byte) or ScaledByte field.
std::uint32_t rating_shown(fields::ValueKind kind, std::uint8_t byte);

// `rating_editor` and `rating_cell`: "raw={}" (editor) or "r{}" (cell) when out of 1-20.
FieldShow rating_show(const fields::FieldDef& def, ByteView image, bool cell);
std::optional<PendingEdit> rating_edit(const fields::FieldDef& def, Image image,
                                       std::uint64_t base, double result);

// One ability of the CA/PA pair: the low byte of a 16-bit value up to 200.
enum class Ability { Current, Potential };
FieldShow ability_show(const fields::FieldDef& def, ByteView image);
std::optional<PendingEdit> ability_edit(const fields::FieldDef& def, Ability which, Image image,
                                        std::uint64_t base, double result);

FieldShow u8_max_show(const fields::FieldDef& def, ByteView image, std::uint8_t max);
std::optional<PendingEdit> u8_max_edit(const fields::FieldDef& def, Image image, std::uint8_t max,
                                       std::uint64_t base, double result);

// The field's own width (`field_width`); the range is 0..max, and never more than that width
// holds.
std::uint32_t u16_editor_max(const fields::FieldDef& def, std::uint16_t max);
FieldShow u16_show(const fields::FieldDef& def, ByteView image, std::uint16_t max);
std::optional<PendingEdit> u16_edit(const fields::FieldDef& def, Image image, std::uint16_t max,
                                    std::uint64_t base, double result);

FieldShow u32_money_show(const fields::FieldDef& def, ByteView image);
std::optional<PendingEdit> u32_money_edit(const fields::FieldDef& def, Image image,
                                          std::uint64_t base, double result);

// A value the caller holds; the edit's address is `address` and no image is written.
std::int32_t i32_money_lowest(bool unset_allowed);
std::optional<std::string> i32_money_read_only(std::int32_t current, bool unset_allowed);
std::optional<PendingEdit> i32_money_edit(std::string_view label, std::int32_t current,
                                          std::uint64_t address, bool unset_allowed,
                                          double result);

using Choice = std::pair<std::uint8_t, std::string>;
// "código {}" when the stored byte is no choice's; `start` is the index of the current choice.
FieldShow choice_show(const fields::FieldDef& def, ByteView image, std::span<const Choice> choices);
std::optional<PendingEdit> choice_edit(std::string_view label, Image image,
                                       const fields::FieldDef& def,
                                       std::span<const Choice> choices, std::uint64_t base,
                                       std::uint8_t picked);

// A byte where `none` means no value, shown as 0 ("Nenhum").
FieldShow optional_u8_show(const fields::FieldDef& def, ByteView image, std::uint8_t max,
                           std::uint8_t none);
std::optional<PendingEdit> optional_u8_edit(std::string_view label, Image image,
                                            const fields::FieldDef& def, std::uint64_t base,
                                            std::uint8_t max, std::uint8_t none, double result);

}  // namespace velquor::editors
