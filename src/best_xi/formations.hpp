/*
 * Holds the slot layouts and rating weights as compile-time tables, with two lookups over them.
 * formation_at turns a picker index into a formation; each of its slots carries a position key,
 * and position_weights turns that key into twelve weighted attributes. The text keys are the only
 * tie between the two tables, and every key used by a slot has a weight row. Both lookups hand out
 * references or pointers to static data, so what they return stays valid for the whole program and
 * is not to be freed.
 */
#pragma once
// The five formations of the best eleven and the attribute weights that rate a player for a
// position. Both are fixed program data shared by the solver, the page and its board.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velquor::best_xi {

// Every formation must list exactly this many slots: one more does not compile, while one fewer
// compiles and leaves a last slot with empty texts at (0, 0).
inline constexpr std::size_t kSlotCount = 11;
// The same holds for the weight lists: a missing entry would become an empty key with weight 0.
inline constexpr std::size_t kWeightCount = 12;

// A slot's place in the array is its identity: the board matches result slot s with formation slot
// s, so reordering entries changes which label and point a stored result's player gets.
struct FormationSlot {
  std::string_view label;         // drawn on the shirt and heading the slot's depth list
  // Slots may share a key, as "DC (L)" and "DC (R)" share pos_dc; only the label and point tell
  // them apart. The board also picks the keeper's shirt by comparing this with pos_gk.
  std::string_view position_key;  // the familiarity field of the slot's position
  // Left and right partners mirror around 0.5, such as 0.12 and 0.88. Slots at one height keep at
  // least 0.24 between them, which leaves room for the board's boxes of 0.23.
  float x;  // fraction of the pitch's inner width, from the left touchline
  float y;  // fraction of the inner height, from the attacking goal line at the top
};

struct Formation {
  std::string_view name;
  std::array<FormationSlot, kSlotCount> slots;  // the goalkeeper first
};

// In picker order.
inline constexpr std::array<Formation, 5> kFormations{{
    {"4-1-2-2-1",
     {{{"GL", "pos_gk", 0.5f, 0.9f},
       {"LE", "pos_dl", 0.12f, 0.72f},
       {"DC (L)", "pos_dc", 0.37f, 0.72f},
       {"DC (R)", "pos_dc", 0.63f, 0.72f},
       {"LD", "pos_dr", 0.88f, 0.72f},
       {"VOL", "pos_dm", 0.5f, 0.56f},
       {"MC (L)", "pos_mc", 0.36f, 0.4f},
       {"MC (R)", "pos_mc", 0.64f, 0.4f},
       {"PE", "pos_aml", 0.15f, 0.23f},
       {"PD", "pos_amr", 0.85f, 0.23f},
       {"ATA", "pos_st", 0.5f, 0.08f}}}},
    {"4-2-3-1",
     {{{"GL", "pos_gk", 0.5f, 0.9f},
       {"LE", "pos_dl", 0.12f, 0.72f},
       {"DC (L)", "pos_dc", 0.37f, 0.72f},
       {"DC (R)", "pos_dc", 0.63f, 0.72f},
       {"LD", "pos_dr", 0.88f, 0.72f},
       {"DM (L)", "pos_dm", 0.36f, 0.53f},
       {"DM (R)", "pos_dm", 0.64f, 0.53f},
       {"PE", "pos_aml", 0.15f, 0.23f},
       {"MEI", "pos_amc", 0.5f, 0.27f},
       {"PD", "pos_amr", 0.85f, 0.23f},
       {"ATA", "pos_st", 0.5f, 0.08f}}}},
    {"4-4-2",
     {{{"GL", "pos_gk", 0.5f, 0.9f},
       {"LE", "pos_dl", 0.12f, 0.72f},
       {"DC (L)", "pos_dc", 0.37f, 0.72f},
       {"DC (R)", "pos_dc", 0.63f, 0.72f},
       {"LD", "pos_dr", 0.88f, 0.72f},
       {"ME", "pos_ml", 0.12f, 0.4f},
       {"MC (L)", "pos_mc", 0.36f, 0.4f},
       {"MC (R)", "pos_mc", 0.64f, 0.4f},
       {"MD", "pos_mr", 0.88f, 0.4f},
       {"ST (L)", "pos_st", 0.36f, 0.12f},
       {"ST (R)", "pos_st", 0.64f, 0.12f}}}},
    {"4-3-1-2",
     {{{"GL", "pos_gk", 0.5f, 0.9f},
       {"LE", "pos_dl", 0.12f, 0.72f},
       {"DC (L)", "pos_dc", 0.37f, 0.72f},
       {"DC (R)", "pos_dc", 0.63f, 0.72f},
       {"LD", "pos_dr", 0.88f, 0.72f},
       {"MC (L)", "pos_mc", 0.25f, 0.46f},
       {"MC", "pos_mc", 0.5f, 0.46f},
       {"MC (R)", "pos_mc", 0.75f, 0.46f},
       {"MEI", "pos_amc", 0.5f, 0.28f},
       {"ST (L)", "pos_st", 0.36f, 0.1f},
       {"ST (R)", "pos_st", 0.64f, 0.1f}}}},
    {"3-4-2-1",
     {{{"GL", "pos_gk", 0.5f, 0.9f},
       {"DC (L)", "pos_dc", 0.25f, 0.72f},
       {"ZAG", "pos_dc", 0.5f, 0.72f},
       {"DC (R)", "pos_dc", 0.75f, 0.72f},
       {"ALE", "pos_wbl", 0.12f, 0.49f},
       {"MC (L)", "pos_mc", 0.36f, 0.4f},
       {"MC (R)", "pos_mc", 0.64f, 0.4f},
       {"ALD", "pos_wbr", 0.88f, 0.49f},
       {"PE", "pos_aml", 0.15f, 0.23f},
       {"PD", "pos_amr", 0.85f, 0.23f},
       {"ATA", "pos_st", 0.5f, 0.08f}}}},
}};

// The formation of a picker index; indices past the last one mean the last one.
constexpr const Formation& formation_at(std::uint64_t index) {
  // The 64-bit index is compared before the cast, so a huge value cannot wrap into range where
  // size_t is narrower. Index 2 gives 4-4-2, while index 9 falls back to entry 4, 3-4-2-1.
  return kFormations[index < kFormations.size() ? static_cast<std::size_t>(index)
                                                : kFormations.size() - 1];
}

struct AttributeWeight {
  // Plain text that the compiler does not match against the catalogue, so a misspelt key still
  // builds.
  std::string_view key;  // a player attribute of the release's catalogue
  std::uint16_t weight;
};

// The weight totals differ by position, for example 18 for pos_st and 25 for pos_dc. Plain
// weighted sums are therefore not on one scale between positions unless divided by their total.
struct PositionWeights {
  std::string_view position_key;
  std::array<AttributeWeight, kWeightCount> weights;  // the order is the order they are read in
};

namespace weight_lists {
// Used for pos_dl and pos_dr alike, so an edit changes both flanks. One weight of 3, six of 2 and
// five of 1 add up to 20.
inline constexpr std::array<AttributeWeight, kWeightCount> kFullBack{{
    {"tackling", 3}, {"marking", 2}, {"positioning", 2}, {"crossing", 2}, {"stamina", 2},
    {"pace", 2}, {"work_rate", 2}, {"acceleration", 1}, {"teamwork", 1}, {"anticipation", 1},
    {"passing", 1}, {"concentration", 1}}};
// Copied into the pos_ml and pos_mr rows; the weights add up to 21.
inline constexpr std::array<AttributeWeight, kWeightCount> kWideMidfielder{{
    {"crossing", 3}, {"dribbling", 2}, {"pace", 2}, {"stamina", 2}, {"passing", 2},
    {"technique", 2}, {"acceleration", 2}, {"work_rate", 2}, {"off_the_ball", 1}, {"teamwork", 1},
    {"decisions", 1}, {"flair", 1}}};
// Serves pos_aml and pos_amr. Against kWideMidfielder it has finishing, first_touch, agility and
// composure instead of stamina, passing, work_rate and teamwork, with the same total of 21.
inline constexpr std::array<AttributeWeight, kWeightCount> kWinger{{
    {"dribbling", 3}, {"crossing", 2}, {"pace", 2}, {"acceleration", 2}, {"technique", 2},
    {"finishing", 2}, {"flair", 2}, {"off_the_ball", 2}, {"first_touch", 1}, {"agility", 1},
    {"composure", 1}, {"decisions", 1}}};
// Serves pos_wbl and pos_wbr. It totals 20 like kFullBack, but crossing and stamina weigh 3 and
// tackling drops to 2.
inline constexpr std::array<AttributeWeight, kWeightCount> kWingBack{{
    {"crossing", 3}, {"stamina", 3}, {"pace", 2}, {"tackling", 2}, {"acceleration", 2},
    {"work_rate", 2}, {"dribbling", 1}, {"passing", 1}, {"technique", 1}, {"marking", 1},
    {"positioning", 1}, {"teamwork", 1}}};
}  // namespace weight_lists

// Holds one row per key. No formation above uses pos_sw; the other fourteen keys are all used, and
// removing one of those rows would make position_weights return null for a slot.
inline constexpr std::array<PositionWeights, 15> kPositionRatingWeights{{
    {"pos_gk",
     {{{"handling", 3}, {"aerial_reach", 3}, {"reflexes", 3}, {"command_of_area", 2},
       {"communication", 2}, {"one_on_ones", 2}, {"positioning", 2}, {"concentration", 2},
       {"kicking", 1}, {"throwing", 1}, {"rushing_out", 1}, {"agility", 1}}}},
    {"pos_dc",
     {{{"heading", 3}, {"marking", 3}, {"tackling", 3}, {"positioning", 3}, {"concentration", 2},
       {"strength", 2}, {"jumping_reach", 2}, {"bravery", 2}, {"anticipation", 2},
       {"composure", 1}, {"pace", 1}, {"decisions", 1}}}},
    {"pos_dl", weight_lists::kFullBack},
    {"pos_dr", weight_lists::kFullBack},
    {"pos_sw",
     {{{"marking", 3}, {"tackling", 3}, {"positioning", 3}, {"passing", 2}, {"composure", 2},
       {"anticipation", 2}, {"decisions", 2}, {"concentration", 2}, {"first_touch", 1},
       {"strength", 1}, {"pace", 1}, {"heading", 1}}}},
    {"pos_dm",
     {{{"tackling", 3}, {"positioning", 3}, {"marking", 2}, {"passing", 2}, {"stamina", 2},
       {"work_rate", 2}, {"teamwork", 2}, {"concentration", 2}, {"anticipation", 2},
       {"strength", 1}, {"composure", 1}, {"decisions", 1}}}},
    {"pos_mc",
     {{{"passing", 3}, {"decisions", 3}, {"teamwork", 2}, {"vision", 2}, {"stamina", 2},
       {"technique", 2}, {"first_touch", 2}, {"composure", 2}, {"work_rate", 1},
       {"anticipation", 1}, {"off_the_ball", 1}, {"concentration", 1}}}},
    {"pos_ml", weight_lists::kWideMidfielder},
    {"pos_mr", weight_lists::kWideMidfielder},
    {"pos_aml", weight_lists::kWinger},
    {"pos_amr", weight_lists::kWinger},
    {"pos_amc",
     {{{"passing", 3}, {"vision", 3}, {"decisions", 2}, {"technique", 2}, {"first_touch", 2},
       {"composure", 2}, {"dribbling", 2}, {"off_the_ball", 2}, {"flair", 1},
       {"anticipation", 1}, {"long_shots", 1}, {"agility", 1}}}},
    {"pos_st",
     {{{"finishing", 3}, {"composure", 2}, {"off_the_ball", 2}, {"first_touch", 2},
       {"heading", 2}, {"anticipation", 1}, {"decisions", 1}, {"pace", 1}, {"strength", 1},
       {"technique", 1}, {"dribbling", 1}, {"acceleration", 1}}}},
    {"pos_wbl", weight_lists::kWingBack},
    {"pos_wbr", weight_lists::kWingBack},
}};

// The weights of a position key, or none for a key without a row.
constexpr const PositionWeights* position_weights(std::string_view position_key) {
  for (const PositionWeights& row : kPositionRatingWeights) {
    // Compares the whole text, case included. Keys are unique in the table, so the first match is
    // the only one; a second row for the same key would never be reached.
    if (row.position_key == position_key) return &row;
  }
  // An unknown key is an ordinary outcome here, so a caller that passes arbitrary text must test
  // the pointer before reading the weights.
  return nullptr;
}

}  // namespace velquor::best_xi
