/*
 * Tests the input script that drives a run, plus the key name table. ParseInputScript turns lines
 * of "time event arguments" into TimedEvents sorted by time within each segment between "wait"
 * lines, and names the offending line on error. InputScript then hands out one event per Next
 * call, only when it is due. Next takes the current time, a counter the game raises each time it
 * begins waiting for the player, and the mouse presses the game has not yet taken. MsUntilNext
 * reports how long until the next event.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace nivar::platform {
namespace {

using Kind = DisplayEvent::Kind;

TEST(InputScript, ParsesEventsInTimeOrder) {
  std::vector<TimedEvent> events;
  std::string error;
  // Comment lines, blank lines and "\r\n" ends are skipped, and events come out sorted by time
  // whatever order the lines were in.
  ASSERT_TRUE(
      ParseInputScript("# a run\r\n"
                       "900 key return\n"
                       "100 click left 10 20\n"
                       "  \n"
                       "500 wheel down 2\n"
                       "950 close\n"
                       "960 close cancel\n",
                       &events, &error))
      << error;
  struct Expected {
    uint32_t at;
    Kind kind;
  } expected[] = {{100, Kind::kMouseMove}, {100, Kind::kMouseDown},     {150, Kind::kMouseUp},
                  {500, Kind::kWheel},     {500, Kind::kWheel},         {900, Kind::kKeyDown},
                  {950, Kind::kKeyUp},     {950, Kind::kCloseRequested},
                  {960, Kind::kCloseRequested}};
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].atMs, expected[i].at) << i;
    EXPECT_EQ(events[i].event.kind, expected[i].kind) << i;
  }
  EXPECT_EQ(events[1].event.x, 10);
  EXPECT_EQ(events[1].event.y, 20);
  // Wheel down gives a step of -1.
  EXPECT_EQ(events[3].event.wheel, -1);
  EXPECT_EQ(events[5].event.key, keys::kReturn);
  // A bare close carries empty text; "close cancel" carries "cancel".
  EXPECT_EQ(events[7].event.text, "");
  EXPECT_EQ(events[8].event.text, "cancel");
}

TEST(InputScript, RejectsMalformedLinesNamingThem) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"click left 1 2\n", "line 1: a time in milliseconds must come first"},
      {"10 move 1\n", "line 1: move needs x y"},
      {"\n10 key nosuchkey\n", "line 2: unknown key 'nosuchkey'"},
      {"10 click sideways 1 2\n", "line 1: unknown button"},
      {"10 jump\n", "line 1: unknown event 'jump'"},
      {"10 close now\n", "line 1: close takes only 'cancel'"},
      {"10 close cancel now\n", "line 1: unexpected 'now'"},
      {"-5 close\n", "line 1: a time in milliseconds must come first"},
      {"10 wheel up 1000\n", "line 1: wheel steps must be 1..100"},
  };
  for (const Case& c : cases) {
    std::vector<TimedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(InputScript, TextAndCompositionCarryTheirQuotedCharacters) {
  struct Case {
    const char* name;
    const char* line;
    Kind kind;
    std::string text;
  } cases[] = {
      {"plain", "10 text \"abc\"", Kind::kTextInput, "abc"},
      {"Chinese", "10 text \"你好\"", Kind::kTextInput, "你好"},
      {"spaces inside and around", "10 text   \" a b \"  ", Kind::kTextInput, " a b "},
      {"escaped quote", "10 text \"say \\\"hi\\\"\"", Kind::kTextInput, "say \"hi\""},
      {"escaped backslash", "10 text \"a\\\\b\"", Kind::kTextInput, "a\\b"},
      {"lone escaped backslash", "10 text \"\\\\\"", Kind::kTextInput, "\\"},
      {"composition", "10 compose \"ni\"", Kind::kTextEditing, "ni"},
      {"composition ended", "10 compose \"\"", Kind::kTextEditing, ""},
      {"Windows line end", "10 text \"x\"\r", Kind::kTextInput, "x"},
      {"tool command, blanks trimmed", "10 ui  set musicVolume 40 \r", Kind::kToolCommand,
       "set musicVolume 40"},
      {"tool command in Chinese", "10 ui type registerName 名前", Kind::kToolCommand,
       "type registerName 名前"},
  };
  for (const Case& c : cases) {
    std::vector<TimedEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.line, &events, &error)) << c.name << ": " << error;
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].atMs, 10u) << c.name;
    EXPECT_EQ(events[0].event.kind, c.kind) << c.name;
    EXPECT_EQ(events[0].event.text, c.text) << c.name;
  }
}

TEST(InputScript, RejectsMalformedTextNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"unquoted", "10 text abc\n", "line 1: text must be quoted"},
      {"nothing", "10 compose\n", "line 1: text must be quoted"},
      {"unclosed", "10 text \"abc\n", "line 1: missing closing quote"},
      {"escaped closing quote", "10 text \"abc\\\"\n", "line 1: missing closing quote"},
      {"other escape", "\n10 text \"a\\nb\"\n",
       "line 2: only \\\" and \\\\ may follow a backslash"},
      {"trailing backslash", "10 text \"a\\", "line 1: only \\\" and \\\\ may follow a backslash"},
      {"words after", "10 text \"a\" b\n", "line 1: unexpected 'b'"},
      {"empty commit", "10 text \"\"\n", "line 1: text needs at least one character"},
      {"GBK bytes", "10 text \"\xC4\xE3\"\n", "line 1: text is not UTF-8"},
      {"cut sequence", "10 text \"\xE4\xBD\"\n", "line 1: text is not UTF-8"},
      {"overlong slash", "10 text \"\xC0\xAF\"\n", "line 1: text is not UTF-8"},
      {"surrogate", "10 text \"\xED\xA0\x80\"\n", "line 1: text is not UTF-8"},
      {"beyond U+10FFFF", "10 text \"\xF4\x90\x80\x80\"\n", "line 1: text is not UTF-8"},
      {"tool command without words", "10 ui   \n", "line 1: ui needs a command"},
      {"tool command in GBK", "10 ui type a \xC4\xE3\n", "line 1: ui command is not UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<TimedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(InputScript, HandsOutOnlyDueEvents) {
  std::vector<TimedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("100 focus out\n200 focus in\n", &events, &error));
  InputScript script(std::move(events));
  DisplayEvent e;
  // At 40 the first event, due at 100, is 60 ms away.
  EXPECT_EQ(script.MsUntilNext(40), 60u);
  EXPECT_FALSE(script.Next(99, 0, {}, &e));
  // Each call hands out at most one event, so the second call at 150 gets nothing, since the next
  // event is due at 200.
  EXPECT_TRUE(script.Next(150, 0, {}, &e));
  EXPECT_EQ(e.kind, Kind::kFocusLost);
  EXPECT_FALSE(script.Next(150, 0, {}, &e));
  EXPECT_TRUE(script.Next(1000, 0, {}, &e));
  EXPECT_EQ(e.kind, Kind::kFocusGained);
  // With nothing left, MsUntilNext returns the largest 32-bit value.
  EXPECT_EQ(script.MsUntilNext(1000), 0xFFFFFFFFu);
}

// After "wait", events wait for the game's next wait for the player that begins after the
// events before the line went out, and their times count from then.
TEST(InputScript, WaitHoldsEventsUntilTheGameWaitsAnew) {
  std::vector<TimedEvent> events;
  std::string error;
  ASSERT_TRUE(
      ParseInputScript("100 focus out\nwait\n50 focus in\n0 move 1 2\nwait\n# late\n"
                       "10 focus out\n",
                       &events, &error))
      << error;
  // "wait" lines yield no events, so four remain: focus out, move, focus in, focus out.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].event.kind, Kind::kMouseMove) << "time order holds inside a segment";
  InputScript script(std::move(events));
  DisplayEvent e;
  ASSERT_TRUE(script.Next(100, 3, {}, &e));
  EXPECT_EQ(e.kind, Kind::kFocusLost);
  // The counter has stayed at 3 since focus out went, so the segment after "wait" is held however
  // late it is, and the held event reports 10 ms.
  EXPECT_FALSE(script.Next(5000, 3, {}, &e)) << "no wait began since the last event";
  EXPECT_EQ(script.MsUntilNext(5000), 10u);
  // Counter 4 releases the segment and its times count from 6000, so the move at 0 goes now and
  // focus in falls due at 6050.
  ASSERT_TRUE(script.Next(6000, 4, {}, &e));
  EXPECT_EQ(e.kind, Kind::kMouseMove);
  // 6050 - 6010 = 40.
  EXPECT_EQ(script.MsUntilNext(6010), 40u);
  EXPECT_FALSE(script.Next(6049, 9, {}, &e)) << "times count from the wait";
  ASSERT_TRUE(script.Next(6050, 9, {}, &e));
  EXPECT_EQ(e.kind, Kind::kFocusGained);
  // Counter 10 is the first wait seen after focus in went out, so the last segment counts from
  // 7000: its event at 10 is due at 7010, and the later rise to 11 does not restart the count.
  EXPECT_FALSE(script.Next(7000, 9, {}, &e)) << "the waits before the last event do not count";
  EXPECT_FALSE(script.Next(7000, 10, {}, &e));
  EXPECT_FALSE(script.Next(7009, 11, {}, &e));
  EXPECT_TRUE(script.Next(7010, 11, {}, &e));

  // The press opened the wait before its release went out: the wait still counts.
  ASSERT_TRUE(ParseInputScript("0 key f7\nwait\n0 focus in\n", &events, &error));
  InputScript keys(std::move(events));
  ASSERT_TRUE(keys.Next(0, 0, {}, &e));
  EXPECT_EQ(e.kind, Kind::kKeyDown);
  ASSERT_TRUE(keys.Next(50, 1, {}, &e));
  EXPECT_EQ(e.kind, Kind::kKeyUp);
  ASSERT_TRUE(keys.Next(60, 1, {}, &e));
  EXPECT_EQ(e.kind, Kind::kFocusGained);

  EXPECT_FALSE(ParseInputScript("wait 100\n", &events, &error));
  EXPECT_EQ(error, "line 1: wait takes nothing after it");
}

// A press and its release both overdue: the release waits until the game took the press (or
// gave up on it), since a release wipes out a press not yet taken.
TEST(InputScript, AReleaseWaitsForTheGameToTakeItsPress) {
  std::vector<TimedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("100 click left 5 6\n2000 click right 7 8\n", &events, &error))
      << error;
  InputScript script(std::move(events));
  DisplayEvent e;
  // The third argument of Next marks which buttons still have a press the game has not taken.
  const PendingPresses left{true, false}, right{false, true};
  ASSERT_TRUE(script.Next(400, 0, {}, &e));  // the move
  ASSERT_TRUE(script.Next(400, 0, {}, &e));
  EXPECT_EQ(e.kind, Kind::kMouseDown);
  EXPECT_FALSE(script.Next(400, 0, left, &e)) << "the press is not taken yet";
  // A held release reports 10 ms, not its own due time.
  EXPECT_EQ(script.MsUntilNext(400), 10u);
  ASSERT_TRUE(script.Next(400, 0, right, &e)) << "another button's press does not hold it";
  EXPECT_EQ(e.kind, Kind::kMouseUp);
  EXPECT_EQ(e.button, MouseButton::kLeft);

  ASSERT_TRUE(script.Next(2000, 0, {}, &e));  // the right button's move
  ASSERT_TRUE(script.Next(2000, 0, {}, &e));
  EXPECT_EQ(e.button, MouseButton::kRight);
  EXPECT_FALSE(script.Next(2999, 0, right, &e));
  // At 2999 the release is still held while the right press is pending, but from 3000 it goes out
  // anyway.
  ASSERT_TRUE(script.Next(3000, 0, right, &e)) << "a press the game never takes holds no longer";
  EXPECT_EQ(e.kind, Kind::kMouseUp);
  EXPECT_EQ(e.button, MouseButton::kRight);
}

TEST(KeyCodes, NamesGiveDirectInputCodes) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"return", 0x1C},
               {"ESCAPE", 0x01},
               {"space", 0x39},
               {"f1", 0x3B},
               {"F10", 0x44},
               {"f11", 0x57},
               {"f12", 0x58},
               {"left", 0xCB},
               {"down", 0xD0},
               {"rctrl", 0x9D},
               {"q", 0x10},
               {"A", 0x1E},
               {"m", 0x32},
               {"1", 0x02},
               {"0", 0x0B},
               {"f13", -1},
               {"", -1},
               // Digit runs past F12 are no key, however they would wrap or overflow.
               {"f0", -1},
               {"f01", -1},
               {"f4294967297", -1},
               {"f99999999999", -1},
               {"f2147483648", -1},
               {"f-1", -1}};
  // Names match regardless of case ("ESCAPE", "F10", "A"); F11 and F12 do not follow on from F10's
  // code, and empty, unknown or out-of-range F names give -1.
  for (const Case& c : cases) EXPECT_EQ(keys::CodeFromName(c.name), c.code) << c.name;
}

}  // namespace
}  // namespace nivar::platform
