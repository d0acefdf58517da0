/*
 * Assembles a player's profile from one copied record image and a series of live reads.
 * load_player_profile first calls read_player_record, which copies the object and cuts out a
 * player-coach's extra block, and then takes the names from pointers in that image. The contract,
 * club, nationality and birthplace, languages and detail lists are read from the game object
 * itself, so their offsets must be moved past the block by the same extra size. Each detail list
 * is decoded as a whole: an entry that fails its checks makes that list absent, while the other
 * lists and the profile go on.
 */
#include "player/player_loader.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/text.hpp"
#include "fields/details_layouts.hpp"
#include "person/live_access.hpp"
#include "person/display_name.hpp"
#include "person/game_structures.hpp"
#include "person/person_languages.hpp"
#include "process/readers.hpp"

namespace velquor::player {

namespace {

using person::checked_add;
using person::is_plausible_address;
using person::is_plausible_span;
using person::kPlausibleMax;

// Every date word of a player is judged by the one calendar rule of game dates (day 366 only in
// a leap year).
bool plausible_date(std::uint32_t raw) {
  return fields::is_valid_game_date(fields::decode_game_date(raw));
}

// A field of `width` bytes at `offset` lies inside `bytes`.
bool inside(ByteView bytes, std::uint64_t offset, std::uint64_t width) {
  // Comparing the offset first keeps the subtraction from wrapping. In 16 bytes, a field of 4 at
  // offset 12 fits, while at 13 only 3 bytes are left and it does not.
  return offset <= bytes.size() && bytes.size() - offset >= width;
}

// The last byte of a field of `width` bytes at address + offset is at most kPlausibleMax.
bool ends_plausibly(std::uint64_t address, std::uint64_t offset, std::uint64_t width) {
  const auto start = checked_add(address, offset);
  // Written as a distance to the limit, so that start + width is never formed and cannot overflow.
  // The width must be at least 1, since width - 1 would wrap for 0.
  return start && *start <= kPlausibleMax && width - 1 <= kPlausibleMax - *start;
}

// Reads without a bounds check: the caller must first have shown with inside, or by the element's
// own width, that the field lies in the bytes.
template <class T>
T field(ByteView bytes, std::uint64_t offset) {
  return load_le_unchecked<T>(bytes.data() + offset);
}

// The pointer an Own field of the image holds; 0 when the field is missing, absent in the
// release or does not fit the image.
std::uint64_t image_pointer(const fields::ReleaseSchema& schema, ByteView image,
                            std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Own) return 0;
  return load_le<std::uint64_t>(image, def->offset).value_or(0);
}

// The 64-bit word at record + the translated offset, when its 8 bytes lie in user space.
std::optional<std::uint64_t> holder_word(const game_identity::AttachedGame& game,
                                         std::uint64_t record, std::uint64_t offset) {
  const auto slot = checked_add(record, offset);
  if (!slot || !is_plausible_span(*slot, 8)) return std::nullopt;
  const auto value = process::read_u64(game, *slot);
  if (!value) return std::nullopt;
  return *value;
}

// Carries the four lists from read_detail_lists to the profile. Each has its own state, so one can
// be unavailable while the others hold entries.
struct Lists {
  DetailList<InjuryEntry> injuries;
  DetailList<AbsenceEntry> absences;
  DetailList<RelationEntry> relations;
  DetailList<ContractBonusEntry> bonuses;
};

// The holder's vector stores 8-byte pointers to separate injury records, so each record is fetched
// on its own before its fields are checked.
std::optional<std::vector<InjuryEntry>> read_injuries(const game_identity::AttachedGame& game,
                                                      const fields::PlayerDetailsLayout& layout,
                                                      std::uint64_t holder) {
  const auto vector = person::read_game_vector(game, holder, layout.injuries_offset, 8, 16);
  if (!vector) return std::nullopt;
  const person::ExactRead read = person::exact_reader(game);
  return person::decode_all<InjuryEntry>(
      vector->count(8), [&](std::size_t i, std::vector<InjuryEntry>& out) {
        const std::uint64_t p = field<std::uint64_t>(vector->element(i, 8), 0);
        if (!is_plausible_address(p) || layout.injury_size == 0 ||
            !is_plausible_span(p, layout.injury_size)) {
          return false;
        }
        // The record is copied in one read, and the date, the day counts and the name pointer all
        // come from that copy; only the name text needs further reads.
        const auto bytes = read(p, layout.injury_size);
        if (!bytes) return false;
        const ByteView b(*bytes);
        if (!inside(b, layout.injury_name_pointer_offset, 8)) return false;
        auto name = person::read_pointed_text_exact(
            read, field<std::uint64_t>(b, layout.injury_name_pointer_offset),
            layout.injury_name_offset);
        if (!name) return false;
        if (!inside(b, layout.injury_date_offset, 4)) return false;
        const auto date = field<std::uint32_t>(b, layout.injury_date_offset);
        if (!plausible_date(date)) return false;
        // Both day counts are 16 bits wide and must be neighbours, because the one 4-byte check
        // here covers the pair. With the days at offset 16, the light days have to be at 18.
        if (layout.injury_light_days_offset != layout.injury_days_offset + 2 ||
            !inside(b, layout.injury_days_offset, 4)) {
          return false;
        }
        const auto days = field<std::uint16_t>(b, layout.injury_days_offset);
        const auto light_days = field<std::uint16_t>(b, layout.injury_light_days_offset);
        // The light days are part of the total, so 30 days with 10 light ones pass and 30 with 31
        // do not. The address check spans 4 bytes because the entry hands on the game address of
        // the whole pair.
        if (days > 3000 || light_days > days || !ends_plausibly(p, layout.injury_days_offset, 4)) {
          return false;
        }
        out.push_back(InjuryEntry{std::move(*name), p, RawDate::of(date),
                                  p + layout.injury_days_offset, days, light_days});
        return true;
      });
}

// Absences hang off the same holder as the injuries and are also reached through a vector of
// pointers, but they carry no name to follow.
std::optional<std::vector<AbsenceEntry>> read_absences(const game_identity::AttachedGame& game,
                                                       const fields::PlayerDetailsLayout& layout,
                                                       std::uint64_t holder) {
  const auto vector = person::read_game_vector(game, holder, layout.absences_offset, 8, 16);
  if (!vector) return std::nullopt;
  return person::decode_all<AbsenceEntry>(
      vector->count(8), [&](std::size_t i, std::vector<AbsenceEntry>& out) {
        const std::uint64_t p = field<std::uint64_t>(vector->element(i, 8), 0);
        if (!is_plausible_span(p, layout.absence_size)) return false;
        const auto bytes = person::read_exact_bytes(game, p, layout.absence_size);
        if (!bytes) return false;
        const ByteView b(*bytes);
        if (!inside(b, layout.absence_kind_offset, 1) || !inside(b, layout.absence_date_offset, 4) ||
            !inside(b, layout.absence_days_offset, 2)) {
          return false;
        }
        // The date decides whether the record is believable; the kind and the day count are passed
        // on as read.
        const auto date = field<std::uint32_t>(b, layout.absence_date_offset);
        if (!plausible_date(date) || !ends_plausibly(p, layout.absence_days_offset, 2)) {
          return false;
        }
        out.push_back(AbsenceEntry{p, RawDate::of(date), p + layout.absence_days_offset,
                                   field<std::uint16_t>(b, layout.absence_days_offset),
                                   field<std::uint8_t>(b, layout.absence_kind_offset)});
        return true;
      });
}

// Here the vector holds the relation records themselves, one every relation_size bytes, and not
// pointers. The fields are therefore read from the element, and element_address gives its place in
// the game.
std::optional<std::vector<RelationEntry>> read_relations(const game_identity::AttachedGame& game,
                                                         const fields::PlayerDetailsLayout& layout,
                                                         std::uint64_t holder) {
  const std::uint64_t size = layout.relation_size;
  const auto vector = person::read_game_vector(game, holder, layout.relations_offset, size, 64);
  if (!vector) return std::nullopt;
  const person::ExactRead read = person::exact_reader(game);
  return person::decode_all<RelationEntry>(
      vector->count(size), [&](std::size_t i, std::vector<RelationEntry>& out) {
        const ByteView e = vector->element(i, size);
        const std::uint64_t address = vector->element_address(i, size);
        if (!inside(e, layout.relation_kind_a_offset, 1) ||
            !inside(e, layout.relation_kind_b_offset, 1)) {
          return false;
        }
        // Two bytes together form the kind, and both must match the layout's pair for the entry to
        // be used.
        const fields::RelationKind kind{field<std::uint8_t>(e, layout.relation_kind_a_offset),
                                        field<std::uint8_t>(e, layout.relation_kind_b_offset)};
        // The kind tells what the target pointer leads to, and clubs and nations keep their name
        // at different offsets.
        std::uint64_t name_offset = 0;
        if (kind == layout.favourite_club_kind) {
          name_offset = layout.club_name_offset;
        } else if (kind == layout.other_nation_kind) {
          name_offset = layout.nation_name_offset;
        } else {
          return true;  // some other relation: not one the profile shows
        }
        // The target is looked at only after the kind has matched, so an entry of another kind
        // with no usable pointer there does not fail the list.
        if (!inside(e, layout.relation_target_offset, 8)) return false;
        const auto target = field<std::uint64_t>(e, layout.relation_target_offset);
        if (!is_plausible_address(target)) return false;
        auto name = person::read_pointed_text_exact(read, target, name_offset);
        if (!name || !is_plausible_span(address, size) ||
            !inside(e, layout.relation_extra_offset, 1) ||
            !inside(e, layout.relation_reason_offset, 1)) {
          return false;
        }
        out.push_back(RelationEntry{std::move(*name), address, target, kind.a, kind.b,
                                    field<std::uint8_t>(e, layout.relation_extra_offset),
                                    field<std::uint8_t>(e, layout.relation_reason_offset)});
        return true;
      });
}

// Bonuses lie in line in a vector of the contract sub-record, so this needs the resolved contract
// address and not the player's.
std::optional<std::vector<ContractBonusEntry>> read_bonuses(
    const game_identity::AttachedGame& game, const fields::PlayerDetailsLayout& layout,
    std::uint64_t contract) {
  const std::uint64_t size = layout.bonus_size;
  const auto vector = person::read_game_vector(game, contract, layout.bonuses_offset, size, 32);
  if (!vector) return std::nullopt;
  return person::decode_all<ContractBonusEntry>(
      vector->count(size), [&](std::size_t i, std::vector<ContractBonusEntry>& out) {
        const ByteView e = vector->element(i, size);
        const std::uint64_t address = vector->element_address(i, size);
        if (size == 0 || !is_plausible_span(address, size) ||
            !inside(e, layout.bonus_value_offset, 4) ||
            !inside(e, layout.bonus_second_offset, 2) || !inside(e, layout.bonus_code_offset, 1) ||
            !ends_plausibly(address, layout.bonus_value_offset, 4)) {
          return false;
        }
        // The entry keeps the game address of its value field beside the value; that is why the
        // field's end was checked against the address limit and not just against the element.
        out.push_back(ContractBonusEntry{address, address + layout.bonus_value_offset,
                                         field<std::uint32_t>(e, layout.bonus_value_offset),
                                         field<std::uint16_t>(e, layout.bonus_second_offset),
                                         field<std::uint8_t>(e, layout.bonus_code_offset)});
        return true;
      });
}

// Injuries and absences share one holder, relations have another, and bonuses come from the
// contract. The layout gives the holder slots as plain-layout offsets, so they are translated by
// `extra` before being applied to the live record.
Lists read_detail_lists(const game_identity::AttachedGame& game,
                        const fields::ReleaseSchema& schema, std::uint64_t record,
                        std::uint64_t extra, std::optional<std::uint64_t> contract) {
  Lists lists;
  if (schema.player_details == nullptr) return lists;  // all four NotMapped
  const fields::PlayerDetailsLayout& layout = *schema.player_details;
  const std::uint64_t injury_slot =
      person::translate_player_offset(schema, layout.injury_holder_offset, extra);
  const std::uint64_t relations_slot =
      person::translate_player_offset(schema, layout.relations_holder_offset, extra);

  const auto injury_holder = holder_word(game, record, injury_slot);
  const auto relations_holder = holder_word(game, record, relations_slot);

  if (injury_holder && is_plausible_address(*injury_holder)) {
    lists.injuries = DetailList<InjuryEntry>::of(read_injuries(game, layout, *injury_holder));
    lists.absences = DetailList<AbsenceEntry>::of(read_absences(game, layout, *injury_holder));
  } else if (layout.null_holder_is_empty && holder_word(game, record, injury_slot) == 0) {
    // Checked by a second read: a word that reads as anything but 0 is not "no injuries".
    lists.injuries = DetailList<InjuryEntry>::of(std::vector<InjuryEntry>{});
    lists.absences = DetailList<AbsenceEntry>::of(std::vector<AbsenceEntry>{});
  } else {
    // Reached when the holder word could not be read, is neither 0 nor plausible, or is 0 in a
    // release where null does not mean empty. Reporting an empty list in these cases would claim
    // that the player has no injuries.
    lists.injuries = DetailList<InjuryEntry>::unavailable();
    lists.absences = DetailList<AbsenceEntry>::unavailable();
  }

  // null_holder_is_empty is not consulted for relations: a null holder makes them unavailable, not
  // empty.
  lists.relations = relations_holder && is_plausible_address(*relations_holder)
                        ? DetailList<RelationEntry>::of(
                              read_relations(game, layout, *relations_holder))
                        : DetailList<RelationEntry>::unavailable();
  lists.bonuses = contract ? DetailList<ContractBonusEntry>::of(
                                 read_bonuses(game, layout, *contract))
                           : DetailList<ContractBonusEntry>::unavailable();
  return lists;
}

ProfileDate read_profile_date(const game_identity::AttachedGame& game) {
  const std::uint64_t rva = game.build.addresses.rva_current_date;
  // An address of 0 means the release has no known place for the date. Adding it would read the
  // start of the module instead.
  if (rva == 0) return {};
  const auto address = checked_add(game.module_base, rva);
  if (!address || !is_plausible_span(*address, 4)) return {};
  const auto raw = process::read_u32(game, *address);
  if (!raw) return {};
  const fields::GameDate date = fields::decode_game_date(*raw);
  // A word that was read but breaks the calendar rule is still returned with its raw value and
  // decoded parts; the leading 0 marks it as not valid.
  return ProfileDate{plausible_date(*raw) ? 1u : 0u, *raw, date.year, date.day_of_year};
}

}  // namespace

// Tries the sources in order and returns at the first that gives a name. The pointers come from
// the image, so plain catalogue offsets apply, but the texts behind them are read live.
std::optional<std::string> read_player_names(const game_identity::AttachedGame& game,
                                             ByteView image) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return std::nullopt;
  // A key the release lacks gives pointer 0 here, which is expected to yield no text, so the next
  // source is tried.
  auto name_text = [&](std::string_view key) {
    return person::read_name_record_text(game, image_pointer(*schema, image, key));
  };

  if (auto common = name_text("p_name_common_sub")) return common;
  const auto first = name_text("p_name_first_sub");
  const auto last = name_text("p_name_last_sub");
  if (first && last) return fmt::format("{} {}", *first, *last);

  if (auto full = process::read_game_string(game, image_pointer(*schema, image, "p_name"))) {
    return person::short_display_name(*full);
  }
  const std::uint64_t second = image_pointer(*schema, image, "p_name2");
  if (is_plausible_address(second)) {
    if (auto full = process::read_game_string(game, second)) {
      return person::short_display_name(*full);
    }
  }

  // At most one of first and last is present by now, since both together returned earlier. Each
  // missing half of the second pair is filled from the first pair: a second first name and a
  // first-pair last name still make a full name.
  auto first2 = name_text("p_name2_first_sub");
  if (!first2) first2 = first;
  auto last2 = name_text("p_name2_last_sub");
  if (!last2) last2 = last;
  if (first2 && last2) return fmt::format("{} {}", *first2, *last2);
  // With only one half known, that half alone is the name, without a joining space.
  if (first2) return first2;
  if (last2) return last2;
  return std::nullopt;
}

Result<PlayerRecordImage> read_player_record(const game_identity::AttachedGame& game,
                                             std::uint64_t address) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("unreadable player record");
  const std::uint64_t size = schema->player_record_size;
  // The extra size must be known before the read, as a player-coach object is that much longer
  // than the plain record and its tail would otherwise be missing from the copy.
  const std::uint64_t extra = person::player_coach_extra(game, address);
  const auto total = checked_add(size, extra);
  if (!total) return fail("player size overflow");
  if (!is_plausible_span(address, *total)) return fail("unreadable player record");
  auto bytes = person::read_exact_bytes(game, address, *total);
  if (!bytes) return fail("unreadable player record");

  if (extra != 0) {
    const std::uint64_t f = schema->player_coach_insert_offset;
    const auto block_end = checked_add(f, extra);
    // The block must lie wholly within the bytes read before anything is erased. For a record of
    // 1000 bytes with 200 extra at offset 600, 1200 bytes are read, 600 to 799 are removed, and
    // the byte once at 800 moves to 600.
    if (!block_end || size < f || *total < *block_end) return fail("invalid player person range");
    // Cut the block out so that every catalogue offset applies to the image unchanged.
    bytes->erase(bytes->begin() + static_cast<std::ptrdiff_t>(f),
                 bytes->begin() + static_cast<std::ptrdiff_t>(*block_end));
  }
  bytes->resize(static_cast<std::size_t>(size));
  return PlayerRecordImage{std::move(*bytes), extra};
}

Result<PlayerProfile> load_player_profile(const game_identity::AttachedGame& game,
                                          std::uint64_t address, std::uint64_t index) {
  if (!is_plausible_address(address)) {
    return fail(fmt::format("invalid player pointer: 0x{:X}", address));
  }
  auto record = read_player_record(game, address);
  if (!record) return fail(std::move(record.error()));
  // Dereferenced without a null test because read_player_record has already failed when there is
  // no schema; keep this line after that call.
  const fields::ReleaseSchema& schema = *person::schema_of(game);
  const std::uint64_t extra = record->player_coach_extra;
  // Needed for the reads that go to the live object. The image has the block cut out already, so
  // applying the mapping to it would shift its fields a second time.
  const person::OffsetMapping mapping = person::player_offset_mapping(schema, extra);

  PlayerProfile profile;
  profile.address = address;
  profile.index = index;
  profile.player_coach_extra = extra;
  profile.build = game.build;
  profile.name = read_player_names(game, record->image);

  profile.contract_address =
      person::resolve_field_address(game, address, "contract", schema.player_relations, mapping);
  if (profile.contract_address) {
    // The relation is looked up again for its size. Taking the first of that name matches the one
    // resolve_field_address followed.
    const auto relation = std::find_if(schema.player_relations.begin(),
                                       schema.player_relations.end(),
                                       [](const fields::RelationDef& r) { return r.name == "contract"; });
    const std::uint64_t at = *profile.contract_address;
    // With no size or an implausible span the contract bytes stay absent, but the address is kept
    // and the bonuses can still be read from it.
    if (relation != schema.player_relations.end() && relation->size != 0 &&
        is_plausible_span(at, relation->size)) {
      profile.contract = person::read_exact_bytes(game, at, relation->size);
    }
  }

  profile.club_name =
      person::read_text_by_key(game, address, "p_current_club", schema.player_relations, mapping);
  profile.club_address =
      person::resolve_field_address(game, address, "club", schema.player_relations, mapping);
  profile.nationality =
      person::read_text_by_key(game, address, "p_nationality", schema.player_relations, mapping);
  profile.birthplace =
      person::read_text_by_key(game, address, "p_birthplace", schema.player_relations, mapping);

  if (schema.staff_details != nullptr) {
    // The person part begins where the extra block is inserted and is pushed back by it: with the
    // insert at 600 it starts at address + 600 for a plain player and at address + 800 when the
    // block takes 200.
    const auto person_part = checked_add(address, schema.player_coach_insert_offset + extra);
    if (person_part) profile.languages = person::read_person_languages(game, *person_part);
  }

  profile.game_date = read_profile_date(game);

  // Takes the game address and not the image, since the holders are read live; the contract must
  // have been resolved by now for the bonuses.
  Lists lists = read_detail_lists(game, schema, address, extra, profile.contract_address);
  profile.injuries = std::move(lists.injuries);
  profile.absences = std::move(lists.absences);
  profile.relations = std::move(lists.relations);
  profile.bonuses = std::move(lists.bonuses);

  // Moved out last, once the names have been taken from the image.
  profile.record = std::move(record->image);
  return profile;
}

}  // namespace velquor::player
