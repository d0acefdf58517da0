// The contract-policy preview's manager search over a large staff array in the synthetic game
// process, beside its baseline in the same run: copying the same pieces out of the process in the
// fewest calls (the slot words in one read, then every object's class word and the manager's four
// records in one scatter read, as many pieces per platform call as the system takes), into memory
// already touched. `ratio` is the search's time over the baseline's.
//
// The save: `staff` slots (the argument), each pointing to an object of its own 64 bytes apart
// whose class word is not the human manager's, except the last, which is the one human manager
// and manages the selected club: the search visits every slot before it finds it.
//
// Further counters: `calls` and `baseline_calls` (platform calls of one search and of one
// baseline copy; process_vm_readv takes up to IOV_MAX pieces).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "club_policy/policy_preview.hpp"
#include "club_policy/policy_reads.hpp"
#include "club_policy/policy_save.hpp"
#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "fixture/synthetic_game.hpp"
#include "game_identity/builds.hpp"
#include "process/memory.hpp"
#include "process/platform/process_api.hpp"

namespace velquor {
namespace {

using namespace club_policy;
using namespace club_policy::policy_fixture;

// Regions of the synthetic game's address space, away from the trial save's.
constexpr std::uint64_t kSlots = 0x7E2000000000;
constexpr std::uint64_t kObjects = 0x7E3000000000;
constexpr std::uint64_t kObjectStride = 64;
// Written into the game in pieces of this size.
constexpr std::size_t kWriteChunk = 64 << 20;

using bench::CountingApi;

struct BenchGame {
  std::optional<fixture::SyntheticGame> game;
  std::unique_ptr<CountingApi> counting;
  game_identity::AttachedGame session;
  std::unique_ptr<PolicySave> save;
  IdentityArray staff;
  std::string error;
};

Result<void> write_region(fixture::SyntheticGame& game, std::uint64_t base, const Bytes& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - at);
    auto w = game.write(base + at, ByteView(bytes.data() + at, n));
    if (!w) return w;
  }
  return {};
}

BenchGame& bench_game(std::uint64_t staff) {
  static std::unique_ptr<BenchGame> cached;
  static std::uint64_t cached_staff = 0;
  if (cached && cached_staff == staff) return *cached;
  cached.reset();
  cached = std::make_unique<BenchGame>();
  cached_staff = staff;
  BenchGame& g = *cached;
  PolicySaveOptions options;
  options.ordinary_staff = 0;
  g.save = std::make_unique<PolicySave>(options);

  fixture::SyntheticGameOptions game_options;
  game_options.image = g.save->image();
  auto game = fixture::SyntheticGame::start(std::move(game_options));
  if (!game) {
    g.error = game.error();
    return g;
  }
  g.game.emplace(std::move(*game));

  const game_identity::ModuleAddresses& map = game_identity::recorded_build_named("FM27_STEAM")->addresses;
  Bytes slots(static_cast<std::size_t>(staff * 8));
  Bytes objects(static_cast<std::size_t>((staff - 1) * kObjectStride));
  for (std::uint64_t i = 0; i + 1 < staff; ++i) {
    store_le(slots.data() + 8 * i, kObjects + kObjectStride * i);
    store_le(objects.data() + kObjectStride * i, kModuleBase + map.full_finance_vtable_rva);
  }
  store_le(slots.data() + 8 * (staff - 1), g.save->manager_object(0));
  for (auto w : {write_region(*g.game, kSlots, slots), write_region(*g.game, kObjects, objects)}) {
    if (!w) {
      g.error = w.error();
      return g;
    }
  }
  g.staff = IdentityArray{kSlots, staff};

  g.counting = std::make_unique<CountingApi>(process::default_process_api());
  auto handle = process::open_game_process(*g.counting, g.game->pid());
  if (!handle) {
    g.error = handle.error();
    return g;
  }
  g.session.process = std::move(*handle);
  g.session.pid = g.game->pid();
  g.session.module_base = kModuleBase;
  g.session.build = fm27_steam_build();
  return g;
}

// The baseline: the search's pieces copied in the fewest calls into memory already touched.
struct Baseline {
  explicit Baseline(const BenchGame& g) : slots(static_cast<std::size_t>(g.staff.count * 8), 1) {
    const PolicySave& save = *g.save;
    bench::Spans spans;
    for (std::uint64_t i = 0; i + 1 < g.staff.count; ++i) {
      spans.emplace_back(kObjects + kObjectStride * i, 8);
    }
    spans.emplace_back(save.manager_object(0), 8);              // its class word
    spans.emplace_back(g.staff.begin + 8 * (g.staff.count - 1), 8);  // its slot, witnessed
    spans.emplace_back(save.manager_object(0), kManagerObjectRead);
    spans.emplace_back(save.manager_contract(0), kContractSize);
    spans.emplace_back(save.manager_team(0), kTeamRead);
    pieces_buffer.assign(static_cast<std::size_t>(bench::total_length(spans)), 1);
    pieces = bench::pieces_into(spans, pieces_buffer);
  }

  // False when a piece did not read.
  bool copy(const game_identity::AttachedGame& session, std::uint64_t begin) {
    if (!process::read_memory_into(session.process, begin, slots)) return false;
    return process::read_memory_scatter(session.process, pieces).empty();
  }

  Bytes slots;
  Bytes pieces_buffer;
  std::vector<process::ReadPiece> pieces;
};

using Clock = std::chrono::steady_clock;

void BM_ManagerSearch(benchmark::State& state) {
  const auto staff = static_cast<std::uint64_t>(state.range(0));
  BenchGame& g = bench_game(staff);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const auto layout = manager_layout(fields::fm27_schema());
  if (!layout) {
    state.SkipWithError(layout.error().c_str());
    return;
  }
  const game_identity::ModuleAddresses& map = g.session.build.addresses;
  const ClubIdentity club = g.save->identity(HumanManager{}.club);
  Baseline baseline(g);

  std::string failure;
  double search_seconds = 0;
  double baseline_seconds = 0;
  std::uint64_t calls = 0;
  std::uint64_t baseline_calls = 0;
  for (auto _ : state) {
    g.counting->calls = 0;
    const auto t0 = Clock::now();
    const bool copied = baseline.copy(g.session, g.staff.begin);
    const auto t1 = Clock::now();
    baseline_calls = g.counting->calls;
    g.counting->calls = 0;
    auto found = find_club_manager(g.session, g.staff, *layout, kModuleBase,
                                   map.human_manager_vtable_rva, kFm27SteamPolicy, club);
    const auto t2 = Clock::now();
    calls = g.counting->calls;
    if (!copied) failure = "the baseline copy failed";
    if (!found) failure = found.error();
    benchmark::DoNotOptimize(found);
    baseline_seconds += std::chrono::duration<double>(t1 - t0).count();
    const double search = std::chrono::duration<double>(t2 - t1).count();
    search_seconds += search;
    state.SetIterationTime(search);
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["ratio"] = search_seconds / baseline_seconds;
  state.counters["baseline_ms"] =
      benchmark::Counter(baseline_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["baseline_calls"] = static_cast<double>(baseline_calls);
}

BENCHMARK(BM_ManagerSearch)
    ->ArgName("staff")
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace velquor
