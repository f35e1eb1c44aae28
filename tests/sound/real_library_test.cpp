// The real sound-output library through SDL's disk audio driver, which writes every mixed sample
// to a file as a sound card would play it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dynamic_library.h"
#include "sound/sound.h"
#include "sound/sound_fixture.h"
#include "soundlib/sound_api.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

using namespace soundlib;

const std::string kSoundLibrary = std::string(NIVAR_BIN_DIR) + "/libnivar-sound.so";

// Written samples as stereo frames; the left side is enough to find the sound.
std::vector<int16_t> LeftSide(const std::string& raw) {
  std::vector<int16_t> left;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    left.push_back(
        static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8));
  }
  return left;
}

struct Heard {
  size_t loudFrames = 0;  // frames inside the span from the first to the last loud sample
  int peak = 0;
  int risingCrossings = 0;  // inside that span
};

Heard Listen(const std::vector<int16_t>& left, int threshold) {
  Heard h;
  auto loud = [&](int16_t s) { return std::abs(s) >= threshold; };
  auto first = std::find_if(left.begin(), left.end(), loud);
  if (first == left.end()) return h;
  auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
  h.loudFrames = static_cast<size_t>(last - first);
  for (auto it = first; it != last; ++it) {
    h.peak = std::max(h.peak, std::abs(static_cast<int>(*it)));
    if (it + 1 != last && *it < 0 && *(it + 1) >= 0) ++h.risingCrossings;
  }
  return h;
}

class RealLibraryTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    platform::SetClock(nullptr);
    output_ = dir_ / "output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }

  // Waits (in real time) until `done` or about five seconds have passed.
  template <typename Done>
  static bool WaitFor(Done done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      platform::SleepMs(10);
    }
    return false;
  }

  std::string output_;
};

TEST_F(RealLibraryTest, EngineCommandIsHeardAtItsLevelAndLength) {
  // 0.6 s of 1 kHz at half scale, mono 22050 Hz Ogg: decoded, resampled and mixed.
  std::string voice;
  ASSERT_TRUE(tools::EncodeVorbis(tools::SineTone(1000, 0.6, 0.5, 1, 22050), 0.5f, &voice));
  WritePack({{"voice01.ogg", voice},
             {"loop.wav", tools::EncodeWave(tools::SineTone(0, 0.5, 0, 2, 44100))}});
  sound::SoundStartOptions options;
  options.waveClassName = "WAVEPACK";
  options.libraryPath = kSoundLibrary;
  ASSERT_TRUE(sound::StartSoundWith(options)) << ::testing::PrintToString(Messages());
  sound::SoundCommand("voice01", sound::kPlayOnce, 6, 0, 0, 100);
  EXPECT_NEAR(sound::GetChannelLength(6), 600, 25);
  EXPECT_NE(sound::IsChannelSounding(6), 0);
  EXPECT_TRUE(WaitFor([] { return sound::IsChannelSounding(6) == 0; }));
  platform::SleepMs(200);
  sound::StopSound();
  EXPECT_TRUE(Messages().empty());

  Heard h = Listen(LeftSide(ReadFile(output_)), 2000);
  EXPECT_NEAR(static_cast<double>(h.loudFrames), 0.6 * 44100, 0.03 * 44100);
  EXPECT_NEAR(h.peak, 16383, 1500);
  EXPECT_NEAR(h.risingCrossings, 600, 15);
}

TEST_F(RealLibraryTest, LibraryCopiesTheImageAndAnswersItsQueries) {
  platform::DynamicLibrary library;
  ASSERT_TRUE(library.Open(kSoundLibrary));
  auto getFunction = reinterpret_cast<GetFunctionFn>(library.Symbol(kGetFunctionName));
  ASSERT_NE(getFunction, nullptr);
  AnyFn table[kSlotCount] = {};
  getFunction(table);
  auto slot = [&](Slot s) { return table[s]; };
  ASSERT_NE(reinterpret_cast<OpenFn>(slot(kSlotOpen))(nullptr, 44100, 16, 2, 9, 2), 0);
  EXPECT_NE(reinterpret_cast<SetOutputModeFn>(slot(kSlotSetOutputMode))(1), 0);
  auto channel = [&](Slot s, int ch) { return reinterpret_cast<ChannelFn>(slot(s))(ch); };

  EXPECT_LT(channel(kSlotLengthMs, 2), 1);
  std::string image = tools::EncodeWave(tools::SineTone(2000, 0.3, 0.25, 2, 44100));
  ASSERT_NE(reinterpret_cast<LoadFn>(slot(kSlotLoad))(2, nullptr, image.data(), 0), 0);
  std::fill(image.begin(), image.end(), '\0');  // the engine reuses its buffer at once
  EXPECT_EQ(channel(kSlotLengthMs, 2), 300);
  EXPECT_EQ(channel(kSlotIsPlaying, 2), 0);
  EXPECT_NE(reinterpret_cast<SetLevelFn>(slot(kSlotSetLevel))(2, -600), 0);
  EXPECT_EQ(reinterpret_cast<SetLevelFn>(slot(kSlotSetLevel))(2, 100), 0);
  EXPECT_EQ(reinterpret_cast<SetLevelFn>(slot(kSlotSetLevel))(9, 0), 0);
  ASSERT_NE(reinterpret_cast<PlayFn>(slot(kSlotPlay))(2, 0, 0), 0);
  EXPECT_NE(channel(kSlotIsPlaying, 2), 0);
  EXPECT_NE(channel(kSlotIsSounding, 2), 0);
  EXPECT_TRUE(WaitFor([&] { return channel(kSlotIsPlaying, 2) == 0; }));
  EXPECT_EQ(channel(kSlotIsSounding, 2), 0);

  // A looped sound keeps playing past its length until stopped.
  ASSERT_NE(reinterpret_cast<PlayLoopedFn>(slot(kSlotPlayLooped))(2, 1, 0, 0), 0);
  platform::SleepMs(600);
  EXPECT_NE(channel(kSlotIsPlaying, 2), 0);
  EXPECT_NE(channel(kSlotStop, 2), 0);
  EXPECT_EQ(channel(kSlotIsPlaying, 2), 0);

  // An image the library cannot play (8 channels) is refused and leaves nothing loaded.
  std::string refused = tools::EncodeWave(tools::SineTone(2000, 0.01, 0.25, 2, 44100));
  refused[22] = 8;
  EXPECT_EQ(reinterpret_cast<LoadFn>(slot(kSlotLoad))(2, nullptr, refused.data(), 0), 0);
  EXPECT_LT(channel(kSlotLengthMs, 2), 1);
  reinterpret_cast<CloseFn>(slot(kSlotClose))();
  EXPECT_EQ(channel(kSlotIsPlaying, 2), 0);

  // The first play: 0.3 s of 2 kHz at a quarter scale, 6 dB down.
  Heard h = Listen(LeftSide(ReadFile(output_)), 1000);
  EXPECT_GE(h.loudFrames, static_cast<size_t>(0.3 * 44100 * 0.95));
  EXPECT_NEAR(h.peak, 8191 / 2, 300);
}

TEST_F(RealLibraryTest, OpenRefusesAnotherOutputFormat) {
  platform::DynamicLibrary library;
  ASSERT_TRUE(library.Open(kSoundLibrary));
  AnyFn table[kSlotCount] = {};
  reinterpret_cast<GetFunctionFn>(library.Symbol(kGetFunctionName))(table);
  auto open = reinterpret_cast<OpenFn>(table[kSlotOpen]);
  EXPECT_EQ(open(nullptr, 22050, 16, 2, 9, 2), 0);
  EXPECT_EQ(open(nullptr, 44100, 8, 2, 9, 2), 0);
  EXPECT_EQ(open(nullptr, 44100, 16, 2, 4, 2), 0);
  EXPECT_EQ(reinterpret_cast<ChannelFn>(table[kSlotIsPlaying])(0), 0);
}

}  // namespace
}  // namespace nivar::testing
