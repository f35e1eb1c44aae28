// The mouth of a voiced line: the reveal's tick count, the frame counter, the thread on the
// manual clock and the composer's copy of the current frame.
#include "script/mouth_movement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "script/engine_state.h"
#include "text/message_fixture.h"
#include "text/message_layout.h"

namespace nivar::script {
namespace {

using text::testing::kEllipsisCode;
using text::testing::kHan;
using text::testing::kHanCode;

class MouthTest : public text::testing::MessageFixture {
 protected:
  void TearDown() override {
    StopMouthMovement();
    std::memset(State().story.lipSync, 0, sizeof State().story.lipSync);
    for (graphics::Plane& p : graphics::Graphics().planes) graphics::FreePlane(p);
    graphics::Graphics().planes.clear();
    MessageFixture::TearDown();
  }

  // Slot 4: a face at layer 2, child 1, with frames of 6 x 5 pixels in plane 3 from (10, 20).
  LipSyncSlot& FillSlot(const std::string& text, uint32_t voiceLength) {
    LipSyncSlot& l = State().story.lipSync[4];
    std::strncpy(l.text, text.c_str(), sizeof l.text - 1);
    l.voiceLength = voiceLength;
    l.layer = 2;
    l.child = 1;
    l.plane = 3;
    l.offsetX = 3;
    l.offsetY = 4;
    l.width = 6;
    l.height = 5;
    l.frameCount = 3;
    l.currentSrcX = l.baseX = 10;
    l.currentSrcY = l.baseY = 20;
    return l;
  }

  static bool WaitForThreadEnd() {
    for (int i = 0; i < 500 && State().story.mouthThread.Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !State().story.mouthThread.Running();
  }
};

// The reveal's ticks counted as the definition gives them: every tick each character not yet at
// 255 or 256 gains the step (held at 255), one at 255 goes to 256; done when the last is at 256.
int32_t TicksBySimulation(std::string_view text, bool fadeIn) {
  text::LayoutRequest request;
  request.right = text::testing::kScreenW;
  request.bottom = text::testing::kScreenH;
  request.keepStyle = true;
  request.charDelay = fadeIn ? 64 : 255;
  std::vector<text::LaidOutChar> chars;
  chars.resize(static_cast<size_t>(text::LayoutMessage(text, request, &chars)));
  std::vector<int32_t> alpha;
  for (const text::LaidOutChar& c : chars) alpha.push_back(c.start);
  const int32_t step = fadeIn ? 12 : 255;
  int32_t ticks = 0;
  while (!alpha.empty() && alpha.back() != 256) {
    ++ticks;
    for (int32_t& a : alpha) {
      if (a == 255) {
        a = 256;
      } else if (a != 256) {
        a = std::min(a + step, 256);
        if (a == 256) a = 255;
      }
    }
  }
  return ticks;
}

TEST_F(MouthTest, RevealTicksFollowTheFadeOfTheLastCharacter) {
  EXPECT_EQ(
      CountRevealTicks(kHan, 0, 0, 0, text::testing::kScreenW, text::testing::kScreenH, true, true),
      23);
  std::string longLine;
  for (int i = 0; i < 40; ++i) longLine += kHan;
  for (const std::string& line :
       {std::string(kHan), std::string("ab"), std::string(kHan) + "xyz", longLine, std::string()}) {
    for (bool fadeIn : {true, false}) {
      EXPECT_EQ(CountRevealTicks(line, 0, 0, 0, text::testing::kScreenW, text::testing::kScreenH,
                                 true, fadeIn),
                TicksBySimulation(line, fadeIn))
          << line.size() << " bytes, fade " << fadeIn;
    }
  }
}

TEST(MouthCounter, FramesCycleEveryFourStepsAndCloseOnPauses) {
  // Three frames, no closing character: the counter is 1 at the first step.
  MouthCounter c;
  std::vector<int32_t> frames;
  for (int i = 0; i < 12; ++i) {
    StepMouthCounter(&c, false, 3);
    frames.push_back(MouthFrame(c, 3));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0}));

  // A closing character first shows frame 0 at once.
  MouthCounter first;
  StepMouthCounter(&first, true, 3);
  EXPECT_EQ(MouthFrame(first, 3), 0);

  // Open on frame 2 (counter 9), then a pause: the counter becomes ((9 - 1) / 4) mod 3 = 2,
  // which shows frame 0, and rests there.
  MouthCounter open{9, 0};
  StepMouthCounter(&open, true, 3);
  EXPECT_EQ(open.counter, 2);
  EXPECT_EQ(MouthFrame(open, 3), 0);
  StepMouthCounter(&open, true, 3);
  EXPECT_EQ(open.counter, 2);
  // Already closing on an open frame: down one count a step until the frame is 0.
  MouthCounter closing{10, 1};
  std::vector<int32_t> counts;
  for (int i = 0; i < 9; ++i) {
    StepMouthCounter(&closing, true, 3);
    counts.push_back(closing.counter);
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 3, 3}));
}

TEST(MouthCounter, ClosingCodesAreExactlyTheEightListed) {
  for (uint16_t code :
       std::vector<uint16_t>{0xC182, 0x4181, 0x4381, 0x4581, 0x4281, 0xADA1, 0xF182, 0x4981})
    EXPECT_TRUE(ClosesMouth(code)) << std::hex << code;
  for (uint16_t code : {kHanCode, uint16_t{0xA3A1}, uint16_t{'a'}, uint16_t{0x82C1}})
    EXPECT_FALSE(ClosesMouth(code)) << std::hex << code;
  EXPECT_TRUE(ClosesMouth(kEllipsisCode));
}

TEST_F(MouthTest, ThreadSpreadsTheRevealOverTheVoiceAndEndsWithTheMouthShut) {
  std::string line;
  for (int i = 0; i < 8; ++i) line += kHan;
  LipSyncSlot& l = FillSlot(line, 2000);
  const uint32_t start = clock_.TickMs();
  StartMouthMovement(4);
  ASSERT_TRUE(WaitForThreadEnd());
  // The manual clock moved only through the thread's own waits: the reveal took about the
  // voice's length, a step more or less.
  const uint32_t took = clock_.TickMs() - start;
  const int32_t ticks =
      CountRevealTicks(line, 0, 0, 0, text::testing::kScreenW, text::testing::kScreenH, true, true);
  const uint32_t interval = 2000u / static_cast<uint32_t>(ticks - 3);
  EXPECT_GE(took + 2 * interval, 2000u);
  EXPECT_LE(took, 2000u + 2 * interval);
  EXPECT_EQ(l.on, 0);
  EXPECT_EQ(l.currentSrcY, 20);
  EXPECT_EQ((l.currentSrcX - 10) % 6, 0) << "a frame's position";
}

TEST_F(MouthTest, EmptyLineShowsNothingAndStopShutsTheMouthAtOnce) {
  LipSyncSlot& l = FillSlot("", 2000);
  StartMouthMovement(4);
  ASSERT_TRUE(WaitForThreadEnd());
  EXPECT_EQ(l.on, 0);

  // On the real clock a long voice keeps the thread going until it is stopped.
  platform::SetClock(nullptr);
  FillSlot(std::string(kHan) + kHan + kHan, 600000);
  StartMouthMovement(4);
  for (int i = 0; i < 500 && l.on == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(l.on, 1) << "the first step shows a frame";
  StopMouthMovement();
  EXPECT_EQ(l.on, 0);
  EXPECT_FALSE(State().story.mouthThread.Running());
}

TEST_F(MouthTest, ComposerCopiesTheCurrentFrameOverTheChildLayer) {
  graphics::GraphicsState& g = graphics::Graphics();
  g.planes.resize(4);
  ASSERT_TRUE(graphics::CreatePlane(g.planes[3], 40, 30));
  FillPlane(g.planes[3], 0x102030, 0);
  // Frame 1 (x 16..21, y 20..24) in its own colour.
  for (int y = 20; y < 25; ++y) {
    for (int x = 16; x < 22; ++x) {
      uint8_t* p = g.planes[3].colorBits + graphics::ColorOffset(g.planes[3], x, y);
      p[0] = 0xC0;
      p[1] = 0xB0;
      p[2] = 0xA0;
    }
  }
  g.layers.live[2].DstLayerPointX = 50;
  g.layers.live[2].DstLayerPointY = 40;
  g.layers.live[2].child[1].DstPointX = 7;
  g.layers.live[2].child[1].DstPointY = 9;
  graphics::Plane target{};
  ASSERT_TRUE(graphics::CreatePlane(target, 100, 80));
  FillPlane(target, 0, 0);

  LipSyncSlot& l = FillSlot("x", 1000);
  l.currentSrcX = 16;
  DrawMouths(target);
  EXPECT_EQ(RgbAt(target, 60, 53), 0u) << "a slot that is off draws nothing";

  l.on = 1;
  DrawMouths(target);
  // At layer (50, 40) + child (7, 9) + offset (3, 4) = (60, 53), 6 x 5 pixels.
  EXPECT_EQ(RgbAt(target, 60, 53), 0xA0B0C0u);
  EXPECT_EQ(RgbAt(target, 65, 57), 0xA0B0C0u);
  EXPECT_EQ(RgbAt(target, 66, 57), 0u);
  EXPECT_EQ(RgbAt(target, 60, 58), 0u);

  // A slot a damaged save filled with numbers outside the tables draws nothing.
  FillPlane(target, 0, 0);
  l.plane = 9;
  DrawMouths(target);
  EXPECT_EQ(RgbAt(target, 60, 53), 0u);
  graphics::FreePlane(target);
  l.on = 0;
}

}  // namespace
}  // namespace nivar::script
