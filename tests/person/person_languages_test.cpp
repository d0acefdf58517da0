/*
 * Checks how a person's languages are gathered from the skill list and the nation. Each case
 * builds game objects in a fake save, ties them together with lay_out, and read() attaches a new
 * fake process to that save before asking for the list. The expected order is by falling level,
 * with the nation's first language in front as Fluent unless the skill list already gives it a
 * level that has a label. A broken skill loses the whole result; a broken nation loses only the
 * native language.
 */
#include "person/person_languages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::person {
namespace {

using fixture::FakeProcessApi;
using fixture::Record;
using fixture::SaveBuilder;

constexpr std::uint32_t kPid = 4242;

// The FM27 person part as stated here: the skill slots (a pointer list) at 240, the nation
// pointer at 104; a skill holds its language at 0 and its level at 8; a language its name
// pointer at 24; a nation its languages at 72, 16 bytes each.
constexpr std::uint64_t kSkills = 240;
constexpr std::uint64_t kNation = 104;

// Objects have to be added before lay_out, which stores their addresses and sets the address that
// read() uses.
struct Person {
  SaveBuilder save{*game_identity::recorded_build_named("FM27_STEAM")};
  std::uint64_t address = 0;

  std::uint64_t language(const std::string& name) {
    return save.add(Record(32).ptr(24, save.add_game_string(name)));
  }
  std::uint64_t skill(std::uint64_t language_object, std::uint32_t level) {
    return save.add(Record(16).ptr(0, language_object).u32(8, level));
  }
  std::uint64_t nation(const std::vector<std::string>& languages) {
    // Collected outside the save, because language() adds objects of its own and the list elements
    // must lie next to each other.
    Bytes elements;
    for (const std::string& name : languages) {
      append_le(elements, language(name));
      append_le(elements, std::uint64_t{0});
    }
    const auto list = save.add_elements(elements);
    Record nation(96);
    // Without languages the begin and end pointers stay zero, which is how a nation with an empty
    // list looks here.
    if (!languages.empty()) nation.span(72, list.begin, list.end);
    return save.add(nation);
  }
  // The person part with these skill objects and this nation.
  void lay_out(const std::vector<std::uint64_t>& skills, std::uint64_t nation_object) {
    const auto slots = save.add_pointer_array(skills);
    Record part(344);
    if (!skills.empty()) part.span(kSkills, slots.begin, slots.end);
    part.ptr(kNation, nation_object);
    address = save.add(part);
  }
  std::vector<std::uint64_t> skills_of(const std::vector<std::pair<std::string, std::uint32_t>>& s) {
    std::vector<std::uint64_t> out;
    // Each skill gets a language object of its own, so a native language that also appears here is
    // recognised by its name and not by its address.
    for (const auto& [name, level] : s) out.push_back(skill(language(name), level));
    return out;
  }
  // nullopt means that the data couldn't be read; an empty vector means a person with no
  // languages.
  std::optional<std::vector<LanguageEntry>> read() {
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    return read_person_languages(game, address);
  }
};

using Entries = std::vector<LanguageEntry>;

TEST(PersonLanguages, NativeFirstThenByLevel) {
  Person p;
  p.lay_out(p.skills_of({{"English", 9}, {"French", 3}, {"Italian", 5}}), p.nation({"Portuguese"}));
  EXPECT_EQ(p.read(), (Entries{{"Portuguese", "Fluent"},
                               {"English", "Fluent"},
                               {"Italian", "Good"},
                               {"French", "Basic"}}));
}

TEST(PersonLanguages, NativeAlsoInTheListIsListedOnceInItsPlace) {
  Person p;
  // Portuguese has level 4, so it stands between Italian at 5 and French at 3 and keeps its own
  // label Basic. Spanish, second in the nation's list, is not used.
  p.lay_out(p.skills_of({{"English", 9}, {"French", 3}, {"Italian", 5}, {"Portuguese", 4}}),
            p.nation({"Portuguese", "Spanish"}));
  EXPECT_EQ(p.read(), (Entries{{"English", "Fluent"},
                               {"Italian", "Good"},
                               {"Portuguese", "Basic"},
                               {"French", "Basic"}}));
}

TEST(PersonLanguages, NativeListedBelowEveryLevelStaysAsTheNativeEntry) {
  Person p;
  // Level 1 has no label, so the listed entry falls away and the native one takes its place.
  p.lay_out(p.skills_of({{"English", 9}, {"Portuguese", 1}}), p.nation({"Portuguese"}));
  EXPECT_EQ(p.read(), (Entries{{"Portuguese", "Fluent"}, {"English", "Fluent"}}));
}

TEST(PersonLanguages, LevelLabels) {
  // 7 and more Fluent, 5 and 6 Good, 2 to 4 Basic, 0 and 1 left out; equal levels keep the
  // game's order.
  Person p;
  // Levels count as unsigned: 0xFFFFFFFF comes first, where a signed reading would make it -1. F
  // at 6 precedes E at 5 though both are Good, so the order follows the level and not the label.
  p.lay_out(p.skills_of({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 4}, {"E", 5}, {"F", 6}, {"G", 7},
                         {"H", 0xFFFFFFFF}, {"I", 5}}),
            p.nation({}));
  EXPECT_EQ(p.read(), (Entries{{"H", "Fluent"},
                               {"G", "Fluent"},
                               {"F", "Good"},
                               {"E", "Good"},
                               {"I", "Good"},
                               {"D", "Basic"},
                               {"C", "Basic"}}));
}

TEST(PersonLanguages, NoSkillsAndNoNation) {
  Person p;
  p.lay_out({}, 0);
  EXPECT_EQ(p.read(), Entries{});
}

TEST(PersonLanguages, AnUnreadableSkillDropsEverything) {
  const struct {
    const char* what;
    // Called before lay_out, since the pointers are copied into the save there and later changes
    // to the vector would have no effect.
    void (*break_it)(Person&, std::vector<std::uint64_t>&);
  } cases[] = {
      {"language object 0",
       [](Person& p, std::vector<std::uint64_t>& s) { s[1] = p.skill(0, 5); }},
      {"skill pointer implausible", [](Person&, std::vector<std::uint64_t>& s) { s[2] = 0x10000; }},
      {"skill pointer dangling", [](Person&, std::vector<std::uint64_t>& s) { s[0] = 0x7000000000; }},
      {"name not a game string",
       [](Person& p, std::vector<std::uint64_t>& s) {
         s[1] = p.skill(p.save.add(Record(32).ptr(24, p.save.add_raw_game_string(0, {}))), 9);
       }},
      {"65 skills", [](Person& p, std::vector<std::uint64_t>& s) {
         while (s.size() < 65) s.push_back(p.skill(p.language("Basque"), 3));
       }},
  };
  for (const auto& c : cases) {
    Person p;
    auto skills = p.skills_of({{"English", 9}, {"French", 3}, {"Italian", 5}});
    c.break_it(p, skills);
    p.lay_out(skills, p.nation({"Portuguese"}));
    // The nation is intact here, yet not even the native language is returned.
    EXPECT_FALSE(p.read()) << c.what;
  }
}

TEST(PersonLanguages, SixtyFourSkillsAreRead) {
  Person p;
  std::vector<std::uint64_t> skills;
  // All slots share one language object; the size check shows that repeated languages are not
  // merged.
  const std::uint64_t basque = p.language("Basque");
  for (int i = 0; i < 64; ++i) skills.push_back(p.skill(basque, 3));
  p.lay_out(skills, 0);
  const auto got = p.read();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 64u);
}

TEST(PersonLanguages, NationListOf16ByteElements) {
  // 40 languages of 16 bytes are 40 elements (a list of 8-byte elements would pass the cap).
  Person p;
  std::vector<std::string> languages{"Catalan"};
  while (languages.size() < 40) languages.push_back("Other");
  p.lay_out(p.skills_of({{"English", 9}}), p.nation(languages));
  EXPECT_EQ(p.read(), (Entries{{"Catalan", "Fluent"}, {"English", "Fluent"}}));
}

TEST(PersonLanguages, NationFailuresOnlyDropTheNativeLanguage) {
  const struct {
    const char* what;
    std::uint64_t (*nation)(Person&);
  } cases[] = {
      {"no nation", [](Person&) -> std::uint64_t { return 0; }},
      {"dangling nation", [](Person&) -> std::uint64_t { return 0x7000000000; }},
      {"nation without languages", [](Person& p) { return p.nation({}); }},
      {"nation whose first language has no name",
       [](Person& p) {
         // The record is all zero, so the name pointer at 24 is null.
         const std::uint64_t nameless = p.save.add(Record(32));
         const auto list = p.save.add_elements(Record(16).ptr(0, nameless).bytes());
         return p.save.add(Record(96).span(72, list.begin, list.end));
       }},
      {"nation list of a broken stride",
       [](Person& p) {
         // 24 bytes are one and a half elements of 16.
         const auto list = p.save.add_elements(Bytes(24, 0));
         return p.save.add(Record(96).span(72, list.begin, list.end));
       }},
  };
  for (const auto& c : cases) {
    Person p;
    auto skills = p.skills_of({{"English", 9}});
    p.lay_out(skills, c.nation(p));
    EXPECT_EQ(p.read(), (Entries{{"English", "Fluent"}})) << c.what;
  }
}

TEST(PersonLanguages, OnlyReleasesWithTheLayout) {
  for (const char* name : {"FM24_STEAM", "FM26_STEAM"}) {
    SaveBuilder save(*game_identity::recorded_build_named(name));
    const std::uint64_t part = save.add(Record(344));
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    // Attaching may read memory itself; only reads made by the language lookup should count.
    api.reset_calls();
    EXPECT_FALSE(read_person_languages(game, part)) << name;
    EXPECT_EQ(api.calls().reads, 0u) << name;
  }
  Person p;
  p.lay_out({}, 0);
  FakeProcessApi api;
  const game_identity::AttachedGame game = p.save.attach_fake(api, kPid);
  // The lower address limit applies in a supported release too: 0x10000 itself is refused.
  EXPECT_FALSE(read_person_languages(game, 0x10000));
}

}  // namespace
}  // namespace velquor::person
