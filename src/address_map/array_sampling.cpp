/*
 * Decides whether a pointer array holds players, staff or clubs by loading a sample of its
 * elements and requiring a minimum share of believable records. Each test turns positions into
 * element addresses, loads the records, counts the passes and appends a verdict note. Staff and
 * club verdicts are kept by location in the caller's ArraySampler, and check_derived_pair consults
 * that same cache before it hands a well-formed pointer pair to check_array_candidate. The
 * single-record samplers are also what the class census scores its objects with.
 */
#include "address_map/array_sampling.hpp"

#include <fmt/format.h>

#include "club/club_loader.hpp"
#include "core/sample.hpp"
#include "fields/schema.hpp"
#include "player/player_loader.hpp"
#include "address_map/module_arrays.hpp"
#include "process/readers.hpp"
#include "staff/staff_loader.hpp"
#include "address_map/layout_checks.hpp"

namespace velquor::address_map {

namespace {

using game_identity::AttachedGame;

std::string verdict_note(std::string_view label, std::uint64_t location, std::uint64_t passed,
                         std::uint64_t sampled, std::uint64_t count, bool ok) {
  return fmt::format("{} gp+0x{:X}: {}/{} valid, {} entries ({})", label, location, passed, sampled,
                     count, ok ? "pass" : "fail");
}

// A 4-byte own field of a staff record image, when the field is in the record and fits.
std::optional<std::uint32_t> own_word(const Bytes& record, const fields::FieldDef* def) {
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  // Bounding the offset by the record size first means the cast to size_t cannot change its value.
  // An offset with fewer than 4 bytes behind it still gets through here and is left to load_le.
  if (def->offset > record.size()) return std::nullopt;
  return load_le<std::uint32_t>(record, static_cast<std::size_t>(def->offset));
}

// One non-blank name, full or short, is enough. An element that cannot be read or loaded counts as
// a failure, not as a skipped sample.
bool club_sample_passes(const AttachedGame& game, std::uint64_t begin, std::uint64_t position) {
  const auto element =
      read_array_element(game, begin, position, game.build.schema().club_read_size);
  if (!element) return false;
  const auto club = club::load_club_profile(game, *element, position);
  if (!club) return false;
  const auto named = [](const std::optional<std::string>& text) {
    return text && !is_blank_text(*text);
  };
  return named(club->full_name) || named(club->name);
}

std::optional<IdentitySample> staff_sample_at(const AttachedGame& game, std::uint64_t begin,
                                              std::uint64_t position) {
  const auto element =
      read_array_element(game, begin, position, game.build.schema().staff_record_size);
  if (!element) return std::nullopt;
  return sample_staff(game, *element, position);
}

}  // namespace

std::optional<PlayerSample> sample_player(const AttachedGame& game, std::uint64_t address,
                                          std::uint64_t position) {
  auto player = player::load_player_profile(game, address, position);
  if (!player) return std::nullopt;
  // Name, record and contract are moved out, so `player` must not be used again after this line.
  const PlayerView view{std::move(player->name), std::move(player->record),
                        player->contract_address, std::move(player->contract)};
  return player_sample_of(view, game.build.schema());
}

std::optional<IdentitySample> sample_staff(const AttachedGame& game, std::uint64_t address,
                                           std::uint64_t position) {
  const fields::ReleaseSchema& schema = game.build.schema();
  const std::uint64_t block = schema.human_manager_block_size;
  // Checked before the addition, which would otherwise wrap to a small span and let the range test
  // below pass too easily.
  if (block > UINT64_MAX - schema.staff_record_size) return std::nullopt;
  const std::uint64_t span = block + schema.staff_record_size;
  // The order matters: span 0 is refused first because span - 1 would wrap, and the sum is proved
  // not to overflow before it is formed. With a span of 0x300, the last byte tested is address +
  // 0x2FF.
  if (span == 0 || !process::is_plausible_pointer(address) || address > UINT64_MAX - (span - 1) ||
      !process::is_plausible_pointer(address + (span - 1))) {
    return std::nullopt;
  }
  auto record = staff::read_staff_record(game, address, position);
  if (!record) return std::nullopt;
  IdentitySample sample;
  sample.name = staff::staff_display_name(game, record->record);
  // A field missing from the schema leaves the uid empty but does not reject the sample.
  sample.uid = own_word(record->record, fields::find_field(schema, "s_id"));
  if (const auto dob = own_word(record->record, fields::find_field(schema, "s_dob"))) {
    // The year sits in the upper half of the word: 0x07C60001 >> 16 is 0x07C6, or 1990.
    sample.birth_year = static_cast<std::uint16_t>(*dob >> 16);
  }
  return sample;
}

bool check_players_candidate(const AttachedGame& game, const ArrayCandidate& candidate,
                             Notes& notes) {
  const fields::ReleaseSchema& schema = game.build.schema();
  std::vector<PlayerSample> samples;
  for (const std::uint64_t position : sample_positions(candidate.count, kArraySampleCap)) {
    const auto element =
        read_array_element(game, candidate.begin, position, schema.player_record_size);
    std::optional<PlayerSample> sample;
    if (element) sample = sample_player(game, *element, position);
    // A player that did not load goes in as an empty sample, so there is one entry per position
    // and failures are not silently dropped.
    samples.push_back(sample.value_or(PlayerSample{}));
  }
  const game_identity::LayoutCheck check = check_players(samples, schema.base_year);
  const bool ok = meets_share(check.passed, check.sampled, kArrayPassPercent);
  notes.push_back(verdict_note("players", candidate.location, check.passed, check.sampled,
                               candidate.count, ok));
  return ok;
}

ArrayVerdict check_array_candidate(ArraySampler& sampler, const AttachedGame& game,
                                   const ArrayCandidate& candidate, Notes& notes) {
  // A repeated location gets its stored verdict and adds no second note.
  if (const auto cached = sampler.cache.find(candidate.location); cached != sampler.cache.end()) {
    return cached->second;
  }
  const std::vector<std::uint64_t> positions = sample_positions(candidate.count, kArraySampleCap);
  std::uint64_t passed = 0;
  if (sampler.kind == SampledKind::Staff) {
    std::vector<IdentitySample> samples;
    for (const std::uint64_t position : positions) {
      samples.push_back(
          staff_sample_at(game, candidate.begin, position).value_or(IdentitySample{}));
    }
    // Staff identities are gathered first and flagged as a set, whereas clubs are judged one at a
    // time.
    for (const bool flag : identity_flags(samples, game.build.schema().base_year)) {
      passed += flag ? 1u : 0u;
    }
  } else {
    for (const std::uint64_t position : positions) {
      passed += club_sample_passes(game, candidate.begin, position) ? 1u : 0u;
    }
  }
  const std::uint64_t sampled = positions.size();
  const ArrayVerdict verdict{meets_share(passed, sampled, kArrayPassPercent), candidate.location,
                             candidate.begin, candidate.count};
  notes.push_back(verdict_note(sampler.label(), candidate.location, passed, sampled,
                               candidate.count, verdict.passed));
  // Failures are stored as well as passes, so a rejected array is not sampled again.
  sampler.cache.emplace(candidate.location, verdict);
  return verdict;
}

ArrayVerdict check_derived_pair(ArraySampler& sampler, const AttachedGame& game, bool derivable,
                                std::uint64_t location, Notes& notes) {
  if (!derivable) return ArrayVerdict{};
  if (const auto cached = sampler.cache.find(location); cached != sampler.cache.end()) {
    return cached->second;
  }
  // The pair is two 8-byte words, begin at offset 0 and end at offset 8.
  const auto words = read_module_range(game, location, 16);
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  if (words) {
    begin = load_le_unchecked<std::uint64_t>(words->data());
    end = load_le_unchecked<std::uint64_t>(words->data() + 8);
  }
  if (!words || !passes_pair_rule(location, begin, end)) {
    notes.push_back(fmt::format("{} gp+0x{:X}: invalid or unreadable derived pointer pair",
                                sampler.label(), location));
    // Caching the failure also makes a later check_array_candidate call for this location fail
    // without sampling.
    const ArrayVerdict failed{false, location, 0, 0};
    sampler.cache.emplace(location, failed);
    return failed;
  }
  // The pair rule has to come first, since an end below begin would wrap here. Entries are 8-byte
  // pointers: begin 0x1000 and end 0x1200 give 0x200 / 8 = 64 elements.
  return check_array_candidate(sampler, game, ArrayCandidate{location, begin, (end - begin) / 8},
                               notes);
}

}  // namespace velquor::address_map
