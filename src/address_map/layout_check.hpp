#pragma once
// The outcome of one map validation check, the judgements of sampled people that the validation
// and the layout scan share, and the one-line-per-check summary shown in reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.hpp"

namespace velquor::process {

using velquor::is_blank_text;

// The check names, in the order the checks run.
inline constexpr std::string_view kCheckPlayers = "players";
inline constexpr std::string_view kCheckStaff = "staff";
inline constexpr std::string_view kCheckClubs = "clubs";
inline constexpr std::string_view kCheckClubFinance = "club finance";
inline constexpr std::string_view kCheckContracts = "contracts";
inline constexpr std::string_view kCheckStadium = "stadium";

struct LayoutCheck {
  // Why nothing was sampled, the first sampling error, or "not applicable: ...".
  std::optional<std::string> detail;
  std::string_view name;  // one of the kCheck names above
  std::uint64_t sampled = 0;
  std::uint64_t passed = 0;
  bool ok = false;
  // The share of passing samples `ok` needs (95 or 90); 0 when one passing sample is enough or
  // the check does not apply.
  std::uint8_t threshold_percent = 0;
  friend bool operator==(const LayoutCheck&, const LayoutCheck&) = default;
};

// One sampled person; every part is absent when it could not be read.
struct IdentitySample {
  std::optional<std::string> name;
  std::optional<std::uint32_t> uid;
  std::optional<std::uint16_t> birth_year;
  friend bool operator==(const IdentitySample&, const IdentitySample&) = default;
};

struct PlayerSample {
  IdentitySample identity;
  std::optional<std::uint16_t> ca;
  std::optional<std::uint16_t> pa;
  friend bool operator==(const PlayerSample&, const PlayerSample&) = default;
};

// True when sampled > 0 and passed is at least `percent` per cent of sampled.
bool meets_share(std::uint64_t passed, std::uint64_t sampled, std::uint8_t percent);

// One flag per sample: a non-blank name, a non-zero uid no other sample carries, and a birth year
// from 1900 to base_year + 1.
std::vector<bool> identity_flags(std::span<const IdentitySample> samples,
                                 std::uint16_t base_year);

// The "players" check of the samples (empty ones included), without detail: identity, CA 1..200,
// PA 1..200 or -200..-1; ok at 95 per cent.
LayoutCheck check_players(std::span<const PlayerSample> samples, std::uint16_t base_year);


// "players 250/256 (97%, need 95%)", one line per check joined by "\n", the detail after " — ".
std::string validation_summary(std::span<const LayoutCheck> checks);

}  // namespace velquor::process
