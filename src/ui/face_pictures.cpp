/*
 * Takes a picture from its address to the screen: the cache's loader resolves the path, decodes
 * the PNG and uploads it, and a failure at any step becomes the error result. Drawing uses the one
 * installed set, which is not owned here and must outlive its use or be replaced by null.
 */
#include "ui/face_pictures.hpp"

#include <imgui.h>

#include <algorithm>

#include "ui/image_loader.hpp"
#include "ui/zoom.hpp"

namespace velquor::ui {
namespace {
FacePictures* g_installed = nullptr;  // UI thread only
}

FacePictures::FacePictures(TextureUploader uploader)
    : cache_(
          [upload = uploader.upload](const std::string& url) -> Result<Texture> {
            const auto path = path_from_file_url(url);
            if (!path) return std::unexpected(std::string("endereço que não é file:///"));
            auto image = load_png_file(*path);
            if (!image) return std::unexpected(image.error());
            return upload(*image);
          },
          uploader.release) {}

const Result<Texture>& FacePictures::get(std::string_view url) {
  return cache_.get(std::string(url));
}

void install_face_pictures(FacePictures* pictures) { g_installed = pictures; }
FacePictures* installed_face_pictures() { return g_installed; }

bool face_picture(std::string_view url, float max_width, float max_height) {
  if (g_installed == nullptr) return false;
  const auto& texture = g_installed->get(url);
  // Also guards the divisions below against an empty picture.
  if (!texture || texture->width <= 0 || texture->height <= 0) return false;
  const float w = scaled(max_width), h = scaled(max_height);
  // The smaller ratio keeps the shape: a 200 x 100 picture in a 50 x 50 pixel box gets min(0.25,
  // 0.5) and is drawn at 50 x 25.
  const float fit =
      std::min(w / static_cast<float>(texture->width), h / static_cast<float>(texture->height));
  // Never larger than the picture itself at the zoom.
  const float shown = std::min(fit, current_zoom());
  ImGui::Image(reinterpret_cast<ImTextureID>(texture->handle),
               ImVec2(static_cast<float>(texture->width) * shown,
                      static_cast<float>(texture->height) * shown));
  return true;
}

}  // namespace velquor::ui
