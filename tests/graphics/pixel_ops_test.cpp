/*
 * Exercises the pixel operations on planes built by TestPlane: lookup tables, masked blends,
 * rectangle copies with clipping, flags and mirrors, cross-fades, brightness and mask adjustment,
 * scaling, rotation and whole-plane effects. Most tests work out the expected bytes on their own,
 * from formulas built on RefMul or from hand-written tables, and compare every pixel. At and
 * MaskAt take top-down coordinates, and * yields the Plane the operations take. Buffer rows are
 * stored bottom-up, which the mosaic and wave checks take into account.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/lookup_tables.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_fixture.h"

namespace nivar::graphics {
namespace {

using testing::RefMul;
using testing::TestPlane;

TEST(LookupTablesTest, TablesAndShortcutMatchTheDivision) {
  const LookupTables& t = Tables();
  for (unsigned i = 0; i < 256; ++i)
    for (unsigned j = 0; j < 256; ++j) ASSERT_EQ(t.mul[i][j], i * j / 255) << i << "," << j;
  // 65025 is 255 × 255, the largest product of two bytes.
  for (unsigned x = 0; x <= 65025; ++x) ASSERT_EQ(Div255(x), x / 255) << x;
  // div9 divides by 9 and rounds down: 2295 / 9 = 255 and 17 / 9 = 1.
  EXPECT_EQ(t.div9[2295], 255);
  EXPECT_EQ(t.div9[17], 1);
}

struct BlendCase {
  // d and s are the grey levels of destination and source, m is the source mask and alpha the
  // overall strength.
  int d, s, m, alpha, expected;
};

TEST(BlendMaskedTest, KnownValues) {
  // Expected values come from a weight k, then d·(255 − k)/255 + s·k/255 with each product rounded
  // down. For m 100 and alpha 200, k = 200·100/256 = 78, so the result is 100·177/255 + 200·78/255
  // = 69 + 61 = 130.
  const BlendCase cases[] = {
      {100, 200, 0, 255, 100},   {100, 200, 255, 255, 200}, {100, 200, 128, 255, 149},
      {100, 200, 255, 200, 177}, {100, 200, 100, 200, 130}, {100, 200, 0, 200, 100},
      {100, 200, 255, 0, 100},
  };
  for (const BlendCase& c : cases) {
    TestPlane dst(2, 2), src(2, 2);
    dst.Fill(uint8_t(c.d), uint8_t(c.d), uint8_t(c.d), 33);
    src.Fill(uint8_t(c.s), uint8_t(c.s), uint8_t(c.s), uint8_t(c.m));
    BlendMasked(*dst, 0, 0, 2, 2, *src, 0, 0, c.alpha);
    // Pixel (1, 1) stands for all four, since both planes are uniform.
    EXPECT_EQ(dst.At(1, 1, 2), c.expected) << c.d << " " << c.s << " " << c.m << " " << c.alpha;
    EXPECT_EQ(dst.MaskAt(1, 1), 33) << "the destination mask is never written";
  }
}

// Masks with long clear and solid runs between varying stretches, and a short varying one.
TEST(BlendMaskedTest, WholePlaneMatchesReferenceForEveryAlpha) {
  for (int width : {13, 150}) {
    for (int alpha : {0, 1, 77, 128, 254, 255}) {
      TestPlane dst(width, 7), src(width, 7), before(width, 7);
      dst.Pattern(3);
      before.Pattern(3);
      src.Pattern(150);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < width; ++x) {
          // Bands 23 columns wide cycle through clear, solid and two varying stretches, and each
          // row starts 5 columns further into the cycle; width 13 gives runs too short to complete
          // a band in the first row.
          const int band = (x + 5 * y) / 23 % 4;
          if (band == 0) src.MaskAt(x, y) = 0;
          if (band == 1) src.MaskAt(x, y) = 255;
        }
      BlendMasked(*dst, 0, 0, width, 7, *src, 0, 0, alpha);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned m = src.MaskAt(x, y);
          // Full alpha uses the mask as it is, a solid mask uses alpha as it is, and otherwise the
          // weight is alpha·m / 256 rounded down.
          const unsigned k =
              alpha == 255 ? m : (m == 255 ? unsigned(alpha) : unsigned(alpha) * m / 256);
          for (int c = 0; c < 3; ++c) {
            const unsigned d = before.At(x, y, c), s = src.At(x, y, c);
            // A clear mask leaves the destination exactly as it was, whatever alpha is.
            const unsigned want = m == 0 ? d : RefMul(d, 255 - k) + RefMul(s, k);
            ASSERT_EQ(dst.At(x, y, c), want) << "alpha " << alpha << " at " << x << "," << y;
          }
        }
    }
  }
}

// A copy rectangle and the pixels it must touch, checked against a direct definition: every
// destination pixel inside the plane whose source lies inside the rectangle and the source plane.
struct ClipCase {
  const char* name;
  int dx, dy, w, h, sx, sy;
};

// gtest uses this to print the parameter in failure messages.
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << c.w << " x " << c.h << " at (" << c.dx << ", " << c.dy << ") from (" << c.sx << ", "
      << c.sy << ")";
}

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, CopyAndBlendTouchExactlyTheClippedRectangle) {
  const ClipCase c = GetParam();
  for (int op = 0; op < 2; ++op) {
    // CopyRect with flags 0 and BlendMasked at alpha 255 over a fully solid source mask must both
    // write exact source bytes inside the clipped rectangle and nothing outside it.
    TestPlane dst(6, 5), src(4, 3), ref(6, 5);
    dst.Pattern(1);
    ref.Pattern(1);
    src.Pattern(99);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) src.MaskAt(x, y) = 255;
    if (op == 0)
      CopyRect(*dst, c.dx, c.dy, c.w, c.h, *src, c.sx, c.sy, 0);
    else
      BlendMasked(*dst, c.dx, c.dy, c.w, c.h, *src, c.sx, c.sy, 255);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // 64-bit arithmetic keeps x − dx from overflowing in the near_int_min case.
        const long long ix = x - static_cast<long long>(c.dx),
                        iy = y - static_cast<long long>(c.dy);
        const long long px = c.sx + ix, py = c.sy + iy;
        // A pixel is touched only if its offset from (dx, dy) lies within w × h and the matching
        // source pixel lies within the 4 × 3 source.
        const bool inside =
            ix >= 0 && iy >= 0 && ix < c.w && iy < c.h && px >= 0 && py >= 0 && px < 4 && py < 3;
        for (int ch = 0; ch < 3; ++ch) {
          const uint8_t want = inside ? src.At(int(px), int(py), ch) : ref.At(x, y, ch);
          ASSERT_EQ(dst.At(x, y, ch), want) << "op " << op << " at " << x << "," << y;
        }
      }
  }
}

// Each case is one way the rectangle meets an edge: cut by the destination, cut by the source,
// entirely outside, empty, or so close to the int limits that dx + w exceeds INT_MAX (2147483600 +
// 100).
INSTANTIATE_TEST_SUITE_P(EveryEdge, ClipTest,
                         ::testing::Values(ClipCase{"inside", 0, 0, 4, 3, 0, 0},
                                           ClipCase{"left_edge", -2, 0, 4, 3, 0, 0},
                                           ClipCase{"top_edge", 0, -2, 4, 3, 0, 0},
                                           ClipCase{"right_edge", 4, 0, 4, 3, 0, 0},
                                           ClipCase{"bottom_edge", 0, 3, 4, 3, 0, 0},
                                           ClipCase{"every_edge", -1, -1, 8, 8, 0, 0},
                                           ClipCase{"source_before_origin", 1, 1, 4, 3, -2, -1},
                                           ClipCase{"source_past_end", 0, 0, 4, 3, 2, 1},
                                           ClipCase{"larger_than_both", 0, 0, 9, 9, 3, 2},
                                           ClipCase{"beyond_right", 6, 0, 4, 3, 0, 0},
                                           ClipCase{"beyond_left", -4, 0, 4, 3, 0, 0},
                                           ClipCase{"source_beyond_right", 0, 0, 4, 3, 4, 0},
                                           ClipCase{"zero_width", 0, 0, 0, 3, 0, 0},
                                           ClipCase{"negative_height", 0, 0, 4, -1, 0, 0},
                                           ClipCase{"near_int_min", -2147483647, 0, 4, 3, 0, 0},
                                           ClipCase{"near_int_max", 2147483600, 0, 100, 3, 0, 0}),
                         [](const ::testing::TestParamInfo<ClipCase>& tested) {
                           // The case names become the test name suffixes.
                           return std::string(tested.param.name);
                         });

// CopyRect's flags on a 3 x 2 picture. Entries of the maps: 0..5 the source pixel (x + 3y),
// kU unchanged, kK the key colour, kZ zero.
constexpr int kU = -1, kK = -2, kZ = -3;

struct FlagCase {
  // One flags value, the destination's MaskFlg, and the expected colour and mask maps for the six
  // pixels.
  int flags;
  int dstMaskFlg;
  int colour[6];
  int mask[6];
};

TEST(CopyRectTest, FlagTable) {
  // The table shows that 1 skips the key-coloured pixel 1 for colour but still copies its mask. 2
  // alone copies straight while 3 mirrors each row, 4 swaps the rows, 5 acts like 1 and 6 reverses
  // all six. 8 and 9 paint the key colour, 16 copies colour only and 32 mask only. 64 clears the
  // mask and 128 the colour, and each clears the mask only when the destination MaskFlg is 1.
  const FlagCase cases[] = {
      {0, 1, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {1, 1, {0, kU, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {2, 1, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {3, 1, {2, kU, 0, 5, 4, 3}, {2, 1, 0, 5, 4, 3}},
      {4, 1, {3, 4, 5, 0, 1, 2}, {3, 4, 5, 0, 1, 2}},
      {5, 1, {0, kU, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {6, 1, {5, 4, 3, 2, 1, 0}, {5, 4, 3, 2, 1, 0}},
      {8, 1, {kK, kK, kK, kK, kK, kK}, {0, 1, 2, 3, 4, 5}},
      {9, 1, {kK, kK, kK, kK, kK, kK}, {0, 1, 2, 3, 4, 5}},
      {16, 1, {0, 1, 2, 3, 4, 5}, {kU, kU, kU, kU, kU, kU}},
      {32, 1, {kU, kU, kU, kU, kU, kU}, {0, 1, 2, 3, 4, 5}},
      {64, 1, {kU, kU, kU, kU, kU, kU}, {kZ, kZ, kZ, kZ, kZ, kZ}},
      {64, 0, {kU, kU, kU, kU, kU, kU}, {kU, kU, kU, kU, kU, kU}},
      {96, 1, {kU, kU, kU, kU, kU, kU}, {kZ, kZ, kZ, kZ, kZ, kZ}},
      {128, 1, {kZ, kZ, kZ, kZ, kZ, kZ}, {kZ, kZ, kZ, kZ, kZ, kZ}},
      {128, 0, {kZ, kZ, kZ, kZ, kZ, kZ}, {kU, kU, kU, kU, kU, kU}},
      {192, 1, {kZ, kZ, kZ, kZ, kZ, kZ}, {kZ, kZ, kZ, kZ, kZ, kZ}},
  };
  for (const FlagCase& c : cases) {
    TestPlane src(3, 2, true, kMaskUsed), dst(3, 2, true, c.dstMaskFlg);
    for (int i = 0; i < 6; ++i) {
      const int x = i % 3, y = i / 3;
      for (int ch = 0; ch < 3; ++ch) src.At(x, y, ch) = uint8_t(10 * (i + 1) + ch);
      src.MaskAt(x, y) = uint8_t(100 + i);
    }
    // Green 255 with blue and red 0 is the key colour, which flags 8 and 9 also paint.
    src.At(1, 0, 0) = 0;  // pixel 1 is the key colour
    src.At(1, 0, 1) = 255;
    src.At(1, 0, 2) = 0;
    dst.Fill(7, 7, 7, 9);
    CopyRect(*dst, 0, 0, 3, 2, *src, 0, 0, c.flags);
    for (int i = 0; i < 6; ++i) {
      const int x = i % 3, y = i / 3;
      for (int ch = 0; ch < 3; ++ch) {
        const int e = c.colour[i];
        // Each map entry becomes a byte: 7 for unchanged, 0 for zero, pure green for the key, or
        // the channel of the labelled source pixel.
        const int want = e == kU   ? 7
                         : e == kZ ? 0
                         : e == kK ? (ch == 1 ? 255 : 0)
                                   : src.At(e % 3, e / 3, ch);
        EXPECT_EQ(dst.At(x, y, ch), want) << "flags " << c.flags << " pixel " << i << " ch " << ch;
      }
      const int e = c.mask[i];
      // The source masks are 100 + i, and the destination mask starts at 9.
      const int want = e == kU ? 9 : e == kZ ? 0 : 100 + e;
      EXPECT_EQ(dst.MaskAt(x, y), want) << "flags " << c.flags << " mask " << i;
    }
  }
}

// Mirrored copies crossing plane edges. The source is 6 x 5, its pixels labelled row by row
// "abcdef", "ghijkl", "mnopqr", "stuvwx", "yzABCD"; the destination is 4 x 3 and starts as '.'.
// Clipping moves the source start by the destination's cut, as for a plain copy; the mirror then
// reverses the order within the span that is left.
struct MirrorCase {
  const char* name;
  int flags, dx, dy, w, h, sx, sy;
  const char* rows[3];
};

TEST(CopyRectTest, MirroredCopyAcrossAnEdgeMirrorsTheClippedSpan) {
  constexpr char kLabels[] = "abcdefghijklmnopqrstuvwxyzABCD";
  // In keyed left, dx −1 cuts one column, so source columns 1 to 2 ("bc", "hi") remain and the
  // mirror writes them reversed at x 0 and 1. In vertical both, rows −2, −1 and 3 are cut, which
  // leaves source rows 2 to 4 written bottom to top.
  const MirrorCase cases[] = {
      {"keyed left", 3, -1, 0, 3, 2, 0, 0, {"cb..", "ih..", "...."}},
      {"keyed right", 3, 2, 0, 3, 1, 0, 0, {"..ba", "....", "...."}},
      {"keyed both sides", 3, -1, 0, 6, 1, 0, 0, {"edcb", "....", "...."}},
      {"keyed source left", 3, 1, 0, 3, 1, -1, 0, {"..ba", "....", "...."}},
      {"keyed source right", 3, 0, 0, 3, 1, 4, 0, {"fe..", "....", "...."}},
      {"vertical top", 4, 0, -1, 1, 3, 0, 0, {"m...", "g...", "...."}},
      {"vertical bottom", 4, 0, 1, 1, 3, 0, 0, {"....", "g...", "a..."}},
      {"vertical both", 4, 0, -2, 1, 6, 0, 0, {"y...", "s...", "m..."}},
      {"vertical source top", 4, 0, 0, 1, 3, 0, -1, {"....", "g...", "a..."}},
      {"vertical source bottom", 4, 0, 0, 1, 3, 0, 3, {"y...", "s...", "...."}},
      {"both mirrors left and top", 6, -1, -1, 3, 3, 0, 0, {"on..", "ih..", "...."}},
      {"both mirrors right and bottom", 6, 2, 1, 3, 3, 0, 0, {"....", "..hg", "..ba"}},
      {"both mirrors source corner", 6, 0, 0, 3, 3, 4, 3, {"DC..", "xw..", "...."}},
      {"keyed over vertical is unmirrored", 5, -1, -1, 3, 3, 0, 0, {"hi..", "no..", "...."}},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlane src(6, 5, true, kMaskUsed), dst(4, 3, true, kMaskUsed);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint8_t label = uint8_t(kLabels[y * 6 + x]);
        // The colour channels hold label + ch and the mask holds the label itself, so every byte
        // shows which source pixel it came from.
        for (int ch = 0; ch < 3; ++ch) src.At(x, y, ch) = uint8_t(label + ch);
        src.MaskAt(x, y) = label;
      }
    // '.' marks destination bytes that were never written.
    dst.Fill('.', '.', '.', '.');
    CopyRect(*dst, c.dx, c.dy, c.w, c.h, *src, c.sx, c.sy, c.flags);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint8_t want = uint8_t(c.rows[y][x]);
        const uint8_t fill = '.';
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_EQ(dst.At(x, y, ch), want == fill ? fill : uint8_t(want + ch))
              << "colour at " << x << "," << y;
        EXPECT_EQ(dst.MaskAt(x, y), want) << "mask at " << x << "," << y;
      }
  }
}

TEST(CopyRectTest, MaskFollowsSourceMaskFlgAndNeverReachesTheBackBuffer) {
  TestPlane opaqueSrc(2, 2, true, kMaskOpaque), dst(2, 2, true, kMaskUsed);
  opaqueSrc.Fill(1, 2, 3, 44);
  dst.Fill(0, 0, 0, 9);
  // A source marked kMaskOpaque gives colour only, so the destination mask keeps 9.
  CopyRect(*dst, 0, 0, 2, 2, *opaqueSrc, 0, 0, 0);
  EXPECT_EQ(dst.MaskAt(0, 0), 9);
  EXPECT_EQ(dst.At(0, 0, 2), 3);

  TestPlane masked(2, 2, true, kMaskUsed), back(2, 2, true, kMaskBackBuffer);
  masked.Fill(1, 2, 3, 44);
  back.Fill(0, 0, 0, 9);
  // A back-buffer destination gets no mask, even from a masked source, and keeps its MaskFlg.
  CopyRect(*back, 0, 0, 2, 2, *masked, 0, 0, 0);
  EXPECT_EQ(back.MaskAt(1, 1), 9);
  EXPECT_EQ(back->MaskFlg, kMaskBackBuffer);
}

TEST(CopyRectTest, OverlappingCopyWithinOnePlaneReadsTheOldPixels) {
  TestPlane p(6, 1), ref(6, 1);
  p.Pattern(5);
  ref.Pattern(5);
  // Shifting right by one within one plane must read each source pixel before it is overwritten.
  CopyRect(*p, 1, 0, 5, 1, *p, 0, 0, 0);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(p.At(x, 0, 0), ref.At(x - 1, 0, 0)) << x;
  // The row now starts with old pixels 0, 0, 1. Mirroring the first three must read them before
  // writing too, which puts old 1 at x 0 and old 0 at x 2.
  CopyRect(*p, 0, 0, 3, 1, *p, 0, 0, kCopyMirrorY | kCopyMirrorX);
  EXPECT_EQ(p.At(0, 0, 1), ref.At(1, 0, 1));
  EXPECT_EQ(p.At(2, 0, 1), ref.At(0, 0, 1));
}

TEST(CrossFadeTest, EndpointsInPlaceAndMidValues) {
  for (int alpha : {0, 255, 77}) {
    TestPlane a(5, 4), b(5, 4), ra(5, 4);
    a.Pattern(10);
    ra.Pattern(10);
    b.Pattern(200);
    // Destination and source A are the same plane, so the fade works in place.
    CrossFade(*a, 0, 0, *a, 0, 0, 5, 4, *b, 0, 0, alpha);  // destination = source A
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c) {
          const unsigned av = ra.At(x, y, c), bv = b.At(x, y, c);
          // B weighted by alpha plus A weighted by 255 − alpha, each rounded down; alpha 0 and 255
          // must give A and B exactly.
          const unsigned want = RefMul(bv, unsigned(alpha)) + RefMul(av, 255u - unsigned(alpha));
          ASSERT_EQ(a.At(x, y, c), want) << alpha;
          if (alpha == 0) {
            ASSERT_EQ(a.At(x, y, c), av);
          }
          if (alpha == 255) {
            ASSERT_EQ(a.At(x, y, c), bv);
          }
        }
  }
}

TEST(AddBrightnessTest, SaturatesBothWays) {
  struct Case {
    int v;
    uint8_t in, out;
  };
  // Results stop at the ends: 200 + 100 gives 255, 20 − 100 gives 0, and 150 − 100 gives 50.
  for (const Case& c :
       {Case{100, 200, 255}, Case{100, 20, 120}, Case{-100, 20, 0}, Case{-100, 150, 50},
        Case{300, 1, 255}, Case{-300, 254, 0}, Case{0, 77, 77}}) {
    TestPlane src(3, 2), dst(3, 2);
    src.Fill(c.in, c.in, c.in, 0);
    dst.Fill(9, 9, 9, 0);
    // The rectangle starts at x 1, y 0 and is 2 × 2, so column 0 lies outside it.
    AddBrightness(*dst, *src, 1, 0, 2, 2, c.v);
    EXPECT_EQ(dst.At(1, 1, 0), c.out) << c.v << " " << int(c.in);
    EXPECT_EQ(dst.At(0, 1, 0), 9) << "outside the rectangle";
  }
}

TEST(AdjustMaskTest, ValueTable) {
  struct Case {
    int s, v, f, expected;
  };
  // Each row gives source mask s, offset v and factor f with the value that pixel 7 of the 8-pixel
  // row must get; for example, f 256 with v −3 takes 10 to 7.
  const Case cases[] = {
      {100, 0, 1, 255},    {0, 0, 1, 0},       {127, 0, 1, 255},   {128, 0, 1, 0},
      {255, 1, 1, 0},      {100, -150, 2, 0},  {100, -50, 2, 255}, {100, 0, 256, 100},
      {100, 20, 200, 120}, {200, 0, 128, 255}, {10, -3, 256, 7},   {100, 0, 3, 255},
  };
  for (const Case& c : cases) {
    TestPlane src(8, 1), dst(8, 1, true, kMaskUsed);
    src.Fill(0, 0, 0, uint8_t(c.s));
    dst.Fill(0, 0, 0, 1);
    // A processed rectangle returns 1; the bad factors in the next test return 0.
    EXPECT_EQ(AdjustMask(*dst, *src, 0, 0, 8, 1, c.v, c.f), 1);
    EXPECT_EQ(dst.MaskAt(7, 0), c.expected) << c.s << " " << c.v << " " << c.f;
  }
}

TEST(AdjustMaskTest, BadFactorAndPartialGroupsLeaveBytes) {
  // Factors 0, −1 and 257 are refused with 0, and nothing is written.
  for (int f : {0, -1, 257}) {
    TestPlane src(8, 1), dst(8, 1, true, kMaskUsed);
    src.Fill(0, 0, 0, 50);
    dst.Fill(0, 0, 0, 1);
    EXPECT_EQ(AdjustMask(*dst, *src, 0, 0, 8, 1, 0, f), 0);
    EXPECT_EQ(dst.MaskAt(0, 0), 1);
  }
  TestPlane src(16, 2), dst(16, 2, true, kMaskUsed);
  src.Fill(0, 0, 0, 50);
  dst.Fill(0, 0, 0, 1);
  // Width 13 holds one whole group of 8 per row; the last 5 columns are left as they were.
  AdjustMask(*dst, *src, 0, 0, 13, 2, 0, 256);
  EXPECT_EQ(dst.MaskAt(7, 1), 50);
  EXPECT_EQ(dst.MaskAt(8, 1), 1) << "only whole groups of 8";
  // A rectangle past the plane is cut, not written out of bounds.
  EXPECT_EQ(AdjustMask(*dst, *src, 8, 1, 4000, 4000, 0, 256), 1);
  // The cut rectangle, x 8 to 15 of row 1, is one whole group.
  EXPECT_EQ(dst.MaskAt(15, 1), 50);
}

TEST(CopyNonZeroTest, ZeroChannelsKeepTheDestination) {
  TestPlane src(2, 1), dst(2, 1);
  dst.Fill(9, 9, 9, 0);
  // Zero source bytes keep the destination byte channel by channel: pixel 0 takes only its green,
  // and the all-zero pixel 1 is unchanged.
  src.At(0, 0, 0) = 0;
  src.At(0, 0, 1) = 50;
  src.At(0, 0, 2) = 0;
  src.At(1, 0, 0) = src.At(1, 0, 1) = src.At(1, 0, 2) = 0;
  CopyNonZero(*dst, 0, 0, 2, 1, *src, 0, 0);
  EXPECT_EQ(dst.At(0, 0, 0), 9);
  EXPECT_EQ(dst.At(0, 0, 1), 50);
  EXPECT_EQ(dst.At(0, 0, 2), 9);
  EXPECT_EQ(dst.At(1, 0, 1), 9);
}

TEST(MergeChildTest, BlendsWhereTheDestinationHasMaskAndAccumulates) {
  struct Case {
    int oldMask, m, d, s, colour, mask;
  };
  // Over an empty destination mask, the source colour and mask are copied. Otherwise the masks add
  // and stop at 255, as 200 + 255 shows, and a zero source mask changes nothing.
  for (const Case& c : {Case{0, 100, 10, 200, 200, 100}, Case{50, 100, 10, 200, 84, 150},
                        Case{200, 255, 10, 200, 200, 255}, Case{77, 0, 10, 200, 10, 77}}) {
    TestPlane src(1, 1), dst(1, 1, true, kMaskUsed);
    src.Fill(uint8_t(c.s), uint8_t(c.s), uint8_t(c.s), uint8_t(c.m));
    dst.Fill(uint8_t(c.d), uint8_t(c.d), uint8_t(c.d), uint8_t(c.oldMask));
    MergeChild(*dst, 0, 0, 1, 1, *src, 0, 0);
    EXPECT_EQ(dst.At(0, 0, 1), c.colour) << c.oldMask << " " << c.m;
    EXPECT_EQ(dst.MaskAt(0, 0), c.mask) << c.oldMask << " " << c.m;
  }
}

TEST(ScaleTest, SamplingPositionsAndEdges) {
  TestPlane src(4, 4);
  src.Pattern(3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.MaskAt(x, y) = 255;
  {
    TestPlane dst(8, 8);
    // Scaling 4 × 4 up to 8 × 8 repeats each source pixel in a 2 × 2 block.
    ScaleMasked(*dst, 0, 0, 8, 8, *src, 0, 0, 4, 4, 255);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.At(x, y, 0), src.At(x / 2, y / 2, 0));
  }
  {
    TestPlane dst(2, 2);
    // Halving takes every second pixel, starting at 0.
    ScaleMasked(*dst, 0, 0, 2, 2, *src, 0, 0, 4, 4, 255);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) ASSERT_EQ(dst.At(x, y, 1), src.At(2 * x, 2 * y, 1));
  }
  {
    // Partly off the left and top: the sampling grid does not move.
    TestPlane dst(4, 4);
    ScaleMasked(*dst, -2, -2, 8, 8, *src, 0, 0, 4, 4, 255);
    // With the destination starting at (−2, −2), destination (0, 0) is scaled position (2, 2),
    // which samples source (1, 1).
    EXPECT_EQ(dst.At(0, 0, 2), src.At(1, 1, 2));
  }
  {
    TestPlane dst(4, 4);
    dst.Fill(5, 5, 5, 0);
    // Drawing starts at (2, 2), so (1, 1) keeps 5; a zero width or height returns 0.
    EXPECT_EQ(ScaleKeyed(*dst, 2, 2, 8, 8, *src, 0, 0, 4, 4), 1);
    EXPECT_EQ(dst.At(1, 1, 0), 5);
    EXPECT_EQ(ScaleMasked(*dst, 0, 0, 0, 4, *src, 0, 0, 4, 4, 255), 0);
    EXPECT_EQ(ScaleKeyed(*dst, 0, 0, 4, 0, *src, 0, 0, 4, 4), 0);
  }
  {
    TestPlane keyed(2, 1), dst(2, 1);
    keyed.Fill(40, 0, 40, 0);
    // Pixel 0 has green 0 and is skipped; a green of 1 is enough for pixel 1 to be drawn.
    keyed.At(1, 0, 1) = 1;
    dst.Fill(5, 5, 5, 0);
    ScaleKeyed(*dst, 0, 0, 2, 1, *keyed, 0, 0, 2, 1);
    EXPECT_EQ(dst.At(0, 0, 0), 5) << "green 0 is transparent";
    EXPECT_EQ(dst.At(1, 0, 0), 40);
  }
}

TEST(RotateTest, FactorsAndMappings) {
  int c = 0, s = 0;
  // The factors are scaled by 1024: 90 gives cosine 0 and sine 1024, 180 gives −1024 and 0, and 60
  // gives 511.
  RotationFactors(60, &c, &s);
  EXPECT_EQ(c, 511);
  RotationFactors(90, &c, &s);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(s, 1024);
  RotationFactors(180, &c, &s);
  EXPECT_EQ(c, -1024);
  EXPECT_EQ(s, 0);

  TestPlane src(5, 5);
  src.Pattern(17);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) src.MaskAt(x, y) = 255;
  struct Case {
    int angle;
    int (*sx)(int x, int y);
    int (*sy)(int x, int y);
  };
  const Case cases[] = {
      {180, [](int x, int) { return 4 - x; }, [](int, int y) { return 4 - y; }},
      {90, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
      {360, [](int x, int) { return x; }, [](int, int y) { return y; }},
  };
  for (const Case& k : cases) {
    TestPlane dst(5, 5);
    // In these mappings the values 2, 2 after the source origin act as the centre of the 5 × 5
    // square: 90 maps destination (x, y) to source (y, 4 − x).
    RotateMasked(*dst, 0, 0, 5, 5, *src, 0, 0, 2, 2, k.angle, 255);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(dst.At(x, y, 0), src.At(k.sx(x, y), k.sy(x, y), 0))
            << k.angle << " " << x << "," << y;
  }
  // Sources outside the source rectangle leave the destination.
  TestPlane dst(5, 5);
  dst.Fill(3, 3, 3, 0);
  // With 0, 0 instead, the 180 turn maps destination (0, 0) to itself and (1, 0) to source (−1,
  // 0), which is outside, so that pixel keeps 3.
  RotateMasked(*dst, 0, 0, 5, 5, *src, 0, 0, 0, 0, 180, 255);
  EXPECT_EQ(dst.At(0, 0, 0), src.At(0, 0, 0));
  EXPECT_EQ(dst.At(1, 0, 0), 3);
}

TEST(EffectsTest, InvertMosaicWave) {
  TestPlane p(5, 3), ref(5, 3);
  p.Pattern(8);
  ref.Pattern(8);
  // The rectangle is cut to the plane, so x 1 to 4 of rows 1 and 2 invert, and inverting twice
  // restores every byte.
  InvertRect(*p, 1, 1, 10, 10);
  EXPECT_EQ(p.At(1, 1, 0), 255 - ref.At(1, 1, 0));
  EXPECT_EQ(p.At(0, 1, 0), ref.At(0, 1, 0));
  InvertRect(*p, 1, 1, 10, 10);
  EXPECT_EQ(p.Colour(), ref.Colour());

  // Level 0: 2 x 2 blocks from the bottom row; the top row and the last column stay.
  Mosaic(*p, 0);
  // Each block takes the pixel at x/2·2 + 1 in row 1, which is the right column of the block's
  // upper row.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inBlock = x < 4 && y >= 1;
      const int sx = x / 2 * 2 + 1, sy = 1;
      ASSERT_EQ(p.At(x, y, 2), inBlock ? ref.At(sx, sy, 2) : ref.At(x, y, 2)) << x << "," << y;
    }
  // Levels 8 and −1 are refused with 0.
  EXPECT_EQ(Mosaic(*p, 8), 0);
  EXPECT_EQ(Mosaic(*p, -1), 0);

  // Frequency 250, amplitude 2: buffer rows 0..3 shift by 0, 1, 0, -1.
  TestPlane w(4, 4), wref(4, 4);
  w.Pattern(2);
  wref.Pattern(2);
  Wave(*w, 0, 250, 2);
  // shifts[row] applies to buffer row row, which is top-down row 3 − row; a pixel whose source
  // falls outside the row keeps its value.
  const int shifts[4] = {0, 1, 0, -1};
  for (int row = 0; row < 4; ++row) {
    const int y = 3 - row;
    for (int x = 0; x < 4; ++x) {
      const int from = x + shifts[row];
      const int want = (from >= 0 && from < 4) ? wref.At(from, y, 0) : wref.At(x, y, 0);
      ASSERT_EQ(w.At(x, y, 0), want) << "row " << row << " x " << x;
    }
  }
}

TEST(EffectsTest, BlurKeepsUniformAndWhiteAndSpreadsASpot) {
  TestPlane white(6, 6);
  white.Fill(255, 255, 255, 0);
  // The rectangle reaching far beyond the plane is cut, and white stays 255 everywhere.
  BlurRect(*white, -5, -5, 100, 100);
  EXPECT_EQ(white.Colour(), std::vector<uint8_t>(6 * 6 * 3, 255));

  TestPlane spot(5, 5);
  spot.Fill(0, 0, 0, 0);
  spot.At(2, 2, 0) = 180;
  // The spot loses value and spreads to its diagonal neighbours, while the corner pixel and the
  // green channel stay 0.
  BlurRect(*spot, 0, 0, 5, 5);
  EXPECT_GT(spot.At(2, 2, 0), 0);
  EXPECT_LT(spot.At(2, 2, 0), 180);
  EXPECT_GT(spot.At(1, 1, 0), 0);
  EXPECT_EQ(spot.At(0, 0, 0), 0) << "edge pixels keep their value";
  EXPECT_EQ(spot.At(2, 2, 1), 0);
}

}  // namespace
}  // namespace nivar::graphics
