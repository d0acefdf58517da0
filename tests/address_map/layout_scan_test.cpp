// The layout scan on saves of patched builds in the in-memory fake: the map it finds, its notes,
// the order in which it prefers candidates, and the texts it fails with.

#include "address_map/layout_scan.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/staff_club_builder.hpp"
#include "address_map/scan_save.hpp"

namespace velquor::address_map {
namespace {

using fixture::FakeProcessApi;
using fixture::scan::ScanSave;
using fixture::scan::ScanSaveSpec;
using game_identity::GameRelease;
using Strings = std::vector<std::string>;

// A second array of players, laid out beside the save's own: `count` players, the first the
// save's own humans, the rest new.
std::vector<std::uint64_t> more_players(ScanSave& save, std::uint64_t count) {
  // New records go into the save's own builder, so they share the fake memory the scan reads. The
  // helpers below therefore change the save passed in, not a copy.
  fixture::SaveBuilder& b = *save.builder;
  const auto p = fixture::scan::player_offsets(b.build().release());
  std::vector<std::uint64_t> out(save.human_objects.begin(), save.human_objects.end());
  // One name record serves as first and last name of each new player, which is enough for the name
  // pointers to lead somewhere valid.
  const std::uint64_t first = b.add_name_record("Bia");
  // Counting starts at the number of copied humans, so ids do not repeat among the new players:
  // with 1000 humans and a count of 1200 they run from 51000 to 51199.
  for (std::uint64_t i = out.size(); i < count; ++i) {
    fixture::Record r(p.record_size);
    // The first word is the class pointer, an address inside the module. The scan's prefilter and
    // its class census both work on such pointers.
    r.u64(0, b.module_base() + fixture::scan::kPlainPlayerClassRva)
        .u32(p.uid, static_cast<std::uint32_t>(50'000 + i))
        .u32(p.dob, (1999u << 16) | 7u)
        .u16(p.ca, 90)
        .u16(p.pa, 140)
        .ptr(p.first_name, first)
        .ptr(p.last_name, first);
    out.push_back(b.add_player(fixture::PlayerObject{r, false, {}, std::nullopt}));
  }
  // This only has an effect when the count is smaller than the save's own number; otherwise the
  // loop has already filled the vector to the exact size.
  out.resize(count);
  return out;
}

// A second array of staff: the save's own staff members, then new ones.
std::vector<std::uint64_t> more_staff(ScanSave& save, std::uint64_t count) {
  fixture::SaveBuilder& b = *save.builder;
  std::vector<std::uint64_t> out(save.staff_objects.begin(), save.staff_objects.end());
  const fixture::StaffLayout layout = fixture::fm27_staff_layout();
  // If the save already has enough staff, nothing is added. For a save of 1500 and a count of
  // 1200, the loop is skipped and the resize below keeps the first 1200.
  for (std::uint64_t j = out.size(); j < count; ++j) {
    fixture::StaffSpec s;
    s.record = fixture::Record(layout.record_size)
                   .u32(fixture::scan::staff_id_offset(GameRelease::Fm27),
                        static_cast<std::uint32_t>(700'000 + j));
    s.first_name = "Eva";
    s.last_name = "Lima";
    out.push_back(fixture::add_staff(b, layout, s).record);
  }
  out.resize(count);
  return out;
}

// The begin and end words of a heap array at a module offset inside the save's data section.
void put_array_at(ScanSave& save, std::uint64_t rva, const std::vector<std::uint64_t>& pointers) {
  // The two words sit 8 bytes apart because the scan recognises an array by adjacent begin and end
  // words. Nothing else in the module is touched, so staff and clubs words at the usual distances
  // have to be set separately.
  const fixture::ArraySpan array = save.builder->add_pointer_array(pointers);
  save.builder->set_array_words(rva, rva + 8, array.begin, array.end);
}

// The build is kept from both sides of the scan so that tests can tell whether it was put back.
// The recognition is kept as a value of its own and compared separately.
struct Scanned {
  Result<LayoutScanResult> result;
  game_identity::GameBuild before;
  game_identity::GameBuild after;
  game_identity::BuildRecognition recognition_before;
  game_identity::BuildRecognition recognition_after;
};

Scanned scan_of(const ScanSave& save,
                const std::function<void(fixture::FakeProcess&)>& damage = {}) {
  FakeProcessApi api;
  game_identity::AttachedGame game = fixture::scan::attach_fake_scan(api, save);
  // Damage comes after attaching, so attaching sees an intact process and a failure such as the
  // missing DOS signature arises in the scan itself.
  if (damage) damage(api.process(4242));
  const game_identity::GameBuild before = game.build;
  // Braced initialisers are evaluated from left to right, so the scan has finished before
  // game.build is read for the "after" fields. Moving the scan call behind them would make the
  // comparison meaningless.
  Scanned out{scan_layout(game), before, game.build, before.recognition, game.build.recognition};
  return out;
}

// The complete list of notes in the order the scan makes them, with only the final date note left
// to the caller. The numbers hang together: 980 plain and 20 player-coach samples make 1000, 115
// full and 5 other finance objects make the 120 clubs, and 0x14F0 - 0x1020 is the 0x4D0 in the
// finance note. The clubs array is not tried as players, since its 120 entries are below the 1000
// that players need.
Strings fm27_notes(std::string_view date_note) {
  return {
      "writable sections: 3 pointer pairs, 3 passed the vtable prefilter, 0 unreadable pages",
      // One player-coach and the human manager sampled in the plain layout fail.
      "players gp+0x200000: 63/64 valid, 1000 entries (pass)",
      "staff gp+0x200048: 63/64 valid, 1000 entries (pass)",
      "clubs gp+0x2001B8: 64/64 valid, 120 entries (pass)",
      "players gp+0x200048: 0/64 valid, 1000 entries (fail)",
      "cluster (FM27_STEAM): players gp+0x200000, staff gp+0x200048, clubs gp+0x2001B8",
      "stadium derived, unchecked: gp+0x1FFF80",
      "player-coach census: 2 classes across 1000 sampled objects with module vtables",
      "player-coach gp+0x1040: 980 samples, dominant or fewer than two",
      "player-coach gp+0x210008: 20/20 valid shifted, 0/20 unshifted",
      "player-coach class: gp+0x210008",
      "human-manager census: 2 classes across 1000 sampled objects with module vtables",
      "human-manager gp+0x1010: 999/999 valid unshifted, exceeds limit",
      "human-manager gp+0x210010: 1/1 valid shifted, 0/1 unshifted",
      "human-manager class: gp+0x210010",
      "finance census: 2 classes, 6 mapped money fields",
      "finance gp+0x1020: 0/5 clubs with plausible money fields",
      "finance gp+0x14F0: 115/115 clubs with plausible money fields",
      "finance: another sampled class 0x4D0 below full class: true",
      "finance class: gp+0x14F0",
      std::string(date_note),
  };
}

// Each release gets a save whose arrays lie away from the recorded addresses but at the recorded
// distances from each other, for example staff at +0x18 and clubs at +0x188 from humans for FM24.
// Notes are compared as a whole list, so their order and number count as well. The FM24 and FM26
// lists hold no class census, and the scan still reports nothing missing for them.
TEST(LayoutScan, FindsThePatchedMapOfEachRelease) {
  struct Case {
    GameRelease release;
    Strings notes;
  };
  const Case cases[] = {
      {GameRelease::Fm24,
       {
           "writable sections: 3 pointer pairs, 3 passed the vtable prefilter, 0 unreadable pages",
           "players gp+0x180000: 64/64 valid, 1000 entries (pass)",
           "staff gp+0x180018: 64/64 valid, 1000 entries (pass)",
           "clubs gp+0x180188: 64/64 valid, 120 entries (pass)",
           "players gp+0x180018: 0/64 valid, 1000 entries (fail)",
           "cluster (FM24_STEAM): players gp+0x180000, staff gp+0x180018, clubs gp+0x180188",
           "stadium not derived from recorded offsets",
           // Both 2024 builds give the same window.
           "current date: gp+0x6E7EC, unique across 1 windows",
       }},
      {GameRelease::Fm26,
       {
           "writable sections: 3 pointer pairs, 3 passed the vtable prefilter, 0 unreadable pages",
           "players gp+0x200000: 64/64 valid, 1000 entries (pass)",
           "staff gp+0x200048: 64/64 valid, 1000 entries (pass)",
           "clubs gp+0x2001B8: 64/64 valid, 120 entries (pass)",
           "players gp+0x200048: 0/64 valid, 1000 entries (fail)",
           "cluster (FM26_STEAM): players gp+0x200000, staff gp+0x200048, clubs gp+0x2001B8",
           "stadium derived, unchecked: gp+0x1FFF80",
           "current date not found: no recorded date window in module (0 matches across 0 "
           "windows)",
       }},
      // Three overlapping windows hold the one date word.
      {GameRelease::Fm27, fm27_notes("current date: gp+0x1A9BA8, unique across 3 windows")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game_identity::release_label(c.release));
    const ScanSave save = fixture::scan::build_scan_save(fixture::scan::patched_spec(c.release));
    const Scanned scanned = scan_of(save);
    // ASSERT leaves the whole test at the first release that fails, which also keeps the lines
    // below from dereferencing an error.
    ASSERT_TRUE(scanned.result.has_value()) << scanned.result.error();
    EXPECT_EQ(scanned.result->addresses, save.builder->addresses());
    EXPECT_EQ(scanned.result->notes, c.notes);
    EXPECT_TRUE(scanned.result->missing.empty());
    // The scan leaves the attached game's build as it found it.
    EXPECT_EQ(scanned.after, scanned.before);
    // Checked in addition to the build, because the recognition is what tells a recorded map from
    // a scanned one.
    EXPECT_EQ(scanned.recognition_after, scanned.recognition_before);
  }
}

// The cases follow the scan's stages: PE sections, players, staff, clubs. Each one breaks a single
// stage while the earlier ones still pass, so the error text shows which stage gave up.
TEST(LayoutScan, FailsWithOneTextAndRestoresTheBuild) {
  struct Case {
    std::string name;
    std::function<void(ScanSaveSpec&)> spec;
    std::function<void(fixture::FakeProcess&)> damage;
    std::string expected;
  };
  const Case cases[] = {
      {"no DOS signature",
       {},
       [](fixture::FakeProcess& p) { p.put_u8(fixture::kDefaultModuleBase, 0); },
       "PE section walk failed: no DOS signature at the module base"},
      {"too few humans",
       [](ScanSaveSpec& s) {
         // Both arrays stay one entry under the minimum of 1000, so no pair is large enough to be
         // a players candidate. All three pairs still pass the prefilter, hence "3 prefiltered
         // candidates" beside "0 passing clusters".
         s.humans = 999;
         s.staff = 999;
       },
       {},
       "players array not found: no candidate with at least 1000 entries reached 90% valid "
       "samples; 3 prefiltered candidates, 0 passing clusters"},
      {"no staff",
       [](ScanSaveSpec& s) {
         s.staff = 0;
         s.human_manager = false;
       },
       {},
       "staff array not found: no candidate reached 90% valid samples"},
      {"no clubs",
       [](ScanSaveSpec& s) { s.clubs = 0; },
       {},
       "clubs array not found: no candidate reached 90% valid samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
    // Cases leave out the function they do not need, and calling an empty std::function throws,
    // hence the check here and the one in scan_of.
    if (c.spec) c.spec(spec);
    const Scanned scanned = scan_of(fixture::scan::build_scan_save(spec), c.damage);
    ASSERT_FALSE(scanned.result.has_value());
    EXPECT_EQ(scanned.result.error(), c.expected);
    // The scan must put the attached game's build back on its error paths too, not just after a
    // success.
    EXPECT_EQ(scanned.after, scanned.before);
    EXPECT_EQ(scanned.recognition_after, scanned.recognition_before);
  }
}

// Passing derived arrays outrank size. The array at 0x1C0000 has 1200 entries against 1000, yet it
// lacks clubs at +0x1B8, so the smaller one at 0x200000, with both staff and clubs, is chosen.
TEST(LayoutScan, PrefersTheHumansArrayWhoseDerivedArraysPass) {
  ScanSave save = fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
  // A larger players array whose derived staff array passes and whose clubs array is missing.
  put_array_at(save, 0x1C0000, more_players(save, 1200));
  // The staff words at +0x48 lead to the save's own staff array, so that half of the derived check
  // passes. The words at +0x1B8 are left unset on purpose.
  save.builder->set_array_words(0x1C0048, 0x1C0050, save.staff.begin, save.staff.end);
  const Scanned scanned = scan_of(save);
  ASSERT_TRUE(scanned.result.has_value()) << scanned.result.error();
  EXPECT_EQ(scanned.result->addresses, save.builder->addresses());
  const Strings& notes = scanned.result->notes;
  // Five notes cover everything up to the second players candidate. They show the larger array
  // being tried first and still losing, so the outcome does not come from the order of trial. The
  // pair count is the save's 3 plus the 2 added here.
  const Strings head(notes.begin(), notes.begin() + 5);
  EXPECT_EQ(head,
            (Strings{
                "writable sections: 5 pointer pairs, 5 passed the vtable prefilter, 0 "
                "unreadable pages",
                "players gp+0x1C0000: 62/64 valid, 1200 entries (pass)",  // two player-coaches
                "staff gp+0x1C0048: 63/64 valid, 1000 entries (pass)",
                "clubs gp+0x1C01B8: invalid or unreadable derived pointer pair",
                "players gp+0x1C0048: 0/64 valid, 1000 entries (fail)",
            }));
}

// Humans arrays are ranked by their passing derived arrays and then by size; if two are still
// equal, the scan fails instead of picking one by address.
TEST(LayoutScan, EquallyRankedHumansArraysAreAmbiguousUnlessOneRanksHigher) {
  ScanSave save = fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
  // A second players array of the same size with the same derived arrays.
  put_array_at(save, 0x1C0000, more_players(save, 1000));
  // Both humans arrays lead to the very same staff and clubs arrays, so nothing but the address of
  // the humans words differs between them.
  save.builder->set_array_words(0x1C0048, 0x1C0050, save.staff.begin, save.staff.end);
  save.builder->set_array_words(0x1C01B8, 0x1C01C0, save.clubs.begin, save.clubs.end);
  const Scanned tie = scan_of(save);
  ASSERT_FALSE(tie.result.has_value());
  // The 6 candidates are three pairs around each of two humans arrays. The 6 passing clusters are
  // those two arrays, each matched by the three recorded builds of the 2027 release.
  EXPECT_EQ(tie.result.error(),
            "ambiguous players array: equally ranked clusters at different RVAs; 6 prefiltered "
            "candidates, 6 passing clusters");

  // A third, larger one with passing derived arrays wins over both.
  put_array_at(save, 0x1D0000, more_players(save, 1500));
  save.builder->set_array_words(0x1D0048, 0x1D0050, save.staff.begin, save.staff.end);
  save.builder->set_array_words(0x1D01B8, 0x1D01C0, save.clubs.begin, save.clubs.end);
  // The same save is scanned again with the tie still in it: a tie further down the ranking does
  // not matter once one array stands above it.
  const Scanned best = scan_of(save);
  ASSERT_TRUE(best.result.has_value()) << best.result.error();
  EXPECT_EQ(best.result->addresses.rva_humans_data, 0x1D0000u);
  EXPECT_EQ(best.result->addresses.rva_staff_data, 0x1D0048u);
  EXPECT_EQ(best.result->addresses.rva_clubs_data, 0x1D01B8u);
}

// With staff missing at the recorded distance, the scan falls back to judging the other pointer
// pairs as staff. The three arrays lie at 0x1C0000, 0x1C0100 and 0x1C0200, so the expected
// location tells which was taken.
TEST(LayoutScan, StandaloneStaffSearchTakesTheLargestPassingArray) {
  struct Case {
    std::uint64_t first, second, third;  // third: 0 for none
    std::string expected;                // the staff location, or the error
  };
  const Case cases[] = {
      {1200, 1500, 0, "gp+0x1C0100"},
      {1500, 1200, 0, "gp+0x1C0000"},
      {1500, 1500, 0, "ambiguous staff array: multiple passing RVAs share the largest count"},
      // A larger array met after a tie clears it.
      {1200, 1200, 1500, "gp+0x1C0200"},
      // A tie met after a larger array is no tie of the largest.
      {1500, 1200, 1200, "gp+0x1C0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
    // No staff words where the recorded distance points.
    spec.map.rva_staff_data = 0x1C0000;
    // The end word moves with the begin word to stay adjacent. This leaves 0x200048, the place
    // derived from the humans array at 0x200000, without a pointer pair.
    spec.map.rva_staff_end = 0x1C0008;
    spec.staff = c.first;
    ScanSave save = fixture::scan::build_scan_save(spec);
    put_array_at(save, 0x1C0100, more_staff(save, c.second));
    if (c.third != 0) put_array_at(save, 0x1C0200, more_staff(save, c.third));
    const Scanned scanned = scan_of(save);
    // A location starts with "gp+" and an error does not, so one string field is enough for both
    // kinds of case. A failed scan returns no notes, which is why the loop moves on here.
    if (!c.expected.starts_with("gp+")) {
      ASSERT_FALSE(scanned.result.has_value());
      EXPECT_EQ(scanned.result.error(), c.expected);
      continue;
    }
    ASSERT_TRUE(scanned.result.has_value()) << scanned.result.error();
    EXPECT_EQ(fmt::format("gp+0x{:X}", scanned.result->addresses.rva_staff_data), c.expected);
    const Strings& notes = scanned.result->notes;
    // The derived pair is judged once for the three recorded builds; the humans array is never
    // tried as staff.
    EXPECT_EQ(std::count(notes.begin(), notes.end(),
                         "staff gp+0x200048: invalid or unreadable derived pointer pair"),
              1);
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "staff: no passing recorded offset; trying standalone candidates"),
              notes.end());
    EXPECT_EQ(std::find_if(notes.begin(), notes.end(),
                           [](const std::string& n) { return n.starts_with("staff gp+0x200000"); }),
              notes.end());
  }
}

// A recorded build of the 2027 release whose staff and clubs begin words and stadium root lie at
// these distances from its humans words (the real builds: 0x48, 0x1B8, -0x80).
game_identity::RecordedBuild fm27_build(std::string_view name, std::int64_t staff,
                                        std::int64_t clubs, std::int64_t stadium = -0x80) {
  // The recorded build is copied, so the edits below stay out of the shared table that the other
  // tests and the scan use.
  game_identity::RecordedBuild b = *game_identity::recorded_build_named("FM27_STEAM");
  b.name = name;
  game_identity::ModuleAddresses& a = b.addresses;
  const std::uint64_t h = a.rva_humans_data;
  // The cast makes a negative distance wrap around, and the unsigned addition wraps back: with
  // -0x80 the sum is h - 0x80. For a save with humans at 0x200000 the scan then derives a stadium
  // root of 0x1FFF80.
  a.rva_staff_data = h + static_cast<std::uint64_t>(staff);
  a.rva_staff_end = a.rva_staff_data + 8;
  a.rva_clubs_data = h + static_cast<std::uint64_t>(clubs);
  a.rva_clubs_end = a.rva_clubs_data + 8;
  a.rva_stadium_base = h + static_cast<std::uint64_t>(stadium);
  return b;
}

// Builds no release has, for the branches of the scan the six recorded builds never reach. The
// patched 2027 save has its arrays at 0x200000 (humans), 0x200048 (staff) and 0x2001B8 (clubs);
// 0x200058 and 0x2001C8 hold no pointer pair. A second staff array of 1,500 entries at 0x200100
// is what a standalone search would take (the larger), so each case shows which rule chose.
TEST(LayoutScan, BranchesNoRecordedBuildReaches) {
  using Builds = std::vector<game_identity::RecordedBuild>;
  // The builds come from a function because the stadium cases need the finished save's module size
  // to work out their distances.
  struct Case {
    std::string name;
    std::function<Builds(const ScanSave&)> builds;
    std::string outcome;  // "staff X, clubs Y, stadium Z", or the error
    Strings notes_present;
    Strings notes_absent;
  };
  const Case cases[] = {
      {"staff from another cluster of the same humans array",
       [](const ScanSave&) {
         // Neither build has both arrays: the first finds clubs at 0x2001B8 but nothing at
         // 0x200058, the second finds staff at 0x200048 but nothing at 0x2001C8. The scan
         // completes the first cluster with the staff of the second before it thinks of a
         // standalone search, which would have chosen 0x200100.
         return Builds{fm27_build("CLUBS_ONLY", 0x58, 0x1B8),
                       fm27_build("STAFF_ONLY", 0x48, 0x1C8)};
       },
       "staff 0x200048, clubs 0x2001B8, stadium 0x1FFF80",
       {"staff gp+0x200058: invalid or unreadable derived pointer pair",
        "cluster (CLUBS_ONLY): players gp+0x200000, staff gp+0x200048, clubs gp+0x2001B8"},
       {"staff: no passing recorded offset; trying standalone candidates"}},
      {"two other clusters pass different staff arrays",
       [](const ScanSave&) {
         // Now 0x200048 and 0x200100 are both on offer for the cluster that lacks staff. The
         // larger size of the second does not settle it: size decides in the standalone search,
         // not between arrays that other clusters passed.
         return Builds{fm27_build("CLUBS_ONLY", 0x58, 0x1B8), fm27_build("STAFF_ONLY", 0x48, 0x1C8),
                       fm27_build("OTHER_STAFF", 0x100, 0x1C8)};
       },
       "ambiguous staff array: multiple passing derived RVAs",
       {},
       {}},
      {"a build with non-adjacent bounds gives only its note",
       [](const ScanSave&) {
         // Its distances lead to passing arrays too: used, it would be the best cluster.
         game_identity::RecordedBuild apart = fm27_build("APART", 0x100, 0x1B8);
         // This puts the staff end word 16 bytes after the begin word instead of 8, while all
         // distances stay usable.
         apart.addresses.rva_staff_end += 8;
         return Builds{apart, fm27_build("NEAR", 0x48, 0x1B8)};
       },
       "staff 0x200048, clubs 0x2001B8, stadium 0x1FFF80",
       {"APART: unsupported non-adjacent array bounds",
        "cluster (NEAR): players gp+0x200000, staff gp+0x200048, clubs gp+0x2001B8"},
       {}},
      {"a build without a clubs word gives only its note",
       [](const ScanSave&) {
         game_identity::RecordedBuild none = fm27_build("NO_CLUBS", 0x100, 0x1B8);
         // The zero begin word is paired with an end word of 8, so the two are still adjacent. The
         // build is turned down for the zero itself, although the note has the same text as for
         // bounds that lie apart.
         none.addresses.rva_clubs_data = 0;
         none.addresses.rva_clubs_end = 8;
         return Builds{none, fm27_build("NEAR", 0x48, 0x1B8)};
       },
       "staff 0x200048, clubs 0x2001B8, stadium 0x1FFF80",
       {"NO_CLUBS: unsupported non-adjacent array bounds"},
       {}},
      {"a stadium root whose word ends at the module's end",
       [](const ScanSave& save) {
         // The scan adds the distance to the humans address it found, 0x200000, so subtracting
         // that here makes the root land on module size - 8. All 8 bytes of the word just fit.
         const auto to_last_word = static_cast<std::int64_t>(save.builder->module_size() - 8) -
                                   0x200000;
         return Builds{fm27_build("LAST_WORD", 0x48, 0x1B8, to_last_word)};
       },
       "", {}, {}},
      {"a stadium root whose word runs past the module's end",
       [](const ScanSave& save) {
         // Only 4 of the word's 8 bytes would lie inside the module. The root is dropped and stays
         // 0, but staff and clubs are still found and the scan succeeds.
         const auto past = static_cast<std::int64_t>(save.builder->module_size() - 4) - 0x200000;
         return Builds{fm27_build("PAST_END", 0x48, 0x1B8, past)};
       },
       "staff 0x200048, clubs 0x2001B8, stadium 0x0",
       {"stadium not derived from recorded offsets"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanSave save = fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
    // It lies at distance 0x100 from the humans words, so it can be reached both by a standalone
    // search and by the builds that use that distance.
    put_array_at(save, 0x200100, more_staff(save, 1500));
    const Builds builds = c.builds(save);
    FakeProcessApi api;
    game_identity::AttachedGame game = fixture::scan::attach_fake_scan(api, save);
    const game_identity::GameBuild before = game.build;
    // The given list takes the place of the release's recorded builds, so the notes and the
    // outcome depend on these distances alone.
    const auto result = scan_layout(game, builds);
    EXPECT_EQ(game.build, before);
    std::string outcome;
    if (result) {
      outcome = fmt::format("staff 0x{:X}, clubs 0x{:X}, stadium 0x{:X}",
                            result->addresses.rva_staff_data, result->addresses.rva_clubs_data,
                            result->addresses.rva_stadium_base);
    } else {
      outcome = result.error();
    }
    // The last-word case leaves its outcome empty since the module size is not known when the
    // table is written; its text is put together here.
    const std::string expected =
        c.outcome.empty() ? fmt::format("staff 0x200048, clubs 0x2001B8, stadium 0x{:X}",
                                        save.builder->module_size() - 8)
                          : c.outcome;
    EXPECT_EQ(outcome, expected);
    if (!result) continue;
    const Strings& notes = result->notes;
    // Only the presence of a note is checked, not its position, so other notes may come and go
    // without touching these cases.
    for (const std::string& note : c.notes_present) {
      EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end()) << note;
    }
    for (const std::string& note : c.notes_absent) {
      EXPECT_EQ(std::find(notes.begin(), notes.end(), note), notes.end()) << note;
    }
  }
}

// Staff and clubs words are both moved off their recorded distances, which sends both to the
// standalone search. The staff array is made to pass as clubs as well, and with 1000 entries
// against 120 it is the largest passing array in either search. One array cannot be both, so the
// scan fails.
TEST(LayoutScan, StaffAndClubsOnOneArrayAreAmbiguous) {
  ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
  spec.map.rva_staff_data = 0x1C0000;
  spec.map.rva_staff_end = 0x1C0008;
  spec.map.rva_clubs_data = 0x1C0100;
  spec.map.rva_clubs_end = 0x1C0108;
  ScanSave save = fixture::scan::build_scan_save(spec);
  // Staff records that also carry a club's two names where a club record has them.
  const std::uint64_t club_name = save.builder->add_game_string("Clube");
  for (std::uint64_t staff : save.staff_objects) {
    save.builder->place_u64(staff + 0xC0, club_name).place_u64(staff + 0xC8, club_name);
  }
  const Scanned scanned = scan_of(save);
  ASSERT_FALSE(scanned.result.has_value());
  EXPECT_EQ(scanned.result.error(), "ambiguous staff and clubs arrays: both selected the same RVA");
}

// A date is accepted only if it is the one match and the windows could be read in full. The other
// outcomes give a date address of 0 and a note with the reason, while the scan itself succeeds.
TEST(LayoutScan, DateSearchOutcomes) {
  struct Case {
    std::string name;
    std::function<void(ScanSave&)> change;
    std::function<void(fixture::FakeProcess&)> damage;
    std::string note;
    std::uint64_t date;
  };
  const Case cases[] = {
      {"a second date word",
       [](ScanSave& s) {
         // Read as a little-endian word these bytes are 0x07EE0005: year 2030 (0x07EE) in the
         // upper half and day 5 in the lower. That is a valid date inside the windows, so the real
         // one is no longer unique.
         s.builder->put_module(0x1B0000, Bytes{0x05, 0x00, 0xEE, 0x07});
       },
       {},
       "current date not found: multiple qualifying RVAs (2 matches across 3 windows)",
       0},
      {"no date word",
       [](ScanSave& s) { s.builder->set_date_word(0); },
       {},
       "current date not found: no qualifying candidate (0 matches across 3 windows)",
       0},
      {"an unreadable page",
       {},
       [](fixture::FakeProcess& p) { p.unmap(fixture::kDefaultModuleBase + 0x1B0000, 0x1000); },
       "current date not found: date window contains unreadable pages (1 matches across 3 "
       "windows)",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanSave save = fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
    if (c.change) c.change(save);
    const Scanned scanned = scan_of(save, c.damage);
    ASSERT_TRUE(scanned.result.has_value()) << scanned.result.error();
    // The date search is the scan's last step, so its note is at the back of the list.
    EXPECT_EQ(scanned.result->notes.back(), c.note);
    EXPECT_EQ(scanned.result->addresses.rva_current_date, c.date);
    // A missing date is only noted.
    EXPECT_TRUE(scanned.result->missing.empty());
  }
}

TEST(LayoutScan, DateWindowReachesItsEdgesAndNoFurther) {
  // One recorded build, so one window around the date word at 0x1A9BA8: [0x189BA8, 0x1C9BAC).
  // A second date word inside it makes two matches; just outside, the first stays unique.
  const game_identity::RecordedBuild builds[] = {fm27_build("ONE", 0x48, 0x1B8)};
  struct Case {
    std::uint64_t second_word;
    std::string note;
  };
  const std::string unique = "current date: gp+0x1A9BA8, unique across 1 windows";
  const std::string two =
      "current date not found: multiple qualifying RVAs (2 matches across 1 windows)";
  // Each edge is tried from both sides, one 4-byte word apart. The word at 0x189BA4 ends exactly
  // where the window starts, and the one at 0x1C9BA8 is the last that fits in whole.
  const Case cases[] = {
      {0x189BA4, unique},
      {0x189BA8, two},
      {0x1C9BA8, two},
      {0x1C9BAC, unique},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("0x{:X}", c.second_word));
    const ScanSave save =
        fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
    FakeProcessApi api;
    game_identity::AttachedGame game = fixture::scan::attach_fake_scan(api, save);
    // The second word is written straight into the attached process, which leaves the save const.
    // Its year 2030 and day 5 pass the date check, so only its place decides the result.
    api.process(4242).put_u32(game.module_base + c.second_word, (2030u << 16) | 5u);
    const auto result = scan_layout(game, builds);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->notes.back(), c.note);
  }
}

// Classes that cannot be found do not fail the scan. Their addresses stay 0, their names go into
// the missing list in the order they are searched, and the notes give the reason.
TEST(LayoutScan, MissingClassesMakeThePartialList) {
  ScanSaveSpec spec = fixture::scan::patched_spec(GameRelease::Fm27);
  spec.player_coach_every = 0;
  spec.human_manager = false;
  // Without reduced clubs there is no second finance class to compare with, and the full class at
  // 0x14F0 must still be recognised.
  spec.reduced_clubs = 0;
  const ScanSave save = fixture::scan::build_scan_save(spec);
  const Scanned scanned = scan_of(save);
  ASSERT_TRUE(scanned.result.has_value()) << scanned.result.error();
  EXPECT_EQ(scanned.result->missing, (Strings{"player-coach class", "human-manager class"}));
  EXPECT_EQ(scanned.result->addresses.player_coach_vtable_rva, 0u);
  EXPECT_EQ(scanned.result->addresses.human_manager_vtable_rva, 0u);
  EXPECT_EQ(scanned.result->addresses.full_finance_vtable_rva, 0x14F0u);
  const Strings& notes = scanned.result->notes;
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "player-coach class not found: no qualifying candidate"),
            notes.end());
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "human-manager class not found: no qualifying candidate"),
            notes.end());
}

// The upper 16 bits hold the year and the lowest 9 the day. For base year 2027 the accepted years
// are 2026 to 2067 and the accepted days 0 to 365.
TEST(DateWord, YearsAndDays) {
  struct Case {
    std::uint32_t word;
    bool matches;
  };
  const Case cases[] = {
      {(2026u << 16) | 0u, true},       // base year - 1, day 0
      {(2025u << 16) | 100u, false},    // base year - 2
      {(2067u << 16) | 365u, true},     // base year + 40, last day
      {(2068u << 16) | 1u, false},      // base year + 41
      {(2027u << 16) | 366u, false},    // day 366
      {(2027u << 16) | 0xFE00u, true},  // bits 9 to 15 are not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("0x{:08X}", c.word));
    EXPECT_EQ(is_date_word_candidate(c.word, 2027), c.matches);
  }
  // The lower bound is the base year less one. For base 0 it must not wrap to a huge number, or
  // year 0 would be turned away.
  EXPECT_TRUE(is_date_word_candidate(0, 0));
  // The upper bound, 65535 + 40, does not fit in 16 bits; cut down to them it would be 39 and the
  // base year itself would fail.
  EXPECT_TRUE(is_date_word_candidate(0xFFFF0000u, 65'535));
}

// Two results go through the same lists to show that entries are appended. A found class adds a
// note with its address and leaves the missing list alone; a failed one adds a note with the
// reason and its name to the missing list.
TEST(RecordClassResult, BooksFoundAndMissingClasses) {
  Notes notes;
  std::vector<std::string> missing;
  EXPECT_EQ(record_class_result("finance class", std::uint64_t{0x4CF0CC8}, notes, missing),
            0x4CF0CC8u);
  // The failure is turned into address 0, the value a map carries for a class it does not have, so
  // the caller can store the return value without a check.
  EXPECT_EQ(
      record_class_result("player-coach class", fail("multiple qualifying RVAs"), notes, missing),
      0u);
  EXPECT_EQ(notes, (Strings{"finance class: gp+0x4CF0CC8",
                            "player-coach class not found: multiple qualifying RVAs"}));
  EXPECT_EQ(missing, (Strings{"player-coach class"}));
}

}  // namespace
}  // namespace velquor::address_map
