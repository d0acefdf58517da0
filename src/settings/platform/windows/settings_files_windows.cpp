// Windows form of the settings files: the known folder RoamingAppData, and CreateFileW,
// FlushFileBuffers and MoveFileExW.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h: the known folders and CoTaskMemFree.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <span>
#include <string>

#include <fmt/format.h>

#include "core/platform/windows/system_message.hpp"
#include "core/text.hpp"
#include "settings/platform/settings_files.hpp"

namespace velquor::settings::platform {

namespace {

// `wchar_t` and `char16_t` are distinct types even though both hold 16-bit units on Windows, so
// the units are copied before conversion. The text serves error messages only.
std::string path_text(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  const std::u16string units(wide.begin(), wide.end());
  return utf16_to_utf8(std::span<const char16_t>(units.data(), units.size()));
}

}  // namespace

Result<void> replace_file_contents(const std::filesystem::path& path, std::string_view bytes) {
  // One temporary name per process, so two running copies never write into each other's file.
  std::filesystem::path temporary = path;
  // Process 4242 writes "settings.json.4242.tmp" beside "settings.json". Staying in the same
  // folder keeps the final move a rename within one volume.
  temporary += fmt::format(".{}.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The code is fetched before the message is built, since later system calls may overwrite it.
    const DWORD code = GetLastError();
    return fail(fmt::format("cannot write {}: {}", path_text(temporary),
                            velquor::platform::windows_error_text(code)));
  }
  DWORD code = ERROR_SUCCESS;
  while (!bytes.empty() && code == ERROR_SUCCESS) {
    // WriteFile takes a 32-bit length, so larger data goes out in pieces of at most 1 GiB: 2.5 GiB
    // needs at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      code = GetLastError();
    } else if (written == 0) {
      // A successful write of zero bytes would otherwise repeat this loop forever.
      code = ERROR_WRITE_FAULT;
    } else {
      bytes.remove_prefix(written);
    }
  }
  if (code == ERROR_SUCCESS && !FlushFileBuffers(file)) code = GetLastError();
  // The handle is closed even after an error, and before the move, because a file opened without
  // sharing cannot be renamed while it is open. The first error is the one kept.
  if (!CloseHandle(file) && code == ERROR_SUCCESS) code = GetLastError();
  if (code == ERROR_SUCCESS &&
      !MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    code = GetLastError();
  }
  if (code != ERROR_SUCCESS) {
    DeleteFileW(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", path_text(path),
                            velquor::platform::windows_error_text(code)));
  }
  return {};
}

}  // namespace velquor::settings::platform
