// The finished cover: the settings read from the registers, the layers drawn from small
// pictures of known colours, the player's own picture and its fallbacks, and the presentations
// that map the cover into a plane, also through SystemScreenOpen.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/bmp_format.h"
#include "graphics/graphics_state.h"
#include "graphics/user_image.h"
#include "platform/encoding.h"
#include "save/save_state.h"
#include "screen_pictures.h"
#include "screens/cover_presentation.h"
#include "screens/cover_render.h"
#include "screens_fixture.h"
#include "script/registers.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

using graphics::kCoverHeight;
using graphics::kCoverWidth;
using screens::CoverPlane;
using screens::CoverSettings;

// The parts' colours: the background's quarters, the character's square, the frame's border.
constexpr uint32_t kTopLeft = 0xFF0000, kTopRight = 0x00FF00, kBottomLeft = 0x0000FF,
                   kBottomRight = 0xFFFF00;
constexpr uint32_t kCharacter = 0x808080, kFrame = 0x102030, kOwn = 0x336699;
// The character picture is opaque only inside this square, x and y from 100 to 199 under the
// half-open test of Inside, so (150,150) must show the character and (50,50) must show the
// background through the clear mask.
constexpr Area kCharacterArea{100, 100, 100, 100};
// The frame picture is opaque only in the outer kBorder pixels, so (3,3) and the bottom row sample
// (180,487) hit the frame while the inner samples go through to the lower layers.
constexpr int kBorder = 10;
// The numbered plane that the presentation tests draw into and inspect.
constexpr int kPlane = 2;

// One source pixel: the colour as 0xRRGGBB plus its own alpha, so clear pixels can still carry a
// colour that would show if alpha were ignored.
struct Pixel {
  uint32_t rgb;
  uint8_t alpha;
};

// "CG/<name>.bmp" with 32 bits: colour and alpha per pixel.
void WriteAlphaPicture(const std::string& name, int width, int height,
                       const std::function<Pixel(int x, int y)>& at) {
  // The image holds bytes in blue, green, red, alpha order, so the low byte of rgb goes first. For
  // example kFrame 0x102030 is written as 0x30, 0x20, 0x10, then alpha.
  graphics::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Pixel p = at(x, y);
      image.bgra.insert(image.bgra.end(),
                        {static_cast<uint8_t>(p.rgb), static_cast<uint8_t>(p.rgb >> 8),
                         static_cast<uint8_t>(p.rgb >> 16), p.alpha});
    }
  std::vector<uint8_t> file;
  std::string error;
  // ASSERT_TRUE returns from this void helper on failure, so a failed encoding writes no file and
  // the test's fatal failure is left for the caller to stop on.
  ASSERT_TRUE(graphics::WriteBmpFile(image, 32, &file, &error)) << error;
  std::filesystem::create_directories("CG");
  WriteFile("CG/" + name + ".bmp", std::string(file.begin(), file.end()));
}

// The area is half open: x from a.x up to a.x + a.w - 1, and the same for y.
bool Inside(const Area& a, int x, int y) {
  return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

// The pictures of background 3, character 4 and frame 5, and a clear title sheet.
void WriteCoverParts() {
  // The whole picture starts as the top-left colour, then three rectangles paint the other
  // quarters. This split at x=180 and y=245 is why the tests sample (50,50), (300,50), (50,400)
  // and (300,400).
  WriteFlatPicture("CVBG03", kCoverWidth, kCoverHeight, kTopLeft,
                   {{{180, 0, 180, 245}, kTopRight},
                    {{0, 245, 180, 245}, kBottomLeft},
                    {{180, 245, 180, 245}, kBottomRight}});
  // Clear pixels are black with alpha 0. If compositing ignored alpha they would blacken the
  // background, and the quarter checks would fail.
  WriteAlphaPicture("CVChr04", kCoverWidth, kCoverHeight, [](int x, int y) {
    return Inside(kCharacterArea, x, y) ? Pixel{kCharacter, 255} : Pixel{0x000000, 0};
  });
  // The frame's interior is clear white. If alpha were ignored it would turn every inner sample
  // white instead of the colour of the layer below.
  WriteAlphaPicture("CVFrame05", kCoverWidth, kCoverHeight, [](int x, int y) {
    const bool border =
        x < kBorder || y < kBorder || x >= kCoverWidth - kBorder || y >= kCoverHeight - kBorder;
    return border ? Pixel{kFrame, 255} : Pixel{0xFFFFFF, 0};
  });
  // A fully clear title sheet, so the only colours the text step can change are the glyphs
  // themselves, which is what the placement test relies on.
  WriteAlphaPicture("CoverSBase", kCoverWidth, kCoverHeight, [](int, int) {
    return Pixel{0x000000, 0};
  });
}

// Selects the parts numbered 3, 4 and 5, the ones whose pictures WriteCoverParts made. position
// picks the entry of kCoverPlacements used for the text.
CoverSettings Parts(int32_t position = 0) {
  CoverSettings s;
  s.back = 3;
  s.person = 4;
  s.frame = 5;
  s.position = position;
  return s;
}

// Copies the plane's colour bytes at three per pixel, width times height, so a before and after
// snapshot can be compared for any change at all.
std::vector<uint8_t> Colours(const graphics::Plane& plane) {
  const size_t bytes = static_cast<size_t>(graphics::PlaneWidth(plane)) *
                       static_cast<size_t>(graphics::PlaneHeight(plane)) * 3;
  return {plane.colorBits, plane.colorBits + bytes};
}

class CoverTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // The font choice is shared state that one test changes, so it is saved here and put back in
    // TearDown.
    fontChoice_ = LoadShared(Settings().fontChoice);
    oldRoot_ = save::Saves().root;
    // Points the save root into the test's own directory so own pictures are read from and written
    // under it. The previous root comes back in TearDown.
    save::Saves().root = env_->path() + "/root/";
    // Own pictures are written into this folder by the tests, so it has to exist first.
    std::filesystem::create_directories(save::CoverDataFolder());
    WriteCoverParts();
  }
  void TearDown() override {
    save::Saves().root = oldRoot_;
    StoreShared(Settings().fontChoice, fontChoice_);
    ScreensTest::TearDown();
  }

  // Message texts shown since the last call.
  std::vector<std::string> NewReports() {
    // seenReports_ marks how many message boxes were already returned, so each call yields only
    // the boxes shown after the previous call.
    const std::vector<platform::BoxRequest> shown = boxes_.Shown();
    std::vector<std::string> texts;
    for (size_t i = seenReports_; i < shown.size(); ++i) texts.push_back(shown[i].text);
    seenReports_ = shown.size();
    return texts;
  }

  // The int registers are read per cover by index. Title and file name get a register per cover
  // number, while _PenName is a single register shared by all covers.
  static void DeclareCoverRegisters(int cover) {
    for (const char* name :
         {"_CoverBack", "_CoverPerson", "_CoverFrame", "_CoverPosition", "_CoverUserFlg"})
      ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
    const std::string n = std::to_string(cover);
    for (const std::string& name :
         {"_ComicName" + n, "_CoverFileName" + n, std::string("_PenName")})
      ASSERT_TRUE(script::CreateRegister(name, script::kRegChar));
  }
  // Writes each setting at index n of its register, and writes the strings into the cover's own
  // registers or into the shared _PenName. ownPicture is stored as 1 or 0.
  static void StoreCover(int cover, const CoverSettings& s) {
    const std::string n = std::to_string(cover), at = "[" + n + "]";
    script::InsertRegister("_CoverBack" + at, s.back);
    script::InsertRegister("_CoverPerson" + at, s.person);
    script::InsertRegister("_CoverFrame" + at, s.frame);
    script::InsertRegister("_CoverPosition" + at, s.position);
    script::InsertRegister("_CoverUserFlg" + at, s.ownPicture ? 1 : 0);
    script::InsertRegister("_ComicName" + n, 0, s.title);
    script::InsertRegister("_CoverFileName" + n, 0, s.fileName);
    script::InsertRegister("_PenName", 0, s.penName);
  }

  // The cover rendered into a fresh plane of its size.
  void Render(const CoverSettings& s, CoverPlane& target) {
    // ok() is false when the cover-sized plane could not be made, and rendering into it would be
    // meaningless.
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(screens::RenderCover(*target, s));
  }

  std::string OwnPicturePath(const std::string& name) {
    return save::CoverDataFolder() + "/" + name;
  }

  int32_t fontChoice_ = 0;
  std::string oldRoot_;
  size_t seenReports_ = 0;
};

TEST_F(CoverTest, SettingsComeFromTheCoversRegisters) {
  // No register is declared yet, so reading must give all zeros and empty strings without showing
  // any report.
  const CoverSettings none = screens::ReadCoverSettings(2);
  EXPECT_EQ(none.back, 0);
  EXPECT_EQ(none.person, 0);
  EXPECT_EQ(none.frame, 0);
  EXPECT_EQ(none.position, 0);
  EXPECT_FALSE(none.ownPicture);
  EXPECT_EQ(none.title, "");
  EXPECT_EQ(none.penName, "");
  EXPECT_TRUE(NewReports().empty());

  DeclareCoverRegisters(2);
  // Field order is back, person, frame, position, ownPicture, fileName, title, penName. The title
  // is stored in GBK because that is the encoding the registers hold.
  CoverSettings stored{7, 8, 20, 6, true, "a.png", platform::Utf8ToGbk("漫画"), "Pen"};
  StoreCover(2, stored);
  // Writes a different index of the same register to prove that reading takes cover 2's element
  // only.
  script::InsertRegister("_CoverBack[3]", 1);  // another cover's value
  const CoverSettings read = screens::ReadCoverSettings(2);
  EXPECT_EQ(read.back, 7);
  EXPECT_EQ(read.person, 8);
  EXPECT_EQ(read.frame, 20);
  EXPECT_EQ(read.position, 6);
  EXPECT_TRUE(read.ownPicture);
  EXPECT_EQ(read.fileName, "a.png");
  EXPECT_EQ(read.title, platform::Utf8ToGbk("漫画"));
  EXPECT_EQ(read.penName, "Pen");
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(CoverTest, ValuesOutOfRangeAreReportedOnceAndReadAsZero) {
  DeclareCoverRegisters(4);
  // Frame 20 is accepted while back 21, person -1 and position 7 are not. All the rejected values
  // come back in one report, in field order, and each reads as zero.
  StoreCover(4, {21, -1, 20, 7, false, "", "", ""});
  const CoverSettings read = screens::ReadCoverSettings(4);
  EXPECT_EQ(read.back, 0);
  EXPECT_EQ(read.person, 0);
  EXPECT_EQ(read.frame, 20);
  EXPECT_EQ(read.position, 0);
  EXPECT_EQ(NewReports(),
            (std::vector<std::string>{"封面设定不合法: _CoverBack[4] = 21, _CoverPerson[4] = -1, "
                                      "_CoverPosition[4] = 7"}));
}

TEST_F(CoverTest, LayersStackBackgroundCharacterFrame) {
  CoverPlane cover;
  Render(Parts(), cover);
  EXPECT_EQ(ColourAt(*cover, 3, 3), kFrame);
  EXPECT_EQ(ColourAt(*cover, 180, 487), kFrame);
  EXPECT_EQ(ColourAt(*cover, 150, 150), kCharacter);
  EXPECT_EQ(ColourAt(*cover, 50, 50), kTopLeft);  // the character's mask is clear here
  EXPECT_EQ(ColourAt(*cover, 300, 50), kTopRight);
  EXPECT_EQ(ColourAt(*cover, 50, 400), kBottomLeft);
  EXPECT_EQ(ColourAt(*cover, 300, 400), kBottomRight);
  // Even where the character's mask is clear, the finished cover is fully opaque.
  EXPECT_EQ(MaskAt(*cover, 50, 50), 255);
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(CoverTest, AMissingPictureLeavesItsLayerOut) {
  CoverSettings s = Parts();
  // No CVChr09 picture exists. The plane is pre-filled with (1,2,3) so the check at (150,150)
  // proves the background was still drawn there instead of the fill surviving.
  s.person = 9;
  CoverPlane cover;
  Fill(*cover, 1, 2, 3);
  Render(s, cover);
  EXPECT_EQ(ColourAt(*cover, 150, 150), kTopLeft);
  EXPECT_EQ(ColourAt(*cover, 3, 3), kFrame);
  const std::vector<std::string> reports = NewReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("CVChr09"), std::string::npos) << reports[0];
}

TEST_F(CoverTest, ATargetSmallerThanTheCoverIsLeftAlone) {
  graphics::Plane small;
  // One row short of the cover. RenderCover must return false, and the snapshot shows that no byte
  // was touched.
  ASSERT_TRUE(graphics::CreatePlane(small, kCoverWidth, kCoverHeight - 1));
  Fill(small, 9, 8, 7);
  const std::vector<uint8_t> before = Colours(small);
  EXPECT_FALSE(screens::RenderCover(small, Parts()));
  EXPECT_EQ(Colours(small), before);
  graphics::FreePlane(small);
}

struct PlacementCase {
  int32_t position;
  // True tests the title's place and false the pen name's.
  bool title;  // else the pen name
};

class CoverTextTest : public CoverTest, public ::testing::WithParamInterface<PlacementCase> {};

// The pixels the text changed lie in its place and follow its alignment.
TEST_P(CoverTextTest, TextLiesInItsPlacement) {
  const PlacementCase c = GetParam();
  CoverPlane plain, written;
  Render(Parts(c.position), plain);
  CoverSettings s = Parts(c.position);
  (c.title ? s.title : s.penName) = platform::Utf8ToGbk("AB漫画");
  Render(s, written);
  const screens::CoverPlacement& placement = screens::kCoverPlacements[c.position];
  const screens::CoverTextPlace& place = c.title ? placement.title : placement.penName;
  const int size = c.title ? screens::kCoverTitleSize : screens::kCoverPenNameSize;
  int left = kCoverWidth, right = -1, whites = 0;
  for (int y = 0; y < kCoverHeight; ++y)
    for (int x = 0; x < kCoverWidth; ++x) {
      const uint32_t now = ColourAt(*written, x, y);
      if (now == ColourAt(*plain, x, y)) continue;
      // The allowed rows run from one above place.top to 2 * size below it, leaving room for glyph
      // descent and outline.
      ASSERT_GE(y, place.top - 1) << x << "," << y;
      ASSERT_LE(y, place.top + 2 * size) << x << "," << y;
      left = std::min(left, x);
      right = std::max(right, x);
      // Counts changed pixels that became pure white; at least one proves glyphs were drawn, not
      // just shading.
      whites += now == 0xFFFFFF;
    }
  EXPECT_GT(whites, 0);
  ASSERT_GE(left, place.left - 1);
  ASSERT_LE(right, place.right);
  switch (place.align) {
    case screens::CoverAlign::kLeft:
      // Left-aligned text must start within two pixels of its left edge.
      EXPECT_LE(left, place.left + 2);
      break;
    case screens::CoverAlign::kRight:
      EXPECT_GE(right, place.right - 5);
      break;
    case screens::CoverAlign::kCentre:
      // Integer midpoints of the drawn span and the place must agree within 4 pixels.
      EXPECT_NEAR((left + right) / 2, (place.left + place.right) / 2, 4);
      break;
  }
}

std::vector<PlacementCase> AllPlacements() {
  // Every placement is tried twice, once for the title and once for the pen name.
  std::vector<PlacementCase> cases;
  for (int32_t p = 0; p < screens::kCoverPlacementCount; ++p)
    for (const bool title : {true, false}) cases.push_back({p, title});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Placements, CoverTextTest, ::testing::ValuesIn(AllPlacements()));

TEST_F(CoverTest, TextsUseTheChosenFamilyAndTheirSizes) {
  CoverSettings s = Parts();
  s.title = "T";
  s.penName = "P";
  // Choice 0 must ask for the Hei face and 1 for the Song face. Each render asks for exactly two
  // faces, title then pen name, and the title must be taller.
  for (const int32_t choice : {0, 1}) {
    StoreShared(Settings().fontChoice, choice);
    const size_t before = glyphs_->Requests().size();
    CoverPlane cover;
    Render(s, cover);
    const std::vector<text::FaceRequest> requests = glyphs_->Requests();
    ASSERT_EQ(requests.size(), before + 2);
    const text::FaceRequest& title = requests[before];
    const text::FaceRequest& pen = requests[before + 1];
    const std::string_view face = choice == 0 ? text::kFaceHei : text::kFaceSong;
    EXPECT_EQ(title.face, face);
    EXPECT_EQ(pen.face, face);
    EXPECT_EQ(title.weight, screens::kCoverTitleWeight);
    EXPECT_EQ(pen.weight, screens::kCoverPenNameWeight);
    EXPECT_GT(title.pixelHeight, pen.pixelHeight);
  }
}

TEST_F(CoverTest, AnOwnPictureReplacesBackgroundAndCharacter) {
  // A full cover-size PNG in kOwn, written as red, green, blue per pixel as stbi_write_png expects
  // for three components.
  std::vector<uint8_t> rgb(size_t{kCoverWidth} * kCoverHeight * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = kOwn >> 16;
    rgb[i + 1] = (kOwn >> 8) & 0xFF;
    rgb[i + 2] = kOwn & 0xFF;
  }
  ASSERT_TRUE(stbi_write_png(OwnPicturePath("own.png").c_str(), kCoverWidth, kCoverHeight, 3,
                             rgb.data(), kCoverWidth * 3));
  CoverSettings s = Parts();
  s.ownPicture = true;
  s.fileName = "own.png";
  CoverPlane cover;
  Render(s, cover);
  EXPECT_EQ(ColourAt(*cover, 150, 150), kOwn);
  EXPECT_EQ(ColourAt(*cover, 300, 400), kOwn);
  // The own picture replaces only the background and the character, so the frame is still drawn
  // over it.
  EXPECT_EQ(ColourAt(*cover, 3, 3), kFrame);
  EXPECT_TRUE(NewReports().empty());
}

struct FallbackCase {
  const char* name;
  // A name with no file tests a missing picture; otherwise the content is written under that name.
  const char* content;  // nullptr: no file
  bool reported;
};

class CoverFallbackTest : public CoverTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CoverFallbackTest, AnOwnPictureThatCannotBeLoadedFallsBack) {
  const FallbackCase c = GetParam();
  if (c.content != nullptr) WriteFile(OwnPicturePath(c.name), c.content);
  CoverSettings s = Parts();
  s.ownPicture = true;
  s.fileName = c.name;
  CoverPlane cover;
  // The fill proves the fallback draws the normal parts over the whole cover rather than leaving
  // the target as it was.
  Fill(*cover, 1, 2, 3);
  Render(s, cover);
  EXPECT_EQ(ColourAt(*cover, 150, 150), kCharacter);
  EXPECT_EQ(ColourAt(*cover, 50, 50), kTopLeft);
  EXPECT_EQ(ColourAt(*cover, 300, 400), kBottomRight);
  EXPECT_EQ(NewReports().size(), c.reported ? 1u : 0u);
}

// A missing file falls back silently, while broken content and a name leading out of the folder
// each give one report, the last even though no file exists.
INSTANTIATE_TEST_SUITE_P(Files, CoverFallbackTest,
                         ::testing::Values(FallbackCase{"missing.png", nullptr, false},
                                           FallbackCase{"bad.png", "\x89PNG\r\n\x1a\nbroken", true},
                                           FallbackCase{"../outside.png", nullptr, true}));

// Stores cover 2 with a pen name and clears the plane to black, so untouched pixels read 0.
// expected_ is rendered from the same registers as the reference image.
class CoverPresentationTest : public CoverTest {
 protected:
  void SetUp() override {
    CoverTest::SetUp();
    if (HasFatalFailure()) return;
    DeclareCoverRegisters(2);
    CoverSettings s = Parts();
    s.penName = "P";
    StoreCover(2, s);
    Fill(graphics::PlaneByNumber(kPlane), 0, 0, 0);
    ASSERT_TRUE(expected_.ok());
    ASSERT_TRUE(screens::RenderCover(*expected_, screens::ReadCoverSettings(2)));
  }

  CoverPlane expected_;
};

TEST_F(CoverPresentationTest, FullSizeIsTheCoverPixelForPixel) {
  // Type 3 is the full-size copy. The comparison covers only the overlap of cover and plane, and
  // every pixel there must be opaque.
  screens::PresentCover(kPlane, 3, 2);
  const graphics::Plane& plane = graphics::PlaneByNumber(kPlane);
  const int w = std::min(kCoverWidth, graphics::PlaneWidth(plane));
  const int h = std::min(kCoverHeight, graphics::PlaneHeight(plane));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(ColourAt(plane, x, y), ColourAt(*expected_, x, y)) << x << "," << y;
      ASSERT_EQ(MaskAt(plane, x, y), 255) << x << "," << y;
    }
  EXPECT_TRUE(NewReports().empty());
}

TEST_F(CoverPresentationTest, AFifthIsAScaledCopyWithItsCommentBelow) {
  // Presentation type t uses kCoverPresentations[t - 1]. w and h are the spans between corners, so
  // the asserts fix the scaled cover at 72 by 98 pixels.
  screens::PresentCover(kPlane, 1, 2);
  const graphics::Plane& plane = graphics::PlaneByNumber(kPlane);
  const screens::CoverPresentation& p = screens::kCoverPresentations[0];
  const int w = p.corners.p[1].x - p.corners.p[0].x, h = p.corners.p[3].y - p.corners.p[0].y;
  ASSERT_EQ(w + 1, 72);
  ASSERT_EQ(h + 1, 98);
  // Middles of the parts' uniform areas, away from their edges.
  for (const auto& [cx, cy] : std::vector<std::pair<int, int>>{
           {60, 60}, {300, 60}, {60, 400}, {300, 400}, {150, 150}, {180, 4}}) {
    // Maps a cover point linearly into the scaled copy: column 0 maps to 0 and column kCoverWidth
    // - 1 maps to w. Samples are taken in flat areas so rounding cannot land on another part.
    const int x = cx * w / (kCoverWidth - 1), y = cy * h / (kCoverHeight - 1);
    EXPECT_EQ(ColourAt(plane, x, y), ColourAt(*expected_, cx, cy)) << cx << "," << cy;
  }
  EXPECT_EQ(ColourAt(plane, 100, 50), 0u);  // beside the cover: untouched
  int whites = 0;
  // The comment line must leave white glyph pixels in the band of 2 * kCoverCommentSize rows
  // starting at textY, to the right of textX.
  for (int y = p.textY; y < p.textY + 2 * screens::kCoverCommentSize; ++y)
    for (int x = p.textX; x < graphics::PlaneWidth(plane); ++x)
      whites += ColourAt(plane, x, y) == 0xFFFFFF;
  EXPECT_GT(whites, 0);
}

TEST_F(CoverPresentationTest, CommentLinesCarryThePenName) {
  EXPECT_EQ(screens::CoverComment(1, "Pen"), platform::Utf8ToGbk("作者：Pen"));
  // Passing "%s" as the pen name checks that the name is inserted as plain text and not read as a
  // format.
  EXPECT_EQ(screens::CoverComment(0, "%s"), platform::Utf8ToGbk("%s老师的最新作品！"));
}

TEST_F(CoverPresentationTest, EveryPresentationOtherThanFullSizeFitsA640By480Plane) {
  for (int t = 1; t <= screens::kCoverPresentationCount; ++t) {
    // Type 3 is the full-size copy, which need not fit. Every other type's corners and its 16-row
    // text line must lie inside 640 by 480.
    if (t == 3) continue;
    const screens::CoverPresentation& p = screens::kCoverPresentations[t - 1];
    for (const graphics::QuadPoint& c : p.corners.p) {
      EXPECT_TRUE(c.x >= 0 && c.x < 640 && c.y >= 0 && c.y < 480) << t;
    }
    EXPECT_TRUE(p.textX >= 0 && p.textX < 640 && p.textY >= 0 && p.textY + 16 <= 480) << t;
  }
}

struct BadCall {
  int32_t plane, type, cover;
  const char* report;
};

class CoverBadCallTest : public CoverPresentationTest,
                         public ::testing::WithParamInterface<BadCall> {};

TEST_P(CoverBadCallTest, IsReportedAndDrawsNothing) {
  const BadCall c = GetParam();
  // Each bad argument must give exactly one report with its value and leave the plane's colours
  // byte for byte as they were.
  const std::vector<uint8_t> before = Colours(graphics::PlaneByNumber(kPlane));
  screens::PresentCover(c.plane, c.type, c.cover);
  EXPECT_EQ(NewReports(), (std::vector<std::string>{c.report}));
  EXPECT_EQ(Colours(graphics::PlaneByNumber(kPlane)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CoverBadCallTest,
    ::testing::Values(BadCall{99, 1, 2, "SystemScreenOpen指令 : 平面编号不合法 : 99"},
                      BadCall{-1, 1, 2, "SystemScreenOpen指令 : 平面编号不合法 : -1"},
                      BadCall{kPlane, 0, 2, "SystemScreenOpen指令 : 封面展示种类不合法 : 0"},
                      BadCall{kPlane, 20, 2, "SystemScreenOpen指令 : 封面展示种类不合法 : 20"},
                      BadCall{kPlane, 1, 0, "SystemScreenOpen指令 : 封面编号不合法 : 0"},
                      BadCall{kPlane, 1, 10, "SystemScreenOpen指令 : 封面编号不合法 : 10"}));

TEST_F(CoverPresentationTest, SystemScreenOpenSixPresentsTheCover) {
  // Command 147 with 6 as its first argument presents plane kPlane with type 3, full size, for
  // cover 2. The samples must match the reference cover.
  env_->AddScript("q.dat", Lines({"147(6," + std::to_string(kPlane) + ",3,2)"}));
  env_->Run(env_->Load(0, "q.dat"));
  const graphics::Plane& plane = graphics::PlaneByNumber(kPlane);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{3, 3}, {150, 150}, {60, 60}, {60, 400}})
    EXPECT_EQ(ColourAt(plane, x, y), ColourAt(*expected_, x, y)) << x << "," << y;
  EXPECT_TRUE(NewReports().empty());
}

}  // namespace
}  // namespace nivar::testing
