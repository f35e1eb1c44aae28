/*
 * Tests glyph drawing and measuring against a fake glyph source, using planes wrapped in guard
 * bytes so that any write outside the picture shows up. Each test installs a glyph of coverage
 * levels (64 is full coverage), draws it with one of DrawGlyph, DrawGlyphBlended or
 * DrawGlyphOpaque, then reads back pixels and mask bytes. The cases check how the outline pass
 * raises the mask around the glyph, how text, outline and maximum alphas scale the result, and how
 * writes are clipped to the plane. They also check that the glyph cache fetches each face and code
 * only once and keeps no glyph after its face is freed or its source is replaced.
 */
#include "text/glyph.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "text/glyph_cache.h"
#include "text/text_fixture.h"

namespace nivar::text {
namespace {

using graphics::Plane;
using testing::FakeGlyphs;
using testing::MakeGlyph;
using testing::TextFixture;

// Colours are 0x00RRGGBB. The planes store them as B, G, R bytes, so kTextBgr and kOutlineBgr are
// the same two colours byte-reversed.
constexpr uint32_t kText = 0xFF8040, kOutline = 0x102030;
constexpr std::array<uint8_t, 3> kTextBgr = {0x40, 0x80, 0xFF}, kOutlineBgr = {0x30, 0x20, 0x10};
constexpr std::array<uint8_t, 3> kBack = {200, 150, 100};  // B, G, R
// Every test's glyph is installed under U'A', so drawing this one-byte text always draws that
// glyph.
constexpr char kOneByte[] = "A";
constexpr char32_t kOneByteUnicode = U'A';

// A plane whose picture lies between guard bytes, so a write outside it shows.
class GuardedPlane {
 public:
  // The colour and mask buffers carry kGuard bytes of kGuardByte before and after the picture, and
  // the plane's bit pointers skip the leading guard. The constructor fills the picture with kBack
  // and mask 0; pass mask false to get a plane whose maskBits is null.
  GuardedPlane(int w, int h, bool mask = true)
      : w_(w), h_(h), color_(kGuard * 2 + size_t(w) * size_t(h) * 3, kGuardByte) {
    if (mask) mask_.assign(kGuard * 2 + size_t(w) * size_t(h), kGuardByte);
    plane_.colorHeader.biWidth = plane_.maskHeader.biWidth = w;
    plane_.colorHeader.biHeight = plane_.maskHeader.biHeight = h;
    plane_.colorBits = color_.data() + kGuard;
    plane_.maskBits = mask ? mask_.data() + kGuard : nullptr;
    plane_.valid = 1;
    Fill(kBack, 0);
  }
  Plane& operator*() { return plane_; }

  // Rows are stored bottom-up, as Row shows, so y counts from the top. For example, in a 3-row
  // plane y 0 is the last stored row.
  uint8_t& At(int x, int y, int c) {
    return plane_.colorBits[(Row(y) + size_t(x)) * 3 + size_t(c)];
  }
  uint8_t& MaskAt(int x, int y) { return plane_.maskBits[Row(y) + size_t(x)]; }
  std::array<uint8_t, 3> Pixel(int x, int y) { return {At(x, y, 0), At(x, y, 1), At(x, y, 2)}; }
  void Fill(std::array<uint8_t, 3> bgr, uint8_t m) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        for (int c = 0; c < 3; ++c) At(x, y, c) = bgr[size_t(c)];
        // A plane built without a mask skips this write, so Fill never touches a null mask
        // pointer.
        if (plane_.maskBits) MaskAt(x, y) = m;
      }
  }
  // Checks both guard bands of the colour buffer, and of the mask only when one exists. Any byte
  // written before or after the picture fails the check.
  bool GuardsIntact() const {
    const auto intact = [](const std::vector<uint8_t>& v, size_t inside) {
      for (size_t i = 0; i < kGuard; ++i)
        if (v[i] != kGuardByte || v[kGuard + inside + i] != kGuardByte) return false;
      return true;
    };
    const size_t pixels = size_t(w_) * size_t(h_);
    return intact(color_, pixels * 3) && (mask_.empty() || intact(mask_, pixels));
  }
  // Copies the whole buffer, guards included, so comparing two copies catches writes inside the
  // picture and outside it.
  std::vector<uint8_t> Picture() const { return {color_.begin(), color_.end()}; }
  std::vector<uint8_t> MaskPicture() const { return {mask_.begin(), mask_.end()}; }

 private:
  static constexpr size_t kGuard = 4096;
  static constexpr uint8_t kGuardByte = 0xA5;
  // Maps the top-based y to a bottom-up row. With h_ 6, y 0 becomes row 5 and starts at 5 * w_.
  size_t Row(int y) const { return size_t(h_ - 1 - y) * size_t(w_); }
  int w_, h_;
  std::vector<uint8_t> color_, mask_;
  Plane plane_;
};

class GlyphTest : public TextFixture {
 protected:
  // An 18-point font: cell 24, ascent 18. Glyphs set with origin y 18 start at the line's top.
  FontRecord Font(int outlineOn = 1, int textAlpha = 255, int outlineAlpha = 255) {
    FontParams p;
    p.outlineOn = outlineOn;
    p.textAlpha = textAlpha;
    p.outlineAlpha = outlineAlpha;
    p.letterSpacing = 1;
    return CreateFontRecord(p);
  }
  void SetAt(char32_t unicode, const std::vector<std::vector<uint8_t>>& rows) {
    fake_->SetGlyph(unicode, MakeGlyph(rows, 0, 18, 12));
  }
};

// CharacterBytes returns 0 for an empty text, for a NUL, and for a lead byte that is followed by
// nothing or by NUL. It returns 1 for single bytes, including 0x80 and 0xFF, and 2 for a lead byte
// with its trail.
TEST(CharacterBytesTest, EndsAtNulAndAtALoneLeadByte) {
  const struct {
    std::string text;
    int bytes;
  } cases[] = {{"", 0},
               {std::string(1, '\0'), 0},
               {"A", 1},
               {"\x80", 1},
               {"\xFF", 1},
               {"\xB0\xA1", 2},
               {"\x81\x40", 2},
               {"\xB0", 0},
               {std::string("\xB0\0", 2), 0}};
  for (const auto& c : cases) EXPECT_EQ(CharacterBytes(c.text), c.bytes) << c.text;
}

// Checks all 65,536 pairs of byte values. ASSERT stops at the first mismatch, so a broken T2
// reports one line instead of thousands.
TEST(T2Test, MatchesTheCappedQuotient) {
  for (uint32_t i = 0; i < 256; ++i)
    for (uint32_t j = 0; j < 256; ++j) ASSERT_EQ(T2(i, j), std::min(255u, i * j / 256));
}

// The 3-by-2 glyph sits at (2, 2), so it covers columns 2 to 4 and rows 2 to 3. The outline
// reaches one pixel further, from (1, 1) to (5, 4), which leaves (0, 0) and (6, 2) out of reach.
TEST_F(GlyphTest, OutlineRaisesTheMaskAroundTheGlyphAndTheGlyphBlendsColourOnly) {
  SetAt(kOneByteUnicode, {{64, 16, 0}, {0, 32, 64}});
  GuardedPlane plane(8, 6);
  DrawGlyph(Font(), *plane, kOneByte, 2, 2, kText, kOutline, 255);
  const struct {
    int x, y, mask;
    std::array<uint8_t, 3> bgr;
  } cases[] = {
      {2, 2, 192, kTextBgr},       // 64: neighbours 16 and 32 give 64 + 128
      {3, 2, 255, {51, 55, 74}},   // 16 over the outline
      {3, 3, 255, {55, 79, 134}},  // 32 over the outline
      {4, 3, 192, kTextBgr},       // 64
      {4, 2, 255, kOutlineBgr},    // empty, beside three
      {2, 4, 128, kOutlineBgr},    // below the 32 only
      {1, 1, 255, kOutlineBgr},    // corner of the 64
      {5, 4, 255, kOutlineBgr},    // the other corner
      {0, 0, 0, kBack},            // out of reach
      {6, 2, 0, kBack},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plane.MaskAt(c.x, c.y), c.mask) << c.x << "," << c.y;
    EXPECT_EQ(plane.Pixel(c.x, c.y), c.bgr) << c.x << "," << c.y;
  }
}

TEST_F(GlyphTest, FullyCoveredPixelEndsOpaqueInTheTextColour) {
  // Every level is 64, so the centre pixel gets far more from its neighbours than a byte can hold.
  // The expectations show the mask stopping at 255 and the colour being the plain text colour.
  SetAt(kOneByteUnicode, {{64, 64, 64}, {64, 64, 64}, {64, 64, 64}});
  GuardedPlane plane(5, 5);
  DrawGlyph(Font(), *plane, kOneByte, 1, 1, kText, kOutline, 255);
  EXPECT_EQ(plane.MaskAt(2, 2), 255);
  EXPECT_EQ(plane.Pixel(2, 2), kTextBgr);
  EXPECT_EQ(plane.MaskAt(0, 2), 255);
  EXPECT_EQ(plane.Pixel(0, 2), kOutlineBgr);
}

// A one-pixel glyph at (1, 1) of a 3 x 3 plane: its neighbour (0, 0) gets only the outline.
TEST_F(GlyphTest, AlphasScaleTheOutlineAndTheGlyph) {
  // Each row gives a glyph level, the font's text and outline alphas, the draw's maximum alpha,
  // and the mask the plane starts with. It then gives the expected mask and colour at the
  // neighbour (0, 0) and at the glyph pixel (1, 1). The "mask above max alpha" row starts at 230,
  // above the maximum of 200, and expects the neighbour's mask and colour to stay as they were.
  const struct {
    const char* name;
    uint8_t level;
    int textAlpha, outlineAlpha, maxAlpha;
    uint8_t maskBefore, neighbourMask;
    std::array<uint8_t, 3> neighbour, centre;
  } cases[] = {
      {"text alpha and max alpha", 16, 128, 255, 200, 0, 50, kOutlineBgr, {185, 146, 113}},
      {"outline alpha", 64, 255, 100, 255, 0, 99, kOutlineBgr, kTextBgr},
      {"mask above max alpha", 64, 255, 255, 200, 230, 230, kBack, kTextBgr},
      {"mask below max alpha", 64, 255, 255, 200, 150, 156, kOutlineBgr, kTextBgr},
      {"max alpha above 255", 16, 255, 255, 300, 0, 64, kOutlineBgr, {165, 143, 137}},
      {"max alpha 0", 16, 255, 255, 0, 0, 0, kOutlineBgr, {199, 149, 99}},
      {"negative text alpha", 16, -50, 255, 255, 0, 64, kOutlineBgr, {199, 149, 99}},
  };
  for (const auto& c : cases) {
    SetAt(kOneByteUnicode, {{c.level}});
    GuardedPlane plane(3, 3);
    plane.Fill(kBack, c.maskBefore);
    DrawGlyph(Font(1, c.textAlpha, c.outlineAlpha), *plane, kOneByte, 1, 1, kText, kOutline,
              c.maxAlpha);
    EXPECT_EQ(plane.MaskAt(0, 0), c.neighbourMask) << c.name;
    EXPECT_EQ(plane.Pixel(0, 0), c.neighbour) << c.name;
    EXPECT_EQ(plane.MaskAt(1, 1), c.maskBefore) << c.name << ": the glyph pass leaves the mask";
    EXPECT_EQ(plane.Pixel(1, 1), c.centre) << c.name;
    // The cache would otherwise keep the first row's glyph for this face and code, and the
    // following rows would draw it instead of their own level.
    ClearGlyphCache();
  }
}

// (0, 0) is reached from (1, 0) by offset (-1, 0) and from (0, 1) by offset (0, -1). Columns
// outside: the 64 comes first, 127, then the 16: (127 + 64) * 128 / 256 = 95. The other order
// would end at 127.
TEST_F(GlyphTest, OutlineStepsThroughColumnsOutsideRowsInside) {
  SetAt(kOneByteUnicode, {{0, 64}, {16, 0}});
  GuardedPlane plane(4, 4);
  DrawGlyph(Font(1, 255, 128), *plane, kOneByte, 0, 0, kText, kOutline, 255);
  EXPECT_EQ(plane.MaskAt(0, 0), 95);
}

// With outlineOn 0 the mask keeps its filled 7 everywhere, and the neighbour (0, 1) keeps the
// background, because no outline is drawn.
TEST_F(GlyphTest, WithoutOutlineTheMaskIsNeverWritten) {
  SetAt(kOneByteUnicode, {{64, 16}});
  GuardedPlane plane(4, 3);
  plane.Fill(kBack, 7);
  DrawGlyph(Font(0), *plane, kOneByte, 1, 1, kText, kOutline, 255);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(plane.MaskAt(x, y), 7);
  EXPECT_EQ(plane.Pixel(1, 1), kTextBgr);
  EXPECT_EQ(plane.Pixel(0, 1), kBack);
}

TEST_F(GlyphTest, PlanesWithoutMaskTakeTheColourOnly) {
  SetAt(kOneByteUnicode, {{64}});
  // Both variants are run on a plane with a null mask pointer. Each must still write the outline
  // and text colours and must not write past the buffer.
  for (bool blended : {false, true}) {
    GuardedPlane plane(3, 3, false);
    if (blended)
      DrawGlyphBlended(Font(), *plane, kOneByte, 1, 1, kText, kOutline, 255, true);
    else
      DrawGlyph(Font(), *plane, kOneByte, 1, 1, kText, kOutline, 255);
    EXPECT_EQ(plane.Pixel(0, 0), kOutlineBgr) << blended;
    EXPECT_EQ(plane.Pixel(1, 1), kTextBgr) << blended;
    EXPECT_TRUE(plane.GuardsIntact());
  }
}

// Unlike DrawGlyph, this variant also blends the centre's mask, and it writes the mask only when
// writeMask is true. In the "mask kept" row both masks stay at the filled 9. The "max alpha caps"
// row expects both masks to be 100.
TEST_F(GlyphTest, BlendedVariantBlendsBothPassesAndWritesTheMaskOnRequest) {
  const struct {
    const char* name;
    uint8_t level;
    int outlineOn, textAlpha, outlineAlpha, maxAlpha;
    bool writeMask;
    uint8_t maskBefore, neighbourMask, centreMask;
    std::array<uint8_t, 3> neighbour, centre;
  } cases[] = {
      {"partial level", 16, 1, 255, 255, 255, true, 0, 64, 64, {161, 119, 78}, {165, 143, 137}},
      {"full level sets", 64, 1, 255, 255, 255, true, 0, 255, 255, kOutlineBgr, kTextBgr},
      {"outline alpha blends", 64, 1, 255, 200, 255, true, 0, 200, 255, {79, 57, 33}, kTextBgr},
      {"max alpha caps", 64, 1, 255, 255, 100, true, 50, 100, 100, kOutlineBgr, kTextBgr},
      {"text alpha", 16, 1, 128, 255, 255, true, 0, 64, 32, {161, 119, 78}, {182, 146, 118}},
      {"mask kept", 16, 1, 255, 255, 255, false, 9, 9, 9, {161, 119, 78}, {165, 143, 137}},
      {"no outline", 64, 0, 255, 255, 255, true, 0, 0, 255, kBack, kTextBgr},
  };
  for (const auto& c : cases) {
    SetAt(kOneByteUnicode, {{c.level}});
    GuardedPlane plane(3, 3);
    plane.Fill(kBack, c.maskBefore);
    DrawGlyphBlended(Font(c.outlineOn, c.textAlpha, c.outlineAlpha), *plane, kOneByte, 1, 1, kText,
                     kOutline, c.maxAlpha, c.writeMask);
    EXPECT_EQ(plane.MaskAt(0, 0), c.neighbourMask) << c.name;
    EXPECT_EQ(plane.Pixel(0, 0), c.neighbour) << c.name;
    EXPECT_EQ(plane.MaskAt(1, 1), c.centreMask) << c.name;
    EXPECT_EQ(plane.Pixel(1, 1), c.centre) << c.name;
    ClearGlyphCache();
  }
}

// The plane is filled with colour {1, 2, 3} and mask 77, so any pixel outside the glyph's cell, or
// any mask byte, that this variant changed would show.
TEST_F(GlyphTest, OpaqueVariantWritesTheWholeCellAndNothingElse) {
  SetAt(kOneByteUnicode, {{0, 16, 64}, {64, 0, 32}});
  GuardedPlane plane(8, 5);
  plane.Fill({1, 2, 3}, 77);
  DrawGlyphOpaque(Font(), *plane, kOneByte, 1, 1, kText, 0x090909);
  // Level 64 over the 0x090909 background gives {63, 127, 254}, one step below kTextBgr in each
  // channel. Empty cells in the glyph take the background colour itself.
  const std::array<uint8_t, 3> bg = {9, 9, 9}, g16 = {22, 38, 69}, g64 = {63, 127, 254},
                               g32 = {36, 68, 131}, untouched = {1, 2, 3};
  const std::array<std::array<uint8_t, 3>, 6> rows[2] = {
      {untouched, bg, g16, g64, bg, untouched},  // the cell is 4 wide
      {untouched, g64, bg, g32, bg, untouched}};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      // The glyph is two rows tall and is set at y 1, so only rows 1 and 2 are inside the cell.
      const bool inCell = y == 1 || y == 2;
      EXPECT_EQ(plane.Pixel(x, y), inCell ? rows[y - 1][size_t(x)] : untouched) << x << "," << y;
      EXPECT_EQ(plane.MaskAt(x, y), 77);
    }
}

// A GlyphResult compares as x, top, kind, advance and width. The two blank characters report a
// kind and an advance but width 0. An empty text, a NUL, a lone lead byte and a lead byte followed
// by NUL all report an all-zero result. All four calls must leave both buffers identical, guards
// included.
TEST_F(GlyphTest, SpacesAndTheEndDrawNothing) {
  const FontRecord font = Font();
  const struct {
    std::string text;
    GlyphResult expected;
  } cases[] = {
      {"\x81\x40", {5, 0, 2, 24, 0}},
      {" ", {5, 0, 1, 12, 0}},
      {"", {}},
      {std::string(1, '\0'), {}},
      {"\x81", {}},
      {std::string("\x81\0", 2), {}},
  };
  const auto same = [](const GlyphResult& a, const GlyphResult& b) {
    return a.x == b.x && a.top == b.top && a.kind == b.kind && a.advance == b.advance &&
           a.width == b.width;
  };
  for (const auto& c : cases) {
    GuardedPlane plane(30, 30);
    const std::vector<uint8_t> colour = plane.Picture(), mask = plane.MaskPicture();
    EXPECT_TRUE(same(MeasureGlyph(font, c.text, 5), c.expected)) << c.text;
    EXPECT_TRUE(same(DrawGlyph(font, *plane, c.text, 5, 5, kText, kOutline, 255), c.expected));
    EXPECT_TRUE(
        same(DrawGlyphBlended(font, *plane, c.text, 5, 5, kText, kOutline, 255, true), c.expected));
    EXPECT_TRUE(same(DrawGlyphOpaque(font, *plane, c.text, 5, 5, kText, 0), c.expected));
    EXPECT_EQ(plane.Picture(), colour) << c.text;
    EXPECT_EQ(plane.MaskPicture(), mask) << c.text;
  }
}

TEST_F(GlyphTest, MeasureReportsBoxAdvanceAndRoundedWidth) {
  // The fake glyph has its origin at x 2, its top at 15, an advance of 12 and 5 columns. With the
  // pen at 100 it measures at x 102, and its advance plus letter spacing is 13.
  fake_->SetGlyph(kOneByteUnicode, MakeGlyph({{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}, 2, 15, 12));
  const FontRecord font = Font();
  const struct {
    std::string text;
    GlyphResult expected;
  } cases[] = {
      {"A", {102, 15, 1, 13, 10}},             // origin 2 + width 5 rounded to 8
      {"\xA1\xA1", {100, 0, 2, 25, 0}},        // the ideographic space is a blank glyph
      {"\xB0\xA1", {101, 17, 2, 25, 1 + 24}},  // the fake's box: origin (1, 17), 22 wide
  };
  for (const auto& c : cases) {
    const GlyphResult r = MeasureGlyph(font, c.text, 100);
    EXPECT_EQ(r.x, c.expected.x) << c.text;
    EXPECT_EQ(r.top, c.expected.top) << c.text;
    EXPECT_EQ(r.kind, c.expected.kind) << c.text;
    EXPECT_EQ(r.advance, c.expected.advance) << c.text;
    EXPECT_EQ(r.width, c.expected.width) << c.text;
  }
}

// Every variant near every edge: what lands inside equals the same drawing on a larger plane,
// cut out; nothing lands outside.
TEST_F(GlyphTest, EveryWriteIsClippedToThePlane) {
  SetAt(kOneByteUnicode,
        {{64, 16, 0, 64, 32}, {8, 64, 64, 64, 0}, {0, 32, 64, 16, 64}, {64, 0, 0, 48, 64}});
  const FontRecord font = Font();
  // kPad of 12 is larger than any negative place below (at least -6) and leaves room past kW and
  // kH. So the same drawing on the large plane always lands fully inside, and serves as the
  // reference picture.
  constexpr int kW = 10, kH = 8, kPad = 12;
  using Draw = void (*)(const FontRecord&, Plane&, int, int);
  const struct {
    const char* name;
    Draw draw;
  } variants[] = {
      {"DrawGlyph", [](const FontRecord& f, Plane& p, int x,
                       int y) { DrawGlyph(f, p, kOneByte, x, y, kText, kOutline, 255); }},
      {"DrawGlyph fading", [](const FontRecord& f, Plane& p, int x,
                              int y) { DrawGlyph(f, p, kOneByte, x, y, kText, kOutline, 180); }},
      {"DrawGlyphBlended",
       [](const FontRecord& f, Plane& p, int x, int y) {
         DrawGlyphBlended(f, p, kOneByte, x, y, kText, kOutline, 200, true);
       }},
      {"DrawGlyphOpaque", [](const FontRecord& f, Plane& p, int x,
                             int y) { DrawGlyphOpaque(f, p, kOneByte, x, y, kText, 0x010203); }},
  };
  // These places cover each edge and corner, positions wholly off the plane at (-6, -5) and (kW,
  // kH), and a partial overlap at the left.
  const std::pair<int, int> places[] = {{-3, -3},    {-3, 3},     {3, -3},
                                        {kW - 2, 3}, {3, kH - 1}, {kW - 2, kH - 1},
                                        {-6, -5},    {kW, kH},    {-1, kH - 3}};
  for (const auto& v : variants)
    for (const auto& [x, y] : places) {
      // The small plane may only equal the cut-out of the large one if clipping neither drops
      // pixels that lie inside nor shifts them.
      GuardedPlane small(kW, kH), large(kW + 2 * kPad, kH + 2 * kPad);
      v.draw(font, *small, x, y);
      v.draw(font, *large, x + kPad, y + kPad);
      EXPECT_TRUE(small.GuardsIntact()) << v.name << " at " << x << "," << y;
      for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
          ASSERT_EQ(small.Pixel(px, py), large.Pixel(px + kPad, py + kPad))
              << v.name << " at " << x << "," << y << ", pixel " << px << "," << py;
          ASSERT_EQ(small.MaskAt(px, py), large.MaskAt(px + kPad, py + kPad))
              << v.name << " at " << x << "," << y << ", pixel " << px << "," << py;
        }
    }
}

// Glyph bitmaps are as large as their font makes them: no shared buffer of fixed size.
TEST_F(GlyphTest, LargeGlyphsAreDrawnWhole) {
  // 150 times 120 levels is 18,000 bytes. The plane is 2 wider and 2 taller so that every corner
  // of the glyph can be read, and (kW+1, kH+1) lies beyond it.
  constexpr int kW = 150, kH = 120;  // 18,000 bytes of levels
  fake_->SetGlyph(
      kOneByteUnicode,
      MakeGlyph(std::vector<std::vector<uint8_t>>(kH, std::vector<uint8_t>(kW, 64)), 0, 18, 12));
  GuardedPlane plane(kW + 2, kH + 2);
  // Font(0) turns the outline off, so the pixel past the bottom-right corner must keep the
  // background.
  DrawGlyph(Font(0), *plane, kOneByte, 1, 1, kText, kOutline, 255);
  for (const auto& [x, y] : {std::pair{1, 1}, {kW, 1}, {1, kH}, {kW, kH}})
    EXPECT_EQ(plane.Pixel(x, y), kTextBgr) << x << "," << y;
  EXPECT_EQ(plane.Pixel(kW + 1, kH + 1), kBack);
}

TEST_F(GlyphTest, SuspendedDrawingWritesNothing) {
  SetAt(kOneByteUnicode, {{64}});
  const FontRecord font = Font();
  GuardedPlane plane(3, 3);
  const std::vector<uint8_t> colour = plane.Picture();
  // drawingSuspended is global graphics state. It is set back to 0 right after the three calls,
  // before any expectation is checked.
  graphics::Graphics().drawingSuspended = 1;
  const GlyphResult r = DrawGlyph(font, *plane, kOneByte, 1, 1, kText, kOutline, 255);
  DrawGlyphBlended(font, *plane, kOneByte, 1, 1, kText, kOutline, 255, true);
  DrawGlyphOpaque(font, *plane, kOneByte, 1, 1, kText, 0);
  graphics::Graphics().drawingSuspended = 0;
  // While drawing is suspended, the result is still computed (kind 1 for a one-byte character),
  // but no pixel changes.
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(plane.Picture(), colour);
}

TEST_F(GlyphTest, GlyphsAreFetchedOncePerFaceAndCode) {
  // a and b are two separate faces built from the same parameters. Each gets its own cache
  // entries.
  const FontRecord a = Font(), b = Font();
  GuardedPlane plane(40, 40);
  const int before = fake_->BitmapCalls();
  MeasureGlyph(a, "\xB0\xA1", 0);
  DrawGlyph(a, *plane, "\xB0\xA1", 0, 0, kText, kOutline, 255);
  DrawGlyphOpaque(a, *plane, "\xB0\xA1", 0, 0, kText, 0);
  // Measuring and both draws of the same face and code share one fetch. Face b with the same code,
  // and face a with a new code, add one fetch each, for a total of three.
  EXPECT_EQ(fake_->BitmapCalls(), before + 1);
  MeasureGlyph(b, "\xB0\xA1", 0);
  MeasureGlyph(a, "\xB0\xA2", 0);
  EXPECT_EQ(fake_->BitmapCalls(), before + 3);
}

// A closed face's id may come back for another face: none of its glyphs may show.
TEST_F(GlyphTest, ClosedFacesLeaveNoGlyphsBehind) {
  SetAt(kOneByteUnicode, {{64}});
  GuardedPlane first(3, 3), second(3, 3);
  FontRecord before = Font();
  DrawGlyph(before, *first, kOneByte, 1, 1, kText, kOutline, 255);
  // Freeing the face releases its handle, and the next Font() is asserted to get the same handle
  // back. The new face's level 16 must then be drawn, not the cached 64.
  const int id = before.fontHandle;
  FreeFontRecord(before);
  SetAt(kOneByteUnicode, {{16}});
  const FontRecord after = Font();
  ASSERT_EQ(after.fontHandle, id);
  DrawGlyph(after, *second, kOneByte, 1, 1, kText, kOutline, 255);
  EXPECT_EQ(first.Pixel(1, 1), kTextBgr);
  EXPECT_EQ(second.Pixel(1, 1), (std::array<uint8_t, 3>{165, 143, 137}));
}

// Another source may hand out the same ids for other faces: nothing of the first may show.
TEST_F(GlyphTest, AnotherSourceStartsFromAnEmptyCache) {
  SetAt(kOneByteUnicode, {{64}});
  GuardedPlane first(3, 3), second(3, 3);
  const FontRecord before = Font();
  DrawGlyph(before, *first, kOneByte, 1, 1, kText, kOutline, 255);
  FakeGlyphs other;
  other.SetGlyph(kOneByteUnicode, MakeGlyph({{16}}, 0, 18, 12));
  // The second source hands out the same handle again. The fake is restored before the
  // expectations, so the fixture's teardown sees its own source.
  SetGlyphSource(&other);
  const FontRecord after = Font();
  EXPECT_EQ(after.fontHandle, before.fontHandle);
  DrawGlyph(after, *second, kOneByte, 1, 1, kText, kOutline, 255);
  SetGlyphSource(&*fake_);
  EXPECT_EQ(first.Pixel(1, 1), kTextBgr);
  EXPECT_EQ(second.Pixel(1, 1), (std::array<uint8_t, 3>{165, 143, 137}));
}

}  // namespace
}  // namespace nivar::text
