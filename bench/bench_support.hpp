#pragma once
// What the benchmarks share: the machine's free memory, a pass-through of the system's backend
// that counts and records what reaches it, and the pieces of a baseline's copy.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "process/platform/process_api.hpp"

namespace velquor::bench {

// (address, length) of each piece of game memory read or to be read.
using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The memory the machine has free for a new run (MemAvailable), in bytes; 0 when unknown.
std::uint64_t available_memory();

// Passes every call on and counts what reaches the backend: single reads, scatter pieces, and
// the platform calls those make (process_vm_readv takes up to IOV_MAX pieces at a time). While
// `recording`, it also keeps every piece read, single reads and scatter pieces alike.
class CountingApi final : public process::ProcessApi {
 public:
  explicit CountingApi(process::ProcessApi& inner) : inner_(inner) {}
  std::uint64_t reads = 0, pieces = 0, calls = 0;
  bool recording = false;
  Spans recorded;
  // Zeroes the counts and drops what was recorded.
  void reset();

  process::PlatformResult<std::vector<process::ProcessEntry>> process_snapshot() override;
  process::PlatformResult<std::vector<process::ModuleEntry>> module_snapshot(
      std::uint32_t pid) override;
  process::PlatformResult<process::NativeHandle> open_process(std::uint32_t pid) override;
  process::PlatformResult<std::size_t> read(process::NativeHandle h, std::uint64_t address,
                                            std::span<std::uint8_t> out) override;
  process::PlatformResult<std::size_t> write(process::NativeHandle h, std::uint64_t address,
                                             ByteView data) override;
  process::PlatformResult<void> close(process::NativeHandle h) override;
  std::vector<process::PieceFault> read_scatter(
      process::NativeHandle h, std::span<const process::ReadPiece> pieces) override;

 private:
  process::ProcessApi& inner_;
};

// The platform calls one scatter read of `pieces` pieces makes.
std::uint64_t scatter_calls(std::uint64_t pieces);

// One piece per span, each reading into `buffer` after the one before; `buffer` holds at least
// the spans' total length.
std::vector<process::ReadPiece> pieces_into(const Spans& spans, std::span<std::uint8_t> buffer);

// The total length of the spans.
std::uint64_t total_length(const Spans& spans);

}  // namespace velquor::bench
