// The repaint schedule, the icon's pixels, the texture cache and file addresses.
#include <gtest/gtest.h>

#include <set>

#include "ui/app_icon.hpp"
#include "ui/repaint_schedule.hpp"
#include "ui/texture_cache.hpp"

namespace velquor::ui {
namespace {

TEST(RepaintSchedule, IdleWaitsUntilTheNearestDeadlineAndNeverMoreThanASecond) {
  RepaintSchedule s;
  EXPECT_TRUE(s.frame_due(0.0));  // the first frame
  s.frame_started(10.0);
  EXPECT_DOUBLE_EQ(s.wait_seconds(10.0), 1.0);  // nothing asked: the one-second repaint
  // Asks for 15.0, which is further away than the one-second repaint and so does not lengthen the
  // wait.
  s.repaint_after(10.0, 5.0);
  EXPECT_DOUBLE_EQ(s.wait_seconds(10.0), 1.0);
  // The nearest request wins: 10.25 stands although 10.5 is asked for later, and at 10.1 that
  // leaves 0.15.
  s.repaint_after(10.0, 0.25);
  s.repaint_after(10.0, 0.5);
  EXPECT_NEAR(s.wait_seconds(10.1), 0.15, 1e-9);
  EXPECT_TRUE(s.frame_due(10.25));
  // Starting a frame also drops the requests for 10.5 and 15.0; if 10.5 had survived, the wait
  // would be 0.25 instead of 1.0.
  s.frame_started(10.25);
  EXPECT_DOUBLE_EQ(s.wait_seconds(10.25), 1.0);  // the deadline was served
}

TEST(RepaintSchedule, ARequestMadeDuringAFrameIsForTheNextOne) {
  RepaintSchedule s;
  s.frame_started(1.0);
  s.repaint_after(1.0, 0.0);  // asked while frame 1.0 is drawn
  EXPECT_TRUE(s.frame_due(1.0 + RepaintSchedule::kMinInterval));
  s.frame_started(2.0);
  s.repaint_now();
  EXPECT_FALSE(s.frame_due(2.0));  // free running still keeps its pace
  EXPECT_TRUE(s.frame_due(2.0 + RepaintSchedule::kMinInterval));
  // The frame at 2.1 uses up the earlier repaint_now, so without another request 2.2 is too soon.
  s.frame_started(2.1);
  EXPECT_FALSE(s.frame_due(2.2));  // nobody asked again: back to waiting
}

TEST(RepaintSchedule, AnInputDrawsAFewFramesThenTheLoopSleepsAgain) {
  RepaintSchedule s;
  s.frame_started(0.0);
  s.input_arrived();
  double t = 0.5;
  int frames = 0;
  // The limit of 10 ends the loop if the schedule never settles. The expected count is the frame
  // for the input itself plus the settling frames after it.
  while (s.frame_due(t) && frames < 10) {
    s.frame_started(t);
    t += 0.02;
    ++frames;
  }
  EXPECT_EQ(frames, RepaintSchedule::kSettleFrames + 1);
  // Time has moved 0.02 past the last frame, so about 0.98 of the one-second wait is left.
  EXPECT_GT(s.wait_seconds(t), 0.9);
}

TEST(AppIcon, IsA128SquareWithClearCornersAndSmoothEdges) {
  const RgbaImage icon = draw_app_icon();
  ASSERT_EQ(icon.width, 128);
  ASSERT_EQ(icon.height, 128);
  ASSERT_EQ(icon.pixels.size(), 128u * 128u * 4u);
  // Byte offset of a pixel in rows of 128 with 4 bytes each, alpha last: (64, 64) starts at (64 x
  // 128 + 64) x 4 = 33024.
  const auto at = [](int x, int y) { return static_cast<std::size_t>((y * 128 + x) * 4); };
  const auto alpha = [&](int x, int y) { return icon.pixels[at(x, y) + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(127, 127), 0);
  EXPECT_EQ(alpha(64, 64), 255);
  // Collects the different partial alpha values; an outline with hard steps would have none.
  std::set<int> partial;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (alpha(x, y) > 0 && alpha(x, y) < 255) partial.insert(alpha(x, y));
      const auto* p = &icon.pixels[at(x, y)];
      colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    }
  }
  EXPECT_GT(partial.size(), 10u);   // anti-aliased outline
  EXPECT_GT(colours.size(), 100u);  // gradient and emblem, not a flat square
}

TEST(TextureCache, LoadsEachPathOnceAndRemembersFailures) {
  int loads = 0;
  std::vector<int> released;
  TextureCache<int> cache(
      [&](const std::string& path) -> Result<int> {
        ++loads;
        // The error is kept like a texture: three rounds over two paths make 2 loads, and the
        // failed path counts in the size.
        if (path == "missing") return std::unexpected(std::string("no such file"));
        return static_cast<int>(path.size());
      },
      [&](int& t) { released.push_back(t); });
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(cache.get("abc"), 3);
    EXPECT_EQ(cache.get("missing").error(), "no such file");
  }
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(cache.size(), 2u);
  // Empties the cache and hands the loaded texture to the release callback, so the next get of the
  // same path loads it again, the third load.
  cache.clear();
  EXPECT_EQ(released, std::vector<int>{3});  // failures hold no texture to release
  EXPECT_EQ(cache.get("abc"), 3);
  EXPECT_EQ(loads, 3);
}

TEST(FileUrl, OnlyFileAddressesNameAPath) {
#ifdef _WIN32
  EXPECT_EQ(path_from_file_url("file:///C:/faces/123.png"), "C:/faces/123.png");
  EXPECT_EQ(path_from_file_url("file:///a%20b.png"), "a%20b.png");  // no decoding
#else
  EXPECT_EQ(path_from_file_url("file:///home/u/faces/1.png"), "/home/u/faces/1.png");
  // An extra slash in front of the path is folded into one, giving the same path as the
  // three-slash form.
  EXPECT_EQ(path_from_file_url("file:////home/u/faces/1.png"), "/home/u/faces/1.png");
  EXPECT_EQ(path_from_file_url("file:///a%20b.png"), "/a%20b.png");  // no decoding
#endif
  EXPECT_EQ(path_from_file_url("http://x/1.png"), std::nullopt);
  // A file address with nothing after its slashes names no path.
  EXPECT_EQ(path_from_file_url("file:///"), std::nullopt);
  EXPECT_EQ(path_from_file_url("/home/u/1.png"), std::nullopt);
}

}  // namespace
}  // namespace velquor::ui
