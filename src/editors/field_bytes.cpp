/*
 * Reads little-endian values out of a record image and writes changed bytes back, with fits
 * guarding both directions. An editor takes its width from field_width or fixes it itself, reads
 * with read_value, and hands old and new bytes to write_edit, which changes the image and returns
 * the matching edit in one step.
 */
#include "editors/field_bytes.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "edit_history/change_description.hpp"

namespace velquor::editors {

namespace {

struct WidthOverride {
  std::string_view key;
  std::size_t width;
};

// Fields whose catalogue kind is not their width. The gender is one byte (every release that
// has it puts it at an odd offset, so a 16-bit write would reach into the next byte); the
// identifiers and the club's money and attendance values are 32-bit, as the search lists and
// the club page read them, though some catalogues list them as 16-bit.
constexpr std::array kWidthOverrides{
    WidthOverride{"c_gender", 1},
    WidthOverride{"p_uid", 4},
    WidthOverride{"s_id", 4},
    WidthOverride{"c_uid", 4},
    WidthOverride{"c_balance", 4},
    WidthOverride{"c_transfer_budget", 4},
    WidthOverride{"c_transfer_remaining", 4},
    WidthOverride{"c_wage_budget", 4},
    WidthOverride{"c_wage_spend", 4},
    WidthOverride{"c_wage_total", 4},
    WidthOverride{"c_youth_grant", 4},
    WidthOverride{"c_next_transfer_min", 4},
    WidthOverride{"c_avg_attendance", 4},
    WidthOverride{"c_min_attendance", 4},
    WidthOverride{"c_max_attendance", 4},
};

}  // namespace

std::size_t kind_width(fields::ValueKind kind) {
  using fields::ValueKind;
  switch (kind) {
    case ValueKind::RawByte:
    case ValueKind::ScaledByte:
    case ValueKind::RoleRating:
      return 1;
    case ValueKind::U16:
    case ValueKind::BoundedU16:
      return 2;
    case ValueKind::U32:
    case ValueKind::Date:
    case ValueKind::TicketPrice:
      return 4;
    case ValueKind::Pointer:
    case ValueKind::Text:
      return 8;
  }
  return 1;
}

// The table is consulted only for the two 16-bit kinds; a field listed with another kind keeps
// that kind's width, even when its key is in the table.
std::size_t field_width(const fields::FieldDef& def) {
  if (def.kind == fields::ValueKind::U16 || def.kind == fields::ValueKind::BoundedU16) {
    for (const auto& entry : kWidthOverrides) {
      if (entry.key == def.key) return entry.width;
    }
  }
  return kind_width(def.kind);
}

// The offset is compared first so that the subtraction cannot wrap, and offset + width is never
// formed. For offset 98, width 4 and size 100, only 2 bytes remain and the answer is false.
bool fits(std::uint64_t offset, std::size_t width, std::size_t size) {
  return offset <= size && size - offset >= width;
}

std::optional<std::uint32_t> read_value(ByteView image, std::uint64_t offset, std::size_t width) {
  // The result holds 32 bits, so the 8-byte kinds are refused here as well as a width of 0.
  if (width == 0 || width > 4 || !fits(offset, width, image.size())) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The first byte is the lowest: 0x10 0x27 reads as 0x2710, which is 10000.
    value |= static_cast<std::uint32_t>(image[static_cast<std::size_t>(offset) + i]) << (8 * i);
  }
  return value;
}

Bytes value_bytes(std::uint32_t value, std::size_t width) {
  Bytes out;
  // Stops at 4 bytes, because shifting a 32-bit value by 32 or more is undefined; a greater width
  // still yields 4 bytes.
  for (std::size_t i = 0; i < width && i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return out;
}

std::uint32_t width_max(std::size_t width) {
  // Width 4 needs its own case, since the shift below would be by the full 32 bits. Width 2 gives
  // 65535.
  if (width >= 4) return std::numeric_limits<std::uint32_t>::max();
  return (std::uint32_t{1} << (8 * width)) - 1;
}

std::string edit_text(std::string_view label, std::string_view before, std::string_view after) {
  return fmt::format("{}: {} \xE2\x86\x92 {}", label, before, after);
}

std::optional<edit_history::PendingEdit> write_edit(Image image, std::uint64_t offset,
                                                    Bytes old_bytes, Bytes new_bytes,
                                                    std::uint64_t address, std::string_view label,
                                                    std::string_view before,
                                                    std::string_view after) {
  // Differing lengths are refused too, so an edit replaces a field without resizing it. The old
  // bytes are not compared with the image; the caller must pass what it read there.
  if (old_bytes == new_bytes || old_bytes.size() != new_bytes.size()) return std::nullopt;
  if (!fits(offset, new_bytes.size(), image.size())) return std::nullopt;
  // The image is written only after both checks, and before new_bytes is moved into the edit.
  std::copy(new_bytes.begin(), new_bytes.end(),
            image.begin() + static_cast<std::ptrdiff_t>(offset));
  edit_history::PendingEdit edit;
  edit.old_bytes = std::move(old_bytes);
  edit.new_bytes = std::move(new_bytes);
  edit.text = edit_text(label, before, after);
  edit.change = edit_history::describe_change_text(label, before, after);
  edit.address = address;
  return edit;
}

}  // namespace velquor::editors
