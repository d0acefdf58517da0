/*
 * Confirms that the attached game is the supported build, and reads its memory in bounded,
 * range-checked pieces. read_bounded vets a range before the reader sees it, read_witness also
 * stores a copy in the caller's vector, and read_identity_array uses that to turn two module slots
 * into a begin address and a count. The reading functions do not run the support gate themselves.
 * Failures come back as a Result text, and the sums are tested for unsigned wraparound before they
 * are formed.
 */
#include "club_policy/policy_reads.hpp"

#include <limits>

#include <fmt/format.h>

#include "game_identity/fingerprint.hpp"
#include "process/memory.hpp"

namespace velquor::club_policy {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

using process::is_plausible_pointer;

const char* const kUnsupported = "Policy trial unsupported for this platform/build/fingerprint";
const char* const kInvalidRange = "Invalid policy memory range";
const char* const kInvalidPointer = "Invalid policy pointer";
const char* const kTruncatedField = "Truncated policy field";
const char* const kOffsetOverflow = "Offset overflow";

}  // namespace

// The first test keeps address + length from wrapping, which would let a huge length pass the
// second. The end is exclusive, so 8 bytes at 0x7FFFFFFFFFF7 end exactly at kUserSpaceEnd and
// pass, while 9 do not. A zero length passes for an address in range, so read_bounded rejects it
// separately.
bool in_user_space(std::uint64_t address, std::uint64_t length) {
  if (length > kMax - address) return false;
  return address >= process::kPointerMin && address + length <= kUserSpaceEnd;
}

Result<PolicyDefinition> policy_support_gate(const game_identity::AttachedGame& session) {
  // Hashed at every call: a module file replaced on disk must be noticed at the next step.
  auto fingerprint = game_identity::module_fingerprint_of(session.module_path);
  if (!fingerprint) return fail(std::move(fingerprint.error()));
  const game_identity::RecordedBuild* supported =
      game_identity::recorded_build_named(kPolicyBuildName);
  const game_identity::GameBuild& build = session.build;
  // The row itself, not a row of that name: only the table's own entry carries its schema.
  const bool same_build = supported != nullptr && build.recorded == supported;
  // Without the null test in same_build, a name absent from the table would match a build whose
  // recorded pointer is also null. The map and the file hash are compared with this trial's own
  // constants, so the recorded row alone cannot satisfy the gate.
  if (!same_build || build.store != game_identity::Storefront::Steam ||
      build.addresses != kFm27SteamPolicyAddresses ||
      *fingerprint != kFm27SteamPolicy.module_fingerprint) {
    return fail(kUnsupported);
  }
  return kFm27SteamPolicy;
}

Result<Bytes> policy_read_callback(const game_identity::AttachedGame& session,
                                   std::uint64_t address, std::uint64_t length) {
  return process::read_memory(session.process, address, length);
}

Result<Bytes> read_bounded(const game_identity::AttachedGame& session, const PolicyReader& reader,
                           std::uint64_t address, std::uint64_t length) {
  if (length == 0 || length > kMaxPolicyRead) return fail("Policy reads must be bounded");
  if (!in_user_space(address, length)) return fail(kInvalidRange);
  auto bytes = reader(session, address, length);
  if (!bytes) return fail(std::move(bytes.error()));
  // A short read fails as a whole, so callers can index up to the length they asked for.
  if (bytes->size() < length) return fail("Truncated policy record");
  // A witness describes exactly the range that was checked.
  bytes->resize(static_cast<std::size_t>(length));
  return bytes;
}

Result<Bytes> read_witness(const game_identity::AttachedGame& session, const PolicyReader& reader,
                           std::vector<PolicyWitness>& witnesses, std::uint64_t address,
                           std::uint64_t length, std::string_view label) {
  auto bytes = read_bounded(session, reader, address, length);
  if (!bytes) return bytes;
  // Stored before anyone decodes the bytes, so a caller that later rejects the value still leaves
  // this witness in its vector. A failed read adds nothing.
  witnesses.push_back(PolicyWitness{*bytes, std::string(label), address});
  return bytes;
}

Result<void> add_guard_field(std::vector<PolicyWitness>& witnesses, std::uint64_t record_address,
                             ByteView record, std::uint64_t offset, std::uint64_t length,
                             std::string_view label) {
  // Must come first: it keeps offset + length from wrapping in the next test. A field at offset
  // 224 with length 7 needs a record of at least 231 bytes.
  if (length > kMax - offset) return fail("Guard field overflow");
  if (offset + length > record.size()) return fail("Truncated guard field");
  if (offset > kMax - record_address) return fail(kInvalidRange);
  const std::uint64_t field = record_address + offset;
  if (!is_plausible_pointer(record_address) || !is_plausible_pointer(field) ||
      length > kUserSpaceEnd - field) {
    return fail(kInvalidRange);
  }
  const auto from = record.begin() + static_cast<std::ptrdiff_t>(offset);
  // The bytes are cut from the record already in hand, not read anew, so the witness holds the
  // same snapshot the caller judged.
  witnesses.push_back(PolicyWitness{Bytes(from, from + static_cast<std::ptrdiff_t>(length)),
                                    std::string(label), field});
  return {};
}

Result<IdentityArray> read_identity_array(const game_identity::AttachedGame& session,
                                          const PolicyReader& reader,
                                          std::vector<PolicyWitness>& witnesses,
                                          std::uint64_t module_base, std::uint64_t data_rva,
                                          std::uint64_t end_rva) {
  if (!is_plausible_pointer(module_base) || data_rva > kMax - module_base ||
      end_rva > kMax - module_base) {
    return fail(kInvalidRange);
  }
  const std::uint64_t data_slot = module_base + data_rva;
  const std::uint64_t end_slot = module_base + end_rva;
  const auto slot_ok = [](std::uint64_t slot) {
    return slot >= process::kPointerMin && slot <= kLastWordAddress;
  };
  if (!slot_ok(data_slot) || !slot_ok(end_slot)) return fail(kInvalidRange);

  auto data = read_witness(session, reader, witnesses, data_slot, 8, kLabelSaveRecord);
  if (!data) return fail(std::move(data.error()));
  auto begin = read_policy_u64(*data);
  if (!begin) return fail(std::move(begin.error()));
  if (!is_plausible_pointer(*begin)) return fail(kInvalidPointer);

  auto end_bytes = read_witness(session, reader, witnesses, end_slot, 8, kLabelSaveRecord);
  if (!end_bytes) return fail(std::move(end_bytes.error()));
  auto end = read_policy_pointer(*end_bytes, 0);
  if (!end) return fail(std::move(end.error()));

  // Equal ends are accepted and give a count of 0. Ruling out a reversed pair first keeps the
  // subtraction from wrapping. With begin 0x20000 and end 0x20018 the span is 24 bytes, or 3
  // entries; a span of 20 is refused because it would cut a pointer short.
  if (*end < *begin) return fail("Reversed policy identity array");
  const std::uint64_t span = *end - *begin;
  if (span % 8 != 0 || span > kMaxIdentityArrayBytes) return fail("Invalid policy identity array");
  return IdentityArray{*begin, span / 8};
}

Result<fields::RelationDef> find_policy_relation(std::span<const fields::RelationDef> relations,
                                                 std::string_view name) {
  for (const fields::RelationDef& relation : relations) {
    if (relation.name == name) return relation;
  }
  return fail(fmt::format("Unmapped policy relationship: {}", name));
}

Result<std::uint64_t> own_field_offset(const fields::ReleaseSchema& schema, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  // A field that exists but is not located in Own fails like a missing one, because its offset
  // could not be added to the entity's own address.
  if (def == nullptr || def->location != fields::FieldLocation::Own) {
    return fail(fmt::format("Unmapped direct policy identity field: {}", key));
  }
  return def->offset;
}

// The base is checked as well as the sum, so a null or tiny base is refused even when a large
// offset would bring the address into range.
Result<std::uint64_t> policy_address(std::uint64_t base, std::uint64_t offset, std::uint64_t span) {
  if (offset > kMax - base) return fail(kInvalidRange);
  const std::uint64_t address = base + offset;
  // A plausible address is below kUserSpaceEnd, so the subtraction cannot wrap.
  if (!is_plausible_pointer(base) || !is_plausible_pointer(address) ||
      span > kUserSpaceEnd - address) {
    return fail(kInvalidRange);
  }
  return address;
}

Result<std::uint64_t> read_policy_pointer(ByteView bytes, std::uint64_t offset) {
  // At kMax - 7, offset + 8 wraps to 0 and would slip past the size test; this bound refuses
  // exactly the offsets that wrap. read_policy_u32 does the same for 4 bytes with kMax - 3.
  if (offset >= kMax - 7) return fail(kOffsetOverflow);
  if (bytes.size() < offset + 8) return fail(kTruncatedField);
  const auto value =
      load_le_unchecked<std::uint64_t>(bytes.data() + static_cast<std::size_t>(offset));
  if (!is_plausible_pointer(value)) return fail(kInvalidPointer);
  return value;
}

Result<std::uint32_t> read_policy_u32(ByteView bytes, std::uint64_t offset) {
  if (offset >= kMax - 3) return fail(kOffsetOverflow);
  if (bytes.size() < offset + 4) return fail(kTruncatedField);
  return load_le_unchecked<std::uint32_t>(bytes.data() + static_cast<std::size_t>(offset));
}

// Unlike read_policy_pointer, this returns the word without a range check; read_identity_array
// tests it before using it as the begin pointer.
Result<std::uint64_t> read_policy_u64(ByteView bytes) {
  if (bytes.size() < 8) return fail(kTruncatedField);
  return load_le_unchecked<std::uint64_t>(bytes.data());
}

}  // namespace velquor::club_policy
