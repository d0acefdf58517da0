// Windows backend of the process seam.

#include "process/platform/windows/windows_process_api.hpp"

// The C++ runtime asks for NOMINMAX already; windows.h must not define min and max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// tlhelp32.h needs the types of windows.h first.
#include <tlhelp32.h>

#include <cstdint>
#include <utility>

#include "process/platform/windows/windows_error.hpp"

namespace velquor::process {

namespace {

static_assert(sizeof(void*) == sizeof(std::uint64_t), "the Windows backend is built for x64");
// The entry sizes the snapshot calls are told; they must match what the system fills.
static_assert(sizeof(PROCESSENTRY32W) == 568);
static_assert(sizeof(MODULEENTRY32W) == 1080);

std::unexpected<PlatformError> failure(PlatformError error) {
  return std::unexpected<PlatformError>(std::move(error));
}

HANDLE handle_of(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle.value));
}

const void* remote_address(std::uint64_t address) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
}

// The units of a fixed name field exactly as the system left them; decoding stops at the first
// NUL above the seam.
template <std::size_t N>
std::u16string raw_units(const wchar_t (&field)[N]) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const auto* units = reinterpret_cast<const char16_t*>(field);
  return std::u16string(units, units + N);
}

// A snapshot handle, closed when dropped; a failed close is ignored.
class Snapshot {
 public:
  explicit Snapshot(HANDLE handle) : handle_(handle) {}
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::uint32_t game_process_access() {
  return PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
         PROCESS_QUERY_LIMITED_INFORMATION;
}

PlatformResult<std::vector<ProcessEntry>> WindowsProcessApi::process_snapshot() {
  const Snapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return failure(windows::last_error());
  std::vector<ProcessEntry> entries;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  // A failure to fetch an entry ends the walk; the first failing leaves the list empty.
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    entries.push_back(ProcessEntry{entry.th32ProcessID, raw_units(entry.szExeFile)});
  }
  return entries;
}

PlatformResult<std::vector<ModuleEntry>> WindowsProcessApi::module_snapshot(std::uint32_t pid) {
  const Snapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
  if (!snapshot.valid()) return failure(windows::last_error());
  std::vector<ModuleEntry> modules;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
       more = Module32NextW(snapshot.get(), &entry)) {
    modules.push_back(ModuleEntry{raw_units(entry.szModule), raw_units(entry.szExePath),
                                  reinterpret_cast<std::uintptr_t>(entry.modBaseAddr),
                                  entry.modBaseSize});
  }
  return modules;
}

PlatformResult<NativeHandle> WindowsProcessApi::open_process(std::uint32_t pid) {
  HANDLE process = OpenProcess(game_process_access(), FALSE, pid);
  if (process == nullptr || process == INVALID_HANDLE_VALUE) {
    return failure(windows::last_error());
  }
  return NativeHandle{reinterpret_cast<std::uintptr_t>(process), pid};
}

PlatformResult<std::size_t> WindowsProcessApi::read(NativeHandle handle, std::uint64_t address,
                                                    std::span<std::uint8_t> out) {
  SIZE_T copied = 0;
  if (!ReadProcessMemory(handle_of(handle), remote_address(address), out.data(), out.size(),
                         &copied)) {
    return failure(windows::last_error());
  }
  return static_cast<std::size_t>(copied);
}

PlatformResult<std::size_t> WindowsProcessApi::write(NativeHandle handle, std::uint64_t address,
                                                     ByteView data) {
  SIZE_T written = 0;
  // The API takes a non-const target pointer; the editor's bytes are only read.
  if (!WriteProcessMemory(handle_of(handle), const_cast<void*>(remote_address(address)),
                          data.data(), data.size(), &written)) {
    return failure(windows::last_error());
  }
  return static_cast<std::size_t>(written);
}

PlatformResult<void> WindowsProcessApi::close(NativeHandle handle) {
  if (!CloseHandle(handle_of(handle))) return failure(windows::last_error());
  return {};
}

ProcessApi& default_process_api() {
  static WindowsProcessApi api;
  return api;
}

}  // namespace velquor::process
