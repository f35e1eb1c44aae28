// The name and text statements and the click wait, run through the interpreter with the
// recording sound library, the fake glyphs and scripted input on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/plane.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/story.h"
#include "script_text.h"
#include "sound/sound.h"
#include "story_fixture.h"
#include "support/temp_dir.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

using script::FieldText;
using script::State;

// A read-only view of the live story state, fetched on each call so it reflects the latest Run.
const script::StoryGameState& Story() {
  return State().game.story;
}

// The history table of the current game. Its count is reset by hand between cases that each expect
// one entry.
const script::HistoryTable& History() {
  return State().game.history;
}

using Script = std::initializer_list<std::string_view>;

// Offset of `what` in the script made of `lines`.
int32_t Position(Script lines, std::string_view what) {
  // Joins the lines with CRLF after each one, the same body the offsets at the save point assume,
  // and returns the byte offset of the first match. A missing text yields npos cast to int32_t,
  // which is -1.
  std::string body;
  for (std::string_view line : lines) {
    body += line;
    body += "\r\n";
  }
  return static_cast<int32_t>(body.find(what));
}

bool TextDrawn() {
  // True when any mask byte inside the message window's text rectangle (left, top, right, bottom)
  // is nonzero, that is, when some text was drawn there.
  const graphics::Plane& plane = graphics::Graphics().messageText;
  const int32_t* r = text::Text().message.textRect;
  for (int y = r[1]; y < r[3]; ++y)
    for (int x = r[0]; x < r[2]; ++x)
      if (plane.maskBits[graphics::MaskOffset(plane, x, y)] != 0) return true;
  return false;
}

// Lines of a trace file without their time stamps.
std::vector<std::string> TraceLines(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    // A last line without CRLF runs to the end. pos then moves past the text and ends the loop, so
    // a trailing CRLF adds no empty line.
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // A line whose fifth byte is '/' and whose 24th byte is a tab starts with a time stamp. Those
    // 24 bytes are dropped, leaving the leading tab.
    if (line.size() > 24 && line[4] == '/' && line[23] == '\t') line = line.substr(24);
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

TEST_F(StoryTest, NameThenTextPlaysTheVoiceShowsTheLineAndRecordsIt) {
  // One click, once the wait shows its cursor, ends the line. Done() below proves the click was
  // used.
  timeline_.WhenWaiting([] { Click(); });
  // Tracing is on only for this Run, so ThreadNo0.txt holds just these three records.
  State().trace.store(true);
  Run({"#Alice=vo_0001a", "&000001\"Hello\""});
  State().trace.store(false);

  EXPECT_TRUE(timeline_.Done());
  // The voice starts with the name and is stopped by the click.
  EXPECT_EQ(VoiceEvents(), (std::vector<std::string>{"play", "stop"}));
  EXPECT_EQ(FieldText(Story().speakerName), "Alice");
  EXPECT_EQ(FieldText(Story().voiceName), "vo_0001a");
  EXPECT_EQ(Story().voiceGiven, 1);
  EXPECT_EQ(Story().nameWindowOn, 1);
  EXPECT_EQ(text::Text().message.nameShown[1], 1);
  EXPECT_EQ(FieldText(Story().displayName), "Alice");
  EXPECT_EQ(FieldText(Story().messageText), "Hello");
  EXPECT_EQ(FieldText(Story().historyText), "Hello");
  EXPECT_TRUE(TextDrawn());
  // The name statement is where a restore resumes and what the history re-reads.
  EXPECT_EQ(SavePoints().savePoint.threads[0].statementStart, 0);
  ASSERT_EQ(History().count, 1);
  EXPECT_EQ(History().entries[0].position, 0);
  EXPECT_STREQ(History().entries[0].fileName, "sc_01.dat");
  // Line number 000001 sets read flag 1.
  EXPECT_EQ(State().global.story.readFlags[1], 1);
  EXPECT_EQ(
      TraceLines(env_->path() + "/ThreadNo0.txt"),
      (std::vector<std::string>{"\tThreadNo 00\tVoiceName:vo_0001a", "\tThreadNo 00\t名字:Alice",
                                "\tThreadNo 00\tLineNum000001=0\t字符串输出:Hello"}));
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryTest, TheSecondOfTwoNamesSpeaksAndTheFirstVoiceIsNotStoppedBeforeIt) {
  const Script lines = {"#Alice=vo_0001a", "#Bob=vo_0001b", "&2\"Hi\""};
  timeline_.WhenWaiting([] { Click(); });
  Run(lines);
  // The second play replaces the first on the voice channel; only the click stops a voice.
  EXPECT_EQ(VoiceEvents(), (std::vector<std::string>{"play", "play", "stop"}));
  EXPECT_EQ(FieldText(Story().displayName), "Bob");
  EXPECT_EQ(FieldText(Story().voiceName), "vo_0001b");
  ASSERT_EQ(History().count, 1);
  // The history re-reads from the second name, the one that spoke.
  EXPECT_EQ(History().entries[0].position, Position(lines, "#Bob"));
}

TEST_F(StoryTest, TextWithoutNameShowsNoNameAndIsItsOwnRestartPosition) {
  const Script lines = {"$start", "&3\"Solo\""};
  timeline_.WhenWaiting([] { Click(); });
  Run(lines);
  // $start comes first, so the text's offset is not 0 and cannot be mistaken for the start of the
  // script.
  const int32_t text = Position(lines, "&3");
  EXPECT_EQ(Story().nameWindowOn, 0);
  EXPECT_EQ(text::Text().message.nameShown[1], 0);
  EXPECT_EQ(FieldText(Story().displayName), "");
  EXPECT_EQ(SavePoints().savePoint.threads[0].statementStart, text);
  ASSERT_EQ(History().count, 1);
  EXPECT_EQ(History().entries[0].position, text);
  EXPECT_EQ(VoiceEvents(), std::vector<std::string>{});
}

TEST_F(StoryTest, AMarkedLineIsShownWithoutWaitingAndRestartsAtTheMark) {
  const Script lines = {"$a", "\\", "&4\"Marked\""};
  // No click is scheduled. The marked line must not wait, or Run would only end at the timeline's
  // quit limit.
  Run(lines);
  EXPECT_TRUE(TextDrawn());
  // Both the save point and the history point at the mark, not at the text line.
  EXPECT_EQ(SavePoints().savePoint.threads[0].statementStart, Position(lines, "\\"));
  ASSERT_EQ(History().count, 1);
  EXPECT_EQ(History().entries[0].position, Position(lines, "\\"));
  EXPECT_EQ(State().global.story.readFlags[4], 1);
}

TEST_F(StoryTest, SuperSkipDrawsNothingStopsTheVoiceAndStillRecordsTheLine) {
  const Script lines = {":SuperSkipFlg=1", "#A=vo_0001a", "&5\"x\""};
  // Super skip stops the voice without playing it and leaves the name window closed, yet the line
  // still counts as read and is recorded.
  Run(lines);
  EXPECT_EQ(VoiceEvents(), std::vector<std::string>{"stop"});
  EXPECT_FALSE(TextDrawn());
  EXPECT_EQ(Story().nameWindowOn, 0);
  EXPECT_EQ(State().global.story.readFlags[5], 1);
  ASSERT_EQ(History().count, 1);
  EXPECT_EQ(History().entries[0].position, Position(lines, "#A"));
}

TEST_F(StoryTest, SkipModePassesReadLinesAndEndsOnUnreadOnesUnlessAllowed) {
  struct Case {
    const char* what;
    uint8_t read;
    int32_t skipUnread;
    bool passes;
  };
  const Case cases[] = {
      {"read line", 1, 0, true},
      {"unread line", 0, 0, false},
      {"unread line, skipping unread allowed", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, so each run must add exactly one entry.
    State().game.history.count = 0;
    State().global.story.readFlags[7] = c.read;
    Settings().skipUnread = c.skipUnread;
    // Only the case that stops needs a click. A scheduled click left unused would fail Done()
    // below.
    if (!c.passes) timeline_.WhenWaiting([] { Click(); });
    Run({":SkipFlg=1", "&7\"x\""});
    EXPECT_TRUE(timeline_.Done());
    EXPECT_EQ(History().count, 1);
    // Stopping at an unread line also turns skip mode off.
    EXPECT_EQ(SkipFlg(), c.passes ? 1 : 0);
  }
}

TEST_F(StoryTest, ControlHeldPassesTheLineWithoutItsVoice) {
  // With Control held, the line is drawn and recorded, but its voice is only stopped, never
  // played.
  HoldControl(true);
  Run({"#A=vo_0001a", "&6\"x\""});
  EXPECT_EQ(VoiceEvents(), std::vector<std::string>{"stop"});
  EXPECT_TRUE(TextDrawn());
  EXPECT_EQ(History().count, 1);
  EXPECT_EQ(State().global.story.readFlags[6], 1);
}

TEST_F(StoryTest, AutoModeEndsTheLineAfterItsWaitAndCanLetTheVoiceFinish) {
  for (const int32_t waitsForVoice : {0, 1}) {
    SCOPED_TRACE(waitsForVoice);
    // Auto speed 60 gives a 4000 ms wait here.
    Settings().autoSpeed = 60;  // 4000 ms
    Settings().autoWaitsForVoice = waitsForVoice;
    uint32_t start = 0, end = 0;
    bool voiceEnded = false;
    // The first mouth stop marks the moment the line ended.
    State().story.hooks.stopMouthMovement = [&] {
      if (end == 0) end = platform::TickMs();
    };
    // start is the game time at which the wait began, taken with no delay.
    timeline_.WhenWaiting([&] { start = platform::TickMs(); }, 0);
    // 6000 ms after the wait began, the voice is marked finished. Only a wait that follows the
    // voice reaches this step before the line ends.
    timeline_.After(6000, [&] {
      control_->playing[6] = 0;
      voiceEnded = true;
    });
    Run({":AutoFlg=1", "#A=vo_0001a", "&8\"x\""});
    EXPECT_EQ(History().count, 1);
    EXPECT_EQ(AutoFlg(), 1);
    ASSERT_NE(end, 0u);
    // The line lasted at least the auto wait, allowing 5 ms less.
    EXPECT_GE(end - start, 3995u);
    // Without waiting for the voice the line ends while the voice still sounds.
    EXPECT_EQ(voiceEnded, waitsForVoice == 1);
    if (waitsForVoice == 1) {
      EXPECT_GE(end - start, 6000u);
    }
    while (!timeline_.Done()) platform::SleepMs(10);
    State().game.history.count = 0;
  }
}

// With no system menu bar installed the function keys still reach auto and skip mode, as the
// bar's shortcuts do: F6 turns auto on (the line then ends after the auto wait), F5 turns skip
// on (a read line passes).
TEST_F(StoryTest, FunctionKeysReachAutoAndSkipWithoutTheBar) {
  struct Case {
    const char* what;
    size_t key;  // 0 is F1
    int32_t autoAfter, skipAfter;
  } const cases[] = {{"F6: auto", 5, 1, 0}, {"F5: skip", 4, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State().game.history.count = 0;
    State().global.story.readFlags[1] = 1;
    // At the wait, the key flag is set the way the window would set it: index 5 is F6 and index 4
    // is F5.
    timeline_.WhenWaiting([&] { StoreShared(Input().functionKeyFlags[c.key], uint8_t{1}); });
    // A click long after the auto wait, so a key that does nothing cannot hang the test.
    timeline_.After(6000, [] { StoreShared(Input().pressFlags[kAnywhere], int32_t{1}); });
    Run({"24(1,1)", "&1\"x\""});
    while (!timeline_.Done()) platform::SleepMs(10);
    // Releases the click that the late step pressed, so the next case starts without it.
    StoreShared(Input().pressFlags[kAnywhere], int32_t{0});
    EXPECT_EQ(History().count, 1);
    EXPECT_EQ(AutoFlg(), c.autoAfter);
    EXPECT_EQ(SkipFlg(), c.skipAfter);
    // The wait consumes each function key flag it acts on, leaving all of them 0.
    for (uint8_t flag : Input().functionKeyFlags) EXPECT_EQ(flag, 0);
    // Both modes are turned off before the next case.
    StoreShared(AutoFlg(), int32_t{0});
    StoreShared(SkipFlg(), int32_t{0});
  }
}

TEST_F(StoryTest, AClickInTheNameWindowReplaysTheVoiceAndKeepsWaiting) {
  // The first click lands in the name window and only replays the voice. The second, on the game,
  // ends the line, giving a second play and then the stop.
  timeline_.WhenWaiting([] { Click(kInNameWindow); });
  timeline_.WhenWaiting([] { Click(kOnTheGame); });
  Run({"#Alice=vo_0001a", "&9\"x\""});
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(VoiceEvents(), (std::vector<std::string>{"play", "play", "stop"}));
  EXPECT_EQ(History().count, 1);
}

TEST_F(StoryTest, AClickInTheNameWindowEndsALineWithoutAVoiceToReplay) {
  struct Case {
    const char* what;
    const char* name;
    int32_t replay;
    long plays;
  };
  // With no voice, or with replay on name click turned off, a click in the name window ends the
  // line like any other click, so one wait step is enough.
  const Case cases[] = {
      {"no voice", "#Alice", 1, 0},
      {"replay setting off", "#Alice=vo_0001a", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State().game.history.count = 0;
    Settings().voiceReplayOnNameClick = c.replay;
    timeline_.WhenWaiting([] { Click(kInNameWindow); });
    Run({c.name, "&10\"x\""});
    EXPECT_TRUE(timeline_.Done());
    EXPECT_EQ(History().count, 1);
    const std::vector<std::string> events = VoiceEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "play"), c.plays);
  }
}

TEST_F(StoryTest, DisplayNamesFollowTheFormatTable) {
  // _who holds "Bob", so a speaker written as _who evaluates to the name of record 2.
  ASSERT_TRUE(script::CreateRegister("_who", script::kRegChar));
  script::InsertRegister("_who", 0, "Bob");
  // Records 0 to 4 are set by script, and records 0 and 1 have an empty name.
  Run({"151(0,\"\",\"[%s]\")", "151(1,\"\",\"%s\")", "151(2,\"Bob\",\"B-%s\")",
       "151(3,\":NamePrefix\",\"S-%s\")", "151(4,\"Eve\",\"%s and %s %d %n\")"});
  // Record 5 is written directly with a format far longer than the display name field. The result
  // must fill that field to one byte short of kDisplayNameSize.
  script::CopyTextField(State().global.story.nameFormats[5].name, "Long");
  script::CopyTextField(State().global.story.nameFormats[5].format, std::string(1100, 'y') + "%s");
  struct Case {
    std::string speaker;
    std::string shown;
  };
  // Alice matches no named record, so she takes record 0's format.
  const Case cases[] = {
      {"Alice", "[Alice]"},
      // Names beginning with ':' take record 1 even when another record names them.
      {":NamePrefix", ":NamePrefix"},
      {"Bob", "B-Bob"},
      // Records are matched by the evaluated name; the format gets the name as written.
      {"\"Bob\"", "B-\"Bob\""},
      {"_who", "B-_who"},
      // One text for the first conversion; the rest stay as written.
      {"Eve", "Eve and %s %d %n"},
      {"Long", std::string(script::kDisplayNameSize - 1, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speaker);
    Run({"#" + c.speaker, "\\", "&1\"x\""});
    EXPECT_EQ(FieldText(Story().displayName), c.shown);
  }
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryTest, CharacterDelayNeverDividesByZero) {
  struct Case {
    int32_t pendingVoice;
    std::string text;
    int32_t inStep, fast;
    int32_t delay;
  };
  // :MesSpeed 40 gives the usual delay 60, a quarter of it with fast text.
  const Case cases[] = {
      {0, "abcde", 1, 0, 60},     {0, "abcde", 1, 1, 15},
      {1200, "abcde", 1, 0, 300}, {1200, "abcde", 1, 1, 600},
      {1200, "abcde", 0, 0, 60},  {1200, "a", 1, 0, 60},
      {1200, "abc", 1, 1, 15},    {1200, "ab", 1, 1, 15},
      {1200, "", 1, 0, 60},       {1200, "\x82\xa0\x82\xa2", 1, 0, 1200},
  };
  // With a voice and inStep on, the delay spreads the voice over the text: 1200 ms over "abcde"
  // gives 300. With inStep off, for "a" or the empty text, and for "ab" or "abc" with fast, the
  // usual delay is kept (60, or 15 with fast), so no division by a zero count happens.
  State().global.settings.mesSpeed = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " voice " + std::to_string(c.pendingVoice) + " fast " +
                 std::to_string(c.fast));
    Settings().voiceTextInStep = c.inStep;
    Settings().fastText = c.fast;
    // The settings are set before each call because the delay depends on them.
    EXPECT_EQ(script::CharacterDelay(c.pendingVoice, c.text), c.delay);
  }
}

TEST_F(StoryTest, TheVoiceEnableTableChoosesByTheEighthByte) {
  struct Case {
    const char* voice;
    int32_t count;
    int32_t shared;  // flag 10: names without a character of the table
    bool plays;
  };
  // Voice names differ in their eighth byte. With count 3, 'a' + n uses voiceOn[n] for n below 3,
  // so 'a' and 'c' play and 'b' does not. 'd', an uppercase 'A', or a name shorter than eight
  // bytes use flag 10 instead. With count 0, vo_0001b plays although voiceOn[1] is 0.
  const Case cases[] = {
      {"vo_0001b", 0, 0, true},  {"vo_0001a", 3, 0, true},  {"vo_0001b", 3, 1, false},
      {"vo_0001c", 3, 0, true},  {"vo_0001d", 3, 0, false}, {"vo_0001d", 3, 1, true},
      {"v1", 3, 0, false},       {"v1", 3, 1, true},        {"vo_0001A", 3, 1, true},
      {"vo_0001A", 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.voice) + " count " + std::to_string(c.count) + " shared " +
                 std::to_string(c.shared));
    UserSettings& u = Settings();
    u.voiceCount = c.count;
    // The table is cleared, then entries 0 and 2 are set, for every case.
    std::fill(std::begin(u.voiceOn), std::end(u.voiceOn), 0);
    u.voiceOn[0] = u.voiceOn[2] = 1;
    u.voiceOn[10] = c.shared;
    Run({std::string("#N=") + c.voice, "\\", "&1\"x\""});
    const std::vector<std::string> events = VoiceEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "play"), c.plays ? 1 : 0);
  }
}

TEST_F(StoryTest, ALipSyncSlotIsReadEvenWithSoundOff) {
  // With sound off, the slot number after the voice name is still taken without a report, and the
  // line is read and recorded.
  sound::SetSoundEnabled(false);
  Run({"#A=vo_0001a,3", "\\", "&1\"x\""});
  EXPECT_EQ(Reports(), std::vector<std::string>{});
  EXPECT_EQ(State().global.story.readFlags[1], 1);
  EXPECT_EQ(History().count, 1);
}

TEST_F(StoryTest, AVoicedLineFillsItsLipSyncSlotAndStartsTheMouth) {
  std::vector<int> started;
  int stops = 0;
  // The hooks record which slot started and how often the mouth was stopped.
  State().story.hooks.startMouthMovement = [&](int slot) { started.push_back(slot); };
  State().story.hooks.stopMouthMovement = [&] { ++stops; };
  timeline_.WhenWaiting([] { Click(); });
  Run({"#A=vo_0001a,3", "&1\"abc\""});
  EXPECT_EQ(started, std::vector<int>{3});
  EXPECT_EQ(FieldText(State().story.lipSync[3].text), "abc");
  // The voice length comes from the recording library, 1500 ms here.
  EXPECT_EQ(State().story.lipSync[3].voiceLength, 1500u);
  // Once as the wait ends, once as the line ends.
  EXPECT_EQ(stops, 2);
  // A line without a voice moves no mouth, even with a slot.
  timeline_.WhenWaiting([] { Click(); });
  // #A,3 names a slot but no voice, so no mouth starts.
  Run({"#A,3", "&2\"abc\""});
  EXPECT_EQ(started, std::vector<int>{3});
  // Slot 30 is past the last slot, 29. It gives a report and, again, no start.
  Run({"#A=vo_0001a,30", "\\", "&3\"abc\""});
  EXPECT_EQ(Reports(), std::vector<std::string>{"口型同步编号不合法 : 30"});
  EXPECT_EQ(started, std::vector<int>{3});
}

TEST_F(StoryTest, AnUnknownVoiceLengthStillShowsTheName) {
  // The recording library is told to give -1 as the voice length.
  control_->lengthMs = -1;
  const Script lines = {"$a", "#A=vo_0001a", "&1\"x\""};
  timeline_.WhenWaiting([] { Click(); });
  Run(lines);
  EXPECT_EQ(Story().nameWindowOn, 1);
  EXPECT_EQ(FieldText(Story().displayName), "A");
  ASSERT_EQ(History().count, 1);
  EXPECT_EQ(History().entries[0].position, Position(lines, "#A"));
}

TEST_F(StoryTest, LineNumbersOutsideTheReadTableAreNeverMarked) {
  // The read flags follow the name formats: the last format byte is their neighbour.
  std::memset(State().global.story.nameFormats[49].format, 'f', script::kNameFormatSize);
  // Line numbers -1 and 100000 lie outside the read table. Neither may write a flag or the
  // neighbouring format byte, but the line is still recorded.
  for (const char* line : {"-1", "100000"}) {
    SCOPED_TRACE(line);
    State().game.history.count = 0;
    Run({"\\", std::string("&") + line + "\"x\""});
    EXPECT_EQ(History().count, 1);
    EXPECT_EQ(State().global.story.nameFormats[49].format[script::kNameFormatSize - 1], 'f');
    const uint8_t* flags = State().global.story.readFlags;
    EXPECT_EQ(std::count(flags, flags + script::kReadFlagCount, 1), 0);
  }
}

TEST_F(StoryTest, LongNamesAreCutWithoutSplittingACharacter) {
  std::string speaker;
  // 400 bytes of two-byte characters, longer than the speaker field. The expected text is
  // kSpeakerNameSize - 2 bytes.
  for (int i = 0; i < 200; ++i) speaker += "\xb0\xa1";
  Run({"#" + speaker + "=vo_0001a", "\\", "&1\"x\""});
  EXPECT_EQ(FieldText(Story().speakerName), speaker.substr(0, script::kSpeakerNameSize - 2));
}

// The bar poll gives these codes, one a pass, then nothing.
class BarTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // The fake bar checks that it is given top-most plane 0 with shortcuts on. It reports no
    // hovered item and hands out the queued codes, then -1 once they are used up.
    State().story.hooks.systemMenuPoll = [this](graphics::Plane& overlay, int32_t shortcuts,
                                                int32_t* hovered) {
      EXPECT_EQ(&overlay, &graphics::Graphics().topMost[0]);
      EXPECT_EQ(shortcuts, 1);
      *hovered = 0;
      if (codes_.empty()) return -1;
      const int32_t code = codes_.front();
      codes_.pop_front();
      return code;
    };
    ASSERT_TRUE(script::CreateRegister("_a", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("_b", script::kRegInt));
  }
  std::deque<int32_t> codes_;
};

TEST_F(BarTest, CodesOfTheBarEndOrSteerTheWait) {
  struct Case {
    const char* what;
    std::vector<int32_t> codes;
    const char* setup;
    bool recorded;  // the line went into the history
    bool read;
    int32_t autoAfter, skipAfter, superSkipAfter;
  };
  // Code 0 is a click on the game. With auto on, the first 0 only turns auto off and the second
  // ends the line. 120 turns auto on and its wait ends the line, 130 turns skip on, and 200 turns
  // super skip on. 254 means the game state was replaced, so the line is read but not recorded.
  const Case cases[] = {
      {"a click on the game", {0}, "_a=0", true, true, 0, 0, 0},
      {"a click while auto mode was on only ends it", {0, 0}, ":AutoFlg=1", true, true, 0, 0, 0},
      {"auto toggled on, then its wait ends the line", {120}, "_a=0", true, true, 1, 0, 0},
      {"skip toggled on passes a read line", {130}, "_a=0", true, true, 0, 1, 0},
      {"super skip", {200}, "_a=0", true, true, 0, 0, 1},
      {"the game state was replaced", {254}, "_a=0", false, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State().game.history.count = 0;
    State().global.story.readFlags[1] = 0;
    codes_.assign(c.codes.begin(), c.codes.end());
    if (std::string(c.what).find("skip toggled") != std::string::npos)
      State().global.story.readFlags[1] = 1;
    Run({c.setup, "&1\"x\""});
    // Every queued code must be consumed.
    EXPECT_TRUE(codes_.empty());
    EXPECT_EQ(History().count, c.recorded ? 1 : 0);
    EXPECT_EQ(State().global.story.readFlags[1], c.read ? 1 : 0);
    EXPECT_EQ(AutoFlg(), c.autoAfter);
    EXPECT_EQ(SkipFlg(), c.skipAfter);
    EXPECT_EQ(SuperSkipFlg(), c.superSkipAfter);
    // Modes are reset so they do not carry into the next case.
    StoreShared(AutoFlg(), int32_t{0});
    StoreShared(SkipFlg(), int32_t{0});
    StoreShared(SuperSkipFlg(), int32_t{0});
  }
  // No code set the quit flag, so no wait ended at the timeline's limit.
  EXPECT_FALSE(State().quit.load());
}

TEST_F(BarTest, AbandoningEndsTheThreadWithoutRecordingTheLine) {
  // Code 253 abandons: the thread ends at the wait, so _a=1 never runs and the line is neither
  // recorded nor read.
  codes_ = {253};
  Run({"&1\"x\"", "_a=1"});
  EXPECT_EQ(script::IntRead("_a"), 0);
  EXPECT_EQ(History().count, 0);
  EXPECT_EQ(State().global.story.readFlags[1], 0);
}

TEST_F(BarTest, JumpToEndContinuesThreadZeroAtTheFilesEndLabel) {
  // Code 252 moves thread 0 to the label built from its file name, so "sc_01.dat" goes to
  // "$sc_01-end". As a result _a=1 is skipped and _b=1 runs, and the line is still recorded.
  codes_ = {252};
  Run({"&1\"x\"", "_a=1", "$sc_01-end", "_b=1"});
  EXPECT_EQ(script::IntRead("_a"), 0);
  EXPECT_EQ(script::IntRead("_b"), 1);
  EXPECT_EQ(History().count, 1);
}

TEST_F(BarTest, JumpToEndSurvivesShortFileNamesAndMovesOnlyThreadZero) {
  codes_ = {252};
  // A two-character file name uses the label "$-end".
  env_->AddScript("ab", Lines({"&1\"x\"", "_a=1", "$-end", "_b=1"}));
  env_->Run(env_->Load(0, "ab"));
  EXPECT_EQ(script::IntRead("_a"), 0);
  EXPECT_EQ(script::IntRead("_b"), 1);

  // Thread 0 holds zero.dat while the bar is used from thread 1.
  env_->AddScript("zero.dat", Lines({"_b=5"}));
  script::Interp& zero = env_->Load(0, "zero.dat");
  codes_ = {252};
  env_->AddScript("sc_01.dat", Lines({"&1\"x\"", "_a=7", "$sc_01-end", "_b=1"}));
  env_->Run(env_->Load(1, "sc_01.dat"));
  // Thread 1 went on with its next line; thread 0 stayed where it was.
  EXPECT_EQ(zero.rec->pc, 0);
  // _a=7 ran, so thread 1 continued normally.
  EXPECT_EQ(script::IntRead("_a"), 7);
}

TEST_F(StoryTest, TheWheelOpensTheHistoryOrEndsTheLine) {
  int opened = 0;
  int32_t answer = 1;
  // The hook counts openings and returns the answer. 128 means a load replaced the game.
  State().story.hooks.openHistory = [&] {
    ++opened;
    return answer;
  };
  // Toward the player: the history, and the wait goes on.
  timeline_.WhenWaiting([] { WheelStep(1); });
  // The wait goes on after the history closes, so a click is still needed.
  timeline_.WhenWaiting([] { Click(); });
  Run({"&1\"x\""});
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(History().count, 1);
  // A load from the history replaces the game: the line is not recorded.
  answer = 128;
  timeline_.WhenWaiting([] { WheelStep(1); });
  Run({"&2\"x\""});
  EXPECT_EQ(opened, 2);
  // With 128 the line is not added, and the count stays 1.
  EXPECT_EQ(History().count, 1);
  // Away from the player: the line ends.
  timeline_.WhenWaiting([] { WheelStep(-1); });
  // The wheel turned away from the player ends the line without opening the history.
  Run({"&3\"x\""});
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(History().count, 2);
}

TEST_F(StoryTest, ARightClickOpensWhatTheSettingNames) {
  std::vector<std::string> opened;
  // The screen hook answers 128, a replaced game, which ends the wait. The hide hook answers 1,
  // and the wait goes on until the click.
  State().story.hooks.openRightClickScreen = [&] {
    opened.push_back("screen");
    return int32_t{128};
  };
  State().story.hooks.hideWindowUntilClick = [&] {
    opened.push_back("hide");
    return int32_t{1};
  };
  // Without :RightClickFlg nothing opens.
  timeline_.WhenWaiting([] { PressRight(kOnTheGame); });
  // The right press does nothing here, so a click ends the line.
  timeline_.WhenWaiting([] { Click(); });
  Run({"&1\"x\""});
  EXPECT_EQ(opened, std::vector<std::string>{});
  // Hiding the window keeps the wait; a replaced game state ends it.
  Settings().rightClickAction = 1;
  timeline_.WhenWaiting([] { PressRight(kOnTheGame); });
  timeline_.WhenWaiting([] { Click(); });
  Run({":RightClickFlg=1", "&2\"x\""});
  EXPECT_EQ(opened, std::vector<std::string>{"hide"});
  Settings().rightClickAction = 0;
  timeline_.WhenWaiting([] { PressRight(kOnTheGame); });
  Run({":RightClickFlg=1", "&3\"x\""});
  EXPECT_EQ(opened, (std::vector<std::string>{"hide", "screen"}));
  EXPECT_TRUE(timeline_.Done());
  // Three entries, so the line ended by the screen's 128 was recorded, unlike the line ended by
  // the wheel's history load.
  EXPECT_EQ(History().count, 3);
}

// Frames 0, 1, 2 of a 4 x 4 cursor, side by side in WndPlane 2, in three colours.
void PaintCursorFrames() {
  // WndPlane 2 gets a used mask, then frames at x = 0, 4 and 8, each filled grey at 10, 20 or 30
  // with a full mask.
  graphics::Plane& wnd = graphics::Graphics().wnd[2];
  wnd.MaskFlg = graphics::kMaskUsed;
  for (int frame = 0; frame < 3; ++frame)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint8_t* p = wnd.colorBits + graphics::ColorOffset(wnd, frame * 4 + x, y);
        p[0] = p[1] = p[2] = static_cast<uint8_t>(10 * (frame + 1));
        wnd.maskBits[graphics::MaskOffset(wnd, frame * 4 + x, y)] = 255;
      }
}

// One sample of the cursor: topMostValue[0], plus the colour byte and the mask byte at one point
// of top-most plane 0.
struct Seen {
  int32_t value;
  uint8_t colour, mask;
};

Seen CursorPixel() {
  const graphics::GraphicsState& g = graphics::Graphics();
  const graphics::Plane& top = g.topMost[0];
  return {g.topMostValue[0], top.colorBits[graphics::ColorOffset(top, 191, 561)],
          top.maskBits[graphics::MaskOffset(top, 191, 561)]};
}

TEST_F(StoryTest, TheWaitCursorAnimatesInTopMostPlaneOneWhileWaiting) {
  // WndPlane 2, 4 x 4 frames, 3 frames, 100 ms apart, source (0,0), in the order the report in the
  // next test names.
  State().settings.mesWaitCursor = {2, 4, 4, 3, 100, 0, 0};
  // StartStory takes mesWaitCursor, so the setting is made before it.
  script::StartStory();
  PaintCursorFrames();
  std::vector<Seen> seen;
  timeline_.WhenWaiting([&] { seen.push_back(CursorPixel()); }, 0);
  // Samples at 0, 100, 200 and 300 ms after the wait began. The frames cycle 0, 1, 2, 0, giving
  // colours 10, 20, 30, 10.
  for (int i = 0; i < 3; ++i) timeline_.After(100, [&] { seen.push_back(CursorPixel()); });
  // The click right after the last sample ends the wait, which clears the cursor, so value and
  // mask read 0.
  timeline_.After(0, [] { Click(); });
  Run({"&1\"x\""});
  ASSERT_EQ(seen.size(), 4u);
  const uint8_t colours[] = {10, 20, 30, 10};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].value, 255);
    EXPECT_EQ(seen[i].colour, colours[i]);
    EXPECT_EQ(seen[i].mask, 255);
  }
  const Seen after = CursorPixel();
  EXPECT_EQ(after.value, 0);
  EXPECT_EQ(after.mask, 0);
}

TEST_F(StoryTest, AWaitCursorListThatDescribesNoAnimationIsReported) {
  // WndPlane 9 is outside 0 to 7, so the list is reported and the cursor stays off.
  State().settings.mesWaitCursor = {9, 4, 4, 3, 100, 0, 0};
  script::StartStory();
  EXPECT_EQ(Reports(), std::vector<std::string>{
                           "NIVAR.INI : MesWaitCursor 应为 WndPlane编号(0～7),帧宽,帧高,帧数,"
                           "间隔毫秒,源X,源Y，等待光标不会动画"});
  EXPECT_FALSE(State().story.waitCursor.on);
}

TEST_F(StoryTest, ANewDictionaryEntryBlinksTheDictionaryButton) {
  graphics::Plane& sheet = graphics::Graphics().wnd[3];
  sheet.MaskFlg = graphics::kMaskUsed;
  // A single mask byte of 200 on WndPlane 3 is what the blink shows on top-most plane 0.
  sheet.maskBits[graphics::MaskOffset(sheet, 80, 134)] = 200;
  ASSERT_TRUE(script::CreateRegister("_NewVoc", script::kRegInt));
  const graphics::Plane& top = graphics::Graphics().topMost[0];
  const size_t at = graphics::MaskOffset(top, 125, 505);
  std::vector<uint8_t> seen;
  // Samples every 500 ms from the wait's start alternate 0 and 200. The mask is 0 again once the
  // click ends the wait.
  timeline_.WhenWaiting([&] { seen.push_back(top.maskBits[at]); }, 0);
  for (int i = 0; i < 3; ++i) timeline_.After(500, [&] { seen.push_back(top.maskBits[at]); });
  timeline_.After(0, [] { Click(); });
  Run({"&1\"x\""});
  EXPECT_EQ(seen, (std::vector<uint8_t>{0, 200, 0, 200}));
  EXPECT_EQ(top.maskBits[at], 0);
}

TEST_F(StoryTest, WaitClickRecordsItsPositionAndEndsTheThreadOnQuit) {
  timeline_.WhenWaiting([] { Click(); });
  // 30(0) is the click wait, and the save point takes its offset.
  const Script lines = {"_a=1", "30(0)", "_b=1"};
  ASSERT_TRUE(script::CreateRegister("_a", script::kRegInt));
  ASSERT_TRUE(script::CreateRegister("_b", script::kRegInt));
  Run(lines);
  EXPECT_EQ(SavePoints().savePoint.threads[0].statementStart, Position(lines, "30("));
  EXPECT_EQ(script::IntRead("_b"), 1);
  // _b is cleared so the second run shows whether the line after the wait ran.
  script::InsertRegister("_b", 0);
  // Setting quit at the wait ends the thread, so Run returns kEnd and _b stays 0. The flag is
  // cleared again for later tests.
  timeline_.WhenWaiting([] { State().quit.store(true); });
  EXPECT_EQ(env_->Run(env_->Load(0, "sc_01.dat")), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("_b"), 0);
  State().quit.store(false);
}

}  // namespace
}  // namespace nivar::testing
