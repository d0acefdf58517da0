/*
 * Pins the facts of the three built-in release schemas that are written by hand: record sizes,
 * table lengths, selected relations, level labels and manager fields. The tests only compare
 * constants, so a deliberate change to a schema has to be made here as well. One test checks a
 * rule instead of a value: a relation's parent must come earlier in its list.
 */
#include <gtest/gtest.h>

#include "fields/schema.hpp"

namespace velquor::fields {
namespace {

TEST(ReleaseSchemas, Scalars) {
  // The rows below are filled by position, so the member order here must match them; two swapped
  // sizes of the same type would still compile.
  struct Case {
    const ReleaseSchema* schema;
    std::uint64_t player, staff, club_read, home_stadium, hm_block, pc_offset, pc_size;
    std::uint16_t base_year;
    std::size_t player_rel, staff_rel, levels, hm_fields;
    bool player_details, staff_details;
  };
  const Case cases[] = {
      {&fm24_schema(), 1000, 616, 512, 176, 856, 0, 0, 2023, 5, 3, 11, 6, true, false},
      {&fm26_schema(), 992, 576, 8192, 192, 848, 0, 0, 2026, 3, 3, 0, 6, false, false},
      {&fm27_schema(), 992, 576, 8192, 192, 832, 648, 248, 2027, 7, 5, 13, 8, true, true},
  };
  for (const Case& c : cases) {
    const ReleaseSchema& s = *c.schema;
    EXPECT_EQ(s.player_record_size, c.player);
    EXPECT_EQ(s.staff_record_size, c.staff);
    EXPECT_EQ(s.club_read_size, c.club_read);
    EXPECT_EQ(s.home_stadium_record_size, c.home_stadium);
    EXPECT_EQ(s.human_manager_block_size, c.hm_block);
    EXPECT_EQ(s.player_coach_insert_offset, c.pc_offset);
    EXPECT_EQ(s.player_coach_insert_size, c.pc_size);
    EXPECT_EQ(s.base_year, c.base_year);
    EXPECT_EQ(s.player_relations.size(), c.player_rel);
    EXPECT_EQ(s.staff_relations.size(), c.staff_rel);
    EXPECT_EQ(s.club_relations.size(), 7u);
    EXPECT_TRUE(s.stadium_relations.empty());
    EXPECT_EQ(s.level_labels.size(), c.levels);
    EXPECT_EQ(s.human_manager_fields.size(), c.hm_fields);
    // Only the presence of the details is compared, not their content.
    EXPECT_EQ(s.player_details != nullptr, c.player_details);
    EXPECT_EQ(s.staff_details != nullptr, c.staff_details);
  }
}

// Returns the first relation with this name, or null when the list has none. The pointer refers to
// the schema's own entry, so it stays valid after the span is gone.
const RelationDef* relation(std::span<const RelationDef> list, std::string_view name) {
  for (const RelationDef& r : list) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

TEST(ReleaseSchemas, RelationsPinned) {
  const auto* c24 = relation(fm24_schema().player_relations, "contract");
  ASSERT_NE(c24, nullptr);
  EXPECT_EQ(c24->pointer_offset, 0x340u);
  EXPECT_EQ(c24->size, 112u);
  const auto* owning = relation(fm27_schema().player_relations, "owning_club");
  ASSERT_NE(owning, nullptr);
  EXPECT_EQ(owning->parent, "contract_team");
  EXPECT_EQ(owning->pointer_offset, 0x30u);
  EXPECT_EQ(relation(fm26_schema().player_relations, "nation"), nullptr);
  EXPECT_EQ(relation(fm27_schema().club_relations, "budget"), nullptr);
  const auto* fin24 = relation(fm24_schema().club_relations, "finance");
  ASSERT_NE(fin24, nullptr);
  EXPECT_EQ(fin24->size, 2080u);
  const auto* senior27 = relation(fm27_schema().club_relations, "senior_team");
  ASSERT_NE(senior27, nullptr);
  EXPECT_EQ(senior27->size, 176u);
  // These two lines pin positions as well as names, so inserting a relation before them fails the
  // test.
  EXPECT_EQ(fm27_schema().club_relations[3].name, "nation");
  EXPECT_EQ(fm24_schema().staff_relations[0].name, "employment");
  EXPECT_EQ(relation(fm27_schema().staff_relations, "birth_city")->pointer_offset, 0x180u);

  // Every parent names an earlier relation of the same list, so chains end.
  for (const ReleaseSchema* s : {&fm24_schema(), &fm26_schema(), &fm27_schema()}) {
    for (auto list : {s->player_relations, s->staff_relations, s->club_relations}) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        // An empty parent marks a relation that starts a chain, so there is nothing to look for.
        if (list[i].parent.empty()) continue;
        bool earlier = false;
        // Only entries before i count, so a relation that names itself or a later one fails. In
        // the FM27 player list, contract_team must therefore stand before owning_club. Since each
        // step to a parent lowers the index, no cycle is possible.
        for (std::size_t j = 0; j < i; ++j) earlier |= list[j].name == list[i].parent;
        EXPECT_TRUE(earlier) << list[i].name;
      }
    }
  }
}

TEST(ReleaseSchemas, LevelLabelsAndMovedFields) {
  // FM26 is left out of the label checks because its list is empty, and front() or back() on an
  // empty list is undefined.
  EXPECT_EQ(fm24_schema().level_labels.front().code, 8u);
  EXPECT_EQ(fm24_schema().level_labels.back().label, "Excepcional");
  EXPECT_EQ(fm27_schema().level_labels[4].label, "Ligeiramente Baixa");
  EXPECT_EQ(fm27_schema().level_labels.back().code, 20u);
  EXPECT_EQ(fm24_schema().human_manager_fields[3].offset, 0x150u);
  EXPECT_EQ(fm24_schema().human_manager_fields[3].size, 16u);
  // FM27 lists eight manager fields, so back() is index 7; the other two releases list six.
  EXPECT_EQ(fm27_schema().human_manager_fields.back().offset, 0x23Cu);
  EXPECT_EQ(fm27_schema().human_manager_fields.back().size, 1u);
  EXPECT_EQ(fm26_schema().human_manager_fields[2].size, 8u);
}

}  // namespace
}  // namespace velquor::fields
