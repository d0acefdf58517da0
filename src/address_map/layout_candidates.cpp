#include "address_map/layout_candidates.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "core/sample.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"
#include "process/word_reads.hpp"

namespace velquor::address_map {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t kDosHeaderBytes = 64;
constexpr std::uint64_t kLfanewOffset = 60;
constexpr std::uint64_t kPeHeaderBytes = 24;
constexpr std::uint64_t kSectionEntryBytes = 40;

// Prefilter sampling: up to five elements, three of which must point into the module.
constexpr std::uint64_t kPrefilterSamples = 5;
constexpr std::uint8_t kPrefilterHits = 3;
// Offers sampled together in one round of scatter reads.
constexpr std::size_t kPrefilterBatch = 8192;

std::uint64_t module_size(const game_identity::AttachedGame& game) {
  // Bounds that run backwards describe no module; nothing of it is read.
  return game.module_end >= game.module_base ? game.module_end - game.module_base : 0;
}

std::uint64_t round_up_8(std::uint64_t value) {
  return value > kU64Max - 7 ? kU64Max & ~std::uint64_t{7} : (value + 7) & ~std::uint64_t{7};
}

// The sequential rule (sample in ascending order, stop at the third hit) carried out for many
// candidates at once: each round reads, for every candidate still open, just as many further
// samples as it still needs hits, so no candidate reads past its third hit or beyond its five
// positions, and a candidate that can no longer reach three hits stops early. Reads are batched
// across candidates; the verdicts are those of sampling one candidate after the other.
class PrefilterBatch {
 public:
  PrefilterBatch(const game_identity::AttachedGame& game, PairScan& scan)
      : game_(game), scan_(scan) {}

  void offer(const ArrayCandidate& candidate) {
    ++scan_.pairs_offered;
    if (scan_.candidates.contains(candidate.location)) return;
    // Each location must be decided before it is offered again.
    if (!pending_.empty() && pending_.back().candidate.location >= candidate.location) flush();
    Pending p;
    p.candidate = candidate;
    const std::vector<std::uint64_t> positions =
        sample_positions(candidate.count, kPrefilterSamples);
    p.positions_count = static_cast<std::uint8_t>(positions.size());
    std::copy(positions.begin(), positions.end(), p.positions.begin());
    pending_.push_back(p);
    if (pending_.size() >= kPrefilterBatch) flush();
  }

  void flush() {
    std::vector<std::size_t> open(pending_.size());
    for (std::size_t i = 0; i < open.size(); ++i) open[i] = i;
    while (!open.empty()) {
      sample_round(open);
      std::vector<std::size_t> still_open;
      for (std::size_t i : open) {
        const Pending& p = pending_[i];
        if (p.hits < kPrefilterHits && p.next < p.positions_count) still_open.push_back(i);
      }
      open = std::move(still_open);
    }
    for (const Pending& p : pending_) {
      if (p.hits >= kPrefilterHits) scan_.candidates.emplace(p.candidate.location, p.candidate);
    }
    pending_.clear();
  }

 private:
  struct Pending {
    ArrayCandidate candidate;
    std::array<std::uint64_t, kPrefilterSamples> positions{};
    std::uint8_t positions_count = 0;
    std::uint8_t next = 0;  // positions sampled so far
    std::uint8_t hits = 0;
  };

  void sample_round(const std::vector<std::size_t>& open) {
    std::vector<std::size_t> owners;
    std::vector<process::ElementRef> elements;
    for (std::size_t i : open) {
      Pending& p = pending_[i];
      const std::uint8_t need = static_cast<std::uint8_t>(kPrefilterHits - p.hits);
      const std::uint8_t left = static_cast<std::uint8_t>(p.positions_count - p.next);
      if (left < need) {
        p.next = p.positions_count;  // three hits are out of reach
        continue;
      }
      for (std::uint8_t j = 0; j < need; ++j) {
        owners.push_back(i);
        elements.push_back(process::ElementRef{p.candidate.begin, p.positions[p.next + j]});
      }
      p.next = static_cast<std::uint8_t>(p.next + need);
    }
    // An element must be a pointer to at least the 8 bytes read from it.
    const auto objects = process::read_array_elements(game_, elements, 8);
    std::vector<std::size_t> object_owners;
    std::vector<std::uint64_t> object_addresses;
    for (std::size_t k = 0; k < objects.size(); ++k) {
      if (!objects[k]) continue;
      object_owners.push_back(owners[k]);
      object_addresses.push_back(*objects[k]);
    }
    const auto vtables = process::read_u64_batch(game_, object_addresses);
    for (std::size_t k = 0; k < vtables.size(); ++k) {
      const auto& v = vtables[k];
      if (v && *v > game_.module_base && *v < game_.module_end &&
          process::is_plausible_pointer(*v)) {
        ++pending_[object_owners[k]].hits;
      }
    }
  }

  const game_identity::AttachedGame& game_;
  PairScan& scan_;
  std::vector<Pending> pending_;
};

// A word of the piece: the hot loop reads every word of the module, so it takes the host's own
// load (the game's targets are little-endian like this program's).
static_assert(std::endian::native == std::endian::little);
std::uint64_t word_at(const std::uint8_t* p) {
  std::uint64_t value = 0;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The pair tests of one piece; `offer` takes each passing candidate in ascending location.
template <class Offer>
void collect_pairs(std::uint64_t rva, ByteView bytes, PairCarry& carry, Offer&& offer) {
  const std::uint64_t n = bytes.size();
  const std::uint8_t* data = bytes.data();
  const auto test = [&](std::uint64_t location, std::uint64_t begin, std::uint64_t end) {
    if (passes_pair_rule(location, begin, end)) {
      offer(ArrayCandidate{location, begin, (end - begin) / 8});
    }
  };
  if (carry && carry->location <= kU64Max - 8 && carry->location + 8 == rva && n >= 8) {
    test(carry->location, carry->value, load_le_unchecked<std::uint64_t>(data));
  }
  const std::uint64_t first = round_up_8(rva);
  if (n >= 16 && first >= rva && first - rva <= n - 16) {
    std::uint64_t begin = word_at(data + (first - rva));
    for (std::uint64_t at = first - rva; at + 16 <= n; at += 8) {
      const std::uint64_t end = word_at(data + at + 8);
      // Most words of a module are no pointers; one compare each sets them aside.
      if (begin - process::kPointerMin <= process::kPointerMax - process::kPointerMin &&
          end - process::kPointerMin <= process::kPointerMax - process::kPointerMin) {
        test(rva + at, begin, end);
      }
      begin = end;
    }
  }
  if (n >= 8) {
    carry = CarriedWord{rva + n - 8, load_le_unchecked<std::uint64_t>(data + n - 8)};
  } else {
    carry.reset();
  }
}

}  // namespace

Result<std::uint64_t> module_range(const game_identity::AttachedGame& game, std::uint64_t offset,
                                   std::uint64_t length) {
  if (offset > kU64Max - length) return fail("module range overflow");
  if (game.module_end < game.module_base) return fail("invalid module bounds");
  if (game.module_end - game.module_base < offset + length) return fail("range outside module");
  if (game.module_base > kU64Max - offset) return fail("module address overflow");
  const std::uint64_t address = game.module_base + offset;
  if (length == 0 || address > kU64Max - (length - 1)) return fail("invalid memory range");
  const std::uint64_t last = address + (length - 1);
  if (!process::is_plausible_pointer(address) || !process::is_plausible_pointer(last)) {
    return fail("invalid memory range");
  }
  return address;
}

Result<Bytes> read_module_range(const game_identity::AttachedGame& game, std::uint64_t offset,
                                std::uint64_t length) {
  auto address = module_range(game, offset, length);
  if (!address) return fail(std::move(address.error()));
  return process::read_memory(game.process, *address, length);
}

Result<void> read_module_range_into(const game_identity::AttachedGame& game, std::uint64_t offset,
                                    std::span<std::uint8_t> out) {
  auto address = module_range(game, offset, out.size());
  if (!address) return fail(std::move(address.error()));
  return process::read_memory_into(game.process, *address, out);
}

Result<std::vector<ModuleSection>> read_module_headers(const game_identity::AttachedGame& game) {
  auto dos = read_module_range(game, 0, kDosHeaderBytes);
  if (!dos) return fail(std::move(dos.error()));
  if ((*dos)[0] != 'M' || (*dos)[1] != 'Z') return fail("no DOS signature at the module base");
  const std::uint64_t lfanew = load_le_unchecked<std::uint32_t>(dos->data() + kLfanewOffset);
  auto pe = read_module_range(game, lfanew, kPeHeaderBytes);
  if (!pe) return fail(std::move(pe.error()));
  if ((*pe)[0] != 'P' || (*pe)[1] != 'E' || (*pe)[2] != 0 || (*pe)[3] != 0) {
    return fail("no PE signature in module header");
  }
  const std::uint64_t count = load_le_unchecked<std::uint16_t>(pe->data() + 6);
  const std::uint64_t optional_size = load_le_unchecked<std::uint16_t>(pe->data() + 20);
  if (count == 0) return fail("empty PE section table");
  auto table =
      read_module_range(game, lfanew + kPeHeaderBytes + optional_size, count * kSectionEntryBytes);
  if (!table) return fail(std::move(table.error()));
  std::vector<ModuleSection> sections;
  sections.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = table->data() + i * kSectionEntryBytes;
    const std::uint64_t size = load_le_unchecked<std::uint32_t>(entry + 8);
    const std::uint64_t start = load_le_unchecked<std::uint32_t>(entry + 12);
    sections.push_back(
        ModuleSection{start, start + size, load_le_unchecked<std::uint32_t>(entry + 36)});
  }
  return sections;
}

std::uint64_t read_module_pieces(const game_identity::AttachedGame& game, std::uint64_t from,
                                 std::uint64_t to,
                                 const std::function<void(std::uint64_t, ByteView)>& piece) {
  std::uint64_t unreadable = 0;
  Bytes buffer;
  for (std::uint64_t p = from; p < to;) {
    const std::uint64_t length = std::min(to - p, kScanChunkBytes);
    buffer.resize(length);
    if (read_module_range_into(game, p, buffer)) {
      piece(p, buffer);
    } else {
      const std::uint64_t chunk_end = p + length;
      for (std::uint64_t q = p; q < chunk_end;) {
        const std::uint64_t piece_length =
            std::min(kScanPageBytes - q % kScanPageBytes, chunk_end - q);
        const std::span<std::uint8_t> out(buffer.data(), piece_length);
        if (read_module_range_into(game, q, out)) {
          piece(q, out);
        } else {
          ++unreadable;
        }
        q += piece_length;
      }
    }
    p += length;
  }
  return unreadable;
}

bool passes_pair_rule(std::uint64_t location, std::uint64_t begin, std::uint64_t end) {
  // Most words of a module are no pointers: the first test rejects them.
  if (!process::is_plausible_pointer(begin) || !process::is_plausible_pointer(end) || end < begin)
    return false;
  if (location == 0 || location % 8 != 0) return false;
  if ((end - begin) % 8 != 0) return false;
  const std::uint64_t count = (end - begin) / 8;
  return count >= kCandidateMinCount && count <= kCandidateMaxCount;
}

void collect_pointer_pairs(std::uint64_t rva, ByteView bytes, PairCarry& carry,
                           const std::function<void(const ArrayCandidate&)>& offer) {
  collect_pairs(rva, bytes, carry, offer);
}

void vtable_prefilter(const game_identity::AttachedGame& game, const ArrayCandidate& candidate,
                      PairScan& scan) {
  PrefilterBatch batch(game, scan);
  batch.offer(candidate);
  batch.flush();
}

PairScan walk_writable_sections(const game_identity::AttachedGame& game,
                                std::span<const ModuleSection> sections) {
  PairScan scan;
  PrefilterBatch batch(game, scan);
  const std::uint64_t size = module_size(game);
  for (const ModuleSection& section : sections) {
    if ((section.characteristics & kSectionWriteExecuteMask) != kSectionWriteOnly) continue;
    PairCarry carry;
    const std::uint64_t from = round_up_8(section.start);
    const std::uint64_t to = std::min(section.end, size);
    if (from >= to) continue;
    const auto offer = [&batch](const ArrayCandidate& candidate) { batch.offer(candidate); };
    scan.unreadable_pieces += read_module_pieces(
        game, from, to,
        [&](std::uint64_t rva, ByteView bytes) { collect_pairs(rva, bytes, carry, offer); });
    // Decided per section: a later section may offer the same location again.
    batch.flush();
  }
  batch.flush();
  return scan;
}

}  // namespace velquor::address_map
