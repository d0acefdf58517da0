#pragma once
// A loaded player of a chosen release with an all-zero record, and setters that place values by
// catalogue key, so each test states only the values it is about.

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "player/player_profile.hpp"
#include "game_identity/builds.hpp"

namespace velquor::profile::testing {

inline player::PlayerProfile player_of(std::string_view build_name,
                                       std::uint64_t address = 0x10000000) {
  player::PlayerProfile p;
  const game_identity::RecordedBuild* recorded = game_identity::recorded_build_named(build_name);
  EXPECT_NE(recorded, nullptr) << build_name;
  p.build.recorded = recorded;
  p.address = address;
  p.record = Bytes(static_cast<std::size_t>(recorded->schema->player_record_size), 0);
  return p;
}

inline const fields::FieldDef& def_of(const player::PlayerProfile& p, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(*p.schema(), key);
  if (def == nullptr) ADD_FAILURE() << "no field " << key;
  static const fields::FieldDef none{};
  return def != nullptr ? *def : none;
}

// Puts a value on the 1..20 scale into the field, in the form its kind stores.
inline void set_rating(player::PlayerProfile& p, std::string_view key, std::uint8_t value) {
  const fields::FieldDef& def = def_of(p, key);
  p.record.at(def.offset) = def.kind == fields::ValueKind::ScaledByte
                                ? static_cast<std::uint8_t>(value == 0 ? 0 : 5 * value - 2)
                                : value;
}

inline void set_u16(player::PlayerProfile& p, std::string_view key, std::uint16_t value) {
  const fields::FieldDef& def = def_of(p, key);
  store_le(p.record.data() + def.offset, value);
}

}  // namespace velquor::profile::testing
