#include "soundlib/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "soundlib/pcm_convert.h"
#include "soundlib/wave_format.h"
#include "tools/sound/sound_writer.h"

namespace nivar::soundlib {
namespace {

// A stereo sound whose left sample at frame i is `base + i` and right is -(base + i).
StereoPcm Ramp(int16_t base, size_t frames) {
  StereoPcm pcm;
  for (size_t i = 0; i < frames; ++i) {
    pcm.push_back(static_cast<int16_t>(base + static_cast<int16_t>(i)));
    pcm.push_back(static_cast<int16_t>(-(base + static_cast<int16_t>(i))));
  }
  return pcm;
}

StereoPcm Constant(int16_t value, size_t frames) {
  return StereoPcm(frames * 2, value);
}

std::vector<int16_t> Render(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.Render(out.data(), frames);
  return out;
}

TEST(MixerTest, SilentWithNothingPlaying) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, Constant(1000, 10), 1));
  EXPECT_EQ(Render(mixer, 4), std::vector<int16_t>(8, 0));
}

TEST(MixerTest, PlaysOnceThenEnds) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(2, Ramp(100, 3), 7));
  ASSERT_TRUE(mixer.Play(2, false, 0));
  EXPECT_TRUE(mixer.IsPlaying(2));
  EXPECT_TRUE(mixer.IsSounding(2));
  EXPECT_EQ(Render(mixer, 5), (std::vector<int16_t>{100, -100, 101, -101, 102, -102, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(2));
  EXPECT_FALSE(mixer.IsSounding(2));
  EXPECT_EQ(mixer.LengthMs(2), 7);
}

TEST(MixerTest, LoopStartsOverAtTheEnd) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, Ramp(10, 3), 1));
  ASSERT_TRUE(mixer.Play(0, true, 0));
  std::vector<int16_t> out = Render(mixer, 7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  EXPECT_EQ(left, (std::vector<int16_t>{10, 11, 12, 10, 11, 12, 10}));
  EXPECT_TRUE(mixer.IsPlaying(0));
}

TEST(MixerTest, PositionSkipsIntoTheSound) {
  // 44 frames per ms at 44100 Hz (44.1): 2 ms starts at frame 88.
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(1, Ramp(0, 100), 2));
  ASSERT_TRUE(mixer.Play(1, false, 2));
  EXPECT_EQ(Render(mixer, 1)[0], 88);
  // A looped start past the end wraps around.
  ASSERT_TRUE(mixer.Play(1, true, 4));  // frame 176 -> 76
  EXPECT_EQ(Render(mixer, 1)[0], 76);
  // A single play past the end plays nothing.
  ASSERT_TRUE(mixer.Play(1, false, 10));
  EXPECT_FALSE(mixer.IsPlaying(1));
}

TEST(MixerTest, SumsChannelsAndSaturates) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, Constant(20000, 2), 1));
  ASSERT_TRUE(mixer.Load(1, Constant(20000, 2), 1));
  ASSERT_TRUE(mixer.Load(2, Constant(-5000, 2), 1));
  ASSERT_TRUE(mixer.Play(0, false, 0));
  ASSERT_TRUE(mixer.Play(2, false, 0));
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{15000, 15000}));
  ASSERT_TRUE(mixer.Play(1, false, 0));
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{32767, 32767}));
  ASSERT_TRUE(mixer.Load(3, Constant(-30000, 2), 1));
  ASSERT_TRUE(mixer.Load(4, Constant(-30000, 2), 1));
  mixer.Stop(0);
  mixer.Stop(1);
  mixer.Stop(2);
  ASSERT_TRUE(mixer.Play(3, false, 0));
  ASSERT_TRUE(mixer.Play(4, false, 0));
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{-32768, -32768}));
}

struct LevelCase {
  int level;
  int16_t expected;  // 16000 at that level
};

class MixerLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MixerLevelTest, ScalesByHundredthsOfADecibel) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(5, Constant(16000, 4), 1));
  ASSERT_TRUE(mixer.SetLevel(5, GetParam().level));
  ASSERT_TRUE(mixer.Play(5, false, 0));
  EXPECT_NEAR(Render(mixer, 1)[0], GetParam().expected, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, MixerLevelTest,
                         ::testing::Values(LevelCase{0, 16000}, LevelCase{-600, 8018},
                                           LevelCase{-2000, 1600}, LevelCase{-500, 8997},
                                           LevelCase{-9999, 0}, LevelCase{-10000, 0}));

TEST(MixerTest, RefusesBadChannelsAndLevels) {
  Mixer mixer(9);
  EXPECT_FALSE(mixer.Load(9, Constant(1, 1), 1));
  EXPECT_FALSE(mixer.Load(-1, Constant(1, 1), 1));
  EXPECT_FALSE(mixer.Play(9, false, 0));
  EXPECT_FALSE(mixer.SetLevel(0, 1));
  EXPECT_FALSE(mixer.SetLevel(0, -10001));
  EXPECT_FALSE(mixer.Play(0, false, 0));  // nothing loaded
  EXPECT_EQ(mixer.LengthMs(9), 0);
}

TEST(MixerTest, PauseHoldsThePlaceAndStopEnds) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(6, Ramp(0, 10), 1));
  ASSERT_TRUE(mixer.Play(6, false, 0));
  Render(mixer, 2);
  ASSERT_TRUE(mixer.TogglePause(6));
  EXPECT_TRUE(mixer.IsPlaying(6));
  EXPECT_FALSE(mixer.IsSounding(6));
  EXPECT_EQ(Render(mixer, 3), std::vector<int16_t>(6, 0));
  ASSERT_TRUE(mixer.TogglePause(6));
  EXPECT_EQ(Render(mixer, 1)[0], 2);
  ASSERT_TRUE(mixer.Stop(6));
  EXPECT_FALSE(mixer.IsPlaying(6));
  EXPECT_EQ(Render(mixer, 1)[0], 0);
}

TEST(MixerTest, UnloadLeavesNothingToPlay) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, Constant(500, 10), 3));
  ASSERT_TRUE(mixer.Unload(0));
  EXPECT_EQ(mixer.LengthMs(0), 0);
  EXPECT_FALSE(mixer.Play(0, false, 0));
}

struct ConvertCase {
  const char* label;
  int channels;
  int bits;
  uint32_t rate;
  std::string samples;
  std::vector<int16_t> expected;
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, BringsEveryFormatToStereo16At44100) {
  const ConvertCase& c = GetParam();
  WaveInfo info;
  info.channels = c.channels;
  info.bitsPerSample = c.bits;
  info.sampleRate = c.rate;
  info.samples = reinterpret_cast<const uint8_t*>(c.samples.data());
  info.frameCount = c.samples.size() / static_cast<size_t>(c.channels * c.bits / 8);
  EXPECT_EQ(ConvertToOutput(info), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertTest,
    ::testing::Values(
        ConvertCase{"mono8",
                    1,
                    8,
                    44100,
                    std::string("\x80\xFF\x00", 3),
                    {0, 0, 127 * 256, 127 * 256, -32768, -32768}},
        ConvertCase{"stereo16", 2, 16, 44100, std::string("\x01\x00\xFF\xFF", 4), {1, -1}},
        ConvertCase{"mono16_22050_doubles",
                    1,
                    16,
                    22050,
                    std::string("\x00\x00\x64\x00", 4),
                    {0, 0, 50, 50, 100, 100, 100, 100}},
        ConvertCase{
            "stereo16_88200_halves",
            2,
            16,
            88200,
            std::string("\x0A\x00\x14\x00\x0B\x00\x15\x00\x0C\x00\x16\x00\x0D\x00\x17\x00", 16),
            {10, 20, 12, 22}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(ConvertTest, ResampledSineKeepsItsPitchAndLength) {
  tools::PcmClip clip = tools::SineTone(1000, 0.5, 0.5, 1, 22050);
  std::string file = tools::EncodeWave(clip);
  WaveInfo info;
  ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &info));
  StereoPcm out = ConvertToOutput(info);
  ASSERT_EQ(out.size() / 2, 22050u);
  // Count rising zero crossings over the middle 0.4 s: 1000 Hz gives 400.
  int crossings = 0;
  for (size_t f = 2205; f < 2205 + 17640; ++f) {
    if (out[2 * f] < 0 && out[2 * f + 2] >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 400, 1);
}

}  // namespace
}  // namespace nivar::soundlib
