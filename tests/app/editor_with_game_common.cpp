/*
 * Turns the command line into run options, prepares the save, starts the synthetic game with it
 * and writes the run's results as text. The save is completed in memory first, with its squad and
 * name records, and only then handed to the game, so additions belong before the start. The record
 * addresses handed back come from that same save, which is how a caller can find the records in
 * the running process. A key missing from the schema throws, while a game that fails to start
 * comes back as an error text.
 */
#include "editor_with_game_common.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "best_xi/formations.hpp"
#include "bridge/synthetic_steam_game.hpp"
#include "fields/schema.hpp"
#include "fixture/save_builder.hpp"

namespace velquor::app_testing {
namespace {

// Throws instead of returning null, so a key the release lacks stops the run before anything is
// written at a wrong offset. The reference points to the definition the lookup found, not to a
// copy.
const fields::FieldDef& field(const fields::ReleaseSchema& schema, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr) throw std::logic_error(fmt::format("no field {} in the schema", key));
  return *def;
}

const fields::RelationDef& player_relation(const fields::ReleaseSchema& schema,
                                           std::string_view name) {
  for (const fields::RelationDef& r : schema.player_relations) {
    if (r.name == name) return r;
  }
  throw std::logic_error(fmt::format("no player relation {} in the schema", name));
}

constexpr std::array<std::string_view, 8> kFirstNames{"Adriano", "Bruno",  "Caio",  "Davi",
                                                      "Elias",   "Fábio",  "Gael",  "Heitor"};
constexpr std::array<std::string_view, 8> kSurnames{"Almeida", "Barbosa", "Cardoso", "Duarte",
                                                    "Esteves", "Ferraz",  "Gomes",   "Honório"};

}  // namespace

// Both loops share the index: "--" is stepped over and ends the first, and everything after it
// goes to the editor untouched, even words that look like options. Without "--" the first loop
// uses up all arguments, the editor stays empty and the result is none.
std::optional<RunOptions> parse_run_options(int argc, char** argv) {
  RunOptions o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view key = argv[i];
    if (key == "--") {
      ++i;
      break;
    }
    // Handled before the value check because it is the one option that takes no value; it may
    // therefore stand last.
    if (key == "--no-game") {
      o.no_game = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    // Run only in the branches that need a number. Reading stops at the first character that is
    // not a digit, so "12x" gives 12 and a word gives 0 instead of a refusal.
    const auto number = [&] { return std::strtoull(value, nullptr, 10); };
    if (key == "--humans") {
      o.humans = number();
    } else if (key == "--seconds") {
      o.seconds = std::atof(value);
    } else if (key == "--idle-from") {
      o.idle_from = std::atof(value);
    } else if (key == "--report") {
      o.report = value;
    } else if (key == "--dump-request") {
      o.dump_request = value;
    } else if (key == "--watch-player") {
      // Repeats add up here, in the order given; for the other options the last value replaces the
      // earlier ones.
      o.watch_players.push_back(number());
    } else if (key == "--watch-staff") {
      o.watch_staff = number();
    } else if (key == "--watch-club") {
      o.watch_club = number();
    } else {
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) o.editor.emplace_back(argv[i]);
  if (o.editor.empty()) return std::nullopt;
  return o;
}

// The squad and the names are written into the save built in the initialiser list, so nothing here
// may run before it.
WindowSave::WindowSave(const game_identity::RecordedBuild& build, std::uint64_t humans)
    : save_(build, {humans, 1'000, 100}) {
  add_squad();
  add_names();
}

// Player k of the squad plays for the first club (the one the user's manager leads), is natural
// (20) only in the k-th place of the first formation and has 12 in every attribute a place is
// rated by. Two places of one position (the centre backs) get two such players.
void WindowSave::add_squad() {
  auto& good = save_.good;
  const fields::ReleaseSchema& schema = save_.save().build().schema();
  const fields::RelationDef& team = player_relation(schema, "team");
  const fields::RelationDef& club = player_relation(schema, "club");
  // Scaled fields hold five times the value shown: 20 is stored as 100 and 12 as 60, while other
  // kinds are stored as they are. The cast keeps both branches a uint8_t, where the bare product
  // would be an int.
  const auto put_scale = [&](std::uint64_t record, std::string_view key, std::uint8_t value) {
    const fields::FieldDef& def = field(schema, key);
    const auto stored = def.kind == fields::ValueKind::ScaledByte
                            ? static_cast<std::uint8_t>(value * 5)
                            : value;
    good.save.place_le(record + def.offset, stored);
  };
  // One team record serves the whole squad. It points to the first club, and each squad player's
  // team pointer is set to it below.
  const std::uint64_t team_record =
      good.save.add(fixture::Record(static_cast<std::size_t>(team.size))
                        .ptr(club.pointer_offset, good.clubs.front()));
  const best_xi::Formation& formation = best_xi::kFormations.front();
  // A save with fewer players than places gets a shorter squad instead of an index past the end.
  for (std::uint64_t k = 0; k < kSquadSize && k < good.players.size(); ++k) {
    const std::uint64_t record = good.players[k];
    good.save.place_u64(record + team.pointer_offset, team_record);
    // An attribute that counts for several positions is simply written again with the same 12.
    for (const best_xi::PositionWeights& row : best_xi::kPositionRatingWeights) {
      for (const best_xi::AttributeWeight& a : row.weights) put_scale(record, a.key, 12);
    }
    put_scale(record, formation.slots[k].position_key, 20);
  }
}

// Each text becomes one name record, and its address and text are also kept in names_, from which
// the dump lists them. Players share these sixteen records, so changing a record's text would
// change the name of every player pointing to it.
void WindowSave::add_names() {
  auto& good = save_.good;
  const fields::ReleaseSchema& schema = save_.save().build().schema();
  std::vector<std::uint64_t> first, last;
  for (const std::string_view text : kFirstNames) {
    first.push_back(good.save.add_name_record(text));
    names_.push_back({first.back(), std::string(text)});
  }
  for (const std::string_view text : kSurnames) {
    last.push_back(good.save.add_name_record(text));
    names_.push_back({last.back(), std::string(text)});
  }
  const std::uint64_t first_slot = field(schema, "p_name_first_sub").offset;
  const std::uint64_t last_slot = field(schema, "p_name_last_sub").offset;
  // Player i is first name i % 8 and surname (i / 8) % 8: every pair in each 64 players.
  for (std::uint64_t i = 0; i < good.players.size(); ++i) {
    // For example, player 9123 has 9123 % 8 = 3, "Davi", and 9123 / 8 = 1140 with 1140 % 8 = 4,
    // "Esteves". Player 64 has the same pair as player 0.
    good.save.place_u64(good.players[i] + first_slot, first[i % first.size()]);
    good.save.place_u64(good.players[i] + last_slot, last[(i / first.size()) % last.size()]);
  }
}

// Players come first, in the order asked for, then the staff member, then the finance object.
// Labels carry the index into the save's arrays, so a test can tell which record a line belongs to
// even when others were left out.
std::vector<WatchedRecord> WindowSave::watched(const RunOptions& options) const {
  const auto& good = save_.good;
  std::vector<WatchedRecord> out;
  for (const std::uint64_t n : options.watch_players) {
    if (n < good.players.size()) {
      out.push_back({fmt::format("player{}", n), good.players[n],
                     good.player_offsets.record_size});
    }
  }
  if (options.watch_staff && *options.watch_staff < good.staff.size()) {
    out.push_back({fmt::format("staff{}", *options.watch_staff), good.staff[*options.watch_staff],
                   good.staff_offsets.record_size});
  }
  // The bound is checked on the clubs but the address is read from the finances, so the two arrays
  // must run in parallel.
  if (options.watch_club && *options.watch_club < good.clubs.size()) {
    out.push_back({fmt::format("finance{}", *options.watch_club),
                   good.finances[*options.watch_club], good.club_offsets.finance_size});
  }
  return out;
}

// With --no-game the empty result counts as a success, so callers have to check the optional game
// before using it. The save lives only as long as this call; the watched records and names are
// handed out as copies.
Result<WindowGame> start_window_game(const RunOptions& options) {
  WindowGame out;
  if (options.no_game) return out;
  const game_identity::RecordedBuild* build = game_identity::recorded_build_named("FM27_STEAM");
  if (build == nullptr) return std::unexpected(std::string("no recorded FM27_STEAM build"));
  WindowSave window_save(*build, options.humans);
  auto started = bridge::testing::start_fm27_steam_game(window_save.worker_save().save());
  if (!started) {
    return std::unexpected(fmt::format("the synthetic game did not start: {}", started.error()));
  }
  out.game.emplace(std::move(*started));
  out.watched = window_save.watched(options);
  out.names = window_save.name_records();
  return out;
}

// An empty file name means no report is wanted. An exit of -1 stands for an editor that was still
// running when the time was up. The idle lines are written only when both figures are known, so a
// reader must allow for their absence, as when the editor closed early.
void write_report(const std::string& file, const RunOutcome& outcome) {
  if (file.empty()) return;
  std::ofstream out(file);
  out << "game_pid " << outcome.game_pid << "\n";
  out << "editor_exit " << outcome.editor_exit.value_or(-1) << "\n";
  if (outcome.idle_seconds && outcome.idle_cpu_seconds) {
    out << "idle_seconds " << *outcome.idle_seconds << "\n";
    out << "idle_cpu_seconds " << *outcome.idle_cpu_seconds << "\n";
  }
}

}  // namespace velquor::app_testing
