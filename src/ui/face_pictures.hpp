#pragma once
// Face pictures as toolkit textures, addressed by "file:///" paths, one texture per path; the
// window installs the set it uploads with, tests install one with a fake uploader.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/result.hpp"
#include "ui/app_icon.hpp"
#include "ui/texture_cache.hpp"

namespace velquor::ui {

struct Texture {
  std::uintptr_t handle = 0;  // the renderer's texture name
  int width = 0;
  int height = 0;
};

struct TextureUploader {
  std::function<Result<Texture>(const RgbaImage&)> upload;
  std::function<void(Texture&)> release;
};

class FacePictures {
 public:
  explicit FacePictures(TextureUploader uploader);
  // The texture of a "file:///" address, or why there is none (decoded and uploaded once).
  const Result<Texture>& get(std::string_view url);
  void clear() { cache_.clear(); }
  std::size_t size() const { return cache_.size(); }

 private:
  TextureCache<Texture> cache_;
};

void install_face_pictures(FacePictures* pictures);
FacePictures* installed_face_pictures();

// Draws the picture of the address at most `max_width` x `max_height` points, keeping its
// shape; false (nothing drawn) when there is no picture, so the caller can draw its placeholder.
bool face_picture(std::string_view url, float max_width, float max_height);

}  // namespace velquor::ui
