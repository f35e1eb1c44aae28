/*
 * Tests for loading a user's cover picture. LoadUserImage takes a file name inside a folder,
 * decodes it with DecodeUserImage and stretches it onto the top-left kCoverWidth by kCoverHeight
 * area of a plane, leaving the plane's mask and everything outside that area alone. Any failure
 * must leave the plane exactly as it was, with at most one report. Pictures are written with
 * stb_image_write, and a sentinel fill shows which bytes were touched. DecodeUserImage is also
 * tested on its own: which formats it accepts, size limits checked before decoding, data that ends
 * early, and the layout of its output rows.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/plane_fixture.h"
#include "graphics/user_image.h"
#include "support/temp_dir.h"

namespace nivar::graphics {
namespace {

using testing::GraphicsTest;
using testing::TestPlane;

// Fill for the target's colour and mask; Untouched compares each pixel against these values.
constexpr uint8_t kSentinel = 0x5A, kSentinelMask = 0xC3;

// Rows top-down, red, green, blue (and alpha) per pixel, as the image writer takes them.
struct Rgb {
  // channels is 3 for RGB and 4 for RGBA; bytes holds w * h * channels bytes, rows top-down with
  // no padding.
  int w = 0, h = 0, channels = 3;
  std::vector<uint8_t> bytes;
};

Rgb Solid(int w, int h, std::vector<uint8_t> pixel) {
  Rgb img{w, h, int(pixel.size()), {}};
  // Copies the one pixel w * h times, so channels comes from the pixel's length.
  for (int i = 0; i < w * h; ++i) img.bytes.insert(img.bytes.end(), pixel.begin(), pixel.end());
  return img;
}

// Red x & 255, green y & 255, blue the high bits of both.
Rgb CoordinateCoded(int w, int h) {
  // Each pixel's position can be read back from its colour while x and y are below 4096: for
  // example x = 300, y = 20 gives red 44, green 20, blue 1 (x >> 8 in the low nibble, y >> 8 in
  // the high nibble).
  Rgb img{w, h, 3, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.bytes.insert(img.bytes.end(),
                       {uint8_t(x & 255), uint8_t(y & 255), uint8_t((x >> 8) | (y >> 8) << 4)});
  return img;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  const std::string s = nivar::testing::ReadFile(path);
  return {s.begin(), s.end()};
}
void Put(const std::string& path, const std::vector<uint8_t>& b) {
  nivar::testing::WriteFile(path, std::string(b.begin(), b.end()));
}

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, the checksum PNG uses for its chunks;
// 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header then claims another size (with its checksum fixed): little data.
std::vector<uint8_t> PngClaiming(const std::string& scratch, uint32_t w, uint32_t h) {
  const Rgb img = Solid(1, 1, {1, 2, 3});
  EXPECT_TRUE(stbi_write_png(scratch.c_str(), 1, 1, 3, img.bytes.data(), 3));
  std::vector<uint8_t> png = Bytes(scratch);
  // After the 8-byte signature and the 4-byte chunk length, the IHDR type occupies bytes 12..15
  // and the width and height follow as big-endian words at 16 and 20.
  for (int i = 0; i < 4; ++i) {
    png[size_t(16 + i)] = uint8_t(w >> (24 - 8 * i));
    png[size_t(20 + i)] = uint8_t(h >> (24 - 8 * i));
  }
  // The 4-byte type plus the 13 data bytes, with the CRC at bytes 29..32, so the header passes its
  // checksum and only the image data is too small.
  const uint32_t crc = Crc32(png.data() + 12, 17);  // chunk type and data of IHDR
  for (int i = 0; i < 4; ++i) png[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
  return png;
}

// The target is 20 pixels wider and 12 taller than the cover, so a write past the cover's edge
// would change a sentinel.
class UserImageTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    folder_ = dir_ / "CoverData";
    std::filesystem::create_directories(folder_);
    plane_.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  }

  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  // Rows are packed, so the stride is w * channels.
  void WritePng(const std::string& name, const Rgb& img) {
    ASSERT_TRUE(stbi_write_png(File(name).c_str(), img.w, img.h, img.channels, img.bytes.data(),
                               img.w * img.channels));
  }
  void WriteBmp(const std::string& name, const Rgb& img) {
    ASSERT_TRUE(stbi_write_bmp(File(name).c_str(), img.w, img.h, img.channels, img.bytes.data()));
  }
  void WriteJpg(const std::string& name, const Rgb& img) {
    ASSERT_TRUE(
        stbi_write_jpg(File(name).c_str(), img.w, img.h, img.channels, img.bytes.data(), 95));
  }

  // Colour of the target at (x, y) as red, green, blue.
  std::vector<int> At(int x, int y) {
    // The plane keeps each pixel as blue, green, red, so the bytes are read in reverse to compare
    // with the RGB test pictures.
    return {plane_.At(x, y, 2), plane_.At(x, y, 1), plane_.At(x, y, 0)};
  }
  bool Untouched(int x, int y) {
    return plane_.At(x, y, 0) == kSentinel && plane_.At(x, y, 1) == kSentinel &&
           plane_.At(x, y, 2) == kSentinel && plane_.MaskAt(x, y) == kSentinelMask;
  }

  std::string folder_;
  TestPlane plane_{kCoverWidth + 20, kCoverHeight + 12};
};

// A single pixel must be stretched over the whole cover in both modes without changing the mask or
// anything past the cover.
TEST_F(UserImageTest, OnePixelPictureFillsExactlyTheCover) {
  WritePng("one.png", Solid(1, 1, {10, 20, 30}));
  for (int mode : {0, 2}) {
    plane_.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
    ASSERT_TRUE(LoadUserImage(folder_, "one.png", *plane_, mode));
    for (int y = 0; y < PlaneHeight(*plane_); ++y)
      for (int x = 0; x < PlaneWidth(*plane_); ++x) {
        if (x < kCoverWidth && y < kCoverHeight) {
          ASSERT_EQ(At(x, y), (std::vector<int>{10, 20, 30})) << x << "," << y;
          ASSERT_EQ(plane_.MaskAt(x, y), kSentinelMask) << "the mask is not the picture's";
        } else {
          ASSERT_TRUE(Untouched(x, y)) << x << "," << y;
        }
      }
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(UserImageTest, PictureOfTheCoverSizeIsCopiedPixelForPixel) {
  // At the exact cover size every coordinate code must land on its own pixel, so any offset or
  // scaling would show.
  WriteBmp("cover.bmp", CoordinateCoded(kCoverWidth, kCoverHeight));
  ASSERT_TRUE(LoadUserImage(folder_, "cover.bmp", *plane_, 2));
  for (int y = 0; y < PlaneHeight(*plane_); ++y)
    for (int x = 0; x < PlaneWidth(*plane_); ++x) {
      if (x < kCoverWidth && y < kCoverHeight)
        ASSERT_EQ(At(x, y), (std::vector<int>{x & 255, y & 255, (x >> 8) | (y >> 8) << 4}))
            << x << "," << y;
      else
        ASSERT_TRUE(Untouched(x, y)) << x << "," << y;
    }
}

// Four flat quarters survive the lossy coding well enough to be told apart at their centres.
TEST_F(UserImageTest, JpegIsStretchedToTheCover) {
  // 37 by 23 does not divide the cover evenly; the four probes sit well inside each quarter after
  // stretching, and ±16 allows for the lossy coding.
  Rgb img{37, 23, 3, {}};
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      const bool right = x >= 18, lower = y >= 11;
      const std::vector<uint8_t> c =
          !lower
              ? (right ? std::vector<uint8_t>{30, 200, 40} : std::vector<uint8_t>{220, 30, 30})
              : (right ? std::vector<uint8_t>{240, 240, 240} : std::vector<uint8_t>{20, 40, 210});
      img.bytes.insert(img.bytes.end(), c.begin(), c.end());
    }
  WriteJpg("odd.jpg", img);
  ASSERT_TRUE(LoadUserImage(folder_, "odd.jpg", *plane_, 0));
  struct Probe {
    int x, y, r, g, b;
  };
  const Probe probes[] = {{60, 80, 220, 30, 30},
                          {300, 80, 30, 200, 40},
                          {60, 420, 20, 40, 210},
                          {300, 420, 240, 240, 240}};
  for (const Probe& p : probes) {
    const std::vector<int> c = At(p.x, p.y);
    EXPECT_NEAR(c[0], p.r, 16) << p.x << "," << p.y;
    EXPECT_NEAR(c[1], p.g, 16) << p.x << "," << p.y;
    EXPECT_NEAR(c[2], p.b, 16) << p.x << "," << p.y;
  }
  // The first column right of the cover and the first row below it are untouched.
  EXPECT_TRUE(Untouched(kCoverWidth, 0));
  EXPECT_TRUE(Untouched(0, kCoverHeight));
}

TEST_F(UserImageTest, TransparencyIsCompositedOverBlack) {
  // The first pixel is half transparent; the second, white, is fully transparent and, stretched
  // over the right half, must become black.
  Rgb img{2, 1, 4, {200, 100, 50, 128, 255, 255, 255, 0}};
  WritePng("alpha.png", img);
  ASSERT_TRUE(LoadUserImage(folder_, "alpha.png", *plane_, 2));
  // 128/255 of each channel, rounded: 200 becomes 100, 100 becomes 50, 50 becomes 25.
  auto over = [](int c) { return int(std::lround(c * 128 / 255.0)); };
  EXPECT_EQ(At(0, 0), (std::vector<int>{over(200), over(100), over(50)}));
  EXPECT_EQ(At(kCoverWidth - 1, kCoverHeight - 1), (std::vector<int>{0, 0, 0}));
}

// "模式.png": GBK from the scripts, UTF-8 on disk.
TEST_F(UserImageTest, GbkNameFindsTheUtf8File) {
  // The file is written under its UTF-8 name and asked for by its GBK name.
  WritePng("\xE6\xA8\xA1\xE5\xBC\x8F.png", Solid(3, 3, {7, 8, 9}));
  ASSERT_TRUE(LoadUserImage(folder_, "\xC4\xA3\xCA\xBD.png", *plane_, 2));
  EXPECT_EQ(At(100, 100), (std::vector<int>{7, 8, 9}));
}

// Every bad input, in both modes, returns false and leaves colour and mask as they were. A missing
// file and a directory add no report; every other case adds exactly one, which starts with the
// expected text.
TEST_F(UserImageTest, FailuresLeaveThePlaneAsItWas) {
  const Rgb small = Solid(4, 4, {1, 2, 3});
  WritePng("good.png", small);
  Put(File("empty.png"), {});
  std::vector<uint8_t> png = Bytes(File("good.png"));
  png.resize(png.size() / 2);
  Put(File("cut.png"), png);
  // Claims 100000 by 100000 in a valid header, so it must be refused by size, not by trying to
  // decode it.
  Put(File("huge.png"), PngClaiming(dir_ / "scratch.png", 100000, 100000));
  Put(File("anim.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
  Put(File("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
  // A real picture one level above the folder, so "../outside.png" is refused for its name and not
  // because no file is there.
  ASSERT_TRUE(stbi_write_png((dir_ / "outside.png").c_str(), 4, 4, 3, small.bytes.data(), 12));
  std::filesystem::create_directories(folder_ + "/sub");
  ASSERT_TRUE(stbi_write_png(File("sub/in.png").c_str(), 4, 4, 3, small.bytes.data(), 12));

  struct Case {
    std::string name;
    std::string report;  // the start of the one report expected, or empty for none
  };
  const Case cases[] = {
      {"missing.png", ""},
      {"sub", ""},
      {"empty.png", "无法读取图片: empty.png"},
      {"cut.png", "无法读取图片: cut.png（图片数据损坏）"},
      {"huge.png", "无法读取图片: huge.png（图片尺寸过大）"},
      {"anim.gif", "无法读取图片: anim.gif（不支持的图片格式）"},
      {"notes.txt", "无法读取图片: notes.txt（不支持的图片格式）"},
      {"../outside.png", "图片文件名无效"},
      {"sub/in.png", "图片文件名无效"},
      {"sub\\in.png", "图片文件名无效"},
      {"..", "图片文件名无效"},
      {".", "图片文件名无效"},
      {"", "图片文件名无效"},
      {std::string("good.png\0x", 10), "图片文件名无效"},
  };
  plane_.Pattern(5);
  const std::vector<uint8_t> colour = plane_.Colour(), mask = plane_.Mask();
  // Running total of reports, so each case checks only what it added itself.
  size_t reports = 0;
  for (const Case& c : cases)
    for (int mode : {0, 2}) {
      SCOPED_TRACE(c.name + " mode " + std::to_string(mode));
      EXPECT_FALSE(LoadUserImage(folder_, c.name, *plane_, mode));
      EXPECT_EQ(plane_.Colour(), colour);
      EXPECT_EQ(plane_.Mask(), mask);
      const std::vector<std::string> shown = Reports();
      if (c.report.empty()) {
        EXPECT_EQ(shown.size(), reports);
      } else {
        ASSERT_EQ(shown.size(), reports + 1);
        EXPECT_EQ(shown.back().rfind(c.report, 0), 0u) << shown.back();
      }
      reports = shown.size();
    }
  // The failures leave the folder usable: a good file in it still loads.
  EXPECT_TRUE(LoadUserImage(folder_, "good.png", *plane_, 0)) << "the folder itself still works";
}

TEST_F(UserImageTest, TargetSmallerThanTheCoverIsRefused) {
  WritePng("one.png", Solid(1, 1, {10, 20, 30}));
  // One row short of the cover; loading refuses it and leaves the plane as it was.
  TestPlane small(kCoverWidth, kCoverHeight - 1);
  small.Pattern(3);
  const std::vector<uint8_t> colour = small.Colour();
  EXPECT_FALSE(LoadUserImage(folder_, "one.png", *small, 2));
  EXPECT_EQ(small.Colour(), colour);
}

struct DecodeCase {
  std::string name;
  std::vector<uint8_t> bytes;
  DecodeError expected;
};

// The decoder on its own: the format gate, the size limits checked before decoding, and data
// that ends early.
TEST(DecodeUserImageTest, RefusesWhatItMustNotDecode) {
  nivar::testing::TempDir dir;
  const std::string scratch = dir / "scratch";
  const Rgb img = CoordinateCoded(37, 23);
  ASSERT_TRUE(stbi_write_bmp((dir / "a.bmp").c_str(), 37, 23, 3, img.bytes.data()));
  ASSERT_TRUE(stbi_write_jpg((dir / "a.jpg").c_str(), 37, 23, 3, img.bytes.data(), 90));
  ASSERT_TRUE(stbi_write_png((dir / "a.png").c_str(), 37, 23, 3, img.bytes.data(), 37 * 3));
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  const std::vector<uint8_t> bmp = Bytes(dir / "a.bmp"), jpg = Bytes(dir / "a.jpg"),
                             png = Bytes(dir / "a.png");
  // The chunk after the header (33 bytes in) claiming 1.4 GB: refused before the decoder
  // reserves that much.
  std::vector<uint8_t> longChunk = png;
  // Byte 33 is the top byte of the next chunk's length; 0x54 there gives a length of at least
  // 0x54000000, more than is left in the file, which must be reported as damaged.
  longChunk[33] = 0x54;
  const DecodeCase cases[] = {
      {"bmp", bmp, DecodeError::kNone},
      {"jpeg", jpg, DecodeError::kNone},
      {"png", png, DecodeError::kNone},
      {"empty", {}, DecodeError::kUnsupported},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, DecodeError::kUnsupported},
      {"tga",
       {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3},
       DecodeError::kUnsupported},
      {"bmp short of one row", cut(bmp, 37 * 3 + 1), DecodeError::kDamaged},
      {"bmp headers only", cut(bmp, bmp.size() - 54), DecodeError::kDamaged},
      {"jpeg cut", cut(jpg, jpg.size() / 3), DecodeError::kDamaged},
      {"png cut", cut(png, png.size() / 3), DecodeError::kDamaged},
      {"png signature only", cut(png, png.size() - 8), DecodeError::kDamaged},
      {"png chunk longer than the file", longChunk, DecodeError::kDamaged},
      {"png 100000 x 100000", PngClaiming(scratch, 100000, 100000), DecodeError::kTooLarge},
      {"png side over the limit", PngClaiming(scratch, 16385, 1), DecodeError::kTooLarge},
      {"png area over the limit", PngClaiming(scratch, 8000, 5001), DecodeError::kTooLarge},
      {"png at the area limit", PngClaiming(scratch, 8000, 5000), DecodeError::kDamaged},
  };
  for (const DecodeCase& c : cases) {
    const DecodedImage out = DecodeUserImage(c.bytes);
    EXPECT_EQ(out.error, c.expected) << c.name;
    // Rows are returned only on success.
    EXPECT_EQ(out.rows != nullptr, c.expected == DecodeError::kNone) << c.name;
  }
}

// Rows arrive top-down in blue, green, red, each padded to four bytes.
TEST(DecodeUserImageTest, RowsAreTopDownBgrPaddedToFourBytes) {
  nivar::testing::TempDir dir;
  const Rgb img = CoordinateCoded(5, 3);
  ASSERT_TRUE(stbi_write_png((dir / "a.png").c_str(), 5, 3, 3, img.bytes.data(), 15));
  const DecodedImage out = DecodeUserImage(Bytes(dir / "a.png"));
  ASSERT_EQ(out.error, DecodeError::kNone);
  EXPECT_EQ(out.header.biWidth, 5);
  EXPECT_EQ(out.header.biHeight, 3);
  EXPECT_EQ(out.header.biBitCount, 24);
  // A 5-pixel row is 15 bytes, padded to 16; three rows give 48.
  ASSERT_EQ(out.size, 16u * 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t* p = out.rows.get() + y * 16 + x * 3;
      // The coordinates are below 256, so the blue byte, which carries the high bits, is 0, green
      // is y and red is x.
      EXPECT_EQ(p[0], 0) << x << "," << y;
      EXPECT_EQ(p[1], y);
      EXPECT_EQ(p[2], x);
    }
}

}  // namespace
}  // namespace nivar::graphics
