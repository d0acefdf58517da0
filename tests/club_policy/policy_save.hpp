#pragma once
// A save of FM27_STEAM as the contract-policy trial reads it: the clubs and staff arrays at the
// build's module offsets, club records with their class word, UID and info record, the game date
// word, and human-manager objects with the contract and team records that lead back to a club.
// The same image serves the in-memory fake and the synthetic game process.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "club_policy/policy_types.hpp"
#include "core/bytes.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/memory_image.hpp"
#include "fixture/temp_dir.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::club_policy::policy_fixture {

inline constexpr std::uint64_t kModuleBase = 0x7E0000000000;
inline constexpr std::uint64_t kHeap = 0x7E1000000000;
// Large enough to hold every module offset of the build.
inline constexpr std::uint32_t kModuleImageSize = 0x5710000;
inline constexpr std::uint32_t kFakePid = 4242;

// The FM27 layout the tests pin literally, so that a mistyped schema entry fails a test.
inline constexpr std::uint64_t kClubUidOffset = 12;
inline constexpr std::uint64_t kClubInfoPointer = 256;
inline constexpr std::uint64_t kClubRecordRead = 264;
inline constexpr std::uint64_t kClubInfoSize = 304;
inline constexpr std::uint64_t kPolicyOffset = 224;
inline constexpr std::uint64_t kManagerUidOffset = 1100;
inline constexpr std::uint64_t kManagerContractOffset = 1256;
inline constexpr std::uint64_t kManagerPersonOffset = 1088;
inline constexpr std::uint64_t kManagerObjectRead = 1264;
inline constexpr std::uint64_t kContractSize = 96;
inline constexpr std::uint64_t kContractHolderOffset = 8;
inline constexpr std::uint64_t kContractTeamOffset = 16;
inline constexpr std::uint64_t kTeamRead = 56;
inline constexpr std::uint64_t kTeamClubOffset = 48;

// One human manager: the club it manages.
struct HumanManager {
  std::size_t club = 1;
  std::uint32_t uid = 7001;
};

struct PolicySaveOptions {
  std::size_t clubs = 3;
  // Staff of another class in the slots before the managers.
  std::size_t ordinary_staff = 2;
  std::vector<HumanManager> managers = {HumanManager{}};
  std::uint32_t date_word = (2027u << 16) | 200;
};

class PolicySave {
 public:
  explicit PolicySave(PolicySaveOptions options = {});

  const PolicySaveOptions& options() const { return options_; }
  const fixture::MemoryImage& image() const { return image_; }

  ClubIdentity identity(std::size_t club) const;
  std::uint32_t club_uid(std::size_t club) const { return 500 + static_cast<std::uint32_t>(club); }
  std::uint64_t clubs_begin() const { return kHeap; }
  std::uint64_t club_slot(std::size_t club) const { return clubs_begin() + 8 * club; }
  std::uint64_t club_record(std::size_t club) const { return kHeap + 0x10000 + 0x1000 * club; }
  std::uint64_t club_info(std::size_t club) const { return club_record(club) + 0x800; }
  std::uint64_t policy_byte(std::size_t club) const { return club_info(club) + kPolicyOffset; }

  std::uint64_t staff_begin() const { return kHeap + 0x1000; }
  std::uint64_t staff_slot(std::size_t slot) const { return staff_begin() + 8 * slot; }
  std::uint64_t staff_object(std::size_t slot) const { return kHeap + 0x100000 + 0x1000 * slot; }
  // The slot of manager `m` (they follow the ordinary staff).
  std::size_t manager_slot(std::size_t m) const { return options_.ordinary_staff + m; }
  std::uint64_t manager_object(std::size_t m) const { return staff_object(manager_slot(m)); }
  std::uint64_t manager_contract(std::size_t m) const { return manager_object(m) + 0x600; }
  std::uint64_t manager_team(std::size_t m) const { return manager_object(m) + 0x700; }

  static std::uint64_t module_slot(std::uint64_t rva) { return kModuleBase + rva; }
  static std::uint64_t date_address();
  static std::uint64_t club_class();
  static std::uint64_t manager_class();

 private:
  PolicySaveOptions options_;
  fixture::MemoryImage image_;
};

// A module file (a PE image of kModuleImageSize) whose fingerprint is `fingerprint`; by default
// the one the trial requires.
Bytes policy_module_file(std::uint64_t fingerprint);
Bytes policy_module_file();

// The FM27_STEAM build as attaching records it.
game_identity::GameBuild fm27_steam_build();

// A save in the in-memory fake, attached as the worker holds it, with its module file on disk.
class FakePolicyGame {
 public:
  explicit FakePolicyGame(PolicySaveOptions options = {});
  FakePolicyGame(const FakePolicyGame&) = delete;
  FakePolicyGame& operator=(const FakePolicyGame&) = delete;

  fixture::FakeProcessApi& api() { return api_; }
  fixture::FakeProcess& process() { return api_.process(kFakePid); }
  const PolicySave& save() const { return save_; }
  game_identity::AttachedGame& session() { return session_; }
  const std::filesystem::path& module_path() const { return module_path_; }
  // Replaces the module file on disk.
  void write_module_file(ByteView bytes) const;

 private:
  fixture::FakeProcessApi api_;
  fixture::TempDir dir_{"velquor-policy"};
  PolicySave save_;
  std::filesystem::path module_path_;
  game_identity::AttachedGame session_;
};

}  // namespace velquor::club_policy::policy_fixture
