#pragma once
// What every step of the contract-policy trial stands on: the support gate (the one build the
// trial knows, proved anew at each step), bounded and range-checked reads of game memory that are
// kept as witnesses, and the small decoders. Nothing here writes.
//
// No value read from game memory is used as an address before it is checked to lie in user
// space: every byte of a range in 0x10001..0x7FFFFFFFFFFE.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "club_policy/policy_types.hpp"
#include "core/bytes.hpp"
#include "core/result.hpp"
#include "fields/schema.hpp"
#include "game_identity/attached_game.hpp"
#include "game_identity/builds.hpp"
#include "process/readers.hpp"

namespace velquor::club_policy {

// The trial's constants for the one build it supports.
struct PolicyDefinition {
  std::uint64_t module_fingerprint;
  std::uint64_t club_class_rva;     // class table every club record points to
  std::uint64_t club_class_offset;  // where the club record holds that pointer
  std::uint64_t policy_offset;      // the policy table inside the club-info record
  std::uint64_t policy_len;
  std::uint64_t contract_holder_offset;  // the holder pointer inside a manager's contract
  std::uint8_t original;                 // "Só ofertas Sem Contrato"
  std::uint8_t proposed;                 // "Ofertas Meio Período e Sem Contrato"
};

// FM27_STEAM. The recorded row pins no fingerprint; the trial pins its own.
inline constexpr PolicyDefinition kFm27SteamPolicy{
    .module_fingerprint = 0x74A331ED3E28B06CULL,
    .club_class_rva = 0x4CDA1F8,
    .club_class_offset = 0,
    .policy_offset = 224,
    .policy_len = 7,
    .contract_holder_offset = 8,
    .original = 4,
    .proposed = 0,
};

// The address map the trial requires, written out here rather than taken from the recorded row so
// that no change to the recorded table can widen what the trial writes to.
inline constexpr game_identity::ModuleAddresses kFm27SteamPolicyAddresses{
    .rva_humans_data = 0x57037D0,
    .rva_humans_end = 0x57037D8,
    .rva_staff_data = 0x5703818,
    .rva_staff_end = 0x5703820,
    .rva_clubs_data = 0x5703988,
    .rva_clubs_end = 0x5703990,
    .rva_stadium_base = 0x5703750,
    .rva_current_date = 0x56AD378,
    .full_finance_vtable_rva = 0x4CF0CC8,
    .player_coach_vtable_rva = 0x4F75A08,
    .human_manager_vtable_rva = 0x4CC086C,
};

inline constexpr std::string_view kPolicyBuildName = "FM27_STEAM";

// Witness labels.
inline constexpr std::string_view kLabelSaveRecord = "retained save record";
inline constexpr std::string_view kLabelClubInfo = "club info";
inline constexpr std::string_view kLabelGameDate = "game date";
inline constexpr std::string_view kLabelManagerClass = "human manager class";
inline constexpr std::string_view kLabelManagerUid = "human manager UID";
inline constexpr std::string_view kLabelManagerContract = "human manager contract pointer";

inline constexpr std::uint64_t kMaxPolicyRead = 4096;
// One past the last user-space byte.
inline constexpr std::uint64_t kUserSpaceEnd = 0x7FFFFFFFFFFF;
// The last address at which 8 bytes still lie in user space.
inline constexpr std::uint64_t kLastWordAddress = 0x7FFFFFFFFFF7;
// Spans of the game's pointer arrays: at most 1,000,000 entries.
inline constexpr std::uint64_t kMaxIdentityArrayBytes = 8'000'000;

// A user-space pointer is what process::is_plausible_pointer accepts (0x10001..0x7FFFFFFFFFFE).
// A range lies in user space when every byte of [address, address + length) does and the end
// does not overflow.
bool in_user_space(std::uint64_t address, std::uint64_t length);

// The definition when the session runs the supported build (the FM27_STEAM row itself, on Steam,
// with exactly its map) and its module file, hashed at this call, has the trial's fingerprint.
Result<PolicyDefinition> policy_support_gate(const game_identity::AttachedGame& session);

// How the trial reads game memory; a parameter so that tests can serve short reads.
using PolicyReader = std::function<Result<Bytes>(const game_identity::AttachedGame& session,
                                                 std::uint64_t address, std::uint64_t length)>;

// read_memory through the session's process handle.
Result<Bytes> policy_read_callback(const game_identity::AttachedGame& session,
                                   std::uint64_t address, std::uint64_t length);

// 1..4096 bytes of a user-space range, all of them or a text.
Result<Bytes> read_bounded(const game_identity::AttachedGame& session, const PolicyReader& reader,
                           std::uint64_t address, std::uint64_t length);

// read_bounded, kept as a witness on success.
Result<Bytes> read_witness(const game_identity::AttachedGame& session, const PolicyReader& reader,
                           std::vector<PolicyWitness>& witnesses, std::uint64_t address,
                           std::uint64_t length, std::string_view label);

// Keeps one field of a record read without a witness as a witness of its own.
Result<void> add_guard_field(std::vector<PolicyWitness>& witnesses, std::uint64_t record_address,
                             ByteView record, std::uint64_t offset, std::uint64_t length,
                             std::string_view label);

struct IdentityArray {
  std::uint64_t begin = 0;
  std::uint64_t count = 0;
  friend bool operator==(const IdentityArray&, const IdentityArray&) = default;
};

// The begin and end words of one of the game's pointer arrays, both kept as witnesses.
Result<IdentityArray> read_identity_array(const game_identity::AttachedGame& session,
                                          const PolicyReader& reader,
                                          std::vector<PolicyWitness>& witnesses,
                                          std::uint64_t module_base, std::uint64_t data_rva,
                                          std::uint64_t end_rva);

Result<fields::RelationDef> find_policy_relation(std::span<const fields::RelationDef> relations,
                                                 std::string_view name);

// The offset of a field held in the entity's own record.
Result<std::uint64_t> own_field_offset(const fields::ReleaseSchema& schema, std::string_view key);

// base + offset, where `span` bytes must lie in user space and the base be a user-space pointer.
Result<std::uint64_t> policy_address(std::uint64_t base, std::uint64_t offset, std::uint64_t span);

// Little-endian decoders.
Result<std::uint64_t> read_policy_pointer(ByteView bytes, std::uint64_t offset);
Result<std::uint32_t> read_policy_u32(ByteView bytes, std::uint64_t offset);
Result<std::uint64_t> read_policy_u64(ByteView bytes);

}  // namespace velquor::club_policy
