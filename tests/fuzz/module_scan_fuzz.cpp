// Feeds arbitrary bytes to the first stage of the layout scan as the game module's memory: the
// section walk over the PE headers in memory and the search for pointer pairs in the writable
// sections. The first two bytes give where the rest lands in a 64 KiB module whose headers are
// a well-formed game module's, so the fuzzer reaches both the header checks and the pair search;
// the same bytes also lie in a heap block, where pairs may point. Any fault, or a candidate that
// breaks the pair rule or lies outside the writable sections, stops it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "address_map/layout_candidates.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/pe_builder.hpp"
#include "game_identity/builds.hpp"

namespace {

using namespace velquor;

constexpr std::uint64_t kModuleBase = 0x140000000;
constexpr std::uint32_t kModuleSize = 0x10000;
constexpr std::uint64_t kHeap = 0x20000000;
constexpr std::uint32_t kPid = 4242;

// The headers of a game module as it lies in memory (headers sit at the same offsets in the file).
const Bytes& module_headers() {
  static const Bytes headers = [] {
    Bytes file = fixture::build_pe_module(fixture::game_module_spec(kModuleSize));
    file.resize(0x400);
    return file;
  }();
  return headers;
}

void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t at = (data[0] | std::size_t{data[1]} << 8) % kModuleSize;
  const ByteView input(data + 2, size - 2);
  Bytes image(kModuleSize, 0);
  std::memcpy(image.data(), module_headers().data(), module_headers().size());
  const std::size_t copied = std::min(input.size(), image.size() - at);
  if (copied > 0) std::memcpy(image.data() + at, input.data(), copied);

  fixture::FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(kPid);
  process.map(kModuleBase, kModuleSize);
  process.put(kModuleBase, image);
  if (!input.empty()) process.put(kHeap, input);
  const game_identity::AttachedGame game = fixture::attach_fake_game(
      api, kPid, kModuleBase, kModuleSize,
      game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM")));

  // The pairs of the raw bytes, one piece at a time with the carry between them.
  address_map::PairCarry carry;
  std::uint64_t last = 0;
  const auto offered = [&](const address_map::ArrayCandidate& c) {
    require(address_map::passes_pair_rule(c.location, c.begin, c.begin + c.count * 8));
    require(c.location >= last);
    last = c.location;
  };
  const std::size_t half = input.size() / 2;
  address_map::collect_pointer_pairs(0x3000, input.first(half), carry, offered);
  address_map::collect_pointer_pairs(0x3000 + half, input.subspan(half), carry, offered);

  const auto sections = address_map::read_module_headers(game);
  if (!sections) return 0;
  const address_map::PairScan scan = address_map::walk_writable_sections(game, *sections);
  require(scan.candidates.size() <= scan.pairs_offered);
  for (const auto& [location, candidate] : scan.candidates) {
    require(location == candidate.location);
    require(location + 16 <= kModuleSize);
    require(address_map::passes_pair_rule(location, candidate.begin,
                                          candidate.begin + candidate.count * 8));
    bool in_writable = false;
    for (const address_map::ModuleSection& s : *sections) {
      const bool writable = (s.characteristics & address_map::kSectionWriteExecuteMask) ==
                            address_map::kSectionWriteOnly;
      // The end word may lie in the next section's first bytes (a pair across two pieces).
      if (writable && location >= s.start && location < s.end) in_writable = true;
    }
    require(in_writable);
  }
  return 0;
}
