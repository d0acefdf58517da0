#include "player/player_loader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fields/field_access.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "player/fm27_player_save.hpp"
#include "game_identity/builds.hpp"

namespace velquor::player {
namespace {

using fixture::FakeProcessApi;
using fixture::PlayerObject;
using fixture::Record;
using fixture::SaveBuilder;
using person::LanguageEntry;
using namespace velquor::player::testing;

constexpr std::uint32_t kPid = 4242;

const game_identity::RecordedBuild& build_named(std::string_view name) {
  return *game_identity::recorded_build_named(name);
}

TEST(LoadPlayerProfile, ReadsEveryPartOfAnFm27Player) {
  const Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto profile = load_player_profile(game, s.player, 17);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->index, 17u);
  EXPECT_EQ(profile->player_coach_extra, 0u);
  EXPECT_TRUE(profile->build == game.build);
  expect_full_fm27_profile(*profile, s);

  // The images reach the field readers through the catalogue.
  EXPECT_EQ(fields::read_u32_by_key(profile->images(), "p_uid"), 0x00C0FFEEu);
  EXPECT_EQ(fields::read_u32_by_key(profile->images(), "p_contract_wage"), 45000u);
}

TEST(LoadPlayerProfile, PlayerCoachIsReadInThePlainLayout) {
  const Fm27PlayerSave s = build_fm27_player(/*player_coach=*/true);
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  // The object carries the class marker and the 248-byte block at 648.
  EXPECT_EQ(load_le<std::uint64_t>(s.save.peek(s.player, 8), 0), s.save.player_coach_class());
  auto profile = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->player_coach_extra, 248u);
  expect_full_fm27_profile(*profile, s);
  // The image is plain: p_name at 0x2C8 holds what the object holds at 0x2C8 + 248.
  EXPECT_EQ(load_le<std::uint64_t>(profile->record, 0x2C8),
            load_le<std::uint64_t>(s.save.peek(s.player + 0x2C8 + 248, 8), 0));
  // Edits of fields past the insert offset target the object's layout.
  EXPECT_EQ(profile->field_address(700), s.player + 700 + 248);
  EXPECT_EQ(profile->field_address(600), s.player + 600);
  EXPECT_EQ(profile->field_address(647), s.player + 647);
  EXPECT_EQ(profile->field_address(648), s.player + 648 + 248);
}

TEST(LoadPlayerProfile, PlayerCoachClassUnknownToTheMapReadsPlain) {
  game_identity::ModuleAddresses addresses = build_named("FM27_STEAM").addresses;
  addresses.player_coach_vtable_rva = 0;
  SaveBuilder save(build_named("FM27_STEAM"), addresses);
  Record record(992);
  record.u64(0, save.module_base() + 0x4f75a08).u32(0x294, 77);
  const std::uint64_t player = save.add_player(PlayerObject{record, false, {}, std::nullopt});
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  auto profile = load_player_profile(game, player, 0);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->player_coach_extra, 0u);
  EXPECT_EQ(u32_at(profile->record, 0x294), 77u);
}

// The reads the loader makes for one player, so that a change adding reads shows up here.
TEST(LoadPlayerProfile, ReadsOnlyWhatItNeeds) {
  const Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  api.reset_calls();
  ASSERT_TRUE(load_player_profile(game, s.player, 0));
  const std::uint64_t record = 1 /* class word */ + 1 /* record */;
  const std::uint64_t names = 2 /* first: record word, 68-byte text */ + 2 /* last */;
  const std::uint64_t contract = 1 /* pointer */ + 1 /* image */;
  const std::uint64_t texts = 4 /* club name: team, club, text pointer, string */ +
                              2 /* club address */ + 3 /* nationality */ + 3 /* birthplace */;
  const std::uint64_t languages = 1 /* skill list */ + 3 * 5 /* slot, language, level, name x2 */ +
                                  5 /* nation, its list, first language, name x2 */;
  const std::uint64_t date = 1;
  const std::uint64_t lists = 2 /* holders */ + 2 + 1 * 4 /* injuries: vector, object, name x3 */ +
                              2 + 1 /* absences */ + 2 + 2 * 3 /* two relations shown */ +
                              2 /* bonuses */;
  EXPECT_EQ(api.calls().reads, record + names + contract + texts + languages + date + lists);
  EXPECT_EQ(api.calls().scatter_reads, 0u);
}

TEST(LoadPlayerProfile, ReadsSubRecordsAtTheirSizes) {
  // Contract 196 bytes, an injury 56, an absence 32: stated here, read as the tables say.
  const Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  std::map<std::uint64_t, std::size_t> lengths;
  api.process(kPid).before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                                      std::size_t length) { lengths[address] = length; };
  ASSERT_TRUE(load_player_profile(game, s.player, 0));
  EXPECT_EQ(lengths[s.player], 992u);
  EXPECT_EQ(lengths[s.contract], 196u);
  EXPECT_EQ(lengths[s.injury], 56u);
  EXPECT_EQ(lengths[s.absence], 32u);
  EXPECT_EQ(lengths[s.relations], 3u * 16u);
  EXPECT_EQ(lengths[s.bonuses], 3u * 8u);
}

// --- Failures of the main record -----------------------------------------------------------------

TEST(LoadPlayerProfile, FailsOnlyForAnUnreadableMainRecord) {
  FakeProcessApi api;
  SaveBuilder save(build_named("FM27_STEAM"));
  const std::uint64_t player = save.add_player(PlayerObject{Record(992), false, {}, std::nullopt});
  // A player-coach whose object is cut short: 992 bytes readable, not 992 + 248.
  const std::uint64_t short_coach = save.add(Record(992).u64(0, save.player_coach_class()));
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  api.process(kPid).unmap(short_coach + 992, 0x1000);

  EXPECT_EQ(load_player_profile(game, 0x10000, 0).error(), "invalid player pointer: 0x10000");
  EXPECT_EQ(load_player_profile(game, 0x7FFFFFFFFFFF, 0).error(),
            "invalid player pointer: 0x7FFFFFFFFFFF");
  // 0x10001 passes the first check and fails on the read.
  EXPECT_EQ(load_player_profile(game, 0x10001, 0).error(), "unreadable player record");
  // The record would pass the top of user space.
  EXPECT_EQ(load_player_profile(game, 0x7FFFFFFFFF00, 0).error(), "unreadable player record");
  EXPECT_EQ(load_player_profile(game, short_coach, 0).error(), "unreadable player record");
  EXPECT_TRUE(load_player_profile(game, player, 0));
}

TEST(LoadPlayerProfile, ReadOfTheRecordFailingOrShortIsUnreadable) {
  const Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto& fake = api.process(kPid);
  fake.stop_reads_at(s.player + 500, 1);  // the record read comes back short, once
  EXPECT_EQ(load_player_profile(game, s.player, 0).error(), "unreadable player record");
  fake.fail_reads_at(s.player + 500, fixture::bad_address(), 1);  // refused, once
  EXPECT_EQ(load_player_profile(game, s.player, 0).error(), "unreadable player record");
  EXPECT_TRUE(load_player_profile(game, s.player, 0));
}

TEST(ReadPlayerRecord, ImpossiblePlayerCoachSchemas) {
  // Only a schema other than the built-in ones can get here: a block past the record's end, or
  // a record size that overflows with the block.
  const struct {
    std::uint64_t record_size, insert_offset;
    const char* error;
  } cases[] = {
      {992, 993, "invalid player person range"},
      {UINT64_MAX - 100, 648, "player size overflow"},
  };
  for (const auto& c : cases) {
    fields::ReleaseSchema schema = fields::fm27_schema();
    schema.player_record_size = c.record_size;
    schema.player_coach_insert_offset = c.insert_offset;
    game_identity::RecordedBuild build = build_named("FM27_STEAM");
    build.schema = &schema;
    SaveBuilder save(build);
    const std::uint64_t coach = save.add(Record(2048).u64(0, save.player_coach_class()));
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    EXPECT_EQ(read_player_record(game, coach).error(), c.error);
    EXPECT_EQ(load_player_profile(game, coach, 0).error(), c.error);
  }
}

TEST(ReadPlayerRecord, PlayerCoachBlockIsCutOut) {
  SaveBuilder save(build_named("FM27_STEAM"));
  Record plain(992);
  for (std::size_t i = 8; i < 992; ++i) plain.u8(i, static_cast<std::uint8_t>(i * 7));
  Bytes block(248, 0xAB);
  const std::uint64_t coach = save.add_player(PlayerObject{plain, true, block, std::nullopt});
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  auto read = read_player_record(game, coach);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->player_coach_extra, 248u);
  ASSERT_EQ(read->image.size(), 992u);
  // Everything but the class word is the plain record, byte for byte.
  EXPECT_TRUE(std::equal(read->image.begin() + 8, read->image.end(), plain.bytes().begin() + 8));
}

// --- Names ---------------------------------------------------------------------------------------

struct NameCase {
  const char* what;
  const char* common;  // nullptr: no name record
  const char* first;
  const char* last;
  const char* full;    // p_name
  std::optional<std::string> expected;
};

TEST(ReadPlayerNames, FallsBackInOrder) {
  const NameCase cases[] = {
      {"common name wins", "Rui", "Rui Manuel", "Costa", "Rui Manuel César Costa", "Rui"},
      {"first and last", nullptr, "Rui", "Costa", "Rui Manuel César Costa", "Rui Costa"},
      {"five words of p_name", nullptr, nullptr, "Costa", "Rui Manuel César da Costa", "Rui Costa"},
      {"one word of p_name", nullptr, nullptr, nullptr, "Eusébio", "Eusébio"},
      {"white space of p_name", nullptr, nullptr, nullptr, "  ", "  "},
      {"only a last name", nullptr, nullptr, "Costa", nullptr, "Costa"},
      {"only a first name", nullptr, "Rui", nullptr, nullptr, "Rui"},
      {"nothing", nullptr, nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const NameCase& c : cases) {
    SaveBuilder save(build_named("FM27_STEAM"));
    Record record(992);
    if (c.common) record.ptr(0x2E8, save.add_name_record(c.common));
    if (c.first) record.ptr(0x2D8, save.add_name_record(c.first));
    if (c.last) record.ptr(0x2E0, save.add_name_record(c.last));
    if (c.full) record.ptr(0x2C8, save.add_game_string(c.full));
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    EXPECT_EQ(read_player_names(game, record.bytes()), c.expected) << c.what;
  }
}

TEST(ReadPlayerNames, NameRecordTextsAreLimitedTo64Bytes) {
  SaveBuilder save(build_named("FM27_STEAM"));
  const std::string long_first(65, 'a');
  Record record(992);
  record.ptr(0x2D8, save.add_name_record(long_first))
      .ptr(0x2E0, save.add_name_record("Costa"))
      .ptr(0x2C8, save.add_game_string(std::string(256, 'b')));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  // The first name reads as nothing, so p_name (256 bytes, one word) names the player.
  EXPECT_EQ(read_player_names(game, record.bytes()), std::string(256, 'b'));
}

TEST(ReadPlayerNames, SecondNameFieldsOfFm26) {
  // FM26 lists p_name2 at 0x3C0 and its name records at 0x3D0 and 0x3D8.
  SaveBuilder save(build_named("FM26_STEAM"));
  Record with_name2(992);
  with_name2.ptr(0x3C0, save.add_game_string("Bruno Miguel Fernandes"));
  Record with_records(992);
  with_records.ptr(0x3D0, save.add_name_record("Bruno")).ptr(0x3D8, save.add_name_record("Fernandes"));
  Record last_only(992);
  last_only.ptr(0x2E0, save.add_name_record("Fernandes"));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  EXPECT_EQ(read_player_names(game, with_name2.bytes()), "Bruno Fernandes");
  EXPECT_EQ(read_player_names(game, with_records.bytes()), "Bruno Fernandes");
  EXPECT_EQ(read_player_names(game, last_only.bytes()), "Fernandes");
}

// --- Degrading parts -----------------------------------------------------------------------------

TEST(LoadPlayerProfile, UnreadableSubRecordsAreLeftAbsent) {
  Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto& fake = api.process(kPid);
  fake.fail_reads_at(s.contract + 110);  // the contract image and its bonus vector
  fake.fail_reads_at(s.club + 0xC0);     // the club name's pointer
  fake.unmap(s.nation, 96);              // nationality, native language
  auto p = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->contract_address, s.contract);
  EXPECT_FALSE(p->contract.has_value());
  EXPECT_EQ(p->club_address, s.club);
  EXPECT_FALSE(p->club_name.has_value());
  EXPECT_FALSE(p->nationality.has_value());
  EXPECT_EQ(p->birthplace, "Amadora");
  // The native language is dropped; the person's own list stays.
  EXPECT_EQ(p->languages, (std::vector<LanguageEntry>{{"English", "Fluent"},
                                                      {"Italian", "Good"},
                                                      {"French", "Basic"}}));
  // The bonuses live in the contract: the vector cannot be read either.
  EXPECT_EQ(p->bonuses.state, DetailState::Unavailable);
  EXPECT_TRUE(p->injuries.has_entries());
}

TEST(LoadPlayerProfile, NoContractMeansNoBonuses) {
  Fm27PlayerSave s = build_fm27_player();
  s.save.place_u64(s.player + 0x330, 0);
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto p = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(p) << p.error();
  EXPECT_FALSE(p->contract_address.has_value());
  EXPECT_FALSE(p->contract.has_value());
  EXPECT_EQ(p->bonuses.state, DetailState::Unavailable);
}

TEST(LoadPlayerProfile, GameDateValidity) {
  const struct {
    std::uint32_t raw;
    std::uint32_t valid;
  } cases[] = {
      {(2027u << 16) | 200u, 1}, {(2027u << 16) | 0u, 0},   {(2201u << 16) | 10u, 0},
      {(1900u << 16) | 1u, 1},   {(2023u << 16) | 366u, 0}, {(2027u << 16) | 367u, 0},
      {(2024u << 16) | 366u, 1}, {(2000u << 16) | 366u, 1}, {(2100u << 16) | 366u, 0},
      {(2027u << 16) | 0xFE00u | 5u, 1},  // bits 9..15 are not part of the date
  };
  for (const auto& c : cases) {
    Fm27PlayerSave s = build_fm27_player();
    s.save.set_date_word(c.raw);
    FakeProcessApi api;
    const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
    auto p = load_player_profile(game, s.player, 0);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->game_date.valid, c.valid) << std::hex << c.raw;
    EXPECT_EQ(p->game_date.raw, c.raw);
    EXPECT_EQ(p->game_date.year, c.raw >> 16);
    EXPECT_EQ(p->game_date.day_of_year, c.raw & 0x1FF);
  }
}

TEST(LoadPlayerProfile, NoDateWordInTheMap) {
  // FM26 has no date word; its players have no detail lists and no languages either.
  SaveBuilder save(build_named("FM26_STEAM"));
  Record record(992);
  record.u16(0x294, 9);
  const std::uint64_t player = save.add_player(PlayerObject{record, false, {}, std::nullopt});
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  auto p = load_player_profile(game, player, 3);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->game_date, ProfileDate{});
  EXPECT_FALSE(p->languages.has_value());
  EXPECT_EQ(p->injuries.state, DetailState::NotMapped);
  EXPECT_EQ(p->absences.state, DetailState::NotMapped);
  EXPECT_EQ(p->relations.state, DetailState::NotMapped);
  EXPECT_EQ(p->bonuses.state, DetailState::NotMapped);
}

// --- Detail lists --------------------------------------------------------------------------------

TEST(DetailLists, NullInjuryHolderByRelease) {
  // FM24: the pointer at 248 being 0 means no injuries and no absences; FM27 cannot tell.
  SaveBuilder fm24(build_named("FM24_STEAM"));
  const std::uint64_t p24 = fm24.add_player(PlayerObject{Record(1000), false, {}, std::nullopt});
  FakeProcessApi api24;
  const game_identity::AttachedGame g24 = fm24.attach_fake(api24, kPid);
  auto a = load_player_profile(g24, p24, 0);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->injuries, DetailList<InjuryEntry>::of(std::vector<InjuryEntry>{}));
  EXPECT_EQ(a->absences, DetailList<AbsenceEntry>::of(std::vector<AbsenceEntry>{}));
  EXPECT_EQ(a->relations.state, DetailState::Unavailable);

  Fm27PlayerSave s = build_fm27_player();
  s.save.place_u64(s.player + 248, 0);
  FakeProcessApi api27;
  const game_identity::AttachedGame g27 = s.save.attach_fake(api27, kPid);
  auto b = load_player_profile(g27, s.player, 0);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->injuries.state, DetailState::Unavailable);
  EXPECT_EQ(b->absences.state, DetailState::Unavailable);
  EXPECT_TRUE(b->relations.has_entries());
}

TEST(DetailLists, Fm24NullHolderIsCheckedBySecondRead) {
  // An implausible holder word is "no injuries" only when a second read finds exactly 0.
  for (const bool cleared : {false, true}) {
    SaveBuilder fm24(build_named("FM24_STEAM"));
    Record record(1000);
    record.u64(248, 0x10);  // neither 0 nor plausible
    const std::uint64_t player = fm24.add_player(PlayerObject{record, false, {}, std::nullopt});
    FakeProcessApi api;
    const game_identity::AttachedGame game = fm24.attach_fake(api, kPid);
    int holder_reads = 0;
    api.process(kPid).before_read = [&](fixture::FakeProcess& p, std::uint64_t,
                                        std::uint64_t address, std::size_t) {
      if (address == player + 248 && ++holder_reads == 2 && cleared) p.put_u64(player + 248, 0);
    };
    auto p = load_player_profile(game, player, 0);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(holder_reads, 2);
    EXPECT_EQ(p->injuries.has_entries(), cleared);
    EXPECT_EQ(p->absences.has_entries(), cleared);
    EXPECT_TRUE(p->injuries.entries.empty());
  }
}

// Each case breaks one thing of the FM27 player; only the lists it names become unavailable.
struct ListFault {
  const char* what;
  void (*apply)(Fm27PlayerSave&);
  bool injuries, absences, relations, bonuses;  // still read
};

const ListFault kListFaults[] = {
    {"3001 days out",
     [](Fm27PlayerSave& s) { s.save.place_le<std::uint16_t>(s.injury + 40, 3001); }, false, true,
     true, true},
    {"more light days than days",
     [](Fm27PlayerSave& s) { s.save.place_le<std::uint16_t>(s.injury + 42, 22); }, false, true,
     true, true},
    {"injury on day 0",
     [](Fm27PlayerSave& s) { s.save.place_le<std::uint32_t>(s.injury + 32, 2027u << 16); }, false,
     true, true, true},
    {"injury name not UTF-8",
     [](Fm27PlayerSave& s) {
       const std::uint8_t bad[] = {0xC3, 0x28};
       s.save.place_u64(load_le<std::uint64_t>(s.save.peek(s.injury + 8, 8), 0).value() + 32,
                        s.save.add_raw_game_string(2, bad));
     },
     false, true, true, true},
    {"dangling injury pointer",
     [](Fm27PlayerSave& s) {
       const auto list = load_le<std::uint64_t>(s.save.peek(s.injury_holder, 8), 0).value();
       s.save.place_u64(list, 0x7000000000);
     },
     false, true, true, true},
    {"absence of year 1899",
     [](Fm27PlayerSave& s) { s.save.place_le<std::uint32_t>(s.absence + 16, (1899u << 16) | 5u); },
     true, false, true, true},
    {"absence vector end before begin",
     [](Fm27PlayerSave& s) {
       const auto begin = load_le<std::uint64_t>(s.save.peek(s.injury_holder + 24, 8), 0).value();
       s.save.place_u64(s.injury_holder + 32, begin - 8);
     },
     true, false, true, true},
    {"favourite club without a readable name",
     [](Fm27PlayerSave& s) { s.save.place_u64(s.favourite_club + 192, 0x7000000000); }, true, true,
     false, true},
    {"relation target implausible",
     [](Fm27PlayerSave& s) { s.save.place_u64(s.relations + 32, 0x10000); }, true, true, false,
     true},
    {"skipped relation's target does not matter",
     [](Fm27PlayerSave& s) { s.save.place_u64(s.relations + 16, 0); }, true, true, true, true},
    {"bonus vector capacity below its end",
     [](Fm27PlayerSave& s) { s.save.place_u64(s.contract + 104 + 16, s.bonuses + 8); }, true,
     true, true, false},
    {"null relations holder",
     [](Fm27PlayerSave& s) { s.save.place_u64(s.player + 768, 0); }, true, true, false, true},
};

TEST(DetailLists, EachListIsAllOrNothing) {
  for (const ListFault& f : kListFaults) {
    Fm27PlayerSave s = build_fm27_player();
    f.apply(s);
    FakeProcessApi api;
    const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
    auto p = load_player_profile(game, s.player, 0);
    ASSERT_TRUE(p) << f.what << ": " << p.error();
    EXPECT_EQ(p->injuries.has_entries(), f.injuries) << f.what;
    EXPECT_EQ(p->absences.has_entries(), f.absences) << f.what;
    EXPECT_EQ(p->relations.has_entries(), f.relations) << f.what;
    EXPECT_EQ(p->bonuses.has_entries(), f.bonuses) << f.what;
    // A list that fails keeps none of the elements read before the failure.
    if (!f.relations) {
      EXPECT_TRUE(p->relations.entries.empty()) << f.what;
    }
  }
}

TEST(DetailLists, BonusCapOf32) {
  for (const std::size_t count : {std::size_t{32}, std::size_t{33}}) {
    Fm27PlayerSave s = build_fm27_player();
    Bytes elements;
    for (std::size_t i = 0; i < count; ++i) {
      const Bytes e = bonus_element(static_cast<std::uint32_t>(i), 0, 33);
      elements.insert(elements.end(), e.begin(), e.end());
    }
    const auto array = s.save.add_elements(elements);
    s.save.place(s.contract + 104, Record(24).vector(0, array.begin, array.end, array.end));
    FakeProcessApi api;
    const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
    auto p = load_player_profile(game, s.player, 0);
    ASSERT_TRUE(p) << p.error();
    if (count == 32) {
      ASSERT_TRUE(p->bonuses.has_entries());
      EXPECT_EQ(p->bonuses.entries.size(), 32u);
      EXPECT_EQ(p->bonuses.entries.back().value, 31u);
      EXPECT_EQ(p->bonuses.entries.back().address, array.begin + 31 * 8);
    } else {
      EXPECT_EQ(p->bonuses.state, DetailState::Unavailable);
    }
  }
}

TEST(DetailLists, PlayerCoachRelationsHolderIsMovedInjuryHolderIsNot) {
  // 768 is past the insert offset (648): read at +248. 248 is before it: read in place.
  const Fm27PlayerSave s = build_fm27_player(/*player_coach=*/true);
  EXPECT_NE(load_le<std::uint64_t>(s.save.peek(s.player + 768 + 248, 8), 0).value(), 0u);
  EXPECT_EQ(load_le<std::uint64_t>(s.save.peek(s.player + 248, 8), 0).value(), s.injury_holder);
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto p = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(p->relations.has_entries());
  EXPECT_TRUE(p->injuries.has_entries());
}

TEST(LoadPlayerProfile, ArbitraryMemoryNeverBreaksTheLoader) {
  // A heap of random words, half of them pointers back into it (some to its end, some marked as
  // player-coach objects): every load returns a profile or a text, and what it returns holds.
  SaveBuilder save(build_named("FM27_STEAM"));
  constexpr std::size_t kWords = 8192;
  const std::uint64_t heap = save.allocate(kWords * 8);
  std::uint64_t state = 0x9E3779B97F4A7C15;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  Bytes words;
  for (std::size_t i = 0; i < kWords; ++i) {
    const std::uint64_t r = next();
    std::uint64_t w = r;
    switch (r % 6) {
      case 0: case 1: case 2: w = heap + (next() % (kWords * 8)); break;
      case 3: w = save.player_coach_class(); break;
      case 4: w = (next() % 4) << 16 | (2027u << 16); break;  // small numbers and dates
      default: break;
    }
    append_le(words, w);
  }
  save.place(heap, words);
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  for (std::size_t i = 0; i < 400; ++i) {
    const std::uint64_t address = heap + (next() % (kWords * 8));
    auto p = load_player_profile(game, address, i);
    if (!p) continue;
    EXPECT_EQ(p->record.size(), 992u);
    for (const InjuryEntry& e : p->injuries.entries) {
      EXPECT_LE(e.days, 3000);
      EXPECT_LE(e.light_days, e.days);
    }
    EXPECT_LE(p->injuries.entries.size(), 16u);
    EXPECT_LE(p->bonuses.entries.size(), 32u);
    EXPECT_LE(p->relations.entries.size(), 64u);
  }
}

// --- Game memory that changes while it is read ---------------------------------------------------

TEST(LoadPlayerProfile, InjuryFreedBetweenVectorAndObjectRead) {
  // The injury object is freed (its bytes change) after the vector was read: the object read sees
  // the change and the list is dropped whole, not half read.
  const Fm27PlayerSave s = build_fm27_player();
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto& fake = api.process(kPid);
  bool freed = false;
  fake.before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t address,
                         std::size_t) {
    if (address == s.injury && !freed) {
      freed = true;
      p.put_u16(s.injury + 40, 0xFFFF);  // days out: garbage of a freed block
    }
  };
  auto p = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(freed);
  EXPECT_EQ(p->injuries.state, DetailState::Unavailable);
  EXPECT_TRUE(p->absences.has_entries());
}

TEST(LoadPlayerProfile, ThirdReadFailing) {
  // The third read (the first name record's word) fails once: the name falls back to p_name.
  Fm27PlayerSave s = build_fm27_player();
  s.save.place_u64(s.player + 0x2C8, s.save.add_game_string("Rui Jorge Costa Silva"));
  FakeProcessApi api;
  const game_identity::AttachedGame game = s.save.attach_fake(api, kPid);
  auto& fake = api.process(kPid);
  const std::uint64_t start = fake.reads_served();
  std::uint64_t third = 0;
  fake.before_read = [&](fixture::FakeProcess& p, std::uint64_t nth, std::uint64_t address,
                         std::size_t) {
    if (nth == start + 3) {
      third = address;
      p.fail_reads_at(address, fixture::bad_address(), 1);
    }
  };
  auto p = load_player_profile(game, s.player, 0);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(third, load_le<std::uint64_t>(s.save.peek(s.player + 0x2D8, 8), 0));
  EXPECT_EQ(p->name, "Rui Silva");
  EXPECT_EQ(p->club_name, "Benfica");
}

}  // namespace
}  // namespace velquor::player
