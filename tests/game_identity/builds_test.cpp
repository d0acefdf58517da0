/*
 * Checks the table of recorded game builds against values typed in a second time, then what is
 * built on that table: the order of candidates for a release and store, the build chosen for them,
 * equality and the debug texts. The tests index the table by position, so adding or moving a build
 * means changing the indexes and expected rows here too. Entries 0 and 1 are the FM24 builds, 2 is
 * FM26 and 3 to 5 are FM27. The tests share nothing but the table, which they only read.
 */
#include "game_identity/builds.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace velquor::game_identity {
namespace {

// Copies the names into owned strings, so that lists of builds compare by text and a failed check
// prints names rather than pointers. Each pointer is dereferenced, so none may be null.
std::vector<std::string> names(const std::vector<const RecordedBuild*>& builds) {
  std::vector<std::string> out;
  for (const RecordedBuild* b : builds) out.emplace_back(b->name);
  return out;
}

TEST(RecordedBuilds, TableAsRecorded) {
  const auto builds = known_builds();
  // Fatal, so that the fixed indexes below cannot reach past the end of a shorter table.
  ASSERT_EQ(builds.size(), 6u);
  EXPECT_EQ(names({&builds[0], &builds[1], &builds[2], &builds[3], &builds[4], &builds[5]}),
            (std::vector<std::string>{"FM24_STEAM", "FM24_EPIC", "FM26_STEAM", "FM27_STEAM",
                                      "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"}));
  const RecordedBuild& gp = builds[5];
  EXPECT_EQ(gp.module_fingerprint, 0xaad1d2d3ad518f23u);
  EXPECT_EQ(gp.addresses.rva_humans_data, 0x53b7de0u);
  EXPECT_EQ(gp.addresses.rva_clubs_end, 0x53b7fa0u);
  EXPECT_EQ(gp.addresses.rva_stadium_base, 0x53b7d60u);
  EXPECT_EQ(gp.addresses.rva_current_date, 0x53597c8u);
  EXPECT_EQ(gp.addresses.human_manager_vtable_rva, 0x4a072bcu);
  EXPECT_EQ(builds[3].module_fingerprint, 0u);
  EXPECT_EQ(builds[3].addresses.player_coach_vtable_rva, 0x4f75a08u);
  EXPECT_EQ(builds[4].addresses.full_finance_vtable_rva, 0x4a707b8u);
  EXPECT_EQ(builds[2].addresses.rva_current_date, 0u);
  EXPECT_EQ(builds[2].module_fingerprint, 0x30394afec086e3dcu);
  // Both FM24 builds have the same offsets; only name, store and fingerprint tell the two rows
  // apart.
  EXPECT_EQ(builds[0].addresses, builds[1].addresses);
  EXPECT_EQ(builds[1].module_fingerprint, 0x8fa113db9dcd8883u);
  // Schemas are compared by address, so fm24_schema() has to return the same object on each call.
  EXPECT_EQ(builds[0].schema, &fields::fm24_schema());
  EXPECT_EQ(builds[2].schema, &fields::fm26_schema());
  EXPECT_EQ(builds[4].schema, &fields::fm27_schema());
}

// Every offset and fingerprint of the six builds, typed in from the recorded table: one mistyped
// digit in the editor's table sends every read of that build to the wrong place.
TEST(RecordedBuilds, EveryOffsetAndFingerprintAsRecorded) {
  // One expected table row. The braces below fill ModuleAddresses by position, so its field order
  // matters: the seventh number is rva_stadium_base (0 in both FM24 rows) and the eighth is
  // rva_current_date.
  struct Row {
    const char* name;
    GameRelease game;
    Storefront store;
    std::uint64_t fingerprint;
    const fields::ReleaseSchema* schema;
    ModuleAddresses addresses;
  };
  const Row rows[] = {
      {"FM24_STEAM", GameRelease::Fm24, Storefront::Steam, 0xfb39952a20287907,
       &fields::fm24_schema(),
       {0x642edd0, 0x642edd8, 0x642ede8, 0x642edf0, 0x642ef58, 0x642ef60, 0, 0x631d5bc, 0, 0, 0}},
      {"FM24_EPIC", GameRelease::Fm24, Storefront::Epic, 0x8fa113db9dcd8883,
       &fields::fm24_schema(),
       {0x642edd0, 0x642edd8, 0x642ede8, 0x642edf0, 0x642ef58, 0x642ef60, 0, 0x631d5bc, 0, 0, 0}},
      {"FM26_STEAM", GameRelease::Fm26, Storefront::Steam, 0x30394afec086e3dc,
       &fields::fm26_schema(),
       {0x4e49678, 0x4e49680, 0x4e496c0, 0x4e496c8, 0x4e49830, 0x4e49838, 0x4e495f8, 0, 0, 0, 0}},
      {"FM27_STEAM", GameRelease::Fm27, Storefront::Steam, 0, &fields::fm27_schema(),
       {0x57037d0, 0x57037d8, 0x5703818, 0x5703820, 0x5703988, 0x5703990, 0x5703750, 0x56ad378,
        0x4cf0cc8, 0x4f75a08, 0x4cc086c}},
      {"FM27_GAMEPASS_27_1", GameRelease::Fm27, Storefront::GamePass, 0x136c8a4d64a335fd,
       &fields::fm27_schema(),
       {0x53fae88, 0x53fae90, 0x53faed0, 0x53faed8, 0x53fb040, 0x53fb048, 0x53fae08, 0x539dd10,
        0x4a707b8, 0x4c9ecb8, 0x4a471cc}},
      {"FM27_GAMEPASS", GameRelease::Fm27, Storefront::GamePass, 0xaad1d2d3ad518f23,
       &fields::fm27_schema(),
       {0x53b7de0, 0x53b7de8, 0x53b7e28, 0x53b7e30, 0x53b7f98, 0x53b7fa0, 0x53b7d60, 0x53597c8,
        0x4a2f9e8, 0x4c5fe88, 0x4a072bc}},
  };
  const auto builds = known_builds();
  ASSERT_EQ(builds.size(), std::size(rows));
  for (std::size_t i = 0; i < builds.size(); ++i) {
    const Row& want = rows[i];
    const RecordedBuild& got = builds[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.game, want.game);
    EXPECT_EQ(got.store, want.store);
    EXPECT_EQ(got.module_fingerprint, want.fingerprint);
    EXPECT_EQ(got.schema, want.schema);
    // The offsets are compared one by one, although the whole struct can be compared, so that a
    // failure names the offset that differs.
    const ModuleAddresses& a = got.addresses;
    const ModuleAddresses& w = want.addresses;
    EXPECT_EQ(a.rva_humans_data, w.rva_humans_data);
    EXPECT_EQ(a.rva_humans_end, w.rva_humans_end);
    EXPECT_EQ(a.rva_staff_data, w.rva_staff_data);
    EXPECT_EQ(a.rva_staff_end, w.rva_staff_end);
    EXPECT_EQ(a.rva_clubs_data, w.rva_clubs_data);
    EXPECT_EQ(a.rva_clubs_end, w.rva_clubs_end);
    EXPECT_EQ(a.rva_stadium_base, w.rva_stadium_base);
    EXPECT_EQ(a.rva_current_date, w.rva_current_date);
    EXPECT_EQ(a.full_finance_vtable_rva, w.full_finance_vtable_rva);
    EXPECT_EQ(a.player_coach_vtable_rva, w.player_coach_vtable_rva);
    EXPECT_EQ(a.human_manager_vtable_rva, w.human_manager_vtable_rva);
  }
}

TEST(RecordedBuilds, ArrayDistancesTheScanReliesOn) {
  for (const RecordedBuild& b : known_builds()) {
    const ModuleAddresses& a = b.addresses;
    EXPECT_EQ(a.rva_humans_end, a.rva_humans_data + 8) << b.name;
    EXPECT_EQ(a.rva_staff_end, a.rva_staff_data + 8) << b.name;
    EXPECT_EQ(a.rva_clubs_end, a.rva_clubs_data + 8) << b.name;
    // FM27_GAMEPASS has staff at 0x53b7e28 and clubs at 0x53b7f98, which is 0x48 and 0x1b8 past
    // humans at 0x53b7de0. In the FM24 rows the same distances are 0x18 and 0x188.
    const bool fm24 = b.game == GameRelease::Fm24;
    EXPECT_EQ(a.rva_staff_data - a.rva_humans_data, fm24 ? 0x18u : 0x48u) << b.name;
    EXPECT_EQ(a.rva_clubs_data - a.rva_humans_data, fm24 ? 0x188u : 0x1b8u) << b.name;
    // The FM24 rows hold 0 for rva_stadium_base, so the subtraction would give the whole humans
    // offset instead of a distance.
    if (!fm24) {
      EXPECT_EQ(a.rva_humans_data - a.rva_stadium_base, 0x80u) << b.name;
    }
  }
}

TEST(RecordedBuilds, CandidateOrder) {
  using R = GameRelease;
  using S = Storefront;
  struct Case {
    R release;
    S store;
    std::vector<std::string> expected;
  };
  // Only builds of the asked release are candidates. Those of the asked store come first and the
  // rest follow, each group in table order: FM27 on Game Pass gives entries 4 and 5, then 3. With
  // no build for the store, as for FM27 on Epic, plain table order remains.
  const std::vector<Case> cases{
      {R::Fm24, S::Steam, {"FM24_STEAM", "FM24_EPIC"}},
      {R::Fm24, S::GamePass, {"FM24_STEAM", "FM24_EPIC"}},
      {R::Fm24, S::Epic, {"FM24_EPIC", "FM24_STEAM"}},
      {R::Fm26, S::Epic, {"FM26_STEAM"}},
      {R::Fm26, S::GamePass, {"FM26_STEAM"}},
      {R::Fm27, S::Steam, {"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"}},
      {R::Fm27, S::Epic, {"FM27_STEAM", "FM27_GAMEPASS_27_1", "FM27_GAMEPASS"}},
      {R::Fm27, S::GamePass, {"FM27_GAMEPASS_27_1", "FM27_GAMEPASS", "FM27_STEAM"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(recorded_builds_for(c.release, c.store)), c.expected)
        << release_label(c.release) << " " << store_label(c.store);
  }
}

TEST(RecordedBuilds, DetectedBuild) {
  // No FM27 build is recorded for Epic, so the first candidate, FM27_STEAM, is used, while the
  // result keeps Epic as its store and in its display name.
  const auto epic27 = detected_build_for(GameRelease::Fm27, Storefront::Epic);
  ASSERT_TRUE(epic27);
  EXPECT_EQ(epic27->recorded->name, "FM27_STEAM");
  EXPECT_EQ(epic27->store, Storefront::Epic);
  EXPECT_EQ(epic27->recognition, BuildRecognition::detected(DetectionQuality::MatchesRecorded));
  EXPECT_EQ(display_name(*epic27), "FM27 Epic");

  const auto gp24 = detected_build_for(GameRelease::Fm24, Storefront::GamePass);
  ASSERT_TRUE(gp24);
  EXPECT_EQ(gp24->recorded->name, "FM24_STEAM");
  EXPECT_EQ(display_name(*gp24), "FM24 Game Pass");

  const auto epic24 = detected_build_for(GameRelease::Fm24, Storefront::Epic);
  ASSERT_TRUE(epic24);
  EXPECT_EQ(epic24->recorded->name, "FM24_EPIC");
  // Epic has an FM24 row of its own, so this build counts as recorded.
  EXPECT_TRUE(epic24->recognition.is_recorded());
}

TEST(RecordedBuilds, EqualityIgnoresRecognition) {
  // Entry 3 has a non-zero rva_current_date, so setting it to 0 below is a real change. Entry 2
  // already holds 0 and would still compare equal.
  GameBuild a = game_build_of(known_builds()[3]);
  GameBuild b = a;
  b.recognition = BuildRecognition::detected(DetectionQuality::Partial);
  EXPECT_EQ(a, b);
  b.store = Storefront::Epic;
  EXPECT_NE(a, b);
  // Undoes the store change, so that the date offset alone makes the two builds differ.
  b = a;
  b.addresses.rva_current_date = 0;
  EXPECT_NE(a, b);
}

TEST(RecordedBuilds, DiagnosticForms) {
  EXPECT_EQ(map_status_debug(MapStatus::failed("line one\nsaid \"no\"\\")),
            "Failed(\"line one\\nsaid \\\"no\\\"\\\\\")");
  EXPECT_EQ(map_status_debug(MapStatus::pinned()), "Pinned");
  EXPECT_EQ(map_status_debug(MapStatus::awaiting_save()), "AwaitingSave");
  // A control character without a short escape is written as its hex value with no leading zeros.
  EXPECT_EQ(debug_text("a\tb\x01"), "\"a\\tb\\u{1}\"");
  // C1 controls and DEL are escaped like C0 ones; other characters and bytes that are not UTF-8
  // pass through.
  EXPECT_EQ(debug_text("\xC2\x80x\xC2\x9F\xC2\xA0\x7F\xFF\xC3\xA9"),
            "\"\\u{80}x\\u{9f}\xC2\xA0\\u{7f}\xFF\xC3\xA9\"");
  EXPECT_EQ(build_recognition_debug(BuildRecognition::detected(DetectionQuality::Complete)),
            "Detected(Complete)");
  EXPECT_EQ(build_recognition_debug(BuildRecognition::recorded()), "Recorded");
  // Offsets are printed in decimal, so rva_humans_data 0x4e49678 appears as 82089592, and offsets
  // of 0 are printed too.
  const GameBuild fm26 = game_build_of(known_builds()[2]);
  EXPECT_EQ(game_build_debug(fm26),
            "GameBuild { display_name: \"FM26\", recognition: Recorded, addresses: "
            "ModuleAddresses { rva_humans_data: 82089592, rva_humans_end: 82089600, "
            "rva_staff_data: 82089664, rva_staff_end: 82089672, rva_clubs_data: 82090032, "
            "rva_clubs_end: 82090040, rva_stadium_base: 82089464, rva_current_date: 0, "
            "full_finance_vtable_rva: 0, player_coach_vtable_rva: 0, "
            "human_manager_vtable_rva: 0 } }");
}

}  // namespace
}  // namespace velquor::game_identity
