/*
 * Checks the 64 player traits held as one bit each in an eight-byte mask: their names, their
 * check-box groups and the edit that replaces the mask. An edit starts from the mask the user saw
 * and the mask wanted. It goes through only if the record still holds the first, and it then
 * updates the record image and returns the matching write with its description.
 */
#include "profile/traits.hpp"

#include <gtest/gtest.h>

#include <set>

#include "profile/profile_fixture.hpp"

namespace velquor::profile {
namespace {

constexpr std::uint64_t kFm27Traits = 0x348;  // eight bytes, whatever the catalogue's kind says

// Traits are numbered from 1, so trait 12 is bit 11. The argument must be 1 to 64, because 0 would
// wrap into an undefined shift.
std::uint64_t bit(unsigned trait) { return std::uint64_t{1} << (trait - 1); }

TEST(TraitName, NamesOneToSixtyFourAndNothingElse) {
  const std::pair<std::uint8_t, std::string_view> cases[] = {
      {0, "PPM desconhecida"},
      {1, "Corre com a bola pela esquerda"},
      {12, "Chuta com efeito"},
      {49, "Vai se aposentar no auge"},
      {64, "Joga a bola com os pés"},
      {65, "PPM desconhecida"},
      {255, "PPM desconhecida"},
  };
  // The braces turn the byte into an int, so a failure prints a number instead of a character.
  for (const auto& [n, name] : cases) EXPECT_EQ(trait_name(n), name) << int{n};
}

TEST(TraitsText, SetBitsLowestFirstOrNenhum) {
  EXPECT_EQ(traits_text(0), "Nenhum");
  EXPECT_EQ(traits_text(bit(12) | bit(1)), "Corre com a bola pela esquerda, Chuta com efeito");
  EXPECT_EQ(traits_text(bit(64)), "Joga a bola com os pés");
}

// A multiset keeps duplicates, so a trait listed in two groups would count 2 and fail. Traits 49,
// 50 and 54 have names or bits but no check box, so a mask may hold a trait the boxes cannot
// change.
TEST(TraitGroups, EveryTraitButThreeHasOneCheckBox) {
  std::multiset<unsigned> seen;
  for (std::size_t c = 0; c < kTraitColumns; ++c) {
    for (const TraitGroup& group : trait_column(c)) seen.insert(group.traits.begin(), group.traits.end());
  }
  for (unsigned n = 1; n <= 64; ++n) {
    const std::size_t expected = (n == 49 || n == 50 || n == 54) ? 0 : 1;
    EXPECT_EQ(seen.count(n), expected) << n;
  }
  EXPECT_EQ(trait_columns_for_width(960), 4u);
  EXPECT_EQ(trait_columns_for_width(959), 2u);
  EXPECT_EQ(trait_columns_for_width(480), 2u);
  EXPECT_EQ(trait_columns_for_width(479), 1u);
}

struct EditCase {
  std::uint64_t old_mask;
  std::uint64_t new_mask;
  std::string_view text;
  std::string_view before;
  std::string_view after;
};

// A single added or removed trait is named in the text, while a mixed or larger change is only
// counted. The last case keeps trait 49 set and adds two others, giving +2 -0, and its list still
// runs from the lowest bit up.
TEST(TraitsEdit, OneEightByteWriteNamingWhatChanged) {
  const EditCase cases[] = {
      {0, bit(12), "Característica adicionada: Chuta com efeito", "Nenhum", "Chuta com efeito"},
      {bit(12), 0, "Característica removida: Chuta com efeito", "Chuta com efeito", "Nenhum"},
      {bit(12), bit(10), "Características: +1 -1", "Chuta com efeito", "Chuta com força"},
      {bit(49), bit(49) | bit(12) | bit(10), "Características: +2 -0",
       "Vai se aposentar no auge",
       "Chuta com força, Chuta com efeito, Vai se aposentar no auge"},
  };
  for (const EditCase& c : cases) {
    player::PlayerProfile p = testing::player_of("FM27_STEAM");
    store_le(p.record.data() + kFm27Traits, c.old_mask);
    p.record[kFm27Traits + 8] = 0xAB;  // the neighbour must survive
    const auto edit = traits_edit(*p.schema(), p.record, p.address, c.old_mask, c.new_mask);
    ASSERT_TRUE(edit) << c.text;
    EXPECT_EQ(edit->text, c.text);
    EXPECT_EQ(edit->address, p.address + kFm27Traits);
    EXPECT_EQ(edit->old_bytes.size(), 8u);
    EXPECT_EQ(load_le<std::uint64_t>(edit->old_bytes, 0), c.old_mask);
    EXPECT_EQ(load_le<std::uint64_t>(edit->new_bytes, 0), c.new_mask);
    // The image changes together with the returned edit, so a later edit has to start from the new
    // mask.
    EXPECT_EQ(load_le<std::uint64_t>(p.record, kFm27Traits), c.new_mask);
    EXPECT_EQ(p.record[kFm27Traits + 8], 0xAB);
    ASSERT_TRUE(edit->change);
    EXPECT_EQ(edit->change->label, "Características");
    EXPECT_EQ(edit->change->before, c.before);
    EXPECT_EQ(edit->change->after, c.after);
  }
}

// A refused edit must leave the record as it was.
TEST(TraitsEdit, NoEditWhenNothingChangedOrTheRecordMovedOn) {
  player::PlayerProfile p = testing::player_of("FM27_STEAM");
  store_le(p.record.data() + kFm27Traits, bit(3));
  EXPECT_FALSE(traits_edit(*p.schema(), p.record, p.address, bit(3), bit(3)));
  // The image no longer holds the mask the clicks started from: the clicks are lost.
  EXPECT_FALSE(traits_edit(*p.schema(), p.record, p.address, bit(4), bit(5)));
  EXPECT_EQ(load_le<std::uint64_t>(p.record, kFm27Traits), bit(3));
  // A record too short for the eight bytes.
  Bytes short_record(kFm27Traits + 7, 0);
  // The record ends seven bytes after the start of the mask, one short, so not even an offset is
  // returned.
  EXPECT_FALSE(traits_offset(*p.schema(), short_record));
  EXPECT_FALSE(traits_edit(*p.schema(), short_record, p.address, 0, bit(1)));
}

}  // namespace
}  // namespace velquor::profile
