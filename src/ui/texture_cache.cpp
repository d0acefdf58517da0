#include "ui/texture_cache.hpp"

namespace velquor::ui {

std::optional<std::string> path_from_file_url(std::string_view url) {
  constexpr std::string_view kScheme = "file:///";
  if (!url.starts_with(kScheme)) return std::nullopt;
  std::string path(url.substr(kScheme.size()));
  if (path.empty()) return std::nullopt;
#ifndef _WIN32
  // "file:///" followed by "/home/..." or by "home/...": both name the same absolute path.
  if (path.front() != '/') path.insert(path.begin(), '/');
#endif
  return path;
}

}  // namespace velquor::ui
