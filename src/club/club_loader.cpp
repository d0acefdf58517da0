/*
 * Builds a ClubProfile by reading the club record in one piece, following its relations to the
 * sub-records, and copying each of those as a block of bytes. Texts are fetched through pointers
 * found inside these copies, so a block has to be read before its texts can be. The release schema
 * supplies the offsets, the sizes and the relation names. Failure is split in two: a missing
 * schema, a missing required field or an unreadable club record ends the load, while the helpers
 * for sub-records and texts return empty values that are passed on into the profile.
 */
#include "club/club_loader.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/unicode.hpp"
#include "person/live_access.hpp"
#include "fields/schema.hpp"
#include "person/game_structures.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::club {

namespace {

// With duplicate names the earliest entry wins. The result points into the schema's own list, so
// it must not outlive the schema; null means there is no such relation.
const fields::RelationDef* first_relation(std::span<const fields::RelationDef> relations,
                                          std::string_view name) {
  for (const fields::RelationDef& r : relations) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// A null definition and one marked Absent mean the same to callers, which lets them pass the
// result of find_field straight in.
bool mapped(const fields::FieldDef* def) {
  return def != nullptr && def->location != fields::FieldLocation::Absent;
}

// The game string a pointer field of `image` points to; none when the field is not mapped, its 8
// bytes do not lie inside the image or the string cannot be read.
std::optional<std::string> text_in_image(const game_identity::AttachedGame& game, ByteView image,
                                         const fields::FieldDef* def) {
  if (!mapped(def)) return std::nullopt;
  const auto pointer = load_le<std::uint64_t>(image, static_cast<std::size_t>(def->offset));
  if (!pointer) return std::nullopt;
  auto text = process::read_game_string(game, *pointer);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// A sub-record: its address and image when the relation resolved and the read succeeded.
struct SubRecord {
  // Set together or empty together: read_sub_record drops the address when the bytes could not be
  // read.
  std::optional<std::uint64_t> address;
  std::optional<Bytes> image;
};

SubRecord read_sub_record(const game_identity::AttachedGame& game,
                          std::optional<std::uint64_t> address, std::uint64_t size) {
  // Only a span that lies in user space is read.
  if (!address || !person::is_plausible_span(*address, size)) return {};
  auto bytes = process::read_memory(game.process, *address, size);
  if (!bytes) return {};
  return SubRecord{address, std::move(*bytes)};
}

// The address comes resolved from the caller; the schema's relation of this name supplies just the
// number of bytes to read. A relation missing from the schema gives an empty sub-record even if an
// address was found.
SubRecord read_relation(const game_identity::AttachedGame& game,
                        const fields::ReleaseSchema& schema, std::optional<std::uint64_t> address,
                        std::string_view name) {
  const fields::RelationDef* def = first_relation(schema.club_relations, name);
  if (def == nullptr) return {};
  return read_sub_record(game, address, def->size);
}

// Binds the club relations and the identity offset mapping, so that load_club_profile has to give
// just the relation's name. An empty result can go straight to read_relation, which then reads
// nothing.
std::optional<std::uint64_t> resolve(const game_identity::AttachedGame& game,
                                     const fields::ReleaseSchema& schema, std::uint64_t club,
                                     std::string_view name) {
  return person::resolve_field_address(game, club, name, schema.club_relations,
                                       person::identity_offset);
}

// The own fields every built-in catalogue maps: a load cannot go on without them.
Result<const fields::FieldDef*> own_field(const fields::ReleaseSchema& schema,
                                          std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Own) {
    return fail(fmt::format("club field {} is not mapped", key));
  }
  return def;
}

}  // namespace

Result<ClubProfile> load_club_profile(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t index) {
  const fields::ReleaseSchema* schema = person::schema_of(game);
  if (schema == nullptr) return fail("no release schema for the attached game");
  // The three required definitions are looked up before the club record is read, so a schema that
  // lacks one fails with the field's key in the error and not with a half-filled profile.
  const auto uid_def = own_field(*schema, "c_uid");
  if (!uid_def) return fail(uid_def.error());
  const auto full_name_def = own_field(*schema, "c_full_name");
  if (!full_name_def) return fail(full_name_def.error());
  const auto name_def = own_field(*schema, "c_name");
  if (!name_def) return fail(name_def.error());

  auto record = process::read_memory(game.process, address, schema->club_read_size);
  if (!record) return fail(std::move(record.error()));

  ClubProfile profile;
  profile.address = address;
  profile.index = index;
  // A uid whose four bytes do not fit in the record becomes 0 and does not fail the load. With a
  // record of 256 bytes, for example, offset 252 still fits and offset 253 gives 0.
  profile.uid =
      load_le<std::uint32_t>(*record, static_cast<std::size_t>((*uid_def)->offset)).value_or(0);
  profile.full_name = text_in_image(game, *record, *full_name_def);
  profile.name = text_in_image(game, *record, *name_def);

  const auto info_at = resolve(game, *schema, address, "info");
  // Finance takes its address from person::resolve_relation and not from the local resolve, but
  // its size still comes from the club relation named finance in read_relation.
  const auto finance_at = person::resolve_relation(game, address, "finance");
  const auto budget_at = resolve(game, *schema, address, "budget");
  const auto stadium_at = resolve(game, *schema, address, "stadium");

  SubRecord info = read_relation(game, *schema, info_at, "info");
  SubRecord finance = read_relation(game, *schema, finance_at, "finance");
  SubRecord budget = read_relation(game, *schema, budget_at, "budget");
  SubRecord stadium = read_relation(game, *schema, stadium_at, "stadium");
  SubRecord senior_team =
      read_relation(game, *schema, resolve(game, *schema, address, "senior_team"), "senior_team");

  // The nickname's offset counts from the start of the stadium relation's image, not from the club
  // record or the home stadium, so it can be read just when that image is there.
  if (stadium.image) {
    profile.nickname =
        text_in_image(game, *stadium.image, fields::find_field(*schema, "c_nickname"));
  }

  // The size comes from a schema value of its own here, not from a relation entry, which is why
  // this calls read_sub_record directly.
  SubRecord home_stadium = read_sub_record(game, resolve(game, *schema, address, "home_stadium"),
                                           schema->home_stadium_record_size);
  if (home_stadium.image) {
    profile.stadium_name =
        text_in_image(game, *home_stadium.image, fields::find_field(*schema, "st_name"));
    profile.stadium_name2 =
        text_in_image(game, *home_stadium.image, fields::find_field(*schema, "st_name2"));
  }

  // The mapping is tested first so that an unmapped nation name costs no relation lookup and no
  // memory read.
  if (const fields::FieldDef* nation_def = fields::find_field(*schema, "c_nation");
      mapped(nation_def)) {
    const SubRecord nation =
        read_relation(game, *schema, resolve(game, *schema, address, "nation"), "nation");
    if (nation.image) {
      auto text = text_in_image(game, *nation.image, nation_def);
      // A blank nation text is treated as absent, unlike the other texts, which are stored as they
      // were read. The nation's image is dropped after this; the profile keeps just the text.
      if (text && !is_blank_text(*text)) profile.nation = std::move(text);
    }
  }

  // Moved last: the uid and the names above are taken from this buffer, and it is empty for
  // practical purposes afterwards.
  profile.record = std::move(*record);
  // Each address is stored with the image from the same SubRecord. Taking info_at or its siblings
  // instead would leave an address without an image whenever a read failed.
  profile.info_address = info.address;
  profile.info = std::move(info.image);
  profile.finance_address = finance.address;
  profile.finance = std::move(finance.image);
  profile.budget_address = budget.address;
  profile.budget = std::move(budget.image);
  profile.stadium_address = stadium.address;
  profile.stadium = std::move(stadium.image);
  profile.senior_team_address = senior_team.address;
  profile.senior_team = std::move(senior_team.image);
  profile.home_stadium_address = home_stadium.address;
  profile.home_stadium = std::move(home_stadium.image);
  return profile;
}

}  // namespace velquor::club
