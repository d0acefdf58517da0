/*
 * Checks the rules behind the staff page without drawing anything: where pending edits of a human
 * manager end up, how stored codes become text, the uid and age of the header, and the layout
 * chosen for a width. Tests that read a record start from the zeroed one staff_of makes, write
 * bytes at offset_of positions and compare the resulting text or number. The remaining tests pass
 * plain values.
 */
#include "profile_pages/staff_rules.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game_identity/builds.hpp"

namespace velquor::profile_pages {
namespace {

using edit_history::PendingEdit;

// The recorded build is set before schema() is asked for the record size. The zero fill means that
// a code a test does not write reads as 0.
staff::StaffProfile staff_of(std::string_view build) {
  staff::StaffProfile p;
  p.build.recorded = game_identity::recorded_build_named(build);
  p.address = 0x20000000;
  p.record = Bytes(static_cast<std::size_t>(p.schema()->staff_record_size), 0);
  return p;
}

// Gives the FM27 offset whatever profile it is used on, so it fits only records made for an FM27
// build.
std::uint64_t offset_of(std::string_view key) {
  return fields::find_field(fields::fm27_schema(), key)->offset;
}

// Every edge of the FM27 ranges a human-manager object keeps after its block.
TEST(HumanManagerEdits, MoveExactlyTheFieldsInsideTheMovedRanges) {
  struct Case {
    std::uint64_t offset;
    bool moved;
  };
  // The offsets sit on both sides of each edge. The moved ranges, ends included, are 0x10C to
  // 0x113, 0x140 to 0x147, 0x150 to 0x167, 0x170 to 0x177, 0x188 to 0x18B, 0x1D0 to 0x1D7 and the
  // single byte 0x23C.
  const Case cases[] = {
      {0x10B, false}, {0x10C, true}, {0x10F, true}, {0x110, true}, {0x113, true},
      {0x114, false}, {0x13F, false}, {0x140, true}, {0x147, true}, {0x148, false},
      {0x14F, false}, {0x150, true}, {0x167, true}, {0x168, false}, {0x16F, false},
      {0x170, true}, {0x177, true}, {0x178, false}, {0x187, false}, {0x188, true},
      {0x18B, true}, {0x18C, false}, {0x1CF, false}, {0x1D0, true}, {0x1D7, true},
      {0x1D8, false}, {0x23B, false}, {0x23C, true}, {0x23D, false}, {0x0, false},
  };
  const std::uint64_t record = 0x20000000;
  // The distance in bytes added to a moved edit: 832 is 0x340, so the edit at 0x2000010C goes to
  // 0x2000044C.
  const std::uint64_t block = 832;
  std::vector<PendingEdit> edits;
  // Only the address varies between these edits. They are moved in one call and checked by index,
  // so their order has to be kept too.
  for (const Case& c : cases) edits.push_back(PendingEdit{{0}, {1}, "", std::nullopt, record + c.offset});
  move_human_manager_edits(fields::fm27_schema(), record, block, edits);
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(edits[i].address, record + c.offset + (c.moved ? block : 0)) << std::hex << c.offset;
  }
}

// A block size of 0 stands for ordinary staff and must change nothing. The second address works
// out to record + 0xC, which no moved range covers, so it stays put even when the block is 832.
TEST(HumanManagerEdits, OrdinaryStaffAndEditsOutsideTheRecordStay) {
  const std::uint64_t record = 0x20000000;
  std::vector<PendingEdit> edits{{{0}, {1}, "", std::nullopt, record + 0x10C},
                                 {{0}, {1}, "", std::nullopt, record - 0x100 + 0x10C}};
  // The first call works on a copy, so the second one still starts from unmoved addresses.
  auto plain = edits;
  move_human_manager_edits(fields::fm27_schema(), record, 0, plain);
  EXPECT_EQ(plain, edits);
  move_human_manager_edits(fields::fm27_schema(), record, 832, edits);
  EXPECT_EQ(edits[0].address, record + 0x10C + 832);
  EXPECT_EQ(edits[1].address, record - 0x100 + 0x10C);  // a contract below the record
}

// The first match wins, so the second entry for code 4 is not reached. An unknown code is appended
// to the prefix with a blank between them, except after "#", where the number follows directly. An
// empty table simply falls through to the prefix.
TEST(CodeLabel, KnownCodeThenPrefixWithOrWithoutBlank) {
  const fields::CodeLabel table[] = {{4, "4-4-2"}, {7, "4-3-3"}, {4, "duplicate"}};
  EXPECT_EQ(code_label(table, 4, "Code"), "4-4-2");
  EXPECT_EQ(code_label(table, 9, "Code"), "Code 9");
  EXPECT_EQ(code_label(table, 9, "Formation #"), "Formation #9");
  EXPECT_EQ(code_label({}, 0, "Code"), "Code 0");
}

TEST(FormationLabels, OneRowOnlyWhenBothFormationsAreSet) {
  const fields::StaffDetailsLayout& layout = *fields::fm27_schema().staff_details;
  ASSERT_FALSE(layout.formations.empty());
  // Taken from the schema's own table, so the expected label follows the table. The 250 used below
  // has to remain a code that the table does not list.
  const auto known = layout.formations.front();
  struct Case {
    std::uint8_t in, out;
    std::optional<std::string> row;
  };
  // A 0 on either side means that formation is not set and suppresses the whole row. An unknown
  // code still counts as set and is shown by number.
  const Case cases[] = {
      {static_cast<std::uint8_t>(known.code), 0, std::nullopt},
      {0, static_cast<std::uint8_t>(known.code), std::nullopt},
      {static_cast<std::uint8_t>(known.code), 250,
       fmt::format("{} (com a bola) / Formation #250 (sem a bola)", known.label)},
  };
  for (const Case& c : cases) {
    auto p = staff_of("FM27_STEAM");
    p.record[offset_of("s_formation_in")] = c.in;
    p.record[offset_of("s_formation_out")] = c.out;
    EXPECT_EQ(formation_labels(fields::fm27_schema(), p, layout), c.row) << int(c.in) << "/" << int(c.out);
  }
}

TEST(FormationLabels, RecordTooShortGivesNoRow) {
  auto p = staff_of("FM27_STEAM");
  // Shrinks the record so that its last index is one below the second formation's offset. The
  // write on the next line stays in bounds because the first formation lies lower.
  p.record.resize(offset_of("s_formation_out"));  // the second byte lies just outside
  p.record[offset_of("s_formation_in")] = 4;
  EXPECT_EQ(formation_labels(fields::fm27_schema(), p, *fields::fm27_schema().staff_details), std::nullopt);
}

TEST(LicenceText, UnknownByteReadsAsCodeAndNumber) {
  auto p = staff_of("FM27_STEAM");
  p.record[offset_of("s_licence")] = 231;
  EXPECT_EQ(licence_text(fields::fm27_schema(), p, *fields::fm27_schema().staff_details), "Code 231");
}

// A known code shows its title with the number in brackets. Any other one tested, 0 included,
// shows the number alone after "código".
TEST(StaffJobText, KnownAndUnknownCodes) {
  EXPECT_EQ(staff_job_text(16), "Técnico (16)");
  EXPECT_EQ(staff_job_text(88), "Diretor Técnico (88)");
  EXPECT_EQ(staff_job_text(3), "código 3");
  EXPECT_EQ(staff_job_text(0), "código 0");
}

TEST(StaffHeader, UidAndAgeWithAndWithoutGameDate) {
  auto p = staff_of("FM27_STEAM");
  store_le<std::uint32_t>(p.record.data() + offset_of("s_id"), 123456);
  EXPECT_EQ(staff_header_uid(p), 123456u);
  const std::uint64_t dob = offset_of("s_dob");
  // The extra bit must be ignored. If 0x0200 | 100 were read whole, it would be day 612, and the
  // game date on day 100 would give 49 instead of 50.
  store_le<std::uint16_t>(p.record.data() + dob, 0x0200 | 100);  // game bits above the day
  store_le<std::uint16_t>(p.record.data() + dob + 2, 1980);
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, std::nullopt), 47);
  // Day 98 is before the birthday on day 100, so 2030 - 1980 = 50 becomes 49. On day 100 itself
  // the full 50 counts. Without a game date it is 2027 - 1980 = 47.
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, fields::GameDate{98, 2030}), 49);
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, fields::GameDate{100, 2030}), 50);
  store_le<std::uint16_t>(p.record.data() + dob + 2, 2028);  // after the base year
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, std::nullopt), std::nullopt);
  store_le<std::uint16_t>(p.record.data() + dob + 2, 1906);  // 121 years
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, std::nullopt), std::nullopt);
  store_le<std::uint16_t>(p.record.data() + dob + 2, 1907);
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, std::nullopt), 120);
  // Keeps three of the four date bytes, so the year is cut in half and no age can be given.
  p.record.resize(dob + 3);
  EXPECT_EQ(staff_header_age(fields::fm27_schema(), p.record, std::nullopt), std::nullopt);
}

// Each limit belongs to the wider layout, and the count goes from two straight to four. Columns
// are capped at 340 with gaps of 8: a width of 700 gives two columns, 2 * 340 + 8 = 688, while 500
// is less than that and is used in full.
TEST(StaffLayout, ColumnsByWidthAndTheRememberedTab) {
  EXPECT_EQ(staff_column_count(479.0f), 1);
  EXPECT_EQ(staff_column_count(480.0f), 2);
  EXPECT_EQ(staff_column_count(959.0f), 2);
  EXPECT_EQ(staff_column_count(960.0f), 4);
  EXPECT_FLOAT_EQ(manager_content_width(2000.0f, 8.0f), 4 * 340.0f + 24.0f);
  EXPECT_FLOAT_EQ(manager_content_width(1000.0f, 8.0f), 1000.0f);
  EXPECT_FLOAT_EQ(manager_content_width(700.0f, 8.0f), 688.0f);
  EXPECT_FLOAT_EQ(manager_content_width(500.0f, 8.0f), 500.0f);
  EXPECT_FLOAT_EQ(manager_content_width(400.0f, 8.0f), 340.0f);
  // A remembered Contract tab falls back to Overview when the flag is false, and is shown again
  // when it is true.
  EXPECT_EQ(shown_staff_tab(StaffTab::Contract, false), StaffTab::Overview);
  EXPECT_EQ(shown_staff_tab(StaffTab::Contract, true), StaffTab::Contract);
}

}  // namespace
}  // namespace velquor::profile_pages
