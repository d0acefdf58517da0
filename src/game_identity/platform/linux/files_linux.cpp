// Linux form of the file layer: POSIX descriptors, flock(2) and rename(2).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>


#include "process/platform/linux/linux_error.hpp"
#include "game_identity/platform/files.hpp"

namespace velquor::game_identity::files {

namespace {

// Singles out a missing file. A held lock is not recognised here, since its code has that meaning
// only for flock; try_lock_exclusive sets that kind itself.
FileError error_from_errno(int code) {
  const ErrorKind kind = code == ENOENT ? ErrorKind::NotFound : ErrorKind::Other;
  return FileError{kind, os_error_text(static_cast<std::uint32_t>(code))};
}

// Must directly follow the failed call, as any call in between may overwrite errno.
std::unexpected<FileError> last_error() { return std::unexpected(error_from_errno(errno)); }

int fd_of(const File& file) { return static_cast<int>(file.native()); }

}  // namespace

std::string os_error_text(std::uint32_t code) {
  return process::platform_error_text(
      process::linux_platform::error_from_errno(static_cast<int>(code)));
}

void File::close() {
  // Makes a second close harmless, which the destructor relies on after an explicit close or a
  // move.
  if (native_ == kInvalid) return;
  ::close(static_cast<int>(native_));
  // Forgetting the number matters because the system may give it to the next file opened, and
  // closing it again would close that one.
  native_ = kInvalid;
}

std::string_view platform_name() {
#if defined(__x86_64__)
  return "linux/x86_64";
#elif defined(__aarch64__)
  return "linux/aarch64";
#elif defined(__i386__)
  return "linux/x86";
#else
  return "linux/unknown";
#endif
}

FileResult<void> create_folders(const std::filesystem::path& dir) {
  std::error_code ec;
  // The overload with an error code reports failure without throwing.
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(error_from_errno(ec.value()));
  return {};
}

FileResult<File> open_lock_file(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise hold the
  // lock on after this process closes the file. Existing content is kept, as O_TRUNC is not given.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  return File(fd);
}

FileResult<void> try_lock_exclusive(const File& file) {
  // LOCK_NB makes flock return at once when another holder has the lock; a signal merely repeats
  // the attempt.
  while (flock(fd_of(file), LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    if (code == EINTR) continue;
    FileError error = error_from_errno(code);
    // The text still carries the system's message; just the kind changes, so the caller can tell a
    // busy lock from a real failure.
    if (code == EWOULDBLOCK) error.kind = ErrorKind::LockHeld;
    return std::unexpected(std::move(error));
  }
  return {};
}

FileResult<std::uint64_t> file_size(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return last_error();
  return static_cast<std::uint64_t>(info.st_size);
}

FileResult<void> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

FileResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The replacement is atomic, but both names must be on the same file system; otherwise rename
  // fails and the error is returned.
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

FileResult<File> open_for_append(const std::filesystem::path& path) {
  // With O_APPEND the system moves to the end of the file before each write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  return File(fd);
}

FileResult<void> write_all(const File& file, std::string_view bytes) {
  // write may accept part of the buffer, so the loop goes on with the rest. After an error,
  // earlier parts may already be in the file. Empty input succeeds without a call.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_of(file), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // Without this a write that accepts nothing would repeat forever.
    if (n == 0) return std::unexpected(FileError{ErrorKind::Other, "failed to write whole buffer"});
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace velquor::game_identity::files
