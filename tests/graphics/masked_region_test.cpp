// Button highlights drawn and removed through a mask picture of codes.
#include <gtest/gtest.h>

#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_fixture.h"

namespace nivar::graphics {
namespace {

using testing::TestPlane;

constexpr int kW = 4, kH = 3;
// The mask picture's codes, rows from the top.
constexpr int kCodes[kH][kW] = {{5, 5, 0, 9}, {0, 5, 9, 9}, {5, 0, 0, 5}};

// Target starts with colour 10,20,30 and alpha 7 everywhere. `over`'s colour and alpha vary with
// position, so each copied pixel can be recognised: over at (1,2) holds 116,117,118 with alpha
// 203. `mask` carries only the codes, in its mask bytes.
struct Planes {
  TestPlane target{kW, kH, true, kMaskUsed}, over{kW, kH, true, kMaskUsed}, mask{kW, kH};

  Planes() {
    target.Fill(10, 20, 30, 7);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        for (int c = 0; c < 3; ++c) over.At(x, y, c) = uint8_t(100 + 10 * x + 3 * y + c);
        over.MaskAt(x, y) = uint8_t(200 + x + y);
        mask.MaskAt(x, y) = uint8_t(kCodes[y][x]);
      }
  }
  // Whether (x, y) lies in the rectangle (left, top, w, h) and carries `code`.
  static bool Hit(int x, int y, int left, int top, int w, int h, int code) {
    // Only in-plane coordinates are passed, so kCodes is never indexed outside its table. Example:
    // the rectangle (-2,-1,5,3) covers x 0..2 and y 0..1, and code 5 hits (0,0), (1,0) and (1,1).
    return x >= left && x < left + w && y >= top && y < top + h && kCodes[y][x] == code;
  }
};

struct DrawCase {
  const char* name;
  int maskFlg;
  int left, top, w, h, code;
  // Whether hit pixels also take over's alpha; only the kMaskUsed cases expect it.
  bool alphaCopied;
};

TEST(DrawMaskedRegionTest, CopiesTheCodesPixelsAndTheirAlphaOnlyIntoAnAlphaTarget) {
  const DrawCase cases[] = {
      {"whole plane", kMaskUsed, 0, 0, kW, kH, 5, true},
      {"other code", kMaskUsed, 0, 0, kW, kH, 9, true},
      {"target without alpha", kMaskOpaque, 0, 0, kW, kH, 5, false},
      {"back buffer", kMaskBackBuffer, 0, 0, kW, kH, 5, false},
      {"crossing the top left", kMaskUsed, -2, -1, 5, 3, 5, true},
      {"crossing the bottom right", kMaskUsed, 2, 1, 9, 9, 5, true},
  };
  for (const DrawCase& c : cases) {
    Planes p;
    // MaskFlg is changed after the fill, so only the drawing sees the different target kind.
    p.target->MaskFlg = c.maskFlg;
    EXPECT_EQ(DrawMaskedRegion(*p.target, c.left, c.top, c.w, c.h, *p.over, *p.mask, c.code), 1)
        << c.name;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool hit = Planes::Hit(x, y, c.left, c.top, c.w, c.h, c.code);
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_EQ(p.target.At(x, y, ch), hit ? 100 + 10 * x + 3 * y + ch : 10 + 10 * ch)
              << c.name << " at " << x << "," << y;
        EXPECT_EQ(p.target.MaskAt(x, y), hit && c.alphaCopied ? 200 + x + y : 7)
            << c.name << " at " << x << "," << y;
      }
  }
}

// Each case clears alpha to 0 at pixels carrying the code inside the rectangle. The whole colour
// buffer is compared before and after to show it is untouched.
TEST(ClearMaskedRegionTest, ClearsTheCodesAlphaAndLeavesTheColour) {
  const DrawCase cases[] = {
      {"whole plane", kMaskUsed, 0, 0, kW, kH, 9, true},
      {"crossing the top left", kMaskUsed, -1, -2, 3, 4, 5, true},
      {"crossing the bottom right", kMaskUsed, 3, 2, 5, 5, 5, true},
  };
  for (const DrawCase& c : cases) {
    Planes p;
    const auto colour = p.target.Colour();
    EXPECT_EQ(ClearMaskedRegion(*p.target, c.left, c.top, c.w, c.h, *p.mask, c.code), 1) << c.name;
    EXPECT_EQ(p.target.Colour(), colour) << c.name;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(p.target.MaskAt(x, y), Planes::Hit(x, y, c.left, c.top, c.w, c.h, c.code) ? 0 : 7)
            << c.name << " at " << x << "," << y;
  }
}

// Opaque and back-buffer targets return 0, and every alpha byte stays 7.
TEST(ClearMaskedRegionTest, ATargetWithoutItsOwnAlphaIsLeftAlone) {
  for (int maskFlg : {kMaskOpaque, kMaskBackBuffer}) {
    Planes p;
    p.target->MaskFlg = maskFlg;
    EXPECT_EQ(ClearMaskedRegion(*p.target, 0, 0, kW, kH, *p.mask, 5), 0) << maskFlg;
    EXPECT_EQ(p.target.Mask(), std::vector<uint8_t>(kW * kH, 7)) << maskFlg;
  }
}

// Both the draw and the clear must return 0 and change neither colour nor mask while
// `drawingSuspended` is 1.
TEST(MaskedRegionTest, NothingIsDrawnOrClearedWhileDrawingIsSuspended) {
  Planes p;
  const auto colour = p.target.Colour();
  const auto mask = p.target.Mask();
  Graphics().drawingSuspended = 1;
  const int drawn = DrawMaskedRegion(*p.target, 0, 0, kW, kH, *p.over, *p.mask, 5);
  const int cleared = ClearMaskedRegion(*p.target, 0, 0, kW, kH, *p.mask, 5);
  // The global flag is put back right after the calls, so later tests see drawing enabled.
  Graphics().drawingSuspended = 0;
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(p.target.Colour(), colour);
  EXPECT_EQ(p.target.Mask(), mask);
}

}  // namespace
}  // namespace nivar::graphics
