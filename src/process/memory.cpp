/*
 * Turns what the platform backend reports into results whose failures carry a finished text naming
 * the call and, for memory access, the address. A process ID from the name search leads to its
 * modules and to an open handle, and that handle brings its own backend along to the reads and
 * writes. Single, prefix and scatter reads share the same error texts and leave no stale bytes in
 * a buffer after a failure. Only the prefix read accepts fewer bytes than asked for; elsewhere a
 * short transfer is a failure.
 */
#include "process/memory.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "core/text.hpp"

namespace velquor::process {

namespace {

// Both sides of a name comparison go through the same lowercasing, this one after decoding at most
// `max_units` units.
std::string decoded_name(const std::u16string& units, std::size_t max_units) {
  return to_lower_utf8(utf16_to_utf8(units, max_units));
}

// What a closed or never-opened handle reports, as the system does for an invalid handle.
const PlatformError& closed_handle_error() {
  static const PlatformError error{0, "the process handle is closed"};
  return error;
}

std::string read_error_text(std::uint64_t address, const PlatformError& error) {
  return fmt::format("ReadProcessMemory at 0x{:X}: {}", address, platform_error_text(error));
}

std::string short_read_text(std::uint64_t address, std::size_t copied, std::size_t wanted) {
  return fmt::format("ReadProcessMemory at 0x{:X}: short read ({}/{})", address, copied, wanted);
}

}  // namespace

Result<std::vector<std::uint32_t>> list_processes_by_name(ProcessApi& api, std::string_view name) {
  auto entries = api.process_snapshot();
  if (!entries) {
    return fail(fmt::format("CreateToolhelp32Snapshot: {}", platform_error_text(entries.error())));
  }
  const std::string wanted = to_lower_utf8(name);
  std::vector<std::uint32_t> ids;
  for (const ProcessEntry& entry : *entries) {
    if (decoded_name(entry.exe_name, kMaxExeNameUnits) == wanted) ids.push_back(entry.pid);
  }
  // The backend promises no order, so the ascending one is made here.
  std::sort(ids.begin(), ids.end());
  return ids;
}

Result<GameModule> find_module(ProcessApi& api, std::uint32_t pid, std::string_view name) {
  auto entries = api.module_snapshot(pid);
  if (!entries) {
    return fail(fmt::format("CreateToolhelp32Snapshot (module): {}",
                            platform_error_text(entries.error())));
  }
  const std::string wanted = to_lower_utf8(name);
  for (const ModuleEntry& entry : *entries) {
    // The first match in the backend's order wins; finding none is a failure here, while the
    // process search returns an empty list.
    if (decoded_name(entry.name, kMaxModuleNameUnits) == wanted) {
      // The path is taken whole: Windows' own 260-unit limit is in what its backend hands up,
      // while a path under Wine or Proton on Linux can be longer.
      return GameModule{utf16_to_utf8(entry.path), entry.base, entry.size, entry.file_replaced};
    }
  }
  return fail(fmt::format("{} not found in pid {}", name, pid));
}

Result<ProcessHandle> open_game_process(ProcessApi& api, std::uint32_t pid) {
  auto native = api.open_process(pid);
  if (!native) {
    return fail(fmt::format("OpenProcess failed: {}", platform_error_text(native.error())));
  }
  return ProcessHandle(api, *native);
}

Result<void> read_memory_into(const ProcessHandle& process, std::uint64_t address,
                              std::span<std::uint8_t> out) {
  if (!process.is_open()) {
    // The buffer may still hold an earlier read's bytes, so it is cleared even though nothing was
    // copied.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return fail(read_error_text(address, closed_handle_error()));
  }
  auto copied = process.api().read(process.native(), address, out);
  // A short count fails the whole read: 4096 of 8192 bytes copied clears all 8192 and reports
  // "short read (4096/8192)".
  if (!copied || *copied < out.size()) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (!copied) return fail(read_error_text(address, copied.error()));
    return fail(short_read_text(address, *copied, out.size()));
  }
  return {};
}

Result<std::size_t> read_memory_prefix(const ProcessHandle& process, std::uint64_t address,
                                       std::span<std::uint8_t> out) {
  // Cleared up front so that both early returns below leave zeros.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!process.is_open()) return fail(read_error_text(address, closed_handle_error()));
  auto copied = process.api().read(process.native(), address, out);
  if (!copied) return fail(read_error_text(address, copied.error()));
  // Capped so that the iterator below cannot pass the end of `out`.
  const std::size_t count = std::min(*copied, out.size());
  // Cleared a second time because the backend may have touched bytes beyond the count it reports.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::uint8_t{0});
  return count;
}

Result<Bytes> read_memory(const ProcessHandle& process, std::uint64_t address,
                          std::uint64_t length) {
  Bytes buffer;
  // A length taken from damaged game memory must not bring the editor down.
  try {
    // A huge length throws either a length error or an allocation failure; both derive from
    // std::exception and become an ordinary read error.
    buffer.resize(length);
  } catch (const std::exception&) {
    return fail(read_error_text(
        address, PlatformError{0, fmt::format("cannot allocate a buffer of {} bytes", length)}));
  }
  // A length of 0 still goes through here, so a closed handle is reported for it too.
  auto read = read_memory_into(process, address, buffer);
  if (!read) return fail(std::move(read.error()));
  return buffer;
}

Result<void> write_memory(const ProcessHandle& process, std::uint64_t address, ByteView bytes) {
  if (!process.is_open()) {
    return fail(fmt::format("WriteProcessMemory at 0x{:X}: {}", address,
                            platform_error_text(closed_handle_error())));
  }
  auto written = process.api().write(process.native(), address, bytes);
  if (!written) {
    return fail(fmt::format("WriteProcessMemory at 0x{:X}: {}", address,
                            platform_error_text(written.error())));
  }
  // The first `*written` bytes are already in the game by now and are not rolled back, so a failed
  // write can leave the target partly changed.
  if (*written < bytes.size()) {
    return fail(fmt::format("Short write at 0x{:X}: {}/{} bytes", address, *written, bytes.size()));
  }
  return {};
}

std::vector<PieceFailure> read_memory_scatter(const ProcessHandle& process,
                                              std::span<const ReadPiece> pieces) {
  std::vector<PieceFailure> failures;
  const auto zero = [](const ReadPiece& piece) {
    std::fill(piece.out.begin(), piece.out.end(), std::uint8_t{0});
  };
  if (!process.is_open()) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // An empty piece counts as read even on a closed handle, unlike an empty buffer given to
      // read_memory_into.
      if (pieces[i].out.empty()) continue;
      zero(pieces[i]);
      failures.push_back(PieceFailure{i, read_error_text(pieces[i].address, closed_handle_error())});
    }
    return failures;
  }
  std::vector<PieceFault> faults = process.api().read_scatter(process.native(), pieces);
  // Backends report in ascending order; sorting keeps the promise if one does not.
  std::sort(faults.begin(), faults.end(),
            [](const PieceFault& a, const PieceFault& b) { return a.index < b.index; });
  failures.reserve(faults.size());
  for (const PieceFault& fault : faults) {
    // Must come before the lookup in `pieces`, which does not check its bounds.
    if (fault.index >= pieces.size()) continue;
    const ReadPiece& piece = pieces[fault.index];
    // A fault without an error that copied the full length is no failure. For a 16-byte piece, 16
    // copied is skipped, while 10 clears the piece and reports "short read (10/16)".
    if (!fault.error && fault.copied >= piece.out.size()) continue;
    zero(piece);
    failures.push_back(PieceFailure{
        fault.index, fault.error ? read_error_text(piece.address, *fault.error)
                                 : short_read_text(piece.address, fault.copied, piece.out.size())});
  }
  return failures;
}

}  // namespace velquor::process
