/*
 * Builds player, staff and club rows for tests without reading a game. The player and staff
 * builders give each row a zero-filled record image of fixed size beside its plain fields, so code
 * that reads dates from the image and code that reads the fields can both be exercised. The two
 * are set independently: a birth year passed in does not reach the image. Only the player builder
 * writes a date of birth; for staff, a test calls put_date on the finished row.
 */
#pragma once
// Rows for the search tests, built directly in memory as the lists builder leaves them: FM27
// record images with the date of birth and the position familiarities at their catalogue
// offsets.

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search::testing {

// FM27 player record offsets, written literally so a catalogue mistake shows.
inline constexpr std::size_t kPlayerImage = 992;
inline constexpr std::size_t kPlayerDob = 0x310;
inline constexpr std::size_t kPosGk = 0x150;  // then one byte per position, table order
inline constexpr std::size_t kStaffImage = 576;
inline constexpr std::size_t kStaffDob = 0x188;

// Built on the first call and shared afterwards, so the reference stays valid. The name must be a
// recorded build, because the lookup result is dereferenced directly.
inline const game_identity::GameBuild& fm27_steam() {
  static const game_identity::GameBuild build =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
  return build;
}

// Writes four bytes, day then year, both little-endian: day 182 of 1990 becomes B6 00 C6 07. The
// image must already reach at + 4, as nothing is checked here.
inline void put_date(Bytes& image, std::size_t at, std::uint16_t day, std::uint16_t year) {
  store_le<std::uint16_t>(image.data() + at, day);
  store_le<std::uint16_t>(image.data() + at + 2, year);
}

inline search_lists::PlayerRow player(std::string name, std::uint32_t uid, std::uint8_t ca,
                                     std::uint8_t pa, std::uint64_t address,
                                     std::uint16_t birth_year = 0, std::uint16_t dob_day = 0,
                                     std::uint16_t dob_year = 0,
                                     std::optional<std::uint32_t> club = std::nullopt,
                                     std::optional<std::uint32_t> owner = std::nullopt) {
  search_lists::PlayerRow r;
  r.name = std::move(name);
  // Sizing comes before put_date, which writes through the raw pointer.
  r.image.assign(kPlayerImage, 0);
  put_date(r.image, kPlayerDob, dob_day, dob_year);
  r.uid = uid;
  r.ca = ca;
  r.pa = pa;
  r.address = address;
  r.birth_year = birth_year;
  r.club_uid = club;
  r.owning_club_uid = owner;
  return r;
}

inline search_lists::StaffRow staff(std::string name, std::uint32_t uid, std::uint8_t ca,
                                    std::uint8_t pa, std::uint64_t address,
                                    std::uint16_t birth_year = 0) {
  search_lists::StaffRow r;
  r.name = std::move(name);
  r.image.assign(kStaffImage, 0);
  r.uid = uid;
  r.ca = ca;
  r.pa = pa;
  r.address = address;
  r.birth_year = birth_year;
  return r;
}

// Clubs carry no image; an empty budget stays distinct from a budget of 0.
inline search_lists::ClubRow club(std::string name, std::string full_name, std::uint32_t uid,
                                  std::optional<std::uint32_t> budget, std::uint64_t address,
                                  std::uint8_t gender = 0) {
  search_lists::ClubRow r;
  r.name = std::move(name);
  r.full_name = std::move(full_name);
  r.uid = uid;
  r.transfer_budget = budget;
  r.address = address;
  r.gender = gender;
  return r;
}

}  // namespace velquor::search::testing
