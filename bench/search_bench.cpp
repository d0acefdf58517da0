// The player search kept between frames, over player rows made in memory as the lists builder
// leaves them (FM27 record images of 992 bytes with the date of birth and the familiarities set,
// names from pools of 5,000 first and 20,000 last names), beside baselines in the same run:
//
// - BM_SearchFrame: a frame whose inputs did not change (the kept search asked again, and the
//   cells, ages and tints of the 30 rows in view made), at `players` rows. `ratio` is its time
//   over the same frame at 10,000 rows; `ratio_new_date` the same for frames that each bring a
//   new game date while no age bound or age sort is set.
// - BM_SearchNewQuery: one typed character ("" to "a", found in most names, with the default
//   sort by PA) and then a sort change (to the name column) at `players` rows. `ratio_typed`,
//   `ratio_sort` and `ratio` (both together) are their times over one std::sort of as many
//   random 32-bit keys as there are rows. `ratio_index` is the first search of a new lists
//   object (lower-cased names, name ranks, address ranks, ages) over the same sort.
// - `memory_ratio`: the bytes the memo holds (its per-lists keys and its kept results) over the
//   lists' own bytes (the rows, their names and images).
//
// The 2,000,000-player runs are skipped when the machine has too little memory free for them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/bytes.hpp"
#include "game_identity/builds.hpp"
#include "search/player_search.hpp"
#include "search/search_memo.hpp"
#include "search/search_table.hpp"

namespace velquor {
namespace {

using Clock = std::chrono::steady_clock;
using search::PlayerSearchFilter;
using search::PlayerSearchMemo;
using search_lists::PlayerRow;
using search_lists::SearchLists;

constexpr std::size_t kImage = 992;
constexpr std::size_t kDob = 0x310;
constexpr std::size_t kPositions = 0x150;
constexpr std::size_t kSmall = 10'000;

std::string pool_name(std::mt19937& rng, int syllables) {
  static const char* const kSyllables[] = {"ma", "ri", "jo", "ão", "lu", "ca",  "pe", "dro",
                                           "sil", "va", "fer", "nan", "des", "go", "mes", "ál",
                                           "zé", "ny", "ko", "vić", "ber", "tin", "son", "el"};
  std::string s;
  for (int i = 0; i < syllables; ++i) s += kSyllables[rng() % std::size(kSyllables)];
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
  return s;
}

std::shared_ptr<const SearchLists> make_lists(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> first(5000), last(20000);
  for (auto& s : first) s = pool_name(rng, 2 + static_cast<int>(rng() % 2));
  for (auto& s : last) s = pool_name(rng, 2 + static_cast<int>(rng() % 3));
  auto lists = std::make_shared<SearchLists>();
  lists->players.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    PlayerRow& r = lists->players[i];
    const std::string& a = first[rng() % first.size()];
    const std::string& b = last[rng() % last.size()];
    r.name.reserve(a.size() + 1 + b.size());
    r.name.append(a).append(1, ' ').append(b);
    r.image.assign(kImage, 0);
    const auto year = static_cast<std::uint16_t>(1985 + rng() % 26);
    store_le<std::uint16_t>(r.image.data() + kDob, static_cast<std::uint16_t>(1 + rng() % 365));
    store_le<std::uint16_t>(r.image.data() + kDob + 2, year);
    for (std::size_t p = 0; p < search::kPositionCount; ++p) {
      r.image[kPositions + p] = static_cast<std::uint8_t>(1 + rng() % 20);
    }
    r.address = 0x100000000 + (static_cast<std::uint64_t>(rng()) << 4);
    r.index = i;
    r.uid = static_cast<std::uint32_t>(rng());
    r.birth_year = year;
    r.ca = static_cast<std::uint8_t>(rng() % 201);
    r.pa = static_cast<std::uint8_t>(rng() % 201);
    r.club_uid = static_cast<std::uint32_t>(rng() % 50'000);
  }
  return lists;
}

std::size_t lists_bytes(const SearchLists& lists) {
  std::size_t bytes = lists.players.capacity() * sizeof(PlayerRow);
  for (const PlayerRow& r : lists.players) {
    bytes += r.image.capacity();
    if (r.name.capacity() > 15) bytes += r.name.capacity() + 1;  // beyond the inline buffer
  }
  return bytes;
}

bool too_big(benchmark::State& state, std::size_t n) {
  // About 1.2 KB a row, the memo's keys, and room for the rest of the machine.
  if (bench::available_memory() > n * 1400 + (4ull << 30)) return false;
  state.SkipWithError("not enough free memory for this many rows");
  return true;
}

const search::PlayerSearchContext& context() {
  static const game_identity::GameBuild build =
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM"));
  static const search::PlayerSearchContext c =
      search::player_search_context(build, fields::GameDate{182, 2027}, nullptr);
  return c;
}

// What the page does each frame besides drawing: ask for the results, then make the rows in
// view.
std::size_t frame(PlayerSearchMemo& memo, const search_lists::SharedSearchLists& lists,
                  const PlayerSearchFilter& filter,
                  const search::PlayerSearchContext& c = context()) {
  const search::SearchResult& result = memo.search(lists, c, filter);
  const float pitch = search::row_pitch(4.0f);
  const float middle = static_cast<float>(result.order.size() / 2) * pitch;
  const search::VisibleRows view = search::visible_rows(middle, 30 * pitch, pitch,
                                                        result.order.size());
  std::size_t bytes = 0;
  for (std::size_t p = view.first; p < view.end; ++p) {
    const search::RowIndex row = result.matches[result.order[p]];
    const PlayerRow& r = lists->players[row];
    const auto cells = search::player_row_cells(r, memo.age_of(row, r));
    const auto tint = search::player_row_tint(r.address == 0x100000000, false, rgb(1, 2, 3));
    bytes += cells.name.size() + cells.age.size() + (tint ? 1 : 0);
  }
  return bytes;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SearchFrame(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  if (too_big(state, n)) return;
  const auto big = make_lists(n, 1);
  const auto small = make_lists(kSmall, 2);
  PlayerSearchMemo big_memo, small_memo;
  const PlayerSearchFilter filter;
  frame(big_memo, big, filter);
  frame(small_memo, small, filter);
  double big_seconds = 0, small_seconds = 0;
  constexpr int kFrames = 1000;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(frame(small_memo, small, filter));
    const auto t1 = Clock::now();
    for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(frame(big_memo, big, filter));
    const auto t2 = Clock::now();
    small_seconds += seconds(t1 - t0);
    big_seconds += seconds(t2 - t1);
    state.SetIterationTime(seconds(t2 - t1) / kFrames);
  }
  // A new game date every frame (the game playing on), with no age bound and no age sort.
  search::PlayerSearchContext dated = context();
  const auto next_day = [&](int i) {
    dated.date = fields::GameDate{static_cast<std::uint16_t>(1 + i % 365), 2027};
  };
  const auto d0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    next_day(i);
    benchmark::DoNotOptimize(frame(small_memo, small, filter, dated));
  }
  const auto d1 = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    next_day(i);
    benchmark::DoNotOptimize(frame(big_memo, big, filter, dated));
  }
  const auto d2 = Clock::now();
  state.counters["ratio_new_date"] = seconds(d2 - d1) / seconds(d1 - d0);
  state.counters["ratio"] = big_seconds / small_seconds;
  state.counters["frame_us"] =
      benchmark::Counter(big_seconds / kFrames * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["memory_ratio"] =
      static_cast<double>(big_memo.memory_bytes()) / static_cast<double>(lists_bytes(*big));
}

void BM_SearchNewQuery(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  if (too_big(state, n)) return;
  auto lists = make_lists(n, 3);
  std::mt19937 rng(4);
  std::vector<std::uint32_t> keys(n);
  for (auto& k : keys) k = static_cast<std::uint32_t>(rng());

  // The first search of a new lists object builds the memo's keys.
  double index_seconds = 0;
  {
    PlayerSearchMemo fresh;
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(fresh.search(lists, context(), PlayerSearchFilter{}).order.size());
    index_seconds = seconds(Clock::now() - t0);
  }
  PlayerSearchMemo memo;
  PlayerSearchFilter filter;
  memo.search(lists, context(), filter);
  double sort_seconds = 0, typed_seconds = 0, change_seconds = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    std::vector<std::uint32_t> copy = keys;
    const auto t0 = Clock::now();
    std::sort(copy.begin(), copy.end());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(copy.data());
    filter.query.assign(1, 'a');  // one character typed into the empty box
    listed = memo.search(lists, context(), filter).order.size();
    const auto t2 = Clock::now();
    search::apply_header_click(filter.sort_column, filter.descending,
                               search::PlayerSortColumn::Name);
    benchmark::DoNotOptimize(memo.search(lists, context(), filter).order.size());
    const auto t3 = Clock::now();
    sort_seconds += seconds(t1 - t0);
    typed_seconds += seconds(t2 - t1);
    change_seconds += seconds(t3 - t2);
    state.SetIterationTime(seconds(t3 - t1));
    // Back to the page's first state, untimed.
    filter = PlayerSearchFilter{};
    memo.search(lists, context(), filter);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ratio_typed"] = typed_seconds / sort_seconds;
  state.counters["ratio_sort"] = change_seconds / sort_seconds;
  state.counters["ratio"] = (typed_seconds + change_seconds) / sort_seconds;
  state.counters["ratio_index"] = index_seconds / (sort_seconds / rounds);
  state.counters["sort_ms"] =
      benchmark::Counter(sort_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["listed_share"] = static_cast<double>(listed) / static_cast<double>(n);
  state.counters["memory_ratio"] =
      static_cast<double>(memo.memory_bytes()) / static_cast<double>(lists_bytes(*lists));
}

BENCHMARK(BM_SearchFrame)
    ->ArgName("players")
    ->Arg(10'000)
    ->Arg(2'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

BENCHMARK(BM_SearchNewQuery)
    ->ArgName("players")
    ->Arg(10'000)
    ->Arg(2'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace velquor
