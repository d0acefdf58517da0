#pragma once
// The Windows backend of the process seam: Toolhelp snapshots, OpenProcess, ReadProcessMemory,
// WriteProcessMemory and CloseHandle, one call per operation. Windows has no batched read, so the
// scatter read is the seam's default, one ReadProcessMemory per piece.
//
// The process handle asks only for what the editor does with it: reading, writing and operating
// on memory, and querying. An open handle keeps its process object alive, so a process ID reused
// after the game exits is never reached through it.

#include "process/platform/process_api.hpp"

namespace velquor::process {

class WindowsProcessApi final : public ProcessApi {
 public:
  PlatformResult<std::vector<ProcessEntry>> process_snapshot() override;
  PlatformResult<std::vector<ModuleEntry>> module_snapshot(std::uint32_t pid) override;
  PlatformResult<NativeHandle> open_process(std::uint32_t pid) override;
  PlatformResult<std::size_t> read(NativeHandle handle, std::uint64_t address,
                                   std::span<std::uint8_t> out) override;
  PlatformResult<std::size_t> write(NativeHandle handle, std::uint64_t address,
                                    ByteView data) override;
  PlatformResult<void> close(NativeHandle handle) override;
};

// The access rights open_process asks for.
std::uint32_t game_process_access();

}  // namespace velquor::process
