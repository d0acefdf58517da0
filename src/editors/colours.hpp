#pragma once
// The colours of 1-20 values: ratings in the editors, the staff role ratings and the grey of a
// value no editor can take.

#include <cstdint>
#include <optional>

#include "core/colour.hpp"

namespace velquor::editors {

inline constexpr Rgba kReadOnlyGrey = rgb(0x6E, 0x6E, 0x6E);

// The colour of a shown rating under the theme byte of the frame (none: the plain colours). The
// dark look shows the middle ratings 6 to 10 in white, where orange and lime read poorly.
Rgba rating_colour(std::uint32_t value, std::optional<std::uint8_t> theme);

// The colour of a staff role rating: the rating colours without the dark-look exception, red for
// anything above 20.
Rgba role_colour(std::uint32_t value);

}  // namespace velquor::editors
