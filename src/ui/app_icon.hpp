#pragma once
// The editor's window icon, drawn in code: a blue rounded square with a pitch's centre circle
// and a gold "V".

#include <cstdint>
#include <vector>

namespace velquor::ui {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom, straight alpha
};

inline constexpr int kIconSize = 128;

RgbaImage draw_app_icon();

}  // namespace velquor::ui
