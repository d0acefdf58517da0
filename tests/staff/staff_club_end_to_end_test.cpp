// A staff member, the user's own manager and a club loaded from the synthetic game process
// through the system's process backend, checked field by field against the save laid out.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "club/club_loader.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "fixture/synthetic_game.hpp"
#include "game_identity/builds.hpp"
#include "staff/staff_loader.hpp"

namespace velquor {
namespace {

using fixture::Record;
using fixture::SaveBuilder;
using person::LanguageEntry;

// Differs from the manager's ratings below, so a mix-up of the two role records would show. The
// first rating is not zero, so it is not the role check that keeps the coach from being taken for
// the manager.
constexpr std::array<std::uint8_t, 15> kCoachRoles = {9, 14, 16, 2, 3, 11, 12, 13,
                                                      1, 1,  1,  1, 1, 1,  1};
constexpr std::array<std::uint8_t, 15> kManagerRoles = {19, 15, 14, 1, 1, 1, 1, 1,
                                                        1,  1,  1,  1, 1, 1, 1};

TEST(StaffClubEndToEnd, LoadsFromTheSyntheticGame) {
  SaveBuilder save(*game_identity::recorded_build_named("FM27_STEAM"));

  fixture::ClubSpec club_spec;
  // The four bytes all differ, so a wrong byte order or a shifted read cannot give the same
  // number.
  club_spec.uid = 0x0102A0B0;
  club_spec.full_name = "Sport Club Corinthians Paulista";
  club_spec.name = "Corinthians";
  club_spec.nickname = "Timão";
  club_spec.nation = "Brasil";
  club_spec.stadium_name = "Neo Química Arena";
  club_spec.stadium_name2 = "Arena Corinthians";
  club_spec.address = 0x2F0000000;  // pages of its own, so the test can unmap it
  const fixture::ClubAddresses club = add_club(save, fixture::fm27_club_layout(), club_spec);

  fixture::StaffSpec coach_spec;
  coach_spec.record = Record(576);
  // Offsets are those of the plain layout, and the two values are read back from the loaded record
  // at the same places.
  coach_spec.record->u8(0x2B, 61).u16(0xD4, 4500);  // s_goalkeeping, s_home_rep
  coach_spec.first_name = "Fábio";
  coach_spec.last_name = "Carille";
  // Must not be the source of the displayed name: shortened to its first and last word it would
  // give "Fábio Araújo", while the test expects "Fábio Carille" from the two name records.
  coach_spec.name = "Fábio Luciano Carille de Araújo";
  coach_spec.ca = 120;
  coach_spec.pa = 130;
  coach_spec.roles = kCoachRoles;
  // Links to the club laid out above instead of creating one from a club name, so coach and
  // manager share a single club record.
  coach_spec.club = club.record;
  coach_spec.contract = Record(96);
  coach_spec.contract->u32(0x20, 18000).u8(0x26, 2);  // s_weekly_wage, s_job
  coach_spec.nationality = "Brasil";
  coach_spec.birthplace = "Sertãozinho";
  coach_spec.languages = {{"Spanish", 5}};
  coach_spec.native_language = "Portuguese";
  const fixture::StaffAddresses coach = add_staff(save, fixture::fm27_staff_layout(), coach_spec);

  fixture::StaffSpec manager_spec;
  manager_spec.human_manager = true;
  manager_spec.record = Record(576);
  // Written at plain offsets although this object is larger: the builder moves both fields on by
  // the 832-byte block, s_id from 0x10C to 0x44C, and the loader has to move them back.
  manager_spec.record->u16(0x10C, 77).u8(0x23C, 1);  // s_id and s_licence, both moved
  // A common name wins over first and last name, so this profile takes another branch of the name
  // rule than the coach's.
  manager_spec.common_name = "Tite";
  manager_spec.first_name = "Adenor";
  manager_spec.last_name = "Bacchi";
  manager_spec.ca = 170;
  manager_spec.pa = 180;
  manager_spec.dob = (1961u << 16) | 129u;
  manager_spec.roles = kManagerRoles;
  manager_spec.club = club.record;
  manager_spec.nationality = "Brasil";
  manager_spec.birthplace = "Caxias do Sul";
  // Level 7 is expected as "Fluent" and level 2 as "Basic"; the coach's level 5 covers "Good".
  manager_spec.languages = {{"English", 7}, {"Italian", 2}};
  manager_spec.native_language = "Portuguese";
  const fixture::StaffAddresses manager =
      add_staff(save, fixture::fm27_staff_layout(), manager_spec);

  // The manager goes in slot 1, the last one, where the search looks first.
  save.set_staff(std::vector<std::uint64_t>{coach.record, manager.record});
  save.set_clubs(std::vector<std::uint64_t>{club.record});

  // The process is started from the save's options, so every record and array has to be laid out
  // before this point.
  auto started = fixture::SyntheticGame::start(save.synthetic_options());
  ASSERT_TRUE(started) << started.error();
  const auto game = save.attach_synthetic(*started);
  ASSERT_TRUE(game) << game.error();

  // A staff member by address.
  const auto staff = staff::load_staff_profile(*game, coach.record, 0);
  ASSERT_TRUE(staff) << staff.error();
  EXPECT_EQ(staff->address, coach.record);
  EXPECT_EQ(staff->human_manager_block, 0u);
  // Compares all 576 bytes with the builder's copy; the single fields checked next show that the
  // offsets mean what the loader takes them to mean.
  EXPECT_EQ(staff->record, save.peek(coach.record, 576));
  EXPECT_EQ(staff->record[0x2B], 61);
  EXPECT_EQ(load_le<std::uint16_t>(staff->record, 0xD4), 4500);
  EXPECT_EQ(staff->name, "Fábio Carille");
  EXPECT_EQ(staff->role_address, coach.role);
  EXPECT_EQ(staff->role_ratings, kCoachRoles);
  EXPECT_EQ(staff->contract_address, coach.contract);
  ASSERT_TRUE(staff->contract);
  EXPECT_EQ(*staff->contract, save.peek(coach.contract, 96));
  EXPECT_EQ(load_le<std::uint32_t>(*staff->contract, 0x20), 18000u);
  EXPECT_EQ(staff->club_address, club.record);
  EXPECT_EQ(staff->club_name, "Sport Club Corinthians Paulista");
  EXPECT_EQ(staff->nationality, "Brasil");
  EXPECT_EQ(staff->birthplace, "Sertãozinho");
  // The native language comes first as "Fluent", although the spec gives no level for it.
  EXPECT_EQ(staff->languages,
            (std::vector<LanguageEntry>{{"Portuguese", "Fluent"}, {"Spanish", "Good"}}));

  // The user's own manager, found in the staff array.
  const auto own = staff::load_human_manager(*game);
  ASSERT_TRUE(own) << own.error();
  EXPECT_EQ(own->address, manager.record);
  // The index is not the array position: the manager sits in slot 1 and still reports 0.
  EXPECT_EQ(own->index, 0u);
  EXPECT_EQ(own->human_manager_block, 832u);
  // The image is back in plain size, without the block. This has to hold before the reads at fixed
  // offsets below, 0x23C being the highest.
  ASSERT_EQ(own->record.size(), 576u);
  EXPECT_EQ(load_le<std::uint16_t>(own->record, 0x10C), 77);
  EXPECT_EQ(own->record[0x23C], 1);
  // This field lies before the inserted block and keeps its offset, unlike the birth date and
  // common name pointer checked next, which are moved back.
  EXPECT_EQ(load_le<std::uint16_t>(own->record, 0xDA), 170);
  EXPECT_EQ(load_le<std::uint32_t>(own->record, 0x188), (1961u << 16) | 129u);
  EXPECT_EQ(load_le<std::uint64_t>(own->record, 0x160), manager.common_name);
  EXPECT_EQ(own->name, "Tite");
  EXPECT_EQ(own->role_address, manager.role);
  EXPECT_EQ(own->role_ratings, kManagerRoles);
  EXPECT_EQ(own->contract_address, manager.contract);
  EXPECT_EQ(own->club_address, club.record);
  EXPECT_EQ(own->club_name, "Sport Club Corinthians Paulista");
  EXPECT_EQ(own->nationality, "Brasil");
  EXPECT_EQ(own->birthplace, "Caxias do Sul");
  EXPECT_EQ(own->languages,
            (std::vector<LanguageEntry>{
                {"Portuguese", "Fluent"}, {"English", "Fluent"}, {"Italian", "Basic"}}));

  // The club.
  const auto loaded = club::load_club_profile(*game, club.record, 0);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->uid, 0x0102A0B0u);
  EXPECT_EQ(loaded->record, save.peek(club.record, 8192));
  EXPECT_EQ(loaded->full_name, "Sport Club Corinthians Paulista");
  EXPECT_EQ(loaded->name, "Corinthians");
  EXPECT_EQ(loaded->nickname, "Timão");
  EXPECT_EQ(loaded->nation, "Brasil");
  EXPECT_EQ(loaded->info_address, club.info);
  EXPECT_EQ(loaded->info, save.peek(club.info, 304));
  EXPECT_EQ(loaded->finance_address, club.finance);
  EXPECT_EQ(loaded->finance, save.peek(club.finance, 2224));
  // The club spec sets no budget, so the profile must leave it absent rather than fail the load.
  EXPECT_FALSE(loaded->budget);
  EXPECT_EQ(loaded->stadium_address, club.stadium);
  EXPECT_EQ(loaded->stadium, save.peek(club.stadium, 152));
  EXPECT_EQ(loaded->senior_team_address, club.senior_team);
  EXPECT_EQ(loaded->senior_team, save.peek(club.senior_team, 176));
  EXPECT_EQ(loaded->home_stadium_address, club.home_stadium);
  EXPECT_EQ(loaded->home_stadium, save.peek(club.home_stadium, 192));
  EXPECT_EQ(loaded->stadium_name, "Neo Química Arena");
  EXPECT_EQ(loaded->stadium_name2, "Arena Corinthians");

  // The game drops its save: the same loads now fail with the read's text, or degrade.
  ASSERT_TRUE(started->unmap(club.record, 8192));
  const auto gone = club::load_club_profile(*game, club.record, 0);
  ASSERT_FALSE(gone);
  // Searching from position 0 and expecting 0 is a prefix test. Only the address part is fixed,
  // because the reason after it comes from the system.
  EXPECT_EQ(gone.error().rfind(fmt::format("ReadProcessMemory at 0x{:X}: ", club.record), 0), 0u)
      << gone.error();
  const auto without_club = staff::load_staff_profile(*game, coach.record, 0);
  ASSERT_TRUE(without_club);
  // The name needs the club record, which is gone, while the address comes from the pointer chain
  // leading to it. So one is lost, the other stays, and the load still succeeds.
  EXPECT_FALSE(without_club->club_name);
  EXPECT_EQ(without_club->club_address, club.record);  // the pointer is still there
}

}  // namespace
}  // namespace velquor
