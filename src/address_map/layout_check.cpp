/*
 * Turns sampled people into pass counts and pass counts into verdicts. identity_flags judges each
 * person against the rest of the sample, check_players adds the ability ranges, and meets_share
 * compares the count with a percentage. validation_summary prints finished checks. The code works
 * on the values handed in and reads nothing from the game.
 */
#include "address_map/layout_check.hpp"

#include <unordered_map>

#include <fmt/format.h>

namespace velquor::address_map {

namespace {

// Wide enough that a 64-bit count times 100 cannot wrap.
__extension__ using U128 = unsigned __int128;

constexpr std::uint16_t kMinBirthYear = 1900;
constexpr std::uint16_t kMaxAbility = 200;
// PA holds -200..-1 as signed 16 bits for a ranged potential.
constexpr std::uint16_t kMinNegativePa = 65'336;

bool in_ability_range(std::uint16_t value) { return value >= 1 && value <= kMaxAbility; }

}  // namespace

// Cross-multiplies instead of dividing, so rounding cannot lift a near miss: at 95 per cent of
// 256, 243 gives 24,300 against 24,320 and fails, 244 gives 24,400 and passes.
bool meets_share(std::uint64_t passed, std::uint64_t sampled, std::uint8_t percent) {
  return sampled > 0 && static_cast<U128>(passed) * 100 >= static_cast<U128>(sampled) * percent;
}

std::vector<bool> identity_flags(std::span<const IdentitySample> samples,
                                 std::uint16_t base_year) {
  // The counts must be complete before the first sample is judged, so that a repeated uid fails
  // all its holders, the first included.
  std::unordered_map<std::uint32_t, std::uint64_t> uid_counts;
  for (const IdentitySample& s : samples) {
    if (s.uid) ++uid_counts[*s.uid];
  }
  // Without the cap, 65,535 + 1 would wrap to 0 and reject every birth year.
  const std::uint16_t max_year =
      base_year == UINT16_MAX ? UINT16_MAX : static_cast<std::uint16_t>(base_year + 1);
  std::vector<bool> flags;
  flags.reserve(samples.size());
  for (const IdentitySample& s : samples) {
    const bool name_ok = s.name && !is_blank_text(*s.name);
    const bool uid_ok = s.uid && *s.uid != 0 && uid_counts[*s.uid] == 1;
    const bool year_ok =
        s.birth_year && *s.birth_year >= kMinBirthYear && *s.birth_year <= max_year;
    flags.push_back(name_ok && uid_ok && year_ok);
  }
  return flags;
}

game_identity::LayoutCheck check_players(std::span<const PlayerSample> samples,
                                         std::uint16_t base_year) {
  std::vector<IdentitySample> identities;
  identities.reserve(samples.size());
  for (const PlayerSample& s : samples) identities.push_back(s.identity);
  const std::vector<bool> flags = identity_flags(identities, base_year);
  std::uint64_t passed = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const PlayerSample& s = samples[i];
    const bool ca_ok = s.ca && in_ability_range(*s.ca);
    const bool pa_ok = s.pa && (in_ability_range(*s.pa) || *s.pa >= kMinNegativePa);
    if (flags[i] && ca_ok && pa_ok) ++passed;
  }
  game_identity::LayoutCheck check;
  check.name = game_identity::kCheckPlayers;
  check.sampled = samples.size();
  check.passed = passed;
  check.threshold_percent = 95;
  check.ok = meets_share(passed, check.sampled, check.threshold_percent);
  return check;
}

std::string validation_summary(std::span<const game_identity::LayoutCheck> checks) {
  std::string out;
  for (const game_identity::LayoutCheck& c : checks) {
    if (!out.empty()) out += '\n';
    // Rounded down: 243 of 256 shows as 94%.
    const std::uint64_t percent =
        c.sampled == 0 ? 0
                       : static_cast<std::uint64_t>(static_cast<U128>(c.passed) * 100 / c.sampled);
    const std::string need = c.threshold_percent != 0
                                 ? fmt::format("need {}%", c.threshold_percent)
                                 : std::string("need at least one");
    out += fmt::format("{} {}/{} ({}%, {})", c.name, c.passed, c.sampled, percent, need);
    if (c.detail) out += fmt::format(" \u2014 {}", *c.detail);
  }
  return out;
}

}  // namespace velquor::address_map
