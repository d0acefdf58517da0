// A keystroke in the name picker over a large save: the filter and ranking of 200,000 existing
// names, beside a baseline that only lower-cases the same names once. The ratio of the two is the
// figure to watch; it must stay within 3.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.hpp"
#include "person/existing_names.hpp"
#include "profile/name_picker.hpp"

namespace {

using velquor::person::NameEntry;

// Names built from syllables, about one in eight with an accented letter, uses skewed as in a save.
const std::vector<NameEntry>& names() {
  static const std::vector<NameEntry> list = [] {
    constexpr std::array<std::string_view, 24> syllables = {
        "an", "ma", "ri", "jo", "ão", "lu", "ca", "pe", "dro", "sil", "va", "fer",
        "nan", "des", "go", "mes", "ré", "bel", "tó", "ni", "ra", "el", "son", "ti"};
    std::mt19937 rng(20);
    std::uniform_int_distribution<std::size_t> pick(0, syllables.size() - 1);
    std::uniform_int_distribution<int> length(2, 4);
    std::geometric_distribution<std::uint32_t> use(0.2);
    std::vector<NameEntry> out;
    out.reserve(200'000);
    for (std::uint64_t i = 0; i < 200'000; ++i) {
      std::string text;
      for (int s = length(rng); s > 0; --s) text += syllables[pick(rng)];
      text[0] = static_cast<char>(text[0] - 32);  // every syllable starts with an ASCII letter
      out.push_back(NameEntry{std::move(text), 0x10000000 + 64 * i, 1 + use(rng)});
    }
    return out;
  }();
  return list;
}

void BM_LowerCaseBaseline(benchmark::State& state) {
  const auto& list = names();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const NameEntry& entry : list) bytes += velquor::unicode_lower(entry.text).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_LowerCaseBaseline)->Unit(benchmark::kMillisecond);

// A short query matches a large share of the names, the worst case for the ranking.
void BM_FilterKeystroke(benchmark::State& state, std::string_view query) {
  const auto& list = names();
  for (auto _ : state) {
    auto found = velquor::profile::filter_existing_names(list, query, 12);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK_CAPTURE(BM_FilterKeystroke, one_letter, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterKeystroke, two_letters, "an")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterKeystroke, accented, "ão")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterKeystroke, long_query, "silvafer")->Unit(benchmark::kMillisecond);

}  // namespace
