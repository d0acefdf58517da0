/*
 * Projects how far a player's attributes could grow and writes the projection into a copy of the
 * record. The gap between the p_ca and p_pa bytes becomes a margin, a table assigns each attribute
 * a growth class, and the class factor scales the distance left to 20. Estimates are made on the
 * shown 1 to 20 scale and converted back to the stored form at the end. The profile itself is
 * never changed. The rest picks the overview's width and column arrangement.
 */
#include "profile/potential.hpp"

#include <cmath>
#include <limits>

#include "editors/numeric.hpp"
#include "fields/field_access.hpp"

namespace velquor::profile {
namespace {

// Row order is also the order of the resulting estimates. The size is fixed, so a removed row
// without a new count would leave an empty one at the end.
constexpr std::array<GrowthRow, 52> kOutfield = {{
    {"crossing", 0}, {"dribbling", 0}, {"finishing", 0}, {"heading", 0}, {"long_shots", 0},
    {"marking", 0}, {"passing", 0}, {"tackling", 0}, {"technique", 0}, {"first_touch", 0},
    {"corners", 0}, {"free_kicks", 0}, {"long_throws", 0}, {"penalty_taking", 0},
    {"anticipation", 0}, {"composure", 0}, {"concentration", 0}, {"decisions", 0}, {"flair", 0},
    {"off_the_ball", 0}, {"positioning", 0}, {"vision", 0},
    {"aggression", 3}, {"bravery", 3}, {"determination", 3}, {"leadership", 3}, {"teamwork", 3},
    {"work_rate", 3},
    {"acceleration", 1}, {"agility", 1}, {"balance", 1}, {"jumping_reach", 1},
    {"natural_fitness", 1}, {"pace", 1}, {"stamina", 1}, {"strength", 1},
    {"handling", 3}, {"aerial_reach", 3}, {"command_of_area", 3}, {"communication", 3},
    {"kicking", 3}, {"throwing", 3}, {"one_on_ones", 3}, {"reflexes", 3}, {"eccentricity", 3},
    {"rushing_out", 3}, {"punching", 3},
    {"consistency", 2}, {"p_versatility", 2},
    {"important_matches", 3}, {"injury_proneness", 3}, {"p_dirtiness", 3},
}};

// Lists the same keys as the outfield table with other classes; a key added to one belongs in the
// other too.
constexpr std::array<GrowthRow, 52> kGoalkeeper = {{
    {"handling", 0}, {"aerial_reach", 0}, {"command_of_area", 0}, {"communication", 0},
    {"kicking", 0}, {"throwing", 0}, {"one_on_ones", 0}, {"reflexes", 0}, {"eccentricity", 0},
    {"rushing_out", 0}, {"punching", 0},
    {"crossing", 3}, {"dribbling", 3}, {"finishing", 3}, {"long_shots", 3}, {"tackling", 3},
    {"corners", 3}, {"free_kicks", 3}, {"long_throws", 3}, {"penalty_taking", 3},
    {"heading", 0}, {"marking", 0}, {"passing", 0}, {"technique", 0}, {"first_touch", 0},
    {"anticipation", 0}, {"composure", 0}, {"concentration", 0}, {"decisions", 0},
    {"flair", 3}, {"off_the_ball", 3},
    {"positioning", 0}, {"vision", 0},
    {"aggression", 3},
    {"bravery", 0},
    {"determination", 3}, {"leadership", 3}, {"teamwork", 3}, {"work_rate", 3},
    {"acceleration", 1}, {"agility", 1}, {"balance", 1}, {"jumping_reach", 1},
    {"natural_fitness", 1}, {"pace", 1}, {"stamina", 1}, {"strength", 1},
    {"consistency", 2}, {"p_versatility", 2},
    {"important_matches", 3}, {"injury_proneness", 3}, {"p_dirtiness", 3},
}};

// The attribute's own catalogue entry when it is an own byte inside the record.
const fields::FieldDef* attribute_def(const player::PlayerProfile& profile, std::string_view key) {
  const fields::ReleaseSchema* schema = profile.schema();
  if (schema == nullptr) return nullptr;
  const fields::FieldDef* def = fields::find_field(*schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Own) return nullptr;
  // This bound is what lets callers index the record with the offset unchecked.
  if (def->offset >= profile.record.size()) return nullptr;
  return def;
}

// Rounded half away from zero and saturated into an int before the 1..20 clamp.
std::uint8_t grown_value(std::uint8_t current, float factor, float margin) {
  const float a = static_cast<float>(current);
  // Growth shrinks as the value nears 20. With a factor of 1 and a margin of 25, a 10 becomes 10 *
  // 25 / 50 + 10 = 15. The steps stay separate because another order of float operations could
  // round differently and tip a value lying near a half.
  float raw = (20.0f - a) * factor;
  raw = raw * margin;
  raw = raw / 50.0f;
  raw = raw + a;
  const float rounded = std::round(raw);
  long long e = 0;
  // Converting NaN or an out-of-range float to an integer is undefined, so these cases are settled
  // before the cast.
  if (std::isnan(rounded)) {
    e = 0;
  } else if (rounded >= static_cast<float>(std::numeric_limits<int>::max())) {
    e = std::numeric_limits<int>::max();
  } else if (rounded <= static_cast<float>(std::numeric_limits<int>::min())) {
    e = std::numeric_limits<int>::min();
  } else {
    e = static_cast<long long>(rounded);
  }
  // Also catches NaN, which became 0, and negative results.
  if (e < 2) return 1;
  if (e >= 20) return 20;
  return static_cast<std::uint8_t>(e);
}

}  // namespace

std::span<const GrowthRow> outfield_growth_classes() { return kOutfield; }
std::span<const GrowthRow> goalkeeper_growth_classes() { return kGoalkeeper; }

std::vector<PotentialEstimate> estimate_potential(const player::PlayerProfile& profile,
                                                  std::span<const GrowthRow> classes,
                                                  float margin) {
  std::vector<PotentialEstimate> out;
  for (const GrowthRow& row : classes) {
    const fields::FieldDef* def = attribute_def(profile, row.key);
    if (def == nullptr) continue;
    const std::uint32_t a =
        editors::rating_shown(def->kind, profile.record[static_cast<std::size_t>(def->offset)]);
    // A shown value outside 1 to 20 is no usable rating, so the attribute is skipped rather than
    // clamped.
    if (a == 0 || a > 20) continue;
    // A class beyond the factor table falls back to entry 3 instead of reading past the end.
    const float factor = GROWTH_FACTORS[row.growth_class < GROWTH_FACTORS.size() ? row.growth_class
                                                                                   : 3];
    const std::uint8_t current = static_cast<std::uint8_t>(a);
    const std::uint8_t e = grown_value(current, factor, margin);
    // Only real increases are reported, so an attribute that rounds back to its current value is
    // absent from the list.
    if (current < e) out.push_back(PotentialEstimate{std::string(row.key), current, e});
  }
  return out;
}

Bytes potential_image(const player::PlayerProfile& profile) {
  Bytes copy = profile.record;
  const fields::RecordImages images = profile.images();
  const auto ca = fields::read_byte_by_key(images, "p_ca");
  const auto pa = fields::read_byte_by_key(images, "p_pa");
  // Without both values, with a zero p_ca or with no room to grow, the result is a plain copy.
  // Past this point the margin is at least 1; 120 and 150 give 30.
  if (!ca || !pa || *ca == 0 || *pa <= *ca) return copy;
  const float margin = static_cast<float>(*pa - *ca);
  const auto gk = fields::read_byte_by_key(images, "pos_gk");
  // A missing pos_gk byte counts as an outfield player, as does any value up to 16.
  const auto classes =
      gk && *gk > 16 ? goalkeeper_growth_classes() : outfield_growth_classes();
  for (const PotentialEstimate& est : estimate_potential(profile, classes, margin)) {
    // An estimate carries only its key, so the definition is looked up again to find the byte and
    // its storage kind.
    const fields::FieldDef* def = attribute_def(profile, est.key);
    if (def == nullptr) continue;
    const auto at = static_cast<std::size_t>(def->offset);
    // The estimate is on the shown scale, so a scaled byte has to be converted back while a raw
    // byte takes it directly. Other kinds keep their value.
    if (def->kind == fields::ValueKind::ScaledByte) {
      copy[at] = editors::scaled_stored(est.estimate);
    } else if (def->kind == fields::ValueKind::RawByte) {
      copy[at] = est.estimate;
    }
  }
  return copy;
}

const std::array<AttributeCard, 4> ATTRIBUTE_CARDS = {{
    {{"Técnicos", fields::FieldSection::Technical}, {"Bolas Paradas", fields::FieldSection::SetPieces}},
    {{"Mental", fields::FieldSection::Mental}, {"Personalidade", fields::FieldSection::Personality}},
    {{"Físicos", fields::FieldSection::Physical}, {"Ocultos", fields::FieldSection::Hidden}},
    {{"Goleiros", fields::FieldSection::Goalkeeping}, {"Pés", fields::FieldSection::Feet}},
}};

float overview_width(float available, float visible) {
  float w = available < visible ? available : visible;
  // The negated test turns NaN into 0 as well as negative widths.
  if (!(w > 0.0f)) w = 0.0f;
  return w > 1450.0f ? 1450.0f : w;
}

// Each arrangement places items 0 to 4 exactly once and leaves the unused columns empty at the
// end. Widths are tested from the widest down, so 900 gives four columns with items 3 and 4
// sharing the last.
OverviewLayout overview_layout(float width) {
  OverviewLayout out;
  if (width >= 1200.0f) {
    out.columns = 5;
    out.items = {{{0}, {1}, {2}, {3}, {4}}};
  } else if (width >= 880.0f) {
    out.columns = 4;
    out.items = {{{0}, {1}, {2}, {3, 4}, {}}};
  } else if (width >= 720.0f) {
    out.columns = 3;
    out.items = {{{0}, {1, 3}, {2, 4}, {}, {}}};
  } else if (width >= 600.0f) {
    out.columns = 2;
    out.items = {{{0, 2}, {1, 3, 4}, {}, {}, {}}};
  } else {
    out.columns = 1;
    out.items = {{{0, 1, 2, 3, 4}, {}, {}, {}, {}}};
  }
  return out;
}

}  // namespace velquor::profile
