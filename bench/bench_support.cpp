/*
 * Wraps a process backend so that a benchmark can record one run's reads and replay them as a
 * plain copy. The spans kept by the wrapper go to total_length, which sizes the buffer, then to
 * pieces_into, which lays them out in it.
 */
#include "bench_support.hpp"

#include <climits>
#include <fstream>
#include <string>

namespace velquor::bench {

std::uint64_t available_memory() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  // Reads word by word, so values and units also pass through key; a missing file ends the loop at
  // once and gives 0.
  while (info >> key) {
    if (key == "MemAvailable:" && info >> kib) return kib * 1024;
  }
  return 0;
}

// Leaves the recording flag as it was.
void CountingApi::reset() {
  reads = pieces = calls = 0;
  recorded.clear();
}

process::PlatformResult<std::vector<process::ProcessEntry>> CountingApi::process_snapshot() {
  return inner_.process_snapshot();
}

process::PlatformResult<std::vector<process::ModuleEntry>> CountingApi::module_snapshot(
    std::uint32_t pid) {
  return inner_.module_snapshot(pid);
}

process::PlatformResult<process::NativeHandle> CountingApi::open_process(std::uint32_t pid) {
  return inner_.open_process(pid);
}

process::PlatformResult<std::size_t> CountingApi::read(process::NativeHandle h,
                                                       std::uint64_t address,
                                                       std::span<std::uint8_t> out) {
  // Counted before forwarding, so failed reads count too, and the length recorded is the one
  // requested.
  ++reads;
  ++calls;
  if (recording) recorded.emplace_back(address, out.size());
  return inner_.read(h, address, out);
}

process::PlatformResult<std::size_t> CountingApi::write(process::NativeHandle h,
                                                        std::uint64_t address, ByteView data) {
  return inner_.write(h, address, data);
}

process::PlatformResult<void> CountingApi::close(process::NativeHandle h) {
  return inner_.close(h);
}

std::vector<process::PieceFault> CountingApi::read_scatter(
    process::NativeHandle h, std::span<const process::ReadPiece> p) {
  pieces += p.size();
  // Computed from the piece count, not observed; an empty scatter adds 0.
  calls += scatter_calls(p.size());
  if (recording) {
    for (const process::ReadPiece& piece : p) {
      recorded.emplace_back(piece.address, piece.out.size());
    }
  }
  return inner_.read_scatter(h, p);
}

// Rounds up: with an IOV_MAX of 1024, 1024 pieces take 1 call and 1025 take 2.
std::uint64_t scatter_calls(std::uint64_t pieces) { return (pieces + IOV_MAX - 1) / IOV_MAX; }

std::vector<process::ReadPiece> pieces_into(const Spans& spans, std::span<std::uint8_t> buffer) {
  std::vector<process::ReadPiece> pieces;
  pieces.reserve(spans.size());
  std::size_t at = 0;
  for (const auto& [address, length] : spans) {
    const auto n = static_cast<std::size_t>(length);
    // The piece only views the buffer, which must outlive it; lengths 8 and 4 land at offsets 0
    // and 8.
    pieces.push_back({address, buffer.subspan(at, n)});
    at += n;
  }
  return pieces;
}

std::uint64_t total_length(const Spans& spans) {
  std::uint64_t total = 0;
  for (const auto& span : spans) total += span.second;
  return total;
}

}  // namespace velquor::bench
