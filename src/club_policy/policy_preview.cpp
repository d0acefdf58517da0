/*
 * Decides whether a club's policy byte may be changed and, if so, returns a preview with the guard
 * that a later write must satisfy. prepare_policy_preview walks from the club array to the club
 * record, its info record and the game date, then searches the staff array for a human manager
 * whose contract leads back to the club. The bytes these decisions rest on are collected as
 * witnesses, in order. At the end they are all read again, and any difference rejects the preview.
 * The wide staff scan is left unwitnessed; a candidate's data is read anew as witnesses before it
 * is accepted.
 */
#include "club_policy/policy_preview.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "fields/game_date.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "process/word_reads.hpp"

namespace velquor::club_policy {

namespace {

// Upper limit for the two additions below, which compare against kMax - a before adding so that
// the test itself cannot overflow.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a + b, or the largest value when it overflows: a length that large is refused as unbounded.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > kMax - a ? kMax : a + b;
}

// For sums used as addresses or offsets, where an overflow has to be an error and not a clamped
// value.
std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  if (b > kMax - a) return std::nullopt;
  return a + b;
}

// The expected class word of a human-manager object.
Result<std::uint64_t> manager_class(std::uint64_t module_base, std::uint64_t vtable_rva) {
  // The class word is an absolute address, so the relative vtable address is added to where the
  // module is loaded in this process.
  const auto address = checked_add(module_base, vtable_rva);
  if (!address) return fail("Vtable overflow");
  return *address;
}

// Staff slots the manager search reads per scatter read.
constexpr std::uint64_t kSearchChunk = 4096;

// The words at staff slots 8 bytes apart, read unwitnessed: one read of the whole run, and only
// when that fails each word on its own (as read_u64 reads it), so that a bad slot costs only
// itself.
std::vector<std::optional<std::uint64_t>> read_slot_run(const game_identity::AttachedGame& session,
                                                        std::span<const std::uint64_t> slots) {
  if (slots.empty()) return {};
  // One buffer spans the whole run from slots.front(), so the slots must be consecutive and
  // ascending; find_club_manager builds them that way. 4096 slots make one read of 32,768 bytes.
  Bytes buffer(slots.size() * 8, 0);
  if (!process::read_memory_into(session.process, slots.front(), buffer)) {
    return process::read_u64_batch(session, slots);
  }
  std::vector<std::optional<std::uint64_t>> words(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Word i starts at byte 8 * i. The unchecked load stays in bounds because the buffer was sized
    // from the same slot count.
    words[i] = load_le_unchecked<std::uint64_t>(&buffer[8 * i]);
  }
  return words;
}

// The bytes are widened to unsigned so that they print as numbers and not as characters, for
// example [4, 4, 0].
std::string observed_list(ByteView bytes) {
  std::vector<unsigned> values(bytes.begin(), bytes.end());
  return fmt::format("[{}]", fmt::join(values, ", "));
}

}  // namespace

// The info relation must have no parent, because the preview takes the info pointer straight from
// the club record; a longer chain would need further reads.
Result<ClubRecordLayout> club_record_layout(const fields::ReleaseSchema& schema) {
  auto info = find_policy_relation(schema.club_relations, "info");
  if (!info) return fail(std::move(info.error()));
  if (!info->parent.empty()) return fail("Unsupported club info chain");
  auto uid = own_field_offset(schema, "c_uid");
  if (!uid) return fail(std::move(uid.error()));
  return ClubRecordLayout{*info, *uid};
}

// Works out where the fields lie inside a human manager object. The schema's staff offsets count
// from the staff part, so the size of the block before it is added to them.
Result<ManagerLayout> manager_layout(const fields::ReleaseSchema& schema) {
  const std::uint64_t prefix = schema.human_manager_block_size;
  auto staff_id = own_field_offset(schema, "s_id");
  if (!staff_id) return fail(std::move(staff_id.error()));
  const auto uid_offset = checked_add(prefix, *staff_id);
  if (!uid_offset) return fail("Manager overflow");

  auto contract = find_policy_relation(schema.staff_relations, "contract");
  if (!contract) return fail(std::move(contract.error()));
  auto team = find_policy_relation(schema.staff_relations, "team");
  if (!team) return fail(std::move(team.error()));
  auto club = find_policy_relation(schema.staff_relations, "club");
  if (!club) return fail(std::move(club.error()));
  // check_manager_candidate follows exactly these steps, from object to contract to team to club.
  // A schema that links them otherwise is refused, since its pointer offsets would be applied to
  // the wrong record.
  if (!contract->parent.empty() || team->parent != "contract" || club->parent != "team") {
    return fail("Unsupported manager ownership chain");
  }

  const auto contract_offset = checked_add(prefix, contract->pointer_offset);
  if (!contract_offset) return fail("Manager overflow");

  auto person_uid = own_field_offset(schema, "p_uid");
  if (!person_uid) return fail(std::move(person_uid.error()));
  // The schema's p_uid offset includes the coach block, which has to come off to get the offset
  // within the person part. With invented numbers: p_uid 524 less a block of 512 gives 12; a
  // prefix of 256 and s_id 44 put the uid at 300; the person part then starts at 300 - 12 = 288.
  // Both subtractions are tested first so they cannot wrap.
  const std::uint64_t coach_block = schema.player_coach_insert_offset;
  if (*person_uid < coach_block) return fail("Person schema mismatch");
  const std::uint64_t uid_in_person = *person_uid - coach_block;
  if (*uid_offset < uid_in_person) return fail("Manager schema mismatch");

  return ManagerLayout{*uid_offset, *contract_offset, *uid_offset - uid_in_person, *contract, *team,
                       *club};
}

// Confirms that one object found by the scan is a human manager whose contract leads to the given
// club. Witnesses are appended as the checks go on, so after a failure the vector holds a partial
// set and must be thrown away.
Result<void> check_manager_candidate(const game_identity::AttachedGame& session,
                                     std::vector<PolicyWitness>& witnesses,
                                     std::uint64_t slot_address, std::uint64_t object_address,
                                     const ManagerLayout& layout, std::uint64_t module_base,
                                     std::uint64_t human_manager_vtable_rva,
                                     const PolicyDefinition& definition, const ClubIdentity& club) {
  const PolicyReader reader = policy_read_callback;

  // The scan read this slot without a witness. Reading it again here both puts it under guard and
  // catches a slot that has since been given another object.
  auto slot = read_witness(session, reader, witnesses, slot_address, 8, kLabelSaveRecord);
  if (!slot) return fail(std::move(slot.error()));
  auto held = read_policy_pointer(*slot, 0);
  if (!held) return fail(std::move(held.error()));
  if (*held != object_address) return fail("Manager array changed during preview");

  // Long enough for the field that ends last. With the uid at 300 and the contract pointer at 320,
  // the ends are 304 and 328, so 328 bytes are read. Since the contract part is at least 8, the
  // class word at offset 0 is covered too. An overflow saturates and is left for read_bounded to
  // refuse.
  const std::uint64_t object_length =
      std::max(saturating_add(layout.uid_offset, 4), saturating_add(layout.contract_offset, 8));
  auto object = read_bounded(session, reader, object_address, object_length);
  if (!object) return fail(std::move(object.error()));
  auto expected_class = manager_class(module_base, human_manager_vtable_rva);
  if (!expected_class) return fail(std::move(expected_class.error()));
  auto object_class = read_policy_u64(*object);
  if (!object_class) return fail(std::move(object_class.error()));
  // Tested again because the class seen in the scan was a separate, earlier read.
  if (*object_class != *expected_class) return fail("Manager class changed during preview");

  auto uid = read_policy_u32(*object, layout.uid_offset);
  if (!uid) return fail(std::move(uid.error()));
  // Zero is not accepted as an identity, so an empty object cannot pass on its class word alone.
  if (*uid == 0) return fail("No manager identity");

  // Only the three fields the decision rests on are kept of the object, not the whole record.
  if (auto r = add_guard_field(witnesses, object_address, *object, 0, 8, kLabelManagerClass); !r) {
    return r;
  }
  if (auto r = add_guard_field(witnesses, object_address, *object, layout.uid_offset, 4,
                               kLabelManagerUid);
      !r) {
    return r;
  }
  if (auto r = add_guard_field(witnesses, object_address, *object, layout.contract_offset, 8,
                               kLabelManagerContract);
      !r) {
    return r;
  }

  // Taken from the buffer whose contract field was just guarded, so the address followed is the
  // one the witness records.
  auto contract_address = read_policy_pointer(*object, layout.contract_offset);
  if (!contract_address) return fail(std::move(contract_address.error()));
  auto contract = read_witness(session, reader, witnesses, *contract_address, layout.contract.size,
                               kLabelSaveRecord);
  if (!contract) return fail(std::move(contract.error()));

  // The contract must point back to the person part of this same object. With the object at
  // 0x20000000 and a person offset of 288, the holder has to be 0x20000120; another value means
  // that the contract belongs to someone else.
  auto holder = read_policy_pointer(*contract, definition.contract_holder_offset);
  if (!holder) return fail(std::move(holder.error()));
  auto person = policy_address(object_address, layout.person_offset, 1);
  if (!person) return fail(std::move(person.error()));
  if (*holder != *person) return fail("Foreign manager contract");

  auto team_address = read_policy_pointer(*contract, layout.team.pointer_offset);
  if (!team_address) return fail(std::move(team_address.error()));
  // The team is read no further than the end of its club pointer, which keeps unrelated team data
  // out of the witnesses, where a change would make the guard stale.
  auto team = read_witness(session, reader, witnesses, *team_address,
                           saturating_add(layout.club.pointer_offset, 8), kLabelSaveRecord);
  if (!team) return fail(std::move(team.error()));

  auto managed = read_policy_pointer(*team, layout.club.pointer_offset);
  if (!managed) return fail(std::move(managed.error()));
  // The last link: a manager with a sound contract at another club is turned down here.
  if (*managed != club.address) return fail("Another managed club");
  return {};
}

// Scans the staff array in chunks, filters by class word, and returns the witnesses of the first
// candidate that passes check_manager_candidate. A candidate's own error is dropped and the search
// goes on, because another human manager may still match.
Result<std::vector<PolicyWitness>> find_club_manager(
    const game_identity::AttachedGame& session, const IdentityArray& staff, const ManagerLayout& layout,
    std::uint64_t module_base, std::uint64_t human_manager_vtable_rva,
    const PolicyDefinition& definition, const ClubIdentity& club) {
  // Worked out once, but an overflow is reported further down, when a class word has actually been
  // read and must be compared.
  const Result<std::uint64_t> expected_class = manager_class(module_base, human_manager_vtable_rva);
  std::vector<std::uint64_t> slots;
  std::vector<std::uint64_t> objects;
  std::vector<std::size_t> object_slot;  // the slot of each entry of `objects`
  // The last chunk is cut to what is left: 10,000 slots are read as 4096, 4096 and 1808.
  for (std::uint64_t first = 0; first < staff.count; first += kSearchChunk) {
    const auto n = static_cast<std::size_t>(std::min(kSearchChunk, staff.count - first));
    // A slot address that cannot be formed ends the search, once the slots before it are tried.
    std::optional<std::string> slot_error;
    slots.clear();
    for (std::size_t k = 0; k < n; ++k) {
      auto slot = policy_address(staff.begin, (first + k) * 8, 8);
      if (!slot) {
        slot_error = std::move(slot.error());
        break;
      }
      slots.push_back(*slot);
    }
    const auto words = read_slot_run(session, slots);
    // The working vectors are reused from chunk to chunk, so they have to be emptied or old
    // objects would be checked against new slots.
    objects.clear();
    object_slot.clear();
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (!words[k]) continue;
      const std::uint64_t object = *words[k];
      // Values that cannot be the address of a readable word are left out before the batch read.
      // Empty slots fall away here as well.
      if (!process::is_plausible_pointer(object) || object > kLastWordAddress) continue;
      objects.push_back(object);
      // Skipped slots shift the positions, so the slot index is kept beside the object. If slot 0
      // is unreadable and slot 1 is good, objects[0] belongs to slot 1.
      object_slot.push_back(k);
    }
    // Unwitnessed too: only the chosen manager's class word is a witness.
    const auto classes = process::read_u64_batch(session, objects);
    for (std::size_t j = 0; j < objects.size(); ++j) {
      if (!classes[j]) continue;
      if (!expected_class) return fail(expected_class.error());
      if (*classes[j] != *expected_class) continue;
      // A new vector for each candidate, so witnesses from one that failed do not reach the guard.
      std::vector<PolicyWitness> candidate;
      if (check_manager_candidate(session, candidate, slots[object_slot[j]], objects[j], layout,
                                  module_base, human_manager_vtable_rva, definition, club)) {
        return candidate;
      }
    }
    // Held back until the slots formed before the bad one have been tried, since the manager may
    // be among them.
    if (slot_error) return fail(std::move(*slot_error));
  }
  return fail("Selected club is not linked to a validated human manager in this save");
}

// Does its checks in the order in which later ones depend on earlier ones; the first failure ends
// the preview with its reason, and no guard exists until the end. Nothing is written to the game
// here.
Result<PolicyPreview> prepare_policy_preview(const game_identity::AttachedGame& session,
                                             std::uint64_t policy_session,
                                             const ClubIdentity& club) {
  auto gate = policy_support_gate(session);
  if (!gate) return fail(std::move(gate.error()));
  const PolicyDefinition& definition = *gate;
  const game_identity::ModuleAddresses& map = session.build.addresses;
  const fields::ReleaseSchema& schema = session.build.schema();
  const std::uint64_t module_base = session.module_base;
  const PolicyReader reader = policy_read_callback;
  // Order matters in this list: the guard later refers to the info witness by its index, so
  // entries may be appended but not inserted before it or sorted.
  std::vector<PolicyWitness> witnesses;

  // The club's slot still holds the record the user sees.
  auto clubs = read_identity_array(session, reader, witnesses, module_base, map.rva_clubs_data,
                                   map.rva_clubs_end);
  if (!clubs) return fail(std::move(clubs.error()));
  // A club uid of 0 cannot identify a record. The index is tested against the live count before
  // the slot address is formed, so a shorter array after a reload gives a stale error and not a
  // read past its end.
  if (club.uid == 0 || club.index >= clubs->count) return fail("Stale club index/UID");
  // index < count <= 1,000,000, so index * 8 cannot overflow.
  const auto slot_address = checked_add(clubs->begin, club.index * 8);
  if (!slot_address || *slot_address < process::kPointerMin || *slot_address > kLastWordAddress) {
    return fail("Invalid policy memory range");
  }
  auto slot = read_witness(session, reader, witnesses, *slot_address, 8, kLabelSaveRecord);
  if (!slot) return fail(std::move(slot.error()));
  auto slot_value = read_policy_pointer(*slot, 0);
  if (!slot_value) return fail(std::move(slot_value.error()));
  // The slot must hold the very address the user selected; equal indexes alone would accept
  // another club that took the same place.
  if (*slot_value != club.address) return fail("Stale club address/index");
  // Witnesses up to eight slots from the start of the array: 3 clubs give 24 bytes, 500 give 64. A
  // change in any of them makes the guard stale, even if the selected club's own slot is
  // unchanged.
  auto sample = read_witness(session, reader, witnesses, clubs->begin,
                             8 * std::min<std::uint64_t>(clubs->count, 8), kLabelSaveRecord);
  if (!sample) return fail(std::move(sample.error()));

  // The club record: its UID, its class and the pointer to its info record.
  auto layout = club_record_layout(schema);
  if (!layout) return fail(std::move(layout.error()));
  // The record is read up to the end of the furthest of the three fields used below, so one
  // witness covers uid, info pointer and class.
  const std::uint64_t record_length = std::max({saturating_add(layout->uid_offset, 4),
                                                saturating_add(layout->info.pointer_offset, 8),
                                                saturating_add(definition.club_class_offset, 8)});
  auto record =
      read_witness(session, reader, witnesses, club.address, record_length, kLabelSaveRecord);
  if (!record) return fail(std::move(record.error()));
  auto uid = read_policy_u32(*record, layout->uid_offset);
  if (!uid) return fail(std::move(uid.error()));
  // Catches a record that was reused for another club at the same address.
  if (*uid != club.uid) return fail("Stale club UID");
  auto record_class = read_policy_pointer(*record, definition.club_class_offset);
  if (!record_class) return fail(std::move(record_class.error()));
  // The definition gives the class as an offset from the module base, so the value to compare with
  // depends on where the module is loaded.
  auto club_class = policy_address(module_base, definition.club_class_rva, 8);
  if (!club_class) return fail(std::move(club_class.error()));
  if (*record_class != *club_class) return fail("Unverified club class");
  auto info_address = read_policy_pointer(*record, layout->info.pointer_offset);
  if (!info_address) return fail(std::move(info_address.error()));

  // The policy table, which must hold only the original value; nothing is ever defaulted.
  const std::uint64_t info_witness = witnesses.size();
  // The index above is taken before this read appends its entry, so it names the info witness
  // itself. apply_policy_byte uses it to find the byte to write and to patch the expected value.
  auto info =
      read_witness(session, reader, witnesses, *info_address, layout->info.size, kLabelClubInfo);
  if (!info) return fail(std::move(info.error()));
  // Both tests come before the iterators are formed, which must stay inside the buffer. A table at
  // offset 64 with length 3 ends at 67, so an info record of 66 bytes is refused.
  const auto policy_end = checked_add(definition.policy_offset, definition.policy_len);
  if (!policy_end) return fail("Policy overflow");
  if (info->size() < *policy_end) return fail("Truncated policy table");
  const auto policy_begin = info->begin() + static_cast<std::ptrdiff_t>(definition.policy_offset);
  Bytes observed(policy_begin, policy_begin + static_cast<std::ptrdiff_t>(definition.policy_len));
  // One differing byte anywhere in the table refuses the preview, although a later write changes
  // just the byte at the table's start.
  if (std::any_of(observed.begin(), observed.end(),
                  [&](std::uint8_t b) { return b != definition.original; })) {
    return fail(fmt::format(
        "Trial requires all witnessed policy inputs to be Non-Contract (4); observed {}. No "
        "default or coercion applied.",
        observed_list(observed)));
  }
  // The address itself is not kept; this makes sure the target can be formed now, so a bad one
  // fails in the preview and not at the write.
  if (auto byte = policy_address(*info_address, definition.policy_offset, 1); !byte) {
    return fail(std::move(byte.error()));
  }

  // The game date: a change of it makes a later Undo stale.
  if (map.rva_current_date == 0) return fail("Unmapped current game date");
  // The date is a global of the module, so its address needs the module base and no pointer read.
  auto date_address = policy_address(module_base, map.rva_current_date, 4);
  if (!date_address) return fail(std::move(date_address.error()));
  auto date = read_witness(session, reader, witnesses, *date_address, 4, kLabelGameDate);
  if (!date) return fail(std::move(date.error()));
  // The four bytes must parse as a date, otherwise the guard would rest on a value that says
  // nothing about the state of the game.
  if (!fields::parse_game_date(*date).first) return fail("Invalid current game date");

  // The human manager whose contract leads back to this club.
  auto staff = read_identity_array(session, reader, witnesses, module_base, map.rva_staff_data,
                                   map.rva_staff_end);
  // The array's bounds are witnesses of this preview too, so if the staff array moves or is
  // resized, the guard becomes stale.
  if (!staff) return fail(std::move(staff.error()));
  auto manager = manager_layout(schema);
  if (!manager) return fail(std::move(manager.error()));

  auto chosen = find_club_manager(session, *staff, *manager, module_base,
                                  map.human_manager_vtable_rva, definition, club);
  if (!chosen) return fail(std::move(chosen.error()));
  // Appended at the end, which leaves the info witness index valid.
  witnesses.insert(witnesses.end(), std::make_move_iterator(chosen->begin()),
                   std::make_move_iterator(chosen->end()));

  // A preview taken across a change of the game must not yield a guard built on mixed states.
  for (const PolicyWitness& witness : witnesses) {
    // The witnesses were read one after another while the game may have been running. Reading each
    // again at its original length and comparing all bytes shows whether one of them changed in
    // between.
    auto again = read_bounded(session, reader, witness.address, witness.bytes.size());
    if (!again) return fail(std::move(again.error()));
    if (*again != witness.bytes) return fail("Save changed during policy preview; prepare again");
  }

  // Ties the witnesses to this attachment and process. apply_policy_byte compares the session
  // value and the pid, and accepts just the pair of original and proposed values stored here.
  PolicyGuard guard{
      .witnesses = std::move(witnesses),
      .session = policy_session,
      .club = club,
      .info_witness = info_witness,
      .policy_offset = definition.policy_offset,
      .pid = session.pid,
      .original = definition.original,
      .proposed = definition.proposed,
  };
  // The observed table bytes and the two values are returned beside the guard, so they can be
  // shown without searching through the witnesses.
  return PolicyPreview{std::move(observed), std::move(guard), club, definition.original,
                       definition.proposed};
}

}  // namespace velquor::club_policy
