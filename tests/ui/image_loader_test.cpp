// PNG face pictures: decoding, the size limit read from the header, and the texture cache.
#include "ui/image_loader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <array>
#include <fstream>

#include "fixture/temp_dir.hpp"
#include "ui/face_pictures.hpp"

namespace velquor::ui {
namespace {

// Encodes a picture whose byte i is i * 7 modulo 256, so a test can predict any decoded byte from
// its index. The writer may hand over its output in several pieces, so the callback appends to the
// vector passed as context.
std::vector<std::uint8_t> png_of(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        auto* p = static_cast<std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
      },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

// A PNG signature and an IHDR chunk that claims the given size, with no image data at all.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
  // The four bytes before "IHDR" are the chunk's length, 13: two four-byte sizes and the five
  // single bytes added below.
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (std::uint32_t v : {width, height}) {
    // PNG stores numbers with the high byte first, so 4097 is written as 0, 0, 16, 1.
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  for (int x : {8, 6, 0, 0, 0})
    b.push_back(static_cast<std::uint8_t>(x));  // 8-bit RGBA, no interlace
  for (int i = 0; i < 4; ++i) b.push_back(0);   // CRC (not checked by the header read)
  return b;
}

TEST(PngLoader, DecodesRgbaAndRefusesWhatIsNotAPngOrTooLarge) {
  const auto small = decode_png(png_of(3, 2));
  ASSERT_TRUE(small) << small.error();
  EXPECT_EQ(small->width, 3);
  EXPECT_EQ(small->height, 2);
  ASSERT_EQ(small->pixels.size(), 24u);
  // Byte 5 is the green channel of the second pixel, written as 5 * 7 = 35; 3 x 2 pixels of four
  // bytes give the 24 above.
  EXPECT_EQ(small->pixels[5], 35);

  // The limit is inclusive: a side of exactly kMaxPictureSide decodes and one pixel more is
  // refused. The header cases below show that either side alone is enough for a refusal.
  EXPECT_TRUE(decode_png(png_of(kMaxPictureSide, 1)));
  const auto wide = decode_png(png_of(kMaxPictureSide + 1, 1));
  ASSERT_FALSE(wide);
  EXPECT_NE(wide.error().find("4097 x 1"), std::string::npos) << wide.error();

  // A 20,000-pixel header is refused from its size alone, before any decoding is tried.
  for (auto [w, h] : {std::pair{20000u, 20000u}, std::pair{20000u, 10u}, std::pair{10u, 4097u}}) {
    const auto huge = decode_png(png_header_only(w, h));
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find(fmt::format("{} x {}", w, h)), std::string::npos) << huge.error();
  }

  const std::string jpeg = "\xFF\xD8\xFF\xE0 not a png";
  EXPECT_EQ(decode_png(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()))
                .error(),
            "não é uma imagem PNG");
  // Half of the file still starts with a valid signature and size, so the refusal has to come from
  // decoding the image data.
  auto broken = png_of(8, 8);
  broken.resize(broken.size() / 2);
  EXPECT_FALSE(decode_png(broken));
  EXPECT_FALSE(decode_png({}));
}

TEST(FacePictures, OneUploadPerPathFailuresKeptAndPlaceholderLeftToTheCaller) {
  fixture::TempDir dir("velquor-faces");
  {
    // Both calls build identical bytes, one for the pointer and one for the length. The
    // temporaries live until the end of the statement, so the pointer stays valid during the
    // write.
    std::ofstream(dir.path() / "123.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png_of(4, 4).data()),
               static_cast<std::streamsize>(png_of(4, 4).size()));
    std::ofstream(dir.path() / "7.png") << "text, not a picture";
  }
  int uploads = 0, releases = 0;
  FacePictures pictures(TextureUploader{
      [&](const RgbaImage& image) -> Result<Texture> {
        ++uploads;
        return Texture{static_cast<std::uintptr_t>(uploads), image.width, image.height};
      },
      [&](Texture&) { ++releases; }});
  const std::string base = "file:///" + dir.path().generic_string();
  // The second and third rounds repeat the same four addresses and must be answered from the
  // cache, which keeps the upload count at one.
  for (int frame = 0; frame < 3; ++frame) {
    const auto& good = pictures.get(base + "/123.png");
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->width, 4);
    EXPECT_FALSE(pictures.get(base + "/7.png"));
    EXPECT_FALSE(pictures.get(base + "/missing.png"));
    EXPECT_FALSE(pictures.get("https://example.org/1.png"));
  }
  EXPECT_EQ(uploads, 1);
  // The three failures are kept as entries beside the one good picture.
  EXPECT_EQ(pictures.size(), 4u);
  pictures.clear();
  // Failed entries hold no texture, so clearing four entries releases just one.
  EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace velquor::ui
