// The search lists built from the synthetic game process holding a large FM27 Steam save, beside
// their baseline in the same run: copying every piece the build needs out of the process in the
// fewest calls (one scatter read over all of them, as many pieces per platform call as the system
// takes) into memory whose pages are already there. The pieces: the three pointer arrays, every
// player and staff record at its full size, each player's contract word and each team's club word
// (the club links), every name record used and its text, the full-name strings of the players
// named by them, each staff member's role record, each club's words from its uid to its finance
// pointer, its two name strings, and its finance object's class word and budget. `ratio` is the
// build's time over that copy's, both timed in the same iteration. `ratio_own_pieces` is the
// build's time over a copy of exactly the pieces the build itself read (recorded from an untimed
// build; fewer and larger where the build merges neighbouring reads), made the same way.
//
// The save: `humans` players (the argument), a fifth as many staff and a fortieth as many clubs.
// Players lie in the heap each followed by its contract, so records are not one block; every 50th
// is a player-coach object, every 10th has a common name, every 100th only a full name (the
// name fallback); first and last names come from pools of 5,000 and 20,000 shared name records.
// Each player has a team (its current club) and a contract whose team is its owning club. Every
// 100th staff member is a human-manager object; each has a role record. Each club has a full
// finance object (its transfer budget) and a team. The last staff member is the user's manager.
//
// Further counters: `reads_per_record` (scatter pieces and single reads of the build over the rows
// built) and `baseline_pieces_per_record`; `calls_per_record` (the build's platform calls:
// process_vm_readv takes up to IOV_MAX pieces); `peak_ratio` (the worker's peak resident growth
// during a build over the bytes of the row images) and `resident_ratio` (the lists' resident
// memory once built over the bytes they must keep: images, texts and the rows themselves);
// `image_mib`. The 2,000,000-human run is skipped when the machine has too little memory free.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/bytes.hpp"
#include "fixture/save_builder.hpp"
#include "fixture/synthetic_game.hpp"
#include "person/game_structures.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "process/platform/process_api.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor {
namespace {

using fixture::SaveBuilder;

// FM27 offsets, as the game lays its records out.
constexpr std::uint64_t kPlayerSize = 992;
constexpr std::uint64_t kCoachInsert = 648;
constexpr std::uint64_t kCoachBlock = 248;
constexpr std::uint64_t kContractSize = 208;  // 196 rounded to the allocator's 16
constexpr std::uint64_t kStaffSize = 576;
constexpr std::uint64_t kManagerBlock = 832;
constexpr std::uint64_t kClubSlot = 0x200;   // the club record's bytes up to its last word read
constexpr std::uint64_t kTeamSize = 0xB0;
constexpr std::uint64_t kFinanceSize = 0x8B0;
constexpr std::uint64_t kClubBytesRead = 0x14C;  // uid 0xC .. finance pointer 0x150

// Regions of the synthetic game's address space.
constexpr std::uint64_t kPlayers = 0x1000000000;
constexpr std::uint64_t kStaff = 0x1800000000;
constexpr std::uint64_t kRoles = 0x1C00000000;
constexpr std::uint64_t kClubs = 0x1E00000000;
// Written into the game in pieces of this size.
constexpr std::size_t kWriteChunk = 64 << 20;

struct Layout {
  std::vector<std::uint64_t> players, staff, clubs;
  std::vector<std::uint64_t> player_sizes, staff_sizes;  // bytes of each game object
  std::vector<std::uint64_t> roles, teams, finances;
  std::vector<std::uint64_t> name_records;  // every name record a row is named from
  std::vector<std::uint64_t> strings;       // game strings: full names and club names
};

// Streams a region's bytes into the game a piece at a time.
class RegionWriter {
 public:
  RegionWriter(fixture::SyntheticGame& game, std::uint64_t base) : game_(game), base_(base) {}
  // Room for `size` bytes at the region's next address, zeroed.
  std::uint8_t* next(std::uint64_t size, std::uint64_t& address) {
    if (buffer_.size() + size > kWriteChunk) flush();
    address = base_ + written_ + buffer_.size();
    buffer_.resize(buffer_.size() + static_cast<std::size_t>(size), 0);
    return buffer_.data() + buffer_.size() - size;
  }
  void flush() {
    if (buffer_.empty()) return;
    if (auto w = game_.write(base_ + written_, buffer_); !w && error_.empty()) error_ = w.error();
    written_ += buffer_.size();
    buffer_.clear();
  }
  const std::string& error() const { return error_; }

 private:
  fixture::SyntheticGame& game_;
  std::uint64_t base_;
  std::uint64_t written_ = 0;
  Bytes buffer_;
  std::string error_;
};

template <class T>
void put(std::uint8_t* at, std::uint64_t offset, T value) {
  store_le(at + offset, value);
}

using bench::CountingApi;
using bench::Spans;

struct BenchGame {
  std::optional<SaveBuilder> save;
  std::optional<fixture::SyntheticGame> game;
  std::unique_ptr<CountingApi> counting;  // outlives the handle it opened
  std::optional<game_identity::AttachedGame> attached;
  search_lists::SaveArrays arrays;
  Layout layout;
  std::string error;
};

std::unique_ptr<BenchGame> start_game(std::uint64_t humans) {
  auto out = std::make_unique<BenchGame>();
  const std::uint64_t staff_count = humans / 5;
  const std::uint64_t club_count = humans / 40;
  out->save.emplace(*game_identity::recorded_build_named("FM27_STEAM"));
  SaveBuilder& b = *out->save;
  const std::uint64_t base = b.module_base();
  const std::uint64_t plain_class = base + 0x1000;
  const std::uint64_t staff_class = base + 0x1010;

  std::vector<std::uint64_t> first_names, last_names, common_names, full_names, club_names,
      club_full_names;
  for (int i = 0; i < 5'000; ++i) first_names.push_back(b.add_name_record("Nome" + std::to_string(i)));
  for (int i = 0; i < 20'000; ++i) last_names.push_back(b.add_name_record("Sobrenome" + std::to_string(i)));
  for (int i = 0; i < 2'000; ++i) common_names.push_back(b.add_name_record("Apelido" + std::to_string(i)));
  for (int i = 0; i < 10'000; ++i) {
    full_names.push_back(b.add_game_string("Nome Completo Do Jogador " + std::to_string(i)));
  }
  for (std::uint64_t i = 0; i < club_count; ++i) {
    club_names.push_back(b.add_game_string("Clube " + std::to_string(i)));
    club_full_names.push_back(b.add_game_string("Clube de Futebol " + std::to_string(i)));
  }

  Layout& l = out->layout;
  // Every first and last name is used by some row when there are at least 100,000 humans.
  for (const auto* pool : {&first_names, &last_names, &common_names}) {
    l.name_records.insert(l.name_records.end(), pool->begin(), pool->end());
  }
  for (std::uint64_t i = 5; i < humans; i += 100) l.strings.push_back(full_names[i % full_names.size()]);
  l.strings.insert(l.strings.end(), club_names.begin(), club_names.end());
  l.strings.insert(l.strings.end(), club_full_names.begin(), club_full_names.end());
  // Addresses are fixed before the bytes go out, so the arrays and the module go first.
  std::vector<std::uint64_t>& teams = l.teams;
  std::vector<std::uint64_t>& finances = l.finances;
  teams.resize(club_count);
  finances.resize(club_count);
  for (std::uint64_t c = 0; c < club_count; ++c) {
    const std::uint64_t at = kClubs + c * (kClubSlot + kTeamSize + kFinanceSize);
    l.clubs.push_back(at);
    teams[c] = at + kClubSlot;
    finances[c] = at + kClubSlot + kTeamSize;
  }
  std::uint64_t next = kPlayers;
  for (std::uint64_t i = 0; i < humans; ++i) {
    const std::uint64_t size = i % 50 == 7 ? kPlayerSize + kCoachBlock : kPlayerSize;
    l.players.push_back(next);
    l.player_sizes.push_back(size);
    next += size + kContractSize;
  }
  next = kStaff;
  for (std::uint64_t i = 0; i < staff_count; ++i) {
    const bool manager = i % 100 == 3 || i + 1 == staff_count;
    const std::uint64_t size = manager ? kStaffSize + kManagerBlock : kStaffSize;
    l.staff.push_back(next);
    l.staff_sizes.push_back(size);
    next += size;
  }
  // The user's manager's contract: its team is club 0's.
  const std::uint64_t manager_contract = b.add(fixture::Record(96).ptr(0x10, teams[0]));
  b.set_humans(l.players);
  b.set_staff(l.staff);
  b.set_clubs(l.clubs);
  b.set_date(2027, 200);

  auto game = fixture::SyntheticGame::start(b.synthetic_options());
  if (!game) {
    out->error = game.error();
    return out;
  }
  out->game.emplace(std::move(*game));
  fixture::SyntheticGame& g = *out->game;

  {
    RegionWriter w(g, kClubs);
    for (std::uint64_t c = 0; c < club_count; ++c) {
      std::uint64_t at = 0;
      std::uint8_t* club = w.next(kClubSlot + kTeamSize + kFinanceSize, at);
      put<std::uint32_t>(club, 0xC, static_cast<std::uint32_t>(100'000 + c));
      put<std::uint8_t>(club, 0xB9, c % 10 == 0 ? 1 : 0);
      put<std::uint64_t>(club, 0xC0, club_full_names[c]);
      put<std::uint64_t>(club, 0xC8, club_names[c]);
      put<std::uint64_t>(club, 0x150, finances[c]);
      put<std::uint64_t>(club + kClubSlot, 0x30, l.clubs[c]);  // the team's club
      std::uint8_t* finance = club + kClubSlot + kTeamSize;
      put<std::uint64_t>(finance, 0, b.full_finance_class());
      put<std::uint32_t>(finance, 0x7C4, static_cast<std::uint32_t>(1'000'000 + c));
    }
    w.flush();
    if (!w.error().empty()) out->error = w.error();
  }
  {
    RegionWriter w(g, kPlayers);
    Bytes plain(kPlayerSize);
    for (std::uint64_t i = 0; i < humans; ++i) {
      std::fill(plain.begin(), plain.end(), std::uint8_t{0});
      std::uint8_t* p = plain.data();
      const bool coach = l.player_sizes[i] != kPlayerSize;
      put<std::uint64_t>(p, 0, coach ? b.player_coach_class() : plain_class);
      put<std::uint16_t>(p, 0x264, static_cast<std::uint16_t>(40 + i % 150));
      put<std::uint16_t>(p, 0x266, static_cast<std::uint16_t>(60 + i % 140));
      put<std::uint32_t>(p, 0x294, static_cast<std::uint32_t>(i + 1));
      put<std::uint32_t>(p, 0x310, static_cast<std::uint32_t>((1985 + i % 20) << 16 | 100));
      put<std::uint64_t>(p, 0x2C8, full_names[i % full_names.size()]);
      put<std::uint64_t>(p, 0x2D8, first_names[(i * 7) % first_names.size()]);
      if (i % 100 != 5) put<std::uint64_t>(p, 0x2E0, last_names[(i * 13) % last_names.size()]);
      if (i % 10 == 1) put<std::uint64_t>(p, 0x2E8, common_names[i % common_names.size()]);
      put<std::uint64_t>(p, 0x130, teams[i % club_count]);
      const std::uint64_t contract = l.players[i] + l.player_sizes[i];
      put<std::uint64_t>(p, 0x330, contract);

      std::uint64_t at = 0;
      std::uint8_t* object = w.next(l.player_sizes[i] + kContractSize, at);
      if (coach) {
        std::copy(plain.begin(), plain.begin() + kCoachInsert, object);
        std::copy(plain.begin() + kCoachInsert, plain.end(), object + kCoachInsert + kCoachBlock);
      } else {
        std::copy(plain.begin(), plain.end(), object);
      }
      put<std::uint64_t>(object + l.player_sizes[i], 0x10, teams[(i * 7 + 3) % club_count]);
    }
    w.flush();
    if (!w.error().empty()) out->error = w.error();
  }
  {
    RegionWriter w(g, kStaff);
    RegionWriter roles(g, kRoles);
    const std::uint64_t manager_class = b.human_manager_class();
    Bytes plain(kStaffSize);
    for (std::uint64_t i = 0; i < staff_count; ++i) {
      std::fill(plain.begin(), plain.end(), std::uint8_t{0});
      std::uint8_t* s = plain.data();
      const bool manager = l.staff_sizes[i] != kStaffSize;
      std::uint64_t role = 0;
      std::uint8_t* levels = roles.next(16, role);
      l.roles.push_back(role);
      for (int k = 0; k < 15; ++k) levels[k] = static_cast<std::uint8_t>(1 + (i + static_cast<std::uint64_t>(k)) % 20);
      put<std::uint64_t>(s, 0, manager ? manager_class : staff_class);
      put<std::uint16_t>(s, 0xDA, static_cast<std::uint16_t>(50 + i % 100));
      put<std::uint16_t>(s, 0xDC, static_cast<std::uint16_t>(150 + i % 50));
      put<std::uint32_t>(s, 0x10C, static_cast<std::uint32_t>(i + 1));
      put<std::uint32_t>(s, 0x188, static_cast<std::uint32_t>((1950 + i % 40) << 16 | 10));
      put<std::uint64_t>(s, 0x150, first_names[(i * 3) % first_names.size()]);
      put<std::uint64_t>(s, 0x158, last_names[(i * 11) % last_names.size()]);
      put<std::uint64_t>(s, 0x1D0, role);
      std::uint64_t at = 0;
      std::uint8_t* object = w.next(l.staff_sizes[i], at);
      std::copy(plain.begin(), plain.end(), object);
      if (manager) {
        for (const auto& [offset, size] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                 {0x10C, 4}, {0x110, 4}, {0x140, 8}, {0x150, 24}, {0x170, 8}, {0x188, 4},
                 {0x1D0, 8}, {0x23C, 1}}) {
          std::copy(plain.begin() + static_cast<std::ptrdiff_t>(offset),
                    plain.begin() + static_cast<std::ptrdiff_t>(offset + size),
                    object + offset + kManagerBlock);
        }
        put<std::uint64_t>(object, 0x1A8 + kManagerBlock, manager_contract);
      }
    }
    w.flush();
    roles.flush();
    if (!w.error().empty()) out->error = w.error();
    if (!roles.error().empty()) out->error = roles.error();
  }
  if (!out->error.empty()) return out;

  auto attached = b.attach_synthetic(g);
  if (!attached) {
    out->error = attached.error();
    return out;
  }
  out->counting = std::make_unique<CountingApi>(process::default_process_api());
  auto native = out->counting->open_process(g.pid());
  if (!native) {
    out->error = native.error().message;
    return out;
  }
  attached->process = process::ProcessHandle(*out->counting, *native);
  out->attached.emplace(std::move(*attached));
  out->arrays = {{b.humans().begin, humans}, {b.staff().begin, staff_count},
                 {b.clubs().begin, club_count}};
  return out;
}

BenchGame& bench_game(std::uint64_t humans) {
  // The system's backend is made first, so that it is gone only after the game that uses it.
  static process::ProcessApi& backend = process::default_process_api();
  (void)backend;
  static std::unique_ptr<BenchGame> current;
  static std::uint64_t current_humans = 0;
  if (!current || current_humans != humans) {
    current.reset();
    current = start_game(humans);
    current_humans = humans;
  }
  return *current;
}

// Resident and peak resident memory of this process, in bytes.
struct Memory {
  std::uint64_t resident = 0;
  std::uint64_t peak = 0;
};

Memory memory_now() {
  std::ifstream status("/proc/self/status");
  Memory m;
  std::string key;
  std::uint64_t kib = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kib) m.resident = kib * 1024;
    if (key == "VmHWM:" && status >> kib) m.peak = kib * 1024;
  }
  return m;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The baseline's pieces: each distinct piece of game memory the build needs, once.
Spans baseline_spans(const BenchGame& g) {
  const Layout& l = g.layout;
  const SaveBuilder& b = *g.save;
  Spans spans;
  for (const auto& array : {g.arrays.humans, g.arrays.staff, g.arrays.clubs}) {
    spans.emplace_back(array.begin, 8 * array.count);
  }
  for (std::size_t i = 0; i < l.players.size(); ++i) {
    spans.emplace_back(l.players[i], l.player_sizes[i]);
    spans.emplace_back(l.players[i] + l.player_sizes[i] + 0x10, 8);  // the contract's team
  }
  for (const std::uint64_t team : l.teams) spans.emplace_back(team + 0x30, 8);
  for (const std::uint64_t record : l.name_records) {
    spans.emplace_back(record, 8);
    spans.emplace_back(load_le_unchecked<std::uint64_t>(b.peek(record, 8).data()),
                       4 + person::kNameRecordMaxLength);
  }
  for (const std::uint64_t string : l.strings) spans.emplace_back(string, process::kGameStringBlock);
  for (std::size_t i = 0; i < l.staff.size(); ++i) {
    spans.emplace_back(l.staff[i], l.staff_sizes[i]);
    spans.emplace_back(l.roles[i], search_lists::kRoleLevelCount);
  }
  for (std::size_t c = 0; c < l.clubs.size(); ++c) {
    spans.emplace_back(l.clubs[c] + 0xC, kClubBytesRead);
    spans.emplace_back(l.finances[c], 8);
    spans.emplace_back(l.finances[c] + 0x7C4, 4);
  }
  return spans;
}

// The baseline: every span copied, one piece each, into `into` (memory already touched), with one
// scatter read. Only failures are kept.
std::vector<process::PieceFailure> copy_baseline(const game_identity::AttachedGame& game,
                                                 const Spans& spans, std::span<std::uint8_t> into) {
  return process::read_memory_scatter(game.process, bench::pieces_into(spans, into));
}

std::uint64_t bytes_kept(const search_lists::SearchLists& lists, std::uint64_t& images) {
  images = 0;
  std::uint64_t texts = 0;
  for (const auto& r : lists.players) images += r.image.size(), texts += r.name.size();
  for (const auto& r : lists.staff) images += r.image.size(), texts += r.name.size();
  for (const auto& r : lists.clubs) texts += r.name.size() + r.full_name.size();
  for (const auto& [uid, name] : lists.club_names) texts += sizeof(uid) + name.size();
  const std::uint64_t rows = lists.players.size() * sizeof(search_lists::PlayerRow) +
                             lists.staff.size() * sizeof(search_lists::StaffRow) +
                             lists.clubs.size() * sizeof(search_lists::ClubRow);
  return images + texts + rows;
}

using Clock = std::chrono::steady_clock;

void BM_SearchLists(benchmark::State& state) {
  const auto humans = static_cast<std::uint64_t>(state.range(0));
  // The game's copy, the lists and the baseline's buffer: about 3.6 KiB per human. A repetition
  // finds the game of the one before still there, its memory already taken.
  static std::uint64_t started = 0;
  if (started != humans && bench::available_memory() < humans * 3'700 + (2ull << 30)) {
    state.SkipWithError("not enough memory for this save");
    return;
  }
  started = humans;
  BenchGame& g = bench_game(humans);
  if (!g.attached) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const game_identity::AttachedGame& game = *g.attached;

  // Memory, once, before any list has been freed into this process's heap.
  malloc_trim(0);
  const Memory before = memory_now();
  reset_peak();
  std::uint64_t images = 0;
  std::uint64_t kept = 0;
  double peak_ratio = 0;
  double resident_ratio = 0;
  std::uint64_t rows = 0;
  std::string failure;
  g.counting->reset();
  g.counting->recording = true;
  {
    const auto lists = search_lists::build_search_lists(game, g.arrays, {});
    if (!lists) {
      state.SkipWithError(lists.error().c_str());
      return;
    }
    const Memory after = memory_now();
    kept = bytes_kept(**lists, images);
    rows = (*lists)->players.size() + (*lists)->staff.size() + (*lists)->clubs.size();
    peak_ratio = static_cast<double>(after.peak - before.resident) / static_cast<double>(images);
    resident_ratio = static_cast<double>(after.resident - before.resident) / static_cast<double>(kept);
    if ((*lists)->players.size() != humans || !(*lists)->managed_clubs) failure = "rows missing";
  }
  g.counting->recording = false;
  const Spans own = std::move(g.counting->recorded);
  const double reads = static_cast<double>(g.counting->reads + g.counting->pieces);
  const double calls = static_cast<double>(g.counting->calls);
  malloc_trim(0);

  const auto spans = baseline_spans(g);
  const std::uint64_t baseline_bytes = bench::total_length(spans);
  const std::uint64_t own_bytes = bench::total_length(own);
  Bytes buffer(static_cast<std::size_t>(std::max(baseline_bytes, own_bytes)), 1);
  double build_seconds = 0;
  double baseline_seconds = 0;
  double own_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const auto failures = copy_baseline(game, spans, buffer);
    const auto t1 = Clock::now();
    const auto own_failures = copy_baseline(game, own, buffer);
    const auto t2 = Clock::now();
    auto lists = search_lists::build_search_lists(game, g.arrays, {});
    const auto t3 = Clock::now();
    if (!failures.empty()) failure = failures.front().text;
    benchmark::DoNotOptimize(own_failures);
    if (!lists) failure = lists.error();
    benchmark::DoNotOptimize(lists);
    baseline_seconds += std::chrono::duration<double>(t1 - t0).count();
    own_seconds += std::chrono::duration<double>(t2 - t1).count();
    const double build = std::chrono::duration<double>(t3 - t2).count();
    build_seconds += build;
    state.SetIterationTime(build);
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["ratio"] = build_seconds / baseline_seconds;
  state.counters["ratio_own_pieces"] = build_seconds / own_seconds;
  state.counters["baseline_ms"] =
      benchmark::Counter(baseline_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["reads_per_record"] = reads / static_cast<double>(rows);
  state.counters["baseline_pieces_per_record"] =
      static_cast<double>(spans.size()) / static_cast<double>(rows);
  state.counters["calls_per_record"] = calls / static_cast<double>(rows);
  state.counters["peak_ratio"] = peak_ratio;
  state.counters["resident_ratio"] = resident_ratio;
  state.counters["image_mib"] = static_cast<double>(images) / (1 << 20);
}

BENCHMARK(BM_SearchLists)
    ->ArgName("humans")
    ->Arg(400'000)
    ->Arg(2'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace velquor
