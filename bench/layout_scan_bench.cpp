// The layout scan against the synthetic game process, beside its baseline in the same run:
// copying exactly the pieces the scan reads (recorded from one scan beforehand: the headers, the
// writable sections' chunks, the prefilter's and the array checks' samples, the class censuses,
// the date windows) with one scatter read, as many pieces per platform call as the system takes,
// into memory already touched. The figure to read is `ratio`, the scan's time over the baseline's;
// `pieces` and `calls` are what the scan reads and the platform calls it makes, `baseline_calls`
// the calls of the copy. `ratio_writable_only` is the scan's time over one read of the writable
// data alone, which leaves out the samples, censuses and date windows.
//
// The module's size in MiB is the second argument (88 is FM27's SizeOfImage, 0x5800000): its
// writable data runs from 48 MiB to its end and holds a patched FM27 build's words (every offset
// moved by 0x10000 from FM27_STEAM), noise words, lone heap pointers and a chosen number of decoy
// pointer pairs (the first argument) that pass the pair rule; half of the decoys' sampled objects
// carry a class word inside the module, so many decoys reach the sampling of the prefilter and
// some pass it. The save has 2,000,000 humans (distinct records at every position a sampler of the
// scan or the validation looks at, one shared record elsewhere), 20,000 staff and 4,096 clubs.
//
// `main_menu` is the same module with no save loaded (empty arrays): the scan the resolution
// repeats every 10 seconds there. `core_share_10s` is its time over 10 seconds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "bench_support.hpp"
#include "fixture/pe_builder.hpp"
#include "fixture/synthetic_game.hpp"
#include "address_map/layout_scan.hpp"
#include "address_map/scan_save.hpp"
#include "process/memory.hpp"
#include "process/platform/process_api.hpp"

namespace velquor {
namespace {

using game_identity::ModuleAddresses;

constexpr std::uint64_t kMiB = 1 << 20;
// The smallest module that holds the patched build's words.
constexpr std::uint64_t kMinImageSize = 0x5800000;
constexpr std::uint64_t kWritableStart = 0x3000000;
// Noise stays out of the date windows, where a random word could look like the date.
constexpr std::uint64_t kQuietFrom = 0x5600000;
constexpr std::uint64_t kQuietTo = 0x5800000;
constexpr std::uint64_t kDecoyArea = 0x3100000;
constexpr std::uint64_t kDecoyClassRva = 0x1070;
constexpr std::uint64_t kDecoySlots = 200'000;

ModuleAddresses patched_fm27() {
  ModuleAddresses m = game_identity::recorded_build_named("FM27_STEAM")->addresses;
  for (std::uint64_t* field :
       {&m.rva_humans_data, &m.rva_humans_end, &m.rva_staff_data, &m.rva_staff_end,
        &m.rva_clubs_data, &m.rva_clubs_end, &m.rva_stadium_base, &m.rva_current_date,
        &m.full_finance_vtable_rva, &m.player_coach_vtable_rva, &m.human_manager_vtable_rva}) {
    *field += 0x10000;
  }
  return m;
}

using bench::CountingApi;

struct BenchGame {
  std::unique_ptr<CountingApi> recording;  // outlives the handle it opened
  fixture::scan::ScanSave save;
  std::optional<fixture::SyntheticGame> game;
  std::optional<game_identity::AttachedGame> attached;
  std::string error;
};

std::uint64_t next_random(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::unique_ptr<BenchGame> start_game(std::uint64_t decoys, std::uint64_t image_size,
                                      bool save_loaded) {
  auto out = std::make_unique<BenchGame>();
  const std::uint64_t writable_size = image_size - kWritableStart;
  fixture::scan::ScanSaveSpec spec = fixture::scan::patched_spec(game_identity::GameRelease::Fm27);
  spec.map = patched_fm27();
  if (save_loaded) {
    spec.humans = 2'000'000;
    spec.distinct_humans = 1;
    spec.staff = 20'000;
    spec.clubs = 4'096;
    spec.reduced_clubs = 100;
  } else {
    spec.humans = 0;
    spec.staff = 0;
    spec.human_manager = false;
    spec.clubs = 0;
    spec.player_coach_every = 0;
  }
  out->save = fixture::scan::build_scan_save(spec);
  fixture::SaveBuilder& b = *out->save.builder;
  const std::uint64_t base = b.module_base();

  // Decoy arrays: slices of one array of object pointers, every other object of a module class.
  const std::uint64_t objects = b.allocate(kDecoySlots * 16);
  std::vector<std::uint64_t> slots(kDecoySlots);
  for (std::uint64_t i = 0; i < kDecoySlots; ++i) {
    slots[i] = objects + i * 16;
    b.place_u64(slots[i], i % 2 == 0 ? base + kDecoyClassRva : objects);
  }
  const fixture::ArraySpan decoy_slots = b.add_pointer_array(slots);

  Bytes data(writable_size, 0);
  const auto put = [&](std::uint64_t rva, std::uint64_t value) {
    store_le(data.data() + (rva - kWritableStart), value);
  };
  std::uint64_t random = 0x9E3779B97F4A7C15ULL;
  for (std::uint64_t rva = kWritableStart; rva < image_size; rva += 8) {
    if (rva == kQuietFrom) rva = kQuietTo;
    if (rva >= image_size) break;
    const std::uint64_t r = next_random(random);
    if (r % 4 == 0) put(rva, next_random(random));                       // noise
    if (r % 64 == 1) put(rva, objects + (r >> 8) % (kDecoySlots * 16));  // a lone pointer
  }
  for (std::uint64_t i = 0; i < decoys; ++i) {
    const std::uint64_t rva = kDecoyArea + i * 24;  // a zero word between pairs
    const std::uint64_t count = i % 1000 == 999 ? 1000 + i % 500 : 100 + (i * 31) % 900;
    const std::uint64_t begin = decoy_slots.begin + ((i * 7919) % (kDecoySlots - 1600)) * 8;
    put(rva, begin);
    put(rva + 8, begin + count * 8);
    put(rva + 16, 0);
  }
  // The save's own module words.
  const ModuleAddresses& m = b.addresses();
  for (std::uint64_t rva : {m.rva_humans_data, m.rva_humans_end, m.rva_staff_data, m.rva_staff_end,
                            m.rva_clubs_data, m.rva_clubs_end}) {
    put(rva, load_le_unchecked<std::uint64_t>(b.peek(base + rva, 8).data()));
  }
  store_le(data.data() + (m.rva_current_date - kWritableStart),
           load_le_unchecked<std::uint32_t>(b.peek(base + m.rva_current_date, 4).data()));

  fixture::PeModuleSpec module;
  module.size_of_image = static_cast<std::uint32_t>(image_size);
  module.sections.push_back(fixture::PeSection{".text", 0x1000,
                                               static_cast<std::uint32_t>(kWritableStart - 0x1000),
                                               fixture::kSectionText, Bytes(0x10, 0xCC)});
  module.sections.push_back(fixture::PeSection{".data", static_cast<std::uint32_t>(kWritableStart),
                                               static_cast<std::uint32_t>(writable_size),
                                               fixture::kSectionData, std::move(data)});
  fixture::SyntheticGameOptions options;
  options.modules = {
      fixture::SyntheticModule{"game_plugin.dll", fixture::build_pe_module(module), base}};
  options.image = b.heap_image();
  auto game = fixture::SyntheticGame::start(std::move(options));
  if (!game) {
    out->error = game.error();
    return out;
  }
  out->game.emplace(std::move(*game));
  auto attached = b.attach_synthetic(*out->game);
  if (!attached) {
    out->error = attached.error();
    return out;
  }
  attached->build = fixture::scan::attach_build(*b.build().recorded);
  out->recording = std::make_unique<CountingApi>(process::default_process_api());
  auto native = out->recording->open_process(out->game->pid());
  if (!native) {
    out->error = native.error().message;
    return out;
  }
  attached->process = process::ProcessHandle(*out->recording, *native);
  out->attached.emplace(std::move(*attached));
  return out;
}

// One game at a time: each holds a few hundred MiB.
BenchGame& bench_game(std::uint64_t decoys, std::uint64_t image_size, bool save_loaded) {
  // The system's backend is made first, so that it is gone only after the game that uses it.
  static process::ProcessApi& backend = process::default_process_api();
  (void)backend;
  static std::unique_ptr<BenchGame> current;
  static std::uint64_t current_decoys = 0;
  static std::uint64_t current_size = 0;
  static bool current_loaded = false;
  if (!current || current_decoys != decoys || current_size != image_size ||
      current_loaded != save_loaded) {
    current.reset();
    current = start_game(decoys, image_size, save_loaded);
    current_decoys = decoys;
    current_size = image_size;
    current_loaded = save_loaded;
  }
  return *current;
}

using Clock = std::chrono::steady_clock;

void run(benchmark::State& state, bool save_loaded) {
  const auto image_size = static_cast<std::uint64_t>(state.range(1)) * kMiB;
  if (image_size < kMinImageSize || image_size > 0xFFFFFFFF) {
    state.SkipWithError("module size out of range");
    return;
  }
  BenchGame& g = bench_game(static_cast<std::uint64_t>(state.range(0)), image_size, save_loaded);
  if (!g.attached) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  game_identity::AttachedGame& game = *g.attached;
  std::string failure;
  const auto check = [&](const Result<address_map::LayoutScanResult>& result) {
    if (save_loaded && !result) failure = result.error();
    if (save_loaded && result && result->addresses != g.save.builder->addresses()) {
      failure = "the scan found another map";
    }
    if (!save_loaded && result) failure = "the scan found a map without a save";
  };

  // The pieces of one scan, recorded; the baseline copies the same ones.
  g.recording->reset();
  g.recording->recording = true;
  check(address_map::scan_layout(game));
  g.recording->recording = false;
  const bench::Spans recorded = std::move(g.recording->recorded);
  const std::uint64_t scan_calls = g.recording->calls;
  const std::uint64_t total = bench::total_length(recorded);
  Bytes buffer(static_cast<std::size_t>(total), 1);
  const std::vector<process::ReadPiece> pieces = bench::pieces_into(recorded, buffer);

  Bytes writable(static_cast<std::size_t>(image_size - kWritableStart), 1);
  double scan_seconds = 0;
  double baseline_seconds = 0;
  double writable_seconds = 0;
  for (auto _ : state) {
    const auto w0 = Clock::now();
    const auto whole =
        process::read_memory_into(game.process, game.module_base + kWritableStart, writable);
    const auto w1 = Clock::now();
    writable_seconds += std::chrono::duration<double>(w1 - w0).count();
    if (!whole) failure = whole.error();
    const auto t0 = Clock::now();
    const auto failures = process::read_memory_scatter(game.process, pieces);
    const auto t1 = Clock::now();
    auto result = address_map::scan_layout(game);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(failures);
    benchmark::DoNotOptimize(result);
    check(result);
    const double scan = std::chrono::duration<double>(t2 - t1).count();
    baseline_seconds += std::chrono::duration<double>(t1 - t0).count();
    scan_seconds += scan;
    state.SetIterationTime(scan);
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["ratio"] = scan_seconds / baseline_seconds;
  state.counters["ratio_writable_only"] = scan_seconds / writable_seconds;
  state.counters["baseline_ms"] =
      benchmark::Counter(baseline_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["pieces"] = static_cast<double>(recorded.size());
  state.counters["calls"] = static_cast<double>(scan_calls);
  state.counters["baseline_calls"] = static_cast<double>(bench::scatter_calls(recorded.size()));
  state.counters["read_mib"] = static_cast<double>(total) / kMiB;
  if (!save_loaded) {
    state.counters["core_share_10s"] =
        benchmark::Counter(scan_seconds / 10.0, benchmark::Counter::kAvgIterations);
  }
}

void BM_LayoutScan(benchmark::State& state) { run(state, true); }

void BM_LayoutScanMainMenu(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_LayoutScan)
    ->ArgNames({"decoys", "module_mib"})
    ->ArgsProduct({{0, 10'000, 100'000}, {88, 256}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_LayoutScanMainMenu)
    ->ArgNames({"decoys", "module_mib"})
    ->ArgsProduct({{0, 10'000, 100'000}, {88, 256}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace velquor
