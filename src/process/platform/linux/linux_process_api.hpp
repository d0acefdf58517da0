#pragma once
// The Linux backend of the process seam. It serves native processes and the game under Wine or
// Proton alike:
// - processes come from /proc, named by argv[0] (Wine puts the Windows command line there), else
//   by comm;
// - modules come from /proc/PID/maps: every file mapped at offset 0 starts one, sized by the
//   SizeOfImage of its PE header in memory (Wine maps only a PE module's first page from the file)
//   or by the span of the file's mappings;
// - memory goes through process_vm_readv and process_vm_writev, which fail on unmapped and
//   protected pages as the game's own accesses would (unlike /proc/PID/mem);
// - an open handle is a pidfd, checked before and after every access, so a process ID reused after
//   the game exits is never read or written.

#include "process/platform/process_api.hpp"

namespace velquor::process {

class LinuxProcessApi final : public ProcessApi {
 public:
  PlatformResult<std::vector<ProcessEntry>> process_snapshot() override;
  PlatformResult<std::vector<ModuleEntry>> module_snapshot(std::uint32_t pid) override;
  PlatformResult<NativeHandle> open_process(std::uint32_t pid) override;
  PlatformResult<std::size_t> read(NativeHandle handle, std::uint64_t address,
                                   std::span<std::uint8_t> out) override;
  PlatformResult<std::size_t> write(NativeHandle handle, std::uint64_t address,
                                    ByteView data) override;
  PlatformResult<void> close(NativeHandle handle) override;
  // Up to IOV_MAX pieces per process_vm_readv call.
  std::vector<PieceFault> read_scatter(NativeHandle handle,
                                       std::span<const ReadPiece> pieces) override;
};

}  // namespace velquor::process
