// The game's current date read through the build's date word, on an attached game backed by the
// in-memory fake.

#include "game_identity/current_date.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "fixture/fake_process.hpp"

namespace velquor::game_identity {
namespace {

constexpr std::uint64_t kBase = 0x7FF700000000;

using fixture::FakeProcessApi;

// Packs the date word these tests store: the year in the upper 16 bits and the day of the year in
// the lower ones, so (2024, 1) gives 0x07E80001.
constexpr std::uint32_t word_of(std::uint32_t year, std::uint32_t day) { return year << 16 | day; }

// Members are built in order of declaration, and process and game both come from api, so api must
// stay first.
class CurrentDateTest : public ::testing::Test {
 protected:
  FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(100);
  AttachedGame game = fixture::attach_fake_game(api, 100, kBase, 0x100000);
};

TEST_F(CurrentDateTest, CurrentDate) {
  constexpr std::uint64_t kDateRva = 0x53597C8;
  game.build.addresses.rva_current_date = kDateRva;
  struct Case {
    std::uint32_t word;
    std::optional<fields::GameDate> date;
  };
  // Accepted years run from 1900 to 2200, and day 366 needs a leap year: 2000 is one, 2100 is not.
  // GameDate takes the day first, unlike word_of.
  const Case cases[] = {
      {word_of(2024, 1), fields::GameDate{1, 2024}},
      {word_of(2201, 1), std::nullopt},
      {word_of(2200, 365), fields::GameDate{365, 2200}},
      {word_of(1899, 100), std::nullopt},
      {word_of(1900, 1), fields::GameDate{1, 1900}},
      {word_of(2026, 0), std::nullopt},
      {word_of(2023, 366), std::nullopt},
      {word_of(2024, 366), fields::GameDate{366, 2024}},
      {word_of(2000, 366), fields::GameDate{366, 2000}},
      {word_of(2100, 366), std::nullopt},
      {word_of(2025, 0xFE00 | 200), fields::GameDate{200, 2025}},  // bits 9..15 are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    process.put_u32(kBase + kDateRva, c.word);
    EXPECT_EQ(read_current_date(game), c.date);
  }
}

TEST_F(CurrentDateTest, CurrentDateNeedsAReadableWordInRange) {
  process.put_u32(kBase + 0x40, word_of(2024, 10));
  // An offset of 0, as FM26_STEAM has, gives no date.
  game.build.addresses.rva_current_date = 0;
  EXPECT_EQ(read_current_date(game), std::nullopt);
  game.build.addresses.rva_current_date = 0x44;  // not mapped
  EXPECT_EQ(read_current_date(game), std::nullopt);
  game.build.addresses.rva_current_date = 0x40;
  EXPECT_EQ(read_current_date(game), (fields::GameDate{10, 2024}));

  // The word must lie wholly at or below 0x7FFFFFFFFFFE, and the address must not wrap.
  const auto at = [&](std::uint64_t base, std::uint64_t rva) {
    game.module_base = base;
    game.build.addresses.rva_current_date = rva;
    // Stores a valid word at each address tried, so a missing date comes from the address checks
    // and not from unmapped memory.
    process.put_u32(base + rva, word_of(2024, 10));
    return read_current_date(game);
  };
  // With 0xFB the four bytes end at 0x7FFFFFFFFFFE, the last one allowed; with 0xFC they end one
  // byte later.
  EXPECT_EQ(at(0x7FFFFFFFFF00, 0xFB), (fields::GameDate{10, 2024}));
  EXPECT_EQ(at(0x7FFFFFFFFF00, 0xFC), std::nullopt);
  EXPECT_EQ(at(0x10000, 1), (fields::GameDate{10, 2024}));
  EXPECT_EQ(at(0xFFFF, 1), std::nullopt);
  // This sum wraps round to address 0.
  EXPECT_EQ(at(0xFFFFFFFFFFFFFF00, 0x100), std::nullopt);
}

}  // namespace
}  // namespace velquor::game_identity
