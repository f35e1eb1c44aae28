// The vector row kernels against the table forms, and the pixel operations on every path against
// the same operations on the table path: identical bytes required everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/compose.h"
#include "graphics/graphics_fixture.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_kernels.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_fixture.h"
#include "graphics/present_sink.h"
#include "graphics/simd_dispatch.h"

namespace nivar::graphics {
namespace {

using testing::RefMul;
using testing::TestPlane;

// The two ends, their neighbours and a middle value; RefWeight gives 255 its own branch, so 254
// and 255 follow different paths through every kernel.
constexpr int kAlphas[] = {0, 1, 128, 254, 255};
// The whole buffer is compared, so any write into these margins fails the test. Offsets stay below
// 32, which leaves at least 9 guard bytes after each row.
constexpr size_t kGuard = 40;  // bytes around every row, which no kernel may touch

// Gives each instantiated case a readable suffix. The switch has no default, so the return after
// it covers values outside the enum.
std::string PathName(const ::testing::TestParamInfo<SimdPath>& info) {
  switch (info.param) {
    case SimdPath::kTable:
      return "Table";
    case SimdPath::kSse2:
      return "Sse2";
    case SimdPath::kAvx2:
      return "Avx2";
  }
  return "Unknown";
}

// Each byte is the low byte of one draw. Because every test seeds its own generator, a failing
// case repeats exactly.
std::vector<uint8_t> Noise(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Runs of clear, solid and random bytes, and of the bytes next to the ends.
std::vector<uint8_t> RunMask(std::mt19937& rng, size_t n) {
  // Each run's kind is drawn once, and its bytes are then drawn one by one. The result is exactly
  // n bytes.
  std::vector<uint8_t> m(n);
  for (size_t i = 0; i < n;) {
    // A run is 1 to 40 bytes long and is cut short at the end, so the last run never overruns n.
    const size_t len = std::min<size_t>(n - i, 1 + rng() % 40);
    // The kinds are 0 for clear, 1 for solid, 2 for random, and 3 for the values 1 and 254 beside
    // the two special ends.
    const unsigned kind = rng() % 4;
    for (size_t t = 0; t < len; ++t, ++i) {
      // `edge` is drawn for every byte whatever the kind, so each byte takes at least one draw.
      const uint8_t edge = rng() % 2 ? 1 : 254;
      m[i] = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? static_cast<uint8_t>(rng()) : edge;
    }
  }
  return m;
}

// This is the per-pixel weight a kernel must use. Alpha 255 passes the mask through, and a solid
// mask passes alpha through. Otherwise the product is divided by 256 and rounded down: m 128 with
// alpha 128 gives 64, and m 255 with alpha 254 gives 254.
unsigned RefWeight(unsigned m, unsigned alpha) {
  if (alpha == 255) return m;
  return m == 255 ? alpha : alpha * m / 256;
}

// Each of the first three bytes becomes RefMul(d, 255 - k) + RefMul(s, k), so k weights the source
// and 255 - k the old value. Pixels are 3 bytes apart.
void RefMix(uint8_t* d, const uint8_t* s, unsigned k) {
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(RefMul(d[c], 255 - k) + RefMul(s[c], k));
}

// The kernel table is taken straight from KernelsFor, so these tests never touch the global path
// switch.
class RowKernelTest : public ::testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    kernels_ = KernelsFor(GetParam());
    // KernelsFor returns null for a path this processor lacks, and that case is skipped rather
    // than failed.
    if (kernels_ == nullptr) GTEST_SKIP() << "this processor has no such path";
  }
  const PixelKernels* kernels_ = nullptr;
};

// Every length up to 70 pixels at every alignment of destination, source and mask, in place
// and apart; the guard bytes around the row must stay.
TEST_P(RowKernelTest, BlendMatchesTheTableForms) {
  std::mt19937 rng(11);
  // The loops cover 70 lengths, 32 offsets, 5 alphas and both aliasings: 22400 comparisons.
  for (int pixels = 1; pixels <= 70; ++pixels)
    for (size_t offset = 0; offset < 32; ++offset)
      for (const int alpha : kAlphas)
        for (const bool inPlace : {false, true}) {
          const size_t bytes = size_t(pixels) * 3;
          std::vector<uint8_t> dBuf = Noise(rng, bytes + 2 * kGuard);
          const std::vector<uint8_t> sBuf = Noise(rng, bytes + 2 * kGuard);
          std::vector<uint8_t> mBuf = Noise(rng, size_t(pixels) + 2 * kGuard);
          const std::vector<uint8_t> runs = RunMask(rng, size_t(pixels));
          // The mask sits at offset * 5 % 32, so offset 7 puts it 3 bytes in. Destination, source
          // and mask are therefore misaligned against each other.
          std::copy(runs.begin(), runs.end(), mBuf.begin() + long(kGuard + offset * 5 % 32));
          uint8_t* d = dBuf.data() + kGuard + offset;
          // In place, the source is the destination itself, so the kernel must read each pixel
          // before it writes it.
          const uint8_t* s = inPlace ? d : sBuf.data() + kGuard + offset * 7 % 32;
          const uint8_t* m = mBuf.data() + kGuard + offset * 5 % 32;
          // `expected` copies the whole buffer, guards included, so the guards must still match
          // after the call.
          std::vector<uint8_t> expected = dBuf;
          uint8_t* e = expected.data() + kGuard + offset;
          for (int i = 0; i < pixels; ++i)
            RefMix(e + 3 * i, inPlace ? e + 3 * i : s + 3 * i, RefWeight(m[i], unsigned(alpha)));
          // The kernel runs only after the reference is built, because `s` and `m` point into
          // buffers the reference reads.
          kernels_->blend(d, s, m, pixels, static_cast<uint8_t>(alpha));
          ASSERT_EQ(dBuf, expected) << pixels << " pixels, offset " << offset << ", alpha " << alpha
                                    << (inPlace ? ", in place" : "");
        }
}

// Fade works per byte rather than per pixel. Lengths 1 to 210 include non-multiples of 3, and
// offsets step by 3 to keep the count down.
TEST_P(RowKernelTest, FadeMatchesTheTableForms) {
  std::mt19937 rng(12);
  // The destination either stands apart, or is source a itself, or is source b itself.
  enum Aliasing { kApart, kIntoA, kIntoB };
  for (size_t bytes = 1; bytes <= 210; ++bytes)
    for (size_t offset = 0; offset < 32; offset += 3)
      for (const int alpha : kAlphas)
        for (const Aliasing aliasing : {kApart, kIntoA, kIntoB}) {
          std::vector<uint8_t> dBuf = Noise(rng, bytes + 2 * kGuard);
          const std::vector<uint8_t> aBuf = Noise(rng, bytes + 2 * kGuard);
          const std::vector<uint8_t> bBuf = Noise(rng, bytes + 2 * kGuard);
          uint8_t* d = dBuf.data() + kGuard + offset;
          const uint8_t* a = aliasing == kIntoA ? d : aBuf.data() + kGuard + offset * 7 % 32;
          const uint8_t* b = aliasing == kIntoB ? d : bBuf.data() + kGuard + offset * 5 % 32;
          std::vector<uint8_t> expected = dBuf;
          for (size_t i = 0; i < bytes; ++i)
            expected[kGuard + offset + i] =
                static_cast<uint8_t>(RefMul(b[i], unsigned(alpha)) + RefMul(a[i], 255u - alpha));
          kernels_->fade(d, a, b, bytes, static_cast<uint8_t>(alpha));
          ASSERT_EQ(dBuf, expected) << bytes << " bytes, offset " << offset << ", alpha " << alpha
                                    << ", aliasing " << aliasing;
        }
}

// With and without either mask; destination masks with clear runs, where the source is copied.
TEST_P(RowKernelTest, MergeMatchesTheTableForms) {
  std::mt19937 rng(13);
  for (int pixels = 1; pixels <= 70; ++pixels)
    for (size_t offset = 0; offset < 32; ++offset)
      for (const bool withDstMask : {false, true})
        for (const bool withSrcMask : {false, true}) {
          const size_t bytes = size_t(pixels) * 3;
          std::vector<uint8_t> dBuf = Noise(rng, bytes + 2 * kGuard);
          const std::vector<uint8_t> sBuf = Noise(rng, bytes + 2 * kGuard);
          std::vector<uint8_t> dmBuf = Noise(rng, size_t(pixels) + 2 * kGuard);
          std::vector<uint8_t> smBuf = Noise(rng, size_t(pixels) + 2 * kGuard);
          const std::vector<uint8_t> dRuns = RunMask(rng, size_t(pixels));
          const std::vector<uint8_t> sRuns = RunMask(rng, size_t(pixels));
          const size_t dmAt = kGuard + offset * 3 % 32, smAt = kGuard + offset * 11 % 32;
          std::copy(dRuns.begin(), dRuns.end(), dmBuf.begin() + long(dmAt));
          std::copy(sRuns.begin(), sRuns.end(), smBuf.begin() + long(smAt));
          uint8_t* d = dBuf.data() + kGuard + offset;
          const uint8_t* s = sBuf.data() + kGuard + offset * 7 % 32;
          // A null pointer means that mask is absent, so the kernel must accept null for either
          // one.
          uint8_t* dm = withDstMask ? dmBuf.data() + dmAt : nullptr;
          const uint8_t* sm = withSrcMask ? smBuf.data() + smAt : nullptr;
          std::vector<uint8_t> expected = dBuf, expectedMask = dmBuf;
          for (int i = 0; i < pixels; ++i) {
            // Without a source mask every pixel counts as solid. Without a destination mask the
            // old coverage counts as 0.
            const unsigned m = sm ? sm[i] : 255u;
            const unsigned old = dm ? dm[i] : 0u;
            // A clear source mask leaves both the colour and the destination mask untouched.
            if (m == 0) continue;
            // The source is copied outright when its mask is solid or the destination is clear;
            // otherwise it is mixed by the source mask. For example, m 100 over old 0 copies, and
            // m 100 over old 50 mixes with weight 100.
            RefMix(expected.data() + kGuard + offset + 3 * i, s + 3 * i,
                   m != 255 && old != 0 ? m : 255u);
            // The destination mask takes the sum, capped: old 200 plus m 100 gives 255.
            if (dm) expectedMask[dmAt + size_t(i)] = static_cast<uint8_t>(std::min(255u, old + m));
          }
          kernels_->merge(d, dm, s, sm, pixels);
          ASSERT_EQ(dBuf, expected) << pixels << " pixels, offset " << offset;
          // The mask buffer is compared whole as well. When `dm` is null it must come back
          // unchanged.
          ASSERT_EQ(dmBuf, expectedMask) << pixels << " pixels, offset " << offset;
        }
}

// The table path is included too, which checks the table kernels themselves against the reference
// forms.
INSTANTIATE_TEST_SUITE_P(Paths, RowKernelTest,
                         ::testing::Values(SimdPath::kTable, SimdPath::kSse2, SimdPath::kAvx2),
                         PathName);

TEST(SimdDispatchTest, TheBestPathIsAvailableAndTheSwitchRefusesMissingOnes) {
  // The best path must be reported as available, and KernelsFor must hand back the very same
  // object.
  EXPECT_EQ(KernelsFor(BestKernels().path), &BestKernels());
  // No path has been forced yet at this point, so the current selection must be the best one.
  EXPECT_EQ(&Kernels(), &BestKernels());
  for (const SimdPath p : {SimdPath::kTable, SimdPath::kSse2, SimdPath::kAvx2}) {
    const bool available = KernelsFor(p) != nullptr;
    // Forcing succeeds exactly when the path exists, and a successful force changes what Kernels()
    // returns.
    EXPECT_EQ(ForceSimdPathForTesting(p), available);
    if (available) {
      EXPECT_EQ(Kernels().path, p);
    }
  }
  // Restores the best path so that the tests after this one run on the default selection.
  ASSERT_TRUE(ForceSimdPathForTesting(BestKernels().path));
#if defined(__x86_64__)
  // SSE2 is always present on x86-64, so the best path is never the table.
  EXPECT_NE(BestKernels().path, SimdPath::kTable) << "SSE2 is the x86-64 baseline";
  // AVX2 must be offered exactly when the compiler's processor query reports it.
  EXPECT_EQ(KernelsFor(SimdPath::kAvx2) != nullptr, __builtin_cpu_supports("avx2") != 0);
#endif
}

// A rectangle of a two-plane operation; the planes are 77 x 9 (destination) and 70 x 8.
struct Box {
  // The destination corner, the size, and the source corner.
  int dx, dy, w, h, sx, sy;
};

// The two planes differ in size, so the destination and source clip at different places.
constexpr int kDstW = 77, kDstH = 9, kSrcW = 70, kSrcH = 8;

// Every clip case, then every width 1 .. 70 at shifting positions.
std::vector<Box> Rectangles() {
  std::vector<Box> r = {
      {0, 0, kDstW, kDstH, 0, 0},  // the whole source, cut by its size
      {-7, 2, 40, 5, 3, 1},        // left of the destination
      {5, -3, 33, 9, 0, 0},        // above it
      {60, 4, 40, 9, 2, 0},        // over its right and bottom edges
      {3, 1, 50, 6, -9, -2},       // source starting outside
      {10, 0, 70, 8, 30, 3},       // past the source's right and bottom edges
      {-5, -5, 100, 100, -3, -1},  // larger than both
      {kDstW, 0, 10, 3, 0, 0},     // wholly right of the destination
      {0, kDstH, 10, 3, 0, 0},     // wholly below
      {-20, 0, 20, 3, 0, 0},       // wholly left
      {4, 2, 0, 3, 0, 0},          // empty
      {2, 2, 20, 3, kSrcW, 0},     // wholly outside the source
  };
  // Positions come from remainders of the width. For w 13 that is dx -1, dy 0, h 5, sx 4 and sy 1,
  // so small remainders reach the left and top clips.
  for (int w = 1; w <= 70; ++w) r.push_back({w % 11 - 3, w % 4 - 1, w, 2 + w % 5, w % 9, w % 3});
  return r;
}

// The same seed always gives the same plane, which lets two runs, or a `before` copy, start from
// identical bytes.
void Randomise(TestPlane& p, uint32_t seed) {
  std::mt19937 rng(seed);
  const int w = PlaneWidth(*p), h = PlaneHeight(*p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) p.At(x, y, c) = static_cast<uint8_t>(rng());
  if (p->maskBits == nullptr) return;
  // The mask is written as w * h contiguous bytes from maskBits on.
  const std::vector<uint8_t> m = RunMask(rng, size_t(w) * size_t(h));
  std::copy(m.begin(), m.end(), p->maskBits);
}

// `srcMask` decides whether the source gets mask bytes, and `dstMaskFlg` is the flag the
// destination is created with.
struct PlaneSetup {
  bool srcMask = true;
  int dstMaskFlg = kMaskOpaque;
};

using Operation = std::function<int(Plane& dst, Plane& src, const Box& r)>;

// These operations go through the global dispatch, so each run forces its path. TearDown restores
// the best path even after a failed assertion.
class PathOperationTest : public ::testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    if (KernelsFor(GetParam()) == nullptr) GTEST_SKIP() << "this processor has no such path";
  }
  void TearDown() override { ForceSimdPathForTesting(BestKernels().path); }

  // The operation on fresh planes, once on the table path and once on this one; `inPlace` makes
  // the destination its own source.
  void ExpectSameAsTable(const Operation& op, PlaneSetup setup, bool inPlace = false) {
    // The seed advances once per rectangle, and both runs use the same seeds, so both paths start
    // from identical planes.
    uint32_t seed = 1;
    for (const Box& r : Rectangles()) {
      ++seed;
      std::vector<uint8_t> colour[2], mask[2];
      int result[2];
      for (int run = 0; run < 2; ++run) {
        // Run 0 on the table path is the reference; run 1 is the path under test.
        ASSERT_TRUE(ForceSimdPathForTesting(run == 0 ? SimdPath::kTable : GetParam()));
        TestPlane dst(kDstW, kDstH, true, setup.dstMaskFlg), src(kSrcW, kSrcH, setup.srcMask);
        Randomise(dst, seed);
        Randomise(src, seed + 1000);
        // MaskFlg is set after Randomise: kMaskUsed only when the source was built with a mask.
        src->MaskFlg = setup.srcMask ? kMaskUsed : kMaskOpaque;
        // `inPlace` passes the destination twice. The source plane is still built, so the seeds
        // stay in step.
        result[run] = op(*dst, inPlace ? *dst : *src, r);
        colour[run] = dst.Colour();
        mask[run] = dst.Mask();
      }
      const std::string at = std::to_string(r.dx) + "," + std::to_string(r.dy) + " " +
                             std::to_string(r.w) + "x" + std::to_string(r.h) + " from " +
                             std::to_string(r.sx) + "," + std::to_string(r.sy);
      // Results use EXPECT so the colours are still compared. ASSERT then stops at the first
      // rectangle that differs.
      EXPECT_EQ(result[0], result[1]) << at;
      ASSERT_EQ(colour[0], colour[1]) << at;
      ASSERT_EQ(mask[0], mask[1]) << at;
    }
  }
};

// Five alphas, two source kinds and two aliasings give 20 sweeps over the 82 rectangles.
TEST_P(PathOperationTest, BlendMasked) {
  for (const int alpha : kAlphas)
    for (const bool srcMask : {true, false})
      for (const bool inPlace : {false, true})
        ExpectSameAsTable(
            [alpha](Plane& d, Plane& s, const Box& r) {
              return BlendMasked(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, alpha);
            },
            {srcMask, kMaskUsed}, inPlace);
}

// Into a plane of its own and into source A or B's own bytes, as the composer's fade does.
TEST_P(PathOperationTest, CrossFade) {
  for (const int alpha : kAlphas) {
    ExpectSameAsTable(
        [alpha](Plane& d, Plane& s, const Box& r) {
          // Source B is a third plane, 3 pixels wider, filled with a fixed seed so both runs see
          // the same B.
          TestPlane other(kSrcW + 3, kSrcH);
          Randomise(other, 77);
          return CrossFade(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, *other, r.sy, r.sx, alpha);
        },
        {});
    ExpectSameAsTable(
        [alpha](Plane& d, Plane& s, const Box& r) {
          // The destination is also source A at the same corner, so each pixel is faded into its
          // own bytes.
          return CrossFade(d, r.dx, r.dy, d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, alpha);
        },
        {});
    ExpectSameAsTable(
        [alpha](Plane& d, Plane& s, const Box& r) {
          // Here the destination doubles as source B instead.
          return CrossFade(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, d, r.dx, r.dy, alpha);
        },
        {});
  }
}

// Destinations whose mask takes the sum and back-buffer ones whose mask stays; sources with and
// without a mask.
TEST_P(PathOperationTest, MergeChild) {
  for (const int dstMaskFlg : {kMaskUsed, kMaskBackBuffer})
    for (const bool srcMask : {true, false})
      ExpectSameAsTable(
          [](Plane& d, Plane& s, const Box& r) {
            return MergeChild(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy);
          },
          {srcMask, dstMaskFlg});
}

// Plain copies between planes of one width go as one block; against every pixel's expected
// value, the block and the row-by-row copies, with and without the mask.
TEST(CopyRectRunsTest, PlainCopiesMatchEveryPixel) {
  // A source as wide as the destination (77) takes the one-block copy; width 70 forces row-by-row
  // copying.
  for (const int srcW : {kDstW, kSrcW})
    for (const int flags : {0, int(kCopyNoMask)}) {
      uint32_t seed = 500;
      for (const Box& r : Rectangles()) {
        TestPlane dst(kDstW, kDstH, true, kMaskUsed), src(srcW, kSrcH, true, kMaskUsed);
        Randomise(dst, ++seed);
        Randomise(src, seed + 1000);
        // `before` is randomised with dst's seed, so it holds dst's starting bytes for comparison.
        TestPlane before(kDstW, kDstH, true, kMaskUsed);
        Randomise(before, seed);
        CopyRect(*dst, r.dx, r.dy, r.w, r.h, *src, r.sx, r.sy, flags);
        for (int y = 0; y < kDstH; ++y)
          for (int x = 0; x < kDstW; ++x) {
            // (u, v) is the source pixel that maps onto destination pixel (x, y).
            const int u = x - r.dx + r.sx, v = y - r.dy + r.sy;
            // A pixel is copied only inside the rectangle and inside the source; the loops already
            // keep it inside the destination.
            const bool copied = x >= r.dx && x < r.dx + r.w && y >= r.dy && y < r.dy + r.h &&
                                u >= 0 && u < srcW && v >= 0 && v < kSrcH;
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(dst.At(x, y, c), copied ? src.At(u, v, c) : before.At(x, y, c))
                  << x << "," << y << " source width " << srcW;
            // With kCopyNoMask the mask must keep its old values even where the colour was copied.
            const bool maskCopied = copied && flags == 0;
            ASSERT_EQ(dst.MaskAt(x, y), maskCopied ? src.MaskAt(u, v) : before.MaskAt(x, y))
                << x << "," << y << " source width " << srcW << " flags " << flags;
          }
      }
    }
}

// Presenting whole rows of a window-wide plane copies them as one block; rows above and below
// the plane or the window are cut, at every screen offset.
class PresentWholeRowsTest : public testing::GraphicsTest {};

TEST_F(PresentWholeRowsTest, RowsLandAtTheirPlaceAndTheRestStays) {
  constexpr int kW = 16, kH = 12;
  std::vector<uint8_t> shown;
  // The sink keeps stride * h bytes of each presented image.
  SetFrameSink([&](const uint8_t* bgr, int, int h, int stride) {
    shown.assign(bgr, bgr + size_t(stride) * size_t(h));
  });
  // Every byte of pixel (x, y) is 1 + x + 16y. The largest is 1 + 15 + 176 = 192, so each pixel's
  // value is unique and fits in a byte.
  Plane& back = PlaneByNumber(0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        back.colorBits[ColorOffset(back, x, y) + size_t(c)] = static_cast<uint8_t>(1 + x + 16 * y);
  struct Case {
    int y, h, offsetY;
  };
  // Each case gives the first plane row, the row count, and the screen offset. Some cases start
  // above the plane, run past it, or are pushed off the window.
  const Case cases[] = {{0, kH, 0}, {-3, kH + 10, 0}, {2, 5, 0},  {4, 20, 0},
                        {0, kH, 3}, {0, kH, -4},      {-2, 6, 5}, {5, 3, -20}};
  for (const Case& c : cases) {
    DisplayGeometry d;
    d.displayWidth = d.fullWidth = kW;
    d.displayHeight = d.fullHeight = kH;
    // Fresh geometry for each case, so rows not drawn must read 0.
    SetDisplayGeometry(d);  // a cleared window image
    Graphics().screenOffset[1] = c.offsetY;
    PresentFrame(0, c.y, kW, c.h, 0);
    // The image is kW * kH pixels at 3 bytes each, with a stride of kW * 3.
    ASSERT_EQ(shown.size(), size_t(kW) * kH * 3);
    for (int Y = 0; Y < kH; ++Y)
      for (int x = 0; x < kW; ++x) {
        // `v` is the plane row that should show on screen row Y.
        const int v = Y - c.offsetY;
        const bool drawn = v >= c.y && v < c.y + c.h && v >= 0 && v < kH;
        // The image is stored bottom-up, so screen row Y is stored row kH - 1 - Y. Case {0, kH, 3}
        // leaves screen row 2 empty (v -1) and shows plane row 2 on screen row 5.
        ASSERT_EQ(shown[(size_t(kH - 1 - Y) * kW + size_t(x)) * 3], drawn ? 1 + x + 16 * v : 0)
            << "row " << Y << " of case " << c.y << "," << c.h << " offset " << c.offsetY;
      }
  }
}

// The table path is left out because it would only be compared with itself.
INSTANTIATE_TEST_SUITE_P(Paths, PathOperationTest,
                         ::testing::Values(SimdPath::kSse2, SimdPath::kAvx2), PathName);

}  // namespace
}  // namespace nivar::graphics
