#pragma once
// Where an editor's bytes lie and how many it reads and writes. An editor writes exactly the
// bytes it read, and never a byte beyond the field: for a few fields the catalogue's kind is not
// the width the game and every reader of this program use, and that width wins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"

namespace velquor::editors {

// The profile's copy of one record, written by the editors in place.
using Image = std::span<std::uint8_t>;

// The width a value kind takes in a record: 1, 2, 4 or 8 bytes.
std::size_t kind_width(fields::ValueKind kind);

// The width an editor reads and writes for a field: the kind's, except where the readers take
// another: one byte for the gender (a byte at an odd offset), four for the identifiers and the
// club money and attendance values that the catalogues list as 16-bit.
std::size_t field_width(const fields::FieldDef& def);

// Whether `width` bytes at `offset` lie wholly inside an image of `size` bytes (no overflow).
bool fits(std::uint64_t offset, std::size_t width, std::size_t size);

// The unsigned little-endian value of 1, 2 or 4 bytes at `offset`; none when it does not fit.
std::optional<std::uint32_t> read_value(ByteView image, std::uint64_t offset, std::size_t width);

// The low `width` bytes of a value, little-endian.
Bytes value_bytes(std::uint32_t value, std::size_t width);

// The largest value `width` bytes hold.
std::uint32_t width_max(std::size_t width);

// Puts `new_bytes` into the image at `offset` and builds the edit: the "{}: {} → {}" text and
// its change description from the label and the two texts. None, and nothing written, when the
// bytes are equal or do not fit.
std::optional<edit_history::PendingEdit> write_edit(Image image, std::uint64_t offset,
                                                    Bytes old_bytes, Bytes new_bytes,
                                                    std::uint64_t address, std::string_view label,
                                                    std::string_view before,
                                                    std::string_view after);

// "{}: {} → {}".
std::string edit_text(std::string_view label, std::string_view before, std::string_view after);

}  // namespace velquor::editors
