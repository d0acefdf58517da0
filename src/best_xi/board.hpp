#pragma once
// What the best-eleven board shows, without drawing: the pitch's shirts with their colours, texts
// and boxes, the depth lists of the slots and the player cards. Everything comes from the cached
// result and the cached rows; nothing here reads the game. Positions on the pitch are fractions of
// its inner rectangle; the boxes around a slot's point are offsets in points.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "best_xi/page.hpp"
#include "best_xi/solver.hpp"
#include "core/bytes.hpp"
#include "core/colour.hpp"
#include "fields/schema.hpp"

namespace velquor::best_xi {

inline constexpr std::string_view kDepthHeading = "Profundidade por posição";
inline constexpr std::string_view kDepthHeadingHover =
    "As alternativas são ordenadas separadamente por posição e podem aparecer em várias listas.";
inline constexpr std::string_view kNoEligiblePlayer = "Nenhum jogador elegível";
inline constexpr std::string_view kNoAlternative = "Nenhuma alternativa elegível";
inline constexpr std::string_view kFirstChoiceTag = "Primeira opção";
inline constexpr std::string_view kVacantMetric = "Vago";
inline constexpr std::string_view kPersonalityHover =
    "Profissionalismo, determinação e ambição (1–20). Contexto para o desenvolvimento, não uma "
    "previsão de crescimento.";
inline constexpr std::string_view kPitchKitId = "pitch_kit";  // with the slot index

inline constexpr Rgba kEmptyShirt = rgb(87, 99, 103);
inline constexpr Rgba kKeeperShirt = rgb(235, 179, 55);
inline constexpr Rgba kOutfieldShirt = rgb(48, 104, 190);
inline constexpr Rgba kMetricBoxFill = rgb(19, 44, 33);
inline constexpr Rgba kMetricText = rgb(255, 255, 255);
inline constexpr Rgba kEmptyNameText = rgb(255, 255, 255);
inline constexpr float kMetricBoxRounding = 3.0f;
inline constexpr float kMetricFontSize = 12.0f;

// Spaces of the board, in points.
inline constexpr float kSpaceAfterPitch = 8.0f;
inline constexpr float kSpaceAfterDepthRow = 6.0f;
inline constexpr float kDepthFrameMargin = 6.0f;
inline constexpr float kSpaceAfterCard = 4.0f;
inline constexpr std::size_t kAlternativeLimit = 3;

// "Onze incompleto ({}/11)" in the warning colour when at most 10 slots are filled.
std::optional<std::string> incomplete_text(std::size_t filled);

struct BoardLayout {
  bool pitch = false;  // drawn from 620 points of width
  float pitch_width = 0.0f;   // min(width, 1000)
  float pitch_height = 600.0f;
  std::size_t depth_columns = 1;  // 3 from 1000 points, 2 from 650, else 1
};
BoardLayout board_layout(float available_width);

// The slots in slot order, in rows of `columns` (the last row may be shorter); each row is drawn
// as that many equal columns.
std::vector<std::vector<std::size_t>> depth_columns(std::size_t columns);

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Box {
  Point min;
  Point max;
  friend bool operator==(const Box&, const Box&) = default;
};

// One slot on the pitch.
struct PitchSlot {
  std::string_view label;
  float x = 0.0f;  // the slot's point, as fractions of the inner rectangle
  float y = 0.0f;
  Rgba shirt;
  std::string metric;  // "Vago", "+{} margem" or "{:.1} de encaixe"
  // The placed player's row: the name box is then a button and the shirt clickable (id
  // kPitchKitId and the slot index, pointing-hand cursor, the name as hover text).
  std::optional<std::uint64_t> row;
  std::string name;  // the player's name, or kNoEligiblePlayer for an empty slot
};
std::array<PitchSlot, kSlotCount> pitch_slots(const BestXiResult& result, const BestXiPage& page,
                                              std::span<const PlayerRow> rows);

// The boxes of a slot on a pitch whose inner rectangle is `inner`, in points.
struct PitchSlotBoxes {
  Point point;
  Box shirt;
  Box metric;
  Point metric_centre;
  Box name;
};
PitchSlotBoxes pitch_slot_boxes(const Box& inner, const PitchSlot& slot);

// "Jogador {}" with the p_uid when the row has no name.
std::string player_name(const PlayerRow& row);

// A CA or PA value (1 to 200) of a record image in decimal, else "?".
std::string ability_text(const fields::ReleaseSchema& schema, ByteView image, std::string_view key);
// A 1-to-20 attribute of the row in decimal, else "?".
std::string attribute_text(const fields::ReleaseSchema& schema, const PlayerRow& row,
                           std::string_view key);

struct PlayerCard {
  std::string tag;  // weak label
  std::string name;  // a link; a click opens `row`
  std::uint64_t row = 0;
  std::string fit;       // "Encaixe {:.1} · atributos {:.1} · familiaridade {}/20"
  std::string abilities;  // "CA {} · CP {} · margem {}"
  // With details only: the personality line (hover kPersonalityHover) and the weak birth line.
  std::optional<std::string> personality;
  std::optional<std::string> birth;
};
PlayerCard best_xi_player_card(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                               const BestXiCandidate& candidate, bool details,
                               std::string tag);

// The alternatives of a slot, in list order: its own player skipped, and with `outside_xi` every
// player of the eleven skipped too.
struct Alternative {
  const BestXiCandidate* candidate = nullptr;
  std::optional<std::size_t> placed_slot;  // the slot he fills in the eleven, if any
};
std::vector<Alternative> slot_alternatives(const BestXiResult& result, std::size_t slot,
                                           bool outside_xi, std::size_t limit = kAlternativeLimit);

struct DepthColumn {
  std::string_view label;  // strong label
  std::optional<PlayerCard> first;  // none: kNoEligiblePlayer
  std::vector<PlayerCard> alternatives;  // after a separator; none: kNoAlternative (weak)
};
DepthColumn depth_column(const fields::ReleaseSchema& schema, std::span<const PlayerRow> rows,
                         const BestXiResult& result, const BestXiPage& page, std::size_t slot);

}  // namespace velquor::best_xi
