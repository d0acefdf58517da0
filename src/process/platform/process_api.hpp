#pragma once
// The seam between the editor and the operating system for everything that touches another
// process: the six operations (process snapshot, module snapshot, open, read, write, close) and a
// scatter read. Each system implements ProcessApi in platform/<system>/; the fake for tests lives
// under tests/fixture. Nothing here includes an operating-system header.
//
// Backends hand back what the system gives, raw: names as UTF-16 units exactly as the platform
// filled them (possibly past a NUL), failures as a code and the system's message. Decoding,
// matching and the error texts are shared logic above the seam (process/memory.hpp).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.hpp"

namespace velquor::process {

// A refused platform call: the 32-bit result code (the HRESULT form on Windows, the errno on
// Linux; 0 when the failure left no code) and the system's description of it (may be empty).
struct PlatformError {
  std::uint32_t code = 0;
  std::string message;
  friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

template <class T>
using PlatformResult = std::expected<T, PlatformError>;

// The platform error text: "<message> (0x%08X)", or "(0x%08X)" when the system has no message.
// A failure without a code shows eight zeros.
std::string platform_error_text(const PlatformError& error);

// One entry of a process snapshot.
struct ProcessEntry {
  std::uint32_t pid = 0;
  std::u16string exe_name;  // raw units; the name ends at the first NUL
};

// One entry of a module snapshot.
struct ModuleEntry {
  std::u16string name;  // raw units; ends at the first NUL
  // Raw units of a path this system can open to read the module's file (on Linux a path inside
  // the game's own mount namespace is given through /proc/PID/root/); ends at the first NUL.
  std::u16string path;
  std::uint64_t base = 0;
  std::uint32_t size = 0;
  // The file at `path` is no longer the one the process mapped (replaced or deleted on disk).
  bool file_replaced = false;
};

// A platform handle to an opened process: an opaque value for the backend that made it and the
// process ID it was opened for. Owned through ProcessHandle (process_handle.hpp).
struct NativeHandle {
  std::uint64_t value = 0;
  std::uint32_t pid = 0;
};

// One piece of a scatter read: `out.size()` bytes at `address` go to `out`.
struct ReadPiece {
  std::uint64_t address = 0;
  std::span<std::uint8_t> out;
};

// A piece of a scatter read that did not read whole: either refused (`error` set, `copied`
// meaningless) or short (`copied` bytes of `out.size()`). Pieces not reported read whole.
struct PieceFault {
  std::size_t index = 0;
  std::size_t copied = 0;
  std::optional<PlatformError> error;
};

class ProcessApi {
 public:
  ProcessApi() = default;
  ProcessApi(const ProcessApi&) = delete;
  ProcessApi& operator=(const ProcessApi&) = delete;
  virtual ~ProcessApi() = default;

  // Every running process. The snapshot is walked and closed inside the call: a failure to fetch
  // an entry ends the walk without an error (the first failing means an empty list).
  virtual PlatformResult<std::vector<ProcessEntry>> process_snapshot() = 0;

  // Every module of the process, 32- and 64-bit, walked and closed the same way.
  virtual PlatformResult<std::vector<ModuleEntry>> module_snapshot(std::uint32_t pid) = 0;

  // A handle with full access, not inherited by children, that reaches this process and no other
  // for as long as it is open (a process ID reused after the game exits is never read or written).
  virtual PlatformResult<NativeHandle> open_process(std::uint32_t pid) = 0;

  // Copies up to `out.size()` bytes at `address` into `out`: the number copied, or the failure.
  virtual PlatformResult<std::size_t> read(NativeHandle handle, std::uint64_t address,
                                           std::span<std::uint8_t> out) = 0;

  // Copies `data` into the process at `address`: the number written, or the failure.
  virtual PlatformResult<std::size_t> write(NativeHandle handle, std::uint64_t address,
                                            ByteView data) = 0;

  virtual PlatformResult<void> close(NativeHandle handle) = 0;

  // Reads many pieces in as few platform calls as the system allows; each piece comes out as a
  // single `read` of it would have (a fault listed in ascending index order, or nothing). A
  // faulting piece's bytes are unspecified. The default reads the pieces one by one.
  virtual std::vector<PieceFault> read_scatter(NativeHandle handle,
                                               std::span<const ReadPiece> pieces);
};

// The backend of the system this build runs on; lives for the whole program.
ProcessApi& default_process_api();

}  // namespace velquor::process
