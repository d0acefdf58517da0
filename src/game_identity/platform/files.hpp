#pragma once
// The file work of the detection log: folders, an exclusive lock file, appending and replacing
// renames. Each operating system implements this header in platform/<system>/files_<system>.cpp;
// nothing here includes an operating-system header.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.hpp"

namespace velquor::game_identity::files {

// Callers react to a missing file and to a lock held elsewhere; every other failure is only shown.
enum class ErrorKind : std::uint8_t { NotFound, LockHeld, Other };

struct FileError {
  ErrorKind kind = ErrorKind::Other;
  // The platform error text: the system's message, a blank and the code as "(0x%08X)".
  std::string text;
};

template <class T>
using FileResult = std::expected<T, FileError>;

// The platform error text for a system error code (errno here, GetLastError on Windows).
std::string os_error_text(std::uint32_t code);

// An open file, closed when dropped. Move-only.
class File {
 public:
  static constexpr std::intptr_t kInvalid = -1;

  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  File(File&& other) noexcept : native_(other.native_) { other.native_ = kInvalid; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      native_ = other.native_;
      other.native_ = kInvalid;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool is_open() const { return native_ != kInvalid; }
  std::intptr_t native() const { return native_; }
  // Closing also drops any lock taken through this file. A failed close is ignored.
  void close();

 private:
  std::intptr_t native_ = kInvalid;
};

// The platform this build runs on, as "system/architecture": "linux/x86_64".
std::string_view platform_name();

// Creates the folder and every missing parent; an existing folder is fine.
FileResult<void> create_folders(const std::filesystem::path& dir);

// Opens the file for reading and writing, creating it when missing (shared for read, write and
// delete where the system knows share modes).
FileResult<File> open_lock_file(const std::filesystem::path& path);

// Takes an exclusive lock on the whole file without waiting; `LockHeld` when another holder has it.
FileResult<void> try_lock_exclusive(const File& file);

FileResult<std::uint64_t> file_size(const std::filesystem::path& path);

FileResult<void> remove_file(const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file of that name.
FileResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Opens the file for appending, creating it when missing.
FileResult<File> open_for_append(const std::filesystem::path& path);

// Writes every byte, retrying after an interrupted write.
FileResult<void> write_all(const File& file, std::string_view bytes);

}  // namespace velquor::game_identity::files
