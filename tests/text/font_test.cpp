/*
 * Checks the font table and font records against the fake glyph source the TextFixture installs,
 * reading results through Text() and Messages(). Most tests call FillFontTable, StartFonts or
 * CreateFontRecord, then look both at the records and at the fake's log of requests and open
 * faces. Letter turns each table entry into one character, so a whole table compares as a string
 * padded to its capacity.
 */
#include "text/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "support/temp_dir.h"
#include "text/glyph.h"
#include "text/text_fixture.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

using testing::TextFixture;

class FontTest : public TextFixture {};

// One letter a table entry: '.' empty, 'H' 18 pt "黑体" (line 24, spacing 1, gap 1), 'B' 18 pt
// bold "宋体" (24, 1, 1), 'h' 16 pt "黑体" (21), 'r' the 8 pt ruby "黑体" (12), 's' 8 pt bold
// "宋体" (12).
char Letter(const FontRecord& f) {
  const std::string_view face(f.face);
  // Size 0 marks an empty slot whatever the other fields hold.
  if (f.size == 0) return '.';
  if (f.size == 18 && f.weight == 500 && face == kFaceHei && f.lineHeight == 24 &&
      f.letterSpacing == 1 && f.lineGap == 1)
    return 'H';
  if (f.size == 18 && f.weight == 800 && face == kFaceSong && f.lineHeight == 24 &&
      f.letterSpacing == 1 && f.lineGap == 1)
    return 'B';
  if (f.size == 16 && f.weight == 500 && face == kFaceHei && f.lineHeight == 21 &&
      f.letterSpacing == 0 && f.lineGap == 0)
    return 'h';
  if (f.size == 8 && f.weight == 500 && face == kFaceHei && f.lineHeight == 12 &&
      f.letterSpacing == 0 && f.lineGap == 0)
    return 'r';
  if (f.size == 8 && f.weight == 800 && face == kFaceSong && f.lineHeight == 12 &&
      f.letterSpacing == 0 && f.lineGap == 0)
    return 's';
  // A record matching none of the five shows as '?', so a wrong field shows up in the compared
  // string.
  return '?';
}

std::string TableLetters() {
  std::string letters;
  for (const FontRecord& f : Text().fonts) letters.push_back(Letter(f));
  return letters;
}

std::string Padded(std::string used) {
  used.resize(kFontTableCapacity, '.');
  return used;
}

TEST_F(FontTest, TableFollowsTheSixStepsForEveryMaxFont) {
  // At MaxFont 100 the used part is 3 + 47 + 3 + 47 + 3 = 103 letters, and at 20 it is 3 + 7 + 3 +
  // 7 + 3 = 23, MaxFont plus 3 in both.
  const std::string hundred = "..." + std::string(47, 'H') + "rHh" + std::string(47, 'B') + "sBh";
  const struct {
    int32_t maxFont;
    std::string letters;
  } cases[] = {
      {0, "s.h"}, {1, "rshh"}, {7, "...rHhBsBh"}, {20, "...HHHHHHHrHhBBBBBBBsBh"}, {100, hundred},
  };
  for (const auto& c : cases) {
    FillFontTable(c.maxFont);
    EXPECT_EQ(Text().maxFont, c.maxFont);
    EXPECT_EQ(TableLetters(), Padded(c.letters)) << "MaxFont " << c.maxFont;
    for (const FontRecord& f : Text().fonts) {
      if (f.size == 0) continue;
      EXPECT_GT(f.fontHandle, 0);
      EXPECT_EQ(f.textAlpha, 255);
      EXPECT_EQ(f.outlineOn, 1);
      EXPECT_EQ(f.outlineAlpha, 255);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, RefillingTheTableClosesEveryFaceItReplaces) {
  FillFontTable(20);
  FillFontTable(7);
  std::set<int> live;
  for (const FontRecord& f : Text().fonts)
    if (f.fontHandle != 0) live.insert(f.fontHandle);
  // After the 20 table is replaced by the 7 one, the open faces must be exactly the handles still
  // in the table, so every face used only by the old table has been closed.
  EXPECT_EQ(fake_->OpenFaces(), live);
}

TEST_F(FontTest, FontNumbersAddressTheTableInUse) {
  FillFontTable(20);
  // Number n is entry n + 3, so with MaxFont 20 the numbers run from -3 (entry 0) to 19 (entry
  // 22), and -4 and 20 fall outside.
  EXPECT_EQ(FontByNumber(0), &Text().fonts[3]);
  EXPECT_EQ(FontByNumber(-3), &Text().fonts[0]);
  EXPECT_EQ(FontByNumber(19), &Text().fonts[22]);
  // Number 7 is entry 10, the 'r' after the seven H entries, so its size is 8.
  EXPECT_EQ(FontByNumber(7)->size, 8);
  for (int outside : {-4, 20, 100, INT32_MIN, INT32_MAX}) EXPECT_EQ(FontByNumber(outside), nullptr);
}

TEST_F(FontTest, StartReadsCharStateAndClampsMaxFont) {
  const struct {
    const char* ini;
    int32_t maxFont;
    int32_t charWait[kCharWaitCount];
    bool reported;
  } cases[] = {
      {"", 20, {7, 7, 3, 5, 3, 3}, false},
      {"[CharState]\r\nMaxFont=7\r\nCHARWAIT-0=1\r\nCHARWAIT-5=9\r\n",
       7,
       {1, 7, 3, 5, 3, 9},
       false},
      {"[CharState]\r\nMaxFont=100\r\n", 100, {7, 7, 3, 5, 3, 3}, false},
      {"[CharState]\r\nMaxFont=500\r\n", 100, {7, 7, 3, 5, 3, 3}, true},
      {"[CharState]\r\nMaxFont=-4\r\n", 0, {7, 7, 3, 5, 3, 3}, true},
  };
  for (const auto& c : cases) {
    nivar::testing::WriteFile(dir_ / "NIVAR.INI", c.ini);
    // Messages accumulate across cases, so each case counts from the total before its StartFonts.
    const size_t before = Messages().size();
    StartFonts();
    EXPECT_EQ(Text().maxFont, c.maxFont) << c.ini;
    for (int i = 0; i < kCharWaitCount; ++i) EXPECT_EQ(Text().charWait[i], c.charWait[i]) << i;
    EXPECT_EQ(Messages().size(), before + (c.reported ? 1 : 0)) << c.ini;
    // Expecting 100 - MaxFont dots from index MaxFont + 3 holds only with a capacity of 103; for
    // MaxFont 7 that is 93 empty entries from index 10.
    EXPECT_EQ(TableLetters().substr(size_t(c.maxFont) + 3), std::string(100 - c.maxFont, '.'));
  }
}

TEST_F(FontTest, RecordHoldsTheCellMetricsOfItsSize) {
  const struct {
    int32_t size, cell, wide;
  } cases[] = {{18, 24, 21}, {16, 21, 19}, {8, 10, 9}, {15, 20, 18}, {1, 1, 1}, {5, 6, 6}};
  for (const auto& c : cases) {
    FontParams p;
    p.size = c.size;
    p.weight = 800;
    p.italic = 1;
    const FontRecord f = CreateFontRecord(p);
    // The request the fake saw gives the cell in pixels: size 18 asks for 24, size 1 for 1.
    const FaceRequest request = fake_->Requests().back();
    EXPECT_EQ(request.pixelHeight, c.cell) << c.size;
    EXPECT_EQ(request.weight, 800);
    EXPECT_TRUE(request.italic);
    EXPECT_EQ(request.face, kFaceHei);
    EXPECT_EQ(f.ascent + f.descent, c.cell);
    EXPECT_EQ(f.ascent, c.cell - c.cell / 4);
    EXPECT_EQ(f.advance, c.cell) << "the full-width test character's advance";
    EXPECT_EQ(f.wideSize, c.wide) << c.size;
    EXPECT_EQ(f.grayGlyphs, 1);
    EXPECT_EQ(f.scale, 1.0);
    EXPECT_EQ(f.drawingPlane[0], 200);
    EXPECT_EQ(f.drawingPlane[1], 200);
    int32_t metricsHeight = 0;
    // The first four bytes of textMetrics hold the cell height; memcpy reads them without assuming
    // alignment.
    std::memcpy(&metricsHeight, f.textMetrics, sizeof metricsHeight);
    EXPECT_EQ(metricsHeight, c.cell);
  }
}

TEST_F(FontTest, FontsThatCannotBeMadeHaveNoFaceAndSayWhy) {
  fake_->RefuseFace("Nowhere");
  FontParams p;
  const struct {
    int32_t size;
    std::string_view face;
    size_t messages;  // in total after this case
  } cases[] = {
      {0, kFaceHei, 1},         {-5, kFaceHei, 2},  {kMaxFontSize + 1, kFaceHei, 3},
      {INT32_MIN, kFaceHei, 4}, {18, "Nowhere", 5}, {24, "Nowhere", 5},  // one report per face
  };
  for (const auto& c : cases) {
    p.size = c.size;
    p.face = c.face;
    const FontRecord f = CreateFontRecord(p);
    EXPECT_EQ(f.fontHandle, 0) << c.size;
    EXPECT_EQ(f.size, c.size);
    EXPECT_EQ(Messages().size(), c.messages) << c.size;
    const GlyphResult r = MeasureGlyph(f, "\xB0\xA1", 10);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.width, 0);
  }
  p.size = kMaxFontSize;
  p.face = kFaceHei;
  // kMaxFontSize itself is accepted, so the limit is inclusive.
  EXPECT_GT(CreateFontRecord(p).fontHandle, 0);
}

TEST_F(FontTest, FaceNamesAreCutToTheField) {
  FontParams p;
  const std::string longName(150, 'x');
  p.face = longName;
  FontRecord f = CreateFontRecord(p);
  // The name is cut to kFaceNameSize - 1 characters, and the fake receives the cut name too.
  EXPECT_EQ(std::string(f.face), std::string(kFaceNameSize - 1, 'x'));
  EXPECT_EQ(fake_->Requests().back().face, std::string(kFaceNameSize - 1, 'x'));
  const std::string withNul("ab\0cd", 5);
  p.face = withNul;
  f = CreateFontRecord(p);
  EXPECT_EQ(std::string(f.face), "ab");
}

TEST_F(FontTest, RecreateAndFreeReleaseTheFaceOnce) {
  FontRecord first = CreateFontRecord({});
  FontParams bigger;
  bigger.size = 24;
  const FontRecord second = RecreateFont(first, bigger);
  EXPECT_NE(second.fontHandle, first.fontHandle);
  EXPECT_EQ(fake_->OpenFaces(), std::set<int>{second.fontHandle});
  EXPECT_EQ(second.size, 24);
  // Size 24 gives a 32-pixel cell.
  EXPECT_EQ(second.ascent + second.descent, 32);

  FontRecord copy = second;
  FreeFontRecord(copy);
  EXPECT_EQ(copy.fontHandle, 0);
  EXPECT_TRUE(fake_->OpenFaces().empty());
  const FontRecord third = CreateFontRecord({});
  // The fake reuses the lowest free id, so third may hold the id copy once had; because
  // FreeFontRecord set copy's handle to 0, this second free cannot close third's face.
  FreeFontRecord(copy);  // freed twice: nothing more to close
  EXPECT_EQ(fake_->OpenFaces(), std::set<int>{third.fontHandle});
}

TEST_F(FontTest, RestoredRecordsWithStaleIdsDrawNothing) {
  FontRecord f = CreateFontRecord({});
  // 9999 is not an open id in the fake, so every glyph lookup on it fails.
  f.fontHandle = 9999;  // as read back from a save
  nivar::graphics::Plane plane;
  ASSERT_TRUE(nivar::graphics::CreatePlane(plane, 40, 40));
  const GlyphResult r = DrawGlyph(f, plane, "A", 0, 0, 0xFFFFFF, 0, 255);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.width, 0);
  for (size_t i = 0; i < plane.maskCapacity; ++i) ASSERT_EQ(plane.maskBits[i], 0);
  nivar::graphics::FreePlane(plane);
}

}  // namespace
}  // namespace nivar::text
