#include "game_identity/builds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velquor::game_identity {
namespace {

std::vector<std::string> names(const std::vector<const RecordedBuild*>& builds) {
  std::vector<std::string> out;
  for (const RecordedBuild* b : builds) out.emplace_back(b->name);
  return out;
}

TEST(RecordedBuilds, TableAsRecorded) {
  const auto builds = known_builds();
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
  EXPECT_EQ(builds[0].addresses, builds[1].addresses);
  EXPECT_EQ(builds[1].module_fingerprint, 0x8fa113db9dcd8883u);
  EXPECT_EQ(builds[0].schema, &fields::fm24_schema());
  EXPECT_EQ(builds[2].schema, &fields::fm26_schema());
  EXPECT_EQ(builds[4].schema, &fields::fm27_schema());
}

TEST(RecordedBuilds, ArrayDistancesTheScanReliesOn) {
  for (const RecordedBuild& b : known_builds()) {
    const ModuleAddresses& a = b.addresses;
    EXPECT_EQ(a.rva_humans_end, a.rva_humans_data + 8) << b.name;
    EXPECT_EQ(a.rva_staff_end, a.rva_staff_data + 8) << b.name;
    EXPECT_EQ(a.rva_clubs_end, a.rva_clubs_data + 8) << b.name;
    const bool fm24 = b.game == GameRelease::Fm24;
    EXPECT_EQ(a.rva_staff_data - a.rva_humans_data, fm24 ? 0x18u : 0x48u) << b.name;
    EXPECT_EQ(a.rva_clubs_data - a.rva_humans_data, fm24 ? 0x188u : 0x1b8u) << b.name;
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
  EXPECT_TRUE(epic24->recognition.is_recorded());
}

TEST(RecordedBuilds, EqualityIgnoresRecognition) {
  GameBuild a = game_build_of(known_builds()[3]);
  GameBuild b = a;
  b.recognition = BuildRecognition::detected(DetectionQuality::Partial);
  EXPECT_EQ(a, b);
  b.store = Storefront::Epic;
  EXPECT_NE(a, b);
  b = a;
  b.addresses.rva_current_date = 0;
  EXPECT_NE(a, b);
}

TEST(RecordedBuilds, DiagnosticForms) {
  EXPECT_EQ(map_status_debug(MapStatus::failed("line one\nsaid \"no\"\\")),
            "Failed(\"line one\\nsaid \\\"no\\\"\\\\\")");
  EXPECT_EQ(map_status_debug(MapStatus::pinned()), "Pinned");
  EXPECT_EQ(map_status_debug(MapStatus::awaiting_save()), "AwaitingSave");
  EXPECT_EQ(debug_text("a\tb\x01"), "\"a\\tb\\u{1}\"");
  // C1 controls and DEL are escaped like C0 ones; other characters and bytes that are not UTF-8
  // pass through.
  EXPECT_EQ(debug_text("\xC2\x80x\xC2\x9F\xC2\xA0\x7F\xFF\xC3\xA9"),
            "\"\\u{80}x\\u{9f}\xC2\xA0\\u{7f}\xFF\xC3\xA9\"");
  EXPECT_EQ(build_recognition_debug(BuildRecognition::detected(DetectionQuality::Complete)),
            "Detected(Complete)");
  EXPECT_EQ(build_recognition_debug(BuildRecognition::recorded()), "Recorded");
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
