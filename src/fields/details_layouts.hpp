#pragma once
// The per-release layouts of the structures hanging off a person that the field catalogue does
// not describe: the player detail lists (injuries, absences, relations, contract bonuses) and a
// person's languages, with the label tables the profile pages show. Static program data, read by
// both threads; a schema points to the layouts of its release.

#include <cstdint>
#include <span>
#include <string_view>

#include "fields/schema.hpp"

namespace velquor::fields {

// A code of the game and its label; lists are ascending by code unless said otherwise.
using CodeLabel = LevelLabel;

// The two kind bytes (a, b) of a relation element.
struct RelationKind {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  friend bool operator==(const RelationKind&, const RelationKind&) = default;
};

struct PlayerDetailsLayout {
  std::span<const CodeLabel> absence_kinds;
  std::span<const CodeLabel> favourite_reasons;
  std::span<const CodeLabel> clause_labels;  // in the game's listing order, not by code
  std::span<const std::uint8_t> bonus_codes;
  std::span<const std::uint8_t> relegation_clause_codes;
  std::span<const std::uint8_t> extension_clause_codes;

  // The object holding the injury and absence vectors, from the player record.
  std::uint64_t injury_holder_offset;
  std::uint64_t injuries_offset;
  std::uint64_t injury_size;
  std::uint64_t injury_name_pointer_offset;
  std::uint64_t injury_name_offset;
  std::uint64_t injury_date_offset;
  std::uint64_t injury_days_offset;
  std::uint64_t injury_light_days_offset;  // injury_days_offset + 2
  std::uint64_t absences_offset;
  std::uint64_t absence_size;
  std::uint64_t absence_kind_offset;
  std::uint64_t absence_date_offset;
  std::uint64_t absence_days_offset;

  // The object holding the relation vector (favourite clubs, other nationalities).
  std::uint64_t relations_holder_offset;
  std::uint64_t relations_offset;
  std::uint64_t relation_size;
  std::uint64_t relation_target_offset;
  std::uint64_t relation_kind_a_offset;
  std::uint64_t relation_kind_b_offset;
  std::uint64_t relation_extra_offset;
  std::uint64_t relation_reason_offset;
  std::uint64_t nation_name_offset;
  std::uint64_t club_name_offset;

  // The bonus vector of the contract sub-record.
  std::uint64_t bonuses_offset;
  std::uint64_t bonus_size;
  std::uint64_t bonus_value_offset;
  std::uint64_t bonus_second_offset;
  std::uint64_t bonus_code_offset;

  std::uint8_t suspension_code;
  std::uint8_t holiday_code;
  RelationKind favourite_club_kind;
  RelationKind other_nation_kind;
  // A null injury holder means no injuries and no absences (rather than unreadable lists).
  bool null_holder_is_empty;
  // Consulted by the profile pages only.
  bool profile_flag;
};

struct StaffDetailsLayout {
  std::span<const CodeLabel> language_levels;
  std::span<const CodeLabel> coaching_licences;
  std::span<const CodeLabel> formations;
  std::uint64_t staff_person_offset;
  std::uint64_t languages_offset;
  std::uint64_t language_level_offset;
  std::uint64_t language_name_offset;
  std::uint64_t nation_offset;
  std::uint64_t nation_languages_offset;
  std::uint64_t nation_languages_stride;
};

}  // namespace velquor::fields
