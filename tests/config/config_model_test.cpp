// The configuration window's rules over recorded services: pages, controls and their ranges, the
// labels and bars, the sound page's preview and what OK and Cancel make of it, the voice page,
// the confirmations, links, the text sample, the environment page and the scripted commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_model.h"
#include "config_fake_services.h"

namespace nivar::config {
namespace {

using testing::FakeServices;
using Calls = std::vector<std::string>;

// Splits a scripted line on whitespace into the word vector that Command takes; a blank line gives
// an empty vector, which the last test expects to be refused.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Shares one FakeServices among the helpers; tests that need a fresh fake for each round build a
// local one and pass it to their own model.
class ConfigModelTest : public ::testing::Test {
 protected:
  // Runs a scripted line that must be accepted.
  void Ui(ConfigModel& m, const std::string& line) {
    std::string error;
    // An ASSERT inside a void helper ends only this helper, not the calling test; the message
    // carries the line and the model's error text.
    ASSERT_TRUE(m.Command(Words(line), &error)) << line << ": " << error;
  }
  // A scripted line that must be refused without a change; returns the message.
  std::string Refused(ConfigModel& m, const std::string& line) {
    const ConfigValues before = m.values();
    const int page = m.Page();
    // Draining the call log first leaves only the calls made by the refused line for the later
    // Take, and those must be none.
    fake_.Take();
    std::string error;
    EXPECT_FALSE(m.Command(Words(line), &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
    // A byte comparison of the whole ConfigValues covers every field and array at once.
    EXPECT_EQ(std::memcmp(&before, &m.values(), sizeof before), 0) << line;
    EXPECT_EQ(m.Page(), page) << line;
    EXPECT_EQ(fake_.Take(), Calls{}) << line;
    return error;
  }

  FakeServices fake_;
};

// The cases fit an auto label of (100 − value) tenths of a second and a skip label of (100 −
// value) milliseconds: 60 gives 4.0 s and 40 ms, and 99 gives 0.1 s and 1 ms.
TEST(ConfigLabels, AutoAndSkipLabels) {
  const struct {
    int32_t value;
    const char* autoLabel;
    const char* skipLabel;
  } cases[] = {{60, "4.0秒", "40毫秒"},
               {0, "10.0秒", "100毫秒"},
               {100, "0.0秒", "0毫秒"},
               {99, "0.1秒", "1毫秒"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AutoSpeedLabel(c.value), c.autoLabel) << c.value;
    EXPECT_EQ(SkipWaitLabel(c.value), c.skipLabel) << c.value;
  }
}

// Line steps move by 1 and page steps by 20, and the result stays within 0 to 100: 95 plus a page
// gives 100, and 10 minus a page gives 0; 150 is first brought to 100, so a line up gives 99.
TEST(ConfigBars, ScrollArithmetic) {
  const struct {
    int32_t from;
    ScrollStep step;
    int32_t to;
  } cases[] = {{0, ScrollStep::kLineUp, 0},      {0, ScrollStep::kPageDown, 20},
               {95, ScrollStep::kPageDown, 100}, {100, ScrollStep::kLineDown, 100},
               {50, ScrollStep::kLineDown, 51},  {50, ScrollStep::kPageUp, 30},
               {10, ScrollStep::kPageUp, 0},     {150, ScrollStep::kLineUp, 99}};
  for (const auto& c : cases)
    EXPECT_EQ(ScrollBar(c.from, c.step), c.to) << c.from << " step " << int(c.step);
}

TEST_F(ConfigModelTest, ReopensOnTheLastPageAndTreatsADamagedPageAsTheFirst) {
  // Pages 0 to 6 reopen as stored; 7, −1 and 1000 fall back to page 0.
  for (const auto& [saved, shown] : {std::pair{4, 4}, {6, 6}, {7, 0}, {-1, 0}, {1000, 0}}) {
    fake_.stored.configPage = saved;
    ConfigModel m(fake_);
    EXPECT_EQ(m.Page(), shown) << saved;
  }
  fake_.stored.configPage = 2;
  ConfigModel m(fake_);
  Ui(m, "page 5");
  EXPECT_EQ(fake_.stored.configPage, 5);  // stored at once, not on OK
  Ui(m, "press cancel");
  // A fresh model still opens on page 5, so Cancel does not roll the stored page back.
  EXPECT_EQ(ConfigModel(fake_).Page(), 5);
}

TEST_F(ConfigModelTest, ControlsKeepTheirRanges) {
  ConfigModel m(fake_);
  const struct {
    const char* name;
    int32_t last;
  } choices[] = {{"fullScreen", 1},        {"cursorKind", 2},
                 {"effectSpeedFlg", 2},    {"keyboardCursorMode", 1},
                 {"noEffectsOnClick", 1},  {"waitForVerticalSync", 1},
                 {"fontChoice", 1},        {"readTextColour", 1},
                 {"selectEndFlg", 1},      {"skipReadAutomatically", 1},
                 {"skipUnread", 1},        {"voiceTextInStep", 1},
                 {"autoWaitsForVoice", 1}, {"fadeIn", 1},
                 {"clickStopsVoice", 1},   {"mouseAutoMoveFlg", 1},
                 {"soundEnabled", 1},      {"soundOperationMode", 2},
                 {"frameRateMode", 2}};
  for (const auto& c : choices) {
    const std::string name = c.name;
    Ui(m, "set " + name + " " + std::to_string(c.last));
    Ui(m, "set " + name + " 0");
    // Each choice control takes 0 through its last value; one past the end and −1 are refused with
    // nothing changed.
    Refused(m, "set " + name + " " + std::to_string(c.last + 1));
    Refused(m, "set " + name + " -1");
  }
  // Bars clamp like a drag.
  for (const char* bar : {"mesSpeed", "autoSpeed", "skipWait", "musicVolume", "voiceVolume",
                          "effectVolume", "movieVolume"}) {
    const std::string name = bar;
    // A bar clamps any number, as a drag would: 250 becomes 100 and a line step stays at 100; then
    // −3 becomes 0 and a page step gives 20, which the two checks below read.
    Ui(m, "set " + name + " 250");
    Ui(m, "scroll " + name + " line+");
    Ui(m, "set " + name + " -3");
    Ui(m, "scroll " + name + " page+");
  }
  EXPECT_EQ(m.values().mesSpeed, 20);
  EXPECT_EQ(m.values().movieVolume, 20);
  // Shown disabled, unknown, not a number.
  Refused(m, "set rightClickAction 0");
  Refused(m, "set hideFrameWhileSkipping 1");
  Refused(m, "set lastSavedSlot 3");
  Refused(m, "set mesSpeed fast");
  // A scroll is refused on a choice control and with an unknown step word.
  Refused(m, "scroll fadeIn line+");
  Refused(m, "scroll mesSpeed line*");
}

TEST_F(ConfigModelTest, SoundBarsPreviewTheirChannels) {
  ConfigModel m(fake_);
  fake_.Take();
  Ui(m, "set musicVolume 40");
  Ui(m, "scroll voiceVolume page-");
  Ui(m, "set effectVolume 10");
  Ui(m, "set movieVolume 5");
  // The music bar sets channels 0 and 1; the voice bar sets channel 6, where its default of 90
  // less a page gives 70; the effect bar sets channels 2 to 5; the movie bar sets none.
  EXPECT_EQ(fake_.Take(), (Calls{"volume 0 40", "volume 1 40", "volume 6 70", "volume 2 10",
                                 "volume 3 10", "volume 4 10", "volume 5 10"}));
  Ui(m, "press soundTest0");
  Ui(m, "press soundTest3");
  // Both tests play one sample whose last field is a bar's level: test 0 uses the music level 40
  // and test 3 uses the movie level 5; test 4 is refused.
  EXPECT_EQ(fake_.Take(), (Calls{"sound w000136b 1 7 0 40", "sound w000136b 1 7 0 5"}));
  Refused(m, "press soundTest4");
}

// {OK, Cancel} x {sound unchanged, newly off, newly on}: the music bar is moved to 30 first.
TEST_F(ConfigModelTest, SoundPageOkAndCancel) {
  enum class Change { kUnchanged, kNewlyOff, kNewlyOn };
  const Calls restore90 = {"volume 0 90", "volume 1 90", "volume 2 90", "volume 3 90",
                           "volume 4 90", "volume 5 90", "volume 6 90"};
  const Calls restore30 = {"volume 0 30", "volume 1 30", "volume 2 90", "volume 3 90",
                           "volume 4 90", "volume 5 90", "volume 6 90"};
  for (const bool ok : {true, false}) {
    for (const Change change : {Change::kUnchanged, Change::kNewlyOff, Change::kNewlyOn}) {
      SCOPED_TRACE(std::string(ok ? "OK" : "Cancel") + " case " + std::to_string(int(change)));
      FakeServices fake;
      // Sound starts off only in the newly-on case, so setting it to 1 there is a real change.
      fake.stored.soundEnabled = change == Change::kNewlyOn ? 0 : 1;
      fake.RecordLoop(0, "bgm01", 0);
      fake.RecordLoop(3, "rain", 1);
      // Channels 0 and 3 hold looping records and channel 1's command is set to stop; the newly-on
      // replay below covers only channels 0 and 3.
      fake.records.commands[1] = sound::kStopChannel;
      // Taken before the model exists, so the final byte comparison checks against the records as
      // the game set them.
      const sound::ChannelRecords recordsBefore = fake.records;
      ConfigModel m(fake);
      std::string error;
      ASSERT_TRUE(m.Command(Words("set musicVolume 30"), &error));
      if (change != Change::kUnchanged) {
        ASSERT_TRUE(m.Command(
            Words(change == Change::kNewlyOff ? "set soundEnabled 0" : "set soundEnabled 1"),
            &error));
      }
      // Clears the calls from the edits, so the expected list holds only what the button does.
      fake.Take();
      ASSERT_TRUE(m.Command(Words(ok ? "press ok" : "press cancel"), &error));
      EXPECT_TRUE(m.Closed());
      Calls expected;
      if (!ok) {
        // Cancel stores and then puts every channel back to the stored 90, whatever the sound
        // switch did.
        expected = {"store"};
        expected.insert(expected.end(), restore90.begin(), restore90.end());
        EXPECT_EQ(fake.stored.musicVolume, 90);
        EXPECT_EQ(fake.stored.soundEnabled, change == Change::kNewlyOn ? 0 : 1);
      } else {
        // OK makes one sound call, stores, and updates the cursor; it then stops or replays as the
        // switch changed, and last sets every channel to the new levels.
        expected = {"sound  4 7 0 90", "store", "cursor"};
        if (change == Change::kNewlyOff) {
          // The stops leave the records as the game left them.
          Calls stops = {"sound  4 0 0 0", "sound  4 1 0 0", "sound  4 2 0 0", "sound  4 3 0 0",
                         "sound  4 4 0 0", "sound  4 5 0 0", "records"};
          expected.insert(expected.end(), stops.begin(), stops.end());
        }
        if (change == Change::kNewlyOn) {
          // Each recorded loop is replayed: the music loop at the edited 30, the other at its
          // unchanged 90.
          expected.push_back("sound bgm01 2 0 0 30");
          expected.push_back("sound rain 2 3 1 90");
        }
        expected.insert(expected.end(), restore30.begin(), restore30.end());
        EXPECT_EQ(fake.stored.musicVolume, 30);
        EXPECT_EQ(fake.stored.soundEnabled, change == Change::kNewlyOff ? 0 : 1);
      }
      EXPECT_EQ(fake.Take(), expected);
      if (change == Change::kNewlyOff) {
        EXPECT_EQ(std::memcmp(&fake.records, &recordsBefore, sizeof recordsBefore), 0);
      }
    }
  }
}

// A toggle happens only when switching is allowed and the chosen mode differs from the current
// one; when switching is not allowed, the stored mode stays the current one, so the last case
// stores 0 even though 1 was chosen.
TEST_F(ConfigModelTest, DisplayPageSwitchesOnlyWhenAllowedAndDifferent) {
  const struct {
    bool allowed, fullNow;
    int32_t chosen;
    bool toggled;
    int32_t stored;
  } cases[] = {{true, false, 1, true, 1},
               {true, true, 1, false, 1},
               {true, true, 0, true, 0},
               {false, false, 1, false, 0}};
  for (const auto& c : cases) {
    FakeServices fake;
    fake.canSwitch = c.allowed;
    fake.fullScreenNow = c.fullNow;
    fake.stored.fullScreen = c.fullNow ? 1 : 0;
    // Sets the processor's SSE byte, so the useSse check shows that OK takes that value from the
    // record.
    fake.processor[platform::processor_offsets::kSse] = 1;
    ConfigModel m(fake);
    std::string error;
    ASSERT_TRUE(m.Command(Words("set fullScreen " + std::to_string(c.chosen)), &error));
    m.PressOk();
    const Calls calls = fake.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "toggle"), c.toggled ? 1 : 0);
    EXPECT_EQ(fake.stored.fullScreen, c.stored);
    EXPECT_EQ(fake.stored.useSse, 1);  // from the processor
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cursor"), 1);
  }
}

TEST_F(ConfigModelTest, OkStoresTheEditsAndCancelKeepsTheStoredOnes) {
  for (const bool ok : {true, false}) {
    FakeServices fake;
    fake.stored.transitionTimes[0] = 7;
    ConfigModel m(fake);
    std::string error;
    // Each edit moves a value away from the fake's stored one (50, 1, 2, 2, 2), so the checks can
    // tell OK from Cancel.
    for (const char* line : {"set mesSpeed 80", "set fadeIn 0", "set frameRateMode 0",
                             "set cursorKind 1", "set soundOperationMode 1"})
      ASSERT_TRUE(m.Command(Words(line), &error)) << error;
    // Measured meanwhile by the performance set-up: OK must not write the old time back.
    fake.stored.transitionTimes[0] = 12;
    m.Command(Words(ok ? "press ok" : "press cancel"), &error);
    EXPECT_EQ(fake.stored.mesSpeed, ok ? 80 : 50);
    EXPECT_EQ(fake.stored.fadeIn, ok ? 0 : 1);
    EXPECT_EQ(fake.stored.frameRateMode, ok ? 0 : 2);
    EXPECT_EQ(fake.stored.cursorKind, ok ? 1 : 2);
    EXPECT_EQ(fake.stored.soundOperationMode, ok ? 1 : 2);
    // Both buttons leave the newer 12 in place; the model's copy, read as 7 at construction, is
    // not written back.
    EXPECT_EQ(fake.stored.transitionTimes[0], 12);
  }
}

TEST_F(ConfigModelTest, VoicePageIsStoredOnCancelToo) {
  fake_.stored.voiceCount = 3;
  ConfigModel m(fake_);
  // Three voices give four boxes, one more than the count.
  EXPECT_EQ(m.VoiceBoxes(), 4);
  Ui(m, "set voiceSwitches[3] 0");
  Ui(m, "set mesSpeed 10");
  // Box 4 is past the last box, 2 is not a switch value and x is not an index, so each is refused.
  Refused(m, "set voiceSwitches[4] 0");
  Refused(m, "set voiceSwitches[1] 2");
  Refused(m, "set voiceSwitches[x] 0");
  Ui(m, "press cancel");
  EXPECT_EQ(fake_.stored.voiceSwitches[3], 0);
  EXPECT_EQ(fake_.stored.voiceSwitches[2], 1);
  EXPECT_EQ(fake_.stored.mesSpeed, 50);
}

TEST_F(ConfigModelTest, VoiceCountIsClampedToTheElevenBoxes) {
  // Boxes are the count plus one, kept within 1 and 11: 10 gives 11, 11 and 275 also give 11, and
  // 0 or −4 give 1.
  for (const auto& [count, boxes] : {std::pair{0, 1}, {10, 11}, {11, 11}, {275, 11}, {-4, 1}}) {
    fake_.stored.voiceCount = count;
    EXPECT_EQ(ConfigModel(fake_).VoiceBoxes(), boxes) << count;
  }
  fake_.stored.voiceCount = 275;
  ConfigModel m(fake_);
  Ui(m, "set voiceSwitches[10] 0");
  Refused(m, "set voiceSwitches[11] 0");
}

TEST_F(ConfigModelTest, ConfirmationsActOnlyOnOk) {
  const struct {
    const char* button;
    const char* question;
    const char* caption;
    Calls onOk;
  } cases[] = {
      {"deleteSaves", "确定要删除所有的存档么？", "存档清空确认", {"delete saves"}},
      {"reset", "确定要将Config的设定初始化么？", "Config设定变更确认", {"reset"}},
      {"autoSetup", kPerformanceQuestion.data(), "确认", {"measure all"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    for (const bool ok : {false, true}) {
      FakeServices fake;
      ConfigModel m(fake);
      std::string error;
      // Pressing only opens the question; no service is called until it is answered.
      ASSERT_TRUE(m.Command(Words(std::string("press ") + c.button), &error));
      ASSERT_TRUE(m.pending().has_value());
      EXPECT_EQ(m.pending()->question, c.question);
      EXPECT_EQ(m.pending()->caption, c.caption);
      // The question is modal.
      EXPECT_FALSE(m.Command(Words("page 1"), &error));
      // Neither the refused page change nor the opened question has called a service.
      EXPECT_EQ(fake.Take(), Calls{});
      ASSERT_TRUE(m.Command(Words(ok ? "answer ok" : "answer cancel"), &error));
      EXPECT_FALSE(m.pending().has_value());
      // Cancel makes no call; OK runs the button's one action.
      EXPECT_EQ(fake.Take(), ok ? c.onOk : Calls{});
    }
  }
}

TEST_F(ConfigModelTest, ResetReloadsEveryPage) {
  fake_.stored.mesSpeed = 10;
  fake_.stored.musicVolume = 20;
  ConfigModel m(fake_);
  Ui(m, "set autoSpeed 5");
  Ui(m, "press reset");
  Ui(m, "answer ok");
  // After the reset the model reads every value back, so the stored 10 and 20 and the unstored
  // autoSpeed edit of 5 become 50, 90 and 60.
  EXPECT_EQ(m.values().mesSpeed, 50);
  EXPECT_EQ(m.values().musicVolume, 90);
  EXPECT_EQ(m.values().autoSpeed, 60);
}

TEST_F(ConfigModelTest, ManualPerformanceSetupStoresAtLeastOne) {
  fake_.stored.transitionTimes[4] = 0;
  fake_.measured = {0, 0, 0, 9};  // by which: row 3 measures 9
  ConfigModel m(fake_);
  Ui(m, "press manualSetup");
  Ui(m, "answer ok");
  // Answering OK opens the manual stage, and page changes are refused while it is open.
  ASSERT_EQ(m.performance().stage(), PerformanceSetup::Stage::kManual);
  EXPECT_EQ(m.performance().ManualText(4), "1");  // shown as 1 too
  Refused(m, "page 2");
  Ui(m, "perf init");
  // A measure command numbers rows from 1 and takes the measured entry at that number: row 2 reads
  // 0 and shows as 1 at index 1, and row 3 reads 9 at index 2.
  Ui(m, "perf measure 2");
  Ui(m, "perf measure 3");
  EXPECT_EQ(m.performance().ManualText(1), "1");
  EXPECT_EQ(m.performance().ManualText(2), "9");
  // Set rows are also numbered from 1; 0, −5, abc and a missing value all become 1, while 250 is
  // kept.
  Ui(m, "perf set 1 0");
  Ui(m, "perf set 4 -5");
  Ui(m, "perf set 5 abc");
  Ui(m, "perf set 6");
  Ui(m, "perf set 7 250");
  // Row 12 is past the eleven rows, row 0 cannot be measured, and the automatic run is refused in
  // the manual stage.
  Refused(m, "perf set 12 3");
  Refused(m, "perf measure 0");
  Refused(m, "perf auto");
  fake_.Take();
  Ui(m, "perf close");
  EXPECT_EQ(fake_.Take(), Calls{"times"});
  // Each row that was neither measured nor set ends as 1 after init.
  const int32_t expected[kTransitionTimeCount] = {1, 1, 9, 1, 1, 1, 250, 1, 1, 1, 1};
  for (int i = 0; i < kTransitionTimeCount; ++i)
    EXPECT_EQ(fake_.stored.transitionTimes[i], expected[i]) << i;
  EXPECT_EQ(m.performance().stage(), PerformanceSetup::Stage::kClosed);
  Ui(m, "page 2");
}

TEST(ConfigPerformance, ManualValues) {
  // Leading digits are read, and anything below 1 or without digits becomes 1, so 12ms gives 12
  // while 0, −5 and abc give 1.
  for (const auto& [text, value] :
       {std::pair{"0", 1}, {"-5", 1}, {"abc", 1}, {"", 1}, {"1", 1}, {"37", 37}, {"12ms", 12}})
    EXPECT_EQ(PerformanceSetup::ManualValue(text), value) << text;
}

TEST_F(ConfigModelTest, LinksNeedTheInternetAndAWebAddress) {
  const struct {
    const char* button;
    std::vector<bool> internet;
    const char* address;
    Calls calls;
  } cases[] = {
      {"link0",
       {false, false},
       "http://brand.example/",
       {"internet?", "internet?", "error 没有Internet环境"}},
      {"link0",
       {false, true},
       "http://brand.example/",
       {"internet?", "internet?", "ini SystemState BrandHP", "open http://brand.example/"}},
      {"link1",
       {true},
       "HTTPS://company.example/x",
       {"internet?", "ini SystemState CompanyHP", "open HTTPS://company.example/x"}},
      {"link0", {true}, "file:///usr/bin/xterm", {}},
      {"link0", {true}, "/home/user/run.desktop", {}},
      {"link0", {true}, "http://", {}},
      {"link0", {true}, "http://a b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    FakeServices fake;
    fake.internetAnswers = c.internet;
    fake.ini["BrandHP"] = c.address;
    fake.ini["CompanyHP"] = c.address;
    ConfigModel m(fake);
    std::string error;
    ASSERT_TRUE(m.Command(Words(std::string("press ") + c.button), &error));
    const Calls calls = fake.Take();
    if (!c.calls.empty()) {
      EXPECT_EQ(calls, c.calls);
    } else {
      // A rejected address still checks the connection and reads the key, then reports an error
      // naming the key; these cases all use link0 and so its key. Only http or https addresses, in
      // either case, with a host and no space are opened.
      ASSERT_EQ(calls.size(), 3u);
      EXPECT_EQ(calls[2].rfind("error NIVAR.INI: \"BrandHP\"", 0), 0u) << calls[2];
    }
  }
}

TEST_F(ConfigModelTest, TextSampleStepsThroughTheTestString) {
  // Frame-rate mode 2 (16 ms ticks), speed 40: p = 60, a quarter with fade-in.
  const struct {
    int32_t fadeIn;
    uint32_t delay;
  } cases[] = {{1, 16 * 15 / 6}, {0, 16 * 60 / 6}};
  const char* texts[kTextTestSteps] = {"",         "字",         "字符",      "字符串",
                                       "字符串测", "字符串测试", "字符串测试"};
  for (const auto& c : cases) {
    FakeServices fake;
    fake.stored.frameRateMode = 2;
    ConfigModel m(fake);
    std::string error;
    ASSERT_TRUE(m.Command(Words("set mesSpeed 40"), &error));
    ASSERT_TRUE(m.Command(Words("set fadeIn " + std::to_string(c.fadeIn)), &error));
    const std::vector<TextTestStep> steps = m.TextTestSteps();
    ASSERT_EQ(steps.size(), size_t(kTextTestSteps));
    for (int i = 0; i < kTextTestSteps; ++i) {
      EXPECT_EQ(steps[i].text, texts[i]) << i;
      // Every step except the last carries the delay; the last repeats the full string with 0.
      EXPECT_EQ(steps[i].delayMs, i + 1 < kTextTestSteps ? c.delay : 0u) << i;
    }
    EXPECT_EQ(m.TextSample(), "");
    // Starting 16 ms before the 32-bit clock wraps, so the elapsed-time checks below pass only if
    // the subtraction wraps too.
    fake.now = 0xFFFFFFF0u;  // across the clock's wrap
    ASSERT_TRUE(m.Command(Words("press textTest"), &error));
    EXPECT_EQ(m.TextSample(), "");
    // One millisecond short of a delay still shows nothing; the first character appears at exactly
    // one delay.
    fake.now += c.delay - 1;
    EXPECT_EQ(m.TextSample(), "");
    fake.now += 1;
    EXPECT_EQ(m.TextSample(), "字");
    // Four delays in all give four characters, and long after the end the full string stays.
    fake.now += 3 * c.delay;
    EXPECT_EQ(m.TextSample(), "字符串测");
    fake.now += 10 * c.delay;
    EXPECT_EQ(m.TextSample(), "字符串测试");
  }
}

TEST_F(ConfigModelTest, EnvironmentPageFromTheProcessorRecord) {
  namespace off = platform::processor_offsets;
  const auto put = [this](size_t offset, uint32_t v) {
    std::memcpy(fake_.processor.data() + offset, &v, sizeof v);
  };
  const float mhz = 2400.0f;
  // The clock is a float copied in as bytes and shown with two decimals; Type and Brand are not
  // written and show 0.
  std::memcpy(fake_.processor.data() + off::kClockMhz, &mhz, sizeof mhz);
  put(off::kFamily, 6);
  put(off::kModel, 10);
  put(off::kStepping, 3);
  put(off::kMmx, 1);
  put(off::kSse, 1);
  put(off::kSse2, 1);
  put(off::kTotalMemory, 0xFFFFFFFFu);  // a large memory, clamped by the record
  // Memory is shown in units of 1,024,000 bytes: 512,000,000 gives 500, and the clamped total of
  // 4,294,967,295 gives 4194.
  put(off::kAvailableMemory, 512000000u);
  // The explicit length keeps an embedded NUL in the string, and only the part before it is shown.
  fake_.osText = std::string("Debian \xD6\xD0\xCE\xC4\0garbage", 20);
  ConfigModel m(fake_);
  EXPECT_EQ(m.ProcessorText(), "[2400.00]MHz Type[0]  Family[6]  Model[10]  Stepping[3]  Brand[0]");
  EXPECT_EQ(m.MemoryText(), "内存总容量  [4194]MByte 可用内存量  [500]MByte");
  EXPECT_EQ(m.ExtensionsText(), "MMX[1]  SSE[1]  SSE2[1]  SSE3[0]  3DNow[0]  3DNowExt[0]");
  EXPECT_EQ(m.OsText(), "Debian 中文");
}

TEST_F(ConfigModelTest, UnknownWordsAreRefusedAndClosedWindowsTakeNoCommands) {
  ConfigModel m(fake_);
  // Refused lines: a blank line, an unknown verb, page 7 past the last, missing or non-numeric
  // arguments, a sound test without a number, an answer with nothing asked, and set-up commands
  // with no set-up open.
  for (const char* line :
       {"", "jump 3", "page 7", "page -1", "page x", "page", "press", "press launch",
        "press soundTest", "answer ok", "set mesSpeed", "perf auto", "perf close"})
    Refused(m, line);
  Ui(m, "press ok");
  EXPECT_TRUE(m.Closed());
  // A closed window refuses even a valid page change.
  Refused(m, "page 1");
}

}  // namespace
}  // namespace nivar::config
