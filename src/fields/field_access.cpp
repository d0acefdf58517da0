#include "fields/field_access.hpp"

#include <cstddef>

namespace velquor::fields {

namespace {

// The profile readers serve only the contract sub-record, the one a profile keeps an image of.
bool is_contract_field(const FieldDef& def) {
  return def.location == FieldLocation::Relation && def.relation == "contract";
}

// The image a field's bytes lie in, or none when the profile does not have it. A role rating's
// offset indexes the separate role-rating record, never the record image, so no image holds it.
std::optional<ByteView> source_image(const RecordImages& profile, ByteView image,
                                     const FieldDef& def) {
  if (def.kind == ValueKind::RoleRating) return std::nullopt;
  if (def.location == FieldLocation::Own) return image;
  if (is_contract_field(def) && profile.contract) return *profile.contract;
  return std::nullopt;
}

template <class T>
std::optional<T> load_at(ByteView bytes, std::uint64_t offset) {
  // load_le checks the bounds without overflowing on a huge offset.
  if (offset > bytes.size()) return std::nullopt;
  return load_le<T>(bytes, static_cast<std::size_t>(offset));
}

}  // namespace

std::optional<std::uint16_t> read_u16_field(const RecordImages& profile, ByteView image,
                                            const FieldDef& def) {
  const auto source = source_image(profile, image, def);
  if (!source) return std::nullopt;
  return load_at<std::uint16_t>(*source, def.offset);
}

std::optional<std::uint32_t> read_u32_field(const RecordImages& profile, ByteView image,
                                            const FieldDef& def) {
  const auto source = source_image(profile, image, def);
  if (!source) return std::nullopt;
  return load_at<std::uint32_t>(*source, def.offset);
}

std::optional<std::uint32_t> read_record_field(const RecordImages& profile, ByteView image,
                                               const FieldDef& def) {
  if (def.location == FieldLocation::Absent) return std::nullopt;
  switch (def.kind) {
    case ValueKind::U16:
    case ValueKind::BoundedU16:
      if (const auto v = read_u16_field(profile, image, def)) return *v;
      return std::nullopt;
    case ValueKind::U32:
      return read_u32_field(profile, image, def);
    case ValueKind::RawByte: {
      const auto source = source_image(profile, image, def);
      if (!source) return std::nullopt;
      if (const auto v = load_at<std::uint8_t>(*source, def.offset)) return *v;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> read_field_in_bytes(ByteView image, const FieldDef& def) {
  if (def.location != FieldLocation::Own) return std::nullopt;
  switch (def.kind) {
    case ValueKind::RawByte:
      if (const auto v = load_at<std::uint8_t>(image, def.offset)) return *v;
      return std::nullopt;
    case ValueKind::U16:
    case ValueKind::BoundedU16:
      if (const auto v = load_at<std::uint16_t>(image, def.offset)) return *v;
      return std::nullopt;
    case ValueKind::U32:
      return load_at<std::uint32_t>(image, def.offset);
    default:
      return std::nullopt;
  }
}

std::optional<std::uint8_t> read_byte_by_key(const RecordImages& profile, std::string_view key) {
  if (profile.schema == nullptr) return std::nullopt;
  const FieldDef* def = find_field(*profile.schema, key);
  if (def == nullptr) return std::nullopt;
  const auto source = source_image(profile, profile.record, *def);
  if (!source) return std::nullopt;
  const auto v = load_at<std::uint8_t>(*source, def->offset);
  if (!v) return std::nullopt;
  if (def->kind != ValueKind::ScaledByte) return *v;
  // Stored 0..100; the sum is taken on 8 bits, so the stray values 254 and 255 show as 0.
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(*v + 2) / 5);
}

std::optional<std::uint32_t> read_u32_by_key(const RecordImages& profile, std::string_view key) {
  if (profile.schema == nullptr) return std::nullopt;
  const FieldDef* def = find_field(*profile.schema, key);
  if (def == nullptr) return std::nullopt;
  return read_u32_field(profile, profile.record, *def);
}

}  // namespace velquor::fields
