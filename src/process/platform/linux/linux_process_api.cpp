// Linux backend of the process seam: /proc, pidfds and process_vm_readv/process_vm_writev.

#include "process/platform/linux/linux_error.hpp"
#include "process/platform/linux/linux_process_api.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "core/text.hpp"
#include "process/platform/linux/proc_parse.hpp"

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace velquor::process {

namespace {

static_assert(sizeof(void*) == sizeof(std::uint64_t), "the Linux backend serves 64-bit games only");

// IOV_MAX pieces per call; each call also stays well below the kernel's cap of one transfer.
constexpr std::size_t kMaxIovecs = IOV_MAX;
constexpr std::size_t kMaxBatchBytes = std::size_t{1} << 30;
// Bytes read at a module base to find its PE header; the header nearly always lies within.
constexpr std::size_t kModuleHeadBytes = 0x400;
// argv[0] is all we need of a command line.
constexpr std::size_t kCmdlineLimit = 0x10000;

PlatformError error_of(int code) { return linux_platform::error_from_errno(code); }

// A refusal to reach another process's memory or maps is a ptrace refusal; say what lifts it.
PlatformError access_error(int code) {
  PlatformError error = error_of(code);
  if (code == EPERM || code == EACCES) {
    error.message +=
        "; the editor may not trace this process: run it as the game's user with "
        "kernel.yama.ptrace_scope set to 0, or grant it CAP_SYS_PTRACE";
  }
  return error;
}

std::unexpected<PlatformError> failure(PlatformError error) {
  return std::unexpected<PlatformError>(std::move(error));
}

// Reads a /proc file whole (or its first `limit` bytes); the errno on failure.
std::expected<std::string, int> read_proc_file(const std::string& path,
                                               std::size_t limit = SIZE_MAX) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string out;
  char buffer[0x4000];
  while (out.size() < limit) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(err);
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string proc_path(std::uint32_t pid, std::string_view leaf) {
  std::string path = "/proc/";
  path += std::to_string(pid);
  path += '/';
  path += leaf;
  return path;
}

std::optional<pid_t> to_pid(std::uint32_t pid) {
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return std::nullopt;
  return static_cast<pid_t>(pid);
}

iovec remote_iovec(std::uint64_t address, std::size_t length) {
  return iovec{reinterpret_cast<void*>(address), length};
}

// The pidfd's verdict on its process: fine while it runs; "No such process" once it has exited
// (the fd polls readable then), whatever now holds its process ID.
PlatformResult<void> check_alive(NativeHandle handle) {
  if (handle.value > static_cast<std::uint64_t>(INT_MAX)) return failure(error_of(EBADF));
  pollfd entry{static_cast<int>(handle.value), POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return failure(error_of(errno));
  if (ready == 0) return {};
  if ((entry.revents & POLLNVAL) != 0) return failure(error_of(EBADF));
  return failure(error_of(ESRCH));
}

// Whether an access must prove the process alive before it, not only after.
enum class Access { Read, Write };

// One access to the memory of the handle's process. The check after discards an outcome that may
// have come from whatever took the ID over while the call ran: a process that is still alive
// after the call was alive all through it, so its ID named it the whole time. That alone makes a
// read safe (reading another process changes nothing and its bytes are thrown away), which saves
// a system call on the scan's and the loaders' many small reads. A write also checks before, so a
// dead process's ID is never written to; the ID would then have to be freed and handed out again
// within that one call.
template <class Call>
PlatformResult<std::size_t> guarded(NativeHandle handle, Access access, Call&& call) {
  const auto pid = to_pid(handle.pid);
  if (!pid) return failure(error_of(ESRCH));
  if (access == Access::Write) {
    if (auto alive = check_alive(handle); !alive) return failure(std::move(alive.error()));
  }
  const ssize_t done = call(*pid);
  const int err = errno;
  if (auto alive = check_alive(handle); !alive) return failure(std::move(alive.error()));
  if (done < 0) return failure(access_error(err));
  return static_cast<std::size_t>(done);
}

ssize_t read_one(pid_t pid, std::uint64_t address, std::span<std::uint8_t> out) {
  iovec local{out.data(), out.size()};
  iovec remote = remote_iovec(address, out.size());
  return ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
}

// The scatter read shared by handles and module snapshots; `handle` is absent for the latter,
// which read by process ID alone like the rest of a snapshot.
std::vector<PieceFault> scatter_read(pid_t pid, const NativeHandle* handle,
                                     std::span<const ReadPiece> pieces) {
  std::vector<PieceFault> faults;
  const auto fail_from = [&](std::size_t from, const PlatformError& error) {
    for (std::size_t k = from; k < pieces.size(); ++k) {
      if (!pieces[k].out.empty()) faults.push_back(PieceFault{k, 0, error});
    }
  };
  const auto single = [&](const ReadPiece& piece) -> PlatformResult<std::size_t> {
    if (handle != nullptr) {
      return guarded(*handle, Access::Read,
                     [&](pid_t p) { return read_one(p, piece.address, piece.out); });
    }
    const ssize_t got = read_one(pid, piece.address, piece.out);
    if (got < 0) return failure(access_error(errno));
    return static_cast<std::size_t>(got);
  };

  std::vector<iovec> local;
  std::vector<iovec> remote;
  std::vector<std::size_t> index;
  local.reserve(std::min(kMaxIovecs, pieces.size()));
  remote.reserve(local.capacity());
  index.reserve(local.capacity());

  std::size_t next = 0;
  while (next < pieces.size()) {
    local.clear();
    remote.clear();
    index.clear();
    std::size_t bytes = 0;
    std::size_t j = next;
    for (; j < pieces.size() && local.size() < kMaxIovecs; ++j) {
      const ReadPiece& piece = pieces[j];
      if (piece.out.empty()) continue;
      if (!local.empty() && bytes + piece.out.size() > kMaxBatchBytes) break;
      local.push_back(iovec{piece.out.data(), piece.out.size()});
      remote.push_back(remote_iovec(piece.address, piece.out.size()));
      index.push_back(j);
      bytes += piece.out.size();
    }
    if (local.empty()) break;

    // As for a single read, the check after the call is the one that counts.
    const ssize_t got = ::process_vm_readv(pid, local.data(), local.size(), remote.data(),
                                           remote.size(), 0);
    const int err = errno;
    if (handle != nullptr) {
      if (auto alive = check_alive(*handle); !alive) {
        fail_from(next, alive.error());
        break;
      }
    }
    if (got < 0) {
      // Only a bad address belongs to one piece (the first: nothing was copied); anything else
      // (no such process, no access) refuses every piece alike.
      if (err != EFAULT) {
        fail_from(next, access_error(err));
        break;
      }
      faults.push_back(PieceFault{index.front(), 0, error_of(EFAULT)});
      next = index.front() + 1;
      continue;
    }
    // The kernel stops at the first piece that runs into a bad page; the pieces before it are
    // whole, that one is asked alone for its own outcome, and the batch resumes after it.
    std::size_t left = static_cast<std::size_t>(got);
    next = j;
    for (const std::size_t k : index) {
      const std::size_t length = pieces[k].out.size();
      if (left >= length) {
        left -= length;
        continue;
      }
      auto alone = single(pieces[k]);
      if (!alone) {
        faults.push_back(PieceFault{k, 0, std::move(alone.error())});
      } else if (*alone < length) {
        faults.push_back(PieceFault{k, *alone, std::nullopt});
      }
      next = k + 1;
      break;
    }
  }
  return faults;
}

std::string read_link(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t got = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (got <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(got));
}

bool same_directory(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Module paths are names in the game's own file system view. A game in a container (Steam's
// runtime) sees other mounts than the editor: its files are then opened through /proc/PID/root,
// which the kernel resolves in the game's view. Same mount namespace and root: the path as is.
class PathView {
 public:
  explicit PathView(std::uint32_t pid) : root_(proc_path(pid, "root")) {
    const std::string mine = read_link("/proc/self/ns/mnt");
    const std::string theirs = read_link(proc_path(pid, "ns/mnt"));
    // Without access to the game's namespace its root cannot be entered either.
    shared_ = theirs.empty() || (mine == theirs && same_directory("/proc/self/root", root_));
  }

  std::string openable(const std::string& mapped) const {
    if (shared_) return mapped;
    std::string inside = root_ + mapped;
    if (::access(inside.c_str(), F_OK) == 0) return inside;
    return mapped;
  }

 private:
  std::string root_;
  bool shared_ = true;
};

}  // namespace

PlatformResult<std::vector<ProcessEntry>> LinuxProcessApi::process_snapshot() {
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) return failure(error_of(errno));
  std::vector<ProcessEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.size() > 10 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    std::uint64_t pid = 0;
    for (const char c : name) pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    if (pid == 0 || pid > UINT32_MAX) continue;
    const auto id = static_cast<std::uint32_t>(pid);
    // A process that ends while the list is made simply is not in it.
    const auto cmdline = read_proc_file(proc_path(id, "cmdline"), kCmdlineLimit);
    std::string exe = procfs::executable_name(cmdline ? *cmdline : std::string(), {});
    if (exe.empty()) {
      const auto comm = read_proc_file(proc_path(id, "comm"));
      if (!comm) continue;
      exe = procfs::executable_name({}, *comm);
    }
    entries.push_back(ProcessEntry{id, utf8_to_utf16(exe)});
  }
  ::closedir(dir);
  return entries;
}

PlatformResult<std::vector<ModuleEntry>> LinuxProcessApi::module_snapshot(std::uint32_t pid) {
  const auto id = to_pid(pid);
  if (!id) return failure(error_of(ESRCH));
  const auto maps = read_proc_file(proc_path(pid, "maps"));
  if (!maps) return failure(maps.error() == ENOENT ? error_of(ESRCH) : access_error(maps.error()));
  const std::vector<procfs::FileModule> files = procfs::file_modules(*maps);

  // Every module's first bytes in one batch; the PE headers among them give the image sizes.
  std::vector<Bytes> heads(files.size());
  std::vector<ReadPiece> pieces;
  std::vector<std::size_t> owner;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].readable) continue;
    heads[i].resize(std::min<std::uint64_t>(kModuleHeadBytes, files[i].first_mapping_end -
                                                                   files[i].base));
    pieces.push_back(ReadPiece{files[i].base, heads[i]});
    owner.push_back(i);
  }
  for (const PieceFault& fault : scatter_read(*id, nullptr, pieces)) {
    heads[owner[fault.index]].resize(fault.error ? 0 : fault.copied);
  }

  // SizeOfImage from the PE header of each module that has one; the span of its mappings else.
  std::vector<std::optional<procfs::PeImageSizes>> pe(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto offset = procfs::pe_header_offset(heads[i]);
    if (!offset) continue;
    if (*offset <= heads[i].size() && heads[i].size() - *offset >= procfs::kPeHeaderBytes) {
      pe[i] = procfs::pe_image_sizes(ByteView(heads[i]).subspan(*offset));
    } else {
      Bytes header(procfs::kPeHeaderBytes);
      if (read_one(*id, files[i].base + *offset, header) == static_cast<ssize_t>(header.size())) {
        pe[i] = procfs::pe_image_sizes(header);
      }
    }
  }
  // A process may also map a module's file as plain data (at offset 0 too). Where a file has a
  // loaded image, its data views are not modules.
  std::vector<std::uint8_t> image(files.size(), 0);
  std::unordered_set<std::string> has_image;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (pe[i] && procfs::looks_like_loaded_image(files[i], *pe[i])) {
      image[i] = 1;
      has_image.insert(files[i].path);
    }
  }

  const PathView view(pid);
  std::vector<ModuleEntry> modules;
  modules.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const procfs::FileModule& file = files[i];
    if (image[i] == 0 && has_image.contains(file.path)) continue;
    const std::uint32_t size =
        pe[i] ? pe[i]->size_of_image
              : static_cast<std::uint32_t>(std::min<std::uint64_t>(file.span_end - file.base,
                                                                   UINT32_MAX));
    modules.push_back(ModuleEntry{utf8_to_utf16(procfs::base_name(file.path)),
                                  utf8_to_utf16(view.openable(file.path)), file.base, size,
                                  file.deleted});
  }
  return modules;
}

PlatformResult<NativeHandle> LinuxProcessApi::open_process(std::uint32_t pid) {
  const auto id = to_pid(pid);
  if (!id) return failure(error_of(ESRCH));
  // The pidfd is close-on-exec, so children never inherit it.
  const long fd = ::syscall(SYS_pidfd_open, *id, 0U);
  if (fd < 0) return failure(error_of(errno));
  const NativeHandle handle{static_cast<std::uint64_t>(fd), pid};
  // Full access means memory access: a one-byte read of the never-mapped page 0 passes the
  // kernel's ptrace check (and then fails with a bad address) or is refused by it.
  std::uint8_t byte = 0;
  auto probe = guarded(handle, Access::Read,
                       [&](pid_t p) { return read_one(p, 0, std::span(&byte, 1)); });
  if (!probe && probe.error().code != EFAULT) {
    ::close(static_cast<int>(fd));
    return failure(std::move(probe.error()));
  }
  return handle;
}

PlatformResult<std::size_t> LinuxProcessApi::read(NativeHandle handle, std::uint64_t address,
                                                  std::span<std::uint8_t> out) {
  return guarded(handle, Access::Read, [&](pid_t pid) -> ssize_t {
    if (out.empty()) return 0;
    return read_one(pid, address, out);
  });
}

PlatformResult<std::size_t> LinuxProcessApi::write(NativeHandle handle, std::uint64_t address,
                                                   ByteView data) {
  return guarded(handle, Access::Write, [&](pid_t pid) -> ssize_t {
    if (data.empty()) return 0;
    iovec local{const_cast<std::uint8_t*>(data.data()), data.size()};
    iovec remote = remote_iovec(address, data.size());
    return ::process_vm_writev(pid, &local, 1, &remote, 1, 0);
  });
}

PlatformResult<void> LinuxProcessApi::close(NativeHandle handle) {
  if (handle.value > static_cast<std::uint64_t>(INT_MAX)) return failure(error_of(EBADF));
  if (::close(static_cast<int>(handle.value)) != 0) return failure(error_of(errno));
  return {};
}

std::vector<PieceFault> LinuxProcessApi::read_scatter(NativeHandle handle,
                                                      std::span<const ReadPiece> pieces) {
  const auto pid = to_pid(handle.pid);
  if (!pid) {
    std::vector<PieceFault> faults;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (!pieces[k].out.empty()) faults.push_back(PieceFault{k, 0, error_of(ESRCH)});
    }
    return faults;
  }
  return scatter_read(*pid, &handle, pieces);
}

ProcessApi& default_process_api() {
  static LinuxProcessApi api;
  return api;
}

}  // namespace velquor::process
