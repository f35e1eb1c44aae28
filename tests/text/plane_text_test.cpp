/*
 * Tests the four text-drawing entry points on a plane, along with ShowMessageInPlane's colours.
 * Each test draws into a GuardedPlane filled with a sentinel colour and mask, then compares
 * snapshots or checks pixel regions to see what was written. Guard checks catch writes past the
 * plane. RunMember lets one case table drive MeasureText, DrawTextToPlane, DrawTextOverPlane and
 * DrawNotice alike.
 */
#include "text/plane_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/user_settings.h"
#include "text/message_fixture.h"

namespace nivar::text {
namespace {

using testing::GuardedPlane;
using testing::MessageFixture;

// Pixels still holding these values were not written.
constexpr uint32_t kSentinel = 0x555555;
constexpr uint8_t kSentinelMask = 7;
constexpr int kW = 64, kH = 96;

std::vector<int32_t> Corners(const TextRect& r) {
  return {r.left, r.top, r.right, r.bottom};
}

// Every pixel's colour and mask, to tell whether anything was written.
std::vector<uint32_t> Snapshot(GuardedPlane& p, int w, int h) {
  std::vector<uint32_t> all;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) all.push_back(p.Rgb(x, y) << 8 | p.MaskAt(x, y));
  return all;
}

using PlaneTextTest = MessageFixture;

enum class Member { kMeasure, kToPlane, kOverPlane, kNotice };

TextRect RunMember(Member m, GuardedPlane& plane, std::string_view text, const TextBox& box) {
  switch (m) {
    case Member::kMeasure:
      return MeasureText(text, box, {});
    case Member::kToPlane:
      return DrawTextToPlane(*plane, text, box, {});
    case Member::kOverPlane:
      return DrawTextOverPlane(*plane, text, box, {}, 255, true);
    case Member::kNotice:
      return DrawNotice(*plane, text, box, 0, 0xFFFFFF, 0, 255);
  }
  // This is reached only if m holds a value outside the enum.
  return {};
}

TEST_F(PlaneTextTest, ResultRunsFromTheFirstCharacterToTheLastAndEmptyTextDrawsNothing) {
  const TextBox box{10, 20, 60, 90};
  struct Case {
    const char* name;
    std::string text;
    TextRect drawn, notice;
  };
  // "b" starts at 23 and is 13 wide (1 + 12), its line 24 high; "c" starts a line at 45.
  const Case cases[] = {
      {"one line", "ab", {10, 20, 39, 47}, {7, 17, 39, 47}},
      {"the last character, not the widest", "ab(E)c", {10, 20, 26, 72}, {7, 17, 26, 72}},
      {"empty", "", {}, {}},
      {"markup only", "(C1,2,3)(E)", {}, {}},
  };
  for (const Case& c : cases) {
    for (Member m : {Member::kMeasure, Member::kToPlane, Member::kOverPlane, Member::kNotice}) {
      GuardedPlane plane(kW, kH);
      plane.Fill(kSentinel, kSentinelMask);
      const std::vector<uint32_t> before = Snapshot(plane, kW, kH);
      EXPECT_EQ(Corners(RunMember(m, plane, c.text, box)),
                Corners(m == Member::kNotice ? c.notice : c.drawn))
          << c.name << ", member " << int(m);
      // Cases that draw are the ones whose expected rectangle is non-zero. Empty text and
      // markup-only text return an all-zero rectangle and must leave the plane untouched, notice
      // included.
      const bool draws = m != Member::kMeasure && c.drawn.right != 0;
      EXPECT_EQ(Snapshot(plane, kW, kH) != before, draws) << c.name << ", member " << int(m);
      EXPECT_TRUE(plane.GuardsIntact());
    }
  }
}

// "a" at (10, 20): its box covers (11, 21) .. (20, 42), level 64 inside; (10, 30) is reached
// by the outline only.
constexpr int kInsideX = 14, kInsideY = 30, kOutlineX = 10, kOutlineY = 30;
constexpr int kAwayX = 50, kAwayY = 50;  // inside the box, away from the glyph
const TextBox kBox{10, 20, 60, 70};

TEST_F(PlaneTextTest, DrawingToAPlaneClearsTheBoxMaskFirst) {
  GuardedPlane plane(kW, kH);
  plane.Fill(kSentinel, 200);
  DrawTextToPlane(*plane, "a", kBox, {0, 0xFFFFFF, 0});
  // Inside the box, the mask is cleared to 0 away from the glyph while the colour is kept. Points
  // outside the box, including column 60 at its right end, keep mask 200.
  EXPECT_EQ(plane.MaskAt(kAwayX, kAwayY), 0);
  EXPECT_EQ(plane.Rgb(kAwayX, kAwayY), kSentinel);
  EXPECT_EQ(plane.MaskAt(kOutlineX, kOutlineY), 255);
  EXPECT_EQ(plane.MaskAt(5, 5), 200) << "outside the box";
  EXPECT_EQ(plane.MaskAt(60, 50), 200) << "right of the box";
}

TEST_F(PlaneTextTest, DrawingOverAPlaneKeepsItsPixelsAndWritesTheMaskOnRequest) {
  const struct {
    bool writeMask;
    int32_t maxAlpha;
    uint8_t maskBefore, inside;
  } cases[] = {{false, 255, 200, 200}, {true, 255, 0, 255}, {true, 100, 0, 100}};
  for (const auto& c : cases) {
    GuardedPlane plane(kW, kH);
    plane.Fill(kSentinel, c.maskBefore);
    DrawTextOverPlane(*plane, "a", kBox, {0, 0x123456, 0}, c.maxAlpha, c.writeMask);
    EXPECT_EQ(plane.MaskAt(kInsideX, kInsideY), c.inside) << c.writeMask << " " << c.maxAlpha;
    EXPECT_EQ(plane.MaskAt(kAwayX, kAwayY), c.maskBefore);
    EXPECT_EQ(plane.Rgb(kAwayX, kAwayY), kSentinel);
    EXPECT_EQ(plane.Rgb(kInsideX, kInsideY), 0x123456u);
  }
}

TEST_F(PlaneTextTest, RevealedTextNeverCarriesAZeroColourByte) {
  const struct {
    const char* name;
    bool inPlane;
    uint32_t text, outline, shownText, shownOutline;
  } cases[] = {
      {"black", true, 0x000000, 0x000000, 0x010101, 0x010101},
      {"one zero channel", true, 0x00C800, 0x3000FF, 0x01C801, 0x3001FF},
      {"drawn to a plane, kept as given", false, 0x000000, 0x00C800, 0x000000, 0x00C800},
  };
  for (const auto& c : cases) {
    GuardedPlane plane(kW, kH);
    plane.Fill(kSentinel, 0);
    const TextStyle style{0, c.text, c.outline};
    if (c.inPlane)
      EXPECT_EQ(ShowMessageInPlane(*plane, "a", kBox, style, 0, true, {}), 1);
    else
      DrawTextToPlane(*plane, "a", kBox, style);
    EXPECT_EQ(plane.Rgb(kInsideX, kInsideY), c.shownText) << c.name;
    EXPECT_EQ(plane.Rgb(kOutlineX, kOutlineY), c.shownOutline) << c.name;
  }
}

// What a notice of "a" at (10, 10) leaves at a pixel: the box spans (6, 6) .. (27, 38) with a
// border of colour bytes 1; the glyph's cell (11, 11) .. (22, 32) holds the text and, right of
// the 10 columns of the glyph, the background.
enum class NoticePart { kOutside, kBorder, kInside, kCellText, kCellBackground, kCellEdge };

NoticePart PartAt(int x, int y) {
  // Order matters here. Border is tested before inside, and columns 21 and 22 count as background
  // before edges, even on rows 11 and 32.
  if (x < 6 || x > 27 || y < 6 || y > 38) return NoticePart::kOutside;
  if (x == 6 || x == 27 || y == 6 || y == 38) return NoticePart::kBorder;
  if (x < 11 || x > 22 || y < 11 || y > 32) return NoticePart::kInside;
  if (x > 20) return NoticePart::kCellBackground;
  if (x == 11 || x == 20 || y == 11 || y == 32) return NoticePart::kCellEdge;
  return NoticePart::kCellText;
}

TEST_F(PlaneTextTest, NoticeIsABorderedPaleBoxAroundOpaqueText) {
  for (int maskFlg : {graphics::kMaskUsed, graphics::kMaskOpaque}) {
    // With kMaskUsed, the notice sets the mask to 99 across its box. With kMaskOpaque, every mask
    // keeps the sentinel.
    GuardedPlane plane(kW, kH, true, maskFlg);
    plane.Fill(kSentinel, kSentinelMask);
    const TextRect r = DrawNotice(*plane, "a", {10, 10, 60, 90}, 0, 0x000080, 0x303030, 99);
    // The returned rectangle sits one pixel inside the border on every side.
    EXPECT_EQ(Corners(r), (std::vector<int32_t>{7, 7, 26, 37}));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const NoticePart part = PartAt(x, y);
        const uint8_t mask =
            part == NoticePart::kOutside || maskFlg != graphics::kMaskUsed ? kSentinelMask : 99;
        EXPECT_EQ(plane.MaskAt(x, y), mask) << x << "," << y;
        const uint32_t rgb = plane.Rgb(x, y);
        switch (part) {
          case NoticePart::kOutside:
            EXPECT_EQ(rgb, kSentinel) << x << "," << y;
            break;
          case NoticePart::kBorder:
            EXPECT_EQ(rgb, 0x010101u) << x << "," << y;
            break;
          case NoticePart::kInside:
            EXPECT_EQ(rgb, 0xFFFFE1u) << x << "," << y;
            break;
          case NoticePart::kCellBackground:
            EXPECT_EQ(rgb, 0x303030u) << x << "," << y;
            break;
          case NoticePart::kCellText:  // k = 255: 0x80 * 255 / 256
            EXPECT_EQ(rgb, 0x00007Fu) << x << "," << y;
            break;
          // Edge pixels of the glyph's cell are not checked.
          case NoticePart::kCellEdge:
            break;
        }
      }
    EXPECT_TRUE(plane.GuardsIntact());
  }
}

TEST_F(PlaneTextTest, NoticesAtThePlanesEdgesWriteNothingOutsideIt) {
  constexpr int w = 32, h = 32;
  const struct {
    const char* name;
    std::string text;
    TextBox box;
    // The notice box, which may reach past the plane.
    int left, top, right, bottom;
  } cases[] = {
      {"top left", "a", {0, 0, 100, 100}, -4, -4, 18, 29},
      {"bottom right", "a", {25, 20, 100, 100}, 21, 16, 43, 49},
      {"a long line", "abcdef", {10, 10, 100, 100}, 6, 6, 93, 39},
  };
  for (const auto& c : cases) {
    GuardedPlane plane(w, h);
    plane.Fill(kSentinel, kSentinelMask);
    DrawNotice(*plane, c.text, c.box, 0, 0xFFFFFF, 0, 99);
    EXPECT_TRUE(plane.GuardsIntact()) << c.name;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        EXPECT_EQ(plane.MaskAt(x, y), inside ? 99 : kSentinelMask) << c.name << x << "," << y;
        // Outside the notice box, the colour must stay the sentinel as well as the mask.
        if (!inside) {
          EXPECT_EQ(plane.Rgb(x, y), kSentinel) << c.name << x << "," << y;
        }
      }
  }
}

}  // namespace
}  // namespace nivar::text
