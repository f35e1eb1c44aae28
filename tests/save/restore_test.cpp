// A running game captured into a block, moved on, and restored: registers, layers, the message
// window, plane pictures, string layers, sound channels and script threads come back as they
// were, and the restore's own settings (the drawing hold, skip and auto off) are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/shared_value.h"
#include "graphics/bmp_format.h"
#include "graphics/graphics_state.h"
#include "save/game_block.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_text.h"
#include "script/story_fixture.h"
#include "script/story_state.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "support/temp_dir.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

constexpr uint8_t kPictureBlue = 0x30, kPictureGreen = 0x60, kPictureRed = 0x90;

class RestoreTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    save::StartSaves();
    graphics::Image image;
    image.width = image.height = 8;
    for (int i = 0; i < 64; ++i)
      image.bgra.insert(image.bgra.end(), {kPictureBlue, kPictureGreen, kPictureRed, 255});
    std::vector<uint8_t> bmp;
    std::string error;
    ASSERT_TRUE(graphics::WriteBmpFile(image, 24, &bmp, &error)) << error;
    std::filesystem::create_directories(env_->path() + "/CG");
    WriteFile(env_->path() + "/CG/bg01.bmp", std::string(bmp.begin(), bmp.end()));
    // Thread 1 marks each start of its script.
    env_->AddScript("side.dat", Lines({"_starts=_starts,1,+"}));
    ASSERT_TRUE(script::CreateRegister("_starts", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("_score", script::kRegInt));
  }

  void TearDown() override {
    script::StopOtherThreads();
    StoryTest::TearDown();
  }

  // Waits for a started thread to run; a thread that never runs leaves the value as it was.
  static int32_t StartsOnceRun(int32_t before) {
    for (int i = 0; i < 5000 && script::IntRead("_starts") == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return script::IntRead("_starts");
  }
};

TEST_F(RestoreTest, ARestoredGameIsTheCapturedOne) {
  // The game as it is saved.
  ASSERT_TRUE(script::InsertRegister("_score", 41));
  graphics::SetPlaneName(2, "bg01");
  graphics::CharLayer& layer = graphics::Graphics().layers.charLayers[1];
  layer.on = 1;
  layer.srcPlane = 3;
  layer.DstX = 17;
  script::StringLayerContent content{0, 0, 100, 40, 0, 0xFFFFFF, 0, "\"Hi\""};
  std::memcpy(layer.stringLayer, &content, sizeof content);
  text::Text().message.windowAlpha = 128;
  sound::SoundCommand("loop", sound::kPlayLooped, 0, 0, 0, 90);
  sound::SoundCommand("v1", sound::kPlayOnce, 2, 0, 0, 90);
  script::Interp& side = env_->Load(1, "side.dat");
  side.rec->pc = 7;
  script::ThreadRecord& zero = script::State().game.threads[0];
  zero.statementStart = 4;
  zero.pc = 9;
  auto saved = std::make_unique<save::GameStateBlock>();
  save::CaptureGameState(saved.get());

  // The game moves on.
  ASSERT_TRUE(script::InsertRegister("_score", 99));
  graphics::SetPlaneName(2, "");
  graphics::Plane& picturePlane = graphics::PlaneByNumber(2);
  std::memset(picturePlane.colorBits, 0, 3);
  layer.DstX = 0;
  graphics::Plane& textPlane = graphics::PlaneByNumber(3);
  std::memset(textPlane.maskBits, 0, textPlane.maskCapacity);
  text::Text().message.windowAlpha = 255;
  sound::SoundCommand({}, sound::kStopChannel, 0, 0, 0, 90);
  zero.statementStart = 30;
  script::State().game.switches.skipFlg = 1;
  script::State().game.switches.autoFlg = 1;
  script::State().game.story.skipLatch = 0;
  control_->TakeCalls();

  save::RestoreGame(*saved);

  EXPECT_EQ(script::IntRead("_score"), 41);
  EXPECT_EQ(graphics::PlaneName(2), "bg01");
  EXPECT_EQ(picturePlane.colorBits[0], kPictureBlue);
  EXPECT_EQ(picturePlane.colorBits[2], kPictureRed);
  EXPECT_EQ(layer.DstX, 17);
  size_t drawn = 0;
  for (size_t i = 0; i < textPlane.maskCapacity; ++i) drawn += textPlane.maskBits[i] != 0;
  EXPECT_GT(drawn, 0u) << "the string layer's text is drawn again";
  EXPECT_EQ(text::Text().message.windowAlpha, 128);

  const sound::ChannelRecords records = sound::ReadChannelRecords();
  EXPECT_STREQ(records.names[0], "loop");
  EXPECT_EQ(records.commands[0], sound::kPlayLooped);
  EXPECT_EQ(records.streams[0], 0);
  const std::vector<std::string> calls = control_->TakeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "load-image 0 0"), calls.end())
      << ::testing::PrintToString(calls);
  // A sound played once is not played again.
  for (const std::string& call : calls) EXPECT_NE(call.rfind("load-image 2", 0), 0u) << call;

  // Thread 0 goes on from its statement; thread 1 starts its script again.
  EXPECT_EQ(zero.pc, 4);
  EXPECT_EQ(StartsOnceRun(0), 1);
  EXPECT_EQ(LoadShared(script::State().screenDrawHold), 1);
  EXPECT_EQ(script::State().game.switches.skipFlg, 0);
  EXPECT_EQ(script::State().game.switches.autoFlg, 0);
  EXPECT_EQ(script::State().game.story.skipLatch, 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

}  // namespace
}  // namespace nivar::testing
