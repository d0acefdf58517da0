// Checks a screenshot: its size, that it is not blank, and the colours in it.
//
//   velquor_png_check FILE [--size WxH] [--region X Y W H] [--min-colours N]
//                          [--has-colour RRGGBB MIN_PIXELS] [--pixel X Y RRGGBB]
//
// --region limits the colour checks to a rectangle (the window in a screenshot of the screen).
// Colours match within 8 per channel. Prints what it found; exits 1 when a check fails.

#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

// Splits the packed RRGGBB value and compares channel by channel. With 804020, red is 0x80 = 128,
// so 120 to 136 passes; one channel outside its band is enough to fail.
bool near(const unsigned char* p, unsigned rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

}  // namespace

// Checks run from left to right, so a region only affects the checks named after it. A failed
// check is noted and the rest still run, except for a region outside the picture, which ends the
// run. Wrong usage exits with 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: velquor_png_check FILE [checks]\n", stderr);
    return 2;
  }
  int w = 0, h = 0, n = 0;
  // The last argument asks for three channels whatever the file holds, and the pixel addressing
  // below relies on that.
  unsigned char* pixels = stbi_load(argv[1], &w, &h, &n, 3);
  if (pixels == nullptr) {
    std::fprintf(stderr, "%s: not a readable picture (%s)\n", argv[1], stbi_failure_reason());
    return 1;
  }
  int rx = 0, ry = 0, rw = w, rh = h;
  bool ok = true;
  // Rows follow each other without padding, 3 bytes to a pixel: in a picture 100 wide, (5, 2)
  // starts at (2 x 100 + 5) x 3 = 615. Widening before the multiplication keeps large pictures
  // from overflowing int.
  const auto at = [&](int x, int y) {
    return pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)) *
                        3;
  };
  std::printf("%s: %d x %d\n", argv[1], w, h);
  for (int i = 2; i < argc; ++i) {
    const std::string_view key = argv[i];
    // Captures the index by reference, so it must be called before the index moves past the
    // check's name. With argc 4 and the name at 2, one value fits (3 < 4) and two do not.
    const auto need = [&](int count) {
      if (i + count >= argc) {
        std::fprintf(stderr, "%s needs %d values\n", argv[i], count);
        std::exit(2);
      }
    };
    if (key == "--size") {
      need(1);
      int ew = 0, eh = 0;
      // Text that does not read as WxH leaves a zero in place, which no loaded picture matches, so
      // the check fails.
      std::sscanf(argv[++i], "%dx%d", &ew, &eh);
      if (ew != w || eh != h) {
        std::printf("FAIL size: expected %d x %d\n", ew, eh);
        ok = false;
      }
    } else if (key == "--region") {
      need(4);
      rx = std::atoi(argv[i + 1]);
      ry = std::atoi(argv[i + 2]);
      rw = std::atoi(argv[i + 3]);
      rh = std::atoi(argv[i + 4]);
      i += 4;
      // Returns at once because the loops of later checks walk this rectangle without testing each
      // point.
      if (rx < 0 || ry < 0 || rw <= 0 || rh <= 0 || rx + rw > w || ry + rh > h) {
        std::printf("FAIL region %d %d %d %d lies outside the picture\n", rx, ry, rw, rh);
        return 1;
      }
    } else if (key == "--min-colours") {
      need(1);
      const auto min = std::strtoul(argv[++i], nullptr, 10);
      // Colours count as distinct by exact value, without the tolerance; a picture of one flat
      // colour gives 1.
      std::set<unsigned> colours;
      for (int y = ry; y < ry + rh; ++y) {
        for (int x = rx; x < rx + rw; ++x) {
          const unsigned char* p = at(x, y);
          colours.insert(static_cast<unsigned>(p[0] << 16 | p[1] << 8 | p[2]));
        }
      }
      std::printf("distinct colours: %zu\n", colours.size());
      if (colours.size() < min) {
        std::printf("FAIL: fewer than %lu colours (blank?)\n", min);
        ok = false;
      }
    } else if (key == "--has-colour") {
      need(2);
      const auto rgb = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 16));
      const long min = std::atol(argv[i + 2]);
      i += 2;
      long count = 0;
      for (int y = ry; y < ry + rh; ++y) {
        for (int x = rx; x < rx + rw; ++x) count += near(at(x, y), rgb) ? 1 : 0;
      }
      std::printf("pixels of %06X: %ld\n", rgb, count);
      if (count < min) {
        std::printf("FAIL: fewer than %ld pixels of %06X\n", min, rgb);
        ok = false;
      }
    } else if (key == "--pixel") {
      need(3);
      const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
      const auto rgb = static_cast<unsigned>(std::strtoul(argv[i + 3], nullptr, 16));
      i += 3;
      // The coordinates belong to the whole picture, not to the region.
      if (x < 0 || y < 0 || x >= w || y >= h) {
        std::printf("FAIL pixel %d,%d lies outside the picture\n", x, y);
        ok = false;
      } else {
        const unsigned char* p = at(x, y);
        std::printf("pixel %d,%d: %02X%02X%02X\n", x, y, p[0], p[1], p[2]);
        if (!near(p, rgb)) {
          std::printf("FAIL: expected %06X\n", rgb);
          ok = false;
        }
      }
    } else {
      std::fprintf(stderr, "unknown check %s\n", argv[i]);
      return 2;
    }
  }
  stbi_image_free(pixels);
  return ok ? 0 : 1;
}
