// Windows form of the per-user folders: the known folders RoamingAppData and LocalAppData.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h: the known folders and CoTaskMemFree.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "core/platform/user_folders.hpp"

namespace velquor::platform {

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::filesystem::path> folder;
  if (SUCCEEDED(result) && path != nullptr && path[0] != L'\0') {
    folder = std::filesystem::path(path);
  }
  // The buffer is the caller's to free even when the call failed.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> user_config_folder() {
  return known_folder(FOLDERID_RoamingAppData);
}

std::optional<std::filesystem::path> user_state_folder() {
  return known_folder(FOLDERID_LocalAppData);
}

}  // namespace velquor::platform
