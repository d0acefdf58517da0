#pragma once
// A staff member (or the user's own manager) as the profile pages hold it: the record in its
// plain layout, the contract sub-record, the linked texts, the languages and the role ratings,
// with the game addresses edits are written to. Owns all it holds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "fields/field_access.hpp"
#include "fields/schema.hpp"
#include "person/person_languages.hpp"
#include "game_identity/builds.hpp"

namespace velquor::staff {

inline constexpr std::size_t kRoleRatingCount = 15;

struct StaffProfile {
  std::uint64_t address = 0;              // the write base of own fields
  std::uint64_t index = 0;                // slot in the staff array; 0 for the own manager
  std::uint64_t human_manager_block = 0;  // the block used to read the record
  game_identity::GameBuild build;
  Bytes record;  // plain layout, the schema's staff record size
  std::optional<std::string> name;
  std::optional<std::uint64_t> contract_address;  // present only with the contract image
  std::optional<Bytes> contract;
  std::optional<std::uint64_t> club_address;
  std::optional<std::string> nationality;
  std::optional<std::string> club_name;
  std::optional<std::string> birthplace;
  std::optional<std::vector<person::LanguageEntry>> languages;
  std::optional<std::array<std::uint8_t, kRoleRatingCount>> role_ratings;
  std::uint64_t role_address = 0;  // the write base of role ratings; 0 without s_role_ptr

  const fields::ReleaseSchema* schema() const {
    return build.recorded != nullptr ? build.recorded->schema : nullptr;
  }
  fields::RecordImages images() const {
    fields::RecordImages out{schema(), record, std::nullopt};
    if (contract) out.contract = ByteView(*contract);
    return out;
  }

  friend bool operator==(const StaffProfile&, const StaffProfile&) = default;
};

inline StaffProfile clone_staff_profile(const StaffProfile& profile) { return profile; }

}  // namespace velquor::staff
