/*
 * Turns PNG bytes or a PNG file into RGBA pixels, or into an error text in Portuguese. The file
 * path checks the size on disk, reads the bytes and hands them to the decoder, then puts the path
 * in front of whatever error comes back. The decoder goes from cheap checks to costly ones:
 * signature, byte count, claimed size, stb's own reading of the header, and last the pixels.
 */
#include "ui/image_loader.hpp"

#include <fmt/format.h>
#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <vector>

namespace velquor::ui {
namespace {
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof kPngSignature ||
      std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
    return std::unexpected(std::string("não é uma imagem PNG"));
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::unexpected(std::string("arquivo grande demais"));
  }
  // The size straight from the IHDR chunk, which a PNG must open with: a picture that claims to
  // be huge is refused before the decoder sees it.
  if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    // PNG numbers are big-endian. After the 8-byte signature come a 4-byte chunk length and the
    // type at 12, so width sits at 16 and height at 20, ending at byte 24. Bytes 00 00 10 00 give
    // 4096, which passes; 00 00 10 01 give 4097, which is refused.
    const auto be32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(bytes[at]) << 24 |
             static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
             static_cast<std::uint32_t>(bytes[at + 2]) << 8 |
             static_cast<std::uint32_t>(bytes[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w > static_cast<std::uint32_t>(kMaxPictureSide) ||
        h > static_cast<std::uint32_t>(kMaxPictureSide)) {
      return std::unexpected(
          fmt::format("imagem de {} x {} pixels; o limite é {} por lado", w, h, kMaxPictureSide));
    }
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    return std::unexpected(fmt::format("PNG ilegível: {}", stbi_failure_reason()));
  }
  // Also catches a zero side, which the unsigned comparison above lets through.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return std::unexpected(fmt::format("imagem de {} x {} pixels; o limite é {} por lado", width,
                                       height, kMaxPictureSide));
  }
  // The final 4 asks stb for RGBA whatever the file holds; `channels` still receives the file's
  // own count, so the copy below must multiply by 4.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    return std::unexpected(fmt::format("PNG ilegível: {}", stbi_failure_reason()));
  }
  RgbaImage image;
  image.width = width;
  image.height = height;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  image.pixels.assign(pixels, pixels + count);
  stbi_image_free(pixels);
  return image;
}

Result<RgbaImage> load_png_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
  if (size > kMaxPictureFileBytes) {
    return std::unexpected(fmt::format("{}: arquivo grande demais", path.string()));
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that did not open or that shrank since it was measured fails here. An empty one passes
  // and is refused by the signature check.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::unexpected(fmt::format("{}: não foi possível ler o arquivo", path.string()));
  }
  auto image = decode_png(bytes);
  if (!image) return std::unexpected(fmt::format("{}: {}", path.string(), image.error()));
  return image;
}

}  // namespace velquor::ui
