// Linux form of the per-user folders: the XDG base directories, else the home folder's.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/platform/user_folders.hpp"

namespace velquor::platform {

namespace {

// An absolute path from the environment, or none; relative ones are ignored as XDG asks.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> home_folder() {
  if (auto home = absolute_env("HOME")) return home;
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> user_config_folder() {
  if (auto config = absolute_env("XDG_CONFIG_HOME")) return config;
  if (auto home = home_folder()) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_state_folder() {
  if (auto state = absolute_env("XDG_STATE_HOME")) return state;
  if (auto home = home_folder()) return *home / ".local" / "state";
  return std::nullopt;
}

}  // namespace velquor::platform
