#pragma once
// The per-user folders the editor keeps its files under. Each system implements this header in
// platform/<system>/; nothing here includes an operating-system header.

#include <filesystem>
#include <optional>

namespace velquor::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; the roaming application-data
// folder on Windows. None when the system names none.
std::optional<std::filesystem::path> user_config_folder();

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state; the local application-data
// folder on Windows. None when the system names none.
std::optional<std::filesystem::path> user_state_folder();

}  // namespace velquor::platform
