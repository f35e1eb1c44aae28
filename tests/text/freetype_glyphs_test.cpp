// The FreeType source on the installed Chinese fonts: properties of faces and bitmaps, not
// pixels, since they depend on the font files.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "graphics/plane.h"
#include "text/cp936.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/glyph_cache.h"
#include "text/glyph_source.h"

namespace nivar::text {
namespace {

constexpr char32_t kAh = 0x554A;  // GBK 0xB0 0xA1

// A result of 0 means the source refused the request.
int Open(std::string_view face, int cell, int weight = 500, bool italic = false) {
  return Glyphs().OpenFace({std::string(face), cell, weight, italic});
}

GlyphImage Render(int face, char32_t unicode) {
  // EXPECT rather than ASSERT, so a failed render returns an empty image and the test goes on.
  GlyphImage g;
  EXPECT_TRUE(Glyphs().Glyph(face, unicode, true, &g));
  return g;
}

int Ink(const GlyphImage& g) {
  // Total coverage, used to compare how much one glyph darkens against another.
  return std::accumulate(g.levels.begin(), g.levels.end(), 0);
}

TEST(FreeTypeGlyphsTest, BitmapsHave65LevelsInRowsOfWholeWords) {
  for (int cell : {10, 21, 24, 32, 128}) {
    const int face = Open(kFaceHei, cell);
    ASSERT_GT(face, 0) << cell;
    for (char32_t u : {char32_t(U'A'), kAh}) {
      const GlyphImage g = Render(face, u);
      EXPECT_GT(g.width, 0) << cell;
      EXPECT_GT(g.height, 0) << cell;
      EXPECT_EQ(g.stride % 4, 0);
      EXPECT_GE(g.stride, g.width);
      ASSERT_EQ(g.levels.size(), size_t(g.stride) * size_t(g.height));
      const uint8_t top = *std::max_element(g.levels.begin(), g.levels.end());
      // Levels run from 0 to 64, so 64 is full coverage.
      EXPECT_LE(top, 64);
      // Solid strokes reach full coverage once they are two pixels wide.
      if (cell >= 21) {
        EXPECT_EQ(top, 64) << cell;
      }
      // Padding columns between width and stride must stay 0.
      for (int j = 0; j < g.height; ++j)
        for (int i = g.width; i < g.stride; ++i) EXPECT_EQ(g.levels[size_t(j * g.stride + i)], 0);
    }
    Glyphs().CloseFace(face);
  }
}

TEST(FreeTypeGlyphsTest, CellsSplitIntoAscentAndDescent) {
  // Cell 1 still needs ascent above descent, which leaves ascent 1 and descent 0.
  for (int cell : {1, 10, 21, 24, 33, 1024}) {
    for (std::string_view name : {kFaceHei, kFaceSong}) {
      const int face = Open(name, cell);
      ASSERT_GT(face, 0);
      const FaceMetrics m = Glyphs().Metrics(face);
      EXPECT_EQ(m.ascent + m.descent, cell);
      EXPECT_GT(m.ascent, m.descent) << cell;
      EXPECT_FALSE(m.used.empty());
      Glyphs().CloseFace(face);
    }
  }
  const int hei = Open(kFaceHei, 24);
  // The family the Hei name resolves to depends on the fonts installed on the machine.
  EXPECT_EQ(Glyphs().Metrics(hei).used, "WenQuanYi Zen Hei Mono");
  Glyphs().CloseFace(hei);
}

TEST(FreeTypeGlyphsTest, AdvancesAreHalfAndWholeCells) {
  const struct {
    std::string_view face;
    int cell, weight;
    int narrow, wide;
  } cases[] = {
      {kFaceHei, 24, 500, 12, 24}, {kFaceHei, 21, 500, 10, 21},  {kFaceSong, 24, 500, 12, 24},
      {kFaceHei, 10, 500, 5, 10},  {kFaceSong, 24, 800, 13, 25},  // simulated bold: one more
  };
  for (const auto& c : cases) {
    const int face = Open(c.face, c.cell, c.weight);
    ASSERT_GT(face, 0);
    GlyphImage g;
    ASSERT_TRUE(Glyphs().Glyph(face, U'A', false, &g));
    EXPECT_EQ(g.advance, c.narrow) << c.cell;
    // A metrics-only request still fills the advance but leaves the levels empty.
    EXPECT_TRUE(g.levels.empty()) << "metrics only";
    ASSERT_TRUE(Glyphs().Glyph(face, CodeToUnicode(0x82A0), false, &g));
    EXPECT_EQ(g.advance, c.wide) << c.cell;
    ASSERT_TRUE(Glyphs().Glyph(face, CodeToUnicode(0xA1A1), true, &g));
    EXPECT_EQ(g.width, 0) << "the ideographic space is blank";
    EXPECT_EQ(g.advance, c.wide);
    Glyphs().CloseFace(face);
  }
}

TEST(FreeTypeGlyphsTest, BoldThickensAndItalicLeans) {
  const int regular = Open(kFaceHei, 48), bold = Open(kFaceHei, 48, 800),
            italic = Open(kFaceHei, 48, 500, true);
  const GlyphImage r = Render(regular, U'|'), b = Render(bold, U'|'), i = Render(italic, U'|');
  // Integer arithmetic: with 1000 units of regular ink, bold needs more than 1100.
  EXPECT_GT(Ink(b), Ink(r) * 11 / 10);
  // The top row of a sheared stroke starts further right than its bottom row.
  const auto firstInk = [](const GlyphImage& g, int row) {
    for (int x = 0; x < g.width; ++x)
      if (g.levels[size_t(row * g.stride + x)] != 0) return x;
    return g.width;
  };
  // Italic must shift more than 4 pixels over the glyph's height, while regular may differ by at
  // most 1.
  EXPECT_GT(firstInk(i, 0) - firstInk(i, i.height - 1), 4);
  EXPECT_LE(std::abs(firstInk(r, 0) - firstInk(r, r.height - 1)), 1);
  for (int face : {regular, bold, italic}) Glyphs().CloseFace(face);
}

TEST(FreeTypeGlyphsTest, UnknownNamesFallBackToAChineseFace) {
  const int face = Open("No Such Face At All", 24);
  ASSERT_GT(face, 0);
  EXPECT_GT(Ink(Render(face, kAh)), 0);
  Glyphs().CloseFace(face);
}

TEST(FreeTypeGlyphsTest, UnusableRequestsAndIdsAreRefused) {
  EXPECT_EQ(Open(kFaceHei, 0), 0);
  EXPECT_EQ(Open(kFaceHei, -3), 0);
  GlyphImage g;
  EXPECT_FALSE(Glyphs().Glyph(987654, U'A', true, &g));
  const int face = Open(kFaceHei, 24);
  Glyphs().CloseFace(face);
  EXPECT_FALSE(Glyphs().Glyph(face, U'A', true, &g));
  Glyphs().CloseFace(face);  // again: ignored
  // A closed id has zeroed metrics, so its ascent is 0.
  EXPECT_EQ(Glyphs().Metrics(face).ascent, 0);
}

TEST(FreeTypeGlyphsTest, TheFaceUsedIsLoggedOncePerName) {
  ::testing::internal::CaptureStderr();
  const int a = Open("Logged Face", 24), b = Open("Logged Face", 12, 800),
            c = Open("Other Logged Face", 24);
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string line = "font Logged Face -> ";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // "font Other Logged Face -> " does not contain "font Logged Face -> ", so a second hit could
  // only come from opening "Logged Face" again at another size and weight.
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
  // The logged line carries the family name Metrics reports, followed by " (/" where a file path
  // starts.
  EXPECT_NE(log.find(Glyphs().Metrics(a).used + " (/"), std::string::npos) << log;
  EXPECT_NE(log.find("font Other Logged Face -> "), std::string::npos) << log;
  for (int face : {a, b, c}) Glyphs().CloseFace(face);
}

TEST(FreeTypeGlyphsTest, BuiltInFontsMeasureInWholeCells) {
  const FontRecord f = CreateFontRecord({});
  ASSERT_GT(f.fontHandle, 0);
  // Default parameters give a 24-pixel cell; "A" takes half of it and the two-byte character the
  // whole.
  EXPECT_EQ(f.ascent + f.descent, 24);
  EXPECT_EQ(f.advance, 24);
  EXPECT_EQ(f.grayGlyphs, 1);
  const GlyphResult a = MeasureGlyph(f, "A", 0), ah = MeasureGlyph(f, "\xB0\xA1", 0);
  EXPECT_EQ(a.advance, 12);
  EXPECT_EQ(ah.advance, 24);
  EXPECT_GT(ah.width, 0);
  // The ink starts inside the ascent: top is above 0 and at most the ascent.
  EXPECT_GT(ah.top, 0);
  EXPECT_LE(ah.top, f.ascent);
}

// Planes drawn by two threads at once, starting from an empty cache so they race to fill it,
// hold the same bytes as the plane one thread drew alone.
TEST(FreeTypeGlyphsTest, TwoThreadsDrawTheSameBytesAsOne) {
  FontParams boldSong;
  boldSong.face = kFaceSong;
  boldSong.weight = 800;
  const FontRecord fonts[] = {CreateFontRecord({}), CreateFontRecord(boldSong)};
  std::string text;
  // 400 two-byte characters with lead bytes 0xB0 to 0xB4 (i / 80) and second bytes 0xA1 to 0xF0 (i
  // % 80), followed by ASCII text.
  for (int i = 0; i < 400; ++i) {
    text.push_back(char(0xB0 + i / 80));
    text.push_back(char(0xA1 + i % 80));
  }
  text += "Glyphs, 0123456789";
  const auto draw = [&](graphics::Plane& plane) {
    int x = 0, y = 0;
    for (size_t i = 0; i < text.size();) {
      const std::string_view rest = std::string_view(text).substr(i);
      const int bytes = CharacterBytes(rest);
      // The font is picked by byte offset, so glyphs of both records pass through the one cache.
      const GlyphResult r = DrawGlyph(fonts[i % 2], plane, rest, x, y, 0xFFEEDD, 0x102030, 255);
      x += r.advance;
      // Lines wrap once the pen passes x 600 and step down 25 pixels.
      if (x > 600) x = 0, y += 25;
      i += size_t(bytes);
    }
  };
  graphics::Plane alone, first, second;
  for (graphics::Plane* p : {&alone, &first, &second})
    ASSERT_TRUE(graphics::CreatePlane(*p, 640, 480));
  draw(alone);
  for (int round = 0; round < 3; ++round) {
    // The cache is emptied each round so both threads race to fill it again.
    ClearGlyphCache();
    for (graphics::Plane* p : {&first, &second}) {
      // Planes are cleared so each round compares only what that round drew.
      std::fill_n(p->colorBits, p->colorCapacity, 0);
      std::fill_n(p->maskBits, p->maskCapacity, 0);
    }
    std::thread a([&] { draw(first); }), b([&] { draw(second); });
    a.join();
    b.join();
    for (graphics::Plane* p : {&first, &second}) {
      // alone was drawn by one thread with no race, so any race that changes a glyph shows as a
      // byte difference here.
      ASSERT_TRUE(std::equal(alone.colorBits, alone.colorBits + alone.colorCapacity, p->colorBits));
      ASSERT_TRUE(std::equal(alone.maskBits, alone.maskBits + alone.maskCapacity, p->maskBits));
    }
  }
  for (graphics::Plane* p : {&alone, &first, &second}) graphics::FreePlane(*p);
}

}  // namespace
}  // namespace nivar::text
