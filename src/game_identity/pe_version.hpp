#pragma once
// The product names and versions in the version resource of a game module's file, from which
// build detection learns the game release.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"

namespace velquor::game_identity {

// Trimmed, non-empty values, each once, in the order first met; at least one list is non-empty.
struct VersionIdentity {
  std::vector<std::string> product_names;
  std::vector<std::string> product_versions;
  std::vector<std::string> file_versions;

  friend bool operator==(const VersionIdentity&, const VersionIdentity&) = default;
};

// Maps the file read-only and reads its identity. Every error starts with the path.
Result<VersionIdentity> read_version_identity(const std::filesystem::path& path);

// The same on an image already in memory; `name` starts every error text.
Result<VersionIdentity> version_identity_from_image(ByteView image, std::string_view name);

// Trims every Unicode white-space character and NUL from both ends of a UTF-8 text.
std::string trim_version_value(std::string_view text);

}  // namespace velquor::game_identity
