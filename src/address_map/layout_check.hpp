#pragma once
// The judgements of sampled people that the validation and the layout scan share, and the
// one-line-per-check summary of the validation's checks shown in reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.hpp"
#include "game_identity/map_state.hpp"

namespace velquor::address_map {

using velquor::is_blank_text;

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
game_identity::LayoutCheck check_players(std::span<const PlayerSample> samples,
                                         std::uint16_t base_year);

// "players 250/256 (97%, need 95%)", one line per check joined by "\n", the detail after " — ".
std::string validation_summary(std::span<const game_identity::LayoutCheck> checks);

}  // namespace velquor::address_map
