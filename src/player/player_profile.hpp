#pragma once
// Everything the profile pages need to show and edit one player without going back to the game:
// the record in its plain layout, the contract sub-record, the linked texts, the languages, the
// game date, the four detail lists, and the game addresses edits are written to. A profile owns
// all it holds and can be moved between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "fields/field_access.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "person/game_structures.hpp"
#include "person/person_languages.hpp"
#include "game_identity/builds.hpp"

namespace velquor::player {

// A date word as read from the game, with the date decoded from it (year = raw >> 16, day of
// year = raw & 0x1FF).
struct RawDate {
  std::uint32_t raw = 0;
  fields::GameDate date;
  static RawDate of(std::uint32_t raw) { return RawDate{raw, fields::decode_game_date(raw)}; }
  friend bool operator==(const RawDate&, const RawDate&) = default;
};

struct InjuryEntry {
  std::string name;
  std::uint64_t address = 0;       // the injury object
  RawDate start;
  std::uint64_t days_address = 0;  // where `days` lives; light days follow it
  std::uint16_t days = 0;
  std::uint16_t light_days = 0;
  friend bool operator==(const InjuryEntry&, const InjuryEntry&) = default;
};

struct AbsenceEntry {
  std::uint64_t address = 0;  // the absence object
  RawDate start;
  std::uint64_t days_address = 0;
  std::uint16_t days = 0;
  std::uint8_t kind = 0;
  friend bool operator==(const AbsenceEntry&, const AbsenceEntry&) = default;
};

struct RelationEntry {
  std::string name;             // of the related club or nation
  std::uint64_t address = 0;    // the relation element
  std::uint64_t target = 0;     // the related object
  std::uint8_t kind_a = 0;
  std::uint8_t kind_b = 0;
  std::uint8_t extra = 0;
  std::uint8_t reason = 0;
  friend bool operator==(const RelationEntry&, const RelationEntry&) = default;
};

struct ContractBonusEntry {
  std::uint64_t address = 0;        // the bonus element
  std::uint64_t value_address = 0;  // where `value` lives
  std::uint32_t value = 0;
  std::uint16_t second_value = 0;
  std::uint8_t code = 0;
  friend bool operator==(const ContractBonusEntry&, const ContractBonusEntry&) = default;
};

// One detail list: not mapped in the release, mapped but unreadable, or read whole (possibly
// empty, in the game's order).
enum class DetailState : std::uint8_t { NotMapped, Unavailable, Entries };

template <class T>
struct DetailList {
  DetailState state = DetailState::NotMapped;
  std::vector<T> entries;  // only for Entries

  static DetailList not_mapped() { return {}; }
  static DetailList unavailable() { return DetailList{DetailState::Unavailable, {}}; }
  static DetailList of(std::vector<T> entries) {
    return DetailList{DetailState::Entries, std::move(entries)};
  }
  static DetailList of(std::optional<std::vector<T>> entries) {
    return entries ? of(std::move(*entries)) : unavailable();
  }
  bool has_entries() const { return state == DetailState::Entries; }
  friend bool operator==(const DetailList&, const DetailList&) = default;
};

// The current game date read with the profile.
struct ProfileDate {
  std::uint32_t valid = 0;  // 1 or 0
  std::uint32_t raw = 0;    // as read
  std::uint16_t year = 0;
  std::uint16_t day_of_year = 0;
  friend bool operator==(const ProfileDate&, const ProfileDate&) = default;
};

struct PlayerProfile {
  std::uint64_t address = 0;             // the write base of own fields
  std::uint64_t index = 0;               // slot in the humans array
  std::uint64_t player_coach_extra = 0;  // 0 for a plain player
  game_identity::GameBuild build;
  Bytes record;  // plain layout, the schema's player record size
  std::optional<std::string> name;
  std::optional<std::uint64_t> contract_address;
  std::optional<Bytes> contract;
  std::optional<std::uint64_t> club_address;
  std::optional<std::string> club_name;
  std::optional<std::string> nationality;
  std::optional<std::string> birthplace;
  std::optional<std::vector<person::LanguageEntry>> languages;
  DetailList<InjuryEntry> injuries;
  DetailList<AbsenceEntry> absences;
  DetailList<RelationEntry> relations;
  DetailList<ContractBonusEntry> bonuses;
  ProfileDate game_date;

  const fields::ReleaseSchema* schema() const {
    return build.recorded != nullptr ? build.recorded->schema : nullptr;
  }
  // What the field readers need: the schema, the record and the contract image.
  fields::RecordImages images() const {
    fields::RecordImages out{schema(), record, std::nullopt};
    if (contract) out.contract = ByteView(*contract);
    return out;
  }
  // The game address of an own field at a plain-layout offset (moved past the player-coach block
  // for a player-coach record).
  std::uint64_t field_address(std::uint64_t offset) const {
    const fields::ReleaseSchema* s = schema();
    return address + (s != nullptr ? person::translate_player_offset(*s, offset, player_coach_extra)
                                   : offset);
  }

  friend bool operator==(const PlayerProfile&, const PlayerProfile&) = default;
};

// A full, deep copy: the interface keeps it unedited beside the copy a page edits.
inline PlayerProfile clone_player_profile(const PlayerProfile& profile) { return profile; }

}  // namespace velquor::player
