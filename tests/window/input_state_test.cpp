/*
 * Tests the engine's input state as the window fills it: left presses recorded per layer of a
 * layer map, click queries that take each flag once, wheel counting, key handling under the
 * key-click switch and cursor mode, cursor geometry queries and animated cursor moves. Each test
 * drives events through the fixture's Press, Release, Wheel and Key, then reads the flag arrays in
 * input() directly or through the script-facing queries. A left press sets the entry one below its
 * map byte plus entry 255, in three separate arrays (press, held, second) so that each consumer
 * takes its own copy. Tests that loop over cases clear what one case leaves behind before the
 * next.
 */
#include "core/input_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/key_codes.h"
#include "shell/input_thread.h"
#include "shell/shell_state.h"
#include "window/window_fixture.h"

namespace nivar {
namespace {

using platform::MouseButton;
namespace keys = platform::keys;

class InputStateTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Screen and window are both 800 x 600, so press coordinates land one to one on the 800 x 600
    // layer map the cases paint.
    ASSERT_TRUE(Open("ScreenXsize=800\nScreenYsize=600\nWindowXsize=800\nWindowYsize=600"));
  }

  // Turns a 256-entry flag array into the ascending indices of its nonzero entries, so a whole
  // array compares against a short list; a press on map byte 3 gives {2, 255}.
  std::vector<int> SetEntries(const int32_t* flags) {
    std::vector<int> set;
    for (int i = 0; i < 256; ++i) {
      if (flags[i] != 0) set.push_back(i);
    }
    return set;
  }
};

// Presses outside the map (negative, y = 600, far away) set only entry 255, yet press.x and
// press.y still keep the raw coordinates.
TEST_F(InputStateTest, PressesReachTheLayerUnderThemAndAnywhere) {
  PaintLayer(100, 100, 3);   // layer index 2
  PaintLayer(799, 599, 20);  // layer index 19, the map's last pixel
  PaintLayer(0, 0, 255);     // the highest value a map byte holds
  struct Case {
    const char* name;
    int x, y;
    std::vector<int> entries;
  } cases[] = {
      {"on a layer", 100, 100, {2, 255}},
      {"beside it", 101, 100, {255}},
      {"last pixel of the map", 799, 599, {19, 255}},
      {"map byte 255", 0, 0, {254, 255}},
      {"left of the screen", -5, 10, {255}},
      {"below the map", 10, 600, {255}},
      {"far outside", 100000, -100000, {255}},
  };
  for (const Case& c : cases) {
    Press(MouseButton::kLeft, c.x, c.y);
    EXPECT_EQ(SetEntries(input().pressFlags), c.entries) << c.name;
    EXPECT_EQ(SetEntries(input().heldFlags), c.entries) << c.name;
    EXPECT_EQ(SetEntries(input().secondFlags), c.entries) << c.name;
    EXPECT_EQ(input().press.x, c.x) << c.name;
    EXPECT_EQ(input().press.y, c.y) << c.name;
    Release(MouseButton::kLeft, c.x, c.y);
    // Release leaves second flags set (see the release test below), so they are cleared by hand to
    // keep one case from showing in the next.
    for (int32_t& f : input().secondFlags) f = 0;
  }
}

// Each TakeClick clears only the entry it names: layer 4 (map byte 5) and -1 (anywhere) are taken
// independently, while held flags stay until release.
TEST_F(InputStateTest, TakingAClickWorksOncePerLayer) {
  PaintLayer(50, 60, 5);
  Press(MouseButton::kLeft, 50, 60);
  EXPECT_TRUE(display().Shape().mouseCaptured);
  GamePoint p;
  // Map byte 5 sets index 4, not 3, so this returns 0 and takes nothing.
  EXPECT_EQ(TakeClick(&p, 3), 0);  // another layer
  EXPECT_EQ(TakeClick(&p, 4), 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 60);
  EXPECT_EQ(TakeClick(&p, 4), 0);
  EXPECT_EQ(TakeClick(&p, -1), 1);  // anywhere, independently
  EXPECT_EQ(TakeClick(&p, -1), 0);
  EXPECT_EQ(IsButtonHeld(&p, 4), 1);
  EXPECT_EQ(IsButtonHeld(&p, -1), 1);

  // The second consumer takes its own flag; with alsoFirst it clears the first too.
  Press(MouseButton::kLeft, 50, 60);
  // TakeSecondClick reads the second flags; with alsoFirst 0 the press flag for layer 4 stays, so
  // TakeClick still gets it two lines on.
  EXPECT_EQ(TakeSecondClick(&p, 0, 4), 1);
  EXPECT_EQ(TakeSecondClick(&p, 0, 4), 0);
  EXPECT_EQ(TakeClick(&p, 4), 1);
  Press(MouseButton::kLeft, 50, 60);
  // alsoFirst 1 on -1 also clears the first anywhere flag, so the next TakeClick(-1) fails, while
  // layer 4's first flag, not named, survives.
  EXPECT_EQ(TakeSecondClick(&p, 1, -1), 1);
  EXPECT_EQ(TakeClick(&p, -1), 0);
  // alsoFirst clears the first flag even when the second was already taken.
  EXPECT_EQ(TakeClick(&p, 4), 1);
  Press(MouseButton::kLeft, 50, 60);
  EXPECT_EQ(TakeSecondClick(&p, 0, 4), 1);
  // The second flag is already gone, so this returns 0, yet it still clears the first flag, as the
  // following TakeClick shows.
  EXPECT_EQ(TakeSecondClick(&p, 1, 4), 0);
  EXPECT_EQ(TakeClick(&p, 4), 0);
}

// Release clears press and held entries for every layer and gives up the mouse capture; second
// flags remain for a later consumer, but IsButtonHeld reads held flags and so returns 0.
TEST_F(InputStateTest, ReleaseClearsPressAndHeldButKeepsLayerSecondFlags) {
  PaintLayer(10, 10, 8);
  Press(MouseButton::kLeft, 10, 10);
  Release(MouseButton::kLeft, 10, 10);
  EXPECT_FALSE(display().Shape().mouseCaptured);
  EXPECT_TRUE(SetEntries(input().pressFlags).empty());
  EXPECT_TRUE(SetEntries(input().heldFlags).empty());
  EXPECT_EQ(SetEntries(input().secondFlags), std::vector<int>{7});
  GamePoint p;
  EXPECT_EQ(IsButtonHeld(&p, 7), 0);
}

// Every array is filled with 1, so a 0 can come only from the range check: layer arguments outside
// 0..255 other than -1 find nothing.
TEST_F(InputStateTest, ScriptLayerArgumentsOutsideTheTableFindNothing) {
  for (int32_t& f : input().pressFlags) f = 1;
  for (int32_t& f : input().secondFlags) f = 1;
  for (int32_t& f : input().heldFlags) f = 1;
  GamePoint p;
  for (int32_t layer : {256, -2, 1000000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(TakeClick(&p, layer), 0) << layer;
    EXPECT_EQ(TakeSecondClick(&p, 1, layer), 0) << layer;
    EXPECT_EQ(IsButtonHeld(&p, layer), 0) << layer;
  }
  for (int32_t code : {256, -1, 100000}) {
    // Entry 0 is marked down so that an out-of-range code read onto entry 0 would show as a false
    // 1.
    Input().keyState[0] = 0x80;
    EXPECT_EQ(IsKeyDown(code), 0) << code;
  }
  // The ends of the range, 0 and 255, are still valid layers.
  EXPECT_EQ(TakeClick(&p, 0), 1);
  EXPECT_EQ(TakeClick(&p, 255), 1);
}

// ClickInRect(10, 20, 90, 80) counts only points strictly between the edges: x of 10 or 90 and y
// of 20 or 80 miss, while (11, 21) and (89, 79) hit.
TEST_F(InputStateTest, ClickInRectIsStrictlyInside) {
  struct Case {
    int x, y;
    int32_t result;
  } cases[] = {{50, 50, 1}, {10, 50, 0}, {90, 50, 0}, {50, 20, 0},
               {50, 80, 0}, {11, 21, 1}, {89, 79, 1}};
  for (const Case& c : cases) {
    Press(MouseButton::kLeft, c.x, c.y);
    EXPECT_EQ(ClickInRect(10, 20, 90, 80), c.result) << c.x << "," << c.y;
    // A hit takes the anywhere flag; a miss leaves it.
    EXPECT_EQ(input().pressFlags[kAnywhere], 1 - c.result);
    Release(MouseButton::kLeft, c.x, c.y);
  }
  // After the last Release nothing is pressed, so even the whole screen finds no click.
  EXPECT_EQ(ClickInRect(0, 0, 800, 600), 0);  // nothing pressed
}

// The right button keeps one press flag and one second flag rather than per-layer arrays; the
// position it reports is where the press happened.
TEST_F(InputStateTest, RightButtonFlags) {
  Press(MouseButton::kRight, 30, 40);
  GamePoint p;
  EXPECT_EQ(IsRightHeld(&p), 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(TakeRightClick(&p), 1);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(TakeRightClick(&p), 0);
  // The press flag went at the TakeRightClick above, but the second flag is separate, so this
  // still returns 1.
  EXPECT_EQ(TakeSecondRightClick(&p, 0), 1);
  EXPECT_EQ(TakeSecondRightClick(&p, 0), 0);
  Press(MouseButton::kRight, 31, 41);
  // alsoFirst 1 clears the right press flag as well, which the TakeRightClick after it shows.
  EXPECT_EQ(TakeSecondRightClick(&p, 1), 1);
  EXPECT_EQ(TakeRightClick(&p), 0);
  Release(MouseButton::kRight, 31, 41);
  EXPECT_EQ(IsRightHeld(&p), 0);
  // Right presses leave the left flags alone.
  EXPECT_EQ(input().pressFlags[kAnywhere], 0);
}

// TakeWheel returns the direction code (1 up, 2 down) once per notch counted; a turn the other way
// restarts the count at 1, so up, up, down yields one 2 and then 0.
TEST_F(InputStateTest, WheelCountsStepsInOneDirection) {
  struct Step {
    char what;  // 'u' up, 'd' down, 't' take, 'r' take with reset, 'c' click
    int32_t expect = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"three up", {{'u'}, {'u'}, {'u'}, {'t', 1}, {'t', 1}, {'t', 1}, {'t', 0}}},
      {"down restarts", {{'u'}, {'u'}, {'d'}, {'t', 2}, {'t', 0}}},
      {"up after down", {{'d'}, {'u'}, {'u'}, {'t', 1}, {'t', 1}, {'t', 0}}},
      {"reset", {{'u'}, {'u'}, {'r', 1}, {'t', 0}}},
      {"a click stops the wheel", {{'d'}, {'c'}, {'t', 0}}},
      {"nothing", {{'t', 0}, {'r', 0}}},
  };
  for (const Case& c : cases) {
    // Taking with reset first drops any notches the previous case left.
    TakeWheel(1);
    for (const Step& s : c.steps) {
      switch (s.what) {
        case 'u':
          Wheel(+1);
          break;
        case 'd':
          Wheel(-1);
          break;
        case 'c':
          Press(MouseButton::kLeft, 1, 1);
          Release(MouseButton::kLeft, 1, 1);
          break;
        default:
          // 'r' passes reset 1: it returns the current direction once and drops the remaining
          // notches, so u, u, r gives 1 and then 0.
          EXPECT_EQ(TakeWheel(s.what == 'r' ? 1 : 0), s.expect) << c.name;
      }
    }
  }
  // A turn of several notches counts each.
  Wheel(-3);
  // One wheel event of three notches counts 3 in the down direction.
  EXPECT_EQ(input().wheelDirection, kWheelDown);
  EXPECT_EQ(input().wheelCount, 3);
}

// Every one of these inputs switches skip mode and auto mode off.
TEST_F(InputStateTest, WheelAndPressesClearSkipAndAuto) {
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"wheel", [this] { Wheel(1); }},
      {"left", [this] { Press(MouseButton::kLeft, 5, 5); }},
      {"middle", [this] { Press(MouseButton::kMiddle, 5, 5); }},
      {"right", [this] { Press(MouseButton::kRight, 5, 5); }},
  };
  for (const Case& c : cases) {
    SkipFlg() = AutoFlg() = 1;
    c.act();
    EXPECT_EQ(SkipFlg(), 0) << c.name;
    EXPECT_EQ(AutoFlg(), 0) << c.name;
  }
}

// Once the bound pointers are set, the clear goes through them and the state's own skipFlg is left
// at 1.
TEST_F(InputStateTest, BoundMessageFlagsAreTheOnesCleared) {
  int32_t skip = 1, autoMode = 1, scene = 0, superSkip = 0;
  input().bound = {&skip, &autoMode, &scene, &superSkip};
  input().skipFlg = input().autoFlg = 1;
  Wheel(1);
  EXPECT_EQ(skip, 0);
  EXPECT_EQ(autoMode, 0);
  EXPECT_EQ(input().skipFlg, 1);
}

// Key events and the flags they leave; every case starts with :SkipFlg and :AutoFlg at 1 and
// the cursor at (70, 80).
struct KeyCase {
  const char* name;
  // cursorMode 1 makes the arrow keys set no flags and leave skip and auto mode on.
  int keyClickSwitch, cursorMode, sceneFlg;
  bool debug;
  int key;
  bool alt;
  // Whether the key turns skip and auto mode off; Alt combinations, F10 and mode-1 arrows do not.
  bool clearsSkip;
  // Expected anywhere press and held flags, right press flag and Return flag after the key.
  int leftAnywhere, rightPress, returnFlag;
  std::vector<int> arrows;  // Left, Right, Up, Down
  int wheel;
  int fkey;  // the F-key flag set (1..12), 0 none
  int superSkip;
};

// With switch 1, Return becomes a left click anywhere plus the Return flag and Space a right
// click, both at the cursor; with switch 0 neither clicks. In mode 0, Up and Down also set wheel
// direction 1 and 2, a scene masks F1, F8 and F9 but not F5 or F11, and in debug mode F3 sets
// super skip, F6 sets no flag and F7 sets its own.
TEST_F(InputStateTest, KeysFollowTheSwitchesAndModes) {
  const KeyCase cases[] = {
      {"Return, switch 0",
       0,
       0,
       0,
       false,
       keys::kReturn,
       false,
       true,
       0,
       0,
       0,
       {0, 0, 0, 0},
       0,
       0,
       0},
      {"Space, switch 0",
       0,
       0,
       0,
       false,
       keys::kSpace,
       false,
       true,
       0,
       0,
       0,
       {0, 0, 0, 0},
       0,
       0,
       0},
      {"Return, switch 1",
       1,
       0,
       0,
       false,
       keys::kReturn,
       false,
       true,
       1,
       0,
       1,
       {0, 0, 0, 0},
       0,
       0,
       0},
      {"Space, switch 1",
       1,
       0,
       0,
       false,
       keys::kSpace,
       false,
       true,
       0,
       1,
       0,
       {0, 0, 0, 0},
       0,
       0,
       0},
      {"letter", 1, 0, 0, false, 0x1E, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"Left, mode 0", 0, 0, 0, false, keys::kLeft, false, true, 0, 0, 0, {1, 0, 0, 0}, 0, 0, 0},
      {"Right, mode 0", 0, 0, 0, false, keys::kRight, false, true, 0, 0, 0, {0, 1, 0, 0}, 0, 0, 0},
      {"Up, mode 0", 0, 0, 0, false, keys::kUp, false, true, 0, 0, 0, {0, 0, 1, 0}, 1, 0, 0},
      {"Down, mode 0", 0, 0, 0, false, keys::kDown, false, true, 0, 0, 0, {0, 0, 0, 1}, 2, 0, 0},
      {"Left, mode 1", 0, 1, 0, false, keys::kLeft, false, false, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"Up, mode 1", 0, 1, 0, false, keys::kUp, false, false, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"Down, mode 1", 1, 1, 0, false, keys::kDown, false, false, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"F1", 0, 0, 0, false, keys::kF1, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 1, 0},
      {"F1 in a scene", 0, 0, 1, false, keys::kF1, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"F5 in a scene", 0, 0, 1, false, keys::kF1 + 4, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 5, 0},
      {"F8 in a scene", 0, 0, 1, false, keys::kF1 + 7, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"F9 in a scene", 0, 0, 1, false, keys::kF1 + 8, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"F11", 0, 0, 1, false, keys::kF11, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 11, 0},
      {"F12", 0, 0, 0, false, keys::kF12, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 12, 0},
      {"F10 is a system key",
       0,
       0,
       0,
       false,
       keys::kF10,
       false,
       false,
       0,
       0,
       0,
       {0, 0, 0, 0},
       0,
       10,
       0},
      {"F3 debugging", 0, 0, 0, true, keys::kF1 + 2, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 1},
      {"F6 debugging", 0, 0, 0, true, keys::kF1 + 5, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
      {"F7 debugging", 0, 0, 0, true, keys::kF1 + 6, false, true, 0, 0, 0, {0, 0, 0, 0}, 0, 7, 0},
      {"Alt+letter", 1, 0, 0, false, 0x1E, true, false, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    // The whole state is reset so flags from the previous case cannot leak into this one.
    Input() = InputState{};
    SkipFlg() = AutoFlg() = 1;
    SceneFlg() = c.sceneFlg;
    input().keyClickSwitch = c.keyClickSwitch;
    Shell().keyboardCursorMode = c.cursorMode;
    Window().debugMode2 = c.debug;
    // The cursor's place is where Return and Space clicks are recorded, checked after the key.
    display().WarpCursor(70, 80);
    Key(c.key, true, c.alt);
    EXPECT_EQ(SkipFlg(), c.clearsSkip ? 0 : 1) << c.name;
    EXPECT_EQ(AutoFlg(), c.clearsSkip ? 0 : 1) << c.name;
    EXPECT_EQ(input().pressFlags[kAnywhere], c.leftAnywhere) << c.name;
    EXPECT_EQ(input().heldFlags[kAnywhere], c.leftAnywhere) << c.name;
    EXPECT_EQ(input().rightPressFlag, c.rightPress) << c.name;
    EXPECT_EQ(input().returnFlag, c.returnFlag) << c.name;
    const std::vector<int> arrows(input().arrowFlags, input().arrowFlags + kArrowCount);
    EXPECT_EQ(arrows, c.arrows) << c.name;
    EXPECT_EQ(input().wheelDirection, c.wheel) << c.name;
    for (int f = 1; f <= kFunctionKeys; ++f)
      EXPECT_EQ(input().functionKeyFlags[f - 1], f == c.fkey ? 1 : 0) << c.name << " F" << f;
    EXPECT_EQ(SuperSkipFlg(), c.superSkip) << c.name;
    if (c.leftAnywhere) {
      EXPECT_EQ(input().press.x, 70) << c.name;
    }
    if (c.rightPress) {
      EXPECT_EQ(input().rightPress.y, 80) << c.name;
    }
  }
  // F6 in debug mode shows the display geometry.
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_FALSE(texts.empty());
  // Only the start of the last text is compared: the screen and window sizes the fixture opened
  // with, then further numbers.
  EXPECT_EQ(texts.back().rfind("800 600 800 600 1920 1080\n", 0), 0u) << texts.back();
}

// With switch 1, each of these keys leaves a flag TakeKey consumes once; a press followed by its
// release leaves nothing to take.
TEST_F(InputStateTest, KeysAreTakenOnceAndReleasedByKeyUp) {
  input().keyClickSwitch = 1;
  for (int key : {keys::kLeft, keys::kRight, keys::kUp, keys::kDown, keys::kReturn}) {
    Key(key);
    EXPECT_EQ(TakeKey(key), 1) << key;
    EXPECT_EQ(TakeKey(key), 0) << key;
    Key(key);
    Key(key, false);
    EXPECT_EQ(TakeKey(key), 0) << key;
  }
  EXPECT_EQ(TakeKey(keys::kSpace), 0);
  EXPECT_EQ(TakeKey(keys::kF1), 0);

  // Return's release ends a left press even when Return itself could not click.
  Press(MouseButton::kLeft, 5, 5);
  // With switch 0, Return's press could not click, yet its release still ends the mouse press,
  // clearing the press, held and second anywhere flags.
  input().keyClickSwitch = 0;
  Key(keys::kReturn, false);
  GamePoint p;
  EXPECT_EQ(TakeClick(&p, -1), 0);
  EXPECT_EQ(IsButtonHeld(&p, -1), 0);
  EXPECT_EQ(input().secondFlags[kAnywhere], 0);

  Press(MouseButton::kRight, 5, 5);
  // Space's release likewise ends a right press, whatever the switch.
  Key(keys::kSpace, false);
  EXPECT_EQ(IsRightHeld(&p), 0);
  EXPECT_EQ(TakeRightClick(&p), 0);
}

// Focus loss drops every key, modifiers included; after focus returns a key counts as down only
// once it is pressed again.
TEST_F(InputStateTest, NoKeyStaysDownAfterFocusLoss) {
  uint32_t last = platform::TickMs();
  // Runs one input-thread pass so the queries see what the events left.
  auto pass = [&] { InputThreadPass(&last, [] {}); };
  Key(keys::kLeftControl);
  Key(0x1E);
  pass();
  EXPECT_EQ(IsControlDown(), 1);
  EXPECT_EQ(IsKeyDown(0x1E), 1);

  platform::DisplayEvent lost;
  lost.kind = platform::DisplayEvent::Kind::kFocusLost;
  HandleWindowEvent(lost);
  pass();
  EXPECT_EQ(IsControlDown(), 0);
  EXPECT_EQ(IsKeyDown(0x1E), 0);

  platform::DisplayEvent gained;
  gained.kind = platform::DisplayEvent::Kind::kFocusGained;
  HandleWindowEvent(gained);
  pass();
  EXPECT_EQ(IsControlDown(), 0)
      << "keys held across the focus change count only when pressed again";
  // Either Control key counts: Right Control alone sets IsControlDown.
  Key(keys::kRightControl);
  pass();
  EXPECT_EQ(IsControlDown(), 1);
}

TEST_F(InputStateTest, CursorMaskValueReadsTheBottomUpMask) {
  // A 4 x 3 mask, bottom row first: row r holds 10 * (r + 1) + column.
  std::vector<uint8_t> mask;
  for (int r = 0; r < 3; ++r) {
    // Row r holds 10 * (r + 1) + column; the mask is bottom-up, so a 3-row rectangle shows row 2
    // at its top (30 at the top left) and row 0 at its bottom (13 at the bottom right, column 3).
    for (int x = 0; x < 4; ++x) mask.push_back(static_cast<uint8_t>(10 * (r + 1) + x));
  }
  struct Case {
    const char* name;
    int cx, cy;  // cursor
    int32_t x, y, w, h, rows;
    int32_t result;
  } cases[] = {
      {"top left", 100, 200, 100, 200, 4, 3, 3, 30},
      {"bottom right", 103, 202, 100, 200, 4, 3, 3, 13},
      {"middle", 101, 201, 100, 200, 4, 3, 3, 21},
      {"left of it", 99, 201, 100, 200, 4, 3, 3, 0},
      {"right of it", 104, 201, 100, 200, 4, 3, 3, 0},
      {"below it", 101, 203, 100, 200, 4, 3, 3, 0},
      // A taller mask shows the rows stored last: with height 2, mask rows 2 (top) and 1.
      {"taller mask, top", 100, 200, 100, 200, 4, 2, 3, 30},
      {"taller mask, bottom", 100, 201, 100, 200, 4, 2, 3, 20},
      {"taller mask, below", 100, 202, 100, 200, 4, 2, 3, 0},
      // A shorter mask has nothing above its top row.
      {"shorter mask, above it", 100, 200, 100, 200, 4, 5, 3, 0},
      {"shorter mask, inside", 100, 202, 100, 200, 4, 5, 3, 30},
      {"empty rectangle", 100, 200, 100, 200, 0, 3, 3, 0},
  };
  for (const Case& c : cases) {
    display().WarpCursor(c.cx, c.cy);
    // rows is the mask's height; a rectangle taller than it is blank above the mask (height 5 with
    // 3 rows: y 200 gives 0, y 202 gives 30), and a shorter one shows the rows stored last.
    EXPECT_EQ(CursorMaskValue(c.x, c.y, c.w, c.h, mask.data(), c.rows), c.result) << c.name;
  }
  // A null mask gives 0 even with the cursor inside.
  EXPECT_EQ(CursorMaskValue(100, 200, 4, 3, nullptr, 3), 0);
}

// Both edges are excluded: 10 and 20 miss on either axis.
TEST_F(InputStateTest, CursorRectangleIsStrict) {
  struct Case {
    int x, y;
    int32_t in;
  } cases[] = {{15, 15, 1}, {10, 15, 0}, {20, 15, 0}, {15, 10, 0}, {15, 20, 0}};
  for (const Case& c : cases) {
    display().WarpCursor(c.x, c.y);
    EXPECT_EQ(IsCursorInRect(10, 10, 20, 20), c.in) << c.x << "," << c.y;
  }
}

// MoveCursorTo steps step pixels along the longer axis and waits delay ms after each stop; for 0
// to 100 with step 25 the stops are 25, 50 and 75 before arriving at 100.
TEST_F(InputStateTest, MoveCursorToWalksAStraightLineAndArrives) {
  struct Case {
    const char* name;
    GamePoint from, to;
    int32_t delay, step;
    size_t stops;  // positions shown on the way, before the target
  } cases[] = {
      {"right", {0, 0}, {100, 0}, 10, 25, 3},
      {"steep", {10, 10}, {20, 110}, 5, 30, 3},
      {"back and up", {300, 200}, {100, 150}, 1, 50, 3},
      {"step larger than the way", {0, 0}, {7, 3}, 10, 50, 0},
      {"no step jumps", {0, 0}, {400, 300}, 10, 0, 0},
      {"negative step jumps", {0, 0}, {400, 300}, -5, -3, 0},
      {"already there", {40, 40}, {40, 40}, 10, 5, 0},
  };
  for (const Case& c : cases) {
    display().WarpCursor(c.from.x, c.from.y);
    std::vector<GamePoint> seen;
    // The quit hook runs once at the start and once at each stop, so seen[0] is the starting point
    // and seen[i] the i-th stop.
    Window().hooks.quitRequested = [&] {
      int x = 0, y = 0;
      display().GetCursor(&x, &y);
      seen.push_back({x, y});
      return false;
    };
    const uint32_t start = platform::TickMs();
    EXPECT_EQ(MoveCursorTo(c.to.x, c.to.y, c.delay, c.step), 1) << c.name;
    int x = 0, y = 0;
    display().GetCursor(&x, &y);
    EXPECT_EQ(x, c.to.x) << c.name;
    EXPECT_EQ(y, c.to.y) << c.name;
    ASSERT_EQ(seen.size(), c.stops + 1) << c.name;
    // The clock is compared exactly, so all waiting comes from the per-stop delay; a negative
    // delay counts as 0.
    EXPECT_EQ(platform::Elapsed(platform::TickMs(), start),
              c.stops * uint32_t(std::max(0, c.delay)))
        << c.name;
    // Each stop lies on the line, `step` further along the major axis than the last.
    const double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
    // The longer axis is stepped exactly; the other coordinate is rounded, hence the half-pixel
    // tolerance.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    for (size_t i = 1; i <= c.stops; ++i) {
      const GamePoint p = seen[i];
      const double t = double(c.step) * double(i) / std::max(std::abs(dx), std::abs(dy));
      EXPECT_NEAR(p.x, c.from.x + t * dx, xMajor ? 0.0 : 0.5) << c.name << " stop " << i;
      EXPECT_NEAR(p.y, c.from.y + t * dy, xMajor ? 0.5 : 0.0) << c.name << " stop " << i;
    }
  }
}

TEST_F(InputStateTest, MoveCursorToGivesUpWhenTheEngineQuits) {
  display().WarpCursor(0, 0);
  int checks = 0;
  // The first two checks, at x 0 and x 10, let the move go on; the third, at x 20, stops it.
  Window().hooks.quitRequested = [&] { return ++checks > 2; };
  EXPECT_EQ(MoveCursorTo(500, 0, 10, 10), 0);
  int x = 0, y = 0;
  display().GetCursor(&x, &y);
  EXPECT_EQ(x, 20);  // two steps taken, then the quit was seen
  Window().hooks.quitRequested = nullptr;
  // With no hook, a posted quit stops even a step-0 jump, which then returns 0.
  Shell().quitPosted = 1;
  EXPECT_EQ(MoveCursorTo(500, 0, 10, 0), 0);
}

// SetClickState(1) raises the anywhere press flag as if clicked; SetClickState(0) takes away a
// real press before it is read.
TEST_F(InputStateTest, SetClickStateSimulatesOrCancelsAClick) {
  GamePoint p;
  SetClickState(1);
  EXPECT_EQ(TakeClick(&p, -1), 1);
  Press(MouseButton::kLeft, 1, 1);
  SetClickState(0);
  EXPECT_EQ(TakeClick(&p, -1), 0);
}

}  // namespace
}  // namespace nivar
