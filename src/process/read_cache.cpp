/*
 * Serves reads of a game's memory from blocks fetched ahead, by swapping the game's handle for one
 * whose backend looks in the cache first. ScopedReadCache takes the real handle on construction,
 * prefetch fills the extents through it, and the destructor puts it back. Reads the cache cannot
 * serve whole go to the real backend.
 */
#include "process/read_cache.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace velquor::process {

namespace {
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
}  // namespace

// The backend seen by the cached game: reads that the cache holds are copied from it, the rest
// go to the game's own backend. The game's handle stays owned by the ScopedReadCache, so closing
// through this backend does nothing.
class CachingProcessApi final : public ProcessApi {
 public:
  explicit CachingProcessApi(ProcessApi& inner) : inner_(inner) {}

  std::optional<ByteView> lookup(std::uint64_t address, std::uint64_t length) const {
    // An empty range, or one that would wrap past the top of the address space, counts as a miss.
    if (length == 0 || address > kU64Max - length) {
      return std::nullopt;
    }
    // upper_bound finds the first extent starting after `address`, so the candidates lie before
    // it.
    auto it = extents_.upper_bound(address);
    // Overlapping hints may hide a wider extent one step further back.
    for (int step = 0; step < 2 && it != extents_.begin(); ++step) {
      --it;
      const Extent& e = it->second;
      // Comparing what remains avoids adding to an address. In an extent of 0x100 bytes at 0x1000,
      // 0x10 bytes at 0x10F0 just fit; at 0x10F8 only 8 remain, a miss.
      if (address - it->first <= e.length && e.length - (address - it->first) >= length) {
        // The view points into the arena, so it lasts only while an extent still holds that arena.
        return ByteView(e.arena->data() + e.at + (address - it->first),
                        static_cast<std::size_t>(length));
      }
    }
    return std::nullopt;
  }

  void prefetch(NativeHandle handle, std::span<const ReadHint> hints) {
    std::vector<ReadHint> wanted;
    for (const ReadHint& hint : hints) {
      if (hint.length != 0 && !lookup(hint.address, hint.length)) wanted.push_back(hint);
    }
    // Objects shared by many records (a common name) are fetched once: a piece that lies inside
    // one before it in address order is dropped.
    std::sort(wanted.begin(), wanted.end(), [](const ReadHint& a, const ReadHint& b) {
      // At equal addresses the longest comes first, so the shorter ones are dropped as contained.
      return a.address != b.address ? a.address < b.address : a.length > b.length;
    });
    std::vector<ReadHint> kept;
    std::uint64_t kept_end = 0;
    for (const ReadHint& hint : wanted) {
      const std::uint64_t end =
          hint.address > kU64Max - hint.length ? kU64Max : hint.address + hint.length;
      // After 0x100-0x140, a hint for 0x110-0x120 is dropped, while 0x130-0x150 is kept whole
      // despite the overlap.
      if (!kept.empty() && end <= kept_end) continue;
      kept.push_back(hint);
      kept_end = end;
    }
    wanted = std::move(kept);
    std::uint64_t total = 0;
    for (const ReadHint& hint : wanted) total += hint.length;
    if (wanted.empty()) return;
    // One buffer backs the whole batch; the extents share it, and it is freed with the last of
    // them.
    auto arena = std::make_shared<Bytes>(static_cast<std::size_t>(total));
    std::vector<ReadPiece> pieces;
    pieces.reserve(wanted.size());
    std::size_t at = 0;
    for (const ReadHint& hint : wanted) {
      pieces.push_back(ReadPiece{hint.address, std::span(*arena).subspan(at, hint.length)});
      at += static_cast<std::size_t>(hint.length);
    }
    std::vector<bool> whole(pieces.size(), true);
    for (const PieceFault& fault : inner_.read_scatter(handle, pieces)) {
      // Refused and short pieces get no extent, so a later read goes to the backend and reports
      // its own outcome.
      if (fault.index < whole.size()) whole[fault.index] = false;
    }
    at = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (whole[i]) {
        extents_.insert_or_assign(wanted[i].address, Extent{wanted[i].length, arena, at});
      }
      // Advances past faulted pieces too, since their space in the arena was laid out above.
      at += static_cast<std::size_t>(wanted[i].length);
    }
  }

  PlatformResult<std::vector<ProcessEntry>> process_snapshot() override {
    return inner_.process_snapshot();
  }
  PlatformResult<std::vector<ModuleEntry>> module_snapshot(std::uint32_t pid) override {
    return inner_.module_snapshot(pid);
  }
  PlatformResult<NativeHandle> open_process(std::uint32_t pid) override {
    return inner_.open_process(pid);
  }
  PlatformResult<std::size_t> read(NativeHandle handle, std::uint64_t address,
                                   std::span<std::uint8_t> out) override {
    if (const auto bytes = lookup(address, out.size())) {
      std::memcpy(out.data(), bytes->data(), out.size());
      return out.size();
    }
    return inner_.read(handle, address, out);
  }
  PlatformResult<std::size_t> write(NativeHandle handle, std::uint64_t address,
                                    ByteView data) override {
    return inner_.write(handle, address, data);
  }
  PlatformResult<void> close(NativeHandle) override { return {}; }

  std::vector<PieceFault> read_scatter(NativeHandle handle,
                                       std::span<const ReadPiece> pieces) override {
    std::vector<ReadPiece> missed;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (const auto bytes = lookup(pieces[i].address, pieces[i].out.size())) {
        std::memcpy(pieces[i].out.data(), bytes->data(), pieces[i].out.size());
      } else {
        missed.push_back(pieces[i]);
        // Remembers the caller's index: if piece 0 hits and 1 and 2 miss, owners is {1, 2} and a
        // fault at index 1 is reported as 2.
        owners.push_back(i);
      }
    }
    std::vector<PieceFault> faults;
    for (PieceFault& fault : inner_.read_scatter(handle, missed)) {
      if (fault.index >= owners.size()) continue;
      fault.index = owners[fault.index];
      faults.push_back(std::move(fault));
    }
    return faults;
  }

 private:
  struct Extent {
    std::uint64_t length = 0;
    std::shared_ptr<const Bytes> arena;
    std::size_t at = 0;
  };

  ProcessApi& inner_;
  std::map<std::uint64_t, Extent> extents_;  // by start address
};

ScopedReadCache::ScopedReadCache(GameProcess& game) : game_(game), own_(std::move(game.process)) {
  if (!own_.is_open()) {
    // A closed handle goes back at once; api_ stays null, which turns the other methods and the
    // destructor into no-ops.
    game_.process = std::move(own_);
    return;
  }
  api_ = std::make_unique<CachingProcessApi>(own_.api());
  game_.process = ProcessHandle(*api_, own_.native());
}

ScopedReadCache::~ScopedReadCache() {
  if (api_) game_.process = std::move(own_);
}

void ScopedReadCache::prefetch(std::span<const ReadHint> hints) {
  if (api_) api_->prefetch(own_.native(), hints);
}

std::optional<ByteView> ScopedReadCache::cached(std::uint64_t address, std::uint64_t length) const {
  if (!api_) return std::nullopt;
  return api_->lookup(address, length);
}

}  // namespace velquor::process
