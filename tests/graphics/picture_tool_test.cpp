/*
 * Checks the picture description language in picture::GeneratePicture and the nivar-picture
 * program built on it. A description is a size such as 8x6 followed by drawing steps, separated by
 * semicolons and applied in order to a BGRA image stored top row first. Text steps need a
 * word-drawing function passed as the fourth argument. The tool test writes .gr and .bmp files
 * with the program, loads them through LoadPicture, and compares them with GeneratePicture's own
 * output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/picture_load.h"
#include "picture_gen.h"
#include "picture_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivar::graphics {
namespace {

using testing::GraphicsTest;

TEST(PictureGenTest, StepsDrawWhereTheySay) {
  Image img;
  std::string error;
  ASSERT_TRUE(picture::GeneratePicture(
      "8x6; fill #102030; rect 1 1 2 2 #ff0000; circle 6 4 1 #00ff0080; vgrad #000000 #0000ff00",
      &img, &error))
      << error;
  // Returns B, G, R and A of a pixel in the 8-pixel-wide image, counting rows from the top.
  auto px = [&](int x, int y) {
    const uint8_t* p = &img.bgra[(size_t(y) * 8 + size_t(x)) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // The gradient is transparent at the top and drawn last, over everything.
  EXPECT_EQ(px(0, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(px(3, 5), (std::vector<int>{255, 0, 0, 0}));
  ASSERT_TRUE(picture::GeneratePicture("8x6; fill #102030; rect 1 1 2 2 #ff0000; "
                                       "circle 6 4 1 #00ff0080; checker 0 #000000 #ffffff",
                                       &img, &error) == false);
  ASSERT_TRUE(picture::GeneratePicture(
      "8x6; fill #102030; rect 1 1 2 2 #ff0000; circle 6 4 1 #00ff0080", &img, &error));
  // #102030 is red 0x10, green 0x20 and blue 0x30, stored in B, G, R order.
  EXPECT_EQ(px(0, 0), (std::vector<int>{0x30, 0x20, 0x10, 255}));
  // rect 1 1 2 2 covers x and y from 1 to 2, so (2, 2) is red and (3, 3) keeps the fill.
  EXPECT_EQ(px(2, 2), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(px(3, 3), (std::vector<int>{0x30, 0x20, 0x10, 255}));
  // (6, 3) lies at distance 1 from the centre (6, 4); the circle writes #00ff0080 as it is, alpha
  // included, without blending it over the fill.
  EXPECT_EQ(px(6, 3), (std::vector<int>{0, 255, 0, 0x80}));
  EXPECT_EQ(px(5, 3), (std::vector<int>{0x30, 0x20, 0x10, 255})) << "outside the radius";

  // Alpha alone, clipped to the picture: the colour under it stays as drawn.
  ASSERT_TRUE(picture::GeneratePicture("8x6; fill #102030; alpha 6 4 5 5 45; alpha -1 -1 2 2 0",
                                       &img, &error))
      << error;
  // alpha 6 4 5 5 is cut to x 6 to 7 and y 4 to 5, so (7, 5) gets 45 while (5, 5) keeps 255.
  EXPECT_EQ(px(7, 5), (std::vector<int>{0x30, 0x20, 0x10, 45}));
  // alpha -1 -1 2 2 reaches only (0, 0) inside the picture.
  EXPECT_EQ(px(0, 0), (std::vector<int>{0x30, 0x20, 0x10, 0}));
  EXPECT_EQ(px(1, 1), (std::vector<int>{0x30, 0x20, 0x10, 255}));
  EXPECT_EQ(px(5, 5), (std::vector<int>{0x30, 0x20, 0x10, 255}));

  // Rejected in turn: empty text, zero width, an oversize width, a five-digit colour, a rect
  // missing numbers, an unknown step, a missing semicolon, alpha above 255, a colour as the alpha
  // value, and a missing alpha value.
  for (const char* bad : {"", "0x5", "9000x10", "4x4; fill #12345", "4x4; rect 1 2 #ffffff",
                          "4x4; spiral #ffffff", "4x4 fill #ffffff", "4x4; alpha 0 0 1 1 256",
                          "4x4; alpha 0 0 1 1 #ff", "4x4; alpha 0 0 1 1"})
    EXPECT_FALSE(picture::GeneratePicture(bad, &img, &error)) << bad;
}

// Labels: the words land in their colour at their place, blended over what lies below; without a
// font the step is refused rather than silently left out.
TEST(PictureGenTest, TextStepWritesItsWords) {
  Image img;
  std::string error;
  ASSERT_TRUE(picture::GeneratePicture("120x40; fill #00000000; text 4 4 18 #ffe040 存档 OK", &img,
                                       &error, picture::DrawWords))
      << error;
  // inColour counts pixels that are exactly #ffe040 at full alpha; outsideLine counts any visible
  // pixel in the top two rows, below row 34, or in the first two columns.
  int inColour = 0, outsideLine = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint8_t* p = &img.bgra[(size_t(y) * 120 + size_t(x)) * 4];
      // The fill is fully transparent, so only drawn pixels have alpha above 0.
      if (p[3] == 0) continue;
      inColour += p[0] == 0x40 && p[1] == 0xe0 && p[2] == 0xff && p[3] == 255;
      outsideLine += y < 2 || y > 34 || x < 2;
    }
  EXPECT_GE(inColour, 40) << "the glyphs' solid pixels";
  EXPECT_EQ(outsideLine, 0) << "nothing drawn above, below or left of the line";

  // Without the fourth argument the text step fails, with an error that mentions the font.
  EXPECT_FALSE(picture::GeneratePicture("8x8; text 0 0 18 #ffffff A", &img, &error));
  EXPECT_NE(error.find("font"), std::string::npos) << error;
  // Rejected even with DrawWords: no words, size 0, a colour with alpha, and a non-numeric x.
  for (const char* bad : {"8x8; text 0 0 18 #ffffff", "8x8; text 0 0 0 #ffffff A",
                          "8x8; text 0 0 18 #ffffff80 A", "8x8; text x 0 18 #ffffff A"})
    EXPECT_FALSE(picture::GeneratePicture(bad, &img, &error, picture::DrawWords)) << bad;
}

class PictureToolTest : public GraphicsTest {};

// The tool's output, decoded by the engine, gives the pixels the description draws.
TEST_F(PictureToolTest, GrOutputLoadsInTheEngine) {
  const std::string description = "16x12; hgrad #000000 #ffffff; rect 2 2 5 5 #c08040a0";
  Image want;
  std::string error;
  ASSERT_TRUE(picture::GeneratePicture(description, &want, &error));
  // Path of the built nivar-picture program.
  const std::string tool = nivar::testing::BuiltProgram("nivar-picture");
  std::filesystem::create_directories(dir_ / "CG");
  struct Case {
    const char* file;
    std::vector<std::string> extra;
    bool alpha;
  };
  // One 32-bit .gr with a chosen seed, one 24-bit .gr whose alpha is not compared, and a .bmp with
  // default options.
  const Case cases[] = {{"CG/p32.gr", {"--seed", "200"}, true},
                        {"CG/p24.gr", {"--bits", "24"}, false},
                        {"CG/q32.bmp", {}, true}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"gen", description, dir_ / c.file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto result = nivar::testing::RunProcess(tool, args);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string name = c.file;
    // "CG/p32.gr" becomes "p32": the three-character folder prefix and the extension are dropped.
    name = name.substr(3, name.find('.') - 3);
    Plane& plane = PlaneByNumber(1);
    ASSERT_TRUE(LoadPicture(name, plane)) << c.file;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &want.bgra[(size_t(y) * 16 + size_t(x)) * 4];
        // Plane rows are bottom-up, so top-down row y of the 12 is buffer row 11 − y.
        const size_t at = size_t(11 - y) * 16 + size_t(x);
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_EQ(plane.colorBits[at * 3 + size_t(ch)], p[ch]) << c.file;
        if (c.alpha) {
          ASSERT_EQ(plane.maskBits[at], p[3]) << c.file;
        }
      }
  }
  const auto wrongKey = nivar::testing::RunProcess(
      tool, {"convert", dir_ / "CG/p32.gr", dir_ / "x.png", "--gr-key", "ABCDEFGHIJKL"});
  EXPECT_NE(wrongKey.exitCode, 0);
  const auto badBits =
      nivar::testing::RunProcess(tool, {"gen", "2x2", dir_ / "x.bmp", "--bits", "12"});
  EXPECT_NE(badBits.exitCode, 0);
}

}  // namespace
}  // namespace nivar::graphics
