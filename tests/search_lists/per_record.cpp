/*
 * Builds the search lists the plain way, one record and one field at a time, as the expected
 * result for a comparison. build_per_record looks up the field offsets, then walks the player,
 * staff and club arrays in that order and turns readable elements into rows. Links between rows
 * come last: a player's club is found by matching an address against the finished club rows.
 * describe_differences then sets two results side by side and puts what differs into text.
 */
#include "search_lists/per_record.hpp"

#include <string>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "person/live_access.hpp"
#include "fields/schema.hpp"
#include "person/game_structures.hpp"
#include "player/player_loader.hpp"
#include "game_identity/builds.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "staff/staff_loader.hpp"

namespace velquor::search_lists::testing {

namespace {

// Both ends are included. The 0 that stands for an unreadable array element is refused here too,
// before a record read is tried.
bool accepted(std::uint64_t p) { return p >= 0x10000 && p <= 0x7FFFFFFFFFFF; }

// The first failure sticks: once `error` is set, later calls return 0 without looking anything up.
// The caller can therefore ask for a row of offsets and test `error` once, but must do so before
// using them.
std::uint64_t required(const fields::ReleaseSchema& schema, const char* key, std::string& error) {
  if (!error.empty()) return 0;
  if (fields::find_field(schema, key) == nullptr) {
    error = fmt::format("{} missing", key);
    return 0;
  }
  const auto offset = fields::field_offset(schema, key);
  if (!offset) error = fmt::format("{} no offset", key);
  return offset.value_or(0);
}

// A field that does not fit whole in the image gives 0, so a short image still yields a row. A
// 4-byte field at 0x294 needs an image of at least 664 bytes.
template <class T>
T value_in(const Bytes& image, std::uint64_t offset) {
  if (offset + sizeof(T) > image.size()) return 0;
  return load_le_unchecked<T>(image.data() + offset);
}

// The year is the upper half of the 4-byte date: 1980 << 16 | 42 gives 1980. The whole date must
// be in the image, though only two bytes are used.
std::uint16_t year_in(const Bytes& image, std::uint64_t offset) {
  if (offset + 4 > image.size()) return 0;
  return load_le_unchecked<std::uint16_t>(image.data() + offset + 2);
}

// Applied to a 16-bit field this takes the low byte: 200 stays 200, while 65535 reads as 255.
std::uint8_t byte_in(const Bytes& image, std::uint64_t offset) {
  return offset < image.size() ? image[offset] : 0;
}

}  // namespace

ProgressSink record_progress(ProgressCalls& calls) {
  return [&calls](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
}

Result<PerRecordLists> build_per_record(const game_identity::AttachedGame& game,
                                        const SaveArrays& arrays) {
  const fields::ReleaseSchema& schema = *game.build.recorded->schema;
  std::string error;
  const std::uint64_t p_uid = required(schema, "p_uid", error);
  const std::uint64_t p_ca = required(schema, "p_ca", error);
  const std::uint64_t p_pa = required(schema, "p_pa", error);
  const std::uint64_t p_dob = required(schema, "p_dob", error);
  const std::uint64_t s_id = required(schema, "s_id", error);
  const std::uint64_t s_ca = required(schema, "s_ca", error);
  const std::uint64_t s_pa = required(schema, "s_pa", error);
  const std::uint64_t s_dob = required(schema, "s_dob", error);
  // Looked up without `required`, as is c_gender: a schema without them still builds, and those
  // parts of the rows keep their defaults.
  const auto s_role_ptr = fields::field_offset(schema, "s_role_ptr");
  const std::uint64_t c_uid = required(schema, "c_uid", error);
  const std::uint64_t c_name = required(schema, "c_name", error);
  const std::uint64_t c_full_name = required(schema, "c_full_name", error);
  const auto c_gender = fields::field_offset(schema, "c_gender");
  if (!error.empty()) return fail(error);

  PerRecordLists out;
  SearchLists& lists = out.lists;
  const std::uint64_t total = arrays.humans.count + arrays.staff.count + arrays.clubs.count;
  std::uint64_t visited = 0;
  // Runs only after a row is added, while `visited` counts skipped elements too and runs on
  // through the three arrays. If the element that brings `visited` to a multiple of kProgressStep
  // gives no row, that step is not recorded.
  const auto added = [&] {
    if (visited % kProgressStep == 0) out.progress.emplace_back(visited, total);
  };
  const auto element = [&](const ArraySnapshot& array, std::uint64_t i) {
    return process::read_u64(game, array.begin + 8 * i).value_or(0);
  };

  for (std::uint64_t i = 0; i < arrays.humans.count; ++i) {
    ++visited;
    const std::uint64_t p = element(arrays.humans, i);
    if (!accepted(p)) continue;
    auto record = player::read_player_record(game, p);
    if (!record) continue;
    PlayerRow row;
    row.image = std::move(record->image);
    row.player_coach_extra = record->player_coach_extra;
    row.address = p;
    // The position in the array, not in the list, so skipped elements leave gaps. A record that
    // occurs twice gives two rows with different indexes.
    row.index = i;
    row.uid = value_in<std::uint32_t>(row.image, p_uid);
    row.ca = byte_in(row.image, p_ca);
    row.pa = byte_in(row.image, p_pa);
    row.birth_year = year_in(row.image, p_dob);
    row.name = player::read_player_names(game, row.image).value_or("");
    lists.players.push_back(std::move(row));
    added();
  }

  for (std::uint64_t i = 0; i < arrays.staff.count; ++i) {
    ++visited;
    const std::uint64_t p = element(arrays.staff, i);
    if (!accepted(p)) continue;
    auto record = staff::read_plain_staff_record(game, p);
    if (!record) continue;
    StaffRow row;
    row.image = std::move(record->record);
    row.human_manager_block = record->human_manager_block;
    row.address = p;
    row.index = i;
    row.uid = value_in<std::uint32_t>(row.image, s_id);
    row.ca = byte_in(row.image, s_ca);
    row.pa = byte_in(row.image, s_pa);
    row.birth_year = year_in(row.image, s_dob);
    // Such a human manager gets no row and no progress entry. Other staff with these years are
    // kept.
    if (row.human_manager_block != 0 && (row.birth_year == 0 || row.birth_year == 1900)) continue;
    row.name = staff::staff_display_name(game, row.image).value_or("");
    if (s_role_ptr && *s_role_ptr + 8 <= row.image.size()) {
      // The pointer is kept in the row even when it is implausible or its target does not read.
      // The levels are copied only if the full count was read, so a cut role record leaves them at
      // their defaults.
      row.role_ptr = value_in<std::uint64_t>(row.image, *s_role_ptr);
      if (person::is_plausible_address(row.role_ptr)) {
        if (auto levels = process::read_memory(game.process, row.role_ptr, kRoleLevelCount);
            levels && levels->size() == kRoleLevelCount) {
          std::copy(levels->begin(), levels->end(), row.role_levels.begin());
        }
      }
    }
    lists.staff.push_back(std::move(row));
    added();
  }

  for (std::uint64_t i = 0; i < arrays.clubs.count; ++i) {
    ++visited;
    const std::uint64_t p = element(arrays.clubs, i);
    if (!accepted(p)) continue;
    ClubRow row;
    row.address = p;
    row.index = i;
    row.uid = process::read_u32(game, p + c_uid).value_or(0);
    if (c_gender) {
      if (auto byte = process::read_memory(game.process, p + *c_gender, 1)) row.gender = (*byte)[0];
    }
    const auto name = process::read_game_string(
        game, process::read_u64(game, p + c_name).value_or(0));
    const auto full = process::read_game_string(
        game, process::read_u64(game, p + c_full_name).value_or(0));
    const std::string full_text = full ? *full : std::string();
    // An unreadable or empty short name falls back to the full name. Unlike players and staff, a
    // club with neither is dropped, so its address is also unknown when players are linked below.
    row.name = name && !name->empty() ? *name : full_text;
    if (row.name.empty()) continue;
    row.full_name = full_text;
    row.transfer_budget = person::read_game_u32_by_key(game, p, "c_transfer_budget");
    lists.clubs.push_back(std::move(row));
    added();
  }

  const game_identity::GameBuild& build = game.build;
  const bool game_pass = build.store == game_identity::Storefront::GamePass ||
                         build.recorded->store == game_identity::Storefront::GamePass;
  // For FM27 on Game Pass, by either the attached or the recorded store, the players' club UIDs
  // stay unset.
  if (!(build.recorded->game == game_identity::GameRelease::Fm27 && game_pass)) {
    // Needs the finished club rows. The key is the address, since several clubs may share a UID.
    std::unordered_map<std::uint64_t, std::uint32_t> uid_of;
    for (const ClubRow& club : lists.clubs) uid_of[club.address] = club.uid;
    const bool steam =
        build == game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
    for (PlayerRow& row : lists.players) {
      const auto mapping = person::player_offset_mapping(schema, row.player_coach_extra);
      // Empty when the pointer chain breaks, and also when it ends at an address that has no club
      // row.
      const auto uid = [&](const char* relation) -> std::optional<std::uint32_t> {
        const auto club = person::resolve_field_address(game, row.address, relation,
                                                        schema.player_relations, mapping);
        if (!club) return std::nullopt;
        const auto found = uid_of.find(*club);
        if (found == uid_of.end()) return std::nullopt;
        return found->second;
      };
      if (steam) row.owning_club_uid = uid("owning_club");
      row.club_uid = uid("club");
    }
  }
  // Where clubs share a UID, the name of the last one in array order wins, so the order of the
  // rows matters.
  for (const ClubRow& club : lists.clubs) lists.club_names[club.uid] = club.name;
  lists.managed_clubs = build_managed_clubs(game, lists.clubs);
  return out;
}

namespace {

std::string opt(const std::optional<std::uint32_t>& v) {
  return v ? fmt::format("{}", *v) : std::string("none");
}

std::string player_text(const PlayerRow& r) {
  return fmt::format("#{} @0x{:X} name='{}' uid={} ca={} pa={} year={} extra={} owning={} club={} "
                     "image={}B",
                     r.index, r.address, r.name, r.uid, r.ca, r.pa, r.birth_year,
                     r.player_coach_extra, opt(r.owning_club_uid), opt(r.club_uid), r.image.size());
}

std::string staff_text(const StaffRow& r) {
  return fmt::format("#{} @0x{:X} name='{}' uid={} ca={} pa={} year={} block={} role=0x{:X} "
                     "levels={} image={}B",
                     r.index, r.address, r.name, r.uid, r.ca, r.pa, r.birth_year,
                     r.human_manager_block, r.role_ptr, r.role_levels, r.image.size());
}

std::string club_text(const ClubRow& r) {
  return fmt::format("#{} @0x{:X} name='{}' full='{}' uid={} gender={} budget={}", r.index,
                     r.address, r.name, r.full_name, r.uid, r.gender, opt(r.transfer_budget));
}

// Compares by position, so one missing row makes the rows after it differ as well. The limit of
// eight keeps that readable, and the size line at the top shows such a shift. Image differences
// are noted separately, because the row text gives only the image size.
template <class Row, class Text>
void compare_rows(const char* what, const std::vector<Row>& expected, const std::vector<Row>& actual,
                  Text text, std::string& out) {
  if (expected.size() != actual.size()) {
    out += fmt::format("{}: {} rows expected, {} built\n", what, expected.size(), actual.size());
  }
  const std::size_t n = std::min(expected.size(), actual.size());
  int shown = 0;
  for (std::size_t i = 0; i < n && shown < 8; ++i) {
    if (expected[i] == actual[i]) continue;
    const bool same_image = expected[i].image == actual[i].image;
    out += fmt::format("{} row {}:\n  expected {}\n  built    {}{}\n", what, i, text(expected[i]),
                       text(actual[i]), same_image ? "" : "\n  (images differ)");
    ++shown;
  }
}

void compare_club_rows(const std::vector<ClubRow>& expected, const std::vector<ClubRow>& actual,
                       std::string& out) {
  if (expected.size() != actual.size()) {
    out += fmt::format("clubs: {} rows expected, {} built\n", expected.size(), actual.size());
  }
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (expected[i] == actual[i]) continue;
    out += fmt::format("club row {}:\n  expected {}\n  built    {}\n", i, club_text(expected[i]),
                       club_text(actual[i]));
  }
}

}  // namespace

// Returns an empty string when the compared parts are equal, so a test can check for that and
// print the text otherwise.
std::string describe_differences(const SearchLists& expected, const SearchLists& actual) {
  std::string out;
  compare_rows("players", expected.players, actual.players, player_text, out);
  compare_rows("staff", expected.staff, actual.staff, staff_text, out);
  compare_club_rows(expected.clubs, actual.clubs, out);
  if (expected.club_names != actual.club_names) out += "club_names differ\n";
  if (expected.managed_clubs != actual.managed_clubs) {
    const auto text = [](const std::optional<ManagedClubs>& m) {
      return m ? fmt::format("'{}' {}", m->label, m->uids) : std::string("none");
    };
    out += fmt::format("managed clubs: expected {}, built {}\n", text(expected.managed_clubs),
                       text(actual.managed_clubs));
  }
  return out;
}

}  // namespace velquor::search_lists::testing
