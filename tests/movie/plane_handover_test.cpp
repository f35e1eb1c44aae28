// The hand-over into a FlipPlane: rows at the plane's stride, whole groups of 16 pixels of each
// row, the write index turning over the three buffers, and pictures larger than the plane
// scaled down to fit rather than written past its buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphics_state.h"
#include "movie/movie_fixture.h"
#include "movie/movie_state.h"
#include "movie/plane_sink.h"

namespace nivar::movie::testing {
namespace {

using graphics::PlaneByNumber;

// Every flip buffer is filled with this byte beforehand, so any byte the sink never wrote still
// holds it.
constexpr uint8_t kSentinel = 0xAB;

void FillFlipBuffers(graphics::Plane& p) {
  // Fills each buffer to its full colour capacity, past the picture's own bytes.
  for (uint8_t* bits : p.flipBits) std::memset(bits, kSentinel, p.colorCapacity);
}

// A bottom-up frame whose every pixel tells its row and column.
std::vector<uint8_t> NumberedFrame(int width, int height, uint8_t tag) {
  // Blue is the column, green the row and red the tag, each cut to 8 bits. For example, pixel (3,
  // 2) of tag 5 is {3, 2, 5}.
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rows[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = tag;
    }
  return rows;
}

TEST_F(MovieTest, EachFrameGoesToTheWriteIndexAndBecomesTheNewest) {
  graphics::Plane& plane = PlaneByNumber(kFirstFlipPlane);
  FillFlipBuffers(plane);
  SlotFrames frames;
  // The sink writes into plane 4 for a 32x4 picture and calls the counter once for each delivered
  // frame.
  PlaneSink sink(plane, 32, 4, frames, [this] { frameTicks_.fetch_add(1); });
  for (uint8_t tag = 1; tag <= 5; ++tag) {
    const std::vector<uint8_t> frame = NumberedFrame(32, 4, tag);
    // Rows are handed over at a stride of 32 * 3 = 96 bytes, with no padding.
    sink.Deliver(frame.data(), 32 * 3);
    const int newest = NewestBuffer(frames.writeIndex.load());
    // Tag k lands in buffer (k - 1) mod kFlipBuffers, so with three buffers tags 1 to 5 go to 0,
    // 1, 2, 0, 1. Byte 2 of that buffer is the first pixel's red, the tag.
    EXPECT_EQ(newest, (tag - 1) % graphics::kFlipBuffers);
    EXPECT_EQ(plane.flipBits[newest][2], tag) << "frame " << int(tag);
  }
  EXPECT_EQ(frames.delivered.load(), 5u);
  EXPECT_EQ(frameTicks_.load(), 5);
  // After Detach, a later frame is dropped and the delivered count stays 5.
  sink.Detach();
  const std::vector<uint8_t> late = NumberedFrame(32, 4, 9);
  sink.Deliver(late.data(), 32 * 3);
  EXPECT_EQ(frames.delivered.load(), 5u) << "nothing arrives once detached";
}

TEST_F(MovieTest, RowsKeepThePlaneStrideAndOnlyWholeGroupsOfSixteenAreCopied) {
  graphics::Plane& plane = PlaneByNumber(kFirstFlipPlane);
  FillFlipBuffers(plane);
  SlotFrames frames;
  // Source rows are 40 * 3 + 8 = 128 bytes, padded past their 120 pixel bytes. The plane's rows
  // are packed at 120 bytes.
  constexpr int kWidth = 40, kHeight = 6, kStride = kWidth * 3 + 8;  // a padded source row
  std::vector<uint8_t> source(size_t(kStride) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    const std::vector<uint8_t> row = NumberedFrame(kWidth, kHeight, 7);
    // Copies row y of a numbered frame into the padded source. The padding stays 0.
    std::memcpy(&source[size_t(y) * kStride], &row[size_t(y) * kWidth * 3], kWidth * 3);
  }
  PlaneSink sink(plane, kWidth, kHeight, frames, nullptr);
  sink.Deliver(source.data(), kStride);
  const uint8_t* bits = plane.flipBits[0];
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = bits + (size_t(y) * kWidth + size_t(x)) * 3;
      // Of 40 columns, only the whole group of 16 up to column 31 is copied. Columns 32 to 39 must
      // keep the sentinel.
      if (x < 32) {
        EXPECT_EQ(p[0], x) << x << "," << y;
        EXPECT_EQ(p[1], y) << x << "," << y;
      } else {
        EXPECT_EQ(p[0], kSentinel) << "column " << x << " is past the last group of 16";
      }
    }
  }
  // The byte just past the 40x6 picture, at offset 40*6*3 = 720, must be untouched.
  EXPECT_EQ(bits[size_t(kWidth) * kHeight * 3], kSentinel);
}

TEST_F(MovieTest, AMovieFortyPixelsWideLosesItsLastEightColumns) {
  // The plane takes the full width of 40, but the frames carry only 32 columns.
  MakeCodedMovie("narrow.avi", 40, 12, 25, 1.0, false);
  graphics::Plane& plane = PlaneByNumber(kFirstFlipPlane);
  FillFlipBuffers(plane);
  ASSERT_EQ(MovieLoad(0, Open("narrow.avi")), 1);
  EXPECT_EQ(graphics::PlaneWidth(plane), 40);
  const int buffer = PlayToFirstFrame(0);
  const uint8_t* bits = plane.flipBits[buffer];
  // (31, 11) is the bottom-right of the copied part, away from the marker. Its colour is the
  // frame's body colour and must decode to a frame code.
  const Pixel body = PixelAt(bits, 40, 12, 31, 11);
  ASSERT_GE(FrameCode(body), 0);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 40; ++x) {
      const Pixel p = PixelAt(bits, 40, 12, x, y);
      if (x >= 32) {
        EXPECT_EQ(p, (Pixel{kSentinel, kSentinel, kSentinel})) << x << "," << y;
      } else if (x >= tools::kMarkerSize || y >= tools::kMarkerSize) {
        EXPECT_EQ(p, body) << x << "," << y << ": rows are not sheared";
      }
    }
  }
}

TEST_F(MovieTest, PicturesLargerThanThePlaneAreScaledDownToFitIt) {
  struct Case {
    int width, height, fitWidth, fitHeight;
  };
  // The limiting side fits 64x48 and the aspect is kept: 160x120 is scaled by 0.4 to 64x48, 256x32
  // by 1/4 to 64x8, and 20x96 by 1/2 to 10x48.
  for (const Case& c : {Case{160, 120, 64, 48}, Case{256, 32, 64, 8}, Case{20, 96, 10, 48}}) {
    MakeCodedMovie("large.avi", c.width, c.height, 25, 0.2, false);
    graphics::Plane& plane = PlaneByNumber(kSecondFlipPlane);
    FillFlipBuffers(plane);
    // Slot 2 on plane 5 is reloaded on each pass. The plane's size and MovieSizeGet both must
    // report the fitted size.
    ASSERT_EQ(MovieLoad(2, Open("large.avi", kSecondFlipPlane)), 1);
    EXPECT_EQ(graphics::PlaneWidth(plane), c.fitWidth);
    EXPECT_EQ(graphics::PlaneHeight(plane), c.fitHeight);
    int w = 0, h = 0;
    ASSERT_TRUE(MovieSizeGet(2, &w, &h));
    EXPECT_EQ(w, c.fitWidth);
    EXPECT_EQ(h, c.fitHeight);
    const int buffer = PlayToFirstFrame(2);
    // Waits until the 0.2 s movie has stopped, so no frame is still being written when the buffers
    // are checked.
    ASSERT_TRUE(WaitFor([] { return VideoStateGet(2) == kMovieStopped; }));
    // In all three buffers, every byte past fitWidth * fitHeight * 3 must keep the sentinel; for
    // 256x32 that is past 64*8*3 = 1536.
    const size_t used = size_t(c.fitWidth) * size_t(c.fitHeight) * 3;
    for (const uint8_t* bits : plane.flipBits)
      EXPECT_TRUE(std::all_of(bits + used, bits + plane.colorCapacity,
                              [](uint8_t b) { return b == kSentinel; }))
          << c.width << "x" << c.height << ": written past the picture";
    // Scaled, the solid body keeps its colour away from the marker.
    if (c.fitWidth >= 16) {
      const Pixel body =
          PixelAt(plane.flipBits[buffer], c.fitWidth, c.fitHeight, c.fitWidth - 1, c.fitHeight - 1);
      EXPECT_GE(FrameCode(body), 0);
    }
    // The release must succeed so the next case can load slot 2 again.
    ASSERT_EQ(MovieRelease(2), 1);
  }
}

}  // namespace
}  // namespace nivar::movie::testing
