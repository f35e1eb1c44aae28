// The history screen over lines recorded in the history table: paging and scrolling at both ends,
// the scroll bar, voice replay, rows read again from their script files, and a file that is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "platform/key_codes.h"
#include "screen_pictures.h"
#include "screens/history_screen.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

constexpr int kWidth = 208, kHeight = 576;
// Each parts colour is distinct, so a pixel read on screen tells whether the name plate or the
// voice button was drawn.
constexpr uint32_t kPlate = 0xAA0000, kVoiceButton = 0x0000AA, kThumb = 0xFF00FF;
constexpr int kTrackTop = 40, kStep = 10;  // a track of 90 with a thumb of 20 over 7 steps
// This spot lies on no button of the mask.
constexpr GamePoint kRest{204, 570};
// The voice buttons of rows 1 to 4, 100 pixels apart, as HistorySndBtn1 to 4 place them.
constexpr Area kVoiceArea[4] = {
    {100, 20, 12, 12}, {100, 120, 12, 12}, {100, 220, 12, 12}, {100, 320, 12, 12}};
// The four scroll buttons sit side by side along the top, the track lies under them, and close is
// at the top-left corner.
constexpr Area kUpThree{150, 0, 12, 12}, kDownThree{162, 0, 12, 12}, kUpOne{174, 0, 12, 12},
    kDownOne{186, 0, 12, 12}, kTrack{190, 40, 8, 90}, kClose{0, 0, 12, 12};

std::string HistoryLayout() {
  std::string ini;
  for (int r = 0; r < 4; ++r) {
    const std::string n = std::to_string(r + 1);
    const std::string y = std::to_string(20 + 100 * r), y12 = std::to_string(32 + 100 * r);
    // Rectangles are written as left, top, right, bottom, so HistorySndBtn1=100,20,112,32 is
    // kVoiceArea[0], 12 x 12.
    ini += "HistoryMesWnd" + n + "=20," + std::to_string(40 + 100 * r) + ",180," +
           std::to_string(120 + 100 * r) + "\r\n";
    ini += "HistoryNameWnd" + n + "=20," + y + ",80," + y12 + "\r\n";
    ini += "HistoryMesNameChar" + n + "=120," + y + ",180," + y12 + "\r\n";
    ini += "HistorySndBtn" + n + "=100," + y + ",112," + y12 + "\r\n";
  }
  ini +=
      "HistoryNameTip=0,0,60,12\r\n"
      "HistorySndBtnSrc=0,20,12,32\r\n"
      "HistorySndBtnOverSrc=20,20,32,32\r\n"
      "HistoryScrollBarState=190,40,198,130\r\n"
      "HistoryScrollTip=0,40,8,60\r\n";
  return ini;
}

void WriteHistoryPictures() {
  WriteFlatPicture("HISTMAIN", kWidth, kHeight, 0x101010);
  WriteFlatPicture("HISTMAINC", kWidth, kHeight, 0x00FF00);
  // The parts picture is 100 tall, with the plate at (0, 0), the voice button at (0, 20), its over
  // form at (20, 20) and the thumb at (0, 40).
  WriteFlatPicture("HISTMAINP", kWidth, 100, 0,
                   {{{0, 0, 60, 12}, kPlate},
                    {{0, 20, 12, 12}, kVoiceButton},
                    {{20, 20, 12, 12}, 0x00AAAA},
                    {{0, 40, 8, 20}, kThumb}});
  // Mask values are up three 50, down three 60, up one 70, down one 80, track 90 and close 100,
  // with the voice buttons at 10 to 40.
  std::vector<Button> buttons = {{kUpThree, 50}, {kDownThree, 60}, {kUpOne, 70},
                                 {kDownOne, 80}, {kTrack, 90},     {kClose, 100}};
  for (int r = 0; r < 4; ++r)
    buttons.push_back({kVoiceArea[r], static_cast<uint8_t>(10 * (r + 1))});
  WriteMaskPicture("HISTMAINM", kWidth, kHeight, buttons);
}

class HistoryScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string ini = env_->path() + "/NIVAR.INI";
    // The layout is appended to the game's NIVAR.INI in the test's directory.
    WriteFile(ini, ReadFile(ini) + HistoryLayout());
    WriteHistoryPictures();
    WriteSystemSounds();
    // The screen opens only while this switch is on.
    script::State().game.switches.mesHistoryFlg = 1;
    MoveCursor(kRest);
  }

  // Writes `name` from `lines` and records each line's start in the history table.
  void Record(const std::string& name, const std::vector<std::string>& lines) {
    std::string body;
    for (const std::string& line : lines) {
      // Each entry holds the byte offset of its line; for {"#A", "\"x\""} the offsets are 0 and 4,
      // since each line adds a CRLF.
      Add(name, static_cast<int32_t>(body.size()));
      body += line + "\r\n";
    }
    env_->AddScript(name, body);
  }
  static void Add(const std::string& name, int32_t position) {
    script::HistoryTable& h = script::State().game.history;
    script::HistoryEntry& e = h.entries[h.count++];
    e.position = position;
    // The name is zero-filled and then copied, cut at the buffer's size.
    std::memset(e.fileName, 0, sizeof e.fileName);
    std::memcpy(e.fileName, name.data(), std::min(name.size(), sizeof e.fileName));
  }

  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // The texts of the error boxes shown so far.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  // The first line shown, from where the thumb is drawn (the cursor at rest); -1 without one.
  static int ShownTop() {
    for (int y = kTrackTop; y < kTrack.y + kTrack.h; ++y)
      if (ColourAt(Back(), 191, y) == kThumb) return (y - kTrackTop) / kStep;
    return -1;
  }

  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  void Press(const Area& a) {
    Then([a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  void Key(int code) {
    // 0x80 holds the key down for one step, and the next step releases it.
    Then([code] { StoreShared(Input().keyState[code], uint8_t{0x80}); });
    Then([code] { StoreShared(Input().keyState[code], uint8_t{0}); });
  }
  void NoteTop(std::vector<int>* tops) {
    Then([tops] { tops->push_back(ShownTop()); });
  }
  void Close() {
    // A right press at rest closes the screen, and HistoryScreen then returns 1.
    Then([] { PressRight(kRest); });
  }
};

TEST_F(HistoryScreenTest, EmptyOrSwitchedOffClosesAtOnce) {
  // With nothing recorded the screen closes at once; with the switch off it also closes, even with
  // a line recorded, and plays no sound.
  EXPECT_EQ(screens::HistoryScreen(), 1);
  Record("h1.dat", {"\"one\""});
  script::State().game.switches.mesHistoryFlg = 0;
  EXPECT_EQ(screens::HistoryScreen(), 1);
  EXPECT_EQ(SoundCalls(), std::vector<std::string>{});
}

TEST_F(HistoryScreenTest, PagesAndScrollsWithinBothEnds) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back("\"line " + std::to_string(i) + "\"");
  Record("h1.dat", lines);
  std::vector<int> tops;
  NoteTop(&tops);  // the newest three
  Press(kDownOne);
  NoteTop(&tops);
  Key(platform::keys::kHome);
  NoteTop(&tops);
  Press(kUpOne);
  NoteTop(&tops);
  Key(platform::keys::kPageDown);
  NoteTop(&tops);
  Then([] { WheelStep(-1); });
  NoteTop(&tops);
  Then([] { WheelStep(1); });
  NoteTop(&tops);
  Press(kDownThree);
  NoteTop(&tops);
  Press(kUpThree);
  NoteTop(&tops);
  Key(platform::keys::kDown);
  NoteTop(&tops);
  Key(platform::keys::kEnd);
  NoteTop(&tops);
  Key(platform::keys::kPageUp);
  NoteTop(&tops);
  Close();
  EXPECT_EQ(screens::HistoryScreen(), 1);
  // Ten lines with three shown put the top in 0 to 7. Trace: down one stays at 7, Home gives 0, up
  // one stays at 0, PageDown 3, wheel -1 4, wheel +1 3, down three 6, up three 3, the Down key 4,
  // End 7, PageUp 4.
  EXPECT_EQ(tops, (std::vector<int>{7, 7, 0, 0, 3, 4, 3, 6, 3, 4, 7, 4}));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(HistoryScreenTest, AHeldButtonRepeatsAfterAPause) {
  std::vector<std::string> lines(10, "\"a line\"");
  Record("h1.dat", lines);
  std::vector<int> tops;
  // Home comes first, leaving room to scroll down.
  Key(platform::keys::kHome);
  // The press alone scrolls one line at once, and the button stays held.
  Then([] { ClickAt({kDownOne.x + 6, kDownOne.y + 6}); });
  // One step at once, then nothing until 300 ms have passed.
  Then([] { MoveCursor({kDownOne.x + 6, kDownOne.y + 6}); }, 100);
  NoteTop(&tops);
  // Waits 300 ms, after which the held button repeats up to the last top, 7.
  Then([] {}, 300);
  NoteTop(&tops);
  Then([] {
    ReleaseLeft();
    MoveCursor(kRest);
  });
  Close();
  EXPECT_EQ(screens::HistoryScreen(), 1);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(tops[0], 1);
  EXPECT_EQ(tops[1], 7) << "repeating once per pass, up to the end";
}

TEST_F(HistoryScreenTest, TheTrackPagesTowardThePointer) {
  std::vector<std::string> lines(10, "\"a line\"");
  Record("h1.dat", lines);
  std::vector<int> tops;
  Key(platform::keys::kHome);
  // The thumb covers y 40 to 59, so a press at 75 is below it.
  Then([] { ClickAt({194, 75}); });  // below the thumb at 40..60: toward 75
  // The button is held for 200 ms, so the track pages down more than once before release.
  Then([] { ReleaseLeft(); }, 200);
  Then([] { MoveCursor(kRest); });
  NoteTop(&tops);
  Close();
  EXPECT_EQ(screens::HistoryScreen(), 1);
  // The thumb's top stops within half a step of the pointer.
  EXPECT_EQ(tops, std::vector<int>{3});
}

TEST_F(HistoryScreenTest, NamesAndVoicesOfTheRowsAndTheirReplay) {
  WriteSystemSounds({"hv_0001"});
  Record("h1.dat", {"#Alice=hv_0001", "\"hello\"", "!Bob", "\"no voice\""});
  script::HistoryTable& h = script::State().game.history;
  // Entries 0 and 2 are the name statements; the text lines are not entries of their own.
  h.entries[1] = h.entries[2];
  // Two entries give two rows, so the third row shows the base picture; Bob's row has no voice
  // button.
  h.count = 2;
  std::vector<uint32_t> plates, buttons;
  Then([&plates, &buttons] {
    for (int r = 0; r < 3; ++r) {
      // Reads each row's plate and voice button at their top-left pixels, 100 pixels apart.
      plates.push_back(ColourAt(Back(), 21, 21 + 100 * r));
      buttons.push_back(ColourAt(Back(), 101, 21 + 100 * r));
    }
  });
  Then([this] { SoundCalls(); });
  Press(kVoiceArea[1]);  // Bob has no voice: nothing
  Press(kVoiceArea[3]);  // a fourth row's button, never shown: nothing
  std::vector<std::string> none, replay;
  Then([this, &none] { none = SoundCalls(); });
  // Alice's voice button stops any voice and then plays hv_0001.
  Press(kVoiceArea[0]);
  Then([this, &replay] { replay = VoiceEvents(); });
  Press(kClose);
  EXPECT_EQ(screens::HistoryScreen(), 1);
  EXPECT_EQ(plates, (std::vector<uint32_t>{kPlate, kPlate, 0x101010}));
  EXPECT_EQ(buttons[0], kVoiceButton);
  EXPECT_NE(buttons[1], kVoiceButton);
  EXPECT_EQ(none, std::vector<std::string>{});
  EXPECT_EQ(replay, (std::vector<std::string>{"stop", "play"}));
  EXPECT_EQ(VoiceEvents(), std::vector<std::string>{"stop"}) << "closing stops the voice";
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The pointer rests on a voice button when the click on the close button is latched: the click
// counts where it happened, as when the pointer jumps and clicks between two passes of the loop.
TEST_F(HistoryScreenTest, AClickCountsWhereItHappenedNotWhereThePointerIsNow) {
  WriteSystemSounds({"hv_0001"});
  Record("h1.dat", {"#Alice=hv_0001", "\"hello\""});
  script::State().game.history.count = 1;
  const Area v = kVoiceArea[0];
  Then([v] { MoveCursor({v.x + 6, v.y + 6}); });
  Then([this] { SoundCalls(); });
  Then([] { PressLeft({kClose.x + 6, kClose.y + 6}, 0); });
  Then([] { ReleaseLeft(); });
  Close();
  EXPECT_EQ(screens::HistoryScreen(), 1);
  EXPECT_EQ(VoiceEvents(), std::vector<std::string>{"stop"}) << "no replay before closing";
}

TEST_F(HistoryScreenTest, AMissingScriptFileLeavesItsRowsEmptyAndIsReportedOnce) {
  Record("h1.dat", {"#Alice=vo_0001a", "\"hello\""});
  script::State().game.history.count = 1;  // the name statement only
  // The entries are now Alice, gone.dat, h1.dat at 0, gone.dat and h1.dat at 0.
  Add("gone.dat", 0);
  Add("h1.dat", 0);
  Add("gone.dat", 0);
  Add("h1.dat", 0);
  std::vector<uint32_t> plates;
  // Home shows entries 0 to 2: Alice, the missing file's empty row, and Alice again.
  Key(platform::keys::kHome);
  Then([&plates] {
    for (int r = 0; r < 3; ++r) plates.push_back(ColourAt(Back(), 21, 21 + 100 * r));
  });
  // Paging to the end and back reads gone.dat's rows again, yet only one box is shown.
  Key(platform::keys::kEnd);
  Key(platform::keys::kHome);
  Close();
  EXPECT_EQ(screens::HistoryScreen(), 1);
  EXPECT_EQ(plates, (std::vector<uint32_t>{kPlate, 0x101010, kPlate}));
  EXPECT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
}

TEST_F(HistoryScreenTest, TheQuitFlagEndsIt) {
  Record("h1.dat", {"\"one\""});
  Then([] { script::State().quit.store(true); });
  // A quit flag set while the screen runs ends it with 0.
  EXPECT_EQ(screens::HistoryScreen(), 0);
}

struct RowCase {
  const char* name;
  std::string body;
  // position is the byte offset the row is read from; the remaining fields are the expected row.
  int64_t position;
  bool named;
  std::string speaker;
  std::string voice;
  std::string text;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

class HistoryRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(HistoryRows, ReadFromTheRecordedPosition) {
  const RowCase& c = GetParam();
  const auto* body = reinterpret_cast<const uint8_t*>(c.body.c_str());
  const screens::HistoryRow row = screens::ReadHistoryRow(body, c.body.size(), c.position);
  EXPECT_EQ(row.named, c.named);
  EXPECT_EQ(row.name, c.speaker);
  EXPECT_EQ(row.hasVoice, !c.voice.empty());
  EXPECT_EQ(row.voice, c.voice);
  EXPECT_EQ(row.text, c.text);
}

// Trace: "#Alice=v001,3" takes the voice up to the comma; a quoted voice loses its quotes; "!Bob"
// gives a name without a voice; "~a" before a quoted line gives text with no name; position 3
// skips "x\r\n"; positions past the end or below zero give an empty row.
INSTANTIATE_TEST_SUITE_P(
    Statements, HistoryRows,
    ::testing::Values(
        RowCase{"voiced_name", "#Alice=v001,3\r\n\"hello\"\r\n", 0, true, "Alice", "v001", "hello"},
        RowCase{"quoted_voice", "#Alice=\"v002\"\r\n\"hi\"\r\n", 0, true, "Alice", "v002", "hi"},
        RowCase{"name_without_voice", "!Bob\r\n'single'\r\n", 0, true, "Bob", "", "single"},
        RowCase{"history_mark", "~a\"marked\"\r\n", 0, false, "", "", "marked"},
        RowCase{"plain_line_later_in_the_file", "x\r\n\"plain\"\r\n", 3, false, "", "", "plain"},
        RowCase{"past_the_end", "\"short\"", 99, false, "", "", ""},
        RowCase{"negative", "\"short\"", -1, false, "", "", ""}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return param.param.name; });

}  // namespace
}  // namespace nivar::testing
