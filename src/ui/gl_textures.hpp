#pragma once
// Textures of the OpenGL renderer, for face pictures. Needs the window's context current.

#include "ui/face_pictures.hpp"

namespace velquor::ui {

TextureUploader gl_texture_uploader();

}  // namespace velquor::ui
