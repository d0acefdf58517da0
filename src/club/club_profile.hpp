#pragma once
// A club as the profile pages hold it: the record, its sub-records (each address present exactly
// when its image is), the home stadium and the texts. Owns all it holds; carries no build.

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.hpp"

namespace velquor::club {

struct ClubProfile {
  std::uint64_t address = 0;  // the write base of own fields
  std::uint64_t index = 0;    // slot in the clubs array
  std::uint32_t uid = 0;
  Bytes record;  // the schema's club read size
  std::optional<std::string> full_name;
  std::optional<std::string> name;
  std::optional<std::string> nickname;
  std::optional<std::string> nation;
  std::optional<std::uint64_t> info_address;
  std::optional<Bytes> info;
  std::optional<std::uint64_t> finance_address;  // full-finance class only
  std::optional<Bytes> finance;
  std::optional<std::uint64_t> budget_address;
  std::optional<Bytes> budget;
  std::optional<std::uint64_t> stadium_address;
  std::optional<Bytes> stadium;
  std::optional<std::uint64_t> senior_team_address;
  std::optional<Bytes> senior_team;
  std::optional<std::uint64_t> home_stadium_address;
  std::optional<Bytes> home_stadium;
  std::optional<std::string> stadium_name;
  std::optional<std::string> stadium_name2;

  friend bool operator==(const ClubProfile&, const ClubProfile&) = default;
};

inline ClubProfile clone_club_profile(const ClubProfile& profile) { return profile; }

}  // namespace velquor::club
