// A movie's sound: the level that the load's volume and the movie-volume setting give, what the
// audio stream receives at that level, and the clocks that keep the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/user_settings.h"
#include "movie/movie_fixture.h"
#include "movie/playback_clock.h"
#include "movie/volume.h"
#include "platform/audio_output.h"
#include "platform/clock.h"

namespace nivar::movie::testing {
namespace {

TEST(MovieVolumeTest, LevelsInHundredthsOfADecibel) {
  struct Case {
    int32_t volume, setting, level;
  };
  // The table gives the rule: volume times setting percent, capped at 10000, less 10000, halved
  // toward zero. So 10000 at 50 gives -2500, 9999 gives 0 and 1 gives -4999. Zero or negative
  // volume, or setting 0, gives kSilentLevel, and the setting counts no higher than 100.
  const Case cases[] = {
      {10000, 100, 0},         // full
      {10000, 50, -2500},      // (5000 - 10000) / 2
      {5000, 100, -2500},      //
      {9999, 100, 0},          // toward zero
      {1, 100, -4999},         //
      {0, 100, kSilentLevel},  // sound switched off: silent, not -50 dB
      {10000, 0, kSilentLevel}, {-300, 100, kSilentLevel},
      {100000, 90, 0},       // beyond full stays full
      {2147483647, 100, 0},  // no overflow
      {10000, 250, 0},       // the setting counts up to 100
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovieVolumeLevel(c.volume, c.setting), c.level) << c.volume << " x " << c.setting;
}

// Gain is 10 to the level over 2000: -2000 gives 0.1 and -600 gives about 0.501; kSilentLevel and
// -20000 must both give exactly 0.
TEST(MovieVolumeTest, GainFollowsTheLevel) {
  EXPECT_FLOAT_EQ(LevelGain(0), 1.0f);
  EXPECT_NEAR(LevelGain(-2000), 0.1f, 1e-6);
  EXPECT_NEAR(LevelGain(-600), 0.501187f, 1e-5);
  EXPECT_EQ(LevelGain(kSilentLevel), 0.0f);
  EXPECT_EQ(LevelGain(-20000), 0.0f);
}

// Largest sample magnitude, worked out in int so that -32768 counts as 32768.
int16_t Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
  return static_cast<int16_t>(peak);
}

TEST_F(MovieTest, TheStreamHearsTheToneAtTheLoadsVolume) {
  tools::MovieRecipe recipe = tools::LosslessRecipe(16, 8, 25, 0.5);
  recipe.toneAmplitude = 0.5;
  MakeMovie("tone.avi", recipe);
  // 0.5 × 32767 rounds to 16384.
  const int fullPeak = static_cast<int>(std::lround(0.5 * 32767));
  struct Case {
    int32_t volume, setting;
    double gain;
  };
  // 6000 at 100 is level -2000, gain 0.1; 10000 at 50 is -2500, gain 10^-1.25, about 0.056; volume
  // 0 is silent.
  for (const Case& c : {Case{10000, 100, 1.0}, Case{6000, 100, 0.1},
                        Case{10000, 50, std::pow(10.0, -1.25)}, Case{0, 100, 0.0}}) {
    // A fresh device for each case, so Kept holds only that case's samples.
    platform::HeadlessAudioDevice device(platform::kAudioRate * 2);
    platform::SetAudioDevice(&device);
    Settings().movieVolume = c.setting;
    ASSERT_EQ(MovieLoad(0, Open("tone.avi", kFirstFlipPlane, c.volume)), 1);
    ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
    ASSERT_TRUE(WaitFor([] { return VideoStateGet(0) == kMovieStopped; }));
    const std::vector<int16_t> heard = device.Kept();
    EXPECT_NEAR(double(heard.size()) / platform::kAudioChannels, platform::kAudioRate * 0.5,
                platform::kAudioRate * 0.02)
        << "the whole tone, once";
    // The allowance is 2 plus 1% of the expected peak, so the silent case must peak at 2 or less.
    EXPECT_NEAR(Peak(heard), fullPeak * c.gain, 2.0 + fullPeak * c.gain * 0.01)
        << "volume " << c.volume << " setting " << c.setting;
    ASSERT_EQ(MovieRelease(0), 1);
  }
}

// A ManualClock starting at 1000 ms is installed for each test, so time moves only through
// Advance; TearDown removes it.
class MovieClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }
  platform::ManualClock clock_{1000};
};

TEST_F(MovieClockTest, AHeadlessStreamPlaysWhatWaitsAsTheClockPasses) {
  platform::HeadlessAudioDevice device;
  std::unique_ptr<platform::AudioStream> stream = device.OpenStream();
  // Two samples per frame; one second of frames is queued.
  const std::vector<int16_t> second(size_t(platform::kAudioRate) * 2, 0);
  stream->Queue(second.data(), platform::kAudioRate);
  clock_.Advance(300);
  EXPECT_EQ(stream->FramesPlayed(), 0u) << "streams open paused";
  stream->SetPaused(false);
  clock_.Advance(250);
  // 250 ms at kAudioRate plays a quarter of a second of frames.
  EXPECT_EQ(stream->FramesPlayed(), uint64_t{platform::kAudioRate} / 4);
  stream->SetPaused(true);
  clock_.Advance(500);
  // 500 ms while paused plays nothing.
  EXPECT_EQ(stream->FramesPlayed(), uint64_t{platform::kAudioRate} / 4);
  stream->SetPaused(false);
  clock_.Advance(2000);
  // 2000 ms would be two seconds, but only one second was queued, so played stops there and
  // nothing waits.
  EXPECT_EQ(stream->FramesPlayed(), uint64_t{platform::kAudioRate}) << "never past what waits";
  EXPECT_EQ(stream->FramesWaiting(), 0u);
  // Frames queued after running dry play from then on, not at once.
  stream->Queue(second.data(), platform::kAudioRate / 2);
  EXPECT_EQ(stream->FramesWaiting(), uint64_t{platform::kAudioRate} / 2);
  clock_.Advance(100);
  // 100 ms after the new frames arrived adds a tenth of a second, not the whole half second
  // queued.
  EXPECT_EQ(stream->FramesPlayed(), uint64_t{platform::kAudioRate} + platform::kAudioRate / 10);
  stream->Clear();
  // Clear resets both counters to zero.
  EXPECT_EQ(stream->FramesPlayed(), 0u);
  EXPECT_EQ(stream->FramesWaiting(), 0u);
}

TEST_F(MovieClockTest, ThePlaybackClockFollowsTheSoundAndTheClockWhenItRunsOut) {
  platform::HeadlessAudioDevice device;
  std::unique_ptr<platform::AudioStream> stream = device.OpenStream();
  PlaybackClock clock(stream.get());
  const std::vector<int16_t> half(size_t(platform::kAudioRate), 0);
  stream->Queue(half.data(), platform::kAudioRate / 2);
  // Before Start the time is zero, though sound waits in the stream.
  EXPECT_EQ(clock.NowMs(), 0);
  stream->SetPaused(false);
  clock.Start();
  clock_.Advance(200);
  EXPECT_EQ(clock.NowMs(), 200);
  clock.Stop();
  stream->SetPaused(true);
  clock_.Advance(1000);
  // Stopped and paused, the 1000 ms that pass add nothing.
  EXPECT_EQ(clock.NowMs(), 200);
  stream->SetPaused(false);
  clock.Start();
  clock_.Advance(500);
  // The sound ran out at 500 ms; the time goes on by the clock from there.
  EXPECT_EQ(clock.NowMs(), 500);
  // From here each clock millisecond adds one: 500 becomes 600.
  clock_.Advance(100);
  EXPECT_EQ(clock.NowMs(), 600);
  stream->Clear();
  // With the stream cleared, Set moves the time to 3000 and the clock carries it on to 3040.
  clock.Set(3000);
  EXPECT_EQ(clock.NowMs(), 3000);
  clock_.Advance(40);
  EXPECT_EQ(clock.NowMs(), 3040);
}

TEST_F(MovieClockTest, WithoutSoundThePlaybackClockIsThePlatformClock) {
  // With no stream, Start, Set and Stop work on the platform clock alone: 75 after Start, 1005
  // after Set(1000) and 5 ms, frozen after Stop.
  PlaybackClock clock(nullptr);
  clock.Start();
  clock_.Advance(75);
  EXPECT_EQ(clock.NowMs(), 75);
  clock.Set(1000);
  clock_.Advance(5);
  EXPECT_EQ(clock.NowMs(), 1005);
  clock.Stop();
  clock_.Advance(5);
  EXPECT_EQ(clock.NowMs(), 1005);
}

}  // namespace
}  // namespace nivar::movie::testing
