#include "profile/face_picture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/unicode.hpp"

namespace velquor::profile {
namespace {

constexpr std::string_view kFilePrefix = "file:///";

std::string slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Resolved as far as the file system allows; a path that does not exist keeps its lexical form.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path out = std::filesystem::weakly_canonical(path, error);
  if (error) out = path.lexically_normal();
  return out;
}

}  // namespace

std::optional<std::string> face_picture_path(std::string_view folder, std::uint32_t uid) {
  if (uid == 0 || is_blank_text(folder) || folder.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string out = slashes(std::string(folder));
  if (out.back() != '/') out += '/';
  out += fmt::format("{}.png", uid);
  return out;
}

std::string face_picture_url(std::string_view path) {
  return fmt::format("{}{}", kFilePrefix, path);
}

std::optional<std::string> contained_face_file(std::string_view url, std::string_view folder) {
  if (!url.starts_with(kFilePrefix) || is_blank_text(folder)) return std::nullopt;
  std::string path(url.substr(kFilePrefix.size()));
  // "file:///" then "/home/..." or "home/..." name the same absolute path; a Windows path begins
  // with its drive letter.
  const bool has_drive = path.size() >= 2 && path[1] == ':';
  if (!has_drive && (path.empty() || path.front() != '/')) path.insert(path.begin(), '/');
  const std::filesystem::path file = resolved(std::filesystem::path(path));
  std::filesystem::path base = resolved(std::filesystem::path(slashes(std::string(folder))));
  if (!base.has_filename() && base.has_parent_path()) base = base.parent_path();
  if (file.parent_path() != base) return std::nullopt;
  // Only "{uid}.png": digits, then the extension.
  const std::string name = file.filename().string();
  if (name.size() <= 4 || !name.ends_with(".png")) return std::nullopt;
  if (!std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return file.string();
}

}  // namespace velquor::profile
