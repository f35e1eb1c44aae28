// The mouse and keyboard instructions on an input state the test writes: the cursor and what lies
// under it, the latches and whether a read takes them, the wheel, keys, moving and showing the
// cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/main_calls.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/window_messages.h"
#include "story_fixture.h"

namespace nivar {

// Found by argument lookup, so the expectations below compare and print points.
static bool operator==(GamePoint a, GamePoint b) {
  return a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& os, GamePoint p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

namespace testing {
namespace {

namespace keys = platform::keys;

// State shared with the ports and handler set in SetUp. g_cursor is what the game reads as the
// cursor. Each placeCursor call appends the point to g_placed and the tick to g_placedAt, and
// g_messages records each window message with its wParam.
GamePoint g_cursor{};
std::vector<GamePoint> g_placed;
std::vector<uint32_t> g_placedAt;
std::vector<std::pair<uint32_t, intptr_t>> g_messages;

// Records every window message and answers 1 to each.
intptr_t RecordMessage(uint32_t message, intptr_t wParam, intptr_t) {
  g_messages.emplace_back(message, wParam);
  return 1;
}

class InputInstructionTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    if (HasFatalFailure()) return;
    g_cursor = {};
    g_placed.clear();
    g_placedAt.clear();
    g_messages.clear();
    // The input ports are replaced, so cursor reads come from g_cursor and every move is recorded
    // along with its time.
    InputPorts().cursorInGame = [] { return g_cursor; };
    InputPorts().placeCursor = [](GamePoint at) {
      g_cursor = at;
      g_placed.push_back(at);
      g_placedAt.push_back(platform::TickMs());
    };
    script::SetWindowMessageHandler(&RecordMessage);
    // The test thread answers the window's calls itself, as the main thread would.
    platform::MainCalls().Attach(std::this_thread::get_id(), [] {});
    // The three result registers are created once per test, and RunLine presets them.
    for (const char* name : {"_r", "_x", "_y"})
      ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
  }
  void TearDown() override {
    script::SetWindowMessageHandler(nullptr);
    StoryTest::TearDown();
  }

  // Runs one line with the three result registers set to -9 first.
  void RunLine(const std::string& line) {
    // -9 marks a register the instruction left unwritten, which the refusal cases check for.
    for (const char* name : {"_r", "_x", "_y"}) script::InsertRegister(name, -9);
    Run({line});
  }
  static int32_t R() { return script::IntRead("_r"); }
  static GamePoint XY() { return {script::IntRead("_x"), script::IntRead("_y")}; }
};

TEST_F(InputInstructionTest, MouseInRectCountsOnlyPointsStrictlyInside) {
  struct Case {
    GamePoint at;
    int32_t inside;
  };
  // With rectangle 10,20,30,40, instruction 33 answers 1 only for 10 < x < 30 and 20 < y < 40.
  // Points on an edge give 0, and points one unit inside it give 1.
  const Case cases[] = {{{15, 25}, 1}, {{10, 25}, 0}, {{11, 25}, 1}, {{30, 25}, 0},
                        {{29, 25}, 1}, {{15, 20}, 0}, {{15, 21}, 1}, {{15, 40}, 0},
                        {{15, 39}, 1}, {{-5, 25}, 0}, {{10, 20}, 0}};
  for (const Case& c : cases) {
    g_cursor = c.at;
    RunLine("33(_r,10,20,30,40)");
    EXPECT_EQ(R(), c.inside) << c.at;
  }
}

TEST_F(InputInstructionTest, MousePosGetGivesTheCursorInGameCoordinates) {
  g_cursor = {123, -4};
  RunLine("32(_x,_y)");
  EXPECT_EQ(XY(), (GamePoint{123, -4}));
}

TEST_F(InputInstructionTest, MouseHitTestReadsThePlaneMaskUnderTheCursor) {
  graphics::Plane& plane = graphics::PlaneByNumber(2);
  ASSERT_NE(plane.maskBits, nullptr);
  std::memset(plane.maskBits, 0, plane.maskCapacity);
  // MaskOffset finds the byte for (40,30), so the test does not depend on how the mask is laid
  // out.
  plane.maskBits[graphics::MaskOffset(plane, 40, 30)] = 77;
  struct Case {
    GamePoint at;
    int32_t code;
  };
  const int w = graphics::PlaneWidth(plane), h = graphics::PlaneHeight(plane);
  // Only the exact point returns 77, and its neighbours read 0. Points off the plane (negative, or
  // at width or height) also answer 0.
  const Case cases[] = {{{40, 30}, 77}, {{41, 30}, 0}, {{40, 31}, 0},
                        {{-1, 30}, 0},  {{40, h}, 0},  {{w, 30}, 0}};
  for (const Case& c : cases) {
    g_cursor = c.at;
    RunLine("31(_r,2)");
    EXPECT_EQ(R(), c.code) << c.at;
  }
  // An unknown plane number leaves _r at -9 and reports the number.
  RunLine("31(_r,99)");
  EXPECT_EQ(R(), -9);
  EXPECT_EQ(Reports(), std::vector<std::string>{"MouseHitTest指令 : 平面编号不合法 : 99"});
}

TEST_F(InputInstructionTest, MouseButtonGetTakesALatchOnlyWhenAskedTo) {
  g_cursor = {1, 1};
  // The cursor stays at (1,1), so the positions read back, (50,60) and (70,80), come from the
  // presses and not from the cursor.
  PressLeft({50, 60}, 0);
  PressRight({70, 80});
  for (const int kind : {0, 1}) {
    const GamePoint at = kind == 0 ? GamePoint{50, 60} : GamePoint{70, 80};
    // The last argument of 34 decides whether the read takes the latch. With 0 the latch can be
    // read again; with 1 the next read finds it gone, yet the pressed position is still written.
    const std::string read = "34(" + std::to_string(kind) + ",_r,_x,_y,";
    RunLine(read + "0)");
    EXPECT_EQ(R(), 1) << kind;
    EXPECT_EQ(XY(), at) << kind;
    RunLine(read + "1)");
    EXPECT_EQ(R(), 1) << kind;
    RunLine(read + "1)");
    EXPECT_EQ(R(), 0) << kind;
    EXPECT_EQ(XY(), at) << kind;
  }
  // The click waits' second latches were left alone.
  GamePoint pos;
  EXPECT_EQ(TakeSecondClick(&pos, 0, -1), 1);
  EXPECT_EQ(TakeSecondRightClick(&pos, 0), 1);
}

TEST_F(InputInstructionTest, MouseButtonGetReadsTheWheelAsASignedStep) {
  WheelStep(+1);
  WheelStep(+1);
  // Two steps up read as -1 each. A read that takes nothing reports position (0,0), and taking
  // reads consume one step each until 0 is left. A step down reads +1, and kind 3 leaves _r at -9.
  RunLine("34(2,_r,_x,_y,0)");
  EXPECT_EQ(R(), -1);
  EXPECT_EQ(XY(), (GamePoint{0, 0}));
  for (const int32_t expected : {-1, -1, 0}) {
    RunLine("34(2,_r,_x,_y,1)");
    EXPECT_EQ(R(), expected);
  }
  WheelStep(-1);
  RunLine("34(2,_r,_x,_y,1)");
  EXPECT_EQ(R(), 1);
  RunLine("34(3,_r,_x,_y,1)");
  EXPECT_EQ(R(), -9);
}

TEST_F(InputInstructionTest, MouseClickGetTakesTheSecondLatches) {
  g_cursor = {5, 6};
  // Before any click, _r is 0 and the position registers stay unwritten at -9.
  RunLine("38(0,_r,_x,_y)");
  EXPECT_EQ(R(), 0);
  EXPECT_EQ(XY(), (GamePoint{-9, -9}));
  PressLeft({50, 60}, 0);
  RunLine("38(0,_r,_x,_y)");
  EXPECT_EQ(R(), 1);
  EXPECT_EQ(XY(), (GamePoint{50, 60}));
  // 38 takes its latch, so the same click reads only once.
  RunLine("38(0,_r,_x,_y)");
  EXPECT_EQ(R(), 0);
  // The first latch, which ends a line, is still there.
  EXPECT_EQ(TakeClick(nullptr, -1), 1);

  PressRight({70, 80});
  RunLine("38(1,_r,_x,_y)");
  EXPECT_EQ(R(), 1);
  EXPECT_EQ(XY(), (GamePoint{70, 80}));
  // With kind 4, _r is left at -9, while _x and _y still get the cursor position (5,6).
  RunLine("38(4,_r,_x,_y)");
  EXPECT_EQ(R(), -9);
  EXPECT_EQ(XY(), (GamePoint{5, 6}));
}

TEST_F(InputInstructionTest, KeyStateGetReadsKeysAndSetsTheClickSwitch) {
  struct Case {
    int32_t key;
    int held;  // -1 none
    int32_t down;
  };
  // Key 238 matches either control key. Other numbers index keyState, where a held key's byte is
  // 0x80, and numbers outside 0..255 (256, -1, 238 + 256) read as not down.
  const Case cases[] = {{238, keys::kLeftControl, 1},
                        {238, keys::kRightControl, 1},
                        {238, keys::kReturn, 0},
                        {238, -1, 0},
                        {keys::kReturn, keys::kReturn, 1},
                        {keys::kSpace, keys::kReturn, 0},
                        {256, -1, 0},
                        {-1, -1, 0},
                        {238 + 256, keys::kLeftControl, 0}};
  for (const Case& c : cases) {
    // keyState is cleared before each case, so only the held key counts.
    std::memset(Input().keyState, 0, sizeof Input().keyState);
    if (c.held >= 0) Input().keyState[c.held] = 0x80;
    RunLine("36(_r," + std::to_string(c.key) + ")");
    EXPECT_EQ(R(), c.down) << c.key << " with " << c.held;
  }
  // With a third argument, 36 sets keyClickSwitch to 1 for any nonzero flag and to 0 otherwise,
  // and leaves _r unwritten.
  for (const int32_t flag : {5, 0}) {
    Input().keyState[keys::kReturn] = 0x80;
    RunLine("36(_r,28," + std::to_string(flag) + ")");
    EXPECT_EQ(LoadShared(Input().keyClickSwitch), flag != 0 ? 1 : 0);
    EXPECT_EQ(R(), -9);
  }
}

TEST_F(InputInstructionTest, MouseEnableCursorTellsTheWindowAndKeepsTheValue) {
  Run({"35(0,7)", "35(1,3)"});
  // Only the first argument reaches the window, as the wParam of kMsgShowCursor. Both arguments
  // are kept in the engine state.
  EXPECT_EQ(g_messages, (std::vector<std::pair<uint32_t, intptr_t>>{{script::kMsgShowCursor, 0},
                                                                    {script::kMsgShowCursor, 1}}));
  EXPECT_EQ(script::State().cursorMode, 1);
  EXPECT_EQ(script::State().cursorValue, 3);
  g_messages.clear();
  // Mode 2 is refused: no message goes to the window, the kept values stay, and one report is
  // added.
  Run({"35(2,9)"});
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(script::State().cursorMode, 1);
  EXPECT_EQ(script::State().cursorValue, 3);
  EXPECT_EQ(Reports(), std::vector<std::string>{"MouseEnableCursor指令的参数不合法"});
}

TEST_F(InputInstructionTest, MouseMoveArrivesOverTheTimeGiven) {
  g_cursor = {0, 0};
  const uint32_t start = platform::TickMs();
  // A move to (100,50) over 200 ms from (0,0) places the cursor in many steps and ends on the
  // target.
  Run({"39(100,50,200,0)"});
  ASSERT_FALSE(g_placed.empty());
  EXPECT_EQ(g_placed.back(), (GamePoint{100, 50}));
  EXPECT_GT(g_placed.size(), 10u);
  // Each step moves along the line from the start.
  for (const GamePoint p : g_placed) EXPECT_LE(std::abs(2 * p.y - p.x), 1) << p;
  const uint32_t took = g_placedAt.back() - start;
  // The last placement falls between 180 and 200 ms after the start, so the move ends no later
  // than the time it was given.
  EXPECT_GE(took, 180u);
  EXPECT_LE(took, 200u);

  g_placed.clear();
  // A time of 0 places the cursor once, straight on the target.
  Run({"39(7,8,0,0)"});
  EXPECT_EQ(g_placed, std::vector<GamePoint>{(GamePoint{7, 8})});
}

TEST_F(InputInstructionTest, MouseMoveEndsTheThreadWhenTheEngineGoesDown) {
  // With shuttingDown answering true, the move ends the thread before placing the cursor, so the
  // marking statement never runs.
  InputPorts().shuttingDown = [] { return true; };
  g_cursor = {0, 0};
  env_->AddScript("move.dat", "39(100,0,100,0)\r\n55(\"_r\",1)\r\n");
  script::Interp& it = env_->Load(0, "move.dat");
  script::InsertRegister("_r", 0);
  EXPECT_EQ(env_->Run(it), script::Executed::kEnd);
  EXPECT_EQ(R(), 0);
  EXPECT_TRUE(g_placed.empty());
}

}  // namespace
}  // namespace testing
}  // namespace nivar
