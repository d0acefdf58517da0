/*
 * Holds the rules of the numeric editors, mostly as pairs: a show function reads the field and
 * gives a start value or a read-only text, and an edit function takes the user's result. The edit
 * functions read the stored value afresh and check it again instead of relying on an earlier show.
 * A missing field, a result out of range or an unchanged value gives no edit. Those that take an
 * image write to it through write_edit; i32_money_edit works from a value passed in.
 */
#include "editors/numeric.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "edit_history/change_description.hpp"
#include "money/money.hpp"
#include "money/number_text.hpp"

namespace velquor::editors {

namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ValueKind;

// The value of the field's `width` bytes, when the field is there and lies inside the image.
std::optional<std::uint32_t> present_value(const FieldDef& def, ByteView image,
                                           std::size_t width) {
  if (def.location == FieldLocation::Absent) return std::nullopt;
  return read_value(image, def.offset, width);
}

FieldShow shown(std::uint32_t stored, double start) {
  return FieldShow{true, std::nullopt, start, stored};
}

// The start value is 0 because the text is shown in its place; the stored value is still passed
// along.
FieldShow read_only(std::uint32_t stored, std::string text) {
  return FieldShow{true, std::move(text), 0, stored};
}

std::string dec(std::uint32_t v) { return fmt::format("{}", v); }

std::optional<std::uint32_t> whole(double value, std::uint32_t lo, std::uint32_t hi) {
  return money::whole_number_in<std::uint32_t>(value, lo, hi);
}

// The edit's address is the record's base plus the same offset that is used inside the image.
std::uint64_t address_of(std::uint64_t base, const FieldDef& def) { return base + def.offset; }

}  // namespace

// Adding 2 before the division rounds to the nearest fifth: 78 gives 16, 2 gives 0, and 103 gives
// 21, which the rating editors reject as above 20.
std::uint32_t scaled_shown(std::uint8_t byte) { return (std::uint32_t{byte} + 2u) / 5u; }

// Picks the lowest byte that scaled_shown turns back into the same rating: 16 is stored as 78, and
// (78 + 2) / 5 is 16 again. The clamp keeps the stored byte between 3 and 98.
std::uint8_t scaled_stored(std::uint32_t shown) {
  const std::uint32_t s = std::clamp<std::uint32_t>(shown, 1, 20);
  return static_cast<std::uint8_t>(5 * s - 2);
}

std::uint32_t rating_shown(ValueKind kind, std::uint8_t byte) {
  return kind == ValueKind::ScaledByte ? scaled_shown(byte) : byte;
}

FieldShow rating_show(const FieldDef& def, ByteView image, bool cell) {
  const auto b = present_value(def, image, 1);
  if (!b) return {};
  const std::uint32_t s = rating_shown(def.kind, static_cast<std::uint8_t>(*b));
  // A table cell shows a rating of 0 as read-only text, while elsewhere 0 passes and the editor
  // starts at 1. The text gives the raw byte, not the scaled rating.
  if (s > 20 || (cell && s < 1)) {
    return read_only(*b, cell ? fmt::format("r{}", *b) : fmt::format("raw={}", *b));
  }
  return shown(*b, std::max<std::uint32_t>(s, 1));
}

std::optional<PendingEdit> rating_edit(const FieldDef& def, Image image, std::uint64_t base,
                                       double result) {
  const auto b = present_value(def, image, 1);
  if (!b) return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(*b);
  const std::uint32_t s = rating_shown(def.kind, byte);
  const auto n = whole(result, 1, 20);
  // The comparison is made on the shown scale, so choosing the rating already shown leaves the
  // byte alone: 76 shows as 15 and is not rewritten as 73.
  if (s > 20 || !n || *n == s) return std::nullopt;
  const std::uint8_t stored =
      def.kind == ValueKind::ScaledByte ? scaled_stored(*n) : static_cast<std::uint8_t>(*n);
  return write_edit(image, def.offset, {byte}, {stored}, address_of(base, def), def.label, dec(s),
                    dec(*n));
}

FieldShow ability_show(const FieldDef& def, ByteView image) {
  const auto v = present_value(def, image, 2);
  if (!v) return {};
  // The field is read as 16 bits, so a nonzero high byte puts the value above 200 and makes it
  // read-only. That is what lets ability_edit write a single byte.
  if (*v > 200) return read_only(*v, fmt::format("r{}", *v));
  return shown(*v, *v);
}

std::optional<PendingEdit> ability_edit(const FieldDef& def, Ability which, Image image,
                                        std::uint64_t base, double result) {
  const auto v = present_value(def, image, 2);
  const auto n = whole(result, 0, 200);
  if (!v || *v > 200 || !n || *n == *v) return std::nullopt;
  // Only the low byte changes: the high byte of a value up to 200 is 0 and stays 0.
  const auto c = static_cast<std::uint8_t>(*v);
  auto edit = write_edit(image, def.offset, {c}, {static_cast<std::uint8_t>(*n)},
                         address_of(base, def), which == Ability::Current ? "CA" : "PA", dec(c),
                         dec(*n));
  // Only the change description gets the long name; the edit's own text keeps the short one.
  if (edit) {
    edit->change = edit_history::describe_change_text(
        which == Ability::Current ? "Capacidade Atual (CA)" : "Capacidade Potencial (CP)", dec(c),
        dec(*n));
  }
  return edit;
}

FieldShow u8_max_show(const FieldDef& def, ByteView image, std::uint8_t max) {
  const auto b = present_value(def, image, 1);
  if (!b) return {};
  if (*b > max) return read_only(*b, fmt::format("raw={}", *b));
  return shown(*b, *b);
}

// The stored byte must be within max as well as the result, so a value that u8_max_show gives as
// read-only cannot be overwritten here.
std::optional<PendingEdit> u8_max_edit(const FieldDef& def, Image image, std::uint8_t max,
                                       std::uint64_t base, double result) {
  const auto b = present_value(def, image, 1);
  const auto n = whole(result, 0, max);
  if (!b || *b > max || !n || *n == *b) return std::nullopt;
  return write_edit(image, def.offset, {static_cast<std::uint8_t>(*b)},
                    {static_cast<std::uint8_t>(*n)}, address_of(base, def), def.label, dec(*b),
                    dec(*n));
}

// The lower of the caller's bound and what the field's bytes can hold. A one-byte field with a
// bound of 65535 stops at 255, so a result is not cut when stored; a four-byte field still stops
// at the 16-bit bound.
std::uint32_t u16_editor_max(const FieldDef& def, std::uint16_t max) {
  return std::min<std::uint32_t>(max, width_max(field_width(def)));
}

FieldShow u16_show(const FieldDef& def, ByteView image, std::uint16_t max) {
  const auto v = present_value(def, image, field_width(def));
  if (!v) return {};
  if (*v > u16_editor_max(def, max)) return read_only(*v, fmt::format("raw={}", *v));
  return shown(*v, *v);
}

std::optional<PendingEdit> u16_edit(const FieldDef& def, Image image, std::uint16_t max,
                                    std::uint64_t base, double result) {
  // Reading and writing share this width, so the old and new bytes have equal lengths, as
  // write_edit requires.
  const std::size_t width = field_width(def);
  const std::uint32_t top = u16_editor_max(def, max);
  const auto v = present_value(def, image, width);
  const auto n = whole(result, 0, top);
  if (!v || *v > top || !n || *n == *v) return std::nullopt;
  return write_edit(image, def.offset, value_bytes(*v, width), value_bytes(*n, width),
                    address_of(base, def), def.label, dec(*v), dec(*n));
}

// No stored value is out of range here, and a double holds each 32-bit integer exactly, so there
// is no read-only case.
FieldShow u32_money_show(const FieldDef& def, ByteView image) {
  const auto v = present_value(def, image, 4);
  if (!v) return {};
  return shown(*v, *v);
}

std::optional<PendingEdit> u32_money_edit(const FieldDef& def, Image image, std::uint64_t base,
                                          double result) {
  const auto v = present_value(def, image, 4);
  const auto n = whole(result, 0, std::numeric_limits<std::uint32_t>::max());
  if (!v || !n || *n == *v) return std::nullopt;
  auto edit = write_edit(image, def.offset, value_bytes(*v, 4), value_bytes(*n, 4),
                         address_of(base, def), def.label, dec(*v), dec(*n));
  // The history shows the amounts as the user reads them: in the display currency.
  if (edit) {
    edit->change = edit_history::describe_change_text(
        def.label, money::field_money_text_u32(def.label, *v),
        money::field_money_text_u32(def.label, *n));
  }
  return edit;
}

// The value -1 stands for an amount that is not set, and is accepted only where the caller allows
// it.
std::int32_t i32_money_lowest(bool unset_allowed) { return unset_allowed ? -1 : 0; }

// With unset allowed, -1 can be edited and -2 gives "raw=-2"; without it, -1 is read-only too.
std::optional<std::string> i32_money_read_only(std::int32_t current, bool unset_allowed) {
  if (current < i32_money_lowest(unset_allowed)) return fmt::format("raw={}", current);
  return std::nullopt;
}

// Takes no image, so it builds the edit by hand and writes nothing itself. It therefore makes its
// own check that the value changed, which write_edit would otherwise do.
std::optional<PendingEdit> i32_money_edit(std::string_view label, std::int32_t current,
                                          std::uint64_t address, bool unset_allowed,
                                          double result) {
  const std::int32_t lowest = i32_money_lowest(unset_allowed);
  const auto n = money::whole_number_in<std::int32_t>(result, lowest,
                                                      std::numeric_limits<std::int32_t>::max());
  if (current < lowest || !n || *n == current) return std::nullopt;
  const auto text = [](std::int32_t v) {
    return v < 0 ? std::string("N\xC3\xA3o definido") : money::money_text(v);
  };
  PendingEdit edit;
  // The cast keeps the bit pattern, so -1 becomes four 0xFF bytes.
  edit.old_bytes = value_bytes(static_cast<std::uint32_t>(current), 4);
  edit.new_bytes = value_bytes(static_cast<std::uint32_t>(*n), 4);
  edit.text = edit_text(label, text(current), text(*n));
  edit.change = edit_history::describe_change_text(
      label, money::field_money_text_opt(label, current, unset_allowed),
      money::field_money_text_opt(label, *n, unset_allowed));
  edit.address = address;
  return edit;
}

FieldShow choice_show(const FieldDef& def, ByteView image, std::span<const Choice> choices) {
  const auto b = present_value(def, image, 1);
  if (!b) return {};
  const auto it = std::find_if(choices.begin(), choices.end(),
                               [&](const Choice& c) { return c.first == *b; });
  if (it == choices.end()) return read_only(*b, fmt::format("c\xC3\xB3" "digo {}", *b));
  // The start value is the position in the list, not the stored byte: with choices for 0, 2 and 5,
  // a stored 5 starts at 2.
  return shown(*b, static_cast<double>(it - choices.begin()));
}

// Here picked is the byte to store, not a position in the list, unlike the start value from
// choice_show.
std::optional<PendingEdit> choice_edit(std::string_view label, Image image, const FieldDef& def,
                                       std::span<const Choice> choices, std::uint64_t base,
                                       std::uint8_t picked) {
  const auto b = present_value(def, image, 1);
  if (!b || *b == picked) return std::nullopt;
  const auto name = [&](std::uint32_t v) -> std::string {
    for (const auto& [value, text] : choices) {
      if (value == v) return text;
    }
    return "?";
  };
  const std::string before = name(*b);
  if (before == "?") return std::nullopt;  // a stored byte no choice has is never edited
  return write_edit(image, def.offset, {static_cast<std::uint8_t>(*b)}, {picked},
                    address_of(base, def), label, before, name(picked));
}

FieldShow optional_u8_show(const FieldDef& def, ByteView image, std::uint8_t max,
                           std::uint8_t none) {
  const auto b = present_value(def, image, 1);
  if (!b) return {};
  // Must come before the range check, because the none byte may itself be 0 or above max. With
  // none 255 and max 99, a stored 255 starts at 0 instead of being read-only.
  if (*b == none) return shown(*b, 0);
  if (*b == 0 || *b > max) return read_only(*b, fmt::format("raw={}", *b));
  return shown(*b, *b);
}

std::optional<PendingEdit> optional_u8_edit(std::string_view label, Image image,
                                            const FieldDef& def, std::uint64_t base,
                                            std::uint8_t max, std::uint8_t none, double result) {
  const auto b = present_value(def, image, 1);
  const auto r = whole(result, 0, max);
  if (!b || !r) return std::nullopt;
  if (*b != none && (*b == 0 || *b > max)) return std::nullopt;
  // The editor's 0 means no value and is stored as the none byte: with none 255, going from 7 to 0
  // writes 255 and reads "Nenhum".
  const std::uint8_t n = *r < 1 ? none : static_cast<std::uint8_t>(*r);
  const auto text = [&](std::uint32_t v) { return v == none ? std::string("Nenhum") : dec(v); };
  // There is no test for an unchanged value above; write_edit returns nothing when the two bytes
  // are equal.
  return write_edit(image, def.offset, {static_cast<std::uint8_t>(*b)}, {n},
                    address_of(base, def), label, text(*b), text(n));
}

}  // namespace velquor::editors
