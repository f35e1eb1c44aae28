// The game reset's part in sound: what it stops and what it leaves playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_system.h"
#include "sound/sound.h"
#include "sound/sound_fixture.h"
#include "sound/sound_state.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

using sound::SoundCommand;

// Fills channels 0 to 8, then checks that ResetGame issues one stop for each of channels 0 to 6,
// in order, and empties their names. Channel 7 (sys_ov) and channel 8 (loop, loaded at start) keep
// playing and keep their names.
TEST_F(SoundFixture, GameResetStopsChannelsZeroToSixAndForgetsTheirLoops) {
  const std::string wave = tools::EncodeWave(tools::SineTone(440, 0.01, 0.5, 1, 44100));
  WritePack({{"bgm.wav", wave},
             {"se.wav", wave},
             {"voice.wav", wave},
             {"sys_ov.wav", wave},
             {"loop.wav", wave}});
  ASSERT_TRUE(Start());
  // Channel 0 plays looped and channel 1 fades in looped, so the reset has to stop both kinds.
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  SoundCommand("bgm", sound::kFadeInLooped, 1, 0, 0, 90);
  for (int channel = 2; channel <= 5; ++channel) {
    SoundCommand("se", sound::kPlayLooped, channel, 0, 0, 90);
  }
  SoundCommand("voice", sound::kPlayOnce, 6, 0, 0, 90);
  SoundCommand("sys_ov", sound::kPlayLooped, 7, 0, 0, 90);
  // Drops the setup calls so that only the reset's calls are compared.
  control_->TakeCalls();

  script::ResetGame();

  EXPECT_EQ(control_->TakeCalls(), (std::vector<std::string>{"stop 0", "stop 1", "stop 2", "stop 3",
                                                             "stop 4", "stop 5", "stop 6"}));
  const auto& names = sound::Sound().channelNames;
  for (size_t channel = 0; channel <= 6; ++channel) {
    EXPECT_EQ(control_->playing[channel], 0) << channel;
    EXPECT_EQ(names[channel], "") << channel;
  }
  EXPECT_EQ(control_->playing[7], 1);
  EXPECT_EQ(names[7], "sys_ov");
  EXPECT_EQ(control_->playing[8], 1);
  EXPECT_EQ(names[8], "loop");
  // The forgotten loop loads again when asked for; the kept one only takes its new volume.
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  // Channel 0's name was cleared, so the same sound is loaded again and ends with a fresh loop
  // call.
  EXPECT_EQ(control_->TakeCalls().back(), "loop 0 1 0 0");
  SoundCommand("sys_ov", sound::kPlayLooped, 7, 0, 0, 50);
  // sys_ov is still loaded on channel 7, so asking for it again only sets the level: volume 50
  // becomes level -2500.
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"level 7 -2500"});
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace nivar::testing
