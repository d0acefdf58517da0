#pragma once
// Which cached club a profile's club line opens: one found unambiguously in the shared search
// lists, by its record address when the profile knows it, else by its name.

#include <cstdint>
#include <optional>
#include <string_view>

#include "search_lists/search_lists.hpp"

namespace velquor::profile {

// Game addresses that can be a record: 0x10001..0x7FFFFFFFFFFE.
bool in_user_space(std::uint64_t address);

// The club row the link opens: the only row with that address, or without an address the only
// row whose name equals the trimmed name ignoring ASCII case; none without lists, with an
// address outside user space, or when two rows match.
const search_lists::ClubRow* unique_club_row(const search_lists::SearchLists* lists,
                                             std::string_view name,
                                             std::optional<std::uint64_t> address);

}  // namespace velquor::profile
