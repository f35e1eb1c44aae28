/*
 * Checks how the shell picks screen modes and lays out its window. The pure helpers
 * FindFullScreenMode and ComputeDisplayArea are tested first, along with the client–game
 * coordinate mapping. The rest opens a headless window through the WindowTest fixture and switches
 * it between windowed, full screen, scaled and movie modes by calls, window messages and keys.
 * After each change the tests read the window shape from display(), the mode record from modes()
 * and the copy published to graphics::Graphics().display. Refusals show up as the last message box
 * text.
 */
#include "shell/display_modes.h"

#include <gtest/gtest.h>

#include "graphics/graphics_state.h"
#include "platform/key_codes.h"
#include "shell/shell_state.h"
#include "window/window_fixture.h"

namespace nivar {
namespace {

using platform::ScreenMode;

// Only width 800 at 32 bits with a refresh of 59 to 61 qualifies, and of those the least height
// not under 600 wins; with none, width and height are 0.
TEST(FullScreenModeTest, TakesTheGameWidthWithTheSmallestHeightAtThirtyTwoBitsAndSixtyHertz) {
  struct Case {
    const char* name;
    std::vector<ScreenMode> modes;
    int w, h;
  } cases[] = {
      {"exact", {{1024, 768, 32, 60}, {800, 600, 32, 60}}, 800, 600},
      {"smallest taller height",
       {{800, 1024, 32, 60}, {800, 768, 32, 60}, {800, 900, 32, 60}},
       800,
       768},
      {"too low", {{800, 480, 32, 60}, {800, 640, 32, 60}}, 800, 640},
      {"wrong depth", {{800, 600, 16, 60}, {800, 600, 24, 60}}, 0, 0},
      {"refresh near 60", {{800, 600, 32, 75}, {800, 720, 32, 59}}, 800, 720},
      {"refresh 61", {{800, 600, 32, 61}}, 800, 600},
      {"refresh 62", {{800, 600, 32, 62}}, 0, 0},
      {"other widths only", {{1024, 600, 32, 60}, {640, 600, 32, 60}}, 0, 0},
      {"none", {}, 0, 0},
  };
  for (const Case& c : cases) {
    ScreenMode m = FindFullScreenMode(c.modes, 800, 600);
    EXPECT_EQ(m.width, c.w) << c.name;
    EXPECT_EQ(m.height, c.h) << c.name;
  }
}

// The nonzero offsets are half the spare height: (768 − 600) / 2 = 84, (512 − 480) / 2 = 16, (1024
// − 720) / 2 = 152 and (640 − 600) / 2 = 20. The 16:9, 1600 × 1100 and 8-wide desktops all get the
// game size at offset 0.
TEST(DisplayAreaTest, FollowsTheDesktopsAspectClass) {
  struct Case {
    const char* name;
    int dw, dh, fw, fh, sx, sy;
    DisplayArea want;
  } cases[] = {
      {"16:9 desktop, 4:3 game", 1920, 1080, 800, 600, 800, 600, {800, 600, 0, 0}},
      {"same class, taller mode", 1024, 768, 800, 768, 800, 600, {800, 768, 0, 84}},
      {"same class, exact height", 1024, 768, 800, 600, 800, 600, {800, 600, 0, 0}},
      {"16:10 desktop", 1280, 800, 640, 512, 640, 480, {640, 480, 0, 16}},
      {"4:3 desktop, wide game", 1280, 960, 1280, 1024, 1280, 720, {1280, 720, 0, 152}},
      {"5:4 desktop, 4:3 game (class 12 truncates)",
       1280,
       1024,
       800,
       640,
       800,
       600,
       {800, 640, 0, 20}},
      {"other class", 1600, 1100, 800, 600, 800, 600, {800, 600, 0, 0}},
      {"narrow desktop", 8, 600, 800, 600, 800, 600, {800, 600, 0, 0}},
  };
  for (const Case& c : cases) {
    const DisplayArea a = ComputeDisplayArea(c.dw, c.dh, c.fw, c.fh, c.sx, c.sy);
    EXPECT_EQ(a.width, c.want.width) << c.name;
    EXPECT_EQ(a.height, c.want.height) << c.name;
    EXPECT_EQ(a.offsetX, c.want.offsetX) << c.name;
    EXPECT_EQ(a.offsetY, c.want.offsetY) << c.name;
  }
}

class DisplayModesTest : public testing::WindowTest {};

// In these cases the x shift equals (full width − windowX) / 2, truncated, and the y shift equals
// (full height − 600) / 2. So 1024 and 800 give 112, 1025 also gives 112, and 768 gives 84.
// Windowed mode does not shift, and scaled mode shifts the same way, giving negatives. Every point
// must map back unchanged.
TEST_F(DisplayModesTest, GameCoordinatesShiftOnlyOutsideTheWindow) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600\nWindowXsize=800\nWindowYsize=600"));
  struct Case {
    const char* name;
    int32_t mode, fullW, fullH, windowX, screenX;
    GamePoint client, game;
  } cases[] = {
      {"windowed", kModeWindowed, 1024, 768, 800, 800, {112, 84}, {112, 84}},
      {"full screen 1024 wide", kModeFullScreen, 1024, 768, 800, 800, {112, 84}, {0, 0}},
      {"full width equals the planes", kModeFullScreen, 800, 768, 800, 800, {112, 84}, {112, 0}},
      {"planes wider than the screen", kModeFullScreen, 1024, 600, 1024, 800, {112, 0}, {112, 0}},
      {"odd difference truncates", kModeFullScreen, 1025, 600, 800, 800, {112, 5}, {0, 5}},
      {"scaled window", kModeScaled, 1024, 768, 800, 800, {0, 0}, {-112, -84}},
  };
  for (const Case& c : cases) {
    modes().mode = c.mode;
    modes().fullWidth = c.fullW;
    modes().fullHeight = c.fullH;
    Shell().windowX = c.windowX;
    Shell().screenX = c.screenX;
    const GamePoint g = ClientToGame(c.client);
    EXPECT_EQ(g.x, c.game.x) << c.name;
    EXPECT_EQ(g.y, c.game.y) << c.name;
    const GamePoint back = GameToClient(g);
    EXPECT_EQ(back.x, c.client.x) << c.name;
    EXPECT_EQ(back.y, c.client.y) << c.name;
  }
}

TEST_F(DisplayModesTest, ClicksInFullScreenAreReportedInGameCoordinates) {
  platform::HeadlessSetup setup;
  setup.modes = {{800, 768, 32, 60}};
  ASSERT_TRUE(
      Open("ScreenXsize=800\nScreenYsize=600\nWindowXsize=800\nWindowYsize=600", "", setup));
  ASSERT_EQ(ToggleFullScreen(), 1);
  EXPECT_EQ(display().Shape().clientHeight, 768);
  // The 800 × 768 mode gives a y shift of (768 − 600) / 2 = 84, so a click at 84 is game row 0 and
  // one at 20, on the bar, is −64.
  Press(platform::MouseButton::kLeft, 30, 84);
  EXPECT_EQ(input().press.x, 30);
  EXPECT_EQ(input().press.y, 0);
  Press(platform::MouseButton::kRight, 30, 20);  // on the bar above the picture
  EXPECT_EQ(input().rightPress.y, -64);
}

TEST_F(DisplayModesTest, CreationCentresTheFramedWindowAndPublishesTheGeometry) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600"));
  const platform::WindowShape shape = display().Shape();
  EXPECT_EQ(shape.clientWidth, 800);
  EXPECT_EQ(shape.clientHeight, 600);
  EXPECT_TRUE(shape.bordered);
  EXPECT_FALSE(shape.fullScreen);
  EXPECT_TRUE(shape.cursorVisible);
  EXPECT_FALSE(shape.textInput);
  EXPECT_GE(shape.raised, 1);
  // Frame 3 + 3 wide, 26 + 3 high on a 1920 x 1080 desktop.
  EXPECT_EQ(shape.x, (1920 - 806) / 2);
  EXPECT_EQ(shape.y, (1080 - 629) / 2);
  EXPECT_EQ(modes().mode, kModeWindowed);
  EXPECT_EQ(modes().desktopWidth, 1920);
  EXPECT_EQ(modes().fullWidth, 800);
  EXPECT_EQ(modes().fullHeight, 600);
  // The mode and full-screen size are published to the graphics state as well.
  EXPECT_EQ(graphics::Graphics().display.mode, kModeWindowed);
  EXPECT_EQ(graphics::Graphics().display.fullWidth, 800);
  EXPECT_EQ(graphics::Graphics().display.fullHeight, 600);
}

TEST_F(DisplayModesTest, AWindowLargerThanTheDesktopStartsAtTheCorner) {
  platform::HeadlessSetup setup;
  setup.desktop = {800, 620, 32};
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600", "", setup));
  // Centring the 806 × 629 framed window on 800 × 620 would give negative coordinates; it is
  // placed at 0, 0 instead.
  EXPECT_EQ(display().Shape().x, 0);
  EXPECT_EQ(display().Shape().y, 0);
}

TEST_F(DisplayModesTest, CreationRefusesUnsuitableDesktops) {
  struct Case {
    const char* name;
    platform::DesktopInfo desktop;
    std::string message;
  } cases[] = {
      {"8 bits", {1920, 1080, 8}, "请将屏幕颜色设为65535色(16Bit High Color)以上"},
      {"too narrow", {640, 1080, 32}, "请将图像分辨率设为 800 x 600 以上"},
      {"too low", {1920, 480, 32}, "请将图像分辨率设为 800 x 600 以上"},
  };
  // Each desktop makes Open fail with a message as the last box: an 8-bit depth gets one text, and
  // a desktop narrower or lower than 800 × 600 gets another.
  for (const Case& c : cases) {
    platform::HeadlessSetup setup;
    setup.desktop = c.desktop;
    EXPECT_FALSE(Open("ScreenXsize=800\nScreenYsize=600", "", setup)) << c.name;
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), c.message) << c.name;
  }
}

TEST_F(DisplayModesTest, WithoutAListedModeFullScreenUsesTheGameSize) {
  platform::HeadlessSetup setup;
  setup.modes = {{1024, 768, 32, 60}};
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600", "", setup));
  // No listed mode is 800 wide, so the full-screen size falls back to the game's 800 × 600 and
  // switching still succeeds.
  EXPECT_EQ(modes().fullWidth, 800);
  EXPECT_EQ(modes().fullHeight, 600);
  ASSERT_EQ(ToggleFullScreen(), 1);
  EXPECT_TRUE(display().Shape().fullScreen);
  EXPECT_EQ(display().Shape().clientWidth, 800);
}

TEST_F(DisplayModesTest, SwitchGoesToFullScreenAndBack) {
  platform::HeadlessSetup setup;
  setup.modes = {{800, 768, 32, 60}, {1920, 1080, 32, 60}};
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600", "", setup));
  const int raised = display().Shape().raised;

  // The 800 × 768 mode is chosen as the only listed one of width 800; the 1920 mode fails the
  // width test.
  ASSERT_EQ(HandleWindowMessage(kMsgToggleFullScreen, 0, 0), 1);
  platform::WindowShape shape = display().Shape();
  EXPECT_EQ(modes().mode, kModeFullScreen);
  EXPECT_EQ(modes().requestedMode, kRequestNone);
  EXPECT_EQ(modes().fullScreenFlag, 1);
  EXPECT_TRUE(shape.fullScreen);
  EXPECT_FALSE(shape.bordered);
  EXPECT_EQ(shape.x, 0);
  EXPECT_EQ(shape.y, 0);
  EXPECT_EQ(shape.clientWidth, 800);
  EXPECT_EQ(shape.clientHeight, 768);
  EXPECT_GT(shape.raised, raised);
  EXPECT_EQ(graphics::Graphics().display.mode, kModeFullScreen);
  EXPECT_EQ(graphics::Graphics().display.fullHeight, 768);
  EXPECT_EQ(graphics::Graphics().quitCounter.load(), 0) << "presentation is free again";

  ASSERT_EQ(HandleWindowMessage(kMsgToggleFullScreen, 0, 0), 1);
  shape = display().Shape();
  EXPECT_EQ(modes().mode, kModeWindowed);
  EXPECT_EQ(modes().fullScreenFlag, 0);
  EXPECT_FALSE(shape.fullScreen);
  EXPECT_TRUE(shape.bordered);
  EXPECT_EQ(shape.clientHeight, 600);
  // Back in the window, it is centred again on the 1920-wide desktop, and the published height
  // returns to 600.
  EXPECT_EQ(shape.x, (1920 - 806) / 2);
  EXPECT_EQ(graphics::Graphics().display.fullHeight, 600);
}

TEST_F(DisplayModesTest, AFailedModeChangeIsReportedAndLeavesTheModeAsChanged) {
  platform::HeadlessSetup setup;
  setup.fullScreenFails = true;
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600", "", setup));
  // ToggleFullScreen returns 0 and the message box appears, yet modes().mode already says full
  // screen while the shape does not, so the next toggle counts as leaving full screen.
  EXPECT_EQ(ToggleFullScreen(), 0);
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts().back(), "DirectDraw无法更改显示器");
  EXPECT_EQ(modes().mode, kModeFullScreen);
  EXPECT_FALSE(display().Shape().fullScreen);
  EXPECT_EQ(graphics::Graphics().quitCounter.load(), 0);
  // The next switch goes back to the window, which works.
  EXPECT_EQ(ToggleFullScreen(), 1);
  EXPECT_EQ(modes().mode, kModeWindowed);
}

TEST_F(DisplayModesTest, AltReturnSwitchesUnlessScaledOrConfiguring) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600"));
  struct Case {
    const char* name;
    int32_t mode;
    uint8_t configOpen;
    int32_t mode2, flag;
  } cases[] = {
      {"windowed", kModeWindowed, 0, kModeFullScreen, 1},
      {"full screen", kModeFullScreen, 0, kModeWindowed, 0},
      {"scaled", kModeScaled, 0, kModeScaled, 7},
      {"configuration window open", kModeWindowed, 1, kModeWindowed, 7},
  };
  // fullScreenFlag starts at 7 each time, so the cases where Alt+Return does nothing show it
  // untouched; a switch sets it to 1 or 0.
  for (const Case& c : cases) {
    modes().mode = c.mode;
    modes().fullScreenFlag = 7;
    Shell().configWindowOpen = c.configOpen;
    Key(platform::keys::kReturn, true, true);
    EXPECT_EQ(modes().mode, c.mode2) << c.name;
    EXPECT_EQ(modes().fullScreenFlag, c.flag) << c.name;
  }
}

TEST_F(DisplayModesTest, MovieScreenModeIsRestored) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600"));
  struct Case {
    const char* name;
    int32_t startMode;
    bool fullScreenAfter;
    int32_t screenModeWidth;
  } cases[] = {
      {"from the window", kModeWindowed, false, 0},
      {"from full screen", kModeFullScreen, true, 800},
  };
  // The cases share one window; the first leaves it windowed, so the second can start with a
  // toggle. A screen-mode message with 640 and 480 goes to full screen and remembers the mode it
  // came from. One with 0 and 0 while in kModeMovie restores that mode, setting screenModeWidth to
  // 0 from the window or 800 from full screen.
  for (const Case& c : cases) {
    if (c.startMode == kModeFullScreen) {
      ASSERT_EQ(ToggleFullScreen(), 1);
    }
    ASSERT_EQ(HandleWindowMessage(kMsgScreenMode, 640, 480), 1) << c.name;
    EXPECT_TRUE(display().Shape().fullScreen) << c.name;
    EXPECT_EQ(modes().screenModeWidth, 640) << c.name;
    EXPECT_EQ(modes().previousMode, c.startMode) << c.name;
    modes().mode = kModeMovie;
    ASSERT_EQ(HandleWindowMessage(kMsgScreenMode, 0, 0), 1) << c.name;
    EXPECT_EQ(modes().mode, c.startMode) << c.name;
    EXPECT_EQ(display().Shape().fullScreen, c.fullScreenAfter) << c.name;
    EXPECT_EQ(modes().screenModeWidth, c.screenModeWidth) << c.name;
  }
  // A width of 0 with height 480 is refused with 0 and a message box.
  EXPECT_EQ(HandleWindowMessage(kMsgScreenMode, 0, 480), 0) << "no screen of width 0";
  EXPECT_EQ(BoxTexts().back(), "DirectDraw无法更改显示器");
}

TEST_F(DisplayModesTest, DisplayChangeIsIgnoredWhileTheWindowIsDestroyed) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600"));
  // While in kModeDestroying, a display change leaves the mode, the pending request and the border
  // as they were, and ToggleFullScreen returns 0.
  modes().mode = kModeDestroying;
  modes().requestedMode = kRequestFullScreen;
  HandleDisplayChange();
  EXPECT_EQ(modes().mode, kModeDestroying);
  EXPECT_EQ(modes().requestedMode, kRequestFullScreen);
  EXPECT_TRUE(display().Shape().bordered);
  EXPECT_EQ(ToggleFullScreen(), 0);
}

TEST_F(DisplayModesTest, ScaledModeFillsADesktopOfTheGamesSize) {
  platform::HeadlessSetup setup;
  setup.desktop = {800, 600, 32};
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600", "", setup));
  // The desktop is exactly the game size, so fitting to scaled mode covers it borderless from 0,
  // 0.
  HandleWindowMessage(kMsgFitScaled, 0, 0);
  const platform::WindowShape shape = display().Shape();
  EXPECT_EQ(modes().mode, kModeScaled);
  EXPECT_EQ(modes().fullScreenFlag, 1);
  EXPECT_FALSE(shape.bordered);
  EXPECT_EQ(shape.x, 0);
  EXPECT_EQ(shape.y, 0);
  EXPECT_EQ(shape.clientWidth, 800);
  EXPECT_EQ(graphics::Graphics().display.mode, kModeScaled);
}

TEST_F(DisplayModesTest, CursorVisibilityFollowsTheMessage) {
  ASSERT_TRUE(Open());
  struct Case {
    intptr_t wParam;
    bool visible;
  } cases[] = {{0, false}, {1, true}, {2, false}, {1, true}};
  for (const Case& c : cases) {
    // Only wParam 1 shows the cursor, while 0 and 2 hide it, and the message returns 1 each time.
    EXPECT_EQ(HandleWindowMessage(kMsgShowCursor, c.wParam, 0), 1);
    EXPECT_EQ(display().Shape().cursorVisible, c.visible) << c.wParam;
  }
}

TEST_F(DisplayModesTest, FullScreenShowsThePictureScaledWithBars) {
  ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600"));
  ASSERT_EQ(ToggleFullScreen(), 1);
  std::vector<uint8_t> frame(800 * 600 * 3);
  for (size_t i = 0; i < frame.size(); i += 3) {
    frame[i] = 10;
    frame[i + 1] = 20;
    frame[i + 2] = 30;
  }
  display().SubmitFrame(frame.data(), 800, 600, 800 * 3);
  int w = 0, h = 0;
  const std::vector<uint8_t> shot = display().Screenshot(&w, &h);
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  // 800 x 600 scaled to 1440 x 1080, centred: bars 240 pixels wide on either side.
  auto at = [&](int x, int y) { return shot[(size_t(y) * 1920 + size_t(x)) * 3 + 2]; };
  // at reads a pixel's third byte, which is 30 inside the picture and 0 on a bar. Columns 240 to
  // 1679 are picture on rows 0 to 1079, and columns 239 and 1680 are bar.
  EXPECT_EQ(at(239, 540), 0);
  EXPECT_EQ(at(240, 540), 30);
  EXPECT_EQ(at(1679, 0), 30);
  EXPECT_EQ(at(1680, 1079), 0);
}

}  // namespace
}  // namespace nivar
