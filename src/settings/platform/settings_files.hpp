#pragma once
// What the settings need of the operating system beyond the user's folders: a
// replacing write that never leaves a half-written file. Each system implements this header in
// platform/<system>/; nothing here includes an operating-system header.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"

namespace velquor::settings::platform {

// Writes the bytes to a temporary file beside `path`, flushes it to the disk and renames it
// over `path`. On failure `path` is left as it was and the temporary file is removed.
Result<void> replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velquor::settings::platform
