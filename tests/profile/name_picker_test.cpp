/*
 * Checks the picker that replaces a person's name with one already in the loaded name table. A
 * query is filtered into a ranked list of entries, the chosen record is checked against the table
 * and its index, and the edit stores that record's address in an eight-byte slot of the player
 * image. Entries are identified by record address, and zero stands for an empty slot.
 */
#include "profile/name_picker.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>

#include "profile/profile_fixture.hpp"

namespace velquor::profile {
namespace {

using person::NameEntry;

std::vector<std::string> texts(const std::vector<const NameEntry*>& found) {
  std::vector<std::string> out;
  for (const NameEntry* e : found) out.push_back(e->text);
  return out;
}

// A lower rank is a better match, and no value means no match. "An" is shorter than the query, so
// it cannot contain it.
TEST(NameMatchRank, EqualPrefixOrInside) {
  EXPECT_EQ(name_match_rank("Ana", "ana"), 0);
  EXPECT_EQ(name_match_rank("Anabela", "ana"), 1);
  EXPECT_EQ(name_match_rank("Mariana", "ana"), 2);
  EXPECT_EQ(name_match_rank("Bruno", "ana"), std::nullopt);
  EXPECT_EQ(name_match_rank("ÉLIO", "élio"), 0) << "lower-cased beyond ASCII";
  EXPECT_EQ(name_match_rank("An", "ana"), std::nullopt);
}

// An entry holds text, record and use count. Rank outweighs use: Mariana (50 uses) only has the
// query inside, so it follows Anabela (1 use), which starts with it. In the bytewise order, the
// space in "Ana Lúcia" is 0x20, the s in "Anastácia" 0x73 and the first UTF-8 byte of í 0xC3.
TEST(FilterExistingNames, RankThenUseThenTextThenTableOrder) {
  const std::vector<NameEntry> names = {
      {"Mariana", 1, 50},  {"Anabela", 2, 1},  {"Ana", 3, 2},       {"Bruno", 4, 99},
      {"Anastácia", 5, 7}, {"Anaís", 6, 7},    {"Juliana", 7, 3},   {"Ana", 8, 40},
      {"Ana Lúcia", 9, 7},
  };
  const auto found = filter_existing_names(names, "  ANA ", 12);
  // "Ana" is listed once (the more used record); "Ana Lúcia" < "Anastácia" < "Anaís" bytewise
  // at equal use; then Anabela; rank 2 by use.
  EXPECT_EQ(texts(found), (std::vector<std::string>{"Ana", "Ana Lúcia", "Anastácia", "Anaís",
                                                    "Anabela", "Mariana", "Juliana"}));
  // Record 8 has 40 uses against 2 for record 3, so it stands for both.
  EXPECT_EQ(found.front()->record, 8u);
}

// Rank and use are equal here, so text decides, and "Rui" sorts before the longer "Ruiz". The two
// "Ruiz" tie on everything, and table order picks record 2.
TEST(FilterExistingNames, EqualKeysKeepTableOrderAndPrefixesComeFirst) {
  const std::vector<NameEntry> names = {{"Rui", 1, 5}, {"Ruiz", 2, 5}, {"Ruiz", 3, 5}};
  const auto found = filter_existing_names(names, "ru", 12);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->record, 1u);
  EXPECT_EQ(found[1]->record, 2u) << "the first of two equal entries";
}

// One "Silva" plus "Silva 00" to "Silva 10" makes 12. If the limit were applied before repeats are
// dropped, the 40 equal entries would use it up.
TEST(FilterExistingNames, LimitCountsDistinctTextsEvenBehindManyRepeats) {
  std::vector<NameEntry> names;
  for (std::uint64_t i = 0; i < 40; ++i) names.push_back({"Silva", 100 + i, 90});  // repeats
  for (std::uint64_t i = 0; i < 20; ++i) {
    names.push_back({fmt::format("Silva {:02}", i), 200 + i, 1});
  }
  const auto found = filter_existing_names(names, "silva", 12);
  ASSERT_EQ(found.size(), 12u);
  EXPECT_EQ(found[0]->text, "Silva");
  EXPECT_EQ(found[1]->text, "Silva 00");
  EXPECT_EQ(found[11]->text, "Silva 10");
}

TEST(FilterExistingNames, BlankQueryListsNothing) {
  const std::vector<NameEntry> names = {{"Ana", 1, 1}};
  EXPECT_TRUE(filter_existing_names(names, "", 12).empty());
  EXPECT_TRUE(filter_existing_names(names, " \t ", 12).empty());
  EXPECT_TRUE(filter_existing_names(names, "zzz", 12).empty());
}

TEST(NameSlotText, DashUnknownOrTheRecordText) {
  const std::vector<NameEntry> names = {{"Ana", 0x7000, 1}};
  // The index maps a record address to a position in the name list, so the two must belong
  // together.
  const std::unordered_map<std::uint64_t, std::size_t> index = {{0x7000, 0}};
  EXPECT_EQ(name_slot_text(0, names, index), "—");
  EXPECT_EQ(name_slot_text(0x7000, names, index), "Ana");
  EXPECT_EQ(name_slot_text(0x8000, names, index), "(registro desconhecido)");
}

TEST(CheckNameChoice, RefusesARecordTheLoadedNamesNoLongerHold) {
  auto names = std::make_shared<const std::vector<NameEntry>>(
      std::vector<NameEntry>{{"Ana", 0x7000, 1}, {"Rui", 0x7100, 1}});
  const std::unordered_map<std::uint64_t, std::size_t> index = {{0x7000, 0}, {0x7100, 1}};
  EXPECT_TRUE(check_name_choice(0x7100, names, index));
  EXPECT_TRUE(check_name_choice(0, names, index)) << "clearing the popular name";
  const auto stale = check_name_choice(0x7200, names, index);
  ASSERT_FALSE(stale);
  EXPECT_NE(stale.error().find("não está mais"), std::string::npos);
  // An index left from another list: the entry it points at is a different record.
  const std::unordered_map<std::uint64_t, std::size_t> old_index = {{0x7300, 1}};
  // 0x7300 leads to position 1, whose own record is 0x7100, so finding the key in the index is not
  // enough.
  EXPECT_FALSE(check_name_choice(0x7300, names, old_index));
  EXPECT_FALSE(check_name_choice(0x7000, nullptr, index)) << "names dropped by a reset";
}

TEST(NameSlotEdit, EightBytePointerAtTheSlot) {
  player::PlayerProfile p = testing::player_of("FM27_STEAM");
  constexpr std::uint64_t kCommon = 0x2E8;
  store_le(p.record.data() + kCommon, std::uint64_t{0x7000});
  // The pointer 0x7100 is what gets written; "Ana" and "Rui" only feed the texts.
  const auto edit = name_slot_edit(*p.schema(), p.record, p.address, "p_name_common_sub",
                                   "Nome popular", "Ana", 0x7100, "Rui");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->address, p.address + kCommon);
  EXPECT_EQ(edit->old_bytes, (Bytes{0x00, 0x70, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(edit->new_bytes, (Bytes{0x00, 0x71, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(edit->text, "Nome popular: Ana → Rui");
  EXPECT_EQ(edit->change->before, "Ana");
  EXPECT_EQ(edit->change->after, "Rui");
  EXPECT_EQ(load_le<std::uint64_t>(p.record, kCommon), 0x7100u);
  // The first edit updated the image, so the slot already holds 0x7100.
  EXPECT_FALSE(name_slot_edit(*p.schema(), p.record, p.address, "p_name_common_sub",
                              "Nome popular", "Rui", 0x7100, "Rui"))
      << "the name it already holds";
}

TEST(NameSlotOffset, AllEightBytesInsideAMappedSlot) {
  const fields::ReleaseSchema& fm27 = fields::fm27_schema();
  constexpr std::size_t kCommon = 0x2E8;
  const struct {
    std::string_view key;
    std::size_t image_size;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"p_name_common_sub", kCommon + 8, kCommon},
      {"p_name_common_sub", kCommon + 7, std::nullopt},  // the pointer's last byte cut off
      {"p_name_common_sub", kCommon, std::nullopt},
      {"p_no_such_field", 0x1000, std::nullopt},
  };
  // An image of kCommon + 8 bytes just fits the pointer, whose last byte is at kCommon + 7. The
  // edit runs on a copy and must accept and refuse the same images as the offset lookup.
  for (const auto& c : cases) {
    const Bytes image(c.image_size, 0);
    EXPECT_EQ(name_slot_offset(fm27, image, c.key), c.expected) << c.key << " " << c.image_size;
    Bytes copy = image;
    const bool written =
        name_slot_edit(fm27, copy, 0x10000000, c.key, "Nome popular", "—", 0x7100, "Rui")
            .has_value();
    EXPECT_EQ(written, c.expected.has_value()) << c.key << " " << c.image_size;
    if (!written) {
      EXPECT_EQ(copy, image) << "nothing written";
    }
  }
}

// The slot list passed in is the same each time; the release's schema decides which slots are
// kept.
TEST(MappedNameSlots, OnlyReleasesWithNameRecords) {
  EXPECT_EQ(mapped_name_slots(fields::fm27_schema(), person::PLAYER_NAME_SLOTS).size(), 3u);
  EXPECT_TRUE(mapped_name_slots(fields::fm24_schema(), person::PLAYER_NAME_SLOTS).empty());
  EXPECT_TRUE(mapped_name_slots(fields::fm26_schema(), person::PLAYER_NAME_SLOTS).empty());
}

}  // namespace
}  // namespace velquor::profile
