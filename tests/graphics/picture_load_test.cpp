/*
 * Checks LoadPicture, which fills a graphics Plane from a named picture. The picture may be a
 * loose bitmap or .gr file under CG, an entry in the fixture's pack map, or a bitmap placed
 * directly in the test directory. The helpers build BMP bytes with WriteBmpFile or by hand,
 * optionally encode them with EncodeGrBytes, and Put stores them in one of five places before
 * LoadPicture reads them back. ColourAt and MaskAt read the results and flip rows, since plane
 * buffers are stored bottom-up. Malformed input must return false, leave the plane's buffers and
 * size as they were, and add exactly one report.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/pack_archive.h"
#include "graphics/bmp_format.h"
#include "graphics/gr_format.h"
#include "graphics/graphics_fixture.h"
#include "graphics/lzss.h"
#include "graphics/picture_load.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

namespace nivar::graphics {
namespace {

using testing::GraphicsTest;

// The five places a picture can be stored; LookupOrder asserts that, when several hold the same
// name, the first one in this order wins.
enum class Where { kLooseBmp, kLooseGr, kPackBmp, kPackGr, kFolderBmp };

// A picture with few colours (paletted variants need at most 256) and a varying alpha.
Image Picture(int w, int h, int seed) {
  // Builds w × h BGRA pixels, 4 bytes each, row by row from the top. Blue v takes one of 17 values
  // (0 to 240 in steps of 15), green is the seed, red is 255 − v and alpha is x·20 + y, so one
  // seed gives at most 17 colours; for x 1, y 2, seed 4 the sum 17 wraps to v 0, giving (0, 4,
  // 255, 22).
  Image img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = uint8_t((x * 3 + y * 5 + seed) % 17 * 15);
      img.bgra.insert(img.bgra.end(), {v, uint8_t(seed), uint8_t(255 - v), uint8_t(x * 20 + y)});
    }
  return img;
}

std::vector<uint8_t> Bmp(const Image& img, int bits) {
  std::vector<uint8_t> file;
  std::string error;
  // A failed write only marks the test as failed; the buffer, possibly empty, is still returned.
  EXPECT_TRUE(WriteBmpFile(img, bits, &file, &error)) << error;
  return file;
}

std::vector<uint8_t> Gr(const std::vector<uint8_t>& bmp, uint8_t seed = 77) {
  // Uses seed 77 unless the caller gives one, with the default keys, giving the bytes a .gr file
  // holds.
  return EncodeGrBytes(bmp.data(), bmp.size(), seed, DefaultGrKeys());
}

class PictureLoadTest : public GraphicsTest {
 protected:
  void Put(Where where, const std::string& name, const std::vector<uint8_t>& bmp) {
    // Both the raw string and the .gr encoding are built up front, whichever place is chosen.
    const std::string bytes(bmp.begin(), bmp.end());
    const std::vector<uint8_t> gr = Gr(bmp);
    switch (where) {
      case Where::kLooseBmp:
        // "CG/" is relative to dir_, the fixture's test directory; kFolderBmp below writes into
        // dir_ itself.
        nivar::testing::WriteFile(dir_ / ("CG/" + name + ".bmp"), bytes);
        break;
      case Where::kLooseGr:
        nivar::testing::WriteFile(dir_ / ("CG/" + name + ".gr"), std::string(gr.begin(), gr.end()));
        break;
      case Where::kPackBmp:
        // Pack entries go into pack_ under the name with its extension, and no file is written.
        pack_[name + ".bmp"] = bmp;
        break;
      case Where::kPackGr:
        pack_[name + ".gr"] = gr;
        break;
      case Where::kFolderBmp:
        nivar::testing::WriteFile(dir_ / (name + ".bmp"), bytes);
        break;
    }
  }

  static uint8_t ColourAt(const Plane& p, int x, int y, int c) {
    const int w = p.colorHeader.biWidth, h = p.colorHeader.biHeight;
    // Rows are stored bottom-up with 3 bytes per pixel and no row padding, so top-down row y is
    // buffer row h − 1 − y; on a 4 × 2 plane, pixel (1, 0) starts at byte ((2 − 1 − 0)·4 + 1)·3 =
    // 15.
    return p.colorBits[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
  }
  static uint8_t MaskAt(const Plane& p, int x, int y) {
    const int w = p.colorHeader.biWidth, h = p.colorHeader.biHeight;
    // The same row flip, with one mask byte per pixel.
    return p.maskBits[size_t(h - 1 - y) * size_t(w) + size_t(x)];
  }
};

TEST_F(PictureLoadTest, EveryVariantFromEveryPlace) {
  const Where places[] = {Where::kLooseBmp, Where::kLooseGr, Where::kPackBmp, Where::kPackGr,
                          Where::kFolderBmp};
  int n = 0;
  for (Where where : places)
    for (int bits : {8, 16, 24, 32})
      for (int width : {1, 3, 5, 16}) {
        // n is incremented while the name is built, so "pic0" gets seed 1; each picture has its
        // own name, so no load can find an earlier file.
        const std::string name = "pic" + std::to_string(n++);
        const Image img = Picture(width, 3, n);
        Put(where, name, Bmp(img, bits));
        Plane& plane = PlaneByNumber(1);
        // Set to a nonzero value so that the check below proves a successful load resets it to 0.
        plane.restoreSize = 1;
        ASSERT_TRUE(LoadPicture(name, plane)) << name;
        EXPECT_EQ(PlaneWidth(plane), width);
        EXPECT_EQ(PlaneHeight(plane), 3);
        EXPECT_EQ(plane.restoreSize, 0);
        // 16- and 32-bit files carry alpha, which must land in the mask; 8- and 24-bit files mark
        // the plane opaque, and their mask is not compared.
        const bool alpha = bits == 16 || bits == 32;
        EXPECT_EQ(plane.MaskFlg, alpha ? kMaskUsed : kMaskOpaque);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x) {
            const uint8_t* px = &img.bgra[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(ColourAt(plane, x, y, c), px[c])
                  << name << " bits " << bits << " at " << x << "," << y;
            if (alpha) {
              ASSERT_EQ(MaskAt(plane, x, y), px[3]) << name;
            }
          }
      }
  // None of the 80 loads (5 places × 4 depths × 4 widths) may add a report.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PictureLoadTest, LookupOrder) {
  const Where order[] = {Where::kLooseBmp, Where::kLooseGr, Where::kPackBmp, Where::kPackGr,
                         Where::kFolderBmp};
  for (int first = 0; first < 5; ++first) {
    const std::string name = "order" + std::to_string(first);
    // Stores the name in every place from index first onward, each copy with green 10 + k, so the
    // green read back shows which place LoadPicture chose; for first 2, places 2, 3 and 4 hold
    // copies and green 12 is expected.
    for (int k = first; k < 5; ++k) {
      Image img = Picture(2, 2, 0);
      for (size_t i = 0; i < img.bgra.size(); i += 4) img.bgra[i + 1] = uint8_t(10 + k);
      Put(order[k], name, Bmp(img, 24));
    }
    Plane& plane = PlaneByNumber(2);
    ASSERT_TRUE(LoadPicture(name, plane));
    EXPECT_EQ(ColourAt(plane, 1, 1, 1), 10 + first) << "first present place " << first;
  }
  // Stored with mixed case and an upper-case extension, then requested in lower case.
  nivar::testing::WriteFile(dir_ / "CG/MiXed.BMP", [] {
    auto b = Bmp(Picture(2, 2, 9), 24);
    return std::string(b.begin(), b.end());
  }());
  EXPECT_TRUE(LoadPicture("mixed", PlaneByNumber(1))) << "names match without regard to case";
}

TEST_F(PictureLoadTest, MaskStaysWhenAnOpaquePictureFollows) {
  Plane& plane = PlaneByNumber(1);
  Put(Where::kLooseBmp, "withAlpha", Bmp(Picture(4, 2, 1), 32));
  Put(Where::kLooseBmp, "opaque", Bmp(Picture(4, 2, 2), 8));
  ASSERT_TRUE(LoadPicture("withAlpha", plane));
  // Taken from the 32-bit picture's alpha before the opaque load.
  const uint8_t before = MaskAt(plane, 3, 1);
  ASSERT_TRUE(LoadPicture("opaque", plane));
  EXPECT_EQ(plane.MaskFlg, kMaskOpaque);
  // The opaque load switches MaskFlg but leaves the mask bytes as they were.
  EXPECT_EQ(MaskAt(plane, 3, 1), before);
}

// Bitmap bytes with header fields set by hand.
std::vector<uint8_t> RawBmp(int32_t width, int32_t height, int bits, size_t pixelBytes) {
  // 8- and 16-bit files put their pixels after the palette at kBmpPalettedOffset; the others put
  // them right after the headers at kBmpHeadersSize.
  const bool paletted = bits == 8 || bits == 16;
  const size_t offset = paletted ? kBmpPalettedOffset : kBmpHeadersSize;
  // Every byte not set below, palette and pixel bytes included, is 0x5A.
  std::vector<uint8_t> f(offset + pixelBytes, 0x5A);
  f[0] = 'B';
  f[1] = 'M';
  f[10] = uint8_t(offset);
  f[11] = uint8_t(offset >> 8);
  BitmapInfoHeader info;
  info.biWidth = width;
  info.biHeight = height;
  info.biBitCount = uint16_t(bits);
  // The info header follows the file header; fields not set here keep BitmapInfoHeader's defaults.
  WriteInfoHeader(info, f.data() + kBmpFileHeaderSize);
  return f;
}

// Button masks: the palette indices of an 8-bit picture are the codes, read bottom-up.
TEST_F(PictureLoadTest, ButtonMaskKeepsPaletteIndices) {
  Plane& plane = PlaneByNumber(1);
  const uint8_t codes[8] = {0, 100, 110, 0, 170, 170, 230, 255};  // bottom row first
  // Eight pixel bytes with no row padding, since a 4-pixel 8-bit row is already 4 bytes long.
  std::vector<uint8_t> file = RawBmp(4, 2, 8, sizeof codes);
  std::memcpy(file.data() + kBmpPalettedOffset, codes, sizeof codes);
  Put(Where::kLooseBmp, "mask", file);
  ASSERT_TRUE(LoadPicture("mask", plane, PaletteIndices::kIntoMask));
  // Code i sits at x = i % 4 in buffer row i / 4, which is top-down row 1 − i / 4, so code 4 (170)
  // is at (0, 0).
  for (int i = 0; i < 8; ++i) EXPECT_EQ(MaskAt(plane, i % 4, 1 - i / 4), codes[i]) << i;
  // The colour comes from the palette, whose bytes RawBmp left as 0x5A.
  EXPECT_EQ(ColourAt(plane, 1, 0, 0), 0x5A);

  Put(Where::kLooseBmp, "other", Bmp(Picture(4, 2, 3), 8));
  ASSERT_TRUE(LoadPicture("other", plane));
  // The mask at (1, 1) is still codes[1] from the button-mask load.
  EXPECT_EQ(MaskAt(plane, 1, 1), 100) << "an ordinary load leaves the mask as it was";
}

// An LZSS stream that expands far past the picture buffer: runs of 18-byte references.
std::vector<uint8_t> Bomb() {
  // Each group is a zero flag byte followed by eight pairs 0x00 0x0F, so 100000 groups make
  // 1,700,000 bytes; at 18 output bytes per pair they would expand to 14,400,000.
  std::vector<uint8_t> stream;
  for (int group = 0; group < 100000; ++group) {
    stream.push_back(0);
    for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0x00, 0x0F});
  }
  // Scrambled with seed 3 and the default keys; the byte 3 is then appended after the scrambled
  // stream.
  ApplyGrScramble(stream.data(), stream.size(), 3, DefaultGrKeys());
  stream.push_back(3);
  return stream;
}

struct HostileCase {
  const char* what;
  Where where;
  std::vector<uint8_t> bytes;  // the file as stored (".gr" files already packed)
  // The plane number that receives the load; only the "larger than the last plane" case uses 3.
  int plane;
  // The single report the failed load must add, ending with the requested name "bad".
  const char* message;
};

TEST_F(PictureLoadTest, HostileFilesLeaveThePlaneAndReport) {
  const HostileCase cases[] = {
      {"width 0", Where::kLooseBmp, RawBmp(0, 2, 24, 64), 1, "ＣＧ文件读取失败 bad"},
      {"width -5", Where::kLooseBmp, RawBmp(-5, 2, 24, 64), 1, "ＣＧ文件读取失败 bad"},
      {"height 0", Where::kPackBmp, RawBmp(2, 0, 24, 64), 1, "ＣＧ文件读取失败 bad"},
      {"height -1", Where::kPackBmp, RawBmp(2, -1, 24, 64), 1, "ＣＧ文件读取失败 bad"},
      {"huge", Where::kLooseBmp, RawBmp(4000, 4000, 24, 64), 1, "ＣＧ文件读取失败 bad"},
      {"larger than the last plane", Where::kLooseBmp, Bmp(Picture(20, 14, 1), 24), 3,
       "ＣＧ文件读取失败 bad"},
      {"truncated rows", Where::kLooseBmp, RawBmp(8, 8, 24, 48), 1, "ＣＧ文件读取失败 bad"},
      {"truncated header", Where::kPackBmp, std::vector<uint8_t>(30, 'B'), 1,
       "ＣＧ文件读取失败 bad"},
      {"palette cut off", Where::kPackBmp,
       [] {
         // Built with no pixel bytes, then set to 300 bytes; the case expects the palette to be
         // incomplete at that length.
         auto b = RawBmp(2, 2, 8, 0);
         b.resize(300);
         return b;
       }(),
       1, "ＣＧ文件读取失败 bad"},
      {"bit count 4", Where::kLooseBmp, RawBmp(8, 2, 4, 64), 1, "不支持此BMP格式"},
      {"bit count 1 packed", Where::kPackGr, Gr(RawBmp(8, 2, 1, 64)), 1, "不支持此BMP格式"},
      {"empty gr", Where::kPackGr, {}, 1, "ＣＧ文件读取失败 bad"},
      {"one-byte gr", Where::kPackGr, {0x42}, 1, "ＣＧ文件读取失败 bad"},
      {"expanding gr", Where::kPackGr, Bomb(), 1, "ＣＧ文件读取失败 bad"},
      {"truncated gr", Where::kPackGr,
       [] {
         auto b = Bmp(Picture(16, 12, 3), 24);
         // Half of a valid bitmap, encoded whole, so the .gr encoding is complete but the bitmap
         // inside it is short.
         b.resize(b.size() / 2);
         return Gr(b);
       }(),
       1, "ＣＧ文件读取失败 bad"},
      {"pixel offset past the end", Where::kPackBmp,
       [] {
         auto b = RawBmp(2, 2, 24, 16);
         // Byte 12 lies inside the pixel-offset field (bytes 10 to 13); setting it to 0x7F moves
         // the offset far beyond the 16 pixel bytes present.
         b[12] = 0x7F;
         return b;
       }(),
       1, "ＣＧ文件读取失败 bad"},
  };
  for (const HostileCase& c : cases) {
    // Restarts the fixture between cases, then also deletes the loose file and clears the pack.
    TearDown();
    SetUp();
    std::filesystem::remove(dir_ / "CG/bad.bmp");
    pack_.clear();
    const size_t reportsBefore = Reports().size();
    Plane& plane = PlaneByNumber(c.plane);
    // Distinct fill bytes make any write to either buffer show up in the comparisons below.
    std::memset(plane.colorBits, 0x11, plane.colorCapacity);
    std::memset(plane.maskBits, 0x22, plane.maskCapacity);
    const Plane before = plane;
    const std::vector<uint8_t> colour(plane.colorBits, plane.colorBits + plane.colorCapacity);
    const std::vector<uint8_t> mask(plane.maskBits, plane.maskBits + plane.maskCapacity);
    switch (c.where) {
      case Where::kLooseBmp:
        nivar::testing::WriteFile(dir_ / "CG/bad.bmp", std::string(c.bytes.begin(), c.bytes.end()));
        break;
      case Where::kPackBmp:
        pack_["bad.bmp"] = c.bytes;
        break;
      case Where::kPackGr:
        pack_["bad.gr"] = c.bytes;
        break;
      // No case uses the other places, so nothing is written for them.
      default:
        break;
    }
    EXPECT_FALSE(LoadPicture("bad", plane)) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(plane.colorBits, plane.colorBits + plane.colorCapacity), colour)
        << c.what;
    EXPECT_EQ(std::vector<uint8_t>(plane.maskBits, plane.maskBits + plane.maskCapacity), mask)
        << c.what;
    EXPECT_EQ(PlaneWidth(plane), PlaneWidth(before)) << c.what;
    EXPECT_EQ(PlaneHeight(plane), PlaneHeight(before)) << c.what;
    const std::vector<std::string> reports = Reports();
    // Only the reports added by this case count, and there must be exactly one.
    EXPECT_EQ(std::vector<std::string>(reports.begin() + long(reportsBefore), reports.end()),
              std::vector<std::string>{c.message})
        << c.what;
  }
}

TEST_F(PictureLoadTest, MissingAndOverlongNamesReport) {
  EXPECT_FALSE(LoadPicture("nothing", PlaneByNumber(1)));
  // A 300-character name must also fail and report; only the first report's text is checked.
  EXPECT_FALSE(LoadPicture(std::string(300, 'n'), PlaneByNumber(1)));
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "ＣＧ文件读取失败 nothing");
}

TEST_F(PictureLoadTest, ReadsTheArchivePicturePackWhenNoOtherSourceIsSet) {
  // With the hook cleared, the loader is expected to read the archive's picture pack, which is
  // opened below.
  Graphics().hooks.readPicturePack = nullptr;
  const auto bmp = Bmp(Picture(5, 3, 8), 24);
  const auto gr = Gr(Bmp(Picture(4, 2, 9), 32));
  nivar::testing::PackBuilder()
      .Add("a.bmp", std::string(bmp.begin(), bmp.end()))
      .Add("B.GR", std::string(gr.begin(), gr.end()))
      .Write(dir_ / "CGPACK");
  archive::PackArchive& pack = archive::Archive().picturePack;
  archive::OpenPack(pack, "CGPACK.idx", "CGPACK.pak");
  // A dataFile of 0 or more is taken to mean the pack opened.
  ASSERT_GE(pack.dataFile, 0);
  Plane& plane = PlaneByNumber(1);
  EXPECT_TRUE(LoadPicture("a", plane));
  EXPECT_EQ(PlaneWidth(plane), 5);
  EXPECT_TRUE(LoadPicture("b", plane));
  EXPECT_EQ(PlaneWidth(plane), 4);
  EXPECT_EQ(plane.MaskFlg, kMaskUsed);
  // The name is in neither the pack nor any other source, so the load fails.
  EXPECT_FALSE(LoadPicture("c", plane));
  archive::ClosePack(pack);
}

TEST_F(PictureLoadTest, BackBufferTakesColourOnly) {
  Put(Where::kLooseBmp, "full", Bmp(Picture(16, 12, 4), 32));
  Plane& back = PlaneByNumber(0);
  ASSERT_TRUE(LoadPicture("full", back));
  // Plane 0 has no mask buffer, so a 32-bit picture loads its colour only and MaskFlg stays
  // kMaskBackBuffer.
  EXPECT_EQ(back.MaskFlg, kMaskBackBuffer);
  EXPECT_EQ(back.maskBits, nullptr);
}

}  // namespace
}  // namespace nivar::graphics
