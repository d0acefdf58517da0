/*
 * Reads staff records from the attached game into profiles and finds the user's own manager among
 * the staff pointers. load_staff_profile and build_staff_profile differ in how they obtain the
 * human-manager block size; both then end in assemble, which adds name, role ratings and links.
 * Two address forms are in play: the record image uses plain schema offsets, while links and most
 * candidate checks read live memory, where a human manager's moved fields lie one block further
 * on. A record that cannot be read fails the load, but a missing name, role record or link just
 * leaves its part empty.
 */
#include "staff/staff_loader.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/unicode.hpp"
#include "fields/details_layouts.hpp"
#include "person/live_access.hpp"
#include "fields/schema.hpp"
#include "person/display_name.hpp"
#include "person/game_structures.hpp"
#include "person/person_languages.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::staff {

namespace {

// The candidate test takes pointers and role records in this range, a little wider than the
// plausible range of the loaders.
constexpr std::uint64_t kCandidateMin = 0x10000;
constexpr std::uint64_t kCandidateMax = 0x7FFFFFFFFFFF;
// Caps the wide search, which then stops without walking the rest of the staff array.
constexpr std::size_t kManagersWanted = 6;
// The candidate test reads this much past the furthest word it needs.
constexpr std::uint64_t kCandidateSlack = 24;

// When a name occurs more than once the earliest entry wins. The pointer refers into the caller's
// span and lives no longer than its data.
const fields::RelationDef* first_relation(std::span<const fields::RelationDef> relations,
                                          std::string_view name) {
  for (const fields::RelationDef& r : relations) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// The 64-bit word an Own field holds in the image; 0 when the field is missing, not Own or does
// not fit.
std::uint64_t image_pointer(const fields::ReleaseSchema& schema, ByteView image,
                            std::string_view key) {
  // The result 0 stands both for a field that cannot be read and for a stored null pointer;
  // callers cannot tell the two apart.
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Own) return 0;
  return load_le<std::uint64_t>(image, static_cast<std::size_t>(def->offset)).value_or(0);
}

// A missing field and one at offset 0 look the same here. Where absence matters, as for the role
// pointer in manager_test_values, field_offset is asked directly.
std::uint64_t offset_or_zero(const fields::ReleaseSchema& schema, std::string_view key) {
  return fields::field_offset(schema, key).value_or(0);
}

// The role-rating record: the address stored whatever it is, the bytes only when all 15 read.
void read_role_record(const game_identity::AttachedGame& game, const fields::ReleaseSchema& schema,
                      ByteView image, StaffProfile& profile) {
  const fields::FieldDef* def = fields::find_field(schema, "s_role_ptr");
  // Leaves role_address unset, which differs from an address that was stored but could not be
  // read.
  if (def == nullptr || def->location != fields::FieldLocation::Own) return;
  const auto address = load_le<std::uint64_t>(image, static_cast<std::size_t>(def->offset));
  if (!address) return;
  profile.role_address = *address;
  // Only a span that lies in user space is read.
  if (!person::is_plausible_span(*address, kRoleRatingCount)) return;
  const auto bytes = person::read_exact_bytes(game, *address, kRoleRatingCount);
  if (!bytes) return;
  std::array<std::uint8_t, kRoleRatingCount> roles{};
  std::copy(bytes->begin(), bytes->end(), roles.begin());
  profile.role_ratings = roles;
}

// Contract, linked texts, club and languages, read from `base`: the record address, plus the
// block for a human manager, whose relation words lie that much further on.
void read_staff_links(const game_identity::AttachedGame& game, const fields::ReleaseSchema& schema,
                      std::uint64_t base, StaffProfile& profile) {
  const auto relations = schema.staff_relations;
  // The block is already part of `base`, so relation offsets must not be shifted a second time.
  const person::OffsetMapping identity = person::identity_offset;

  if (const auto contract =
          person::resolve_field_address(game, base, "contract", relations, identity)) {
    const fields::RelationDef* def = first_relation(relations, "contract");
    // The size comes from the relation, and the whole span is checked before the read, not just
    // its first byte.
    if (def != nullptr && person::is_plausible_span(*contract, def->size)) {
      if (auto bytes = process::read_memory(game.process, *contract, def->size)) {
        // Address and bytes are set together, so a profile never has a contract image without
        // knowing where it came from. The patching of staff copies needs both.
        profile.contract_address = *contract;
        profile.contract = std::move(*bytes);
      }
    }
  }
  profile.nationality = person::read_text_by_key(game, base, "s_nationality", relations, identity);
  profile.club_name = person::read_text_by_key(game, base, "s_club", relations, identity);
  profile.club_address = person::resolve_field_address(game, base, "club", relations, identity);
  profile.birthplace = person::read_text_by_key(game, base, "s_birthplace", relations, identity);
  if (schema.staff_details != nullptr) {
    // The checked sum leaves the languages empty when the address would overflow, instead of
    // reading from a wrapped one.
    if (const auto person = person::checked_add(base, schema.staff_details->staff_person_offset)) {
      profile.languages = person::read_person_languages(game, *person);
    }
  }
}

// Everything after the record: the name, the role record and the links.
StaffProfile assemble(const game_identity::AttachedGame& game, const fields::ReleaseSchema& schema,
                      std::uint64_t address, std::uint64_t index, std::uint64_t block,
                      Bytes record) {
  StaffProfile profile;
  profile.address = address;
  profile.index = index;
  // Kept with the profile because later writes need it to translate game addresses into image
  // offsets.
  profile.human_manager_block = block;
  profile.build = game.build;
  // The name and the role record are read out of `record`, so both steps must come before it is
  // moved into the profile.
  profile.name = staff_display_name(game, record);
  read_role_record(game, schema, record, profile);
  // If base and block overflow, only the links are skipped; the record and the name are still
  // returned.
  if (const auto base = person::checked_add(address, block)) {
    read_staff_links(game, schema, *base, profile);
  }
  profile.record = std::move(record);
  return profile;
}

bool in_candidate_range(std::uint64_t value) {
  return value >= kCandidateMin && value <= kCandidateMax;
}

// `length` bytes from `address` lie wholly in the candidate range.
bool candidate_span(std::uint64_t address, std::uint64_t length) {
  // The zero test keeps length - 1 from wrapping and the range test does the same for the second
  // subtraction. At kCandidateMax itself length 1 gives 0 <= 0 and passes, while length 2 gives 1
  // <= 0 and fails.
  return length != 0 && in_candidate_range(address) && length - 1 <= kCandidateMax - address;
}

}  // namespace

// Asks the object itself for its block size, then reads the image with that size. The size is
// returned too, since the image alone does not carry it.
Result<PlainStaffRecord> read_plain_staff_record(const game_identity::AttachedGame& game,
                                                 std::uint64_t address) {
  const std::uint64_t block = person::human_manager_block(game, address);
  auto record = person::read_staff_image(game, address, block);
  if (!record) return fail(std::move(record.error()));
  return PlainStaffRecord{std::move(*record), block};
}

// Adds the build and the caller's address and index to the plain record. The index is passed
// through and not compared with the game.
Result<StaffRecord> read_staff_record(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t index) {
  auto plain = read_plain_staff_record(game, address);
  if (!plain) return fail(std::move(plain.error()));
  return StaffRecord{std::move(plain->record), game.build, address, index,
                     plain->human_manager_block};
}

// Tries the most specific name first: the common name, then first and last together, then the
// shortened full name, then whichever single part exists. With only a last name and no full name
// the result is that last name; with nothing readable it is empty.
std::optional<std::string> staff_display_name(const game_identity::AttachedGame& game,
                                              ByteView record) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return std::nullopt;
  auto name_text = [&](std::string_view key) {
    return person::read_name_record_text(game, image_pointer(*schema, record, key));
  };

  if (auto common = name_text("s_name_common_sub")) return common;
  auto first = name_text("s_name_first_sub");
  auto last = name_text("s_name_last_sub");
  // Both parts are required here, so that one lone part does not win over the full name tried
  // next.
  if (first && last) return fmt::format("{} {}", *first, *last);
  if (auto full = process::read_game_string(game, image_pointer(*schema, record, "s_name"))) {
    return person::short_display_name(*full);
  }
  if (first) return first;
  return last;
}

// Takes the block size found from the object, so it serves ordinary staff and human managers
// alike. The schema is tested before any record is read because assemble needs it.
Result<StaffProfile> load_staff_profile(const game_identity::AttachedGame& game,
                                        std::uint64_t address, std::uint64_t index) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  auto read = read_staff_record(game, address, index);
  if (!read) return fail(std::move(read.error()));
  return assemble(game, *schema, address, index, read->human_manager_block,
                  std::move(read->record));
}

Result<StaffProfile> build_staff_profile(const game_identity::AttachedGame& game,
                                         std::uint64_t address) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  // The own manager is always a human-manager object, whatever its class word says.
  const std::uint64_t block = schema->human_manager_block_size;
  auto record = person::read_staff_image(game, address, block);
  if (!record) return fail(std::move(record.error()));
  // No index is known for an address found by the manager search, so 0 is stored.
  return assemble(game, *schema, address, 0, block, std::move(*record));
}

// --- The user's own manager -------------------------------------------------------------------

Result<ManagerTestValues> manager_test_values(const game_identity::AttachedGame& game) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  const std::uint64_t block = schema->human_manager_block_size;

  ManagerTestValues values;
  values.module_base = game.module_base;
  values.module_end = game.module_end;
  // These two offsets stay plain, while the name and role offsets below get the block added,
  // because the test reads the live object and not the image.
  values.ca_offset = offset_or_zero(*schema, "s_ca");
  values.pa_offset = offset_or_zero(*schema, "s_pa");
  values.name_offset = offset_or_zero(*schema, "s_name") + block;
  values.first_name_offset = offset_or_zero(*schema, "s_name_first_sub") + block;
  // With name at 0x300, first name at 0x308 and role at 0x340, the furthest is 0x340 and
  // read_length becomes 0x340 + 24 = 0x358. The last word takes 8 of those 24 bytes.
  std::uint64_t furthest = std::max(values.name_offset, values.first_name_offset);
  if (const auto role = fields::field_offset(*schema, "s_role_ptr")) {
    values.role_offset = *role + block;
    furthest = std::max(furthest, *values.role_offset);
  }
  values.read_length = furthest + kCandidateSlack;

  // The exact class marker is set only for a recorded build of this release with a known table
  // address. Without it the candidate test falls back on the module range and the value checks.
  const std::uint64_t rva = game.build.addresses.human_manager_vtable_rva;
  if (game.build.recorded != nullptr && game.build.release() == game_identity::GameRelease::Fm27 &&
      rva != 0) {
    // A marker past the top of the address space matches no class word.
    values.manager_class = person::checked_add(game.module_base, rva).value_or(0);
  }
  return values;
}

// Rejects step by step, with range checks before reads, so most wrong pointers cost little. Any
// failed read counts as no candidate and not as an error.
bool is_human_manager_candidate(const game_identity::AttachedGame& game,
                                const ManagerTestValues& values, std::uint64_t pointer) {
  if (!candidate_span(pointer, values.read_length)) return false;
  const auto bytes = person::read_exact_bytes(game, pointer, values.read_length);
  if (!bytes) return false;
  const ByteView view(*bytes);

  const auto class_word = load_le<std::uint64_t>(view, 0);
  // The first word must point into the game module; the end is exclusive.
  if (!class_word || *class_word < values.module_base || *class_word >= values.module_end) {
    return false;
  }

  if (values.manager_class) {
    if (*class_word != *values.manager_class) return false;
    const fields::ReleaseSchema* schema = person::schema_of(game);
    const auto dob = schema != nullptr ? fields::field_offset(*schema, "s_dob") : std::nullopt;
    if (!dob) return false;
    // A second read, because the birth date offset is a plain one and belongs to the image, not to
    // the live bytes in `view`.
    const auto plain = read_plain_staff_record(game, pointer);
    if (!plain) return false;
    const auto word = load_le<std::uint32_t>(plain->record, static_cast<std::size_t>(*dob));
    if (!word) return false;
    // The year is the upper half of the word: 0x07C60064 gives 0x07C6, which is 1990. The years 0
    // and 1900 are refused.
    const auto year = static_cast<std::uint16_t>(*word >> 16);
    if (year == 0 || year == 1900) return false;
  }

  const auto ca = load_le<std::uint8_t>(view, static_cast<std::size_t>(values.ca_offset));
  const auto pa = load_le<std::uint8_t>(view, static_cast<std::size_t>(values.pa_offset));
  // Both values must lie in 1 to 200, with pa not below ca: 120 and 150 pass, 150 and 120 fail,
  // equal values pass.
  if (!ca || !pa || *ca < 1 || *ca > 200 || *pa < 1 || *pa > 200 || *pa < *ca) return false;

  const auto name = load_le<std::uint64_t>(view, static_cast<std::size_t>(values.name_offset));
  const auto first =
      load_le<std::uint64_t>(view, static_cast<std::size_t>(values.first_name_offset));
  // One plausible name pointer is enough; the text behind it is not read here.
  if (!(name && person::is_plausible_address(*name)) &&
      !(first && person::is_plausible_address(*first))) {
    return false;
  }

  // Skipped when the schema has no role field. Otherwise all the levels must be readable and the
  // first must not be zero.
  if (values.role_offset) {
    const auto role = load_le<std::uint64_t>(view, static_cast<std::size_t>(*values.role_offset));
    if (!role || !candidate_span(*role, kRoleRatingCount)) return false;
    const auto levels = person::read_exact_bytes(game, *role, kRoleRatingCount);
    if (!levels || levels->front() == 0) return false;
  }
  return true;
}

// Walks the staff array from its end. FirstHit stops at one match, UpToSix collects up to
// kManagersWanted, nearest the end first.
Result<std::vector<std::uint64_t>> find_human_managers(const game_identity::AttachedGame& game,
                                                       ManagerSearch mode) {
  const game_identity::ModuleAddresses& map = game.build.addresses;
  const auto array = process::read_pointer_array(game, map.rva_staff_data, map.rva_staff_end);
  if (!array) return fail(array.error());
  if (array->count == 0) return fail("empty staff array");
  const auto values = manager_test_values(game);
  if (!values) return fail(values.error());

  // The count was tested above, so end - 8 is a real entry. If this entry cannot be read the whole
  // search fails, whereas the loop below skips unreadable ones.
  const auto last = process::read_u64(game, array->end - 8);
  if (!last) return fail(last.error());
  if (mode == ManagerSearch::FirstHit && is_human_manager_candidate(game, *values, *last)) {
    return std::vector<std::uint64_t>{*last};
  }

  const std::size_t wanted = mode == ManagerSearch::FirstHit ? 1 : kManagersWanted;
  std::vector<std::uint64_t> found;
  // The decrement inside the condition lets an unsigned index reach 0 without wrapping: a count of
  // 3 visits 2, 1 and 0.
  for (std::uint64_t i = array->count; i-- > 0 && found.size() < wanted;) {
    const auto pointer = process::read_u64(game, array->begin + i * 8);
    if (!pointer) continue;
    if (is_human_manager_candidate(game, *values, *pointer)) found.push_back(*pointer);
  }
  // Success therefore always means at least one address, and load_human_manager takes front()
  // without a test.
  if (found.empty()) return fail("no valid human manager found in ptr_staff");
  return found;
}

// Builds the profile of the first match and returns it at once if it has a club. The wider search
// runs only when that club is missing.
Result<StaffProfile> load_human_manager(const game_identity::AttachedGame& game) {
  const auto first = find_human_managers(game, ManagerSearch::FirstHit);
  if (!first) return fail(first.error());
  const std::uint64_t chosen = first->front();
  auto profile = build_staff_profile(game, chosen);
  if (!profile) return fail(std::move(profile.error()));
  if (profile->club_address) return profile;

  // The first candidate may be a manager object without a club; prefer one that has a club.
  if (const auto more = find_human_managers(game, ManagerSearch::UpToSix)) {
    for (const std::uint64_t address : *more) {
      // Already built above and known to have no club.
      if (address == chosen) continue;
      auto other = build_staff_profile(game, address);
      // The first other candidate with a club wins; one that cannot be built is passed over. If
      // none qualifies, the profile without a club is returned.
      if (other && other->club_address) return other;
    }
  }
  return profile;
}

}  // namespace velquor::staff
