// The save gate's view of a save: the probe of the three arrays, its plausibility bounds, the
// same-save and confirmed tests, the map comparison across a re-resolution and the wait notice.

#include "bridge/save_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/builds.hpp"
#include "address_map/layout_scan_cache.hpp"

namespace velquor::bridge {
namespace {

using fixture::SaveBuilder;

// The name has to be one of the recorded builds, because the lookup's pointer is dereferenced
// straight away.
const game_identity::RecordedBuild& fm27_steam() {
  return *game_identity::recorded_build_named("FM27_STEAM");
}

// Addresses 0x100 apart, so pointers(3, 0x320000000) gives 0x320000000, 0x320000100 and
// 0x320000200. Two lists with the same first address share their opening entries, which lets
// pointers(8, first) serve as the expected sample of a longer array.
std::vector<std::uint64_t> pointers(std::uint64_t count, std::uint64_t first) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(first + 0x100 * i);
  return out;
}

// A probe of a real save: the counts given, begins and sample plausible.
SaveProbe plausible_probe(std::uint64_t humans = 1'000, std::uint64_t staff = 1'000,
                          std::uint64_t clubs = 100) {
  // The default counts sit exactly on the lower bounds, so taking one away from a count is enough
  // to make the probe implausible.
  SaveProbe p;
  p.humans = {0x200000000, humans};
  p.staff = {0x210000000, staff};
  p.clubs = {0x220000000, clubs};
  // Eight entries, as many as a probe of a large array samples; the bound cases below index
  // entries 0 and 7.
  p.club_sample = pointers(8, 0x230000000);
  return p;
}

// Each case starts from a plausible probe and changes it in one respect, so a wrong verdict points
// at a single bound. Counts are tried on both sides of their limits, which are inclusive: 1,000 to
// 2,000,000 humans or staff and 100 to 200,000 clubs.
TEST(SaveProbeTest, PlausibleOnlyWithinEveryBound) {
  struct Case {
    const char* label;
    void (*change)(SaveProbe&);
    bool plausible;
  };
  // The address limits differ by kind. An array may begin at 0x10000 or at 0x7FFFFFFFFFFF, but a
  // sampled club pointer must lie strictly between those two values.
  const Case cases[] = {
      {"the smallest real save", [](SaveProbe&) {}, true},
      {"the largest real save",
       [](SaveProbe& p) { p = plausible_probe(2'000'000, 2'000'000, 200'000); }, true},
      {"999 humans", [](SaveProbe& p) { p.humans.count = 999; }, false},
      {"2,000,001 humans", [](SaveProbe& p) { p.humans.count = 2'000'001; }, false},
      {"999 staff", [](SaveProbe& p) { p.staff.count = 999; }, false},
      {"2,000,001 staff", [](SaveProbe& p) { p.staff.count = 2'000'001; }, false},
      {"99 clubs", [](SaveProbe& p) { p.clubs.count = 99; }, false},
      {"200,001 clubs", [](SaveProbe& p) { p.clubs.count = 200'001; }, false},
      {"a begin at 0x10000", [](SaveProbe& p) { p.staff.begin = 0x10000; }, true},
      {"a begin at 0x7FFFFFFFFFFF", [](SaveProbe& p) { p.clubs.begin = 0x7FFFFFFFFFFF; }, true},
      {"a begin at 0xFFFF", [](SaveProbe& p) { p.humans.begin = 0xFFFF; }, false},
      {"a begin at 0x800000000000", [](SaveProbe& p) { p.humans.begin = 0x800000000000; }, false},
      {"an empty club sample", [](SaveProbe& p) { p.club_sample.clear(); }, false},
      {"a sampled club at 0x10000", [](SaveProbe& p) { p.club_sample[7] = 0x10000; }, false},
      {"a sampled club at 0x10001", [](SaveProbe& p) { p.club_sample[7] = 0x10001; }, true},
      {"a sampled club at 0x7FFFFFFFFFFF", [](SaveProbe& p) { p.club_sample[0] = 0x7FFFFFFFFFFF; },
       false},
      {"an unreadable save", [](SaveProbe& p) { p = SaveProbe{}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Built anew for every case, so one case's change cannot reach the next.
    SaveProbe p = plausible_probe();
    c.change(p);
    EXPECT_EQ(is_plausible(p), c.plausible);
  }
}

// The comparison takes in both the pointers and the length of the sample: one pointer moved by 8
// bytes, or seven entries against eight, already means another save.
TEST(SaveProbeTest, TheSameSaveIsTheSameClubSample) {
  const SaveProbe a = plausible_probe();
  SaveProbe grown = plausible_probe(1'500, 1'200, 100);
  EXPECT_TRUE(shows_same_save(a, grown));  // counts play no part
  SaveProbe replaced = a;
  replaced.club_sample[3] += 8;
  EXPECT_FALSE(shows_same_save(a, replaced));
  SaveProbe shorter = a;
  shorter.club_sample.pop_back();
  EXPECT_FALSE(shows_same_save(a, shorter));
}

// Probes run against a fake process. A test first lays out its arrays in save_, then calls
// attach(), and only afterwards reaches into process 4242 to make reads fail or change memory.
class ProbeOnFake : public ::testing::Test {
 protected:
  ProbeOnFake() : save_(fm27_steam()) {}

  game_identity::AttachedGame attach() { return save_.attach_fake(api_); }

  SaveBuilder save_;
  fixture::FakeProcessApi api_;
};

TEST_F(ProbeOnFake, ReadsTheArraysAndTheFirstEightClubPointers) {
  const auto humans = save_.set_humans(pointers(1'200, 0x300000000));
  const auto staff = save_.set_staff(pointers(1'000, 0x310000000));
  const auto clubs = save_.set_clubs(pointers(150, 0x320000000));
  const game_identity::AttachedGame game = attach();
  const SaveProbe p = probe_save(game);
  EXPECT_EQ(p.humans, (ArraySnapshot{humans.begin, 1'200}));
  EXPECT_EQ(p.staff, (ArraySnapshot{staff.begin, 1'000}));
  EXPECT_EQ(p.clubs, (ArraySnapshot{clubs.begin, 150}));
  // Only the first eight of the 150 club pointers are sampled, while the count still reports them
  // all.
  EXPECT_EQ(p.club_sample, pointers(8, 0x320000000));
  EXPECT_EQ(p.counts(), (SaveCounts{1'200, 1'000, 150}));
  EXPECT_TRUE(is_plausible(p));
  EXPECT_TRUE(save_confirmed(game, p));
  // With no accepted probe there is nothing to compare against, so even a plausible live save is
  // not confirmed.
  EXPECT_FALSE(save_confirmed(game, std::nullopt));
}

TEST_F(ProbeOnFake, SamplesNoMoreClubsThanTheArrayHolds) {
  save_.set_clubs(pointers(3, 0x320000000));
  const SaveProbe p = probe_save(attach());
  EXPECT_EQ(p.club_sample, pointers(3, 0x320000000));
  EXPECT_EQ(p.clubs.count, 3u);
  // Three clubs fall below the minimum of 100, and this test sets no humans or staff either.
  EXPECT_FALSE(is_plausible(p));
}

TEST_F(ProbeOnFake, UnreadablePartsStayEmpty) {
  save_.set_humans(pointers(1'000, 0x300000000));
  save_.set_staff(pointers(1'000, 0x310000000));
  const auto clubs = save_.set_clubs(pointers(100, 0x320000000));
  // The staff words hold no array; the club pointers cannot be read.
  const auto& map = save_.addresses();
  // Zero for both begin and end stands for an array that does not exist, and the probe reports it
  // as a default snapshot.
  save_.set_array_words(map.rva_staff_data, map.rva_staff_end, 0, 0);
  game_identity::AttachedGame game = attach();
  // Pointers are 8 bytes wide, so offset 16 is the third club, inside the sampled range. The two
  // readable pointers before it are not kept: the sample comes back empty, while the count of 100
  // survives because it does not depend on reading the elements.
  api_.process(4242).fail_reads_at(clubs.begin + 16);
  const SaveProbe p = probe_save(game);
  EXPECT_EQ(p.staff, ArraySnapshot{});
  EXPECT_EQ(p.clubs.count, 100u);
  EXPECT_TRUE(p.club_sample.empty());
  EXPECT_FALSE(is_plausible(p));
}

TEST_F(ProbeOnFake, AReplacedSaveIsNoLongerConfirmed) {
  save_.set_humans(pointers(1'000, 0x300000000));
  save_.set_staff(pointers(1'000, 0x310000000));
  const auto clubs = save_.set_clubs(pointers(100, 0x320000000));
  const game_identity::AttachedGame game = attach();
  const SaveProbe accepted = probe_save(game);
  // Only the first club pointer changes; the array's begin and count stay as accepted. The refusal
  // therefore shows that confirmation reads the live sample again instead of relying on the array
  // bounds.
  api_.process(4242).put_u64(clubs.begin, 0x330000000);
  EXPECT_FALSE(save_confirmed(game, accepted));
}

// Two builds have the same map only if recognition, addresses, store and recorded build all agree.
// Each copy below departs from the recorded one in a single member, so every comparison isolates
// one of them.
TEST(SameMap, TheRecognitionCountsHereThoughGameBuildEqualityIgnoresIt) {
  const game_identity::GameBuild recorded = game_identity::game_build_of(fm27_steam());
  game_identity::GameBuild detected = recorded;
  detected.recognition =
      game_identity::BuildRecognition::detected(game_identity::DetectionQuality::Complete);
  // Plain equality still holds here, so it cannot replace same_map where a change of recognition
  // matters.
  EXPECT_TRUE(recorded == detected);
  EXPECT_FALSE(same_map(recorded, detected));
  EXPECT_TRUE(same_map(recorded, recorded));
  game_identity::GameBuild moved = recorded;
  moved.addresses.rva_current_date += 8;
  EXPECT_FALSE(same_map(recorded, moved));
  game_identity::GameBuild other_store = recorded;
  other_store.store = game_identity::Storefront::Epic;
  EXPECT_FALSE(same_map(recorded, other_store));
  game_identity::GameBuild other_build = recorded;
  other_build.recorded = game_identity::recorded_build_named("FM27_GAMEPASS");
  EXPECT_FALSE(same_map(recorded, other_build));
}

// The notice is assembled from a fixed head and tail with an optional sentence about the scan
// between them. Candidates appear in their stored order, and the hash is padded to sixteen
// hexadecimal digits, so 0xAB ends a run of fourteen zeros.
TEST(SaveWaitNotice, NamesTheReleaseTheCandidatesTheScanAndTheModuleHash) {
  game_identity::AttachedGame game;
  game.release = game_identity::GameRelease::Fm27;
  game.store = game_identity::Storefront::GamePass;
  game.candidates = {"FM27_GAMEPASS_27_1", "FM27_GAMEPASS", "FM27_STEAM"};
  game.module_fingerprint = 0xAB;
  const std::string tail =
      " If a save is already loaded in FM, this FM27 Game Pass build (module hash "
      "0x00000000000000AB) keeps its data at addresses this editor version cannot find; please "
      "report it with game-detection.log.";
  const std::string head =
      "No save found after 20 s at any known FM27 address set (FM27_GAMEPASS_27_1, FM27_GAMEPASS, "
      "FM27_STEAM).";
  EXPECT_EQ(save_wait_notice(game), head + tail);

  game.scan_cache.emplace();
  // A failed scan puts its own error text in the parentheses.
  game.scan_cache->outcome = fail("no humans array");
  EXPECT_EQ(save_wait_notice(game),
            head + " Scanning the module did not find them either (no humans array)." + tail);

  // A scan that did yield addresses gets a different sentence, since the wait shows that those did
  // not lead to a save either.
  game.scan_cache->outcome = game_identity::ModuleAddresses{};
  EXPECT_EQ(save_wait_notice(game),
            head + " Addresses found by scanning do not show a save either." + tail);

  // Neither a fingerprint nor a scan cache is set, so the hash reads as unavailable and the scan
  // sentence is left out altogether.
  game_identity::AttachedGame unhashed;
  unhashed.release = game_identity::GameRelease::Fm24;
  unhashed.store = game_identity::Storefront::Epic;
  unhashed.candidates = {"FM24_EPIC", "FM24_STEAM"};
  EXPECT_EQ(save_wait_notice(unhashed),
            "No save found after 20 s at any known FM24 address set (FM24_EPIC, FM24_STEAM). If a "
            "save is already loaded in FM, this FM24 Epic build (module hash unavailable) keeps "
            "its data at addresses this editor version cannot find; please report it with "
            "game-detection.log.");
}

}  // namespace
}  // namespace velquor::bridge
