// The best-eleven page's whole computation for the managed clubs of a 2,000,000-human save,
// beside its baseline in the same run: one pass over the player rows that reads the fields the
// page reads (each row's record address and current club, and for the rows of the managed clubs
// the image bytes of the familiarities, attributes, CA and PA the formation rates), summing them.
// `ratio` is the page's time over the baseline's.
//
// The page's computation is one frame on a fresh page state: the lists noticed as new, the
// candidate filter over every row, the ratings, the sorted slot lists and the assignment. Modes
// (second argument): 0 the managed clubs, 1 the managed clubs in growth mode, 2 one chosen club.
//
// The rows are built in memory: FM27 records with every attribute and familiarity filled, a
// tenth of the players without a club, the rest spread over 50,000 clubs; the user manages three
// of them (a first team and two reserve sides), about 120 players.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "best_xi/page.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor {
namespace {

constexpr std::uint32_t kClubs = 50'000;

// Every field offset the formation's slots read, once each.
std::vector<std::size_t> read_offsets(const fields::ReleaseSchema& schema, std::uint64_t formation) {
  std::set<std::size_t> offsets;
  auto add = [&](std::string_view key) {
    const fields::FieldDef* def = fields::find_field(schema, key);
    offsets.insert(static_cast<std::size_t>(def->offset));
    if (def->kind == fields::ValueKind::U16) offsets.insert(static_cast<std::size_t>(def->offset) + 1);
  };
  for (const auto& slot : best_xi::formation_at(formation).slots) {
    add(slot.position_key);
    for (const auto& w : best_xi::position_weights(slot.position_key)->weights) add(w.key);
  }
  add("p_ca");
  add("p_pa");
  return {offsets.begin(), offsets.end()};
}

std::shared_ptr<search_lists::SearchLists> build_lists(std::uint64_t humans) {
  const fields::ReleaseSchema& schema = fields::fm27_schema();
  std::vector<std::size_t> scaled, raw;
  for (const auto& w : best_xi::kPositionRatingWeights) {
    raw.push_back(static_cast<std::size_t>(fields::find_field(schema, w.position_key)->offset));
    for (const auto& a : w.weights) {
      scaled.push_back(static_cast<std::size_t>(fields::find_field(schema, a.key)->offset));
    }
  }
  const auto ca = static_cast<std::size_t>(fields::find_field(schema, "p_ca")->offset);
  const auto pa = static_cast<std::size_t>(fields::find_field(schema, "p_pa")->offset);

  auto lists = std::make_shared<search_lists::SearchLists>();
  lists->players.resize(humans);
  std::uint64_t seed = 0x9E3779B97F4A7C15;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (std::uint64_t i = 0; i < humans; ++i) {
    search_lists::PlayerRow& row = lists->players[i];
    row.image.assign(schema.player_record_size, 0);
    for (std::size_t off : scaled) row.image[off] = static_cast<std::uint8_t>(5 + next() % 96);
    for (std::size_t off : raw) row.image[off] = static_cast<std::uint8_t>(next() % 21);
    const auto ability = static_cast<std::uint16_t>(40 + next() % 140);
    store_le(row.image.data() + ca, ability);
    store_le(row.image.data() + pa, static_cast<std::uint16_t>(ability + next() % 40));
    row.address = 0x100000000 + i * 0x400;
    row.index = i;
    row.uid = static_cast<std::uint32_t>(i * 7 + 1);
    row.name = "Jogador";
    const std::uint64_t club = next();
    if (club % 10 != 0) row.club_uid = static_cast<std::uint32_t>(1 + (club >> 8) % kClubs);
  }
  lists->clubs.resize(kClubs);
  for (std::uint32_t c = 0; c < kClubs; ++c) {
    lists->clubs[c].uid = c + 1;
    lists->clubs[c].name = "Clube " + std::to_string(c + 1);
    lists->clubs[c].address = 0x200000000 + std::uint64_t{c} * 0x200;
    lists->club_names[c + 1] = lists->clubs[c].name;
  }
  lists->managed_clubs = search_lists::ManagedClubs{"Clube 1 (UID 1)", {1, 2, 3}};
  return lists;
}

search_lists::SharedSearchLists& lists_for(std::uint64_t humans) {
  static std::uint64_t built_for = 0;
  static search_lists::SharedSearchLists lists;
  if (built_for != humans) {
    lists.reset();
    lists = build_lists(humans);
    built_for = humans;
  }
  return lists;
}

using Clock = std::chrono::steady_clock;

void BM_BestXiPage(benchmark::State& state) {
  const auto humans = static_cast<std::uint64_t>(state.range(0));
  const auto mode = state.range(1);
  if (bench::available_memory() < humans * 1'300 + (1ull << 30)) {
    state.SkipWithError("not enough memory for this save");
    return;
  }
  const search_lists::SharedSearchLists& lists = lists_for(humans);
  const game_identity::GameBuild build = game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
  const std::vector<std::size_t> offsets = read_offsets(build.schema(), 0);
  const std::set<std::uint32_t> managed =
      mode == 2 ? std::set<std::uint32_t>{2} : lists->managed_clubs->uids;

  double page_seconds = 0;
  double baseline_seconds = 0;
  std::size_t considered = 0;
  std::size_t filled = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::uint64_t sum = 0;
    for (const search_lists::PlayerRow& row : lists->players) {
      sum += row.address;
      if (!row.club_uid || !managed.contains(*row.club_uid)) continue;
      for (std::size_t off : offsets) sum += row.image[off];
    }
    benchmark::DoNotOptimize(sum);
    const auto t1 = Clock::now();

    best_xi::BestXiPage page;
    page.prefer_growth = mode == 1;
    if (mode == 2) page.selected_club = 2;
    const auto t2 = Clock::now();
    if (best_xi::begin_best_xi_frame(page, build, lists)) {
      state.SkipWithError("page unavailable");
      return;
    }
    const best_xi::BestXiFrame frame = best_xi::finish_best_xi_frame(page, build, lists);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(page.cached_result);
    considered = page.cached_result ? page.cached_result->considered : 0;
    filled = frame.filled;

    baseline_seconds += std::chrono::duration<double>(t1 - t0).count();
    const double computed = std::chrono::duration<double>(t3 - t2).count();
    page_seconds += computed;
    state.SetIterationTime(computed);
  }
  state.counters["ratio"] = page_seconds / baseline_seconds;
  state.counters["baseline_ms"] =
      benchmark::Counter(baseline_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["considered"] = static_cast<double>(considered);
  state.counters["filled"] = static_cast<double>(filled);
}

BENCHMARK(BM_BestXiPage)
    ->ArgNames({"humans", "mode"})
    ->Args({2'000'000, 0})
    ->Args({2'000'000, 1})
    ->Args({2'000'000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace velquor
