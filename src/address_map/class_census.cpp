/*
 * Finds the module-relative addresses of object classes by sampling objects and grouping them by
 * their first word, the class pointer. The finance search goes from clubs to their finance objects
 * and picks the class whose money fields look plausible. The person search scores each class's
 * objects twice with the ordinary record loaders, first without a class address and then with the
 * candidate's address set in the game's build; the right class scores badly before and well after.
 * Both searches succeed only when exactly one class qualifies. A scoped read cache is filled ahead
 * of the stages, so later small reads can be served from it.
 */
#include "address_map/class_census.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "core/sample.hpp"
#include "person/live_access.hpp"
#include "address_map/module_arrays.hpp"
#include "process/read_cache.hpp"
#include "process/readers.hpp"
#include "process/word_reads.hpp"

namespace velquor::address_map {

namespace {

using fields::ValueKind;
using game_identity::AttachedGame;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
// The last address at which a 4-byte word still ends in user space.
constexpr std::uint64_t kLastU32Address = 0x7FFFFFFFFFFB;
// In the game the reduced finance class lies this far below the full one.
constexpr std::uint64_t kReducedFinanceDistance = 0x4D0;
constexpr std::uint8_t kFinancePercent = 90;
constexpr std::uint8_t kPlayerCoachPercent = 90;
// Human managers get no slack in either direction: every sampled object must pass shifted, and the
// unshifted limit in find_person_class is zero.
constexpr std::uint8_t kHumanManagerPercent = 100;

// The offset counts from the start of the finance object, and the kind selects the rule in
// money_word_plausible.
struct MoneyField {
  std::uint64_t offset = 0;
  ValueKind kind = ValueKind::U32;
};

// Counts for one finance class: objects sampled, and those among them whose money fields all
// passed.
struct Tally {
  std::uint64_t plausible = 0;
  std::uint64_t sampled = 0;
};

// Both the section and the relation must match, because the offsets are later added to the address
// of a finance object and would be meaningless for a field stored elsewhere.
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
  // Both module ends are excluded. Refusing the base itself means an RVA is never 0, the value
  // find_person_class uses for "no class set". With a base of 0x140000000, the word 0x140123456
  // gives 0x123456.
  if (!word || *word <= game.module_base || *word >= game.module_end ||
      !process::is_plausible_pointer(*word)) {
    return std::nullopt;
  }
  return *word - game.module_base;
}

// Whether every money field of each finance object is plausible, each field read on its own
// (all in one batch).
std::vector<bool> money_verdicts(const AttachedGame& game, std::span<const std::uint64_t> finances,
                                 std::span<const MoneyField> money) {
  std::vector<bool> verdicts(finances.size(), false);
  std::vector<std::uint64_t> addresses;
  std::vector<std::size_t> owners;
  std::vector<ValueKind> kinds;
  for (std::size_t i = 0; i < finances.size(); ++i) {
    bool readable = true;
    for (const MoneyField& field : money) {
      // The overflow test comes first so that the two range tests work on a sum that has not
      // wrapped.
      readable = readable && finances[i] <= kU64Max - field.offset &&
                 finances[i] + field.offset >= process::kPointerMin &&
                 finances[i] + field.offset <= kLastU32Address;
    }
    // A field that may not be read makes its club implausible without reading the others.
    if (!readable) continue;
    // Starts as true and is cleared by the first bad word below. An empty field list would
    // therefore pass every object, which is why find_finance_class stops early when no money field
    // is mapped.
    verdicts[i] = true;
    for (const MoneyField& field : money) {
      addresses.push_back(finances[i] + field.offset);
      owners.push_back(i);
      kinds.push_back(field.kind);
    }
  }
  // The words come back in the order of `addresses`, and `owners` leads each one back to its
  // object: with three fields per object, word 4 belongs to object 1.
  const process::BlockBatch words = process::read_block_batch(game, addresses, 4);
  for (std::size_t k = 0; k < addresses.size(); ++k) {
    if (!words.read[k] ||
        !money_word_plausible(load_le_unchecked<std::uint32_t>(words.block(k).data()), kinds[k])) {
      verdicts[owners[k]] = false;
    }
  }
  return verdicts;
}

// Where a finance object's class word and money fields lie, as runs of nearby bytes: read ahead
// in one piece each, they cost few pieces and few bytes.
std::vector<std::pair<std::uint64_t, std::uint64_t>> finance_runs(
    std::span<const MoneyField> money) {
  // Spans at most this many bytes apart are joined. Offsets 0, 0x20 and 0x200 give [0, 0x24) and
  // [0x200, 0x204), because 0x200 lies beyond 0x24 + 64.
  constexpr std::uint64_t kGap = 64;
  // Offset 0 stands for the class word, which is 8 bytes wide where a money field takes 4.
  std::vector<std::uint64_t> offsets{0};
  for (const MoneyField& field : money) offsets.push_back(field.offset);
  // Sorting is required, since each offset is compared with the last run only.
  std::sort(offsets.begin(), offsets.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;  // [start, end)
  for (const std::uint64_t offset : offsets) {
    const std::uint64_t end = offset + (offset == 0 ? 8 : 4);
    if (!runs.empty() && offset <= runs.back().second + kGap) {
      // The maximum keeps a run from shrinking when a field ends inside it, as a 4-byte field at
      // offset 2 would within the class word.
      runs.back().second = std::max(runs.back().second, end);
    } else {
      runs.emplace_back(offset, end);
    }
  }
  return runs;
}

// Human managers are looked for in the whole tail of the array as well as in the usual sample;
// player-coaches use the sample alone.
std::vector<std::uint64_t> person_positions(std::uint64_t count, PersonClassKind kind) {
  std::vector<std::uint64_t> positions = sample_positions(count, kCensusSampleCap);
  if (kind == PersonClassKind::HumanManager) {
    const std::uint64_t limit = count < kHumanManagerTail ? 0 : count - kHumanManagerTail;
    // Sampled positions inside the tail are removed before the tail is appended, so no object is
    // counted twice. When the array is shorter than the tail, the limit is 0 and each entry is
    // taken exactly once.
    std::erase_if(positions, [limit](std::uint64_t p) { return p >= limit; });
    for (std::uint64_t p = limit; p < count; ++p) positions.push_back(p);
  }
  return positions;
}

// Returns a reference so that find_person_class can set the address for one scoring pass and clear
// it afterwards.
std::uint64_t& class_address(AttachedGame& game, PersonClassKind kind) {
  return kind == PersonClassKind::PlayerCoach ? game.build.addresses.player_coach_vtable_rva
                                              : game.build.addresses.human_manager_vtable_rva;
}

// The bytes of a person object the loaders read, with room for the class's extra block.
std::uint64_t person_span(const AttachedGame& game, PersonClassKind kind) {
  const fields::ReleaseSchema& schema = game.build.schema();
  return kind == PersonClassKind::PlayerCoach
             ? schema.player_record_size + schema.player_coach_insert_size
             : schema.staff_record_size + schema.human_manager_block_size;
}

// Read-ahead for scoring a class: the objects' records, with room for the class's extra block,
// then the name records and texts their name fields point to (at the plain offsets, or where the
// class keeps them), so that the loaders' reads are served by the cache.
void prefetch_people(process::ScopedReadCache& cache, const AttachedGame& game,
                     PersonClassKind kind, std::span<const ClassSample> samples, bool shifted) {
  // The read-ahead runs in three waves (records, name records, texts), and each wave finds its
  // addresses in what the one before put in the cache, so their order is fixed.
  const fields::ReleaseSchema& schema = game.build.schema();
  const bool coach = kind == PersonClassKind::PlayerCoach;
  std::vector<process::ReadHint> hints;
  for (const ClassSample& sample : samples)
    hints.push_back({sample.object, person_span(game, kind)});
  cache.prefetch(hints);

  std::vector<std::uint64_t> offsets;
  const auto keys = coach ? std::array<std::string_view, 4>{"p_name", "p_name_first_sub",
                                                            "p_name_last_sub", "p_name_common_sub"}
                          : std::array<std::string_view, 4>{"s_name", "s_name_first_sub",
                                                            "s_name_last_sub", "s_name_common_sub"};
  for (const std::string_view key : keys) {
    const fields::FieldDef* def = fields::find_field(schema, key);
    if (def == nullptr || def->location != fields::FieldLocation::Own) continue;
    std::uint64_t offset = def->offset;
    // Only fields at or after the insertion point move. With an insert of 0x80 bytes at 0x200, a
    // field at 0x1F0 stays and one at 0x210 moves to 0x290. For human managers, below, every name
    // offset moves by the block size.
    if (shifted && coach && offset >= schema.player_coach_insert_offset) {
      offset += schema.player_coach_insert_size;
    } else if (shifted && !coach) {
      offset += schema.human_manager_block_size;
    }
    offsets.push_back(offset);
  }
  // A name record's first word, or a game string's length and text.
  constexpr std::uint64_t kStringBlock = 260;
  constexpr std::uint64_t kNameText = 68;
  // A word the cache does not hold, or one that is no plausible pointer, only costs a read-ahead
  // hint; it does not affect the score directly.
  const auto pointed = [&cache](std::uint64_t address) -> std::optional<std::uint64_t> {
    const auto word = cache.cached(address, 8);
    if (!word) return std::nullopt;
    const std::uint64_t value = load_le_unchecked<std::uint64_t>(word->data());
    if (!process::is_plausible_pointer(value)) return std::nullopt;
    return value;
  };
  std::vector<std::uint64_t> names;
  hints.clear();
  for (const ClassSample& sample : samples) {
    for (const std::uint64_t offset : offsets) {
      if (sample.object > kU64Max - offset) continue;
      if (const auto name = pointed(sample.object + offset)) {
        names.push_back(*name);
        hints.push_back({*name, kStringBlock});
      }
    }
  }
  cache.prefetch(hints);
  hints.clear();
  for (const std::uint64_t name : names) {
    if (const auto text = pointed(name)) hints.push_back({*text, kNameText});
  }
  cache.prefetch(hints);
}

}  // namespace

std::string_view person_class_label(PersonClassKind kind) {
  return kind == PersonClassKind::PlayerCoach ? "player-coach" : "human-manager";
}

bool money_word_plausible(std::uint32_t word, ValueKind kind) {
  const float as_float = std::bit_cast<float>(word);
  // NaN fails both comparisons, so it is refused as a ticket price.
  if (kind == ValueKind::TicketPrice) return as_float >= 0.0f && as_float <= 10'000.0f;
  if (kind != ValueKind::U16 && kind != ValueKind::U32) return false;
  const std::uint32_t year = word >> 16;
  // Refuses words that look like a packed date, with a year in the upper half and a day in the low
  // nine bits. 0x07E40064 reads as year 2020, day 100. The mask drops the lowest bit, so days 0 to
  // 365 match and 366 does not. A real amount with this pattern is refused too.
  if (year >= 1990 && year <= 2100 && (word & 0x1FE) < 366) return false;
  const auto as_int = static_cast<std::int32_t>(word);
  // The minimum is tested first because std::abs of it does not fit in an int.
  if (as_int == std::numeric_limits<std::int32_t>::min() || std::abs(as_int) > 2'000'000'000) {
    return false;
  }
  const float magnitude = std::fabs(as_float);
  // Refuses words that read better as a float of ordinary size with bits 4 to 11 clear. 1.0f is
  // 0x3F800000, or 1,065,353,216 as an integer, which passes the range test above and is caught
  // here. Zero lies below 0.01 and stays plausible.
  if (!std::isnan(as_float) && magnitude >= 0.01f && magnitude <= 1'000'000.0f &&
      (word & 0xFF0) == 0) {
    return false;
  }
  return true;
}

Result<std::uint64_t> find_finance_class(AttachedGame& game, std::uint64_t clubs_begin,
                                         std::uint64_t clubs_count, Notes& notes) {
  const fields::ReleaseSchema& schema = game.build.schema();
  const std::vector<MoneyField> money = money_fields(schema);
  if (money.empty()) return fail("no mapped finance money fields");

  std::vector<process::ElementRef> refs;
  for (const std::uint64_t position : sample_positions(clubs_count, kCensusSampleCap)) {
    refs.push_back(process::ElementRef{clubs_begin, position});
  }
  const auto clubs = process::read_array_elements(game, refs, schema.club_read_size);
  // The finance pointer of every club in one go; resolve_relation then reads it from the cache.
  process::ScopedReadCache cache(game);
  const auto relation =
      std::find_if(schema.club_relations.begin(), schema.club_relations.end(),
                   [](const fields::RelationDef& r) { return r.name == "finance"; });
  // Only a relation without a parent has its pointer in the club object itself, so only then is
  // club plus offset the right address to read ahead.
  if (relation != schema.club_relations.end() && relation->parent.empty()) {
    std::vector<process::ReadHint> hints;
    for (const auto& club : clubs) {
      if (club && *club <= kU64Max - relation->pointer_offset) {
        hints.push_back({*club + relation->pointer_offset, 8});
      }
    }
    cache.prefetch(hints);
  }
  std::vector<std::uint64_t> finances;
  for (const auto& club : clubs) {
    if (!club) continue;
    const auto finance = person::resolve_relation(game, *club, "finance");
    // Clubs that lead to no usable finance object drop out here and do not count against any
    // class.
    if (finance && process::is_word_read_start(*finance)) finances.push_back(*finance);
  }
  // Each finance object's class word and money fields, read ahead in a few pieces.
  std::vector<process::ReadHint> objects;
  const auto runs = finance_runs(money);
  for (const std::uint64_t finance : finances) {
    for (const auto& [start, end] : runs) {
      if (finance <= kU64Max - start) objects.push_back({finance + start, end - start});
    }
  }
  cache.prefetch(objects);
  const auto class_words = process::read_u64_batch(game, finances);
  std::vector<std::uint64_t> classified;
  std::vector<std::uint64_t> classes;
  for (std::size_t i = 0; i < finances.size(); ++i) {
    if (const auto rva = module_class(game, class_words[i])) {
      // `classified` and `classes` grow together, so index i means the same object in both and in
      // the verdicts computed from them.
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
  std::optional<std::uint64_t> chosen;
  bool several = false;
  // The loop goes on after a second qualifying class so that each class gets its note, in
  // ascending order of RVA.
  for (const auto& [rva, t] : tally) {
    notes.push_back(fmt::format("finance gp+0x{:X}: {}/{} clubs with plausible money fields", rva,
                                t.plausible, t.sampled));
    if (!meets_share(t.plausible, t.sampled, kFinancePercent)) continue;
    if (chosen) {
      several = true;
    } else {
      chosen = rva;
    }
  }
  if (several) return fail("multiple qualifying RVAs");
  if (!chosen) return fail("no qualifying candidate");
  // Goes into the notes only and does not change the result. The first comparison keeps the
  // subtraction from wrapping.
  const bool reduced_below =
      *chosen >= kReducedFinanceDistance && tally.contains(*chosen - kReducedFinanceDistance);
  notes.push_back(
      fmt::format("finance: another sampled class 0x4D0 below full class: {}", reduced_below));
  return *chosen;
}

std::uint64_t score_person_samples(const AttachedGame& game, PersonClassKind kind,
                                   std::span<const ClassSample> samples) {
  std::vector<IdentitySample> identities;
  identities.reserve(samples.size());
  for (const ClassSample& sample : samples) {
    if (kind == PersonClassKind::PlayerCoach) {
      const auto player = sample_player(game, sample.object, sample.position);
      identities.push_back(player ? player->identity : IdentitySample{});
    } else {
      identities.push_back(
          sample_staff(game, sample.object, sample.position).value_or(IdentitySample{}));
    }
  }
  std::uint64_t passed = 0;
  for (const bool flag : identity_flags(identities, game.build.schema().base_year)) {
    passed += flag ? 1u : 0u;
  }
  return passed;
}

// The class address of this kind in game.build must be 0 on entry, because the first unshifted
// score uses whatever is stored there. It is 0 again after each class scored shifted; the found
// RVA is only returned, and storing it is left to the caller.
Result<std::uint64_t> find_person_class(AttachedGame& game, std::uint64_t begin,
                                        std::uint64_t count, PersonClassKind kind, Notes& notes) {
  const std::string_view label = person_class_label(kind);
  const std::vector<std::uint64_t> positions = person_positions(count, kind);
  std::vector<process::ElementRef> refs;
  refs.reserve(positions.size());
  for (const std::uint64_t position : positions) {
    refs.push_back(process::ElementRef{begin, position});
  }
  // A span of 8 keeps every object a valid start of an 8-byte read.
  const auto objects = process::read_array_elements(game, refs, 8);
  std::vector<ClassSample> found;
  std::vector<std::uint64_t> addresses;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    // `found` and `addresses` skip failed elements together, which keeps the class words below
    // aligned with their samples.
    found.push_back(ClassSample{positions[i], *objects[i]});
    addresses.push_back(*objects[i]);
  }
  // Each object's record comes in one piece with its class word; scoring reads it again.
  process::ScopedReadCache cache(game);
  std::vector<process::ReadHint> records;
  for (const std::uint64_t object : addresses) records.push_back({object, person_span(game, kind)});
  cache.prefetch(records);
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
  for (const auto& [rva, samples] : classes) {
    dominant = std::max<std::uint64_t>(dominant, samples.size());
  }

  notes.push_back(fmt::format("{} census: {} classes across {} sampled objects with module vtables",
                              label, classes.size(), total));
  std::vector<std::uint64_t> qualifying;
  for (const auto& [rva, samples] : classes) {
    const std::uint64_t n = samples.size();
    // For player-coaches the commonest class is taken to be the ordinary one and left out, along
    // with any class of equal size and any single object. Groups of 60, 3 and 1 leave only the
    // group of 3; a lone class is always dominant, so the search then fails.
    if (kind == PersonClassKind::PlayerCoach && (n == dominant || n < 2)) {
      notes.push_back(
          fmt::format("{} gp+0x{:X}: {} samples, dominant or fewer than two", label, rva, n));
      continue;
    }
    prefetch_people(cache, game, kind, samples, false);
    const std::uint64_t unshifted = score_person_samples(game, kind, samples);
    // Integer division allows few accidental passes: 25 samples permit 2, and fewer than 10 permit
    // none.
    const std::uint64_t limit = kind == PersonClassKind::PlayerCoach ? n / 10 : 0;
    if (unshifted > limit) {
      notes.push_back(fmt::format("{} gp+0x{:X}: {}/{} valid unshifted, exceeds limit", label, rva,
                                  unshifted, n));
      continue;
    }
    // The name pointers are now expected at the shifted offsets, so the names and texts have to be
    // read ahead again.
    prefetch_people(cache, game, kind, samples, true);
    std::uint64_t& address = class_address(game, kind);
    // Set for this one scoring pass and cleared straight after it; a leftover address would spoil
    // the unshifted score of the next class.
    address = rva;
    const std::uint64_t shifted = score_person_samples(game, kind, samples);
    address = 0;
    notes.push_back(fmt::format("{} gp+0x{:X}: {}/{} valid shifted, {}/{} unshifted", label, rva,
                                shifted, n, unshifted, n));
    const std::uint8_t percent =
        kind == PersonClassKind::PlayerCoach ? kPlayerCoachPercent : kHumanManagerPercent;
    if (meets_share(shifted, n, percent)) qualifying.push_back(rva);
  }
  // As with finance, two good classes are as much a failure as none, because nothing here could
  // choose between them.
  if (qualifying.empty()) return fail("no qualifying candidate");
  if (qualifying.size() > 1) return fail("multiple qualifying RVAs");
  return qualifying.front();
}

}  // namespace velquor::address_map
