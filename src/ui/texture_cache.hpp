#pragma once
// Face pictures as textures: one per path, loaded once; a picture that failed is remembered as
// failed, so a missing file is not read again every frame. The loader (decode and upload) and
// the release of a texture are given by the toolkit layer; tests give fakes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/result.hpp"

namespace velquor::ui {

// The local path a "file:///" address names; none for any other address. No percent-decoding:
// the pages build the address from the folder as it is.
std::optional<std::string> path_from_file_url(std::string_view url);

template <class Texture>
class TextureCache {
 public:
  using Loader = std::function<Result<Texture>(const std::string& path)>;
  using Releaser = std::function<void(Texture&)>;

  TextureCache(Loader load, Releaser release)
      : load_(std::move(load)), release_(std::move(release)) {}
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache() { clear(); }

  // The texture of a path, or why it cannot be had; the loader runs at most once per path.
  const Result<Texture>& get(const std::string& path) {
    auto it = entries_.find(path);
    if (it == entries_.end()) it = entries_.emplace(path, load_(path)).first;
    return it->second;
  }

  // Forgets every entry (a new face folder, or the window going away), releasing the textures.
  void clear() {
    for (auto& [path, entry] : entries_) {
      if (entry && release_) release_(*entry);
    }
    entries_.clear();
  }

  std::size_t size() const { return entries_.size(); }

 private:
  Loader load_;
  Releaser release_;
  std::unordered_map<std::string, Result<Texture>> entries_;
};

}  // namespace velquor::ui
