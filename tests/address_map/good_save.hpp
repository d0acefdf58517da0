#pragma once
// A save every validation check accepts, for any recorded build: players with names, unique uids,
// birth dates, abilities and contracts; staff with names, ids and birth dates; clubs with names
// and (where the map has a finance class) a full finance object with a positive transfer budget.
// Offsets are the game's own, stated here as literals, so a mistyped catalogue entry fails the
// validation tests. Tests break single records afterwards with `save.place`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fixture/save_builder.hpp"
#include "fixture/staff_club_builder.hpp"
#include "game_identity/builds.hpp"

namespace velquor::address_map::testing {

using fixture::Record;
using fixture::SaveBuilder;

struct PlayerLayout {
  std::uint64_t record_size = 0;
  std::uint64_t uid = 0;  // 32 bits read
  std::uint64_t dob = 0;  // date word
  std::uint64_t ca = 0;
  std::uint64_t pa = 0;
  std::uint64_t name = 0;           // game string pointer
  std::uint64_t contract_slot = 0;  // pointer to the contract
  std::uint64_t contract_size = 0;
  std::uint64_t wage = 0;    // in the contract
  std::uint64_t expiry = 0;  // in the contract, date word
};

inline PlayerLayout player_layout(game_identity::GameRelease release) {
  if (release == game_identity::GameRelease::Fm24) {
    return {1000, 0x284, 0x2BC, 0x200, 0x202, 0x2C0, 0x340, 112, 0x18, 0x40};
  }
  return {992, 0x294, 0x310, 0x264, 0x266, 0x2C8, 0x330, 196, 0x20, 0x48};
}

inline fixture::StaffLayout staff_layout(game_identity::GameRelease release) {
  switch (release) {
    case game_identity::GameRelease::Fm24:
      return fixture::fm24_staff_layout();
    case game_identity::GameRelease::Fm26:
      return fixture::fm26_staff_layout();
    case game_identity::GameRelease::Fm27:
      break;
  }
  return fixture::fm27_staff_layout();
}

inline fixture::ClubLayout club_layout(game_identity::GameRelease release) {
  switch (release) {
    case game_identity::GameRelease::Fm24:
      return fixture::fm24_club_layout();
    case game_identity::GameRelease::Fm26:
      return fixture::fm26_club_layout();
    case game_identity::GameRelease::Fm27:
      break;
  }
  return fixture::fm27_club_layout();
}

// s_id in the plain staff record.
inline std::uint64_t staff_id_offset(game_identity::GameRelease release) {
  return release == game_identity::GameRelease::Fm24 ? 0x104 : 0x10C;
}

// The transfer budget in a club's full finance object (FM27; the other releases have no finance
// class, so the club finance check does not apply there).
inline constexpr std::uint64_t kTransferBudget = 0x7C4;

inline constexpr std::uint32_t date_word(std::uint32_t year, std::uint32_t day) {
  return year << 16 | day;
}

struct SaveCounts {
  std::uint64_t humans = 1'000;
  std::uint64_t staff = 1'000;
  std::uint64_t clubs = 100;
};

struct GoodSave {
  // Lays out the records and the three arrays over them, for `build`'s release at `map`.
  GoodSave(const game_identity::RecordedBuild& build, SaveCounts counts,
           std::optional<game_identity::ModuleAddresses> map = std::nullopt)
      : save(map ? SaveBuilder(build, *map) : SaveBuilder(build)),
        player_offsets(player_layout(build.game)),
        staff_offsets(staff_layout(build.game)),
        club_offsets(club_layout(build.game)) {
    if (save.addresses().rva_current_date != 0) save.set_date(build.schema->base_year, 200);
    for (std::uint64_t i = 0; i < counts.humans; ++i) players.push_back(add_good_player(i));
    for (std::uint64_t i = 0; i < counts.staff; ++i) staff.push_back(add_good_staff(i));
    for (std::uint64_t i = 0; i < counts.clubs; ++i) clubs.push_back(add_good_club(i));
    save.set_humans(players);
    save.set_staff(staff);
    save.set_clubs(clubs);
  }
  explicit GoodSave(const game_identity::RecordedBuild& build) : GoodSave(build, SaveCounts{}) {}

  std::uint64_t add_good_player(std::uint64_t i) {
    const PlayerLayout& l = player_offsets;
    Record contract(static_cast<std::size_t>(l.contract_size));
    contract.u32(l.wage, 1'500).u32(l.expiry, date_word(2029, 181));
    Record record(static_cast<std::size_t>(l.record_size));
    record.u32(l.uid, static_cast<std::uint32_t>(100'000 + i))
        .u32(l.dob, date_word(1995, 40))
        .u16(l.ca, 120)
        .u16(l.pa, 150)
        .ptr(l.name, save.add_game_string(fmt::format("Player Number {}", i)))
        .ptr(l.contract_slot, save.add(contract));
    return save.add_player(fixture::PlayerObject{record, false, {}, std::nullopt});
  }

  std::uint64_t add_good_staff(std::uint64_t i) {
    fixture::StaffSpec spec;
    spec.record = Record(static_cast<std::size_t>(staff_offsets.record_size));
    spec.record->u32(staff_id_offset(save.build().release()),
                     static_cast<std::uint32_t>(500'000 + i));
    spec.name = fmt::format("Coach Number {}", i);
    spec.dob = date_word(1970, 90);
    return fixture::add_staff(save, staff_offsets, spec).record;
  }

  std::uint64_t add_good_club(std::uint64_t i) {
    fixture::ClubSpec spec;
    spec.uid = static_cast<std::uint32_t>(900 + i);
    spec.full_name = fmt::format("Clube Número {}", i);
    spec.name = fmt::format("Clube {}", i);
    const fixture::ClubAddresses club = fixture::add_club(save, club_offsets, spec);
    finances.push_back(club.finance);
    if (save.addresses().full_finance_vtable_rva != 0) {
      save.place_le(club.finance + kTransferBudget, std::uint32_t{2'000'000});
    }
    return club.record;
  }

  // Bytes into one record of the save, at the layout's offsets.
  template <class T>
  void put(std::uint64_t address, std::uint64_t offset, T value) {
    save.place_le(address + offset, value);
  }

  SaveBuilder save;
  PlayerLayout player_offsets;
  fixture::StaffLayout staff_offsets;
  fixture::ClubLayout club_offsets;
  std::vector<std::uint64_t> players;
  std::vector<std::uint64_t> staff;
  std::vector<std::uint64_t> clubs;
  std::vector<std::uint64_t> finances;  // of each club, in club order
};

}  // namespace velquor::address_map::testing
