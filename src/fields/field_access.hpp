#pragma once
// Readers of one field's value from the byte images of a loaded record. They never allocate and
// never touch the game; every failure (field missing in the release, bytes not at hand) is an
// absent value, since the pages simply show nothing for it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bytes.hpp"
#include "fields/schema.hpp"

namespace velquor::fields {

// What a loaded profile hands to the readers: the schema of its build, its record image in plain
// layout and, when it was read, its contract image.
struct RecordImages {
  const ReleaseSchema* schema = nullptr;
  ByteView record;
  std::optional<ByteView> contract;
};

// 16 or 32 bits at the field's offset, whatever its kind: from `image` for an Own field, from the
// profile's contract image for a field of the "contract" relation. A role rating lies outside
// the record, so it gives none.
std::optional<std::uint16_t> read_u16_field(const RecordImages& profile, ByteView image,
                                            const FieldDef& def);
std::optional<std::uint32_t> read_u32_field(const RecordImages& profile, ByteView image,
                                            const FieldDef& def);

// The value of a RawByte, U16, BoundedU16 or U32 field, widened; none for every other kind.
std::optional<std::uint32_t> read_record_field(const RecordImages& profile, ByteView image,
                                               const FieldDef& def);

// Same for a plain image without a profile: Own fields only.
std::optional<std::uint32_t> read_field_in_bytes(ByteView image, const FieldDef& def);

// The byte at the field's offset, a ScaledByte turned to the 1-20 scale; any other kind gives its
// first byte unchanged.
std::optional<std::uint8_t> read_byte_by_key(const RecordImages& profile, std::string_view key);

std::optional<std::uint32_t> read_u32_by_key(const RecordImages& profile, std::string_view key);

}  // namespace velquor::fields
