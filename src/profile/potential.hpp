#pragma once
// The read-only potential view of the overview tab: each attribute raised by a share of its
// distance to 20 that depends on how the attribute grows and on how far the potential ability lies
// above the current one. Nothing here is ever written to the game.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "player/player_profile.hpp"

namespace velquor::profile {

// Share of the distance to 20 gained by growth class 0..3.
inline constexpr std::array<float, 4> GROWTH_FACTORS = {0.60f, 0.35f, 0.15f, 0.0f};

struct GrowthRow {
  std::string_view key;  // player catalogue key
  std::uint8_t growth_class = 3;
};

// 52 rows each, in the order the estimate reports them.
std::span<const GrowthRow> outfield_growth_classes();
std::span<const GrowthRow> goalkeeper_growth_classes();

struct PotentialEstimate {
  std::string key;
  std::uint8_t current = 0;   // 1..20
  std::uint8_t estimate = 0;  // current < estimate <= 20
  friend bool operator==(const PotentialEstimate&, const PotentialEstimate&) = default;
};

// One row per attribute of `classes` that the profile's own catalogue maps inside its record and
// that would grow, in list order.
std::vector<PotentialEstimate> estimate_potential(const player::PlayerProfile& profile,
                                                  std::span<const GrowthRow> classes, float margin);

// A copy of the record with every estimate written in (the catalogue's own form of the value);
// the plain copy when CA or PA is missing, CA is 0 or PA does not exceed CA.
Bytes potential_image(const player::PlayerProfile& profile);

// The four attribute cards of the overview tab, each two (title, section) halves.
struct CardHalf {
  std::string_view title;
  fields::FieldSection section;
};
struct AttributeCard {
  CardHalf first;
  CardHalf second;
};
extern const std::array<AttributeCard, 4> ATTRIBUTE_CARDS;

// The overview tab's columns: item 0 is the overview column, 1..4 the attribute cards.
struct OverviewLayout {
  std::size_t columns = 1;
  std::array<std::vector<std::uint8_t>, 5> items;  // only the first `columns` are used
};

// The width the tab lays out in: the smaller of the two widths, at least 0, at most 1450.
float overview_width(float available, float visible);
// The columns for that width.
OverviewLayout overview_layout(float width);

}  // namespace velquor::profile
