/*
 * Supplies the upload and release functions that the picture cache calls. Both use OpenGL
 * directly, so they must run on the thread where the context is current.
 */
#include "ui/gl_textures.hpp"

#include "ui/platform/gl.hpp"

namespace velquor::ui {

TextureUploader gl_texture_uploader() {
  TextureUploader uploader;
  uploader.upload = [](const RgbaImage& image) -> Result<Texture> {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return std::unexpected(std::string("sem textura livre no OpenGL"));
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps; none are uploaded, so without this the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The rows are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &name);
      return std::unexpected(std::string("o OpenGL recusou a textura"));
    }
    return Texture{name, image.width, image.height};
  };
  uploader.release = [](Texture& texture) {
    const auto name = static_cast<GLuint>(texture.handle);
    if (name != 0) glDeleteTextures(1, &name);
    // With the handle cleared, a second release does nothing.
    texture.handle = 0;
  };
  return uploader;
}

}  // namespace velquor::ui
