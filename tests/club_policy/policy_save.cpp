/*
 * Builds the memory image of a small save and a fake attached game around it. PolicySave writes
 * arrays, records and the pointers between them into one image, taking module offsets from the
 * recorded build and heap addresses from fixed formulas in the class. policy_module_file makes a
 * module file with a chosen fingerprint, and FakePolicyGame puts that file on disk, loads the
 * image into a fake process and attaches to it. Tests then change the session, the process memory
 * or the file to provoke refusals.
 */
#include "club_policy/policy_save.hpp"

#include <cstdlib>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "club_policy/policy_reads.hpp"
#include "fixture/fingerprint_steer.hpp"
#include "fixture/pe_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::club_policy::policy_fixture {

namespace {

const game_identity::ModuleAddresses& map() {
  return game_identity::recorded_build_named("FM27_STEAM")->addresses;
}

}  // namespace

std::uint64_t PolicySave::date_address() { return module_slot(map().rva_current_date); }
// A literal, not the value from the policy definition, so a wrong class offset there would no
// longer match the club records.
std::uint64_t PolicySave::club_class() { return kModuleBase + 0x4CDA1F8; }
std::uint64_t PolicySave::manager_class() { return kModuleBase + map().human_manager_vtable_rva; }

// The options are stored first because address helpers such as manager_slot read them. Club
// records are 0x1000 apart and would reach the staff objects after 240 clubs.
PolicySave::PolicySave(PolicySaveOptions options) : options_(std::move(options)) {
  fixture::MemoryImage& m = image_;
  m.put_u64(module_slot(map().rva_clubs_data), clubs_begin());
  // The end slot points one past the last entry: 3 clubs give clubs_begin() + 24.
  m.put_u64(module_slot(map().rva_clubs_end), clubs_begin() + 8 * options_.clubs);
  for (std::size_t c = 0; c < options_.clubs; ++c) {
    m.put_u64(club_slot(c), club_record(c));
    // The filler goes in before the real fields, since it covers them: 264 bytes reach to the end
    // of the info pointer at offset 256.
    m.fill(club_record(c), kClubRecordRead, 0x11);
    m.put_u64(club_record(c), club_class());
    m.put_u32(club_record(c) + kClubUidOffset, club_uid(c));
    m.put_u64(club_record(c) + kClubInfoPointer, club_info(c));
    m.fill(club_info(c), kClubInfoSize, 0x22);
    m.fill(policy_byte(c), 7, 4);
  }
  m.put_u32(date_address(), options_.date_word);

  const std::size_t staff = options_.ordinary_staff + options_.managers.size();
  m.put_u64(module_slot(map().rva_staff_data), staff_begin());
  m.put_u64(module_slot(map().rva_staff_end), staff_begin() + 8 * staff);
  for (std::size_t s = 0; s < options_.ordinary_staff; ++s) {
    m.put_u64(staff_slot(s), staff_object(s));
    m.fill(staff_object(s), kManagerObjectRead, 0x33);
    // Another class word than the managers', so these entries must be told apart by it.
    m.put_u64(staff_object(s), kModuleBase + map().full_finance_vtable_rva);
  }
  for (std::size_t i = 0; i < options_.managers.size(); ++i) {
    const HumanManager& manager = options_.managers[i];
    const std::uint64_t object = manager_object(i);
    m.put_u64(staff_slot(manager_slot(i)), object);
    m.fill(object, kManagerObjectRead, 0x44);
    m.put_u64(object, manager_class());
    m.put_u32(object + kManagerUidOffset, manager.uid);
    m.put_u64(object + kManagerContractOffset, manager_contract(i));
    m.fill(manager_contract(i), kContractSize, 0x55);
    // The holder pointer leads to the person part at offset 1088 inside the manager object, not to
    // the object's start.
    m.put_u64(manager_contract(i) + kContractHolderOffset, object + kManagerPersonOffset);
    m.put_u64(manager_contract(i) + kContractTeamOffset, manager_team(i));
    m.fill(manager_team(i), 176, 0x66);
    // Closes the chain from manager to contract to team to club. The index must be below
    // options_.clubs to reach a record written above.
    m.put_u64(manager_team(i) + kTeamClubOffset, club_record(manager.club));
  }
}

ClubIdentity PolicySave::identity(std::size_t club) const {
  return ClubIdentity{club_record(club), club, club_uid(club)};
}

Bytes policy_module_file(std::uint64_t fingerprint) {
  // Steering takes a lattice reduction; every test of a binary shares the files.
  static std::mutex lock;
  static std::map<std::uint64_t, Bytes> files;
  // Held until the return value has been copied, so concurrent callers never see the map while it
  // changes.
  const std::lock_guard guard(lock);
  auto it = files.find(fingerprint);
  if (it == files.end()) {
    Bytes file = fixture::build_pe_module(fixture::game_module_spec(kModuleImageSize));
    // Steering edits the file in place. A failure ends the process, so only files with the
    // requested fingerprint enter the map.
    if (!fixture::steer_file_to(file, fingerprint)) {
      ADD_FAILURE() << "cannot steer the module file";
      std::abort();
    }
    it = files.emplace(fingerprint, std::move(file)).first;
  }
  return it->second;
}

Bytes policy_module_file() { return policy_module_file(kFm27SteamPolicy.module_fingerprint); }

game_identity::GameBuild fm27_steam_build() {
  return game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
}

FakePolicyGame::FakePolicyGame(PolicySaveOptions options)
    : save_(std::move(options)), module_path_(dir_.path() / "game_plugin.dll") {
  write_module_file(policy_module_file());
  api_.add_process(kFakePid).load(save_.image());
  session_ =
      fixture::attach_fake_game(api_, kFakePid, kModuleBase, kModuleImageSize, fm27_steam_build());
  // The gate hashes the file at this path, so it must name the one just written.
  session_.module_path = module_path_.string();
}

void FakePolicyGame::write_module_file(ByteView bytes) const {
  fixture::write_bytes_file(module_path_, bytes);
}

}  // namespace velquor::club_policy::policy_fixture
