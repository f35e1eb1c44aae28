// The layer and info lists with their details, the memory speed test and the debug keys' texts.
#include <cstring>
#include <string>
#include <vector>

#include "config/debug_fixture.h"
#include "config/debug_model.h"
#include "graphics/plane.h"
#include "text/text_state.h"

namespace nivar::config::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The ideographic space U+3000 that indents the list lines; II below doubles it for child entries.
const std::string I = "\u3000";

// Zeroing the whole field first gives the copied bytes a terminator whenever the name is shorter
// than size.
void SetName(char* field, size_t size, const char* gbk) {
  std::memset(field, 0, size);
  std::memcpy(field, gbk, std::strlen(gbk));
}

// Slots 0 to 3 lie within MaxLayer 4 and slot 4 is never listed; kind 7 is no known kind, so layer
// 2 gets no line, and the background line comes last.
TEST_F(DebugWindowTest, LayerListNamesEachKnownKindAndEndsWithTheBackground) {
  graphics::LayerTables& t = graphics::Graphics().layers;
  t.live[0].kind = graphics::kLayerMasked;
  t.live[1].kind = graphics::kLayerOff;
  t.live[2].kind = 7;
  t.live[3].kind = graphics::kLayerMovie;
  t.live[4].kind = graphics::kLayerNoMask;  // beyond MaxLayer
  DebugModel m;
  EXPECT_THAT(m.Lines(DebugList::kLayers),
              ElementsAre(I + "Layer No 0 : Layer", I + "Layer No 1 : OFF",
                          I + "Layer No 3 : MovieLayer", I + "BackGround : ON(Always ON)"));

  // Fill rebuilds the list from the changed kinds, so layer 2 now appears as a mask movie layer.
  t.live[0].kind = graphics::kLayerNoMask;
  t.live[2].kind = graphics::kLayerMaskMovie;
  m.Fill();
  EXPECT_THAT(m.Lines(DebugList::kLayers),
              ElementsAre(I + "Layer No 0 : NALayer", I + "Layer No 1 : OFF",
                          I + "Layer No 2 : MaskMovieLayer", I + "Layer No 3 : MovieLayer",
                          I + "BackGround : ON(Always ON)"));
}

TEST_F(DebugWindowTest, AnOffLayerShowsItsDetailsAndItsChildren) {
  graphics::LayerSlot& s = graphics::Graphics().layers.live[1];
  s = {};
  s.kind = graphics::kLayerOff;
  s.GraLayerPlaneNum = 2;
  s.ClickFlg = 1;
  s.DstLayerPointX = -5;
  s.DstLayerPointY = 6;
  s.DstWidth = 100;
  s.DstHeight = 50;
  s.SrcLayerPointX = 7;
  s.SrcLayerPointY = 8;
  s.SrcWidth = 90;
  s.SrcHeight = 40;
  s.Alpha = 200;
  s.Radian = 45;
  s.CenterPointX = 11;
  s.CenterPointY = 12;
  // PlaneNum 3, one defaulted field, DstPointX 4, DstPointY 5, two 99s that have no detail line,
  // DstWidth 30 and DstHeight 20.
  s.child[1] = {3, {}, 4, 5, 99, 99, 30, 20};
  s.child[3].PlaneNum = 2;  // beyond MaxChildLayer
  DebugModel m;
  m.Select(DebugList::kLayers, 1);
  const std::string II = I + I;
  EXPECT_THAT(
      m.Lines(DebugList::kLayerDetails),
      ElementsAre("----Layer No 1 DATA----", I + "GraLayerPlaneNum = 2", I + "ClickFlg = 1",
                  I + "DstLayerPointX = -5", I + "DstLayerPointY = 6", I + "DstWidth = 100",
                  I + "DstHeight = 50", I + "SrcLayerPointX = 7", I + "SrcLayerPointY = 8",
                  I + "SrcWidth = 90", I + "SrcHeight = 40", I + "Alpha = 200", I + "Radian = 45",
                  I + "CenterPointX = 11", I + "CenterPointY = 12",
                  I + "\u2605ChildLayer No 1 : ON", II + "PlaneNum = 3", II + "DstPointX = 4",
                  II + "DstPointY = 5", II + "DstWidth = 30", II + "DstHeight = 20"));
}

TEST_F(DebugWindowTest, LineNumbersFollowTheLinesShownAndTheLastIsTheBackground) {
  graphics::LayerTables& t = graphics::Graphics().layers;
  t.live[0].kind = 9;
  t.live[2].GraLayerPlaneNum = 2;
  // The zeros at the second, twelfth and sixteenth positions are in fields that get no detail
  // line; the other values appear in the same order.
  t.liveBackground = {1, 0, 2, 3, 640, 480, 4, 5, 320, 240, 90, 0, 6, 7, 128, 0};
  DebugModel m;
  ASSERT_EQ(m.Lines(DebugList::kLayers).size(), 4u);
  m.Select(DebugList::kLayers, 1);
  EXPECT_EQ(m.Lines(DebugList::kLayerDetails)[0], "----Layer No 2 DATA----");
  EXPECT_EQ(m.Lines(DebugList::kLayerDetails)[1], I + "GraLayerPlaneNum = 2");

  m.Select(DebugList::kLayers, 3);
  EXPECT_THAT(m.Lines(DebugList::kLayerDetails),
              ElementsAre("----BackGround DATA----", I + "BGPlaneNum = 1", I + "BGDstPointX = 2",
                          I + "BGDstPointY = 3", I + "DstWidth = 640", I + "DstHeight = 480",
                          I + "BGSrcPointX = 4", I + "BGSrcPoinY = 5", I + "SrcWidth = 320",
                          I + "SrcHeight = 240", I + "Radian = 90", I + "CenterPointX = 6",
                          I + "CenterPointY = 7", I + "BGFade = 128"));
}

// With three planes and one flip plane, GraPlane runs 00 to 02 and the flip plane is numbered 03;
// the window rectangle takes layoutWords 4 to 7 (104 to 107).
TEST_F(DebugWindowTest, InfoListShowsEveryLineInOrder) {
  graphics::GraphicsState& g = graphics::Graphics();
  // Plane and BGM names are stored in GBK and listed in UTF-8.
  graphics::SetPlaneName(1, "bg\xB0\xA1");
  graphics::SetPlaneName(3, "movie");
  SetName(g.wndNames[2].data(), graphics::kWndPlaneNameSize, "frame");
  int32_t(&words)[12] = text::Text().message.layoutWords;
  for (int i = 0; i < 12; ++i) words[i] = 100 + i;
  sound::ChannelRecords records{};
  SetName(records.names[0], sound::kRecordNameSize, "bgm01");
  SetName(records.names[1], sound::kRecordNameSize, "\xB0\xA1");
  sound::WriteChannelRecords(records);
  script::ScriptEngineState& s = script::State();
  // Only slots 0 and 19 run, so only they show 存活 and a file line; thread 3 is not running, yet
  // its SCount line still shows its call depth.
  s.slots[0].running.Set();
  s.slots[19].running.Set();
  SetName(s.game.threads[0].fileName, script::kFileNameSize, "main.txt");
  SetName(s.game.threads[19].fileName, script::kFileNameSize, "sub.txt");
  s.game.threads[3].callDepth = 2;
  // The list numbers options from 1, so optionNum[0] = 0 appears as OptionNum1 : 0.
  for (int i = 0; i < script::kOptionNumbers; ++i) s.global.settings.optionNum[i] = 10 * i;
  s.game.story.voiceGiven = 1;
  s.game.switches.mouseWaitSleepTime = 5;
  s.game.switches.sceneFlg = 3;

  std::vector<std::string> expected = {
      "------Plane信息------",     "GraPlane00 = ",       "GraPlane01 = bg啊",    "GraPlane02 = ",
      "------FlipPlane信息------", "FlipPlane03 = movie", "---WindowPlane信息---"};
  for (int k = 0; k < 8; ++k) {
    expected.push_back("WndPlane0" + std::to_string(k) + " = " + (k == 2 ? "frame" : ""));
  }
  for (const char* line :
       {"WindowRect左上X = 104", "WindowRect左上Y = 105", "WindowRect右下X = 106",
        "WindowRect右下Y = 107", "-----ＢＧＭ信息-----", "BGM0 = bgm01", "BGM1 = 啊",
        "-----ＭＯＶＩＥ信息-----", "MOVIE0 = FALSE", "MOVIE1 = FALSE", "MOVIE2 = FALSE",
        "MOVIE3 = FALSE", "MOVIE4 = FALSE", "-----线程信息-----"}) {
    expected.push_back(line);
  }
  expected.push_back("  Thread No 0 : 存活");
  expected.push_back(I + "\u2517File : main.txt");
  for (int t = 1; t < 19; ++t) expected.push_back("  Thread No " + std::to_string(t) + " : 结束");
  expected.push_back("  Thread No 19 : 存活");
  expected.push_back(I + "\u2517File : sub.txt");
  expected.push_back("-----SubRoutineStack信息-----");
  for (int t = 0; t < 20; ++t) {
    expected.push_back(I + "Thread No " + std::to_string(t) + " SCount : " + (t == 3 ? "2" : "0"));
  }
  expected.push_back("-----Option信息-----");
  for (int d = 1; d <= 10; ++d) {
    expected.push_back(I + "OptionNum" + std::to_string(d) + " : " + std::to_string(10 * (d - 1)));
  }
  expected.push_back("-----Prog信息-----");
  expected.push_back(I + "NameWnd.VoiceFlg : 1");
  expected.push_back(I + "MouseWaitSleepTime : 5");
  expected.push_back(I + "SceneFlg : 3");

  DebugModel m;
  EXPECT_THAT(m.Lines(DebugList::kInfo), ElementsAreArray(expected));
}

TEST_F(DebugWindowTest, InfoSelectionShowsThePlaneItsLineNames) {
  UsePlanes(40, 2);
  graphics::GraphicsState& g = graphics::Graphics();
  ASSERT_TRUE(graphics::SetPlaneSize(g.planes[0], 10, 8));
  // planes[41] is the second flip plane, numbered after the 40 plain planes.
  ASSERT_TRUE(graphics::SetPlaneSize(g.planes[41], 6, 4));
  ASSERT_TRUE(graphics::SetPlaneSize(g.wnd[7], 5, 3));
  g.planes[39].MaskFlg = 1;
  g.wnd[0].MaskFlg = 1;
  DebugModel m;
  ASSERT_EQ(m.Lines(DebugList::kInfo)[44], "---WindowPlane信息---");
  ASSERT_EQ(m.Lines(DebugList::kInfo)[45], "WndPlane00 = ");
  ASSERT_EQ(m.Lines(DebugList::kInfo)[52], "WndPlane07 = ");

  struct Case {
    int line;
    std::vector<std::string> details;
  } cases[] = {
      {0, {}},
      {1, {"----PlaneNo 0 DATA----", I + "Width = 10", I + "Height = 8", I + "MaskFlg = 254"}},
      {40, {"----PlaneNo 39 DATA----", I + "Width = 8", I + "Height = 6", I + "MaskFlg = 1"}},
      {41, {}},
      {42, {"----FlipPlaneNo 40 DATA----", I + "Width = 16", I + "Height = 12", I + "MaskFlg = 0"}},
      {43, {"----FlipPlaneNo 41 DATA----", I + "Width = 6", I + "Height = 4", I + "MaskFlg = 0"}},
      {44, {}},
      {45, {"----WndPlaneNo 0 DATA----", I + "Width = 16", I + "Height = 12", I + "MaskFlg = 1"}},
      {52, {"----WndPlaneNo 7 DATA----", I + "Width = 5", I + "Height = 3", I + "MaskFlg = 0"}},
      {53, {}},
      {70, {}},
  };
  // Header lines and lines past the window planes (53, 70) give no details.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Plane 0's details are shown first, so an empty expectation shows that the next selection
    // clears them.
    m.Select(DebugList::kInfo, 1);  // details to be replaced
    m.Select(DebugList::kInfo, c.line);
    EXPECT_EQ(m.Lines(DebugList::kInfoDetails), c.details);
  }
}

// Each reading of the time moves it on by 3 ms.
class SteppingClock final : public platform::Clock {
 public:
  // Any two successive readings are 3 ms apart, so each timed copy measures 3 ms; SleepMs advances
  // by the requested time.
  uint32_t TickMs() override { return now_ += 3; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  platform::LocalTime Now() override { return {}; }

 private:
  uint32_t now_ = 0;
};

TEST_F(DebugWindowTest, MemoryTestTimesBothCopiesAndZeroWithoutSse) {
  DebugModel m;
  SteppingClock clock;
  platform::SetClock(&clock);
  // The "16x12" in the result is the window size from UsePlanes.
  m.Press(DebugButton::kMemoryTest);
  EXPECT_EQ(m.MemoryResult(), "16x12 10回memcpy : 32bit 3ms SSE 3ms");
  SetSse(false);
  m.Press(DebugButton::kMemoryTest);
  // With SSE off, the SSE copy reports 0 ms. The clock is a local, so clock_ is installed again
  // before it goes out of scope.
  EXPECT_EQ(m.MemoryResult(), "16x12 10回memcpy : 32bit 3ms SSE 0ms");
  platform::SetClock(&clock_);
}

TEST_F(DebugWindowTest, ClipboardTextIsTheFileAndTheMessage) {
  script::ScriptEngineState& s = script::State();
  SetName(s.game.threads[0].fileName, script::kFileNameSize, "start.txt");
  SetName(s.game.story.messageText, script::kMessageTextSize, "\xC4\xE3\xBA\xC3");
  // The thread 0 file name and the story message, each followed by a newline, with the message
  // turned from GBK into UTF-8.
  EXPECT_EQ(ClipboardText(), "start.txt\n你好\n");
}

TEST_F(DebugWindowTest, GeometryTextListsTheNumbersInOrder) {
  // The nine numbers print as six on the first line, one on the second and two on the third.
  EXPECT_EQ(GeometryText({640, 480, 800, 600, 1920, 1080, 60, 800, 450}),
            "640 480 800 600 1920 1080\n60\n800 450");
  graphics::DisplayGeometry& d = graphics::Graphics().display;
  d.fullWidth = 32;
  d.fullHeight = 30;
  d.offsetY = 3;
  d.displayWidth = 32;
  d.displayHeight = 24;
  // 16 12 comes from the window size in UsePlanes, 32 30 from the full size, then the two
  // arguments, offsetY 3 and the 32 x 24 display.
  EXPECT_EQ(GeometryText(EngineDisplayNumbers(1280, 1024)), "16 12 32 30 1280 1024\n3\n32 24");
}

}  // namespace
}  // namespace nivar::config::testing
