#pragma once
// Two players side by side, read only. A copy of a loaded profile goes into the slot `Selected`,
// a second into `Compared`; the copies keep the values of the moment they were taken and belong
// to the build they were read under, so a copy from another build is never compared with them.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/colour.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"
#include "player/player_profile.hpp"

namespace velquor::profile_pages {

using ComparisonClock = std::chrono::steady_clock;

// What makes two copies the same player of the same build. Builds compare whole here: their
// addresses, recorded build, recognition and store.
struct PlayerIdentity {
  std::uint64_t record_address = 0;
  game_identity::GameBuild build;
  std::uint32_t uid = 0;
};
bool same_build(const game_identity::GameBuild& a, const game_identity::GameBuild& b);
bool same_identity(const PlayerIdentity& a, const PlayerIdentity& b);
bool same_identity(const std::optional<PlayerIdentity>& a, const std::optional<PlayerIdentity>& b);

// The identity of a profile: a non-zero p_uid, a user-space record address and a build.
std::optional<PlayerIdentity> player_identity(const player::PlayerProfile& profile);

enum class ComparisonSlot : std::uint8_t { Selected = 0, Compared = 1 };

struct ComparisonAttribute {
  std::string_view key;
  std::string_view label;
  fields::FieldSection section = fields::FieldSection::Ability;
  bool valid = false;
  std::uint8_t value = 0;
};

struct ComparisonSnapshot {
  std::string name;
  std::vector<ComparisonAttribute> attributes;
  std::optional<std::string> club_name;
  std::optional<std::string> contract_end;
  std::optional<std::uint32_t> ca;
  std::optional<std::uint32_t> pa;
  std::optional<std::uint32_t> weekly_wage;
  ComparisonClock::time_point captured;
  PlayerIdentity identity;
  std::optional<fields::GameDate> game_date;
  std::optional<std::uint8_t> age;
};

struct PlayerComparison {
  std::optional<ComparisonSnapshot> selected;
  std::optional<ComparisonSnapshot> compared;
  std::optional<std::string> message;
  std::optional<PlayerIdentity> shown_identity;
  bool window_open = false;
};

// Empties both slots, the message and the shown identity, and closes the window.
void clear_comparison(PlayerComparison& comparison);
// The window's "Limpar seleção": both slots and the message; the window and identity stay.
void clear_comparison_slots(PlayerComparison& comparison);
// Swaps the copies when both slots are filled, and clears the message.
void swap_comparison(PlayerComparison& comparison);
int filled_slots(const PlayerComparison& comparison);

// Follows the shown profile: a new identity forgets the last refusal.
void note_shown_profile(PlayerComparison& comparison, const std::optional<PlayerIdentity>& shown);

// The attributes of the five compared groups, in catalogue order.
std::vector<ComparisonAttribute> collect_comparison_attributes(
    std::span<const fields::FieldDef> player_fields, const player::PlayerProfile& profile);

// Copies the profile into the slot, or leaves a refusal in the message.
void build_comparison_snapshot(PlayerComparison& comparison, ComparisonSlot slot,
                               const player::PlayerProfile& profile,
                               std::optional<fields::GameDate> game_date, bool allowed,
                               ComparisonClock::time_point now);

// "Resumo": five rows of label and the two players' texts ("—" when missing).
struct ComparisonRow {
  std::string label;
  std::string selected;
  std::string compared;
  bool selected_valid = false;  // an attribute value to draw in its rating colour
  bool compared_valid = false;
  std::uint8_t selected_value = 0;  // the attribute values the texts show, when valid
  std::uint8_t compared_value = 0;
};
std::vector<ComparisonRow> summary_rows(const PlayerComparison& comparison);

struct AttributeGroup {
  std::string_view title;
  fields::FieldSection section;
};
// "Técnicos", "Bolas paradas", "Mental", "Físicos", "Goleiros".
std::span<const AttributeGroup> attribute_groups();
// One row per key of the section: `selected`'s keys first, then `compared`'s new ones.
std::vector<ComparisonRow> attribute_rows(const PlayerComparison& comparison,
                                          fields::FieldSection section);

// "Mapa do Game Pass não verificado" applies: a filled slot read under FM27 on Game Pass.
bool game_pass_unverified(const PlayerComparison& comparison);

// The hover text of a player's column header.
std::string snapshot_hover(const ComparisonSnapshot& snapshot, ComparisonClock::time_point now);

// The slot's colour on dark or light visuals.
Rgba slot_colour(ComparisonSlot slot, bool dark);

// The window's default size and its limits for a screen area of width × height points.
struct ComparisonWindowSize {
  float width = 0.0f;
  float height = 0.0f;
  float max_width = 0.0f;
  float max_height = 0.0f;
};
ComparisonWindowSize comparison_window_size(float screen_width, float screen_height);

// Label column and player columns of the table for the available width and item spacing.
struct ComparisonColumns {
  float label = 0.0f;
  float player = 0.0f;
};
ComparisonColumns comparison_columns(float available_width, float item_spacing);

// "1 Fev 2030": the day of the month, the month's abbreviation and the year, for years
// 1900..2050 only.
std::optional<std::string> contract_end_text(fields::GameDate date);

}  // namespace velquor::profile_pages
