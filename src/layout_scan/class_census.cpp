/*
 * Identifies the finance, player-coach and human-manager classes of a running game by sampling
 * live objects. Both finders take the first word of the sampled objects, turn it into an RVA with
 * module_class and group the samples by it. Finance groups are then scored by how plausible their
 * money fields look, person groups by the identities read with and without the candidate entered
 * in the game's addresses. Exactly one class must qualify; none or several is a failure, and the
 * notes keep the counts. The person search changes the shared AttachedGame during its trials, so
 * nothing else may rely on that address meanwhile.
 */
#include "layout_scan/class_census.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "core/sample.hpp"
#include "fields/live_access.hpp"
#include "process/module_arrays.hpp"
#include "process/readers.hpp"
#include "process/word_reads.hpp"

namespace velquor::layout_scan {

namespace {

using fields::ValueKind;
using process::AttachedGame;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
// The last address at which a 4-byte word still ends in user space.
constexpr std::uint64_t kLastU32Address = 0x7FFFFFFFFFFB;
// In the game the reduced finance class lies this far below the full one.
constexpr std::uint64_t kReducedFinanceDistance = 0x4D0;
// The share of a class's samples, in percent, that has to pass before the class qualifies.
constexpr std::uint8_t kFinancePercent = 90;
constexpr std::uint8_t kPlayerCoachPercent = 90;
constexpr std::uint8_t kHumanManagerPercent = 100;

// One money field of a finance object: its offset from the start of the object and the kind that
// selects the test in money_word_plausible.
struct MoneyField {
  std::uint64_t offset = 0;
  ValueKind kind = ValueKind::U32;
};

// Counts for one class. An entry is created only together with its first sample, so sampled is at
// least 1 whenever a share is computed.
struct Tally {
  std::uint64_t plausible = 0;
  std::uint64_t sampled = 0;
};

// Keeps only the fields reached through the "finance" relation, since the offsets are later added
// to the finance object's address and not to the club's.
std::vector<MoneyField> money_fields(const fields::ReleaseSchema& schema) {
  std::vector<MoneyField> out;
  for (const fields::FieldDef& def : schema.club_fields) {
    if (def.section == fields::FieldSection::Finance &&
        def.location == fields::FieldLocation::Relation && def.relation == "finance") {
      out.push_back(MoneyField{def.offset, def.kind});
    }
  }
  return out;
}

// The class RVA of a class word, when it points into the module.
std::optional<std::uint64_t> module_class(const AttachedGame& game,
                                          std::optional<std::uint64_t> word) {
  // Both bounds are exclusive. A word equal to the module base is refused, so an RVA of 0 never
  // comes out and 0 stays free to mean "no class" in the addresses.
  if (!word || *word <= game.module_base || *word >= game.module_end ||
      !process::is_plausible_pointer(*word)) {
    return std::nullopt;
  }
  return *word - game.module_base;
}

// Whether every money field of each finance object is plausible. The fields of one object are
// fetched as one block; an object whose block does not read whole is read field by field, so the
// verdict is the one of a read per field.
std::vector<bool> money_verdicts(const AttachedGame& game, std::span<const std::uint64_t> finances,
                                 std::span<const MoneyField> money) {
  // The money list must not be empty, or lo and hi would keep their starting values and the block
  // length would be meaningless; find_finance_class returns before that can happen.
  std::vector<bool> verdicts(finances.size(), false);
  std::uint64_t lo = kU64Max;
  std::uint64_t hi = 0;
  // The block runs from the lowest field to the end of the highest: offsets 0x10 and 0x48 give lo
  // 0x10 and a length of 0x48 - 0x10 + 4 = 0x3C bytes.
  for (const MoneyField& field : money) {
    lo = std::min(lo, field.offset);
    hi = std::max(hi, field.offset);
  }
  const auto field_address = [](std::uint64_t finance,
                                std::uint64_t offset) -> std::optional<std::uint64_t> {
    // Tested before the addition, because a wrapped sum could land on a low address that looks
    // valid.
    if (finance > kU64Max - offset) return std::nullopt;
    const std::uint64_t address = finance + offset;
    if (address < process::kPointerMin || address > kLastU32Address) return std::nullopt;
    return address;
  };
  // Objects whose every field may be read; the others are implausible without reading.
  std::vector<std::size_t> readable;
  // Runs parallel to readable: block k belongs to finance object readable[k].
  std::vector<std::uint64_t> starts;
  for (std::size_t i = 0; i < finances.size(); ++i) {
    const bool all = std::all_of(money.begin(), money.end(), [&](const MoneyField& field) {
      return field_address(finances[i], field.offset).has_value();
    });
    if (!all) continue;
    readable.push_back(i);
    starts.push_back(finances[i] + lo);
  }
  // Verdicts start as false and turn true only after the last field has passed, so a word that
  // could not be read counts the same as an implausible one.
  const auto judge = [&](std::size_t i, const auto& word_of) {
    for (std::size_t f = 0; f < money.size(); ++f) {
      const std::optional<std::uint32_t> word = word_of(f);
      if (!word || !money_word_plausible(*word, money[f].kind)) return;
    }
    verdicts[i] = true;
  };
  const process::BlockBatch blocks = process::read_block_batch(game, starts, hi - lo + 4);
  std::vector<std::size_t> piecewise;
  for (std::size_t k = 0; k < readable.size(); ++k) {
    // One unreadable page inside the span fails the whole block although the fields themselves may
    // be readable, so the object gets a second chance field by field.
    if (!blocks.read[k]) {
      piecewise.push_back(readable[k]);
      continue;
    }
    const ByteView block = blocks.block(k);
    judge(readable[k], [&](std::size_t f) -> std::optional<std::uint32_t> {
      // The unchecked load stays inside the block: the distance from lo is at most hi - lo, and
      // the block is 4 bytes longer than that.
      return load_le_unchecked<std::uint32_t>(block.data() + (money[f].offset - lo));
    });
  }
  std::vector<std::uint64_t> addresses;
  // The optional can be dereferenced here because piecewise holds only objects from readable,
  // whose field addresses have all been checked.
  for (std::size_t i : piecewise) {
    for (const MoneyField& field : money)
      addresses.push_back(*field_address(finances[i], field.offset));
  }
  const process::BlockBatch words = process::read_block_batch(game, addresses, 4);
  for (std::size_t k = 0; k < piecewise.size(); ++k) {
    judge(piecewise[k], [&](std::size_t f) -> std::optional<std::uint32_t> {
      // Addresses were appended object by object, so with 3 money fields, field 1 of the third
      // object (k = 2) is at 2 * 3 + 1 = 7.
      const std::size_t at = k * money.size() + f;
      if (!words.read[at]) return std::nullopt;
      return load_le_unchecked<std::uint32_t>(words.block(at).data());
    });
  }
  return verdicts;
}

// Picks the array positions to sample. Human managers get the general sample plus each of the last
// kHumanManagerTail positions; an array shorter than that is taken whole.
std::vector<std::uint64_t> person_positions(std::uint64_t count, PersonClassKind kind) {
  std::vector<std::uint64_t> positions = sample_positions(count, kCensusSampleCap);
  if (kind == PersonClassKind::HumanManager) {
    const std::uint64_t limit = count < kHumanManagerTail ? 0 : count - kHumanManagerTail;
    // Sampled positions inside the tail are dropped first, otherwise the loop below would add them
    // a second time and their objects would count double.
    std::erase_if(positions, [limit](std::uint64_t p) { return p >= limit; });
    for (std::uint64_t p = limit; p < count; ++p) positions.push_back(p);
  }
  return positions;
}

// Returns a reference into the game's own address table, so a value assigned through it is in
// force for the next score_person_samples call on the same game.
std::uint64_t& class_address(AttachedGame& game, PersonClassKind kind) {
  return kind == PersonClassKind::PlayerCoach ? game.build.addresses.player_coach_vtable_rva
                                              : game.build.addresses.human_manager_vtable_rva;
}

}  // namespace

std::string_view person_class_label(PersonClassKind kind) {
  return kind == PersonClassKind::PlayerCoach ? "player-coach" : "human-manager";
}

// Tells whether a raw word could be an amount of money. Ticket prices are judged as floats from 0
// to 10,000, where not-a-number fails both comparisons. Integer kinds are refused when the word
// looks like a date, is too large or looks like a float; U16 fields are judged on the full 32-bit
// word too. Other kinds are refused outright. Zero passes for the accepted kinds.
bool money_word_plausible(std::uint32_t word, ValueKind kind) {
  const float as_float = std::bit_cast<float>(word);
  if (kind == ValueKind::TicketPrice) return as_float >= 0.0f && as_float <= 10'000.0f;
  if (kind != ValueKind::U16 && kind != ValueKind::U32) return false;
  const std::uint32_t year = word >> 16;
  // A year in the upper half with a small day number below is taken for a date: 0x07E40064 has
  // year 2020 and day bits 100, so it is refused although it would also be the amount 132,382,820.
  if (year >= 1990 && year <= 2100 && (word & 0x1FE) < 366) return false;
  const auto as_int = static_cast<std::int32_t>(word);
  // The minimum has to be tested first, since std::abs of it overflows, which is undefined
  // behaviour.
  if (as_int == std::numeric_limits<std::int32_t>::min() || std::abs(as_int) > 2'000'000'000) {
    return false;
  }
  const float magnitude = std::fabs(as_float);
  // Catches ordinary floats that pass as integers: 1.0f is 0x3F800000, or 1,065,353,216, which is
  // under the integer limit. A real amount such as 50,000 read as a float is far below 0.01 and is
  // kept.
  if (!std::isnan(as_float) && magnitude >= 0.01f && magnitude <= 1'000'000.0f &&
      (word & 0xFF0) == 0) {
    return false;
  }
  return true;
}

// Follows sampled clubs to their finance objects, groups those by class and returns the RVA of the
// one class whose money fields are plausible often enough.
Result<std::uint64_t> find_finance_class(const AttachedGame& game, std::uint64_t clubs_begin,
                                         std::uint64_t clubs_count, Notes& notes) {
  const fields::ReleaseSchema& schema = game.build.schema();
  const std::vector<MoneyField> money = money_fields(schema);
  if (money.empty()) return fail("no mapped finance money fields");

  std::vector<process::ElementRef> refs;
  for (const std::uint64_t position : sample_positions(clubs_count, kCensusSampleCap)) {
    refs.push_back(process::ElementRef{clubs_begin, position});
  }
  const auto clubs = process::read_array_elements(game, refs, schema.club_read_size);
  std::vector<std::uint64_t> finances;
  for (const auto& club : clubs) {
    if (!club) continue;
    const auto finance = fields::resolve_relation(game, *club, "finance");
    if (finance && process::is_word_read_start(*finance)) finances.push_back(*finance);
  }
  const auto class_words = process::read_u64_batch(game, finances);
  // classified and classes grow together, so index i means the same object in both and in the
  // verdicts computed from them.
  std::vector<std::uint64_t> classified;
  std::vector<std::uint64_t> classes;
  for (std::size_t i = 0; i < finances.size(); ++i) {
    if (const auto rva = module_class(game, class_words[i])) {
      classified.push_back(finances[i]);
      classes.push_back(*rva);
    }
  }
  const std::vector<bool> plausible = money_verdicts(game, classified, money);
  std::map<std::uint64_t, Tally> tally;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    Tally& t = tally[classes[i]];
    t.plausible += plausible[i] ? 1u : 0u;
    t.sampled += 1;
  }

  notes.push_back(fmt::format("finance census: {} classes, {} mapped money fields", tally.size(),
                              money.size()));
  // The loop goes on after a second match so that the notes list all sampled classes, in ascending
  // RVA order because the map is sorted.
  std::optional<std::uint64_t> chosen;
  bool several = false;
  for (const auto& [rva, t] : tally) {
    notes.push_back(fmt::format("finance gp+0x{:X}: {}/{} clubs with plausible money fields", rva,
                                t.plausible, t.sampled));
    if (!process::meets_share(t.plausible, t.sampled, kFinancePercent)) continue;
    if (chosen) {
      several = true;
    } else {
      chosen = rva;
    }
  }
  if (several) return fail("multiple qualifying RVAs");
  if (!chosen) return fail("no qualifying candidate");
  // Only reported in the notes; it does not affect the result. The first comparison keeps the
  // subtraction from wrapping below zero.
  const bool reduced_below =
      *chosen >= kReducedFinanceDistance && tally.contains(*chosen - kReducedFinanceDistance);
  notes.push_back(
      fmt::format("finance: another sampled class 0x4D0 below full class: {}", reduced_below));
  return *chosen;
}

// Counts the samples whose identity passes, read with whatever class address the game holds at the
// moment of the call. That dependence lets find_person_class compare the same samples before and
// after setting a candidate.
std::uint64_t score_person_samples(const AttachedGame& game, PersonClassKind kind,
                                   std::span<const ClassSample> samples) {
  std::vector<process::IdentitySample> identities;
  identities.reserve(samples.size());
  for (const ClassSample& sample : samples) {
    if (kind == PersonClassKind::PlayerCoach) {
      const auto player = sample_player(game, sample.object, sample.position);
      // A sample that cannot be read is entered as an empty identity, so the list keeps one entry
      // per sample.
      identities.push_back(player ? player->identity : process::IdentitySample{});
    } else {
      identities.push_back(
          sample_staff(game, sample.object, sample.position).value_or(process::IdentitySample{}));
    }
  }
  std::uint64_t passed = 0;
  for (const bool flag : process::identity_flags(identities, game.build.schema().base_year)) {
    passed += flag ? 1u : 0u;
  }
  return passed;
}

// Scores each candidate class twice, without and with its RVA in the game's addresses, and accepts
// one whose samples become valid only with it. The result is returned, not stored: after a trial
// the address is left at 0, and the caller has to enter the RVA itself.
Result<std::uint64_t> find_person_class(AttachedGame& game, std::uint64_t begin,
                                        std::uint64_t count, PersonClassKind kind, Notes& notes) {
  const std::string_view label = person_class_label(kind);
  const std::vector<std::uint64_t> positions = person_positions(count, kind);
  std::vector<process::ElementRef> refs;
  refs.reserve(positions.size());
  for (const std::uint64_t position : positions)
    refs.push_back(process::ElementRef{begin, position});
  // A span of 8 keeps every object a valid start of an 8-byte read.
  const auto objects = process::read_array_elements(game, refs, 8);
  std::vector<ClassSample> found;
  std::vector<std::uint64_t> addresses;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    // Position and object are kept as a pair because unreadable elements are skipped, after which
    // the indices of found and positions no longer match.
    found.push_back(ClassSample{positions[i], *objects[i]});
    addresses.push_back(*objects[i]);
  }
  const auto class_words = process::read_u64_batch(game, addresses);
  std::map<std::uint64_t, std::vector<ClassSample>> classes;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (const auto rva = module_class(game, class_words[i])) {
      classes[*rva].push_back(found[i]);
      ++total;
    }
  }
  std::uint64_t dominant = 0;
  for (const auto& [rva, samples] : classes)
    dominant = std::max<std::uint64_t>(dominant, samples.size());

  notes.push_back(fmt::format("{} census: {} classes across {} sampled objects with module vtables",
                              label, classes.size(), total));
  std::vector<std::uint64_t> qualifying;
  for (const auto& [rva, samples] : classes) {
    const std::uint64_t n = samples.size();
    // Player-coaches are expected to be a minority among the sampled people. With classes of 900,
    // 40 and 1 samples only the one with 40 is scored; classes that tie for the largest are all
    // skipped. Human managers have no such filter, so a single sample is enough to be scored.
    if (kind == PersonClassKind::PlayerCoach && (n == dominant || n < 2)) {
      notes.push_back(
          fmt::format("{} gp+0x{:X}: {} samples, dominant or fewer than two", label, rva, n));
      continue;
    }
    const std::uint64_t unshifted = score_person_samples(game, kind, samples);
    // Integer division: 25 samples allow 2 valid unshifted identities, fewer than 10 allow none.
    // Human managers never allow any.
    const std::uint64_t limit = kind == PersonClassKind::PlayerCoach ? n / 10 : 0;
    if (unshifted > limit) {
      notes.push_back(fmt::format("{} gp+0x{:X}: {}/{} valid unshifted, exceeds limit", label, rva,
                                  unshifted, n));
      continue;
    }
    std::uint64_t& address = class_address(game, kind);
    address = rva;
    const std::uint64_t shifted = score_person_samples(game, kind, samples);
    // Cleared before the next class, whose unshifted score would otherwise be taken with this
    // candidate still in force.
    address = 0;
    notes.push_back(fmt::format("{} gp+0x{:X}: {}/{} valid shifted, {}/{} unshifted", label, rva,
                                shifted, n, unshifted, n));
    const std::uint8_t percent =
        kind == PersonClassKind::PlayerCoach ? kPlayerCoachPercent : kHumanManagerPercent;
    if (process::meets_share(shifted, n, percent)) qualifying.push_back(rva);
  }
  if (qualifying.empty()) return fail("no qualifying candidate");
  // Two matching classes cannot be told apart here, so the search fails instead of picking one.
  if (qualifying.size() > 1) return fail("multiple qualifying RVAs");
  return qualifying.front();
}

}  // namespace velquor::layout_scan
