// PlayWave and StopWave: what reaches the sound library, at which volume, and what each channel's
// record says afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "script/script_system.h"
#include "sound/sound.h"
#include "sound/sound_state.h"
#include "story_fixture.h"

namespace nivar::testing {
namespace {

// Distinct volumes for the three settings, so a sent level shows which setting a channel used: in
// the cases below channels 0 and 1 take music, 2 to 5 effects and 6 voice.
constexpr int kMusic = 80, kEffects = 60, kVoice = 40;

// The ways a request can be hurried: holding Control, the skip flag or the super-skip flag.
enum class Hurry { kNone, kControl, kSkip, kSuperSkip };

// Value-initialised so the name is NUL-padded and the other fields are zero.
sound::ChannelRecord Record(const std::string& name, uint8_t command, int32_t stream = 0) {
  sound::ChannelRecord r{};
  std::memcpy(r.name, name.data(), name.size());
  r.command = command;
  r.stream = stream;
  return r;
}

// strnlen bounds the read when the name fills the whole field.
std::string NameOf(const sound::ChannelRecord& r) {
  return {r.name, strnlen(r.name, sizeof r.name)};
}

bool SameRecord(const sound::ChannelRecord& a, const sound::ChannelRecord& b) {
  return NameOf(a) == NameOf(b) && a.command == b.command && a.stream == b.stream;
}

// rfind with position 0 only matches at the start, so this is a starts-with test.
bool HasCall(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// The command the library was given for `channel`, told from its calls; 0 when none.
int SentCommand(const std::vector<std::string>& calls, int channel) {
  // For example, channel 6 matches "play 6 0 0" but not "play 60 ...", since the prefixes end with
  // a space.
  const std::string ch = std::to_string(channel);
  // A level call of -10000 on the channel is taken as the start of a fade-in.
  const bool fadesIn = HasCall(calls, "level " + ch + " -10000");
  // Checked from most to least specific; stop comes last because a play also sends a stop before
  // it loads the sound.
  if (HasCall(calls, "loop " + ch + " "))
    return fadesIn ? sound::kFadeInLooped : sound::kPlayLooped;
  if (HasCall(calls, "play " + ch + " ")) return fadesIn ? sound::kFadeInOnce : sound::kPlayOnce;
  if (HasCall(calls, "pause " + ch)) return sound::kPauseChannel;
  // A fade-out shows up only as a query of whether the channel is playing.
  if (HasCall(calls, "playing " + ch)) return sound::kFadeOut;
  if (HasCall(calls, "stop " + ch)) return sound::kStopChannel;
  return 0;
}

// The volume of a level call (level = (volume - 100) * 50), or a fade's target for fade-ins.
int SentVolume(const std::vector<std::string>& calls, int channel, int command) {
  // A fade-in's volume is read from the fade table's target rather than from a level call.
  if (command == sound::kFadeInOnce || command == sound::kFadeInLooped)
    return sound::Sound().fades[static_cast<size_t>(channel)].to;
  const std::string prefix = "level " + std::to_string(channel) + " ";
  // Inverts the level formula; for example level -1000 gives -1000 / 50 + 100 = 80, kMusic.
  for (const std::string& c : calls)
    if (c.rfind(prefix, 0) == 0) return std::stoi(c.substr(prefix.size())) / 50 + 100;
  // -1 when no level call was made, which fails any expected volume.
  return -1;
}

class SoundInstructionTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // Stops when the base SetUp already failed an assertion and the fixture is half built.
    if (HasFatalFailure()) return;
    // Set after StoryTest::SetUp, which resets the settings to defaults.
    Settings().musicVolume = kMusic;
    Settings().effectVolume = kEffects;
    Settings().voiceVolume = kVoice;
  }

  // TakeCalls drains the recorder, so calling it also discards everything logged before a step.
  std::vector<std::string> Calls() { return control_->TakeCalls(); }
};

struct PlayCase {
  const char* name;
  int channel;
  const char* oldName;
  uint8_t oldState;
  const char* newName;
  // Instruction mode 0 to 6; in these cases the sent command is the mode plus one when nothing
  // hurries it, for example mode 2 (pause) sends 3.
  int mode;
  Hurry hurry;
  bool soundOn;
  int sent;    // the command the library saw, 0 for none
  int volume;  // its volume, where it takes one
  // The record's command after the request; fades settle to their end state, so a fade-out records
  // 4 and a fade-in once records 1.
  uint8_t finalState;
};
// Makes gtest print just the case name when a parameter appears in a failure.
void PrintTo(const PlayCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayWaveTable : public SoundInstructionTest,
                      public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayWaveTable, SendsWhatTheModeAndTheRecordCallFor) {
  const PlayCase& c = GetParam();
  // Written directly, as if an earlier request had left oldName in oldState.
  sound::WriteChannelRecord(c.channel, Record(c.oldName, c.oldState));
  sound::SetSoundEnabled(c.soundOn);
  if (c.hurry == Hurry::kControl) HoldControl(true);
  if (c.hurry == Hurry::kSkip) StoreShared(SkipFlg(), int32_t{1});
  if (c.hurry == Hurry::kSuperSkip) StoreShared(SuperSkipFlg(), int32_t{1});
  // Drops the calls made by the setup above so only the instruction's calls are inspected.
  Calls();

  // PlayWave takes name, mode, channel, stream and position; the last two are 0 here.
  Run({"100(\"" + std::string(c.newName) + "\"," + std::to_string(c.mode) + "," +
       std::to_string(c.channel) + ",0,0)"});

  const std::vector<std::string> calls = Calls();
  EXPECT_EQ(SentCommand(calls, c.channel), c.sent);
  // Pause and stop carry no volume, and with nothing sent there is nothing to check.
  if (c.sent != 0 && c.sent != sound::kPauseChannel && c.sent != sound::kStopChannel) {
    EXPECT_EQ(SentVolume(calls, c.channel, c.sent), c.volume);
  }
  const sound::ChannelRecord after = sound::ReadChannelRecord(c.channel);
  EXPECT_EQ(after.command, c.finalState);
  // The record takes the new name even when nothing is sent.
  EXPECT_EQ(NameOf(after), c.newName);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

// kOn and kOff name the soundOn column.
constexpr bool kOn = true, kOff = false;
// Same name and state sends nothing, with names compared without case. Skipping turns a fade-out
// into a stop and a looped fade-in into a plain loop, and Control turns a one-shot fade-in into a
// plain play. Super skip drops one-shot effects on channels 2 and 3 but still plays music and
// voice and keeps looped effects. With sound off nothing is sent, yet the record changes.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlayWaveTable,
    ::testing::Values(
        PlayCase{"loop_again_sends_nothing", 0, "loop", 2, "loop", 1, Hurry::kNone, kOn, 0, 0, 2},
        PlayCase{"names_compare_without_case", 0, "LOOP", 2, "loop", 1, Hurry::kNone, kOn, 0, 0, 2},
        PlayCase{"one_shot_again_sends_nothing", 3, "v1", 1, "v1", 0, Hurry::kNone, kOn, 0, 0, 1},
        PlayCase{"other_name_plays", 0, "v1", 2, "loop", 1, Hurry::kNone, kOn, 2, kMusic, 2},
        PlayCase{"same_name_other_state_plays", 2, "loop", 2, "loop", 0, Hurry::kNone, kOn, 1,
                 kEffects, 1},
        PlayCase{"pause", 1, "loop", 2, "loop", 2, Hurry::kNone, kOn, 3, 0, 3},
        PlayCase{"stop_keeps_the_new_name", 0, "loop", 2, "v1", 3, Hurry::kNone, kOn, 4, 0, 4},
        PlayCase{"fade_out_settles_as_stopped", 0, "loop", 2, "loop", 4, Hurry::kNone, kOn, 5,
                 kMusic, 4},
        PlayCase{"fade_out_while_skipping_stops", 0, "loop", 2, "loop", 4, Hurry::kSkip, kOn, 4, 0,
                 4},
        PlayCase{"fade_in_once", 3, "", 0, "v1", 5, Hurry::kNone, kOn, 6, kEffects, 1},
        PlayCase{"fade_in_once_with_control_plays", 2, "", 0, "v1", 5, Hurry::kControl, kOn, 1,
                 kEffects, 1},
        PlayCase{"fade_in_looped", 1, "", 0, "loop", 6, Hurry::kNone, kOn, 7, kMusic, 2},
        PlayCase{"fade_in_looped_while_skipping_loops", 0, "", 0, "loop", 6, Hurry::kSkip, kOn, 2,
                 kMusic, 2},
        PlayCase{"fade_in_looped_while_super_skipping_loops", 4, "", 0, "loop", 6,
                 Hurry::kSuperSkip, kOn, 2, kEffects, 2},
        PlayCase{"super_skip_drops_an_effect_once", 3, "", 0, "v1", 0, Hurry::kSuperSkip, kOn, 0, 0,
                 1},
        PlayCase{"super_skip_drops_a_fade_in_effect_once", 2, "", 0, "v1", 5, Hurry::kSuperSkip,
                 kOn, 0, 0, 1},
        PlayCase{"super_skip_plays_music_once", 0, "", 0, "v1", 0, Hurry::kSuperSkip, kOn, 1,
                 kMusic, 1},
        PlayCase{"super_skip_plays_the_voice", 6, "", 0, "v1", 0, Hurry::kSuperSkip, kOn, 1, kVoice,
                 1},
        PlayCase{"super_skip_keeps_looped_effects", 5, "", 0, "loop", 1, Hurry::kSuperSkip, kOn, 2,
                 kEffects, 2},
        PlayCase{"voice_at_the_voice_volume", 6, "", 0, "v1", 0, Hurry::kNone, kOn, 1, kVoice, 1},
        PlayCase{"sound_off_sends_nothing_and_records", 0, "", 0, "loop", 1, Hurry::kNone, kOff, 0,
                 0, 2},
        PlayCase{"sound_off_fade_settles", 1, "loop", 2, "loop", 4, Hurry::kNone, kOff, 0, 0, 4}),
    [](const ::testing::TestParamInfo<PlayCase>& p) { return std::string(p.param.name); });

TEST_F(SoundInstructionTest, TheSameLoopTwiceIsSentOnce) {
  // One loop call and one stop in total show the second identical request sent nothing.
  Run({"100(\"loop\",1,0,0,0)", "100(\"loop\",1,0,0,0)"});
  const std::vector<std::string> calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "loop 0 1 0 0"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop 0"), 1);
}

TEST_F(SoundInstructionTest, TheRecordTakesTheLatestNameAndStreamEvenWhenNothingIsSent) {
  sound::WriteChannelRecord(1, Record("loop", sound::kPlayLooped, 0));
  Calls();
  // The upper-case name matches the recorded loop, so nothing is sent, yet the record takes the
  // new spelling and stream 3.
  Run({"100(\"LOOP\",1,1,3,0)"});
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(SameRecord(sound::ReadChannelRecord(1), Record("LOOP", sound::kPlayLooped, 3)));
}

TEST_F(SoundInstructionTest, ThePositionGoesToTheLibrary) {
  // The fifth argument, 250, arrives as the last field of the library's play call.
  Run({"100(\"v1\",0,3,0,250)"});
  const std::vector<std::string> calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "play 3 0 250"), calls.end());
}

TEST_F(SoundInstructionTest, StopWaveStopsTheChannelAndKeepsItsName) {
  // For the effect channel 3 and the voice channel 6, StopWave sends a single stop and sets the
  // record to the stop state, keeping name and stream 4.
  for (const int channel : {3, 6}) {
    sound::WriteChannelRecord(channel, Record("loop", sound::kPlayLooped, 4));
    Calls();
    Run({"101(" + std::to_string(channel) + ")"});
    EXPECT_EQ(Calls(), std::vector<std::string>{"stop " + std::to_string(channel)});
    EXPECT_TRUE(
        SameRecord(sound::ReadChannelRecord(channel), Record("loop", sound::kStopChannel, 4)))
        << channel;
  }
}

TEST_F(SoundInstructionTest, BadArgumentsAreReportedAndChangeNothing) {
  struct Case {
    std::string line;
    std::string report;
  };
  // 64 bytes, one more than the limit the report names.
  const std::string longName(64, 'a');
  // Channels 7 and -1 and modes 7 and -1 lie outside the accepted ranges; each line must produce
  // exactly its one report.
  const Case cases[] = {
      {"100(\"v1\",0,7,0,0)", "PlayWave的声道数不合法"},
      {"100(\"v1\",0,-1,0,0)", "PlayWave的声道数不合法"},
      {"100(\"v1\",7,2,0,0)", "PlayWave指令 : 模式不合法 : 7"},
      {"100(\"v1\",-1,2,0,0)", "PlayWave指令 : 模式不合法 : -1"},
      {"100(\"" + longName + "\",0,2,0,0)", "PlayWave指令 : 声音名称超过63字节 : " + longName},
      {"101(7)", "StopWave的声道数不合法"},
      {"101(-1)", "StopWave的声道数不合法"},
  };
  // Every channel starts with the same record, so a change made by any rejected request would
  // show.
  const sound::ChannelRecord kept = Record("loop", sound::kPlayLooped, 2);
  for (int channel = 0; channel < sound::kGameChannels; ++channel)
    sound::WriteChannelRecord(channel, kept);
  for (const Case& c : cases) {
    Calls();
    // Reports are cleared for each case so each one is checked alone.
    env_->ClearReports();
    Run({c.line});
    EXPECT_EQ(Reports(), std::vector<std::string>{c.report}) << c.line;
    EXPECT_TRUE(Calls().empty()) << c.line;
    for (int channel = 0; channel < sound::kGameChannels; ++channel)
      EXPECT_TRUE(SameRecord(sound::ReadChannelRecord(channel), kept)) << c.line << " " << channel;
  }
}

TEST_F(SoundInstructionTest, GameResetForgetsEveryChannelRecord) {
  // Sound off, so the requests below only fill the records without library calls.
  sound::SetSoundEnabled(false);
  for (int channel = 0; channel < sound::kGameChannels; ++channel)
    Run({"100(\"loop\",1," + std::to_string(channel) + ",1,0)"});
  // After ResetGame every record must equal a value-initialised ChannelRecord.
  script::ResetGame();
  for (int channel = 0; channel < sound::kGameChannels; ++channel)
    EXPECT_TRUE(SameRecord(sound::ReadChannelRecord(channel), sound::ChannelRecord{})) << channel;
  // The first request of the new game is sent, though the last game looped the same.
  sound::SetSoundEnabled(true);
  Calls();
  // Had the record survived the reset, this repeat of the last loop would be skipped as a
  // duplicate.
  Run({"100(\"loop\",1,0,0,0)"});
  EXPECT_EQ(SentCommand(Calls(), 0), sound::kPlayLooped);
}

}  // namespace
}  // namespace nivar::testing
