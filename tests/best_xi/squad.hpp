#pragma once
// Player rows of the FM27 layout for the best-eleven tests, written through the catalogue so a
// row reads back exactly the values a test gives it.

#include <cstdint>
#include <memory>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "best_xi/formations.hpp"
#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::best_xi::testing {

inline const fields::ReleaseSchema& schema() { return fields::fm27_schema(); }

// A player with every attribute and every familiarity at `level`, CA 100 and PA 150.
class Player {
 public:
  explicit Player(std::uint32_t uid, std::uint32_t club, std::uint8_t level = 10) {
    row_.image.assign(schema().player_record_size, 0);
    row_.uid = uid;
    row_.club_uid = club;
    row_.address = 0x100000000 + std::uint64_t{uid} * 0x1000;
    for (const PositionWeights& w : kPositionRatingWeights) {
      familiarity(w.position_key, level);
      for (const AttributeWeight& a : w.weights) attribute(a.key, level);
    }
    ability("p_ca", 100);
    ability("p_pa", 150);
  }
  // A 1-to-20 value, stored as the field's kind keeps it (a scaled byte as 5 x value).
  Player& attribute(std::string_view key, std::uint8_t value) {
    const fields::FieldDef* def = fields::find_field(schema(), key);
    const auto stored = def->kind == fields::ValueKind::ScaledByte
                            ? static_cast<std::uint8_t>(value * 5)
                            : value;
    row_.image.at(def->offset) = stored;
    return *this;
  }
  Player& familiarity(std::string_view position_key, std::uint8_t value) {
    return attribute(position_key, value);
  }
  // Every familiarity 0 but the named ones.
  Player& only(std::initializer_list<std::pair<std::string_view, std::uint8_t>> positions) {
    for (const PositionWeights& w : kPositionRatingWeights) familiarity(w.position_key, 0);
    for (const auto& [key, value] : positions) familiarity(key, value);
    return *this;
  }
  Player& ability(std::string_view key, std::uint16_t value) {
    const fields::FieldDef* def = fields::find_field(schema(), key);
    store_le(row_.image.data() + def->offset, value);
    return *this;
  }
  Player& raw(std::string_view key, std::uint8_t byte) {
    row_.image.at(fields::find_field(schema(), key)->offset) = byte;
    return *this;
  }
  Player& name(std::string text) {
    row_.name = std::move(text);
    return *this;
  }
  Player& address(std::uint64_t a) {
    row_.address = a;
    return *this;
  }
  Player& club(std::optional<std::uint32_t> c) {
    row_.club_uid = c;
    return *this;
  }
  Player& birth_year(std::uint16_t y) {
    row_.birth_year = y;
    return *this;
  }
  const search_lists::PlayerRow& row() const { return row_; }
  operator search_lists::PlayerRow() const { return row_; }

 private:
  search_lists::PlayerRow row_;
};

inline std::shared_ptr<search_lists::SearchLists> lists_of(
    std::vector<search_lists::PlayerRow> players,
    std::optional<std::set<std::uint32_t>> managed = std::nullopt) {
  auto lists = std::make_shared<search_lists::SearchLists>();
  lists->players = std::move(players);
  if (managed) lists->managed_clubs = search_lists::ManagedClubs{"Meu Clube (UID 1)", *managed};
  return lists;
}

}  // namespace velquor::best_xi::testing
