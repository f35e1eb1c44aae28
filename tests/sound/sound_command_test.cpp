/*
 * Tests how SoundCommand drives the sound-output library, using the recording library and the
 * SoundFixture pack and clock. Each test starts sound, clears the calls made during start, issues
 * commands, and compares the exact call lines with the engine's reported messages. The tests cover
 * the order of calls for each command, the reuse of a running loop, and where a sound file is
 * looked up. They also cover load failures, streamed files, the disabled state, the per-channel
 * save records and argument checks. Fades are checked by stepping RunFadePass under the fake
 * clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/pack_file.h"
#include "sound/fade.h"
#include "sound/sound.h"
#include "sound/sound_fixture.h"
#include "soundlib/wave_format.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

using sound::SoundCommand;

// A short mono WAVE whose every sample is `value`, so a test can tell sources apart.
std::string MarkedWave(int16_t value) {
  // Sixty-four equal samples, so the first sample of any loaded image shows which source it came
  // from.
  tools::PcmClip clip;
  clip.channels = 1;
  clip.rate = 44100;
  clip.samples.assign(64, value);
  return tools::EncodeWave(clip);
}

std::string Ogg(int channels, uint32_t rate) {
  std::string out;
  EXPECT_TRUE(tools::EncodeVorbis(tools::SineTone(300, 0.2, 0.5, channels, rate), 0.3f, &out));
  return out;
}

struct Loaded {
  int channels = 0;
  uint32_t rate = 0;
  int firstSample = 0;
};

// Returns all zeros when the image does not parse, which makes every field comparison fail. The
// first sample is read as little-endian 16-bit.
Loaded Inspect(const std::vector<uint8_t>& image) {
  soundlib::WaveInfo info;
  if (!soundlib::ParseWave(image.data(), image.size(), &info)) return {};
  return {info.channels, info.sampleRate,
          static_cast<int16_t>(info.samples[0] | info.samples[1] << 8)};
}

class SoundCommandTest : public SoundFixture {
 protected:
  void StartWith(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto all = entries;
    // Every pack here also carries a silent loop.wav.
    all.emplace_back("loop.wav", MarkedWave(0));
    WritePack(all);
    ASSERT_TRUE(Start());
    // Discards the calls made during start, so each test sees only its own.
    control_->TakeCalls();
  }
};

struct CommandCase {
  const char* label;
  int command;
  int channel;
  int position;
  int volume;
  bool playing;  // what the library says of the channel beforehand
  std::vector<std::string> calls;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.label;
}

class CommandSequenceTest : public SoundCommandTest,
                            public ::testing::WithParamInterface<CommandCase> {};

// The playing flag is set before the command, because the fade-out path asks the library whether
// the channel plays and then branches on the answer.
TEST_P(CommandSequenceTest, CallsTheLibraryInOrder) {
  const CommandCase& c = GetParam();
  StartWith({{"se.wav", MarkedWave(7)}});
  control_->playing[static_cast<size_t>(c.channel)] = c.playing ? 1 : 0;
  SoundCommand("se", c.command, c.channel, 0, c.position, c.volume);
  EXPECT_EQ(control_->TakeCalls(), c.calls);
  EXPECT_TRUE(Messages().empty());
}

// Volume 90 maps to level -500 and 50 to -2500. Fade-ins start at -10000 and play at position 0 or
// 3. A fade-out of a stopped channel stops it and sets the target level. A playing channel only
// gets its first step, which for volume 1 is -4950. Command 9 makes no calls.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandSequenceTest,
    ::testing::Values(
        CommandCase{"play_once",
                    1,
                    3,
                    7,
                    90,
                    false,
                    {"stop 3", "load-image 3 0", "level 3 -500", "play 3 0 7"}},
        CommandCase{"play_looped",
                    2,
                    0,
                    0,
                    50,
                    false,
                    {"stop 0", "load-image 0 0", "level 0 -2500", "loop 0 1 0 0"}},
        CommandCase{"fade_in_once",
                    6,
                    2,
                    0,
                    90,
                    false,
                    {"stop 2", "load-image 2 0", "level 2 -10000", "play 2 0 0"}},
        CommandCase{"fade_in_looped",
                    7,
                    1,
                    3,
                    90,
                    false,
                    {"stop 1", "load-image 1 0", "level 1 -10000", "loop 1 1 3 0"}},
        CommandCase{"pause", 3, 4, 0, 90, true, {"pause 4"}},
        CommandCase{"stop", 4, 5, 0, 90, true, {"stop 5"}},
        CommandCase{
            "fade_out_not_playing", 5, 3, 0, 90, false, {"playing 3", "stop 3", "level 3 -500"}},
        CommandCase{"fade_out_playing", 5, 3, 0, 1, true, {"playing 3", "level 3 -4950"}},
        CommandCase{"unknown_command", 9, 3, 0, 90, true, {}}),
    [](const auto& p) { return std::string(p.param.label); });

// The first looped request loads bgm; later ones here are checked against that.
TEST_F(SoundCommandTest, RepeatedLoopOfTheSameNameOnlyChangesTheVolume) {
  StartWith({{"bgm.wav", MarkedWave(1)}});
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  control_->TakeCalls();
  // The same name looped again on the same channel skips the stop and load and only sets the new
  // level: volume 50 gives -2500.
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 50);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"level 0 -2500"});
  SoundCommand("bgm", sound::kFadeInLooped, 0, 0, 0, 100);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"level 0 0"});
  // The same name on another channel, or a single play, starts over.
  SoundCommand("bgm", sound::kPlayLooped, 1, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls().front(), "stop 1");
  // A single play is never treated as a repeat: stop, load, level and play are four calls.
  SoundCommand("bgm", sound::kPlayOnce, 0, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls().size(), 4u);
  // A stop forgets the name: the next loop request loads again.
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  control_->TakeCalls();
  // The name given with a stop does not matter; the channel forgets its loop either way.
  SoundCommand("x", sound::kStopChannel, 0, 0, 0, 90);
  control_->TakeCalls();
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls().back(), "loop 0 1 0 0");
}

TEST_F(SoundCommandTest, LoopStoppedByAnotherSoundLoadsAgain) {
  StartWith({{"bgm.wav", MarkedWave(1)}, {"se.wav", MarkedWave(2)}});
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  SoundCommand("se", sound::kPlayOnce, 0, 0, 0, 90);
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls().back(), "loop 0 1 0 0");
  // Also when the other sound could not be loaded.
  SoundCommand("missing", sound::kPlayOnce, 0, 0, 0, 90);
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls().back(), "loop 0 1 0 0");
}

struct LookupCase {
  const char* label;
  bool looseWav, packWav, looseOgg, packOgg;
  Loaded expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.label;
}

class LookupOrderTest : public SoundCommandTest,
                        public ::testing::WithParamInterface<LookupCase> {};

// Lookup order is loose WAV, pack WAV, loose Ogg, then pack Ogg. Names differ in case from the
// requested "voice", so matching ignores case.
TEST_P(LookupOrderTest, TakesTheFirstThatExists) {
  const LookupCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> pack;
  if (c.looseWav) WriteLoose("VOICE.WAV", MarkedWave(1));
  if (c.packWav) pack.emplace_back("voice.wav", MarkedWave(2));
  // The two Ogg sources differ in channel count and rate, so Inspect can tell them apart after
  // decoding.
  if (c.looseOgg) WriteLoose("Voice.ogg", Ogg(1, 22050));
  if (c.packOgg) pack.emplace_back("VOICE.OGG", Ogg(2, 48000));
  StartWith(pack);
  SoundCommand("voice", sound::kPlayOnce, 6, 0, 0, 100);
  Loaded got = Inspect(control_->lastImage);
  EXPECT_EQ(got.channels, c.expected.channels);
  EXPECT_EQ(got.rate, c.expected.rate);
  // Decoded Ogg cases carry a firstSample of 0, which skips this check; only the WAVE marks are
  // compared.
  if (c.expected.firstSample != 0) {
    EXPECT_EQ(got.firstSample, c.expected.firstSample);
  }
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LookupOrderTest,
    ::testing::Values(LookupCase{"all", true, true, true, true, {1, 44100, 1}},
                      LookupCase{"pack_wav", false, true, true, true, {1, 44100, 2}},
                      LookupCase{"loose_ogg", false, false, true, true, {1, 22050, 0}},
                      LookupCase{"pack_ogg", false, false, false, true, {2, 48000, 0}}),
    [](const auto& p) { return std::string(p.param.label); });

struct FailedLoadCase {
  const char* label;
  std::string looseWav;
  std::string packOgg;
  const char* name;
  std::string message;
};

void PrintTo(const FailedLoadCase& c, std::ostream* os) {
  *os << c.label;
}

class FailedLoadTest : public SoundCommandTest,
                       public ::testing::WithParamInterface<FailedLoadCase> {};

// Each case must stop the channel, make no other call and report exactly one message.
TEST_P(FailedLoadTest, ReportsAndPlaysNothing) {
  const FailedLoadCase& c = GetParam();
  std::vector<std::pair<std::string, std::string>> pack = {{"good.wav", MarkedWave(3)}};
  if (!c.packOgg.empty()) pack.emplace_back(std::string(c.name) + ".ogg", c.packOgg);
  if (!c.looseWav.empty()) WriteLoose(std::string(c.name) + ".wav", c.looseWav);
  StartWith(pack);
  // A good sound first, so a stale buffer would show.
  SoundCommand("good", sound::kPlayOnce, 3, 0, 0, 90);
  control_->TakeCalls();
  SoundCommand(c.name, sound::kPlayOnce, 3, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"stop 3"});
  EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
}

// Unlike Ogg(), an encoder failure is not checked here; the result is only used as a later source
// that must not be reached.
std::string OggUnchecked() {
  std::string out;
  tools::EncodeVorbis(tools::SineTone(300, 0.2, 0.5, 1, 22050), 0.3f, &out);
  return out;
}

std::string TruncatedWave() {
  std::string w = MarkedWave(5);
  return w.substr(0, w.size() - 10);
}

// The message is the requested name followed by the same suffix, also for a name given as raw
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedLoadTest,
    ::testing::Values(
        FailedLoadCase{"missing", "", "", "nosuch", "nosuch文件无法读取"},
        FailedLoadCase{"gbk_name_missing", "", "", "\xc9\xf9", "声文件无法读取"},
        FailedLoadCase{"truncated_wave", TruncatedWave(), "", "cut", "cut文件无法读取"},
        FailedLoadCase{"garbage_wave", "RIFF\x04\0\0\0WAVEjunkjunk", "", "junk",
                       "junk文件无法读取"},
        FailedLoadCase{"garbage_ogg", "", "OggS this is not a vorbis stream at all", "bad",
                       "bad文件无法读取"},
        // A damaged loose file is not passed over for a later source of the same name.
        FailedLoadCase{"damaged_loose_before_good_ogg", "RIFFbroken", OggUnchecked(), "other",
                       "other文件无法读取"}),
    [](const auto& p) { return std::string(p.param.label); });

// The index names huge.wav at the same offset as loop.wav but with a size near 4 GiB. The data
// file holds only loop.wav, so reading it must fail, with one message naming the entry.
TEST_F(SoundCommandTest, PackRecordLargerThanTheDataFileIsReportedOnce) {
  std::string loop = MarkedWave(0);
  WriteFile(dir_ / "WAVEPACK.pak", loop);
  std::vector<archive::IndexRecord> records = {
      archive::MakeRecord("loop.wav", archive::kDataOffsetBias, static_cast<uint32_t>(loop.size())),
      archive::MakeRecord("huge.wav", archive::kDataOffsetBias, 0xFFFFFFF0u)};
  WriteFile(dir_ / "WAVEPACK.idx",
            archive::EncodeIndexFile(records, 99, archive::Archive().indexKey));
  ASSERT_TRUE(Start());
  control_->TakeCalls();
  SoundCommand("huge", sound::kPlayOnce, 3, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"stop 3"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"读取封包数据内的 huge.wav 时\n发生错误"});
}

// The fourth argument, 1, asks for a streamed file. With no music.wav in the folder, the channel
// is only stopped, and no message is reported.
TEST_F(SoundCommandTest, StreamedSoundNeedsItsFileInTheCurrentFolder) {
  StartWith({});
  SoundCommand("Music", sound::kPlayLooped, 0, 1, 0, 90);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"stop 0"});
  EXPECT_TRUE(Messages().empty());
  WriteFile(dir_ / "music.wav", MarkedWave(9));
  SoundCommand("Music", sound::kPlayLooped, 0, 1, 0, 90);
  // Once the file exists, the library is given a file name rather than an image. The name is built
  // from the requested spelling plus ".wav", not from the file's spelling on disk.
  EXPECT_EQ(control_->TakeCalls(),
            (std::vector<std::string>{"stop 0", "load-file 0 1", "level 0 -500", "loop 0 1 0 0"}));
  EXPECT_EQ(control_->lastFile, "Music.wav");
}

// With sound disabled, both an existing and a missing name yield only a stop, and neither reports
// a message.
TEST_F(SoundCommandTest, DisabledSoundOnlyStopsTheChannel) {
  StartWith({{"se.wav", MarkedWave(7)}});
  sound::SetSoundEnabled(false);
  SoundCommand("se", sound::kPlayOnce, 2, 0, 0, 90);
  SoundCommand("missing", sound::kPlayOnce, 2, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls(), (std::vector<std::string>{"stop 2", "stop 2"}));
  EXPECT_TRUE(Messages().empty());
}

// Saves start channels 0 to 5 again from what they were last told, played or not: the name
// and stream of the last sound loaded and the command with its fade taken as done.
TEST_F(SoundCommandTest, ChannelsZeroToFiveRecordTheirLastCommand) {
  StartWith({{"bgm.wav", MarkedWave(1)}, {"se.wav", MarkedWave(2)}});
  // Clears all channel records first, so only the commands below fill them.
  sound::WriteChannelRecords({});
  SoundCommand("bgm", sound::kFadeInLooped, 0, 0, 0, 90);
  SoundCommand("se", sound::kPlayLooped, 1, 0, 0, 90);
  SoundCommand("", sound::kFadeOut, 1, 0, 0, 90);
  SoundCommand("se", sound::kFadeInOnce, 5, 0, 0, 90);
  SoundCommand("bgm", sound::kPlayLooped, 6, 0, 0, 90);
  sound::SetSoundEnabled(false);
  SoundCommand("se", sound::kPlayLooped, 3, 0, 0, 90);
  const sound::ChannelRecords r = sound::ReadChannelRecords();
  struct Expected {
    const char* name;
    uint8_t command;
  };
  // Channel 0 records its fade-in loop as a plain loop, and channel 1's fade-out becomes a stop.
  // Channel 5's fade-in once becomes a play once. Channel 3 is recorded even though sound is
  // disabled. Channel 6 lies beyond the recorded range.
  const Expected expected[] = {{"bgm", sound::kPlayLooped},
                               {"se", sound::kStopChannel},
                               {"", 0},
                               {"se", sound::kPlayLooped},
                               {"", 0},
                               {"se", sound::kPlayOnce}};
  for (int ch = 0; ch < sound::kRecordedChannels; ++ch) {
    EXPECT_STREQ(r.names[ch], expected[ch].name) << ch;
    EXPECT_EQ(r.commands[ch], expected[ch].command) << ch;
  }
}

struct BadArgumentCase {
  int channel;
  int volume;
  std::string message;
};

// Builds names such as channel_minus_1 or volume_101, because test names cannot hold a minus sign.
std::string BadArgumentName(const BadArgumentCase& c) {
  const bool badChannel = c.channel < 0 || c.channel > 8;
  const int value = badChannel ? c.channel : c.volume;
  return std::string(badChannel ? "channel_" : "volume_") + (value < 0 ? "minus_" : "") +
         std::to_string(value < 0 ? -value : value);
}

void PrintTo(const BadArgumentCase& c, std::ostream* os) {
  *os << "channel " << c.channel << ", volume " << c.volume;
}

class BadArgumentTest : public SoundCommandTest,
                        public ::testing::WithParamInterface<BadArgumentCase> {};

// An out-of-range channel (outside 0 to 8) or volume (outside 0 to 100) reaches no library call at
// all and reports one message.
TEST_P(BadArgumentTest, IsReportedAndDoesNothing) {
  StartWith({{"se.wav", MarkedWave(7)}});
  SoundCommand("se", sound::kPlayOnce, GetParam().channel, 0, 0, GetParam().volume);
  EXPECT_TRUE(control_->TakeCalls().empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().message});
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadArgumentTest,
                         ::testing::Values(BadArgumentCase{9, 90, "声道编号不合法：9"},
                                           BadArgumentCase{-1, 90, "声道编号不合法：-1"},
                                           BadArgumentCase{3, 101, "音量不合法：101"},
                                           BadArgumentCase{3, -1, "音量不合法：-1"}),
                         [](const auto& p) { return BadArgumentName(p.param); });

TEST(VolumeToLevelTest, HundredthsOfADecibelTruncated) {
  // Apart from 0, which gives -10000, each pair fits (volume - 100) * 50: for example 89 gives
  // -550 and 1 gives -4950.
  const std::pair<int, int> cases[] = {{0, -10000}, {1, -4950}, {2, -4900}, {50, -2500},
                                       {89, -550},  {90, -500}, {99, -50},  {100, 0}};
  for (auto [volume, level] : cases) EXPECT_EQ(sound::VolumeToLevel(volume), level) << volume;
}

// Runs fade passes 20 ms apart until no fade step happens for a whole second; returns the
// channel's calls other than the playing queries, with the time of each level step.
struct FadeLog {
  std::vector<std::string> calls;
  std::vector<uint32_t> stepTimes;
};

class FadeTest : public SoundCommandTest {
 protected:
  // Each pass advances the fake clock by 20 ms, and any logged call resets the quiet timer.
  FadeLog RunFades() {
    FadeLog log;
    uint32_t quietSince = clock_.TickMs();
    while (clock_.TickMs() - quietSince < 1000) {
      clock_.Advance(20);
      sound::RunFadePass();
      for (std::string& call : control_->TakeCalls()) {
        // Playing queries are dropped, so the log holds only level, stop and fade-end calls.
        if (call.rfind("playing", 0) == 0) continue;
        if (call.rfind("level", 0) == 0) log.stepTimes.push_back(clock_.TickMs());
        log.calls.push_back(call);
        quietSince = clock_.TickMs();
      }
    }
    return log;
  }
};

std::vector<std::string> Levels(int channel, const std::vector<int>& volumes) {
  std::vector<std::string> out;
  for (int v : volumes) {
    out.push_back("level " + std::to_string(channel) + " " +
                  std::to_string(sound::VolumeToLevel(v)));
  }
  return out;
}

TEST_F(FadeTest, FadeOutFrom90TakesStepsOf4AndStopsAtSilence) {
  StartWith({});
  control_->playing[3] = 1;
  SoundCommand("x", sound::kFadeOut, 3, 0, 0, 90);
  control_->TakeCalls();
  FadeLog log = RunFades();
  std::vector<int> volumes;
  // Steps of 4 from 90 give 90, 86, ..., 2 (23 levels), and the next step reaches silence.
  for (int v = 90; v > 0; v -= 4) volumes.push_back(v);
  std::vector<std::string> expected = Levels(3, volumes);
  // At silence the fade ends the channel and stops it, then sets level -10000.
  expected.insert(expected.end(), {"fade-end 3", "stop 3", "level 3 -10000"});
  EXPECT_EQ(log.calls, expected);
  // Passes come every 20 ms, but level steps must be more than 50 ms apart, so most passes make no
  // step.
  for (size_t i = 1; i < log.stepTimes.size(); ++i) {
    EXPECT_GT(log.stepTimes[i] - log.stepTimes[i - 1], 50u);
  }
}

// Steps of 1 from volume 0 to 10 inclusive give eleven level calls.
TEST_F(FadeTest, FadeInToTenTakesElevenSteps) {
  StartWith({{"se.wav", MarkedWave(7)}});
  SoundCommand("se", sound::kFadeInOnce, 2, 0, 0, 10);
  control_->TakeCalls();
  EXPECT_EQ(RunFades().calls, Levels(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(FadeTest, FadeInToSilenceKeepsTheChannelPlaying) {
  StartWith({{"bgm.wav", MarkedWave(7)}});
  SoundCommand("bgm", sound::kFadeInLooped, 0, 0, 0, 0);
  control_->TakeCalls();
  // A fade-in to 0 sets one level and ends, without the stop that a fade-out to silence makes.
  EXPECT_EQ(RunFades().calls, Levels(0, {0}));
  EXPECT_EQ(control_->playing[0], 1);
  // The loop is still known, so raising the volume later is heard.
  SoundCommand("bgm", sound::kPlayLooped, 0, 0, 0, 90);
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"level 0 -500"});
}

// A fade-out of a channel the library says is stopped makes no calls during the passes.
TEST_F(FadeTest, FadeOutOfAStoppedChannelIsSkipped) {
  StartWith({});
  SoundCommand("x", sound::kFadeOut, 4, 0, 0, 90);
  control_->TakeCalls();
  EXPECT_TRUE(RunFades().calls.empty());
  // The record is still set: once the channel plays again, the fade goes on.
  control_->playing[4] = 1;
  EXPECT_FALSE(RunFades().calls.empty());
}

// One pass after 100 ms has started the fade-in; the pause that follows must clear it.
TEST_F(FadeTest, LaterCommandCancelsTheFade) {
  StartWith({{"se.wav", MarkedWave(7)}});
  SoundCommand("se", sound::kFadeInOnce, 2, 0, 0, 90);
  clock_.Advance(100);
  sound::RunFadePass();
  control_->TakeCalls();
  SoundCommand("se", sound::kPauseChannel, 2, 0, 0, 90);
  control_->TakeCalls();
  EXPECT_TRUE(RunFades().calls.empty());
}

TEST_F(FadeTest, FailedLevelEndsTheFade) {
  StartWith({{"se.wav", MarkedWave(7)}});
  SoundCommand("se", sound::kFadeInOnce, 2, 0, 0, 90);
  control_->TakeCalls();
  // After the first level call fails, no further steps are attempted.
  control_->levelResult = 0;
  EXPECT_EQ(RunFades().calls, Levels(2, {0}));
}

TEST_F(FadeTest, FadeThreadRunsFadesAndEndsAtStop) {
  // Uses the real clock and the real start path, so the fade thread itself runs the passes.
  platform::SetClock(nullptr);
  WritePack({{"se.wav", MarkedWave(7)}, {"loop.wav", MarkedWave(0)}});
  sound::SoundStartOptions options;
  options.waveClassName = "WAVEPACK";
  options.libraryPath = kRecordingLibrary;
  ASSERT_TRUE(sound::StartSoundWith(options));
  SoundCommand("se", sound::kFadeInOnce, 2, 0, 0, 50);
  std::vector<std::string> seen;
  // Polls for up to about 3 s, until the fade-in reaches volume 50, which is level -2500.
  for (int i = 0; i < 300 && std::find(seen.begin(), seen.end(), "level 2 -2500") == seen.end();
       ++i) {
    platform::SleepMs(10);
    for (std::string& call : control_->TakeCalls()) seen.push_back(call);
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), "level 2 -2500"), seen.end());
  sound::StopSound();
  // StopSound closes the library.
  EXPECT_EQ(control_->TakeCalls().back(), "close");
  platform::SleepMs(100);
  // No calls appear after close, so the fade thread no longer runs.
  EXPECT_TRUE(control_->TakeCalls().empty());
}

}  // namespace
}  // namespace nivar::testing
