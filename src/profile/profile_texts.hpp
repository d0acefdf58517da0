#pragma once
// Texts and small computations of the profile pages that need no window: languages, record
// dates, the header's age and UID, and dates a number of days after another.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/bytes.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "person/person_languages.hpp"
#include "player/player_profile.hpp"

namespace velquor::profile {

// "{name} ({level})" per language, joined with ", ".
std::string languages_text(std::span<const person::LanguageEntry> languages);

// "29 Fev 2024" for the date field (day word, then year word) at `offset`; none when its bytes lie
// outside the image, the year is outside 1900..2050 or the day is not a day of that year.
std::optional<std::string> field_date_text(ByteView image, std::uint64_t offset);

// The date n days after `start`, carried into the following years.
fields::GameDate date_after(fields::GameDate start, std::uint32_t days);

// Days since a fixed epoch by the proleptic Gregorian count (day of year included).
std::int64_t day_number(fields::GameDate date);

// Days from `start` to `today`, clamped to 0..65535.
std::uint16_t elapsed_days(fields::GameDate start, fields::GameDate today);

// The profile's own game date, when it was read and is a real date.
std::optional<fields::GameDate> profile_game_date(const player::PlayerProfile& profile);

// The player's UID through the catalogue of the build the profile was read under.
std::optional<std::uint32_t> player_uid(const player::PlayerProfile& profile);
// Its decimal text, "Desconhecido" when it cannot be read.
std::string player_uid_text(const player::PlayerProfile& profile);

// The age the header shows: from the shell's date when there is one, else from the schema's base
// year with the plausibility checks that estimate needs.
std::optional<std::uint8_t> player_age(const fields::ReleaseSchema& schema,
                                       const player::PlayerProfile& profile,
                                       std::optional<fields::GameDate> today);

}  // namespace velquor::profile
