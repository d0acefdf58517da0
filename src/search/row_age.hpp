#pragma once
// A person's age as the result rows show it: from the date of birth in the record image when
// the game date is known, else the release's base year less the birth year.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bytes.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"

namespace velquor::search {

// Offset of the date field `key` when the schema keeps it in the record itself.
std::optional<std::uint64_t> own_date_offset(const fields::ReleaseSchema& schema,
                                             std::string_view key);

std::optional<std::uint16_t> age_of_row(ByteView image, std::uint16_t birth_year,
                                        std::optional<std::uint64_t> dob_offset,
                                        std::uint16_t base_year,
                                        std::optional<fields::GameDate> date);

}  // namespace velquor::search
