#pragma once
// Face pictures from files: PNG only, at most 4,096 pixels on a side. The size is read from the
// header before anything is decoded, so a picture that claims to be huge costs nothing.

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/result.hpp"
#include "ui/app_icon.hpp"

namespace velquor::ui {

inline constexpr int kMaxPictureSide = 4096;
inline constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes);
Result<RgbaImage> load_png_file(const std::filesystem::path& path);

}  // namespace velquor::ui
