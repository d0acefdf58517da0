// Windows form of the file layer: CreateFileW, LockFileEx, MoveFileExW, DeleteFileW, the known
// folder LocalAppData.

// The C++ runtime asks for NOMINMAX already; windows.h must not define min and max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h: the known folders and CoTaskMemFree.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "game_identity/platform/files.hpp"
#include "process/platform/windows/windows_error.hpp"

namespace velquor::game_identity::files {

namespace {

// Carries the file layer's operations out with Win32 calls. A File keeps its HANDLE as an integer,
// and the two small conversions here are the bridge between that form and the API. Opening hands
// back a File that locking and writing then use, while sizing, deleting, replacing and creating
// folders work on paths alone. A failed call has its last-error code turned into a FileError with
// a kind to branch on and the system's text.
HANDLE handle_of(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }

std::intptr_t native_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A missing file and a missing parent folder both count as NotFound; other codes become Other,
// which try_lock_exclusive refines for a held lock.
FileError error_from_code(DWORD code) {
  const ErrorKind kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                             ? ErrorKind::NotFound
                             : ErrorKind::Other;
  return FileError{kind, os_error_text(code)};
}

// Must directly follow the failed call, since a later API call on this thread may overwrite the
// code.
std::unexpected<FileError> last_error() { return std::unexpected(error_from_code(GetLastError())); }

// Reading, writing and deleting stay open to others, as the log's lock file and log need.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::string os_error_text(std::uint32_t code) {
  return process::platform_error_text(process::windows::error_from_win32(code));
}

void File::close() {
  // Resetting to kInvalid below makes a second close do nothing; Windows may already have given
  // the old handle value to another object.
  if (native_ == kInvalid) return;
  CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = kInvalid;
}

std::string_view platform_name() { return "windows/x86_64"; }

FileResult<void> create_folders(const std::filesystem::path& dir) {
  // Parents first; a folder that is already there is fine, a file of that name is not.
  std::filesystem::path partial;
  for (const std::filesystem::path& piece : dir) {
    partial /= piece;
    // For C:\a\b the partial paths are C:, C:\, C:\a and C:\a\b; the first two are roots, which
    // cannot be created.
    if (partial == partial.root_path() || partial == partial.root_name()) continue;
    if (CreateDirectoryW(partial.c_str(), nullptr)) continue;
    const DWORD code = GetLastError();
    // Access denied is checked too, because Windows can report it for a folder that exists where
    // the user may not create one.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(partial.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        continue;
      }
    }
    // Returns the code saved from CreateDirectoryW, as the attribute query may have replaced the
    // last error.
    return std::unexpected(error_from_code(code));
  }
  return {};
}

FileResult<File> open_lock_file(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  return File(native_of(file));
}

FileResult<void> try_lock_exclusive(const File& file) {
  // The zeroed offset starts the lock at byte 0, and the two MAXDWORD halves stretch it past any
  // real size, so an empty file can be locked too.
  OVERLAPPED whole{};
  if (LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                 MAXDWORD, &whole)) {
    return {};
  }
  const DWORD code = GetLastError();
  FileError error = error_from_code(code);
  // Only the kind changes, so a caller can tell a lock held elsewhere from a real failure.
  if (code == ERROR_LOCK_VIOLATION) error.kind = ErrorKind::LockHeld;
  return std::unexpected(std::move(error));
}

FileResult<std::uint64_t> file_size(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_error();
  // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low
  // 0x40000000 give 5368709120 bytes.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FileResult<void> remove_file(const std::filesystem::path& path) {
  if (!DeleteFileW(path.c_str())) return last_error();
  return {};
}

FileResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return last_error();
  return {};
}

FileResult<File> open_for_append(const std::filesystem::path& path) {
  // Append-only access: every write goes to the end, whoever else writes the file.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  return File(native_of(file));
}

FileResult<void> write_all(const File& file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so a larger buffer goes out in pieces of at most 1 GiB; pieces
    // written before a failure stay in the file.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(handle_of(file), bytes.data(), chunk, &written, nullptr)) return last_error();
    // A successful write of zero bytes would otherwise repeat this loop forever.
    if (written == 0) {
      return std::unexpected(FileError{ErrorKind::Other, "failed to write whole buffer"});
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace velquor::game_identity::files
