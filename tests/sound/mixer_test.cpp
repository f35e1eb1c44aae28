/*
 * Tests the soundlib Mixer and its format conversion. A Mixer has a fixed channel count, 9 in
 * every test here. Each channel is loaded from a parsed WaveInfo, played once or looped from a
 * start given in milliseconds, and can be paused, stopped, unloaded or given a level in hundredths
 * of a decibel. Render fills 16-bit stereo frames at kOutputRate by summing the sounding channels
 * and saturating. ConvertFrames turns 8- or 16-bit, mono or stereo sound at any rate into that
 * format by linear interpolation. The parameterised tests check that converting while playing, in
 * uneven render pieces, gives the same samples as UpFrontConversion.
 */
#include "soundlib/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "soundlib/pcm_convert.h"
#include "soundlib/wave_format.h"
#include "tools/sound/sound_writer.h"

namespace nivar::soundlib {
namespace {

using Pcm = std::vector<int16_t>;

// 16-bit stereo samples at the output rate, seen as a parsed image sees them (the host is
// little-endian, as the format is). Loading copies them, so the samples need only outlive the call.
WaveInfo View(const Pcm& pcm) {
  WaveInfo info;
  info.channels = 2;
  info.bitsPerSample = 16;
  info.sampleRate = kOutputRate;
  info.samples = reinterpret_cast<const uint8_t*>(pcm.data());
  // A frame is one left and one right sample, so the frame count is half the sample count.
  info.frameCount = pcm.size() / 2;
  return info;
}

// A stereo sound whose left sample at frame i is `base + i` and right is -(base + i).
Pcm Ramp(int16_t base, size_t frames) {
  Pcm pcm;
  for (size_t i = 0; i < frames; ++i) {
    pcm.push_back(static_cast<int16_t>(base + static_cast<int16_t>(i)));
    pcm.push_back(static_cast<int16_t>(-(base + static_cast<int16_t>(i))));
  }
  return pcm;
}

Pcm Constant(int16_t value, size_t frames) {
  return Pcm(frames * 2, value);
}

std::vector<int16_t> Render(Mixer& mixer, size_t frames) {
  // Filled with 12345 so that any frame Render leaves unwritten shows up; silence must be written
  // as zeros.
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.Render(out.data(), frames);
  return out;
}

TEST(MixerTest, SilentWithNothingPlaying) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, View(Constant(1000, 10))));
  // A loaded channel that has not been played adds nothing.
  EXPECT_EQ(Render(mixer, 4), std::vector<int16_t>(8, 0));
}

TEST(MixerTest, PlaysOnceThenEnds) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(2, View(Ramp(100, 3))));
  ASSERT_TRUE(mixer.Play(2, false, 0));
  EXPECT_TRUE(mixer.IsPlaying(2));
  EXPECT_TRUE(mixer.IsSounding(2));
  // Three frames of sound and then zeros. The channel stops playing once its end is reached inside
  // the render.
  EXPECT_EQ(Render(mixer, 5), (std::vector<int16_t>{100, -100, 101, -101, 102, -102, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(2));
  EXPECT_FALSE(mixer.IsSounding(2));
}

TEST(MixerTest, LoopStartsOverAtTheEnd) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, View(Ramp(10, 3))));
  ASSERT_TRUE(mixer.Play(0, true, 0));
  std::vector<int16_t> out = Render(mixer, 7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  // Only the left samples are kept: 10, 11, 12, repeated from the start without a gap.
  EXPECT_EQ(left, (std::vector<int16_t>{10, 11, 12, 10, 11, 12, 10}));
  EXPECT_TRUE(mixer.IsPlaying(0));
}

TEST(MixerTest, PositionSkipsIntoTheSound) {
  // 44 frames per ms at 44100 Hz (44.1): 2 ms starts at frame 88.
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(1, View(Ramp(0, 100))));
  ASSERT_TRUE(mixer.Play(1, false, 2));
  EXPECT_EQ(Render(mixer, 1)[0], 88);
  // A looped start past the end wraps around.
  ASSERT_TRUE(mixer.Play(1, true, 4));  // frame 176 -> 76
  EXPECT_EQ(Render(mixer, 1)[0], 76);
  // A single play past the end plays nothing.
  ASSERT_TRUE(mixer.Play(1, false, 10));
  // Play accepts the request, but 10 ms is frame 440, past the 100-frame sound, so the channel is
  // not playing afterwards.
  EXPECT_FALSE(mixer.IsPlaying(1));
}

TEST(MixerTest, SumsChannelsAndSaturates) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, View(Constant(20000, 2))));
  ASSERT_TRUE(mixer.Load(1, View(Constant(20000, 2))));
  ASSERT_TRUE(mixer.Load(2, View(Constant(-5000, 2))));
  ASSERT_TRUE(mixer.Play(0, false, 0));
  ASSERT_TRUE(mixer.Play(2, false, 0));
  // 20000 + -5000 = 15000 on both sides; channel 1 is loaded but not yet playing.
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{15000, 15000}));
  ASSERT_TRUE(mixer.Play(1, false, 0));
  // 20000 + 20000 - 5000 = 35000, which is clamped to 32767.
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{32767, 32767}));
  ASSERT_TRUE(mixer.Load(3, View(Constant(-30000, 2))));
  ASSERT_TRUE(mixer.Load(4, View(Constant(-30000, 2))));
  mixer.Stop(0);
  mixer.Stop(1);
  mixer.Stop(2);
  ASSERT_TRUE(mixer.Play(3, false, 0));
  ASSERT_TRUE(mixer.Play(4, false, 0));
  // -30000 twice gives -60000, which is clamped to -32768.
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{-32768, -32768}));
}

struct LevelCase {
  int level;
  int16_t expected;  // 16000 at that level
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level << " -> " << c.expected;
}

class MixerLevelTest : public ::testing::TestWithParam<LevelCase> {};

// Levels are hundredths of a decibel: -600 is -6 dB, so 16000 × 10^(-0.3) ≈ 8019; -2000 is -20 dB,
// so 16000 × 0.1 = 1600. At -9999 the gain is about 10^-5, which rounds to 0. EXPECT_NEAR allows
// for one step of rounding.
TEST_P(MixerLevelTest, ScalesByHundredthsOfADecibel) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(5, View(Constant(16000, 4))));
  ASSERT_TRUE(mixer.SetLevel(5, GetParam().level));
  ASSERT_TRUE(mixer.Play(5, false, 0));
  EXPECT_NEAR(Render(mixer, 1)[0], GetParam().expected, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, MixerLevelTest,
                         ::testing::Values(LevelCase{0, 16000}, LevelCase{-600, 8018},
                                           LevelCase{-2000, 1600}, LevelCase{-500, 8997},
                                           LevelCase{-9999, 0}, LevelCase{-10000, 0}),
                         [](const auto& p) {
                           // Names the cases "full" or "minus_" followed by the level's size.
                           const int level = p.param.level;
                           return level == 0 ? std::string("full")
                                             : "minus_" + std::to_string(-level);
                         });

TEST(MixerTest, RefusesBadChannelsAndLevels) {
  Mixer mixer(9);
  // With 9 channels only indexes 0 to 8 are valid.
  EXPECT_FALSE(mixer.Load(9, View(Constant(1, 1))));
  EXPECT_FALSE(mixer.Load(-1, View(Constant(1, 1))));
  EXPECT_FALSE(mixer.Play(9, false, 0));
  // Levels run from -10000 to 0; above 0 and below -10000 are refused.
  EXPECT_FALSE(mixer.SetLevel(0, 1));
  EXPECT_FALSE(mixer.SetLevel(0, -10001));
  EXPECT_FALSE(mixer.Play(0, false, 0));  // nothing loaded
  EXPECT_EQ(mixer.LengthMs(9), 0);
}

TEST(MixerTest, PauseHoldsThePlaceAndStopEnds) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(6, View(Ramp(0, 10))));
  ASSERT_TRUE(mixer.Play(6, false, 0));
  Render(mixer, 2);
  // Pausing after two rendered frames keeps the channel playing but silent; resuming picks up at
  // frame 2.
  ASSERT_TRUE(mixer.TogglePause(6));
  EXPECT_TRUE(mixer.IsPlaying(6));
  EXPECT_FALSE(mixer.IsSounding(6));
  EXPECT_EQ(Render(mixer, 3), std::vector<int16_t>(6, 0));
  ASSERT_TRUE(mixer.TogglePause(6));
  EXPECT_EQ(Render(mixer, 1)[0], 2);
  // Stop ends playing, and the next render is zero.
  ASSERT_TRUE(mixer.Stop(6));
  EXPECT_FALSE(mixer.IsPlaying(6));
  EXPECT_EQ(Render(mixer, 1)[0], 0);
}

TEST(MixerTest, UnloadLeavesNothingToPlay) {
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, View(Constant(500, 10))));
  ASSERT_TRUE(mixer.Unload(0));
  EXPECT_EQ(mixer.LengthMs(0), 0);
  EXPECT_FALSE(mixer.Play(0, false, 0));
}

TEST(MixerTest, LengthIsTheSoundsOwnDurationInWholeMilliseconds) {
  struct Case {
    int channels;
    uint32_t rate;
    size_t frames;
    int ms;
  };
  // Length is frames × 1000 / rate in the sound's own rate, cut down to whole ms: 110 frames at
  // 11025 Hz is 9.98 ms, so 9; 3 frames at 44100 Hz is 0.
  const Case cases[] = {{2, 44100, 3, 0},   {2, 44100, 44100, 1000}, {1, 1000, 1500, 1500},
                        {1, 11025, 110, 9}, {2, 48000, 47999, 999},  {1, 8000, 80, 10}};
  for (const Case& c : cases) {
    // The bytes are zeros; only their count matters for the length.
    const std::vector<uint8_t> bytes(c.frames * static_cast<size_t>(c.channels) * 2);
    WaveInfo info;
    info.channels = c.channels;
    info.bitsPerSample = 16;
    info.sampleRate = c.rate;
    info.samples = bytes.data();
    info.frameCount = c.frames;
    Mixer mixer(9);
    ASSERT_TRUE(mixer.Load(3, info));
    EXPECT_EQ(mixer.LengthMs(3), c.ms) << c.frames << " frames at " << c.rate;
  }
}

// Converts the whole sound at once.
Pcm ConvertAll(const SourcePcm& pcm) {
  Pcm out;
  // The sink is called once for each output frame, from frame 0 up to OutputFrameCount.
  ConvertFrames(pcm, 0, OutputFrameCount(pcm), [&out](int left, int right) {
    out.push_back(static_cast<int16_t>(left));
    out.push_back(static_cast<int16_t>(right));
  });
  return out;
}

struct ConvertCase {
  const char* label;
  int channels;
  int bits;
  uint32_t rate;
  std::string samples;
  std::vector<int16_t> expected;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << c.label;
}

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, BringsEveryFormatToStereo16At44100) {
  const ConvertCase& c = GetParam();
  SourcePcm pcm;
  pcm.channels = c.channels;
  pcm.bitsPerSample = c.bits;
  pcm.sampleRate = c.rate;
  pcm.samples.assign(c.samples.begin(), c.samples.end());
  // The 8-bit case follows (byte - 128) × 256, as in UpFrontConversion. The 22050 case yields two
  // output frames per source frame, the second halfway to the next frame, and the last one held.
  // The 88200 case keeps every second source frame.
  EXPECT_EQ(ConvertAll(pcm), c.expected);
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
  Pcm out = ConvertAll(CopySamples(info));
  // Half a second at 22050 Hz becomes 22050 frames at 44100 Hz, so the length holds.
  ASSERT_EQ(out.size() / 2, 22050u);
  // Count rising zero crossings over the middle 0.4 s: 1000 Hz gives 400.
  int crossings = 0;
  // From frame 2205 (0.05 s) through 17640 frames (0.4 s), skipping the edges of the tone.
  for (size_t f = 2205; f < 2205 + 17640; ++f) {
    if (out[2 * f] < 0 && out[2 * f + 2] >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 400, 1);
}

// The conversion as the library once did it, whole and before playing: the mixer, converting as
// it plays, must give the very same samples.
Pcm UpFrontConversion(const WaveInfo& wave) {
  auto sample = [&wave](size_t frame, int side) {
    // Mono feeds both sides from channel 0.
    int channel = wave.channels == 2 ? side : 0;
    size_t index = frame * static_cast<size_t>(wave.channels) + static_cast<size_t>(channel);
    // 8-bit samples are unsigned around 128, widened to 16 bits by × 256.
    if (wave.bitsPerSample == 8) return (wave.samples[index] - 128) * 256;
    const uint8_t* p = wave.samples + index * 2;
    // 16-bit samples are little-endian and signed.
    return static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)));
  };
  Pcm out;
  if (wave.frameCount == 0) return out;
  // At the output rate the frames are copied across with no interpolation.
  if (wave.sampleRate == kOutputRate) {
    out.resize(wave.frameCount * 2);
    for (size_t f = 0; f < wave.frameCount; ++f) {
      out[2 * f] = static_cast<int16_t>(sample(f, 0));
      out[2 * f + 1] = static_cast<int16_t>(sample(f, 1));
    }
    return out;
  }
  uint64_t rate = wave.sampleRate;
  // The output length is cut down: 34 frames at 1000 Hz give 34 × 44100 / 1000 = 1499 frames.
  size_t frames = static_cast<size_t>(uint64_t{wave.frameCount} * kOutputRate / rate);
  out.resize(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    uint64_t pos = uint64_t{f} * rate;
    size_t i = static_cast<size_t>(pos / kOutputRate);
    auto frac = static_cast<int64_t>(pos % kOutputRate);
    // The last source frame has no next frame, so it pairs with itself and the tail holds its
    // value.
    size_t next = i + 1 < wave.frameCount ? i + 1 : i;
    for (int side = 0; side < 2; ++side) {
      int64_t a = sample(i, side);
      int64_t b = sample(next, side);
      out[2 * f + static_cast<size_t>(side)] =
          static_cast<int16_t>(a + (b - a) * frac / int64_t{kOutputRate});
    }
  }
  return out;
}

// Renders `frames` in pieces of uneven sizes, as a device asks for them.
Pcm RenderInPieces(Mixer& mixer, size_t frames) {
  // The sizes do not divide the sound's length, so the cuts between renders fall at different
  // points each time around, including across the end and the loop wrap.
  static constexpr size_t kPieces[] = {1, 7, 64, 2, 333, 5, 1024};
  Pcm out;
  for (size_t done = 0, k = 0; done < frames; ++k) {
    // The last piece is shortened so that exactly `frames` frames are rendered.
    const size_t n = std::min(kPieces[k % std::size(kPieces)], frames - done);
    Pcm piece = Render(mixer, n);
    out.insert(out.end(), piece.begin(), piece.end());
    done += n;
  }
  return out;
}

struct FormatCase {
  int channels;
  int bits;
  uint32_t rate;
};

std::string FormatName(const FormatCase& c) {
  return std::string(c.channels == 1 ? "mono" : "stereo") + std::to_string(c.bits) + "_" +
         std::to_string(c.rate);
}

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << FormatName(c);
}

class MixedOutputTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MixedOutputTest, EqualsTheUpFrontConversion) {
  const FormatCase& c = GetParam();
  // 31 ms and a few frames of noise over the whole 16-bit range.
  tools::PcmClip clip;
  clip.channels = c.channels;
  clip.rate = c.rate;
  // A seed per format gives each case its own noise, repeatable from run to run.
  std::mt19937 gen(c.rate + static_cast<uint32_t>(c.bits * 10 + c.channels));
  // At 1000 Hz this is 34 frames, at 384000 Hz it is 11907.
  const size_t frames = c.rate * 31 / 1000 + 3;
  for (size_t i = 0; i < frames * static_cast<size_t>(c.channels); ++i) {
    clip.samples.push_back(static_cast<int16_t>(gen()));
  }
  const std::string file = tools::EncodeWave(clip, c.bits);
  WaveInfo info;
  ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &info));
  const Pcm expected = UpFrontConversion(info);
  const size_t total = expected.size() / 2;
  ASSERT_GT(total, 0u);

  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(4, info));
  ASSERT_TRUE(mixer.Play(4, false, 0));
  Pcm once = expected;
  // A single play gives the converted sound and then 50 frames of zeros.
  once.resize(expected.size() + 2 * 50, 0);
  EXPECT_EQ(RenderInPieces(mixer, total + 50), once);
  EXPECT_FALSE(mixer.IsPlaying(4));

  // Looped from 3 ms in (frame 132), around the end twice.
  ASSERT_TRUE(mixer.Play(4, true, 3));
  Pcm looped;
  for (size_t f = 0; f < 2 * total + 100; ++f) {
    // The loop wraps at the converted length, counted in output frames.
    const size_t from = (132 + f) % total;
    looped.push_back(expected[2 * from]);
    looped.push_back(expected[2 * from + 1]);
  }
  EXPECT_EQ(RenderInPieces(mixer, 2 * total + 100), looped);
  EXPECT_TRUE(mixer.IsPlaying(4));
}

// Rates below, equal to and above 44100, in both bit depths and both channel counts.
INSTANTIATE_TEST_SUITE_P(Formats, MixedOutputTest,
                         ::testing::Values(FormatCase{1, 8, 1000}, FormatCase{2, 8, 8000},
                                           FormatCase{1, 8, 11025}, FormatCase{2, 8, 44100},
                                           FormatCase{1, 8, 44100}, FormatCase{1, 16, 22050},
                                           FormatCase{2, 16, 22050}, FormatCase{2, 16, 44100},
                                           FormatCase{1, 16, 44100}, FormatCase{2, 16, 48000},
                                           FormatCase{1, 16, 88200}, FormatCase{2, 8, 96000},
                                           FormatCase{2, 16, 384000}),
                         [](const auto& p) { return FormatName(p.param); });

TEST(MixerTest, LowRateSoundIsHeldAsLoaded) {
  // 8 MB of 8-bit mono at 1000 Hz: 8000 s, which as 44100 Hz 16-bit stereo would be 1.4 GB.
  tools::PcmClip clip;
  clip.channels = 1;
  clip.rate = 1000;
  clip.samples.resize(8'000'000);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    // A fixed, non-constant pattern, so that the sample checked below differs from silence.
    clip.samples[i] = static_cast<int16_t>((i * 7919) << 4);
  }
  const std::string file = tools::EncodeWave(clip, 8);
  // Empties the clip so that only the encoded file still holds the samples.
  clip = {};
  WaveInfo info;
  ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &info));
  Mixer mixer(9);
  ASSERT_TRUE(mixer.Load(0, info));
  EXPECT_LE(mixer.HeldBytes(0), file.size());
  // The channel holds between the raw 8-bit sample bytes and the file's size, so it keeps the
  // source format rather than converting the whole sound.
  EXPECT_GE(mixer.HeldBytes(0), 8'000'000u);
  // 8,000,000 frames at 1000 Hz is 8,000,000 ms.
  EXPECT_EQ(mixer.LengthMs(0), 8'000'000);

  // The last 10 ms: 441 frames, the first exactly on source frame 7,999,990.
  ASSERT_TRUE(mixer.Play(0, false, 7'999'990));
  const Pcm out = Render(mixer, 441 + 10);
  // The sample comes straight from the file just past its header, widened as an 8-bit sample.
  const int first = (static_cast<uint8_t>(file[kWaveHeaderSize + 7'999'990]) - 128) * 256;
  EXPECT_EQ(out[0], first);
  EXPECT_EQ(out[1], first);
  // Output frames 400 to 440 still carry sound, near the end of the last 10 ms.
  EXPECT_NE(std::vector<int16_t>(out.begin() + 2 * 400, out.begin() + 2 * 441), Pcm(2 * 41, 0));
  // After the 441 frames the sound has ended, and the 10 extra frames are zeros.
  EXPECT_EQ(std::vector<int16_t>(out.begin() + 2 * 441, out.end()), Pcm(2 * 10, 0));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

}  // namespace
}  // namespace nivar::soundlib
