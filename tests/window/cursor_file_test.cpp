/*
 * Checks the parser that turns .cur and .ani bytes into CursorImage frames of top-down RGBA with
 * hotspots, plus step order and step times for animations. Files are built in memory by
 * MakeCurFile and MakeAniFile from specs, then parsed whole, damaged or cut short at known byte
 * offsets. The last test loads from a temporary folder through LoadCursorFile. A refused file must
 * leave a non-empty error and no frames.
 */
#include "platform/cursor_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/cursor_writer.h"
#include "support/temp_dir.h"

namespace nivar::platform {
namespace {

using testing::AniSpec;
using testing::CurSpec;
using testing::MakeAniFile;
using testing::MakeCurFile;

bool Parse(const std::string& bytes, CursorImage* image, std::string* error) {
  return ParseCursorFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image,
                         error);
}

// RGBA of pixel (x, y) from the top.
std::array<uint8_t, 4> Pixel(const CursorFrame& f, int x, int y) {
  // Rows are width pixels of 4 bytes each, so (x, y) starts at (y × width + x) × 4.
  const uint8_t* p = f.rgba.data() + (size_t(y) * size_t(f.width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Every pixel different, alpha varying: 0xAARRGGBB.
CurSpec Truecolour(int w, int h, int hotX, int hotY) {
  CurSpec c;
  c.width = w;
  c.height = h;
  c.hotX = hotX;
  c.hotY = hotY;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Alpha is 8x + 1, always odd, so no pixel is fully transparent and every column differs;
      // for the 32 × 32 size used, each channel stays within a byte.
      const uint32_t a = uint32_t(x * 8 + 1) & 0xFF, r = uint32_t(y * 7), g = uint32_t(x * 5),
                     b = uint32_t(x ^ y);
      c.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
    }
  }
  return c;
}

TEST(CursorFileTest, StaticCursorKeepsHotspotAndEveryPixel) {
  const CurSpec recipe = Truecolour(32, 32, 5, 7);
  CursorImage image;
  std::string error;
  ASSERT_TRUE(Parse(MakeCurFile(recipe), &image, &error)) << error;
  ASSERT_EQ(image.frames.size(), 1u);
  EXPECT_FALSE(image.animated());
  const CursorFrame& f = image.frames[0];
  EXPECT_EQ(f.width, 32);
  EXPECT_EQ(f.height, 32);
  EXPECT_EQ(f.hotX, 5);
  EXPECT_EQ(f.hotY, 7);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t v = recipe.pixels[size_t(y) * 32 + size_t(x)];
      // The spec is 0xAARRGGBB and frames are RGBA, so the bytes come out red, green, blue, then
      // alpha.
      const std::array<uint8_t, 4> want = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v),
                                           uint8_t(v >> 24)};
      // ASSERT stops at the first wrong pixel instead of reporting up to 1024.
      ASSERT_EQ(Pixel(f, x, y), want) << x << "," << y;
    }
  }
}

TEST(CursorFileTest, MaskDecidesTransparencyWithoutAlpha) {
  // Pixel values by column: black, red, black, red; mask by column: 0, 0, 1, 1.
  // Expected: opaque black, opaque red, transparent, black (the inverting case, kept visible).
  struct Case {
    const char* name;
    int bits;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> rowValues;
  } cases[] = {
      {"32-bit without alpha", 32, {}, {0x000000, 0xFF0000, 0x000000, 0xFF0000}},
      {"24-bit", 24, {}, {0x000000, 0xFF0000, 0x000000, 0xFF0000}},
      {"8-bit", 8, {0x000000, 0xFF0000}, {0, 1, 0, 1}},
      {"4-bit", 4, {0x000000, 0xFF0000}, {0, 1, 0, 1}},
      {"1-bit", 1, {0x000000, 0xFF0000}, {0, 1, 0, 1}},
  };
  const std::array<uint8_t, 4> want[4] = {
      {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 255}};
  for (const Case& c : cases) {
    CurSpec recipe;
    recipe.width = 4;
    recipe.height = 3;
    recipe.bits = c.bits;
    recipe.palette = c.palette;
    // For paletted depths the row values are palette indices, 0 for black and 1 for red, so every
    // depth describes the same picture.
    for (int y = 0; y < 3; ++y) {
      recipe.pixels.insert(recipe.pixels.end(), c.rowValues.begin(), c.rowValues.end());
      recipe.andMask.insert(recipe.andMask.end(), {0, 0, 1, 1});
    }
    CursorImage image;
    std::string error;
    ASSERT_TRUE(Parse(MakeCurFile(recipe), &image, &error)) << c.name << ": " << error;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(image.frames[0], x, y), want[x]) << c.name;
    }
  }
}

// Rates are in jiffies of 1/60 s, so 6, 12 and 30 give 100, 200 and 500 ms. Without rates, each
// step takes the header's jiffies (3 gives 50 ms). A short rate list falls back to the header for
// later steps (12 gives 200). A zero rate still gives 16 ms, one jiffy truncated. Without a
// sequence the frames play in order. A declared count of 0xFFFFFFFF still yields the two real
// frames.
TEST(CursorFileTest, AnimationTimingFollowsRatesAndSequence) {
  CurSpec first = Truecolour(16, 16, 1, 2);
  CurSpec second = Truecolour(16, 16, 3, 4);
  // The second frame is all opaque green, so pixel (9, 9) tells the frames apart.
  second.pixels.assign(second.pixels.size(), 0xFF00FF00u);
  struct Case {
    const char* name;
    std::vector<uint32_t> rates, sequence;
    uint32_t jiffies, declaredFrames;
    std::vector<uint32_t> wantSequence, wantMs;
  } cases[] = {
      {"rates and sequence", {6, 12, 30}, {0, 1, 0}, 10, 0, {0, 1, 0}, {100, 200, 500}},
      {"default rate", {}, {}, 3, 0, {0, 1}, {50, 50}},
      {"rates shorter than the steps", {6}, {1, 0}, 12, 0, {1, 0}, {100, 200}},
      {"zero rate still pauses", {0, 0}, {}, 0, 0, {0, 1}, {16, 16}},
      {"header claims countless frames", {}, {}, 6, 0xFFFFFFFFu, {0, 1}, {100, 100}},
  };
  for (const Case& c : cases) {
    AniSpec ani;
    ani.frames = {MakeCurFile(first), MakeCurFile(second)};
    ani.rates = c.rates;
    ani.sequence = c.sequence;
    ani.jiffies = c.jiffies;
    ani.declaredFrames = c.declaredFrames;
    CursorImage image;
    std::string error;
    ASSERT_TRUE(Parse(MakeAniFile(ani), &image, &error)) << c.name << ": " << error;
    ASSERT_EQ(image.frames.size(), 2u) << c.name;
    EXPECT_TRUE(image.animated()) << c.name;
    EXPECT_EQ(image.sequence, c.wantSequence) << c.name;
    EXPECT_EQ(image.stepMs, c.wantMs) << c.name;
    EXPECT_EQ(image.frames[0].hotX, 1);
    EXPECT_EQ(image.frames[1].hotY, 4);
    EXPECT_EQ(Pixel(image.frames[1], 9, 9), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  }
}

// Writes v little-endian at byte at, as the cursor formats store numbers; SetU16 below does the
// same with two bytes.
void SetU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = static_cast<char>(v >> (8 * i));
}
void SetU16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Each case changes one field of a valid file. In the .cur these are the image count at 4, hotspot
// x at 10, image size at 14 and offset at 18, then the DIB width, height, bit count, compression,
// header size and colours used at 22 plus 4, 8, 14, 16, 0 and 32. In the .ani, 16 is the anih
// size, 12 + 8 + 32 its flags, 84 the second sequence entry, 96 the list type, 104 the first
// frame's size and 108 its data.
TEST(CursorFileTest, HostileFilesAreRefusedWithAReason) {
  const std::string cur = MakeCurFile(Truecolour(8, 8, 0, 0));
  AniSpec aniSpec;
  aniSpec.frames = {cur, cur};
  aniSpec.sequence = {0, 1};
  aniSpec.rates = {1, 1};
  const std::string ani = MakeAniFile(aniSpec);
  // Offsets: the .cur directory entry is at 6, its image at 22; the DIB header follows.
  // In the .ani: "anih" at 12, "rate" at 56, "seq " at 72, "LIST" at 88, its first "icon" at 100.
  ASSERT_EQ(ani.substr(88, 4), "LIST");
  ASSERT_EQ(ani.substr(100, 4), "icon");
  struct Case {
    const char* name;
    std::string base;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", "", [](std::string&) {}},
      {"not a cursor", "hello world, this is text", [](std::string&) {}},
      {"icon directory without images", cur, [](std::string& s) { SetU16(s, 4, 0); }},
      {"countless images", cur, [](std::string& s) { SetU16(s, 4, 0xFFFF); }},
      {"image past the end", cur, [](std::string& s) { SetU32(s, 18, 0x7FFFFFF0); }},
      {"image longer than the file", cur, [](std::string& s) { SetU32(s, 14, 0xFFFFFFFF); }},
      {"huge width", cur, [](std::string& s) { SetU32(s, 22 + 4, 0x7FFFFFFF); }},
      {"negative width", cur, [](std::string& s) { SetU32(s, 22 + 4, 0xFFFFFFF8); }},
      {"huge height", cur, [](std::string& s) { SetU32(s, 22 + 8, 0x7FFFFFFE); }},
      {"zero height", cur, [](std::string& s) { SetU32(s, 22 + 8, 0); }},
      {"16-bit colour", cur, [](std::string& s) { SetU16(s, 22 + 14, 16); }},
      {"compressed", cur, [](std::string& s) { SetU32(s, 22 + 16, 1); }},
      {"header size past the image", cur, [](std::string& s) { SetU32(s, 22, 0x10000); }},
      {"hotspot outside", cur, [](std::string& s) { SetU16(s, 10, 8); }},
      {"palette longer than the depth", MakeCurFile([] {
         CurSpec c;
         c.width = c.height = 4;
         c.bits = 4;
         c.pixels.assign(16, 0);
         return c;
       }()),
       [](std::string& s) { SetU32(s, 22 + 32, 17); }},
      {"animation without header", ani, [](std::string& s) { s.replace(12, 4, "xxxx"); }},
      {"animation of raw frames", ani, [](std::string& s) { SetU32(s, 12 + 8 + 32, 0); }},
      {"sequence names a missing frame", ani, [](std::string& s) { SetU32(s, 80 + 4, 2); }},
      {"chunk longer than the file", ani, [](std::string& s) { SetU32(s, 16, 0xFFFFFFF0); }},
      {"frame longer than its list", ani, [](std::string& s) { SetU32(s, 104, 0x7FFFFFFF); }},
      {"damaged frame", ani, [](std::string& s) { SetU16(s, 108 + 4, 0); }},
      {"animation without frames", ani, [](std::string& s) { s.replace(96, 4, "INFO"); }},
  };
  for (const Case& c : cases) {
    std::string bytes = c.base;
    c.damage(bytes);
    CursorImage image;
    // A leftover frame goes in first, so the empty check shows that a refused parse clears the
    // output.
    image.frames.resize(1);
    std::string error;
    EXPECT_FALSE(Parse(bytes, &image, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(image.frames.empty()) << c.name;
  }
}

// Every prefix shorter than the file must be refused and the whole file accepted, so a read past
// the end at any offset shows up as a failing case.
TEST(CursorFileTest, EveryTruncationIsRefused) {
  const std::string cur = MakeCurFile(Truecolour(8, 8, 2, 2));
  AniSpec aniSpec;
  aniSpec.frames = {cur, cur};
  aniSpec.rates = {4, 4};
  const std::string ani = MakeAniFile(aniSpec);
  for (const std::string* file : {&cur, &ani}) {
    for (size_t n = 0; n < file->size(); ++n) {
      CursorImage image;
      std::string error;
      EXPECT_FALSE(Parse(file->substr(0, n), &image, &error)) << n << " of " << file->size();
    }
    CursorImage image;
    std::string error;
    EXPECT_TRUE(Parse(*file, &image, &error)) << error;
  }
}

TEST(CursorFileTest, LoadsFromDiskAndReportsMissingFiles) {
  testing::TempDir dir;
  testing::WriteFile(dir / "arrow.cur", MakeCurFile(Truecolour(32, 32, 5, 7)));
  CursorImage image;
  std::string error;
  ASSERT_TRUE(LoadCursorFile(dir / "arrow.cur", &image, &error)) << error;
  EXPECT_EQ(image.frames[0].hotY, 7);
  // A missing file fails with a non-empty error, just like a damaged one.
  EXPECT_FALSE(LoadCursorFile(dir / "missing.cur", &image, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace nivar::platform
