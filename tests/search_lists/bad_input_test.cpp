// What the build does with input it cannot trust: a catalogue without a field it needs, a save
// that goes away or is replaced while the lists are read, arrays whose counts no longer hold,
// counts too large to hold. It fails with a text or skips as it must, and never crashes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/catalogue.hpp"
#include "fields/schema.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/messy_save.hpp"
#include "search_lists/per_record.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists {
namespace {

using fixture::Record;
using fixture::SaveBuilder;
using testing::ProgressCalls;
using testing::record_progress;

// Builds a save in a fake process, damages the schema, the memory or the counts, and runs
// build_search_lists on it. The outcome is compared with an exact error text or with the lists
// that build_per_record gives for the intact input. The array snapshots are taken before any
// damage, so the build works from addresses and counts that may no longer hold when it reads.
// EditedSchema supplies the damaged catalogues, while big_save and change_at work together to
// alter a save in the middle of a build.
SaveArrays arrays_of(const SaveBuilder& save) {
  return {{save.humans().begin, save.humans().count(8)},
          {save.staff().begin, save.staff().count(8)},
          {save.clubs().begin, save.clubs().count(8)}};
}

// The FM27 schema with some fields taken out of their lists or made absent.
struct EditedSchema {
  // The edited lists are members so that they live as long as the schema that is set from them.
  std::vector<fields::FieldDef> players, staff, clubs;
  fields::ReleaseSchema schema;
  // A copy of the recorded build, so pointing it at the edited schema leaves the recorded one as
  // it was for other tests.
  game_identity::RecordedBuild build;

  // A key in `missing` loses its whole entry; a key in `absent` keeps the entry but has no
  // location. The build reports the two differently, as "missing" and "no offset".
  EditedSchema(const std::vector<std::string>& missing, const std::vector<std::string>& absent)
      : schema(fields::fm27_schema()), build(*game_identity::recorded_build_named("FM27_STEAM")) {
    const auto edit = [&](std::span<const fields::FieldDef> from, std::vector<fields::FieldDef>& to) {
      // Taken by value, so marking a field absent changes only the copy that goes into the new
      // list.
      for (fields::FieldDef def : from) {
        if (std::find(missing.begin(), missing.end(), def.key) != missing.end()) continue;
        if (std::find(absent.begin(), absent.end(), def.key) != absent.end()) {
          def.location = fields::FieldLocation::Absent;
        }
        to.push_back(def);
      }
    };
    // The same two key lists go over all three field lists; a key takes effect in whichever list
    // holds it.
    edit(schema.player_fields, players);
    edit(schema.staff_fields, staff);
    edit(schema.club_fields, clubs);
    schema.player_fields = players;
    schema.staff_fields = staff;
    schema.club_fields = clubs;
    build.schema = &schema;
  }
  // build.schema points at this object's own schema, so a copy would still point into the
  // original. Deleting the copy constructor also leaves the class without an implicit move.
  EditedSchema(const EditedSchema&) = delete;
};

TEST(BadInput, ACatalogueWithoutAFieldTheBuildNeedsEndsItWithThatKey) {
  struct Case {
    std::vector<std::string> missing;
    std::vector<std::string> absent;
    std::string text;
  };
  // In the last case s_ca is named first and s_id is reported, so the order comes from the build
  // and not from the way the case is written.
  const std::vector<Case> cases{
      {{"c_full_name"}, {}, "c_full_name missing"},
      {{}, {"c_name"}, "c_name no offset"},
      {{"p_uid"}, {}, "p_uid missing"},
      {{}, {"s_dob"}, "s_dob no offset"},
      // The first in the build's order is the one reported.
      {{"c_uid"}, {"p_pa"}, "p_pa no offset"},
      {{"s_ca", "s_id"}, {}, "s_id missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const EditedSchema edited(c.missing, c.absent);
    SaveBuilder save(edited.build);
    save.set_humans(std::vector<std::uint64_t>{save.add_player({Record(992), false, {}, {}})});
    fixture::FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api);
    ProgressCalls progress;
    const auto built = build_search_lists(game, arrays_of(save), record_progress(progress));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), c.text);
    // The build ends on the field check before it makes its first progress report.
    EXPECT_TRUE(progress.empty());
  }
  // The optional fields only leave their values at 0.
  const EditedSchema edited({"s_role_ptr", "c_gender"}, {});
  SaveBuilder save(edited.build);
  fixture::StaffSpec staff;
  // A level of 9 makes the check below mean something: the save does hold a role level, and it
  // still comes out as 0 because the field leading to it is gone.
  staff.roles = std::array<std::uint8_t, 15>{9};
  save.set_staff(std::vector<std::uint64_t>{fixture::add_staff(save, fixture::fm27_staff_layout(), staff).record});
  save.set_clubs(std::vector<std::uint64_t>{save.add(Record(8192))});
  fixture::FakeProcessApi api;
  const auto built = build_search_lists(save.attach_fake(api), arrays_of(save), {});
  ASSERT_TRUE(built) << built.error();
  ASSERT_EQ((*built)->staff.size(), 1u);
  EXPECT_EQ((*built)->staff[0].role_ptr, 0u);
  EXPECT_EQ((*built)->staff[0].role_levels, (std::array<std::uint8_t, 15>{}));
}

// The size matters: the latest change below waits for read 20,000, and a build that finished with
// fewer reads would never meet it and would succeed.
testing::MessySave big_save() {
  testing::MessySaveSpec spec;
  spec.build = game_identity::recorded_build_named("FM27_STEAM");
  spec.humans = 12'000;
  spec.staff = 3'000;
  return testing::build_messy_save(spec);
}

// The save changes under the build once the fake has served `at_read` reads.
void change_at(fixture::FakeProcess& process, std::uint64_t at_read,
               std::function<void(fixture::FakeProcess&)> change) {
  // The hook outlives this call, so it owns the change and the read number instead of referring to
  // them.
  process.before_read = [at_read, change = std::move(change)](fixture::FakeProcess& p,
                                                              std::uint64_t nth, std::uint64_t,
                                                              std::size_t) {
    // Tested for equality, so the change is made at one read and not repeated on those after it.
    if (nth == at_read) change(p);
  };
}

TEST(BadInput, ASaveThatGoesAwayDuringTheBuildFailsIt) {
  const testing::MessySave save = big_save();
  const game_identity::ModuleAddresses map = save.save.addresses();
  const std::uint64_t base = save.save.module_base();
  struct Case {
    const char* what;
    std::function<void(fixture::FakeProcessApi&, fixture::FakeProcess&)> change;
  };
  const std::vector<Case> cases{
      {"unloaded: the arrays emptied and the heap freed",
       [&](fixture::FakeProcessApi&, fixture::FakeProcess& p) {
         // Begin and end words of all three arrays become 0, as with no save loaded; then 4 GiB
         // from the heap's base are unmapped, so the records go as well.
         for (const std::uint64_t rva : {map.rva_humans_data, map.rva_humans_end, map.rva_staff_data,
                                         map.rva_staff_end, map.rva_clubs_data, map.rva_clubs_end}) {
           p.put_u64(base + rva, 0);
         }
         p.unmap(fixture::kDefaultHeapBase, std::uint64_t{1} << 32);
       }},
      {"replaced: another clubs array",
       [&](fixture::FakeProcessApi&, fixture::FakeProcess& p) {
         // Only the clubs array is replaced, by eight pointers 0x2000 apart. The old array and its
         // records stay readable, so the build cannot learn of the change from a failed read.
         const std::uint64_t other = 0x500000000;
         for (std::uint64_t i = 0; i < 8; ++i) p.put_u64(other + 8 * i, 0x500001000 + 0x2000 * i);
         p.put_u64(base + map.rva_clubs_data, other);
         p.put_u64(base + map.rva_clubs_end, other + 8 * 8);
       }},
      {"the game exits",
       [&](fixture::FakeProcessApi& api, fixture::FakeProcess& p) { api.exit_process(p.pid()); }},
  };
  for (const Case& c : cases) {
    // One change near the start, one early on and one deep into the build, since a loss has to be
    // noticed wherever it falls.
    for (const std::uint64_t at_read : {std::uint64_t{3}, std::uint64_t{400}, std::uint64_t{20'000}}) {
      SCOPED_TRACE(::testing::Message() << c.what << " at read " << at_read);
      fixture::FakeProcessApi api;
      // Each round attaches to a new fake, so a change made in one round does not reach the next;
      // the save itself stays const.
      const game_identity::AttachedGame game = save.attach(api);
      fixture::FakeProcess& process = api.process(4242);
      change_at(process, at_read, [&](fixture::FakeProcess& p) { c.change(api, p); });
      const auto built = build_search_lists(game, save.arrays, {});
      ASSERT_FALSE(built);
      EXPECT_EQ(built.error(), kSaveGone);
    }
  }
}

TEST(BadInput, TheSameSaveChangingSizeDuringTheBuildIsNoFailure) {
  const testing::MessySave save = big_save();
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach(api);
  // Taken before the hook is set, so it describes the save as it was before the club was added.
  const auto expected = testing::build_per_record(game, save.arrays);
  ASSERT_TRUE(expected) << expected.error();
  // The game adds a club: the array's end word moves, its first pointers stay.
  const std::uint64_t end_word = save.save.module_base() + save.save.addresses().rva_clubs_end;
  const std::uint64_t end = save.save.clubs().end;
  // One more pointer of 8 bytes. The snapshot keeps its old count, so the new club is not expected
  // in the lists.
  change_at(api.process(4242), 500, [&](fixture::FakeProcess& p) { p.put_u64(end_word, end + 8); });
  const auto built = build_search_lists(game, save.arrays, {});
  ASSERT_TRUE(built) << built.error();
  EXPECT_TRUE(**built == expected->lists);
}

TEST(BadInput, ElementsPastWhatTheArrayStillHoldsAreSkipped) {
  // The game moved its humans and staff arrays, while the snapshot still counts 1,000 humans and
  // 100 staff more: past the humans nothing is mapped, past the staff lie stale pointers to freed
  // records.
  testing::MessySave save = big_save();
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach(api);
  fixture::FakeProcess& process = api.process(4242);
  // Copies the pointers to a new address and turns the snapshot to it. The records stay where they
  // are, so the same rows are expected.
  const auto move = [&](ArraySnapshot& array, std::uint64_t to) {
    process.put(to, process.peek(array.begin, static_cast<std::size_t>(8 * array.count)));
    array.begin = to;
  };
  SaveArrays moved = save.arrays;
  // The two arrays lie 256 MiB apart, so the 8,000 bytes of extra humans pointers cannot run into
  // the staff array.
  move(moved.humans, 0x480000000);
  move(moved.staff, 0x490000000);
  for (std::uint64_t i = 0; i < 100; ++i) {
    // These slots can be read, but the addresses in them are not mapped. The staff extras
    // therefore fail one step later than the humans extras, whose slots are themselves unreadable.
    process.put_u64(moved.staff.begin + 8 * (moved.staff.count + i), 0x700000000000 + 0x1000 * i);
  }
  const auto expected = testing::build_per_record(game, moved);
  ASSERT_TRUE(expected) << expected.error();

  // Differs from `moved` in the two counts alone, so any difference in the rows comes from the
  // extra elements.
  SaveArrays longer = moved;
  longer.humans.count += 1'000;
  longer.staff.count += 100;
  const auto built = build_search_lists(game, longer, {});
  ASSERT_TRUE(built) << built.error();
  // The same rows: nothing of the extra elements reads.
  EXPECT_EQ(testing::describe_differences(expected->lists, **built), "");
}

TEST(BadInput, CountsTooLargeToHoldAreAnErrorText) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on such an allocation instead of failing it";
#elif defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer aborts on such an allocation instead of failing it";
#else
  SaveBuilder save(*game_identity::recorded_build_named("FM27_STEAM"));
  save.set_clubs(std::vector<std::uint64_t>{save.add(Record(8192))});
  fixture::FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api);
  SaveArrays arrays = arrays_of(save);
  // 2^44 elements; at only 8 bytes each that is 2^47 bytes, or 128 TiB, which no allocation here
  // can provide. The error text repeats this count in decimal, next to the 0 staff and the 1 club
  // of the save.
  arrays.humans.count = std::uint64_t{1} << 44;
  const auto built = build_search_lists(game, arrays, {});
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(),
            "cannot allocate the search lists for 17592186044416 humans, 0 staff and 1 clubs");
#endif
}

}  // namespace
}  // namespace velquor::search_lists
