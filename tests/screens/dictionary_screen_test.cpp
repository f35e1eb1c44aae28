// The dictionary screen on an 800 x 600 game: where it opens, the rows and their states, the
// scroll bar's buttons, drag and wheel, the seen count's digits, the marks of instruction 147 and
// the entry texts read from "Dictionary.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "save/global_block.h"
#include "screen_pictures.h"
#include "screens/dictionary_entries.h"
#include "screens/dictionary_screen.h"
#include "screens/screens.h"
#include "screens/script_screens.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

// SetUp recreates the planes at this size, so the screen's fixed rectangles below fall where these
// tests read pixels.
constexpr int kWidth = 800, kHeight = 600;
// Each picture gets one flat colour, so a pixel read back tells which picture drew it: kBase the
// page, kSheet the CoverSBase sheet, kThumb and kTabLit strips of the parts sheet, and kPicture an
// entry's picture.
constexpr uint32_t kBase = 0x202020, kSheet = 0x000040, kThumb = 0xFF00FF, kTabLit = 0x0000FF,
                   kPicture = 0xFF0000;
// This spot lies on none of the mask's buttons, so nothing is lit from the over picture while the
// cursor rests here.
constexpr GamePoint kRest{790, 300};
// The up and down buttons sit just above and just below the track, which the mask lays at x 286 to
// 294, y 200 to 531.
constexpr Area kClose{700, 20, 30, 30}, kUp{286, 170, 9, 25}, kDown{286, 535, 9, 20};

// Ten tabs sit 40 pixels apart from x 400, so Tab(9) spans x 760 to 789.
constexpr Area Tab(int page) {
  return {400 + 40 * page, 560, 30, 30};
}
// Rows are 30 pixels apart from y 200, so rows 0 to 10 end at y 530, just above the down button.
constexpr Area Row(int row) {
  return {30, 200 + 30 * row, 250, 30};
}
// Each row's new mark is a 20 x 20 box to the left of the row, 5 pixels lower.
constexpr Area NewMark(int row) {
  return {2, 205 + 30 * row, 20, 20};
}
// Each digit gets its own grey: 0 gives 0x101010 and 9 gives 0xA0A0A0.
constexpr uint32_t DigitColour(int d) {
  return 0x101010u * static_cast<uint32_t>(d + 1);
}
// Returns the centre, rounded down, so Tab(9) gives (775, 575).
constexpr GamePoint Inside(const Area& a) {
  return {a.x + a.w / 2, a.y + a.h / 2};
}

// Writes the pictures the screen loads: the page, its over picture in kOverColour, a parts sheet,
// a button mask and the sheet the texts are drawn on.
void WriteDictionaryPictures() {
  WriteFlatPicture("Dic", kWidth, kHeight, kBase);
  WriteFlatPicture("DicC", kWidth, kHeight, kOverColour);
  std::vector<Painted> parts = {{{300, 0, 9, 332}, kThumb}, {{400, 560, 400, 30}, kTabLit}};
  // The ten digits lie side by side in 17 x 24 cells along the top of the parts sheet, with 0 at x
  // 0.
  for (int d = 0; d < 10; ++d) parts.push_back({{17 * d, 0, 17, 24}, DigitColour(d)});
  WriteFlatPicture("DicParts", kWidth, kHeight, 0, parts);
  // Mask values are close 40, up 50, down 51 and track 52, then tabs 1 to 10, rows 20 to 30 and
  // new marks 60 to 70.
  std::vector<Button> buttons = {{kClose, 40}, {kUp, 50}, {kDown, 51}, {{286, 200, 9, 332}, 52}};
  for (int p = 0; p < 10; ++p) buttons.push_back({Tab(p), static_cast<uint8_t>(p + 1)});
  for (int r = 0; r < 11; ++r) {
    buttons.push_back({Row(r), static_cast<uint8_t>(20 + r)});
    buttons.push_back({NewMark(r), static_cast<uint8_t>(60 + r)});
  }
  WriteMaskPicture("DicMask", kWidth, kHeight, buttons);
  // The sheet is 540 tall, shorter than the 600-pixel screen.
  WriteFlatPicture("CoverSBase", kWidth, 540, kSheet);
}

class DictionaryScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Stops here so no pictures or planes are built over a base setup that already failed.
    if (HasFatalFailure()) return;
    // The dictionary's track and boxes lie where an 800 x 600 game has them.
    graphics::PlaneConfig config = graphics::Graphics().config;
    config.screenWidth = config.windowWidth = config.displayWidth = kWidth;
    config.screenHeight = config.windowHeight = config.displayHeight = kHeight;
    // Drops the planes the base fixture made, then creates 800 x 600 ones in their place.
    graphics::ReleasePlanes();
    ASSERT_TRUE(graphics::CreatePlanes(config));
    WriteDictionaryPictures();
    WriteSystemSounds();
    save::GlobalBlock& g = save::Global();
    // Every entry starts unseen, with nothing counted and no latest entry, so each test sets only
    // the states it needs.
    std::fill(std::begin(g.dictionaryStates), std::end(g.dictionaryStates), 0);
    g.dictionarySeenCount = 0;
    g.dictionaryLatest = 0;
    MoveCursor(kRest);
  }

  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // Returns a reference, so a test can set an entry's state before opening the screen and read it
  // afterwards; the tests use 0 for unseen, 1 for marked but not opened, and 2 for opened.
  static int32_t& State(int entry) { return save::Global().dictionaryStates[entry]; }
  // Reports reach the player as message boxes, and their texts let a test require that none, or a
  // given number, were shown.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  // The thumb's offset along the track, -1 when no thumb is drawn.
  static int ThumbAt() {
    // Scans column 290 down the 332-pixel track from y 200 and returns the offset of the first
    // thumb-coloured pixel, so a thumb drawn from y 207 gives 7.
    for (int y = 200; y < 532; ++y)
      if (ColourAt(Back(), 290, y) == kThumb) return y - 200;
    return -1;
  }
  // The pixels of a rectangle, to compare drawn texts.
  static std::vector<uint32_t> Pixels(int x, int y, int w, int h) {
    // Pixels are read row by row, left to right, so two rectangles of the same size compare pixel
    // for pixel.
    std::vector<uint32_t> out;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) out.push_back(ColourAt(Back(), x + i, y + j));
    return out;
  }
  static bool Blank(const std::vector<uint32_t>& pixels) {
    // True when nothing at all was drawn over the sheet in the rectangle.
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t c) { return c == kSheet; });
  }

  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    // Queues a step on the fixture's timeline, afterMs later; the tests queue every step before
    // opening the screen, and the screen's loop then plays them.
    timeline_.After(afterMs, std::move(step));
  }
  void Press(const Area& a) {
    // Clicks the centre, then releases and goes back to rest in the next step, so the pressed area
    // is not left hovered and lit.
    Then([a] { ClickAt(Inside(a)); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  void Note(std::function<void()> look) { Then(std::move(look)); }
  void Close() {
    // A right press ends the screen; each test queues it last so that the screen returns 1.
    Then([] { PressRight(kRest); });
  }
};

TEST_F(DictionaryScreenTest, OpensOnThePageOfTheEntryWithItsRowVisible) {
  struct Case {
    int32_t entry;
    int thumb;        // -1 none
    int selectedRow;  // lit from the over picture
  };
  // Page 2 has 36 entries: a thumb of 101 over 25 steps of 9 pixels.
  for (const Case c : {Case{77, 0, 0}, Case{100, 9 * 23, 0}, Case{112, 332 - 101, 10},
                       Case{-1, 0, 0}, Case{240, -1, 1}}) {
    SCOPED_TRACE(c.entry);
    int thumb = -2;
    uint32_t lit = 0;
    Note([&] {
      thumb = ThumbAt();
      // x 270, 2 pixels under a row's top, lies inside the row, which the selected entry has drawn
      // from the over picture.
      lit = ColourAt(Back(), 270, Row(c.selectedRow).y + 2);
    });
    Close();
    // Runs the screen; the queued look and close play while it waits, so thumb and lit hold what
    // it drew.
    EXPECT_EQ(screens::DictionaryScreen(c.entry), 1);
    EXPECT_EQ(thumb, c.thumb);
    EXPECT_EQ(lit, kOverColour);
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(DictionaryScreenTest, ChoosingRowsOpensThemAndUnseenEntriesShowNoPicture) {
  WriteFlatPicture("DicP223", 20, 20, kPicture);
  WriteFlatPicture("DicP224", 20, 20, kPicture);
  // Entry 100 will be opened on entering, 101 is marked but not opened, and 103 is already opened;
  // 102 and 104 stay unseen.
  State(100) = 1;
  State(101) = 1;
  State(103) = 2;
  uint32_t markBefore = 0, markAfter = 0, pictureSeen = 0, pictureUnseen = 0;
  std::vector<uint32_t> seenRow, unseenRow, description;
  Note([&] {
    // Opening 100 scrolls it to row 0, so row 1 holds 101, whose new mark shows from the over
    // picture until the entry is chosen.
    markBefore = ColourAt(Back(), 10, NewMark(1).y + 10);
    // (5, 5) lies inside the area where the chosen entry's picture is drawn.
    pictureSeen = ColourAt(Back(), 5, 5);
  });
  Press(Row(1));
  Note([&] { markAfter = ColourAt(Back(), 10, NewMark(1).y + 10); });
  // Choosing unseen 102 leaves it unseen, and (5, 5) then shows no picture.
  Press(Row(2));
  Note([&] {
    pictureUnseen = ColourAt(Back(), 5, 5);
    // No Dictionary.txt is written, so every entry's texts are empty.
    seenRow = Pixels(30, Row(3).y, 120, 30);    // entry 103, no text in the game
    unseenRow = Pixels(30, Row(4).y, 120, 30);  // entry 104
    description = Pixels(320, 240, 400, 200);
  });
  Close();
  EXPECT_EQ(screens::DictionaryScreen(100), 1);
  EXPECT_EQ(State(100), 2) << "opened on entering";
  EXPECT_EQ(State(101), 2) << "opened when chosen";
  EXPECT_EQ(State(102), 0) << "an unseen entry stays unseen";
  EXPECT_EQ(markBefore, kOverColour);
  EXPECT_EQ(markAfter, kSheet);
  EXPECT_EQ(pictureSeen, kPicture);
  EXPECT_NE(pictureUnseen, kPicture);
  EXPECT_TRUE(Blank(seenRow)) << "a seen entry without text shows an empty title";
  EXPECT_FALSE(Blank(unseenRow)) << "an unseen entry is listed as question marks";
  EXPECT_TRUE(Blank(description));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// A sheet with a mask of its own, smaller than the screen: the page shows through it everywhere
// but where the texts are, also past the sheet's own size.
TEST_F(DictionaryScreenTest, AClearSheetLetsThePageShowAroundTheTexts) {
  // A clear sheet of 360 x 490 replaces the flat one, so its pixels let the page through.
  WriteClearPicture("CoverSBase", 360, 490);
  // Opening 239 brings page 9 on screen, where row 1 holds 240, which is unseen.
  State(239) = 2;
  uint32_t beside = 0, past = 0;
  std::vector<uint32_t> row;
  Note([&] {
    beside = ColourAt(Back(), 200, Row(2).y + 2);
    past = ColourAt(Back(), 700, 300);
    row = Pixels(30, Row(1).y, 120, 30);  // entry 240's question marks
  });
  Close();
  EXPECT_EQ(screens::DictionaryScreen(239), 1);
  // (200, row 2) is on the sheet beside the rows' texts, and (700, 300) lies past the sheet's
  // width of 360; both show the page's own colour.
  EXPECT_EQ(beside, kBase);
  EXPECT_EQ(past, kBase);
  // The question marks are drawn in white.
  EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](uint32_t c) { return c == 0xFFFFFF; }));
}

TEST_F(DictionaryScreenTest, TheUnseenDetailShowsTheQuestionMarksOfItsRow) {
  std::vector<uint32_t> row, title;
  Note([&] {
    row = Pixels(30, Row(1).y, 120, 30);  // entry 240, unseen and not selected
    title = Pixels(320, 200, 120, 30);    // entry 239's detail
  });
  Close();
  // Entry 239 is unseen, so its detail shows the same question marks as row 1; both rectangles are
  // 120 x 30 and are compared pixel for pixel.
  EXPECT_EQ(screens::DictionaryScreen(239), 1);
  EXPECT_FALSE(Blank(title));
  EXPECT_EQ(row, title);
}

TEST_F(DictionaryScreenTest, TheTextsOfASeenEntryComeFromTheGamesFile) {
  // Each block is a "#number" line, followed by the title, the shown title and then the
  // description lines.
  WriteFile("Dictionary.txt",
            "#4\r\nAlpha\r\nAlpha shown\r\nabout alpha\r\n"
            "#5\r\nTerm\r\nThe term\r\nline one\r\nline two\r\n");
  WriteFlatPicture("DicP005", 20, 20, kPicture);
  // Entries 4 and 5 are opened, so their texts are read; 6 stays unseen and is listed as question
  // marks.
  State(4) = 2;
  State(5) = 2;
  std::vector<uint32_t> listed, unseen, title, description;
  Note([&] {
    // Page 0 starts at 0 and opening 5 needs no scroll, so entry n sits in row n.
    listed = Pixels(30, Row(4).y, 200, 30);  // entry 4, not selected
    unseen = Pixels(30, Row(6).y, 200, 30);  // entry 6
    title = Pixels(320, 200, 200, 30);       // entry 5's
    description = Pixels(320, 240, 400, 200);
  });
  Close();
  EXPECT_EQ(screens::DictionaryScreen(5), 1);
  EXPECT_FALSE(Blank(listed));
  // A seen entry's listed title differs from the question marks of an unseen one.
  EXPECT_NE(listed, unseen);
  EXPECT_FALSE(Blank(title));
  EXPECT_NE(title, unseen);
  EXPECT_FALSE(Blank(description));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(DictionaryScreenTest, APageOfThreeHasNoScrollBarAndOnlyThreeRows) {
  int thumb = -2;
  uint32_t tabLit = 0, rowLit = 0, beyondLit = 0, trackLit = 0;
  // The tab is hovered first, so its lit look is read before it is pressed.
  Then([] { MoveCursor(Inside(Tab(9))); });
  Note([&] { tabLit = ColourAt(Back(), Inside(Tab(9)).x, Inside(Tab(9)).y); });
  // Tab(9) switches to page 9, entries 239 to 241: no thumb and three rows. Row 3 and the track
  // light nothing, and pressing row 3 or the down button changes nothing.
  Press(Tab(9));
  Note([&] { thumb = ThumbAt(); });
  Then([] { MoveCursor(Inside(Row(2))); });
  Note([&] { rowLit = ColourAt(Back(), 270, Row(2).y + 2); });
  Then([] { MoveCursor(Inside(Row(3))); });
  Note([&] { beyondLit = ColourAt(Back(), 270, Row(3).y + 2); });
  // (290, 300) is on the track, which has no thumb on this page.
  Then([] { MoveCursor({290, 300}); });
  Note([&] { trackLit = ColourAt(Back(), 290, 300); });
  Press(Row(3));
  Press(kDown);
  Close();
  EXPECT_EQ(screens::DictionaryScreen(0), 1);
  EXPECT_EQ(tabLit, kTabLit) << "tabs light up from the parts sheet";
  EXPECT_EQ(thumb, -1);
  EXPECT_EQ(rowLit, kOverColour);
  EXPECT_NE(beyondLit, kOverColour);
  EXPECT_NE(trackLit, kOverColour);
  // Switching pages selects the page's first entry without opening it while it is unseen.
  EXPECT_EQ(State(239), 0) << "the page's first entry is unseen and stays so";
}

// Page 5 has 46 entries: a thumb of 79 over 35 steps of 7 pixels.
TEST_F(DictionaryScreenTest, ScrollButtonsWheelDragAndTrackMoveTheRows) {
  std::vector<int> thumbs;
  auto note = [&] { Note([&] { thumbs.push_back(ThumbAt()); }); };
  // Trace: the down button moves 7 and two ups clamp at 0; wheel -1 moves down 7 and wheel +1
  // moves back; the drag reaches 70; the track press jumps to the last offset, 253; a further down
  // stays there.
  note();
  Press(kDown);
  note();
  Press(kUp);
  Press(kUp);
  note();  // clamped at the top
  Then([] { WheelStep(-1); });
  note();
  Then([] { WheelStep(1); });
  note();
  // Grab the thumb 10 pixels below its top and pull it down 70 pixels: ten rows.
  Then([] { ClickAt({290, 210}); });
  Then([] { MoveCursor({290, 280}); });
  note();
  // Leaving the game screen ends the drag; the button is still held.
  Then([] { MoveCursor({290, 700}); });
  Then([] { MoveCursor({290, 400}); });
  note();
  Then([] {
    ReleaseLeft();
    MoveCursor(kRest);
  });
  // Off the thumb, within a thumb's length of the end: the last rows.
  Press({286, 520, 9, 4});
  note();
  Press(kDown);
  note();  // clamped at the bottom
  Close();
  // Opening 160 shows page 5 scrolled to its top, so the first note reads 0.
  EXPECT_EQ(screens::DictionaryScreen(160), 1);
  EXPECT_EQ(thumbs, (std::vector<int>{0, 7, 0, 7, 0, 70, 70, 332 - 79, 332 - 79}));
}

TEST_F(DictionaryScreenTest, TheSeenCountShowsOnlyTheDigitsItHas) {
  struct Case {
    int32_t count;
    uint32_t hundreds, tens, units;
  };
  for (const Case c :
       {Case{7, kBase, kBase, DigitColour(7)}, Case{42, kBase, DigitColour(4), DigitColour(2)},
        Case{120, DigitColour(1), DigitColour(2), DigitColour(0)}}) {
    SCOPED_TRACE(c.count);
    save::Global().dictionarySeenCount = c.count;
    uint32_t shown[3] = {};
    Note([&] {
      // The three places lie 17 pixels apart from x 48 on y 570, in the order hundreds, tens,
      // units; a place without a digit keeps the page's colour.
      for (int place = 0; place < 3; ++place) shown[place] = ColourAt(Back(), 48 + 17 * place, 570);
    });
    Close();
    EXPECT_EQ(screens::DictionaryScreen(0), 1);
    EXPECT_EQ(shown[0], c.hundreds);
    EXPECT_EQ(shown[1], c.tens);
    EXPECT_EQ(shown[2], c.units);
  }
}

TEST_F(DictionaryScreenTest, MarksCountEachEntryOnceAndRememberTheLatest) {
  screens::StartDictionaryScreen();
  save::GlobalBlock& g = save::Global();
  State(9) = 2;
  // The marks below are made while the mark screen is open.
  ASSERT_TRUE(screens::OpenScriptScreen(screens::ScriptScreen::kDictionaryMark, 30));
  screens::MarkDictionaryEntry(12);
  screens::MarkDictionaryEntry(30);
  // Entries 12 and 30 go from unseen to marked and raise the count by one each; 9, already opened,
  // keeps its state and adds nothing, yet still becomes the latest.
  screens::MarkDictionaryEntry(9);
  EXPECT_EQ(State(30), 1);
  EXPECT_EQ(State(12), 1);
  EXPECT_EQ(State(9), 2) << "an opened entry stays opened";
  EXPECT_EQ(g.dictionarySeenCount, 2);
  EXPECT_EQ(g.dictionaryLatest, 9);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  // Entries run from 0 to 241; each mark out of that range shows one box and changes neither the
  // count nor the latest.
  for (int32_t bad : {-1, 242, 100000}) screens::MarkDictionaryEntry(bad);
  EXPECT_EQ(Errors().size(), 3u);
  EXPECT_EQ(g.dictionarySeenCount, 2);
  EXPECT_EQ(g.dictionaryLatest, 9);
}

TEST_F(DictionaryScreenTest, TheDispatcherOpensItAtTheLatestEntry) {
  screens::StartDictionaryScreen();
  screens::MarkDictionaryEntry(100);
  int thumb = -2;
  Note([&] { thumb = ThumbAt(); });
  Close();
  // The dispatcher's dictionary code opens at the latest mark, 100: page 2 scrolled 23 rows, as in
  // the first test, and the entry becomes opened.
  EXPECT_EQ(screens::RunSystemScreen(screens::kDictionary, 0, 0, 0), 1);
  EXPECT_EQ(thumb, 9 * 23);
  EXPECT_EQ(State(100), 2);
}

TEST_F(DictionaryScreenTest, ALatestEntryPastTheEndOpensTheFirst) {
  screens::StartDictionaryScreen();
  // A latest of 5000 is past entry 241, so the screen opens entry 0 and moves it from marked to
  // opened.
  save::Global().dictionaryLatest = 5000;
  save::Global().dictionaryStates[0] = 1;
  Close();
  EXPECT_EQ(screens::RunSystemScreen(screens::kDictionary, 0, 0, 0), 1);
  EXPECT_EQ(State(0), 2);
}

TEST_F(DictionaryScreenTest, CloseButtonAndQuitFlagEndIt) {
  Press(kClose);
  // The close button ends the screen with 1; the quit flag, set while the screen runs, ends it
  // with 0.
  EXPECT_EQ(screens::DictionaryScreen(0), 1);
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::DictionaryScreen(0), 0);
}

TEST(DictionaryPages, EntriesMapToTheirPages) {
  struct Case {
    int32_t entry;
    int page;
  };
  // Page 0 runs to 37 and page 2 starts at 77; page 9 holds the last three entries, 239 to 241.
  for (const Case c : {Case{0, 0}, Case{37, 0}, Case{38, 1}, Case{77, 2}, Case{100, 2},
                       Case{160, 5}, Case{238, 8}, Case{239, 9}, Case{241, 9}})
    EXPECT_EQ(screens::DictionaryPageOf(c.entry), c.page) << c.entry;
  EXPECT_EQ(screens::DictionaryPageStart(9), 239);
  // 46 entries with eleven rows shown leave 35 scroll steps; the thumb is 79 long and moves 7 per
  // step.
  const screens::DictionaryScroll s = screens::DictionaryScrollOf(46);
  EXPECT_EQ(s.thumb, 79);
  EXPECT_EQ(s.step, 7);
  // Step 34 gives 7 x 34 = 238, but the last step, 35, puts the thumb at the track's end, 332 - 79
  // = 253, rather than 245.
  EXPECT_EQ(screens::DictionaryThumbPosition(s, 46, 34), 238);
  EXPECT_EQ(screens::DictionaryThumbPosition(s, 46, 35), 332 - 79);
  // 12 entries, just over one page, give a thumb of 304, and 120 entries give 30.
  EXPECT_EQ(screens::DictionaryScrollOf(12).thumb, 304);
  EXPECT_EQ(screens::DictionaryScrollOf(120).thumb, 30) << "never shorter than 30";
}

class DictionaryFile : public ScreensTest {
 protected:
  // Each parse error reaches the player as one message box; this returns their texts.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(DictionaryFile, GoodBlocksAreReadAndBadOnesReportedWithTheirLine) {
  const std::string longTitle(30, 'x'), longShown(250, 'y'), longLine(300, 'z');
  const std::string text =
      "preamble\n"
      "#0\r\nFirst\r\nThe first\r\none\r\ntwo\r\n\r\n"  // lines 2..7
      "#241\nLast\nThe last\n"                          // 8..10
      "#242\nPast\nthe end\n"                           // 11..13
      "#x1\nBad\nnumber\n"                              // 14..16
      "#3\n" +
      longTitle +
      "\nshown\n"  // 17..19
      "#4\ntitle\n" +
      longShown +
      "\n"  // 20..22
      "#5\ntitle\nshown\n" +
      longLine + "\n" + longLine +
      "\n"                  // 23..27
      "#6\nonly a title\n"  // 28..29
      "#7\n" +
      std::string(29, 'w') + "\nshown\n";  // 30..
  // There is always one record per entry 0 to 241, left empty where no good block names it.
  const std::vector<screens::DictionaryRecord> records = screens::ParseDictionaryText(text);
  ASSERT_EQ(records.size(), 242u);
  EXPECT_STREQ(records[0].title, "First");
  EXPECT_STREQ(records[0].shownTitle, "The first");
  // Description lines are joined with "(E)", and the empty line closing block 0 adds nothing.
  EXPECT_STREQ(records[0].description, "one(E)two");
  EXPECT_STREQ(records[241].title, "Last");
  EXPECT_STREQ(records[241].description, "");
  EXPECT_STREQ(records[7].title, std::string(29, 'w').c_str()) << "29 bytes fit with the end";
  // Entries 3 to 6 are skipped: a 30-byte title, a 250-byte shown title, 300-byte description
  // lines, and a block with only a title.
  for (int skipped : {3, 4, 5, 6}) EXPECT_STREQ(records[skipped].title, "") << skipped;
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 6u) << ::testing::PrintToString(errors);
  // Each rejected block is reported with a line number. "#242", past the last entry, is reported
  // at 11 and "#x1" at 14. The long title and the long shown title are reported on their own
  // lines, 18 and 22. The long description and the title-only block are reported at their blocks'
  // lines, 23 and 28.
  for (const char* line : {"11", "14", "18", "22", "23", "28"})
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(line) != std::string::npos;
    })) << line;
}

TEST_F(DictionaryFile, PagesCutFromEveryEntry) {
  std::string text;
  // The blocks for 76 and 113 lie just outside page 2, which runs from 77 to 112.
  for (int e : {76, 77, 112, 113})
    text += "#" + std::to_string(e) + "\nT" + std::to_string(e) + "\ns\n";
  const std::vector<screens::DictionaryRecord> page =
      screens::LoadDictionaryPage(screens::ParseDictionaryText(text), 2);
  // A page holds all of its entries, with or without text: 36 for page 2.
  ASSERT_EQ(page.size(), 36u);
  EXPECT_STREQ(page.front().title, "T77");
  EXPECT_STREQ(page.back().title, "T112");
  EXPECT_EQ(screens::ReadDictionaryFile().size(), 242u) << "no file: every entry empty";
}

}  // namespace
}  // namespace nivar::testing
