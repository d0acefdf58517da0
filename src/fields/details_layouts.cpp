// The detail-list and language layouts of the built-in releases. FM26 has neither; FM24 has only
// the player detail lists.
#include "fields/details_layouts.hpp"

#include <array>

namespace velquor::fields {

namespace {

// Codes 25 and 31 are repeated as suspension_code and holiday_code in player_details, so a change
// to either code must be made in both places.
constexpr std::array<CodeLabel, 2> kAbsenceKinds{{{25, "Suspension/ban"}, {31, "Holiday"}}};
constexpr std::array<CodeLabel, 2> kFavouriteReasons{{{1, "Como torcedor"}, {2, "Como jogador"}}};
// Code 15 stands last because this table keeps listing order. A binary search by code would
// therefore miss entries; look labels up with a linear scan.
constexpr std::array<CodeLabel, 6> kFm24ClauseLabels{{
    {32, "Appearance Fee"},
    {33, "Goal Bonus"},
    {34, "Clean Sheet Bonus"},
    {38, "Unused Substitute Fee"},
    {39, "Assist Bonus"},
    {15, "Relegation Wage Drop"},
}};
// The relegation clause is code 5 here but 15 in FM24, and 22 has a label only here, so a label
// table must be paired with the code arrays of its own release.
constexpr std::array<CodeLabel, 7> kFm27ClauseLabels{{
    {32, "Appearance Fee"},
    {33, "Goal Bonus"},
    {34, "Clean Sheet Bonus"},
    {38, "Unused Substitute Fee"},
    {39, "Assist Bonus"},
    {5, "Relegation Wage Drop"},
    {22, "Optional Contract Extension By Club"},
}};
// The layouts hold only spans into these arrays, so the arrays must keep static storage for as
// long as a layout can be read.
constexpr std::array<std::uint8_t, 5> kBonusCodes{32, 33, 34, 38, 39};
constexpr std::array<std::uint8_t, 1> kFm24RelegationCodes{15};
constexpr std::array<std::uint8_t, 1> kFm27RelegationCodes{5};
constexpr std::array<std::uint8_t, 1> kFm27ExtensionCodes{22};

// The two releases share every offset but the relations holder and the contract's bonus vector.
constexpr PlayerDetailsLayout player_details(std::span<const CodeLabel> clause_labels,
                                             std::span<const std::uint8_t> relegation,
                                             std::span<const std::uint8_t> extension,
                                             std::uint64_t relations_holder_offset,
                                             std::uint64_t bonuses_offset,
                                             bool null_holder_is_empty, bool profile_flag) {
  // Designated initialisers must follow the declaration order of the struct, and a member left out
  // would silently become zero or an empty span. Element offsets count from the start of an
  // element: with absence_size 32, absence 2 starts at byte 64, its date at 80 and its days at 86.
  return PlayerDetailsLayout{
      .absence_kinds = kAbsenceKinds,
      .favourite_reasons = kFavouriteReasons,
      .clause_labels = clause_labels,
      .bonus_codes = kBonusCodes,
      .relegation_clause_codes = relegation,
      .extension_clause_codes = extension,
      .injury_holder_offset = 248,
      .injuries_offset = 0,
      .injury_size = 56,
      .injury_name_pointer_offset = 8,
      .injury_name_offset = 32,
      .injury_date_offset = 32,
      .injury_days_offset = 40,
      .injury_light_days_offset = 42,
      .absences_offset = 24,
      .absence_size = 32,
      .absence_kind_offset = 5,
      .absence_date_offset = 16,
      .absence_days_offset = 22,
      .relations_holder_offset = relations_holder_offset,
      .relations_offset = 0,
      .relation_size = 16,
      .relation_target_offset = 0,
      .relation_kind_a_offset = 10,
      .relation_kind_b_offset = 11,
      .relation_extra_offset = 12,
      .relation_reason_offset = 8,
      .nation_name_offset = 24,
      .club_name_offset = 192,
      .bonuses_offset = bonuses_offset,
      .bonus_size = 8,
      .bonus_value_offset = 0,
      .bonus_second_offset = 4,
      .bonus_code_offset = 6,
      .suspension_code = 25,
      .holiday_code = 31,
      .favourite_club_kind = {1, 3},
      .other_nation_kind = {8, 9},
      .null_holder_is_empty = null_holder_is_empty,
      .profile_flag = profile_flag,
  };
}

// The two offsets are neighbouring arguments of one type, as are the two flags, so swapping either
// pair still compiles. The empty extension span means that no code counts as an extension clause
// in this release.
constexpr PlayerDetailsLayout kFm24PlayerDetails =
    player_details(kFm24ClauseLabels, kFm24RelegationCodes, {}, 760, 96, true, false);
// Both offsets lie 8 bytes further on than in FM24. The first flag is false, so a null injury
// holder means unreadable lists here, not a player without injuries.
constexpr PlayerDetailsLayout kFm27PlayerDetails = player_details(
    kFm27ClauseLabels, kFm27RelegationCodes, kFm27ExtensionCodes, 768, 104, false, true);

// Codes have gaps, so they cannot serve as indexes: code 5 sits at index 1.
constexpr std::array<CodeLabel, 3> kLanguageLevels{{{2, "Basic"}, {5, "Good"}, {7, "Fluent"}}};
// Codes 0 and 8 share one label, so a label cannot be turned back into a single code.
constexpr std::array<CodeLabel, 9> kCoachingLicences{{
    {0, "No Qualifications"},
    {1, "Continental Pro Licence"},
    {2, "Continental A Licence"},
    {3, "Continental B Licence"},
    {4, "Continental C Licence"},
    {5, "National A Licence"},
    {6, "National B Licence"},
    {7, "National C Licence"},
    {8, "No Qualifications"},
}};
// Sparse as well: code 62 sits at index 11, and a code that is not listed has no label.
constexpr std::array<CodeLabel, 14> kFormations{{
    {3, "4-4-2"},
    {4, "4-3-3 DM Wide"},
    {7, "4-4-2 Diamond Narrow"},
    {22, "4-4-2 2DM"},
    {27, "4-3-2-1 DM AM Narrow"},
    {28, "4-2-4 DM Wide"},
    {29, "4-2-3-1 DM AM Wide"},
    {30, "5-3-2 DM WB"},
    {32, "4-1-4-1 DM"},
    {33, "4-4-1-1 2DM"},
    {35, "5-2-3 DM Wide"},
    {62, "4-2-2-2 DM AM Narrow"},
    {63, "5-2-2-1 DM AM"},
    {64, "5-2-1-2 DM AM"},
}};

constexpr StaffDetailsLayout kFm27StaffDetails{
    .language_levels = kLanguageLevels,
    .coaching_licences = kCoachingLicences,
    .formations = kFormations,
    .staff_person_offset = 256,
    .languages_offset = 240,
    .language_level_offset = 8,
    .language_name_offset = 24,
    .nation_offset = 104,
    .nation_languages_offset = 72,
    .nation_languages_stride = 16,
};

}  // namespace

// The layouts are constants at namespace scope, so these pointers are never null, stay valid for
// the whole run and must not be freed. details_pending.cpp defines the same three functions, so a
// program can link only one of the two files.
const PlayerDetailsLayout* fm24_player_details() { return &kFm24PlayerDetails; }
const PlayerDetailsLayout* fm27_player_details() { return &kFm27PlayerDetails; }
const StaffDetailsLayout* fm27_staff_details() { return &kFm27StaffDetails; }

}  // namespace velquor::fields
