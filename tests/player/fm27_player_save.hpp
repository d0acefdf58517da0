#pragma once
// One FM27 player with every sub-record the loader reads, laid out from offsets stated here as
// literals (not taken from the catalogue or the layouts), so that a mistyped table entry shows up
// as a wrong or missing value. Shared by the loader tests and the end-to-end test.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/save_builder.hpp"
#include "person/person_languages.hpp"
#include "player/player_profile.hpp"
#include "game_identity/builds.hpp"

namespace velquor::player::testing {

using fixture::Record;
using fixture::SaveBuilder;

// Offsets of the FM27 player record in its plain layout.
inline constexpr std::uint64_t kRecordSize = 992;
inline constexpr std::uint64_t kCoachInsert = 648;  // a player-coach's extra block goes here
inline constexpr std::uint64_t kCoachBlock = 248;
inline constexpr std::uint64_t kUid = 0x294;         // p_uid, u32
inline constexpr std::uint64_t kName = 0x2C8;        // p_name, game string
inline constexpr std::uint64_t kFirstName = 0x2D8;   // p_name_first_sub
inline constexpr std::uint64_t kLastName = 0x2E0;    // p_name_last_sub
inline constexpr std::uint64_t kCommonName = 0x2E8;  // p_name_common_sub
inline constexpr std::uint64_t kTeam = 0x130;        // team, 176 bytes
inline constexpr std::uint64_t kTeamClub = 0x30;     // club in the team, 208 bytes
inline constexpr std::uint64_t kClubName = 0xC0;     // p_current_club in the club
inline constexpr std::uint64_t kContract = 0x330;    // contract, 196 bytes
inline constexpr std::uint64_t kContractSize = 196;
inline constexpr std::uint64_t kContractWage = 0x20;  // p_contract_wage, u32
inline constexpr std::uint64_t kNation = 0x2F0;       // nation, 32 bytes
inline constexpr std::uint64_t kBirthCity = 0x308;    // birth_city, 32 bytes
inline constexpr std::uint64_t kPlaceName = 0x18;     // p_nationality / p_birthplace
inline constexpr std::uint64_t kInjuryHolder = 248;
inline constexpr std::uint64_t kRelationsHolder = 768;
inline constexpr std::uint64_t kBonuses = 104;  // bonus vector in the contract
// The person part starts at the insert offset; its languages and nation lie at these offsets.
inline constexpr std::uint64_t kPersonLanguages = 240;
inline constexpr std::uint64_t kPersonNation = 104;
inline constexpr std::uint64_t kSkillLevel = 8;
inline constexpr std::uint64_t kLanguageName = 24;
inline constexpr std::uint64_t kNationLanguages = 72;
inline constexpr std::uint64_t kNationLanguageStride = 16;

inline constexpr std::uint32_t kDate = (2027u << 16) | 200u;

struct Fm27PlayerSave {
  SaveBuilder save{*game_identity::recorded_build_named("FM27_STEAM")};
  std::uint64_t player = 0;
  std::uint64_t contract = 0;
  std::uint64_t club = 0;
  std::uint64_t nation = 0;
  std::uint64_t injury = 0;
  std::uint64_t absence = 0;
  std::uint64_t relations = 0;  // first relation element
  std::uint64_t favourite_club = 0;
  std::uint64_t other_nation = 0;
  std::uint64_t bonuses = 0;  // first bonus element
  std::uint64_t injury_holder = 0;
  std::uint64_t language_skills = 0;  // begin of the skill slots
};

// A language object of the game: the name pointer at 24.
inline std::uint64_t add_language(SaveBuilder& save, const std::string& name) {
  return save.add(Record(32).ptr(kLanguageName, save.add_game_string(name)));
}

// A language skill: the language object at 0, the level at 8.
inline std::uint64_t add_skill(SaveBuilder& save, std::uint64_t language, std::uint32_t level) {
  return save.add(Record(16).ptr(0, language).u32(kSkillLevel, level));
}

// A nation of 96 bytes: its name at 0x18 and the list of its languages at 72, 16 bytes each.
inline std::uint64_t add_nation(SaveBuilder& save, const std::string& name,
                                const std::vector<std::uint64_t>& languages) {
  Bytes elements;
  for (std::uint64_t language : languages) {
    append_le(elements, language);
    append_le(elements, std::uint64_t{0});
  }
  const auto list = save.add_elements(elements);
  return save.add(Record(96)
                      .ptr(kPlaceName, save.add_game_string(name))
                      .span(kNationLanguages, languages.empty() ? 0 : list.begin,
                            languages.empty() ? 0 : list.end));
}

// An injury of 56 bytes: description pointer at 8 (name pointer at 32 in it), date at 32, days
// at 40, light-training days at 42.
inline std::uint64_t add_injury(SaveBuilder& save, const std::string& name, std::uint32_t date,
                                std::uint16_t days, std::uint16_t light_days) {
  const std::uint64_t description = save.add(Record(48).ptr(32, save.add_game_string(name)));
  return save.add(Record(56).ptr(8, description).u32(32, date).u16(40, days).u16(42, light_days));
}

// An absence of 32 bytes: kind at 5, date at 16, days at 22.
inline std::uint64_t add_absence(SaveBuilder& save, std::uint8_t kind, std::uint32_t date,
                                 std::uint16_t days) {
  return save.add(Record(32).u8(5, kind).u32(16, date).u16(22, days));
}

// A relation element of 16 bytes: target at 0, reason at 8, kinds at 10 and 11, extra at 12.
inline Bytes relation_element(std::uint64_t target, std::uint8_t a, std::uint8_t b,
                              std::uint8_t reason, std::uint8_t extra) {
  return Record(16).ptr(0, target).u8(8, reason).u8(10, a).u8(11, b).u8(12, extra).bytes();
}

// A bonus element of 8 bytes: value at 0, second value at 4, code at 6.
inline Bytes bonus_element(std::uint32_t value, std::uint16_t second, std::uint8_t code) {
  return Record(8).u32(0, value).u16(4, second).u8(6, code).bytes();
}

// A game vector header (begin, end, capacity end) over an array, or an empty one.
inline Record& vector_over(Record& record, std::uint64_t offset, fixture::ArraySpan array) {
  return record.vector(offset, array.begin, array.end, array.end);
}

// The player "Rui Manuel César Costa" (first and last name records, no common name) of
// "Benfica", nationality "Portugal", born in "Amadora", with three languages, one injury, one
// absence, three relations (a favourite club, another nationality, one the loader skips) and
// three contract bonuses.
inline Fm27PlayerSave build_fm27_player(bool player_coach = false) {
  Fm27PlayerSave out;
  SaveBuilder& save = out.save;
  save.set_date_word(kDate);

  // Club, team, contract with its bonuses, nation with its languages, birth city.
  out.club = save.add(Record(208).ptr(kClubName, save.add_game_string("Benfica")));
  const std::uint64_t team = save.add(Record(176).ptr(kTeamClub, out.club));
  const auto bonuses = save.add_elements([] {
    Bytes b;
    for (const Bytes& e : {bonus_element(5000, 0, 32), bonus_element(12000, 3, 33),
                           bonus_element(2500, 0, 5)}) {
      b.insert(b.end(), e.begin(), e.end());
    }
    return b;
  }());
  out.bonuses = bonuses.begin;
  Record contract(kContractSize);
  contract.u32(kContractWage, 45000);
  vector_over(contract, kBonuses, bonuses);
  out.contract = save.add(contract);

  const std::uint64_t portuguese = add_language(save, "Portuguese");
  out.nation = add_nation(save, "Portugal", {portuguese});
  const std::uint64_t birth_city = save.add(Record(32).ptr(kPlaceName, save.add_game_string("Amadora")));

  const std::vector<std::uint64_t> skills{add_skill(save, add_language(save, "English"), 9),
                                          add_skill(save, add_language(save, "French"), 3),
                                          add_skill(save, add_language(save, "Italian"), 5)};
  const auto skill_slots = save.add_pointer_array(skills);
  out.language_skills = skill_slots.begin;

  // Injuries and absences hang off one holder: injuries at 0, absences at 24.
  out.injury = add_injury(save, "Hamstring Strain", (2027u << 16) | 190u, 21, 5);
  out.absence = add_absence(save, 25, (2027u << 16) | 195u, 3);
  const std::vector<std::uint64_t> injuries{out.injury};
  const std::vector<std::uint64_t> absences{out.absence};
  Record holder(48);
  vector_over(holder, 0, save.add_pointer_array(injuries));
  vector_over(holder, 24, save.add_pointer_array(absences));
  out.injury_holder = save.add(holder);

  out.favourite_club = save.add(Record(208).ptr(192, save.add_game_string("Sporting")));
  out.other_nation = save.add(Record(32).ptr(24, save.add_game_string("Angola")));
  Bytes relation_bytes;
  for (const Bytes& e : {relation_element(out.favourite_club, 1, 3, 1, 7),
                         relation_element(out.club, 2, 3, 0, 0),
                         relation_element(out.other_nation, 8, 9, 0, 4)}) {
    relation_bytes.insert(relation_bytes.end(), e.begin(), e.end());
  }
  const auto relations = save.add_elements(relation_bytes);
  out.relations = relations.begin;
  Record relations_holder(24);
  vector_over(relations_holder, 0, relations);

  Record record(kRecordSize);
  record.u32(kUid, 0x00C0FFEE)
      .ptr(kName, save.add_game_string("Rui Manuel César Costa"))
      .ptr(kFirstName, save.add_name_record("Rui"))
      .ptr(kLastName, save.add_name_record("Costa"))
      .ptr(kTeam, team)
      .ptr(kContract, out.contract)
      .ptr(kNation, out.nation)
      .ptr(kBirthCity, birth_city)
      .ptr(kInjuryHolder, out.injury_holder)
      .ptr(kRelationsHolder, save.add(relations_holder))
      .span(kCoachInsert + kPersonLanguages, skill_slots.begin, skill_slots.end);
  // The person part's nation pointer is the record's nation relation (648 + 104 = 0x2F0).
  out.player = save.add_player(fixture::PlayerObject{record, player_coach, {}, std::nullopt});
  const std::vector<std::uint64_t> humans{out.player};
  save.set_humans(humans);
  return out;
}

inline std::uint32_t u32_at(const Bytes& bytes, std::uint64_t offset) {
  return load_le<std::uint32_t>(bytes, offset).value_or(0xDEADBEEF);
}

// Every part of the profile of build_fm27_player, field by field.
inline void expect_full_fm27_profile(const PlayerProfile& p, const Fm27PlayerSave& s) {
  EXPECT_EQ(p.address, s.player);
  EXPECT_EQ(p.record.size(), 992u);
  EXPECT_EQ(u32_at(p.record, 0x294), 0x00C0FFEEu);
  EXPECT_EQ(p.name, "Rui Costa");
  EXPECT_EQ(p.contract_address, s.contract);
  ASSERT_TRUE(p.contract.has_value());
  EXPECT_EQ(p.contract->size(), 196u);
  EXPECT_EQ(u32_at(*p.contract, 0x20), 45000u);
  EXPECT_EQ(p.club_address, s.club);
  EXPECT_EQ(p.club_name, "Benfica");
  EXPECT_EQ(p.nationality, "Portugal");
  EXPECT_EQ(p.birthplace, "Amadora");
  EXPECT_EQ(p.languages, (std::vector<person::LanguageEntry>{{"Portuguese", "Fluent"},
                                                     {"English", "Fluent"},
                                                     {"Italian", "Good"},
                                                     {"French", "Basic"}}));
  EXPECT_EQ(p.game_date, (ProfileDate{1, kDate, 2027, 200}));

  ASSERT_TRUE(p.injuries.has_entries());
  EXPECT_EQ(p.injuries.entries,
            (std::vector<InjuryEntry>{{"Hamstring Strain", s.injury, RawDate::of((2027u << 16) | 190u),
                                       s.injury + 40, 21, 5}}));
  ASSERT_TRUE(p.absences.has_entries());
  EXPECT_EQ(p.absences.entries,
            (std::vector<AbsenceEntry>{{s.absence, RawDate::of((2027u << 16) | 195u),
                                        s.absence + 22, 3, 25}}));
  ASSERT_TRUE(p.relations.has_entries());
  EXPECT_EQ(p.relations.entries,
            (std::vector<RelationEntry>{{"Sporting", s.relations, s.favourite_club, 1, 3, 7, 1},
                                        {"Angola", s.relations + 32, s.other_nation, 8, 9, 4, 0}}));
  ASSERT_TRUE(p.bonuses.has_entries());
  EXPECT_EQ(p.bonuses.entries, (std::vector<ContractBonusEntry>{{s.bonuses, s.bonuses, 5000, 0, 32},
                                                                {s.bonuses + 8, s.bonuses + 8, 12000, 3, 33},
                                                                {s.bonuses + 16, s.bonuses + 16, 2500, 0, 5}}));
}

}  // namespace velquor::player::testing
