/*
 * Turns a solved eleven, the page's choices and the player rows into plain texts, colours and
 * boxes ready for drawing. pitch_slots and depth_column are the two main ways in: the first fills
 * the eleven shirts, the second builds a slot's first choice and its alternatives through
 * slot_alternatives and best_xi_player_card. Both pair slot s of the result with slot s of the
 * page's formation, so the result must have been solved for that formation. Row indices past the
 * row list are tolerated, and abilities or attributes without a value read "?".
 */
#include "best_xi/board.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace velquor::best_xi {

namespace {

constexpr float kPitchMinWidth = 620.0f;
constexpr float kPitchMaxWidth = 1000.0f;
constexpr float kThreeColumnsWidth = 1000.0f;
constexpr float kTwoColumnsWidth = 650.0f;
// A slot's boxes: half the shirt's width and its top and bottom above the point; the metric and
// name boxes span 23% of the inner width.
constexpr float kShirtHalfWidth = 27.0f;
constexpr float kShirtTop = 35.0f;
constexpr float kShirtBottom = 5.0f;
// Slots at the same height in a formation are at least 0.24 of the width apart, so boxes 0.23 wide
// do not touch; a share above 0.24 would make some neighbours overlap.
constexpr float kSlotWidthShare = 0.23f;

// Points into `result`, null for a vacant slot. `slot` must be below kSlotCount; the callers loop
// within that range or test it first.
const BestXiCandidate* placed_in(const BestXiResult& result, std::size_t slot) {
  return result.slots[slot] ? &*result.slots[slot] : nullptr;
}

std::optional<std::size_t> slot_of_row(const BestXiResult& result, std::uint64_t row) {
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    if (result.slots[s] && result.slots[s]->row == row) return s;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> incomplete_text(std::size_t filled) {
  if (filled >= kSlotCount) return std::nullopt;
  return fmt::format("Onze incompleto ({}/11)", filled);
}

BoardLayout board_layout(float available_width) {
  BoardLayout layout;
  // Pitch and columns are chosen independently: 640 points give a pitch 640 wide with one depth
  // column, 1200 a pitch capped at 1000 with three. Below 620 pitch_width stays 0.
  layout.pitch = available_width >= kPitchMinWidth;
  if (layout.pitch) layout.pitch_width = std::min(available_width, kPitchMaxWidth);
  layout.depth_columns = available_width >= kThreeColumnsWidth ? 3
                         : available_width >= kTwoColumnsWidth ? 2
                                                               : 1;
  return layout;
}

std::vector<std::vector<std::size_t>> depth_columns(std::size_t columns) {
  // Zero columns would mean a division by zero in the modulo below. With 3 columns the eleven
  // slots give rows of 3, 3, 3 and 2; slot 0 opens the first row, so back() has a row to take.
  columns = std::max<std::size_t>(columns, 1);
  std::vector<std::vector<std::size_t>> rows;
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    if (s % columns == 0) rows.emplace_back();
    rows.back().push_back(s);
  }
  return rows;
}

std::string player_name(const PlayerRow& row) {
  if (row.name.empty()) return fmt::format("Jogador {}", row.uid);
  return row.name;
}

std::array<PitchSlot, kSlotCount> pitch_slots(const BestXiResult& result, const BestXiPage& page,
                                              std::span<const PlayerRow> rows) {
  const Formation& formation = formation_at(page.formation_index);
  std::array<PitchSlot, kSlotCount> out;
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    const FormationSlot& slot = formation.slots[s];
    PitchSlot& shown = out[s];
    shown.label = slot.label;
    shown.x = slot.x;
    shown.y = slot.y;
    const BestXiCandidate* player = placed_in(result, s);
    // A row index past `rows` is shown as a vacant slot: `row` stays unset, so there is no player
    // to open.
    if (player == nullptr || player->row >= rows.size()) {
      shown.shirt = kEmptyShirt;
      shown.metric = std::string(kVacantMetric);
      shown.name = std::string(kNoEligiblePlayer);
      continue;
    }
    shown.shirt = slot.position_key == "pos_gk" ? kKeeperShirt : kOutfieldShirt;
    shown.metric = page.prefer_growth ? fmt::format("+{} margem", player->growth)
                                      : fmt::format("{:.1f} de encaixe", player->strength);
    shown.row = player->row;
    shown.name = player_name(rows[static_cast<std::size_t>(player->row)]);
  }
  return out;
}

PitchSlotBoxes pitch_slot_boxes(const Box& inner, const PitchSlot& slot) {
  const float width = inner.max.x - inner.min.x;
  const float height = inner.max.y - inner.min.y;
  const Point p{inner.min.x + width * slot.x, inner.min.y + height * slot.y};
  const float hw = width * kSlotWidthShare * 0.5f;
  PitchSlotBoxes boxes;
  // On an inner rectangle of 600 by 500 at the origin, a slot at (0.5, 0.9) has its point at (300,
  // 450) and hw is 69. The shirt then spans y 415 to 445, the metric 445.5 to 462.5 and the name
  // 463 to 485, so the three stack with half-point gaps.
  boxes.point = p;
  boxes.shirt = {{p.x - kShirtHalfWidth, p.y - kShirtTop},
                 {p.x + kShirtHalfWidth, p.y - kShirtBottom}};
  boxes.metric = {{p.x - hw, p.y - 4.5f}, {p.x + hw, p.y + 12.5f}};
  boxes.metric_centre = {p.x, p.y + 4.0f};
  boxes.name = {{p.x - hw, p.y + 13.0f}, {p.x + hw, p.y + 35.0f}};
  return boxes;
}

std::string ability_text(const fields::ReleaseSchema& schema, ByteView image,
                         std::string_view key) {
  const auto value = ability_value(schema, image, key);
  if (!value) return "?";
  return fmt::format("{}", *value);
}

std::string attribute_text(const fields::ReleaseSchema& schema, const PlayerRow& row,
                           std::string_view key) {
  const auto value = one_to_twenty(schema, row.image, key);
  if (!value) return "?";
  return fmt::format("{}", *value);
}

PlayerCard best_xi_player_card(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                               const BestXiCandidate& candidate, bool details,
                               std::string tag) {
  PlayerCard card;
  card.tag = std::move(tag);
  card.row = candidate.row;
  // This line needs the candidate alone, so it is filled before the row check and is present even
  // for a bad index.
  card.fit = fmt::format("Encaixe {:.1f} · atributos {:.1f} · familiaridade {}/20",
                         candidate.strength, candidate.rating, candidate.familiarity);
  // A result always indexes its own lists; an index past them shows only the candidate's values.
  if (candidate.row >= rows.size()) {
    card.name = std::string("?");
    card.abilities = std::string("CA ? · CP ? · margem ?");
    return card;
  }
  const PlayerRow& row = rows[static_cast<std::size_t>(candidate.row)];
  card.name = player_name(row);
  // Without a known growth the margin reads "?", so it cannot be mistaken for a real +0.
  const std::string margin = candidate.has_growth ? fmt::format("+{}", candidate.growth) : "?";
  card.abilities = fmt::format("CA {} · CP {} · margem {}", ability_text(schema, row.image, "p_ca"),
                               ability_text(schema, row.image, "p_pa"), margin);
  if (details) {
    card.personality = fmt::format("Prof {} · Det {} · Amb {}",
                                   attribute_text(schema, row, "p_professionalism"),
                                   attribute_text(schema, row, "determination"),
                                   attribute_text(schema, row, "p_ambition"));
    card.birth = row.birth_year == 0 ? std::string("Ano de nascimento desconhecido")
                                     : fmt::format("Nascido em {}", row.birth_year);
  }
  return card;
}

std::vector<Alternative> slot_alternatives(const BestXiResult& result, std::size_t slot,
                                           bool outside_xi, std::size_t limit) {
  std::vector<Alternative> out;
  if (slot >= kSlotCount) return out;
  const BestXiCandidate* own = placed_in(result, slot);
  for (const BestXiCandidate& candidate : result.options[slot]) {
    // The limit counts accepted entries, not visited ones: skipped players do not use up a place,
    // and the list order is kept.
    if (out.size() >= limit) break;
    if (own != nullptr && candidate.row == own->row) continue;
    const auto placed = slot_of_row(result, candidate.row);
    if (outside_xi && placed) continue;
    // The pointer refers to an entry of `result`, which must outlive the returned list.
    out.push_back({&candidate, placed});
  }
  return out;
}

DepthColumn depth_column(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                         const BestXiResult& result, const BestXiPage& page, std::size_t slot) {
  const Formation& formation = formation_at(page.formation_index);
  DepthColumn column;
  if (slot >= kSlotCount) return column;
  column.label = formation.slots[slot].label;
  if (const BestXiCandidate* own = placed_in(result, slot)) {
    column.first = best_xi_player_card(schema, rows, *own, page.prefer_growth,
                                       std::string(kFirstChoiceTag));
  }
  std::size_t n = 0;
  for (const Alternative& alt : slot_alternatives(result, slot, page.alternatives_outside_xi)) {
    // n also counts alternatives tagged with their starting slot: if the first one starts
    // elsewhere and the second does not, the second reads "Cobertura 2".
    ++n;
    std::string tag = alt.placed_slot
                          ? fmt::format("Começa em {}", formation.slots[*alt.placed_slot].label)
                          : fmt::format("Cobertura {}", n);
    column.alternatives.push_back(
        best_xi_player_card(schema, rows, *alt.candidate, page.prefer_growth, std::move(tag)));
  }
  return column;
}

}  // namespace velquor::best_xi
