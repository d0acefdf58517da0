// Linux form of the settings files: the XDG configuration folder, and write, fsync and rename(2).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "settings/platform/settings_files.hpp"

namespace velquor::settings::platform {

namespace {

// The system's message, a blank and the errno as "(0x%08X)".
std::string errno_text(int code) {
  return fmt::format("{} (0x{:08X})", std::strerror(code), static_cast<unsigned>(code));
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> replace_file_contents(const std::filesystem::path& path, std::string_view bytes) {
  // One temporary name per process, so two running copies never write into each other's file.
  std::filesystem::path temporary = path;
  temporary += fmt::format(".{}.tmp", static_cast<long>(getpid()));
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    return fail(fmt::format("cannot write {}: {}", temporary.string(), errno_text(errno)));
  }
  Result<void> written = write_all(fd, bytes);
  if (written && ::fsync(fd) != 0) written = fail(errno_text(errno));
  if (::close(fd) != 0 && written) written = fail(errno_text(errno));
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = fail(errno_text(errno));
  if (!written) {
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", path.string(), written.error()));
  }
  // The rename itself lasts once the folder is on the disk too; a folder that cannot be synced
  // still holds a whole file, old or new.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

}  // namespace velquor::settings::platform
