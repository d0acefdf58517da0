#pragma once
// Read-ahead for code that reads many small, scattered pieces of game memory one at a time (the
// record loaders sampled by the layout scan): the caller names the pieces it expects to be read,
// they are fetched in a few scatter reads, and while the cache is installed every read that lies
// wholly inside a fetched piece is served from it. Every other read goes to the game as before,
// and a piece that could not be fetched is simply not cached, so each read gives exactly what it
// would have given without the cache (for memory that does not change meanwhile). Hints that turn
// out wrong only cost their fetch.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "core/bytes.hpp"
#include "process/game_process.hpp"

namespace velquor::process {

struct ReadHint {
  std::uint64_t address = 0;
  std::uint64_t length = 0;
};

class CachingProcessApi;

// Installs a cache on the attached game for its own lifetime; the game's own process handle is
// put back when it ends. The game must outlive it and must not be moved meanwhile.
class ScopedReadCache {
 public:
  explicit ScopedReadCache(GameProcess& game);
  ScopedReadCache(const ScopedReadCache&) = delete;
  ScopedReadCache& operator=(const ScopedReadCache&) = delete;
  ~ScopedReadCache();

  // Fetches the pieces not cached yet in as few calls as the system allows.
  void prefetch(std::span<const ReadHint> hints);
  // The bytes cached at `address`, when the cache holds all `length` of them.
  std::optional<ByteView> cached(std::uint64_t address, std::uint64_t length) const;

 private:
  GameProcess& game_;
  ProcessHandle own_;
  std::unique_ptr<CachingProcessApi> api_;
};

}  // namespace velquor::process
