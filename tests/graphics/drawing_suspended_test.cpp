// Shutdown suspends drawing and then frees the planes; a thread that is still running must not
// draw into them, neither before nor after they are gone.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/compose.h"
#include "graphics/graphics_fixture.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/present_sink.h"

namespace nivar::graphics {
namespace {

using testing::GraphicsTest;

// Everything an operation could change in a plane.
struct PlaneContents {
  std::vector<uint8_t> colour, mask;
  int width = 0, height = 0, maskFlg = 0;

  explicit PlaneContents(const Plane& p)
      : colour(p.colorBits, p.colorBits + p.colorCapacity),
        mask(p.maskBits, p.maskBits + p.maskCapacity),
        width(PlaneWidth(p)),
        height(PlaneHeight(p)),
        maskFlg(p.MaskFlg) {}
  bool operator==(const PlaneContents&) const = default;
};

// Distinct colours and a mask without zero bytes, so every operation has something to do.
void Fill(Plane& p, int seed) {
  for (size_t i = 0; i < p.colorCapacity; ++i) p.colorBits[i] = uint8_t(i * 7 + size_t(seed));
  for (size_t i = 0; i < p.maskCapacity; ++i) p.maskBits[i] = uint8_t(1 + (i * 13 + 5) % 250);
  p.MaskFlg = kMaskUsed;
}

std::vector<uint8_t> OpaqueBmp(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  for (int i = 0; i < w * h; ++i) img.bgra.insert(img.bgra.end(), {uint8_t(i), 200, 9, 255});
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(WriteBmpFile(img, 24, &file, &error)) << error;
  return file;
}

class DrawingSuspendedTest : public GraphicsTest {
 protected:
  void TearDown() override {
    Graphics().drawingSuspended = 0;
    GraphicsTest::TearDown();
  }
};

struct Operation {
  const char* name;
  std::function<int(Plane& dst, Plane& src)> run;
};

TEST_F(DrawingSuspendedTest, NoOperationWritesAPlane) {
  pack_["picture.bmp"] = OpaqueBmp(5, 3);
  const Operation operations[] = {
      {"CopyRect", [](Plane& d, Plane& s) { return CopyRect(d, 1, 1, 8, 6, s, 0, 0, 0); }},
      {"CopyRect mirrored", [](Plane& d, Plane& s) { return CopyRect(d, 0, 0, 8, 6, s, 1, 1, 6); }},
      {"CopyRect key fill", [](Plane& d, Plane& s) { return CopyRect(d, 0, 0, 8, 6, s, 0, 0, 8); }},
      {"CopyRect mask only",
       [](Plane& d, Plane& s) { return CopyRect(d, 1, 0, 8, 6, s, 0, 0, 32); }},
      {"CopyRect clear mask",
       [](Plane& d, Plane& s) { return CopyRect(d, 0, 0, 8, 6, s, 0, 0, 64); }},
      {"CopyRect clear", [](Plane& d, Plane& s) { return CopyRect(d, 0, 0, 8, 6, s, 0, 0, 128); }},
      {"BlendMasked", [](Plane& d, Plane& s) { return BlendMasked(d, 0, 0, 8, 6, s, 2, 2, 200); }},
      {"CrossFade",
       [](Plane& d, Plane& s) { return CrossFade(d, 0, 0, d, 0, 0, 8, 6, s, 1, 1, 128); }},
      {"AddBrightness", [](Plane& d, Plane& s) { return AddBrightness(d, s, 0, 0, 8, 6, 40); }},
      {"AddBrightness 0", [](Plane& d, Plane& s) { return AddBrightness(d, s, 0, 0, 8, 6, 0); }},
      {"AdjustMask", [](Plane& d, Plane& s) { return AdjustMask(d, s, 0, 0, 8, 6, 0, 1); }},
      {"CopyNonZero", [](Plane& d, Plane& s) { return CopyNonZero(d, 0, 0, 8, 6, s, 1, 0); }},
      {"MergeChild", [](Plane& d, Plane& s) { return MergeChild(d, 0, 0, 8, 6, s, 1, 0); }},
      {"MarkClickMap",
       [](Plane& d, Plane& s) { return MarkClickMap(d, 0, 0, 8, 6, s, 0, 0, 255); }},
      {"DrawMaskedRegion",
       [](Plane& d, Plane& s) { return DrawMaskedRegion(d, 0, 0, 16, 12, s, s, s.maskBits[0]); }},
      {"ScaleMasked",
       [](Plane& d, Plane& s) { return ScaleMasked(d, 0, 0, 12, 8, s, 0, 0, 6, 4, 255); }},
      {"ScaleKeyed", [](Plane& d, Plane& s) { return ScaleKeyed(d, 0, 0, 12, 8, s, 0, 0, 6, 4); }},
      {"ScaleCopy", [](Plane& d, Plane& s) { return ScaleCopy(d, 0, 0, 12, 8, s, 0, 0, 6, 4); }},
      {"RotateMasked",
       [](Plane& d, Plane& s) { return RotateMasked(d, 0, 0, 8, 8, s, 0, 0, 4, 4, 180, 255); }},
      {"RotateKeyed",
       [](Plane& d, Plane& s) { return RotateKeyed(d, 0, 0, 8, 8, s, 0, 0, 4, 4, 90); }},
      {"Rotate copy",
       [](Plane& d, Plane& s) {
         return Rotate(d, 0, 0, 8, 8, s, 0, 0, 8, 8, 4, 4, 180, 255, RotateMode::kCopy);
       }},
      {"InvertRect", [](Plane& d, Plane&) { return InvertRect(d, 0, 0, 8, 6); }},
      {"BlurRect", [](Plane& d, Plane&) { return BlurRect(d, 0, 0, 16, 12); }},
      {"Mosaic", [](Plane& d, Plane&) { return Mosaic(d, 1); }},
      {"Wave", [](Plane& d, Plane&) { return Wave(d, 0, 250, 2); }},
      {"LoadPicture", [](Plane& d, Plane&) { return int(LoadPicture("picture", d)); }},
      {"game reset",
       [](Plane& d, Plane&) {
         ResetGraphicsForNewGame();
         return int(d.maskBits[0] == 0);
       }},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    Plane& dst = PlaneByNumber(1);
    Plane& src = PlaneByNumber(2);
    ASSERT_TRUE(SetPlaneSize(dst, 16, 12));
    Fill(dst, 1);
    Fill(src, 90);
    const PlaneContents dstBefore(dst), srcBefore(src);
    Graphics().drawingSuspended = 1;
    const int drew = op.run(dst, src);
    Graphics().drawingSuspended = 0;
    EXPECT_EQ(drew, 0);
    EXPECT_TRUE(PlaneContents(dst) == dstBefore);
    EXPECT_TRUE(PlaneContents(src) == srcBefore);
    // The same call changes the destination while drawing goes on, so the case above counts.
    EXPECT_EQ(op.run(dst, src), 1);
    EXPECT_FALSE(PlaneContents(dst) == dstBefore);
  }
  EXPECT_TRUE(Reports().empty());
}

// A script thread outliving the shutdown's wait keeps drawing, through plane records it copied
// earlier and through plane numbers, while the main thread suspends drawing and releases the
// planes. Each kind of drawing runs alone, so that one of its kind is usually in progress when
// the release comes; the sanitizer build reports any access to the freed buffers. Nothing that
// starts after the release may draw or show a frame.
TEST_F(DrawingSuspendedTest, ReleaseWhileAThreadDrawsTouchesNoFreedPlane) {
  std::atomic<int> framesShown{0};
  const Operation kinds[] = {
      {"pixel operations",
       [](Plane& a, Plane& b) {
         return CopyRect(a, 0, 0, 160, 120, b, 0, 0, 6) +
                BlendMasked(a, 0, 0, 160, 120, b, 0, 0, 128) + BlurRect(a, 0, 0, 160, 120);
       }},
      {"picture loads", [](Plane& a, Plane&) { return int(LoadPicture("full", a)); }},
      {"composition", [](Plane&, Plane&) { return ComposeFrame(0, 1); }},
      {"presentation",
       [&framesShown](Plane&, Plane&) {
         const int before = framesShown.load();
         PresentFrame(0, 0, 160, 120, 1);
         return framesShown.load() - before;
       }},
  };
  PlaneConfig config = SmallConfig();
  config.screenWidth = config.windowWidth = config.displayWidth = 160;
  config.screenHeight = config.windowHeight = config.displayHeight = 120;
  pack_["full.bmp"] = OpaqueBmp(160, 120);
  for (int cycle = 0; cycle < 4; ++cycle)
    for (const Operation& kind : kinds) {
      SCOPED_TRACE(kind.name);
      Graphics().drawingSuspended = 0;
      ASSERT_TRUE(CreatePlanes(config));
      SetFrameSink([&framesShown](const uint8_t*, int, int, int) { ++framesShown; });
      // A scaled window: presentation samples pixel by pixel and so takes a while.
      DisplayGeometry scaled;
      scaled.mode = 4;
      scaled.displayWidth = scaled.fullWidth = 320;
      scaled.displayHeight = scaled.fullHeight = 240;
      SetDisplayGeometry(scaled);
      Plane a = PlaneByNumber(1), b = PlaneByNumber(2);
      Fill(a, 3);
      Fill(b, 4);

      std::atomic<int> rounds{0}, drewAfterRelease{0};
      std::atomic<bool> released{false}, stop{false};
      std::thread drawer([&] {
        while (!stop.load()) {
          const bool afterRelease = released.load();
          const int drew = kind.run(a, b);
          if (afterRelease) drewAfterRelease += drew;
          ++rounds;
        }
      });
      while (rounds.load() < 10) std::this_thread::yield();
      Graphics().drawingSuspended = 1;
      ReleasePlanes();
      released = true;
      const int at = rounds.load();
      while (rounds.load() < at + 10) std::this_thread::yield();
      stop = true;
      drawer.join();
      EXPECT_EQ(drewAfterRelease.load(), 0);
    }
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace nivar::graphics
