// The module image reader and the pointer-pair walk of the layout scan, on the in-memory fake.

#include "address_map/layout_candidates.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/pe_builder.hpp"

namespace velquor::address_map {
namespace {

using fixture::FakeProcessApi;

constexpr std::uint64_t kBase = 0x180000000;
constexpr std::uint64_t kModuleSize = 0x400000;
constexpr std::uint64_t kHeap = 0x200000000;
constexpr std::uint64_t kVtable = kBase + 0x2000;  // a class table inside the module
constexpr std::uint32_t kData = fixture::kSectionData;

class CandidatesTest : public ::testing::Test {
 protected:
  CandidatesTest() { process.map(kBase, kModuleSize); }

  // An array of `count` pointers to objects whose first words are `vtables` in turn.
  std::uint64_t live_array(std::uint64_t count, std::vector<std::uint64_t> vtables = {kVtable}) {
    const std::uint64_t slots = next_heap_;
    const std::uint64_t objects = slots + count * 8;
    for (std::uint64_t i = 0; i < count; ++i) {
      process.put_u64(slots + i * 8, objects + i * 16);
      process.put_u64(objects + i * 16, vtables[i % vtables.size()]);
    }
    next_heap_ = (objects + count * 16 + 0xFFF) & ~std::uint64_t{0xFFF};
    return slots;
  }

  // The begin and end words of an array at a module offset.
  void put_pair(std::uint64_t rva, std::uint64_t begin, std::uint64_t count) {
    process.put_u64(kBase + rva, begin).put_u64(kBase + rva + 8, begin + count * 8);
  }

  PairScan walk(std::vector<ModuleSection> sections) {
    return walk_writable_sections(game, sections);
  }

  static std::vector<std::uint64_t> locations(const PairScan& scan) {
    std::vector<std::uint64_t> out;
    for (const auto& [location, candidate] : scan.candidates) out.push_back(location);
    return out;
  }

  FakeProcessApi api;
  fixture::FakeProcess& process = api.add_process(7);
  game_identity::AttachedGame game = fixture::attach_fake_game(api, 7, kBase, kModuleSize);
  std::uint64_t next_heap_ = kHeap;
};

TEST_F(CandidatesTest, ModuleRangeChecksInOrder) {
  struct Case {
    std::uint64_t base, end, offset, length;
    std::string expected;  // the address as hex, or the error
  };
  const Case cases[] = {
      {kBase, kBase + 0x1000, UINT64_MAX, 1, "module range overflow"},
      {kBase + 0x1000, kBase, 0, 1, "invalid module bounds"},
      {kBase, kBase + 0x1000, 0xFF8, 9, "range outside module"},
      {kBase, kBase + 0x1000, 0xFF8, 8, "0x180000FF8"},
      {kBase, kBase + 0x1000, 0x10, 0, "invalid memory range"},
      {0, 0x20000, 0x10000, 8, "invalid memory range"},  // 0x10000 is no user address
      {0, 0x20000, 0x10001, 8, "0x10001"},
      {UINT64_MAX - 0x10, UINT64_MAX, 0x20, 1, "range outside module"},
      {0x7FFFFFFFF000, 0x800000001000, 0xFF7, 8, "0x7FFFFFFFFFF7"},
      {0x7FFFFFFFF000, 0x800000001000, 0xFF8, 8, "invalid memory range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    game.module_base = c.base;
    game.module_end = c.end;
    const auto address = module_range(game, c.offset, c.length);
    EXPECT_EQ(address ? fmt::format("0x{:X}", *address) : address.error(), c.expected);
  }
}

TEST_F(CandidatesTest, ReadModuleRangeReturnsTheBytesOrTheReadText) {
  process.put_u32(kBase + 0x3000, 0xA1B2C3D4);
  EXPECT_EQ(read_module_range(game, 0x3000, 4), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
  process.unmap(kBase + 0x3000, 0x1000);
  EXPECT_EQ(read_module_range(game, 0x3000, 4).error(),
            "ReadProcessMemory at 0x180003000: Bad address (0x0000000E)");
  EXPECT_EQ(read_module_range(game, kModuleSize, 1).error(), "range outside module");
}

TEST_F(CandidatesTest, HeadersGiveTheSectionTableInOrder) {
  fixture::PeModuleSpec spec = fixture::game_module_spec(0x100000);
  spec.sections.push_back(fixture::PeSection{".big", 0x50000, 0xFFFFFFFF, kData, {}});
  process.put(kBase, fixture::build_pe_module(spec));
  const auto sections = read_module_headers(game);
  ASSERT_TRUE(sections.has_value()) << sections.error();
  const std::vector<ModuleSection> expected = {
      {0x1000, 0x2000, fixture::kSectionText},
      {0x2000, 0x3000, fixture::kSectionReadOnlyData},
      {0x3000, 0x100000, kData},
      {0x50000, 0x50000 + 0xFFFFFFFFull, kData},  // the end is added in 64 bits
  };
  EXPECT_EQ(*sections, expected);
}

TEST_F(CandidatesTest, HeaderFaults) {
  const Bytes good = fixture::build_pe_module(fixture::game_module_spec());
  struct Case {
    std::string name;
    std::function<void(Bytes&)> damage;
    std::string expected;
  };
  const Case cases[] = {
      {"no MZ", [](Bytes& b) { b[1] = 'X'; }, "no DOS signature at the module base"},
      {"no PE", [](Bytes& b) { b[fixture::kPeHeaderOffset + 2] = 1; },
       "no PE signature in module header"},
      {"no sections",
       [](Bytes& b) { store_le<std::uint16_t>(&b[fixture::kPeHeaderOffset + 6], 0); },
       "empty PE section table"},
      {"e_lfanew outside", [](Bytes& b) { store_le<std::uint32_t>(&b[60], 0x3FFFF0); },
       "range outside module"},
      {"table outside",
       [](Bytes& b) { store_le<std::uint16_t>(&b[fixture::kPeHeaderOffset + 20], 0xFFFF); },
       "ReadProcessMemory at 0x180010097: Bad address (0x0000000E)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = good;
    c.damage(image);
    process.unmap(kBase, kModuleSize);
    process.map(kBase, 0x10000).put(kBase, image);
    EXPECT_EQ(read_module_headers(game).error(), c.expected);
  }
}

TEST(PairRule, Bounds) {
  struct Case {
    std::uint64_t location, begin, end;
    bool passes;
  };
  constexpr std::uint64_t b = 0x10001;
  const Case cases[] = {
      {0x1000, kHeap, kHeap + 100 * 8, true},
      {0x1000, kHeap, kHeap + 2'000'000 * 8, true},
      {0x1000, kHeap, kHeap + 99 * 8, false},
      {0x1000, kHeap, kHeap + 2'000'001 * 8, false},
      {0x1000, kHeap, kHeap + 804, false},  // not whole elements
      {0x1000, kHeap, kHeap, false},
      {0x1000, kHeap + 800, kHeap, false},  // end below begin
      {0x1000, 0x10000, 0x10000 + 800, false},
      {0x1000, b, b + 800, true},
      {0x1000, 0x7FFFFFFFFFFE - 800, 0x7FFFFFFFFFFE, true},
      {0x1000, 0x7FFFFFFFFFFF - 800, 0x7FFFFFFFFFFF, false},
      {0, kHeap, kHeap + 800, false},
      {0x1004, kHeap, kHeap + 800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{:X} {:X} {:X}", c.location, c.begin, c.end));
    EXPECT_EQ(passes_pair_rule(c.location, c.begin, c.end), c.passes);
  }
}

TEST(CollectPointerPairs, InPieceAndCarriedPairs) {
  Bytes piece(64, 0);
  store_le<std::uint64_t>(&piece[8], kHeap);
  store_le<std::uint64_t>(&piece[16], kHeap + 800);
  store_le<std::uint64_t>(&piece[56], kHeap + 0x1000);  // begins a pair with the next piece
  std::vector<ArrayCandidate> offered;
  const auto offer = [&](const ArrayCandidate& c) { offered.push_back(c); };
  PairCarry carry;
  collect_pointer_pairs(0x2000, piece, carry, offer);
  EXPECT_EQ(offered, (std::vector<ArrayCandidate>{{0x2008, kHeap, 100}}));
  ASSERT_TRUE(carry.has_value());
  EXPECT_EQ(carry->location, 0x2038u);

  Bytes next(8, 0);
  store_le<std::uint64_t>(&next[0], kHeap + 0x1000 + 8 * 150);
  collect_pointer_pairs(0x2040, next, carry, offer);
  EXPECT_EQ(offered.back(), (ArrayCandidate{0x2038, kHeap + 0x1000, 150}));
  EXPECT_EQ(carry->location, 0x2040u);

  // A piece that does not follow the carried word makes no pair with it; a piece shorter than
  // one word leaves no carry.
  offered.clear();
  collect_pointer_pairs(0x3000, next, carry, offer);
  collect_pointer_pairs(0x3008, Bytes(4, 0), carry, offer);
  EXPECT_TRUE(offered.empty());
  EXPECT_FALSE(carry.has_value());
}

TEST_F(CandidatesTest, PrefilterSamplesFiveAndStopsAtTheThirdHit) {
  const std::uint64_t begin = live_array(400);
  PairScan scan;
  api.reset_calls();
  vtable_prefilter(game, ArrayCandidate{0x3000, begin, 400}, scan);
  EXPECT_EQ(scan.pairs_offered, 1u);
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x3000}));
  EXPECT_EQ(process.reads_served(), 6u);  // three slots and their three class words

  // Offered again: counted, never sampled again.
  const std::uint64_t served = process.reads_served();
  vtable_prefilter(game, ArrayCandidate{0x3000, begin + 8, 399}, scan);
  EXPECT_EQ(scan.pairs_offered, 2u);
  EXPECT_EQ(process.reads_served(), served);
  EXPECT_EQ(scan.candidates.at(0x3000).begin, begin);
}

TEST_F(CandidatesTest, PrefilterVerdicts) {
  // Positions of 401 elements: 0, 100, 200, 300, 400.
  struct Case {
    std::string name;
    std::function<void(std::uint64_t begin)> damage;
    bool kept;
  };
  const auto object_of = [&](std::uint64_t begin, std::uint64_t index) {
    return load_le_unchecked<std::uint64_t>(process.peek(begin + index * 8, 8).data());
  };
  const Case cases[] = {
      {"all hit", [](std::uint64_t) {}, true},
      {"fourth and fifth unreadable, first three hit",
       [&](std::uint64_t begin) {
         process.fail_reads_at(object_of(begin, 300));
         process.put_u64(begin + 400 * 8, 0);
       },
       true},
      {"two misses, three hits",
       [&](std::uint64_t begin) {
         process.put_u64(object_of(begin, 0), kBase);       // the module base itself is no class
         process.put_u64(begin + 200 * 8, 0x7FFFFFFFFFF8);  // no room for the 8 bytes
       },
       true},
      {"three misses",
       [&](std::uint64_t begin) {
         process.put_u64(object_of(begin, 100), kBase + kModuleSize);
         process.fail_reads_at(begin + 200 * 8);
         process.put_u64(object_of(begin, 400), 0x1000);
       },
       false},
      {"classes outside the module",
       [&](std::uint64_t begin) {
         const std::uint64_t positions[] = {0, 100, 200, 300, 400};
         for (std::uint64_t i : positions) process.put_u64(object_of(begin, i), kHeap);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t begin = live_array(401);
    c.damage(begin);
    PairScan scan;
    vtable_prefilter(game, ArrayCandidate{0x3000, begin, 401}, scan);
    EXPECT_EQ(scan.candidates.contains(0x3000), c.kept);
  }
}

TEST_F(CandidatesTest, WalkReadsOnlyWritableDataSections) {
  const std::uint64_t begin = live_array(200);
  for (std::uint64_t rva = 0x1000; rva <= 0x4000; rva += 0x1000) put_pair(rva, begin, 200);
  const PairScan scan = walk({
      {0x1000, 0x2000, fixture::kSectionText},
      {0x2000, 0x3000, fixture::kSectionReadOnlyData},
      {0x3000, 0x4000, kData | fixture::kSectionExecute},
      {0x4000, 0x5000, kData},
      {kModuleSize, kModuleSize + 0x1000, kData},  // wholly beyond the module
  });
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x4000}));
  EXPECT_EQ(scan.pairs_offered, 1u);
  EXPECT_EQ(scan.unreadable_pieces, 0u);
}

TEST_F(CandidatesTest, ModuleBoundsThatRunBackwardsReadNothing) {
  // A module size taken from such bounds would wrap to almost 2^64 bytes to walk.
  game.module_end = kBase - 1;
  api.reset_calls();
  const PairScan scan = walk({{0x1000, 0x80000000, kData}});
  EXPECT_TRUE(scan.candidates.empty());
  EXPECT_EQ(scan.unreadable_pieces, 0u);
  EXPECT_EQ(api.calls().reads, 0u);
}

TEST_F(CandidatesTest, WalkBoundsOfASection) {
  const std::uint64_t begin = live_array(200);
  put_pair(0x1000, begin, 200);  // before the rounded start
  put_pair(0x1010, begin, 200);
  put_pair(kModuleSize - 0x10, begin, 200);  // the module's last two words
  std::vector<std::uint64_t> reads;
  process.before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                            std::size_t length) {
    if (length > 16) reads.push_back(address + length);
  };
  const PairScan scan = walk({{0x1003, kModuleSize + 0x5000, kData}});
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x1010, kModuleSize - 0x10}));
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back(), kBase + kModuleSize);  // read up to the module end, no further
}

TEST_F(CandidatesTest, CarryJoinsChunksButNotSectionsOrUnreadablePieces) {
  const std::uint64_t begin = live_array(300);
  // Begin word last of the first 1 MiB chunk of a section at 0x10000, end word first of the next.
  put_pair(0x10000 + kScanChunkBytes - 8, begin, 300);
  // Straddling two sections.
  put_pair(0x200000 - 8, begin, 300);
  // The words on both sides of a page that cannot be read.
  process.put_u64(kBase + 0x2FEFF8, begin).put_u64(kBase + 0x300000, begin + 300 * 8);
  process.fail_reads_at(kBase + 0x2FF000);
  const PairScan scan = walk({
      {0x10000, 0x200000, kData},
      {0x200000, 0x280000, kData},
      {0x280000, 0x380000, kData},
  });
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x10000 + kScanChunkBytes - 8}));
  EXPECT_EQ(scan.unreadable_pieces, 1u);
}

TEST_F(CandidatesTest, AnUnalignedSectionIsReadFromItsFirstWholeWord) {
  // Read from 0x1008, the first chunk ends at a word boundary and the pair whose words lie on
  // both sides of it is joined; read from 0x1003, both chunk edges would cut a word in two.
  const std::uint64_t begin = live_array(300);
  put_pair(0x1008 + kScanChunkBytes - 8, begin, 300);
  const PairScan scan = walk({{0x1003, 0x200000, kData}});
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x1008 + kScanChunkBytes - 8}));
}

TEST_F(CandidatesTest, FailingChunkFallsBackToPages) {
  const std::uint64_t begin = live_array(128);
  // A chunk of 1 MiB from 0x1800: its first piece is 0x800 bytes, the unreadable page is one of
  // the others and pairs on both sides of it are found.
  put_pair(0x1800, begin, 128);
  put_pair(0x7000, begin, 128);
  put_pair(0x80000, begin, 128);
  process.fail_reads_at(kBase + 0x5010);
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;
  process.before_read = [&](fixture::FakeProcess&, std::uint64_t, std::uint64_t address,
                            std::size_t length) {
    if (length > 16) reads.emplace_back(address - kBase, length);
  };
  const PairScan scan = walk({{0x1800, 0x1800 + kScanChunkBytes, kData}});
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x1800, 0x7000, 0x80000}));
  EXPECT_EQ(scan.unreadable_pieces, 1u);
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[0], (std::pair<std::uint64_t, std::size_t>{0x1800, kScanChunkBytes}));
  EXPECT_EQ(reads[1], (std::pair<std::uint64_t, std::size_t>{0x1800, 0x800}));
  EXPECT_EQ(reads[2], (std::pair<std::uint64_t, std::size_t>{0x2000, 0x1000}));
  EXPECT_EQ(reads.back(), (std::pair<std::uint64_t, std::size_t>{0x101000, 0x800}));
}

TEST_F(CandidatesTest, WalkOfOverlappingSectionsOffersALocationTwiceAndKeepsItOnce) {
  const std::uint64_t begin = live_array(150);
  put_pair(0x1000, begin, 150);
  put_pair(0x1800, live_array(150, {kHeap}), 150);  // objects without a module class
  const PairScan scan = walk({{0x1000, 0x2000, kData}, {0x1000, 0x2000, kData}});
  EXPECT_EQ(scan.pairs_offered, 4u);
  EXPECT_EQ(locations(scan), (std::vector<std::uint64_t>{0x1000}));
  EXPECT_EQ(scan.candidates.at(0x1000), (ArrayCandidate{0x1000, begin, 150}));
}

TEST_F(CandidatesTest, ManyCandidatesInOneWalkAreJudgedEachOnItsOwn) {
  // More offers than one batch of the prefilter holds, alternating good and bad arrays.
  const std::uint64_t good = live_array(100);
  const std::uint64_t bad = live_array(100, {kHeap});
  std::vector<std::uint64_t> expected;
  for (std::uint64_t i = 0; i < 10000; ++i) {
    const std::uint64_t rva = 0x10000 + i * 32;  // two zero words between pairs
    put_pair(rva, i % 2 == 0 ? good : bad, 100);
    if (i % 2 == 0) expected.push_back(rva);
  }
  const PairScan scan = walk({{0x10000, 0x10000 + 10000 * 32, kData}});
  EXPECT_EQ(scan.pairs_offered, 10000u);
  EXPECT_EQ(locations(scan), expected);
}

}  // namespace
}  // namespace velquor::address_map
