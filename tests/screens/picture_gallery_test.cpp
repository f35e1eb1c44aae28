// The picture gallery: entries unlocked by any seen variant, the new mark until viewed, paging
// round the ten pages, the viewer's variants and scrolling, and every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "screen_pictures.h"
#include "screens/picture_gallery.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"

namespace nivar::testing {
namespace {

// The pictures are 208 by 576, and kRest lies below every button and mark, so a pixel there shows
// the page's base picture.
constexpr int kWidth = 208, kHeight = 576;
constexpr GamePoint kRest{200, 560};
// These are the flat colours of the C, S and NEW pictures, so a pixel read tells which one was
// drawn at a spot.
constexpr uint32_t kUnlockedLook = 0x00FF00, kHoverLook = 0xFF0000, kNewMark = 0xFFFFFF;

// Ten tabs run along the top row, with page n at x 20n, so page 9's tab ends at x 196.
constexpr Area TabArea(int page) {
  return {page * 20, 0, 16, 16};
}
// Entries sit four to a row, 40 pixels apart, from y 60; entry 10 is at (80, 140).
constexpr Area EntryArea(int j) {
  return {(j % 4) * 40, 60 + (j / 4) * 40, 30, 30};
}
// The new mark is drawn in an 8-pixel square just right of each entry.
constexpr Area NewMarkArea(int j) {
  return {(j % 4) * 40 + 30, 60 + (j / 4) * 40, 8, 8};
}
// kTabPastTheEnd carries code 25, beyond the tabs' 11 to 20, and the paging test expects it to be
// ignored.
constexpr Area kPrevious{0, 30, 16, 16}, kNext{20, 30, 16, 16}, kClose{40, 30, 16, 16},
    kClose3{60, 30, 16, 16}, kClose5{80, 30, 16, 16}, kTabPastTheEnd{100, 30, 16, 16};

// Each page's base picture has a colour of its own.
constexpr uint32_t PageColour(int number) {
  // Numbers run 1 to 10 for pages 0 to 9, giving 0x101001 to 0x10100A.
  return 0x101000 + static_cast<uint32_t>(number);
}

class PictureGalleryTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // Tab codes 11 to 20 pick pages 0 to 9 and entry codes 70 to 80 pick entries 0 to 10. The new
    // marks get 150 to 160 in a mask of their own.
    std::vector<Button> buttons = {{kPrevious, 30}, {kNext, 35},   {kClose, 45},
                                   {kClose3, 50},   {kClose5, 60}, {kTabPastTheEnd, 25}};
    std::vector<Button> marks;
    for (int page = 0; page < 10; ++page)
      buttons.push_back({TabArea(page), static_cast<uint8_t>(11 + page)});
    for (int j = 0; j < 11; ++j) {
      buttons.push_back({EntryArea(j), static_cast<uint8_t>(70 + j)});
      marks.push_back({NewMarkArea(j), static_cast<uint8_t>(150 + j)});
    }
    WriteMaskPicture("CGModeMask", kWidth, kHeight, buttons);
    WriteMaskPicture("CGModeNEWM", kWidth, kHeight, marks);
    WriteFlatPicture("CGModeNEW", kWidth, kHeight, kNewMark);
    // Each page gets a base picture in its own colour, an unlocked look (C) and a hover look (S).
    for (int n = 1; n <= 10; ++n) {
      const std::string name = "CGMode1-" + std::to_string(n);
      WriteFlatPicture(name, kWidth, kHeight, PageColour(n));
      WriteFlatPicture(name + "C", kWidth, kHeight, kUnlockedLook);
      WriteFlatPicture(name + "S", kWidth, kHeight, kHoverLook);
    }
    WriteSystemSounds();
    MoveCursor(kRest);
  }

  static void Seen(const std::string& name, int32_t value) {
    // Value 0 marks a picture seen but not yet viewed, so it gets the new mark; 1 marks it viewed.
    ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
    ASSERT_TRUE(script::InsertRegister(name, value));
  }
  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  // The first entry, a picture twice the window's width (its left half 0x111111, its right half
  // 0x222222), opened in the viewer.
  void OpenWidePicture() {
    // The highest-numbered plane is freed and made again at 416 by 576, big enough for the wide
    // picture.
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    graphics::Plane& large = graphics::PlaneByNumber(c.maxPlane - 1);
    graphics::FreePlane(large);
    ASSERT_TRUE(graphics::CreatePlane(large, 2 * kWidth, kHeight));
    WriteFlatPicture("a01", 2 * kWidth, kHeight, 0x111111,
                     {{{kWidth, 0, kWidth, kHeight}, 0x222222}});
    // Seen with 0, entry 0 of page 0 is unlocked.
    Seen("@a01", 0);
    Press(EntryArea(0));
  }
  void Press(const Area& a) {
    Then([a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  void Note(std::vector<uint32_t>* seen, const Area& a) {
    Then([seen, a] { seen->push_back(At(a)); });
  }
  static uint32_t At(const Area& a) {
    return ColourAt(graphics::PlaneByNumber(0), a.x + 2, a.y + 2);
  }
  // No button covers kRest, so the colour there tells which page's base picture is shown.
  static uint32_t Shown() { return At({kRest.x, kRest.y, 1, 1}); }
  void NotePage(std::vector<uint32_t>* pages) {
    Then([pages] { pages->push_back(Shown()); });
  }
};

TEST(PictureTableTest, PagesVariantsAndRegisters) {
  // Rows are pages and columns are entries; the eleventh entry of the last page is empty.
  EXPECT_STREQ(screens::kPictureTable[0][0], "a01");
  EXPECT_STREQ(screens::kPictureTable[1][2], "a16");
  EXPECT_STREQ(screens::kPictureTable[7][10], "z01");
  EXPECT_STREQ(screens::kPictureTable[9][9], "g08");
  EXPECT_STREQ(screens::kPictureTable[9][10], "");
  // Variant 0 is the base picture with no suffix. Variant n adds "r" and the number, and its seen
  // register adds a leading "@".
  EXPECT_EQ(screens::VariantSuffix(0), "");
  EXPECT_EQ(screens::VariantSuffix(17), "r17");
  EXPECT_EQ(screens::SeenRegister("a01", 2), "@a01r2");
}

TEST(ScrollModeTest, WiderTallerOrBoth) {
  struct Case {
    int32_t w, h;
    int mode;
  };
  // Against a 640 by 480 window the mode is 0 when the picture fits, 1 when it is only wider, 2
  // when only taller and 3 when both; a single pixel over counts.
  for (const Case& c : {Case{640, 480, 0}, Case{320, 200, 0}, Case{641, 480, 1}, Case{640, 481, 2},
                        Case{1024, 1024, 3}})
    EXPECT_EQ(screens::ScrollMode(c.w, c.h, 640, 480), c.mode) << c.w << "x" << c.h;
}

TEST_F(PictureGalleryTest, PagingGoesRoundAndIgnoresTabsPastTheLastPage) {
  std::vector<uint32_t> pages;
  // The gallery opens on page 1, returns there through Next from page 10, and stays put when the
  // tab past the end is pressed.
  NotePage(&pages);
  Press(kPrevious);  // page 1 to 10
  NotePage(&pages);
  Press(kNext);  // 10 to 1
  NotePage(&pages);
  Press(TabArea(3));
  NotePage(&pages);
  Press(kTabPastTheEnd);
  NotePage(&pages);
  Press(kNext);
  NotePage(&pages);
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  EXPECT_EQ(pages, (std::vector<uint32_t>{PageColour(1), PageColour(10), PageColour(1),
                                          PageColour(4), PageColour(4), PageColour(5)}));
  // None of these presses reports anything.
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(PictureGalleryTest, TheCurrentTabShowsItsHoverLook) {
  std::vector<uint32_t> seen;
  // On page 1 its own tab shows the hover look and tab 2 the base colour. After Next the two swap,
  // with page 2's base colour on tab 1.
  Note(&seen, TabArea(0));
  Note(&seen, TabArea(1));
  Press(kNext);
  Note(&seen, TabArea(0));
  Note(&seen, TabArea(1));
  Then([] { PressRight(kRest); });
  screens::PictureModeScreen();
  EXPECT_EQ(seen, (std::vector<uint32_t>{kHoverLook, PageColour(1), PageColour(2), kHoverLook}));
}

TEST_F(PictureGalleryTest, AnyVariantUnlocksAndTheViewerShowsOnlySeenOnes) {
  Seen("@a02r3", 0);  // seen, never viewed: new
  Seen("@a03", 1);    // viewed already
  // Both pictures exist, so the viewer's colour tells which variant it chose.
  WriteFlatPicture("a02", 64, 64, 0x654321);
  WriteFlatPicture("a02r3", 64, 64, 0x123456);
  std::vector<uint32_t> seen;
  Note(&seen, EntryArea(0));
  Note(&seen, EntryArea(1));
  Note(&seen, NewMarkArea(1));
  Note(&seen, EntryArea(2));
  Note(&seen, NewMarkArea(2));
  Press(EntryArea(0));  // locked: nothing happens
  NotePage(&seen);
  Press(EntryArea(1));
  // Inside the viewer the picture reads 0x123456, so a02r3 is shown and the never-seen base a02 is
  // passed over.
  Then([&seen] { seen.push_back(At({10, 10, 1, 1})); });
  Then([] { PressRight(kRest); });  // the only seen variant: back to the page
  NotePage(&seen);
  Note(&seen, NewMarkArea(1));
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  // The colours in order: locked entry 0 at the base colour, entry 1 unlocked with its new mark,
  // entry 2 unlocked with no mark, the page after the locked press, the viewer, the page again,
  // and entry 1's mark gone.
  EXPECT_EQ(seen, (std::vector<uint32_t>{PageColour(1), kUnlockedLook, kNewMark, kUnlockedLook,
                                         PageColour(1), PageColour(1), 0x123456, PageColour(1),
                                         PageColour(1)}));
  // Viewing set the variant's register to 1 and made no register for the unseen base picture.
  EXPECT_EQ(script::IntRead("@a02r3"), 1);
  EXPECT_EQ(script::RegisterType("@a02"), -1);
}

// A seen variant whose picture is gone is reported and passed over, not shown as whatever the
// large plane held before.
TEST_F(PictureGalleryTest, TheViewerPassesOverAMissingPicture) {
  // @a01 is seen, but a01 has no picture; only a01r1 is written.
  Seen("@a01", 0);
  Seen("@a01r1", 0);
  WriteFlatPicture("a01r1", 64, 64, 0x123456);
  std::vector<uint32_t> seen;
  Press(EntryArea(0));
  Then([&seen] { seen.push_back(At({10, 10, 1, 1})); });
  Then([] { PressRight(kRest); });
  NotePage(&seen);
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x123456, PageColour(1)}));
  // Both registers are set to 1, the missing picture's too, and one error box is shown.
  EXPECT_EQ(script::IntRead("@a01"), 1);
  EXPECT_EQ(script::IntRead("@a01r1"), 1);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(PictureGalleryTest, ThePageNineEleventhEntryIsEmpty) {
  // These two fill entries 0 and 9 of the last page.
  for (const char* id : {"z13", "g08"}) Seen(std::string("@") + id, 0);
  std::vector<uint32_t> seen;
  Press(TabArea(9));
  Note(&seen, EntryArea(0));
  Note(&seen, EntryArea(9));
  Note(&seen, EntryArea(10));
  // Pressing the empty entry leaves the page as it is.
  Press(EntryArea(10));
  NotePage(&seen);
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  EXPECT_EQ(seen,
            (std::vector<uint32_t>{kUnlockedLook, kUnlockedLook, PageColour(10), PageColour(10)}));
}

// A picture twice the window's width: dragging moves it the other way, within its edges, and
// the vertical movement is ignored.
TEST_F(PictureGalleryTest, TheViewerScrollsAWiderPictureAcrossOnly) {
  OpenWidePicture();
  std::vector<uint32_t> seen;
  Then([&seen] { seen.push_back(At({100, 10, 1, 1})); });
  // The press at x 150 and the move to x 0 scroll 150 pixels. Screen x 0 then shows picture x 150
  // (left half), and screen x 100 shows x 250 (right half, which starts at 208).
  Then([] { ClickAt({150, 300}); });
  Then([] { MoveCursor({0, 100}); });  // 150 across
  Then([&seen] {
    seen.push_back(At({0, 10, 1, 1}));
    seen.push_back(At({100, 10, 1, 1}));
  });
  // A 450-pixel scroll would pass the edge, so the offset stops at 416 - 208 = 208 and x 0 reads
  // the right half.
  Then([] { MoveCursor({-300, 100}); });  // past the right edge: held at 208
  Then([&seen] { seen.push_back(At({0, 10, 1, 1})); });
  Then([] { ReleaseLeft(); });
  Then([] { MoveCursor({200, 100}); });  // released: nothing moves
  Then([&seen] { seen.push_back(At({0, 10, 1, 1})); });
  // The first right click closes the viewer, and the second leaves the gallery with 0.
  Then([] { PressRight(kRest); });
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x111111, 0x111111, 0x222222, 0x222222, 0x222222}));
}

// The moves and the release that both come before the viewer looks again after taking the press
// still drag the picture from the press to the release.
TEST_F(PictureGalleryTest, AWholeDragBetweenTwoLooksStillScrolls) {
  OpenWidePicture();
  std::vector<uint32_t> seen;
  Then([&seen] { seen.push_back(At({100, 10, 1, 1})); });
  Then([] { ClickAt({150, 300}); });
  // The move and the release land in the same step, yet the offset still becomes 150, so x 100
  // reads picture x 250 in the right half.
  Then([] {
    MoveCursor({0, 100});
    ReleaseLeft();
  });
  Then([&seen] { seen.push_back(At({100, 10, 1, 1})); });
  Then([] { PressRight(kRest); });
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::PictureModeScreen(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x111111, 0x222222}));
}

TEST_F(PictureGalleryTest, ClosingCodesAndResults) {
  struct Case {
    const char* name;
    Area button;
    bool rightClick;
    int32_t result;
  };
  // Each way out gives its own result.
  const Case cases[] = {{"close", kClose, false, 0},
                        {"to_3", kClose3, false, 3},
                        {"to_5", kClose5, false, 5},
                        {"right_click", {}, true, 0}};
  for (const Case& c : cases) {
    if (c.rightClick) {
      Then([] { PressRight(kRest); });
    } else {
      Press(c.button);
    }
    EXPECT_EQ(screens::PictureModeScreen(), c.result) << c.name;
    // Every way out resets :AutoIntLayer and sets screenDrawHold to 1.
    EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0) << c.name;
    EXPECT_EQ(script::State().screenDrawHold, 1) << c.name;
    // Clearing it here means the next case's check of 1 shows that exit set it again.
    script::State().screenDrawHold = 0;
  }
}

TEST_F(PictureGalleryTest, TheQuitFlagEndsTheGridAndTheViewer) {
  Then([] { script::State().quit.store(true); });
  // The quit flag ends the grid with 255.
  EXPECT_EQ(screens::PictureModeScreen(), 255);
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);

  // The flag is lowered before the second run, which opens entry 0 in the viewer and raises the
  // flag there.
  script::State().quit.store(false);
  Seen("@a01", 0);
  WriteFlatPicture("a01", 64, 64, 0x123456);
  Press(EntryArea(0));
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::PictureModeScreen(), 255);
}

}  // namespace
}  // namespace nivar::testing
