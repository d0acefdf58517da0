/*
 * Judges whether a build's addresses and field offsets fit the running game, by sampling its
 * human, staff and club arrays and testing what the records hold. run_layout_checks reads the
 * three arrays' bounds first and then runs six checks over them in a fixed order. A failed read
 * does not end the run: the first error text becomes the check's detail, and an element that fails
 * counts as sampled but not passed. Records come through the reader table passed in, while the
 * finance check follows the pointers itself. The pass over the players also gathers the verdicts
 * that the contract check counts later.
 */
#include "address_map/layout_checks.hpp"

#include <fmt/format.h>

#include "core/sample.hpp"
#include "core/unicode.hpp"
#include "person/live_access.hpp"
#include "address_map/module_arrays.hpp"
#include "process/readers.hpp"

namespace velquor::address_map {

namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ReleaseSchema;
using game_identity::AttachedGame;
using game_identity::LayoutCheck;
using process::PointerArray;

constexpr std::uint8_t kSampleThreshold = 95;
constexpr std::uint8_t kContractThreshold = 90;
// Contract expiry: year 1900 to 2200 in the upper 16 bits, day of year 1..366 in the low 9.
constexpr std::uint32_t kExpiryMin = 0x076C0000;
// 0x0898 is 2200; the low half is all ones so that every day of that last year stays within the
// limit.
constexpr std::uint32_t kExpiryMax = 0x0898FFFF;
constexpr std::uint32_t kDayOfYearMask = 0x1FF;

std::string not_applicable(std::string_view reason) {
  return fmt::format("not applicable: {}", reason);
}

// The field's bytes from a loaded player: the record image for an own field, the contract image
// for a field of the "contract" relation; absent otherwise or when the bytes lie past the image.
template <class T>
std::optional<T> player_field(const PlayerView& player, const FieldDef* def) {
  if (def == nullptr) return std::nullopt;
  const Bytes* image = nullptr;
  if (def->location == FieldLocation::Own) {
    image = &player.record;
  } else if (def->location == FieldLocation::Relation && def->relation == "contract" &&
             player.contract) {
    image = &*player.contract;
  }
  // Comparing with the image size first also makes the cast below harmless: an offset that gets
  // past this test fits in size_t.
  if (image == nullptr || def->offset > image->size()) return std::nullopt;
  return load_le<T>(*image, static_cast<std::size_t>(def->offset));
}

// Takes own fields only, because a staff view carries no image of a related object; a field placed
// in a relation counts as absent.
template <class T>
std::optional<T> own_field(const Bytes& record, const FieldDef* def) {
  if (def == nullptr || def->location != FieldLocation::Own || def->offset > record.size()) {
    return std::nullopt;
  }
  return load_le<T>(record, static_cast<std::size_t>(def->offset));
}

// The year is the upper half of the date word: 0x07C60000 gives 0x07C6, which is 1990.
std::optional<std::uint16_t> year_of(std::optional<std::uint32_t> date) {
  if (!date) return std::nullopt;
  return static_cast<std::uint16_t>(*date >> 16);
}

// A field missing from the schema and one marked Absent mean the same here: the build has no
// contract pointer to judge by.
bool has_contract_pointer_field(const ReleaseSchema& schema) {
  const FieldDef* def = fields::find_field(schema, "p_contract_ptr");
  return def != nullptr && def->location != FieldLocation::Absent;
}

// A check has room for one detail, so the earliest error in sampling order is kept and later ones
// are dropped.
void keep_first(std::optional<std::string>& first, std::string text) {
  if (!first) first = std::move(text);
}

// The array's read, with its error kept for the checks that use it.
struct SampledArray {
  // read_array fills exactly one of the two. The checks rely on that when they use the array's
  // begin inside loops over positions_of, which is empty without an array.
  std::optional<PointerArray> array;
  std::optional<std::string> error;
};

SampledArray read_array(const AttachedGame& game, std::uint64_t data_rva, std::uint64_t end_rva) {
  auto array = read_module_array(game, data_rva, end_rva);
  if (!array) return {std::nullopt, std::move(array.error())};
  return {*array, std::nullopt};
}

// An array that could not be read gives no positions, so a check's loop is skipped and its sampled
// count stays 0, which meets_share refuses.
std::vector<std::uint64_t> positions_of(const SampledArray& a, std::uint64_t cap) {
  return a.array ? sample_positions(a.array->count, cap) : std::vector<std::uint64_t>{};
}

LayoutCheck share_check(std::string_view name, std::uint64_t sampled, std::uint64_t passed,
                        std::uint8_t threshold, std::optional<std::string> detail) {
  LayoutCheck check;
  check.detail = std::move(detail);
  check.name = name;
  check.sampled = sampled;
  check.passed = passed;
  check.threshold_percent = threshold;
  check.ok = meets_share(passed, sampled, threshold);
  return check;
}

// Sets ok directly, since a check with nothing sampled would fail in meets_share; the reason goes
// into the detail so that a reader can tell this pass from an earned one.
LayoutCheck applicable_none(std::string_view name, std::string_view reason) {
  LayoutCheck check;
  check.detail = not_applicable(reason);
  check.name = name;
  check.ok = true;
  return check;
}

// The contract verdicts travel with the players check because both come from the same loaded
// players; check_contracts needs no second read.
struct PlayersOutcome {
  LayoutCheck players;
  std::vector<bool> contract_verdicts;
};

PlayersOutcome check_player_array(const AttachedGame& game, const ReleaseSchema& schema,
                                  const SampledArray& humans, const LayoutRecordReaders& readers) {
  std::vector<PlayerSample> samples;
  std::vector<bool> verdicts;
  std::optional<std::string> first_error;
  for (const std::uint64_t position : positions_of(humans, kPlayerSampleCap)) {
    auto element =
        read_array_element(game, humans.array->begin, position, schema.player_record_size);
    if (!element) {
      // The empty sample keeps the failure in the total. With 256 positions and 13 of them
      // unreadable, at most 243 can pass, which is below 95 per cent.
      samples.emplace_back();
      keep_first(first_error, std::move(element.error()));
      continue;
    }
    auto player = readers.load_player(game, *element, position);
    if (!player) {
      samples.emplace_back();
      keep_first(first_error, std::move(player.error()));
      continue;
    }
    samples.push_back(player_sample_of(*player, schema));
    // A player without a contract gives no verdict and so weighs neither for nor against the
    // contract share.
    if (const auto verdict = contract_verdict(*player, schema)) verdicts.push_back(*verdict);
  }
  PlayersOutcome out;
  out.players = check_players(samples, schema.base_year);
  // The array's error takes precedence, and nothing is lost by it: when it is set, no element was
  // visited and first_error is empty.
  out.players.detail = humans.error ? humans.error : std::move(first_error);
  out.contract_verdicts = std::move(verdicts);
  return out;
}

LayoutCheck check_staff_array(const AttachedGame& game, const ReleaseSchema& schema,
                              const SampledArray& staff, const LayoutRecordReaders& readers) {
  const FieldDef* id = fields::find_field(schema, "s_id");
  const FieldDef* dob = fields::find_field(schema, "s_dob");
  std::vector<IdentitySample> samples;
  std::optional<std::string> first_error;
  for (const std::uint64_t position : positions_of(staff, kStaffSampleCap)) {
    auto element = read_array_element(game, staff.array->begin, position, schema.staff_record_size);
    if (!element) {
      samples.emplace_back();
      keep_first(first_error, std::move(element.error()));
      continue;
    }
    auto record = readers.read_staff(game, *element, position);
    if (!record) {
      samples.emplace_back();
      keep_first(first_error, std::move(record.error()));
      continue;
    }
    samples.push_back({std::move(record->name), own_field<std::uint32_t>(record->record, id),
                       year_of(own_field<std::uint32_t>(record->record, dob))});
  }
  // Judged after the loop because a uid is known to be unique only once all the samples are in.
  std::uint64_t passed = 0;
  for (const bool flag : identity_flags(samples, schema.base_year)) passed += flag ? 1 : 0;
  return share_check(game_identity::kCheckStaff, samples.size(), passed, kSampleThreshold,
                     staff.error ? staff.error : std::move(first_error));
}

LayoutCheck check_club_array(const AttachedGame& game, const ReleaseSchema& schema,
                             const SampledArray& clubs, const LayoutRecordReaders& readers) {
  std::uint64_t sampled = 0;
  std::uint64_t passed = 0;
  std::optional<std::string> first_error;
  for (const std::uint64_t position : positions_of(clubs, kClubSampleCap)) {
    // Counted before any read, so a club that fails to load lowers the share just as the empty
    // samples do in the player and staff checks.
    ++sampled;
    auto element = read_array_element(game, clubs.array->begin, position, schema.club_read_size);
    if (!element) {
      keep_first(first_error, std::move(element.error()));
      continue;
    }
    auto club = readers.load_club(game, *element, position);
    if (!club) {
      keep_first(first_error, std::move(club.error()));
      continue;
    }
    const auto named = [](const std::optional<std::string>& text) {
      return text && !is_blank_text(*text);
    };
    // Either name is enough; a club fails only when both are absent or blank.
    if (named(club->full_name) || named(club->name)) ++passed;
  }
  return share_check(game_identity::kCheckClubs, sampled, passed, kSampleThreshold,
                     clubs.error ? clubs.error : std::move(first_error));
}

// One club of the finance check: passes, is passed over, or gives an error.
enum class Visit { Pass, Next, Error };

// Goes from the array element to the finance object, then to the object's first word and last to
// the budget, so the budget is read only from a club whose finance object has the expected class.
// Each Error return sets the error text; Next leaves it empty, because such a club was readable
// but proves nothing.
Visit visit_finance(const AttachedGame& game, const ReleaseSchema& schema,
                    const PointerArray& clubs, std::uint64_t position, bool expected_fits,
                    std::uint64_t expected, std::optional<std::string>& error) {
  auto club = read_array_element(game, clubs.begin, position, schema.club_read_size);
  if (!club) {
    error = std::move(club.error());
    return Visit::Error;
  }
  const auto finance = person::resolve_relation(game, *club, "finance");
  if (!finance) {
    error = "unresolved full finance object";
    return Visit::Error;
  }
  if (!expected_fits) {
    error = "vtable overflow";
    return Visit::Error;
  }
  // Tested before the read so that an address no word can be read from gets its own error text.
  if (!process::is_word_read_start(*finance)) {
    error = "invalid memory range";
    return Visit::Error;
  }
  auto vtable = process::read_u64(game, *finance);
  if (!vtable) {
    error = std::move(vtable.error());
    return Visit::Error;
  }
  // A finance object of another class does not speak against the map, so the search goes on to the
  // next club.
  if (*vtable != expected) return Visit::Next;
  const auto budget = person::read_game_u32_by_key(game, *club, "c_transfer_budget");
  if (!budget) {
    error = "unreadable transfer budget";
    return Visit::Error;
  }
  // A negative budget is a club in debt, not a sign of a wrong map; look further.
  if (static_cast<std::int32_t>(*budget) < 0) return Visit::Next;
  return Visit::Pass;
}

LayoutCheck check_club_finance(const AttachedGame& game, const ReleaseSchema& schema,
                               const SampledArray& clubs) {
  const std::uint64_t rva = game.build.addresses.full_finance_vtable_rva;
  // Zero stands for an unknown class. Without this exit the expected value would be the module
  // base itself, and the check would search for a class that is not there.
  if (rva == 0) {
    return applicable_none(game_identity::kCheckClubFinance, "no finance class for this build");
  }
  LayoutCheck check;
  check.name = game_identity::kCheckClubFinance;
  if (!clubs.array) {
    check.detail = clubs.error;
    return check;
  }
  // The class table the finance object must point to; its overflow is a visit's error.
  const bool expected_fits = game.module_base <= UINT64_MAX - rva;
  const std::uint64_t expected = expected_fits ? game.module_base + rva : 0;
  for (const std::uint64_t position : sample_positions(clubs.array->count, kFinanceVisitCap)) {
    ++check.sampled;
    std::optional<std::string> error;
    const Visit visit =
        visit_finance(game, schema, *clubs.array, position, expected_fits, expected, error);
    if (error) keep_first(check.detail, std::move(*error));
    // One passing club settles the check, so passed is never more than 1. An error from an earlier
    // club stays in the detail even though the check is then ok.
    if (visit == Visit::Pass) {
      check.passed = 1;
      check.ok = true;
      break;
    }
  }
  return check;
}

LayoutCheck check_contracts(const ReleaseSchema& schema, const std::vector<bool>& verdicts) {
  if (!has_contract_pointer_field(schema)) {
    return applicable_none(game_identity::kCheckContracts,
                           "no player contract pointer for this build");
  }
  // The list is also empty when no player could be loaded; the players check fails in that case,
  // so the trouble still shows.
  if (verdicts.empty()) {
    return applicable_none(game_identity::kCheckContracts, "no sampled player has a contract");
  }
  std::uint64_t passed = 0;
  for (const bool v : verdicts) passed += v ? 1 : 0;
  return share_check(game_identity::kCheckContracts, verdicts.size(), passed, kContractThreshold,
                     std::nullopt);
}

LayoutCheck check_stadium(const AttachedGame& game) {
  return applicable_none(game_identity::kCheckStadium,
                         game.build.addresses.rva_stadium_base != 0
                             ? "stadium root chain offsets are not mapped in the layout"
                             : "no stadium array root for this build");
}

}  // namespace

PlayerSample player_sample_of(const PlayerView& player, const ReleaseSchema& schema) {
  PlayerSample sample;
  sample.identity.name = player.name;
  sample.identity.uid = player_field<std::uint32_t>(player, fields::find_field(schema, "p_uid"));
  sample.identity.birth_year =
      year_of(player_field<std::uint32_t>(player, fields::find_field(schema, "p_dob")));
  sample.ca = player_field<std::uint16_t>(player, fields::find_field(schema, "p_ca"));
  const FieldDef* pa = fields::find_field(schema, "p_pa");
  // Read only where the schema stores the value as 16 bits. For another kind pa stays absent, and
  // check_players then fails the sample.
  if (pa != nullptr &&
      (pa->kind == fields::ValueKind::U16 || pa->kind == fields::ValueKind::BoundedU16)) {
    sample.pa = player_field<std::uint16_t>(player, pa);
  }
  return sample;
}

// Has three outcomes: nothing when there is no contract to judge, false when the pointer is set
// but the contract did not load or its fields do not fit, and true when the wage is readable and
// the expiry is in range.
std::optional<bool> contract_verdict(const PlayerView& player, const ReleaseSchema& schema) {
  if (!has_contract_pointer_field(schema)) return std::nullopt;
  const auto pointer =
      player_field<std::uint64_t>(player, fields::find_field(schema, "p_contract_ptr"));
  // A zero pointer is a player without a contract, not a failure.
  if (!pointer || *pointer == 0) return std::nullopt;
  const bool has_contract = player.contract_address &&
                            process::is_plausible_pointer(*player.contract_address) &&
                            player.contract.has_value();
  if (!has_contract) return false;
  const auto wage =
      player_field<std::uint32_t>(player, fields::find_field(schema, "p_contract_wage"));
  const auto expiry =
      player_field<std::uint32_t>(player, fields::find_field(schema, "p_contract_expiry"));
  // The wage only has to be readable; its amount is not judged.
  if (!wage || !expiry) return false;
  // For 0x07EA00B5 the upper half is 2026 and the low nine bits give day 181, so it passes. Day 0
  // or 367 fails whatever the year.
  const std::uint32_t day = *expiry & kDayOfYearMask;
  return day >= 1 && day <= 366 && *expiry >= kExpiryMin && *expiry <= kExpiryMax;
}

std::vector<LayoutCheck> run_layout_checks(const AttachedGame& game,
                                           const LayoutRecordReaders& readers) {
  const ReleaseSchema& schema = game.build.schema();
  const game_identity::ModuleAddresses& map = game.build.addresses;
  const SampledArray humans = read_array(game, map.rva_humans_data, map.rva_humans_end);
  const SampledArray staff = read_array(game, map.rva_staff_data, map.rva_staff_end);
  const SampledArray clubs = read_array(game, map.rva_clubs_data, map.rva_clubs_end);

  // Must run before check_contracts, which counts the verdicts collected here. Moving the players
  // check out below leaves those verdicts untouched.
  PlayersOutcome players = check_player_array(game, schema, humans, readers);
  std::vector<LayoutCheck> checks;
  checks.reserve(6);
  checks.push_back(std::move(players.players));
  checks.push_back(check_staff_array(game, schema, staff, readers));
  checks.push_back(check_club_array(game, schema, clubs, readers));
  checks.push_back(check_club_finance(game, schema, clubs));
  checks.push_back(check_contracts(schema, players.contract_verdicts));
  checks.push_back(check_stadium(game));
  return checks;
}

}  // namespace velquor::address_map
