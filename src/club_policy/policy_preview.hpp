#pragma once
// The read-only first step of the contract-policy trial: proves from game memory that the club the
// user sees is that club's record, that its policy table holds only the original value, that the
// game date reads, and that a human manager whose contract leads back to this club manages it.
// Every read those conclusions rest on is kept as a witness and read a second time at the end.

#include <cstdint>
#include <vector>

#include "club_policy/policy_reads.hpp"
#include "club_policy/policy_types.hpp"
#include "core/result.hpp"
#include "fields/schema.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::club_policy {

// Where the club record keeps what the preview checks, from the release schema.
struct ClubRecordLayout {
  fields::RelationDef info;      // held directly by the club record
  std::uint64_t uid_offset = 0;  // c_uid
};

Result<ClubRecordLayout> club_record_layout(const fields::ReleaseSchema& schema);

// A human-manager object as the schema describes it: the staff fields come after a prefix block,
// and the person part that the manager's contract names as its holder starts at `person_offset`.
struct ManagerLayout {
  std::uint64_t uid_offset = 0;       // prefix + s_id
  std::uint64_t contract_offset = 0;  // prefix + the contract relation's offset
  std::uint64_t person_offset = 0;
  fields::RelationDef contract;  // held by the staff object
  fields::RelationDef team;      // held by the contract
  fields::RelationDef club;      // held by the team
};

Result<ManagerLayout> manager_layout(const fields::ReleaseSchema& schema);

// Tests one human-manager object of the staff array against the selected club. On success the
// candidate's six witnesses are in `witnesses`; a failure only rejects the candidate.
Result<void> check_manager_candidate(const game_identity::AttachedGame& session,
                                     std::vector<PolicyWitness>& witnesses,
                                     std::uint64_t slot_address, std::uint64_t object_address,
                                     const ManagerLayout& layout, std::uint64_t module_base,
                                     std::uint64_t human_manager_vtable_rva,
                                     const PolicyDefinition& definition, const ClubIdentity& club);

// The manager search: in slot order, the first human-manager object of the staff array that
// check_manager_candidate accepts for `club`, and its witnesses. The other slots and their objects'
// class words are not witnessed; they are read a few thousand slots per scatter read.
Result<std::vector<PolicyWitness>> find_club_manager(
    const game_identity::AttachedGame& session, const IdentityArray& staff, const ManagerLayout& layout,
    std::uint64_t module_base, std::uint64_t human_manager_vtable_rva,
    const PolicyDefinition& definition, const ClubIdentity& club);

// The preview of one club under the worker's current policy session value.
Result<PolicyPreview> prepare_policy_preview(const game_identity::AttachedGame& session,
                                             std::uint64_t policy_session,
                                             const ClubIdentity& club);

}  // namespace velquor::club_policy
