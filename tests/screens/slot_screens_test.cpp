// The save and load screens driven by scripted clicks: pages, saving into empty and occupied
// slots, loading, deleting, the confirmation both ways, the buttons that lead elsewhere, damaged
// slots, and the save thumbnail a script fixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "screen_pictures.h"
#include "screens/save_load_screen.h"
#include "screens/screens.h"
#include "screens/slot_pages.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/window_messages.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

// Every flat and mask picture is written at this size, so a probe anywhere on the 208 x 576 back
// plane lands on a picture the test painted.
constexpr int kWidth = 208, kHeight = 576;

// kBase colours the save and load bases, kTitleBase only LOADT, and kOver every highlight picture,
// so any highlighted button reads as kOver.
constexpr uint32_t kBase = 0x101010, kTitleBase = 0x202020, kOver = 0x00FF00;
// The four panel looks and the new-data mark, laid out on the decoration sheet at the rectangles
// that SlotLayout names.
constexpr uint32_t kFilled = 0xC00000, kFilledOver = 0xC0C000, kEmpty = 0x0000C0,
                   kEmptyOver = 0x00C0C0, kMark = 0xFF00FF;
constexpr uint32_t kCheck = 0x303030, kCheckOver = 0x404040;
// kSnapshot is what ColourAt reads from plane 2 after SetUp's Fill(0x99, 0x66, 0x33); kFixedThumb
// fills the "thumb" picture, whose blue byte 0x33 is the first one saved.
constexpr uint32_t kSnapshot = 0x336699, kFixedThumb = 0x996633;

// The cursor sits right of the 200-wide panels and below kYes and kNo (y 500 to 540), so no mask
// code lies under it and the base colour shows there.
constexpr GamePoint kRest{204, 570};  // on no button

// The buttons along the top, 12 x 12 each.
Area TopButton(int i) {
  // Button i starts at x = 12 * i. Code 75 is i = 6 at x 72 and code 130 is i = 7 at x 84, the
  // same rectangles as SaveChkTip and SaveDelTip.
  return {12 * i, 0, 12, 12};
}
constexpr int kTopCodes[] = {5, 10, 15, 20, 25, 30, 75, 130, 135, 140, 145, 150, 160};
// Returns the button that holds the code, or an empty Area for a code not in kTopCodes.
Area ButtonOf(int code) {
  for (int i = 0; i < static_cast<int>(std::size(kTopCodes)); ++i)
    if (kTopCodes[i] == code) return TopButton(i);
  return {};
}
// The tabs form a second row at y 12, matching SavePagePointX/Y; ShownPage probes them at (12p+1,
// 13).
Area Tab(int page) {
  return {12 * page, 12, 12, 12};
}
// Panel i starts at y = 40 + 60 * i. Panel 5 spans 340 to 396, just above the spare codes at y
// 400, and each panel matches SaveBasePut of that index.
Area Panel(int i) {
  return {0, 40 + 60 * i, 200, 56};
}
// CHECKM paints these areas with code 50 for kYes and 100 for kNo.
constexpr Area kYes{0, 500, 40, 40}, kNo{100, 500, 40, 40};
// Slot codes past the six panels, which the game's masks leave unpainted.
constexpr Area kSpare65{0, 400, 100, 12}, kSpare70{100, 400, 100, 12};

// Joins the values with commas, so {0, 12, 24} gives "0,12,24".
std::string Values(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

// Builds the INI keys that SetUp appends to NIVAR.INI, each as name=values ending in CRLF.
std::string SlotLayout() {
  std::string ini;
  auto key = [&ini](const std::string& name, const std::string& values) {
    ini += name + "=" + values + "\r\n";
  };
  key("SavePagePointX", Values({0, 12, 24, 36, 48, 60, 72, 84, 96, 108}));
  key("SavePagePointY", Values({12, 12, 12, 12, 12, 12, 12, 12, 12, 12}));
  key("SavePageGraTip", Values({0, 0, 12, 12}));
  key("SaveChkTip", Values({72, 0, 84, 12}));
  key("SaveDelTip", Values({84, 0, 96, 12}));
  key("SaveBaseGra", Values({0, 0}));
  key("SaveBaseOvGra", Values({0, 60}));
  // The 200 x 56 size and the sources at y 0, 60, 120 and 180 match the four rectangles of the
  // decoration sheet in WriteSlotPictures.
  key("SaveBaseNoDataGra", Values({0, 120, 200, 56}));
  key("SaveBaseNoDataOvGra", Values({0, 180}));
  // Points at the 8 x 8 kMark square at (200, 0) on that sheet.
  key("SaveNewDataTip", Values({200, 0}));
  // Each of the six panels gets its placements offset by y = 40 + 60 * i, the same rows as
  // Panel(i). The mark rectangle runs from 190 to 198, so Marked's probe at x 194 falls inside it.
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i + 1);
    const int y = 40 + 60 * i;
    key("SaveBasePut" + n, Values({0, y}));
    key("SaveThumbPut" + n, Values({4, y + 4, 68, y + 40}));
    key("SaveDataPut" + n, Values({72, y + 4, 180, y + 20}));
    key("SaveDataNo" + n, Values({72, y + 22, 100, y + 38}));
    key("SaveDataDate" + n, Values({100, y + 22, 196, y + 38}));
    key("SaveDataCom" + n, Values({72, y + 40, 180, y + 54}));
    key("SaveNewDataMarkPut" + n, Values({190, y, 198, y + 8}));
  }
  for (const char* font : {"SaveDataNoFont", "SaveDataPutFont", "SaveDataComFont", "SaveDataDate"})
    key(font, "0");
  // The confirmation's placements sit between the spare codes (y 400 to 412) and the kYes/kNo
  // buttons at y 500.
  key("SaveCheckBasePut", Values({0, 420}));
  key("SaveCheckThumbPut", Values({4, 424, 68, 460}));
  key("SaveCheckDataPut", Values({72, 424, 180, 440}));
  key("SaveCheckDataNo", Values({72, 442, 100, 458}));
  key("SaveCheckDataDate", Values({100, 442, 196, 458}));
  key("SaveCheckDataCom", Values({72, 460, 180, 474}));
  key("SaveCheckSaveState", Values({150, 480, 20, 10, 0, 0}));
  key("SaveCheckLoadState", Values({150, 480, 20, 10, 0, 60}));
  key("SaveCheckDelState", Values({150, 480, 20, 10, 0, 120}));
  return ini;
}

// Every slot mask gets one shared layout. It holds the 13 top buttons, tabs 80 to 125 in steps of
// 5, panels 35 to 60 in steps of 5, and the spare codes 65 and 70.
void WriteSlotPictures() {
  std::vector<Button> buttons;
  for (int i = 0; i < static_cast<int>(std::size(kTopCodes)); ++i)
    buttons.push_back({TopButton(i), static_cast<uint8_t>(kTopCodes[i])});
  // Tab p carries code 80 + 5p, so tab 9 carries 125.
  for (int p = 0; p < 10; ++p) buttons.push_back({Tab(p), static_cast<uint8_t>(80 + 5 * p)});
  // Panel i carries 35 + 5i, so panel 5 carries 60; 65 and 70 continue the run as a seventh and
  // eighth slot code.
  for (int i = 0; i < 6; ++i) buttons.push_back({Panel(i), static_cast<uint8_t>(35 + 5 * i)});
  buttons.push_back({kSpare65, 65});
  buttons.push_back({kSpare70, 70});
  for (const char* mask : {"SAVEM", "SAVEMN", "LOADM", "LOADTM"})
    WriteMaskPicture(mask, kWidth, kHeight, buttons);
  for (const char* base : {"SAVE", "SAVEN", "LOAD"}) WriteFlatPicture(base, kWidth, kHeight, kBase);
  WriteFlatPicture("LOADT", kWidth, kHeight, kTitleBase);
  for (const char* over : {"SAVEC", "LOADC", "LOADTC"})
    WriteFlatPicture(over, kWidth, kHeight, kOver);
  // One sheet serves the save, load and confirmation decorations; its rectangles are the ones
  // SlotLayout's SaveBase*Gra and SaveNewDataTip keys point at.
  const std::vector<Painted> sheet = {{{0, 0, 200, 56}, kFilled},
                                      {{0, 60, 200, 56}, kFilledOver},
                                      {{0, 120, 200, 56}, kEmpty},
                                      {{0, 180, 200, 56}, kEmptyOver},
                                      {{200, 0, 8, 8}, kMark}};
  for (const char* decorations : {"SAVEP", "LOADP", "CHECKP"})
    WriteFlatPicture(decorations, kWidth, 240, 0, sheet);
  WriteFlatPicture("CHECK", kWidth, kHeight, kCheck);
  WriteFlatPicture("CHECKC", kWidth, kHeight, kCheckOver);
  // The confirmation's base and highlight fill the whole plane, so seeing kCheck at kRest means
  // the question is showing.
  WriteMaskPicture("CHECKM", kWidth, kHeight, {{kYes, 50}, {kNo, 100}});
  WriteFlatPicture("thumb", 128, 72, kFixedThumb);
}

// Every window message the screens send, with its wParam, in order. The quit-menu tests read it.
std::vector<std::pair<uint32_t, intptr_t>> g_messages;
int32_t g_quitMenuAnswer = 0;

intptr_t RecordMessage(uint32_t message, intptr_t wParam, intptr_t) {
  g_messages.push_back({message, wParam});
  // For message 1037 with a non-null wParam, the int that wParam points to receives
  // g_quitMenuAnswer. Pressing code 5 sends this message, and the button-table cases choose the
  // result through it. Every message returns 1.
  if (message == 1037 && wParam != 0) *reinterpret_cast<int32_t*>(wParam) = g_quitMenuAnswer;
  return 1;
}

class SlotScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // The slot layout is appended to the INI that the base fixture already wrote, so its keys come
    // after the existing ones.
    const std::string ini = env_->path() + "/NIVAR.INI";
    WriteFile(ini, ReadFile(ini) + SlotLayout());
    // The documents folder is set before StartSaves and PrepareSaveFolders run. TearDown unsets it
    // again.
    setenv("XDG_DOCUMENTS_DIR", (env_->path() + "/docs").c_str(), 1);
    save::StartSaves();
    save::PrepareSaveFolders();
    // Each test starts with no slot marked and with confirmation on; the tests switch either one
    // where they need to.
    save::Saves().global->lastSavedSlot = -1;
    save::Saves().global->confirmSlotActions = 1;
    save::SetFixedThumbnail(false);
    WriteSlotPictures();
    WriteSystemSounds();
    // The fill is blue 0x99, green 0x66, red 0x33, so ColourAt reads 0x336699. A thumbnail taken
    // from this plane stores 0x99 first and 0x33 third.
    Fill(graphics::PlaneByNumber(2), 0x99, 0x66, 0x33);
    g_messages.clear();
    g_quitMenuAnswer = 0;
    script::SetWindowMessageHandler(&RecordMessage);
    // Starts at rest so that no button shows highlighted when a screen first draws.
    MoveCursor(kRest);
    // Creates the integer register _score only when RegisterType reports it unknown (negative). A
    // failed create stops SetUp.
    if (script::RegisterType("_score") < 0) {
      ASSERT_TRUE(script::CreateRegister("_score", script::kRegInt));
    }
  }

  void TearDown() override {
    unsetenv("XDG_DOCUMENTS_DIR");
    ScreensTest::TearDown();
  }

  // Plane 0 is where the screens draw, and every colour probe reads it.
  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // The texts of the error boxes shown so far.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }
  // Plane 2, filled in SetUp, is passed to SaveScreen as the picture a save's thumbnail is scaled
  // from.
  static const graphics::Plane& Snapshot() { return graphics::PlaneByNumber(2); }

  // A click on the area's centre, released a moment later with the cursor back at rest.
  void Press(const Area& a) {
    // Each Press queues two timeline steps 30 apart: the click on the centre, then the release
    // with the cursor sent back to kRest, so later probes at rest see no hover.
    timeline_.After(30, [a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    timeline_.After(30, [] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  // The screen returns on taking it, before a release could come.
  void RightClick() {
    // Only the press is queued; there is no release step.
    timeline_.After(30, [] { PressRight(kRest); });
  }
  // The check runs as a timeline step, in order with the queued presses, while the screen is still
  // running.
  void Then(std::function<void()> check) { timeline_.After(30, std::move(check)); }

  // The page whose tab shows highlighted (the cursor at rest); -1 when none or several do.
  static int ShownPage() {
    // A tab reads kOver at (12p+1, 13) when highlighted. One such tab gives its page, and a second
    // match returns -1 at once.
    int shown = -1;
    for (int p = 0; p < 10; ++p) {
      if (ColourAt(Back(), 12 * p + 1, 13) != kOver) continue;
      if (shown != -1) return -1;
      shown = p;
    }
    return shown;
  }
  // Probes one pixel inside the panel's top-left corner, left of the thumbnail rectangle that
  // starts at x 4.
  static uint32_t PanelColour(int i) { return ColourAt(Back(), 1, 41 + 60 * i); }
  static bool Marked(int i) { return ColourAt(Back(), 194, 42 + 60 * i) == kMark; }

  // The live game with a score, taken as the save point and written into `slot`.
  static void SaveGame(int slot, int32_t score) {
    // Sets _score, takes the live game as the save point, and requires WriteSlotSave to report 1
    // for `slot`.
    ASSERT_TRUE(script::InsertRegister("_score", score));
    save::TakeSavePoint();
    ASSERT_EQ(save::WriteSlotSave(slot), 1);
  }
  static bool SlotExists(int slot) { return FileExists(save::SlotSavePath(slot)); }
};

TEST_F(SlotScreensTest, OpensOnThePageOfTheLastSaveWithItsMark) {
  // With six slots a page, slots 12 and 13 are panels 0 and 1 of page 2, and slot 14 is panel 2
  // and stays empty.
  SaveGame(13, 1);
  SaveGame(12, 1);
  // The mark is set after both writes, so the screen must open on page 13 / 6 = 2 and mark only
  // panel 1.
  save::Saves().global->lastSavedSlot = 13;
  Then([] {
    EXPECT_EQ(ShownPage(), 2);
    EXPECT_EQ(PanelColour(0), kFilled) << "slot 12";
    EXPECT_EQ(PanelColour(1), kFilled) << "slot 13";
    EXPECT_EQ(PanelColour(2), kEmpty) << "slot 14";
    EXPECT_FALSE(Marked(0));
    EXPECT_TRUE(Marked(1));
  });
  RightClick();
  EXPECT_EQ(screens::LoadScreen(1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SlotScreensTest, PagesChangeByTabsAndButtonsWithinTheTen) {
  std::vector<int> pages;
  auto note = [&pages] { pages.push_back(ShownPage()); };
  Then(note);
  Press(ButtonOf(150));  // nothing before the first page
  Then(note);
  Press(ButtonOf(160));
  Then(note);
  Press(Tab(9));
  Then(note);
  Press(ButtonOf(160));  // nothing after the last page
  Then(note);
  // SoundCalls clears the record, so the next check sees only the sounds of the tab press.
  Then([this] { SoundCalls(); });
  Press(Tab(9));  // the tab shown is no button: no sound, no change
  Then([this, note] {
    note();
    EXPECT_EQ(SoundCalls(), std::vector<std::string>{});
  });
  Press(ButtonOf(150));
  Then(note);
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());
  // The seven notes are: the opening page 0; 150 on page 0 changes nothing; 160 gives 1; tab 9
  // gives 9; 160 on page 9 changes nothing; the shown tab changes nothing; 150 gives 8.
  EXPECT_EQ(pages, (std::vector<int>{0, 0, 1, 9, 9, 9, 8}));
}

TEST_F(SlotScreensTest, SavingAsksFirstAndTheAnswerDecides) {
  ASSERT_TRUE(script::InsertRegister("_score", 5));
  save::TakeSavePoint();
  // Panel 2 on page 0 is slot 2. With confirmation on, the press shows the question instead of
  // writing.
  Press(Panel(2));
  Then([this] {
    EXPECT_EQ(ColourAt(Back(), kRest.x, kRest.y), kCheck) << "the confirmation is shown";
    // Clears the sound record so the check after kNo sees only the dialog's sounds.
    SoundCalls();
  });
  Press(kNo);
  Then([this] {
    EXPECT_FALSE(SlotExists(2));
    EXPECT_EQ(PanelColour(2), kEmpty);
    // The dialog's sounds play on the voice channel.
    const std::vector<std::string> calls = SoundCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play 6 0 0"), calls.end())
        << ::testing::PrintToString(calls);
  });
  Press(Panel(2));
  Press(kYes);
  Then([] {
    EXPECT_TRUE(SlotExists(2));
    EXPECT_EQ(screens::LastSavedSlot(), 2);
    EXPECT_EQ(PanelColour(2), kFilled);
    EXPECT_TRUE(Marked(2));
  });
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());

  save::SlotSummary summary;
  // The summary is read back from the written file, and its thumbnail must be exactly
  // kThumbnailSize bytes.
  ASSERT_TRUE(save::ReadSlotSummary(2, &summary));
  ASSERT_EQ(summary.thumbnail.size(), save::kThumbnailSize);
  EXPECT_EQ(summary.thumbnail[0], 0x99) << "the scaled snapshot, blue first";
  EXPECT_EQ(summary.thumbnail[2], 0x33);
  EXPECT_EQ(Errors(), std::vector<std::string>{});

  // The global save carries the new mark too.
  save::Saves().global->lastSavedSlot = -1;
  ASSERT_EQ(save::ReadGlobalSave(), 1);
  EXPECT_EQ(screens::LastSavedSlot(), 2);
}

TEST_F(SlotScreensTest, TheTogglesShowTheirState) {
  std::vector<uint32_t> shown;
  auto note = [&shown] {
    // (73, 1) lies in button 75's rectangle (72 to 84) and (85, 1) in button 130's (84 to 96).
    // kOver means the toggle is on.
    shown.push_back(ColourAt(Back(), 73, 1));  // asking
    shown.push_back(ColourAt(Back(), 85, 1));  // delete mode
  };
  Then(note);
  Press(ButtonOf(75));
  Press(ButtonOf(130));
  Then(note);
  Press(ButtonOf(75));
  Press(ButtonOf(130));
  Then(note);
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  // Asking starts on and delete mode off; one press of each swaps both, and a second press
  // restores them.
  EXPECT_EQ(shown, (std::vector<uint32_t>{kOver, kBase, kBase, kOver, kOver, kBase}));
}

TEST_F(SlotScreensTest, TheSpareSlotCodesNeverReachPastTheLastPage) {
  // Without confirmation each slot press writes at once, so no kYes step is needed.
  save::Saves().global->confirmSlotActions = 0;
  // On page 0 code 65 is the seventh slot, slot 6. On page 9 (slots 54 to 59), 65 and 70 would be
  // slots 60 and 61, and neither file may appear.
  Press(kSpare65);  // page 0: the next page's first slot
  Press(Tab(9));
  Press(kSpare65);
  Press(kSpare70);
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  EXPECT_TRUE(SlotExists(6));
  EXPECT_FALSE(SlotExists(60));
  EXPECT_FALSE(SlotExists(61));
}

TEST_F(SlotScreensTest, AFailedSaveLeavesTheMarkWhereItWas) {
  save::Saves().global->confirmSlotActions = 0;
  save::Saves().global->lastSavedSlot = 1;
  // A folder where the slot's file goes: the write cannot replace it.
  std::filesystem::create_directories(save::SlotSavePath(3));
  Press(Panel(3));
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  EXPECT_EQ(screens::LastSavedSlot(), 1);
  // The failed write leaves exactly one error box, and the mark keeps its old value of 1.
  EXPECT_EQ(Errors().size(), 1u) << "the write reported its failure";
}

TEST_F(SlotScreensTest, ALoadThatFailsKeepsTheScreenAndTheGame) {
  SaveGame(2, 41);
  ASSERT_TRUE(script::InsertRegister("_score", 99));
  // Slot 2 holds score 41 while the live game holds 99, so a successful load would show in _score.
  Press(Panel(2));
  // The file goes while the question is open.
  Then([] { std::filesystem::remove(save::SlotSavePath(2)); });
  Press(kYes);
  RightClick();
  EXPECT_EQ(screens::LoadScreen(1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());
  // The failed load leaves the screen open for the right click, and the live 99 survives.
  EXPECT_EQ(script::IntRead("_score"), 99);
}

TEST_F(SlotScreensTest, AnOccupiedSlotIsOverwrittenWithoutAQuestionWhenAskingIsOff) {
  SaveGame(1, 7);
  // Asking is turned off before the new save point is taken, so the press on occupied slot 1
  // writes without a question.
  Press(ButtonOf(75));  // asking off
  ASSERT_TRUE(script::InsertRegister("_score", 8));
  save::TakeSavePoint();
  Press(Panel(1));
  Then([] {
    EXPECT_NE(ColourAt(Back(), kRest.x, kRest.y), kCheck);
    EXPECT_FALSE(screens::ConfirmSlotActions());
  });
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());

  auto a = std::make_unique<save::GameStateBlock>();
  auto b = std::make_unique<save::GameStateBlock>();
  // Both blocks are read from slot 1, and the _score register found in the first block's local
  // ints must hold the new 8 rather than 7.
  ASSERT_EQ(save::ReadSlotSave(1, a.get(), b.get()), 1);
  const int slot = script::RegisterFind(a->script.localInt, "_score");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(a->script.localInt.slots[slot].values[0], 8);
}

TEST_F(SlotScreensTest, LoadingReplacesTheGameAndReturns254) {
  SaveGame(8, 41);
  // Marking slot 8 opens the load screen on page 8 / 6 = 1, where panel 2 is slot 6 + 2 = 8.
  save::Saves().global->lastSavedSlot = 8;
  ASSERT_TRUE(script::InsertRegister("_score", 99));
  Press(Panel(2));
  Press(kYes);
  // A successful load ends the screen with kStateReplaced at once, so no right click is queued and
  // _score becomes the saved 41.
  EXPECT_EQ(screens::LoadScreen(1), screens::kStateReplaced);
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(script::IntRead("_score"), 41);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SlotScreensTest, DamagedAndEmptySlotsShowAsEmptyAndDoNothing) {
  SaveGame(0, 3);
  // A file that is not a save reads as empty, like slot 5, which has no file; neither press brings
  // up the question.
  WriteFile(save::SlotSavePath(4), "not a save at all");
  Then([] {
    EXPECT_EQ(PanelColour(0), kFilled);
    EXPECT_EQ(PanelColour(4), kEmpty);
    EXPECT_EQ(PanelColour(5), kEmpty);
  });
  Press(Panel(4));
  Then([] { EXPECT_NE(ColourAt(Back(), kRest.x, kRest.y), kCheck) << "no confirmation"; });
  Press(Panel(5));
  Then([] { EXPECT_NE(ColourAt(Back(), kRest.x, kRest.y), kCheck) << "no confirmation"; });
  RightClick();
  EXPECT_EQ(screens::LoadScreen(1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SlotScreensTest, DeleteModeAlwaysAsksAndEmptiesTheSlot) {
  SaveGame(0, 3);
  SaveGame(1, 3);
  // Asking is off, yet each delete still asks first. kNo keeps slot 0; kYes removes it and its
  // panel turns empty.
  Press(ButtonOf(75));  // asking off: deleting still asks
  Press(ButtonOf(130));
  Press(Panel(0));
  Press(kNo);
  Then([] {
    EXPECT_TRUE(SlotExists(0));
    EXPECT_EQ(PanelColour(0), kFilled);
  });
  Press(Panel(0));
  Press(kYes);
  Then([] {
    EXPECT_FALSE(SlotExists(0));
    EXPECT_EQ(PanelColour(0), kEmpty);
  });
  Press(Panel(0));  // empty now: no question
  Then([] { EXPECT_NE(ColourAt(Back(), kRest.x, kRest.y), kCheck); });
  // Delete mode is still on after the first delete, so slot 1 is removed too and is checked once
  // the screen returns.
  Press(Panel(1));  // the mode stays on
  Press(kYes);
  RightClick();
  EXPECT_EQ(screens::LoadScreen(1), screens::kResume);
  EXPECT_TRUE(timeline_.Done());
  EXPECT_FALSE(SlotExists(1));
}

// One button case: whether the save or the load screen runs, the top-button code pressed, and the
// result expected.
struct ButtonCase {
  const char* name;
  bool saving;
  int code;
  int32_t result;
};

// Gives each case its name in gtest output.
void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.name;
}

class SlotScreenButtons : public SlotScreensTest,
                          public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SlotScreenButtons, LeadWhereTheTableSays) {
  const ButtonCase& c = GetParam();
  // Every case, including the quit-menu one, runs with this minimal 00Init.dat present.
  env_->AddScript("00Init.dat", Lines({"$INIT", "%"}));
  // Message 1037 answers kQuitMenuTitle, which is what the quit-menu case expects to end in
  // kStateReplaced.
  g_quitMenuAnswer = screens::kQuitMenuTitle;
  Press(ButtonOf(c.code));
  // A button that leads nowhere leaves the screen to the right click.
  RightClick();
  const int32_t result = c.saving ? screens::SaveScreen(Snapshot(), 1) : screens::LoadScreen(1);
  EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SlotScreenButtons,
    ::testing::Values(ButtonCase{"option", true, 10, 2}, ButtonCase{"option_too", false, 145, 2},
                      ButtonCase{"config", true, 15, screens::kConfig},
                      ButtonCase{"config_too", false, 140, screens::kConfig},
                      ButtonCase{"load_to_save", false, 20, screens::kSave},
                      ButtonCase{"save_has_no_save_button", true, 20, screens::kResume},
                      ButtonCase{"save_to_load", true, 25, screens::kLoad},
                      ButtonCase{"load_has_no_load_button", false, 25, screens::kResume},
                      ButtonCase{"back", true, 30, screens::kResume},
                      ButtonCase{"quit_menu_to_title", false, 5, screens::kStateReplaced}),
    [](const ::testing::TestParamInfo<ButtonCase>& param) { return param.param.name; });

TEST_F(SlotScreensTest, QuitMenuBackToTheScreenAndCloseRequestStay) {
  // Answer 0 sends the quit menu back to the screen. Code 135 then only posts the close message,
  // and the right click ends the screen.
  g_quitMenuAnswer = 0;
  Press(ButtonOf(5));
  Press(ButtonOf(135));
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  // Exactly two messages: 1037 from code 5, then kMsgClose from 135.
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].first, 1037u);
  EXPECT_EQ(g_messages[1].first, script::kMsgClose);
}

TEST_F(SlotScreensTest, TheQuitFlagEndsTheScreenAndTheConfirmation) {
  // The quit flag first ends a screen that has no question open.
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kQuit);
  script::State().quit.store(false);
  // The second time the flag is raised while the question on slot 0 is showing: the question
  // answers no, so no file is written.
  Press(Panel(0));
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kQuit);
  EXPECT_FALSE(SlotExists(0)) << "the confirmation answered no";
}

TEST_F(SlotScreensTest, TitlePicturesForTheLoadScreenOpenedFromTheTitle) {
  uint32_t base = 0;
  // (204, 300) lies on no button, so it shows the bare base; LoadScreen(0) must draw LOADT's
  // kTitleBase there.
  Then([&base] { base = ColourAt(Back(), 204, 300); });
  RightClick();
  EXPECT_EQ(screens::LoadScreen(0), screens::kResume);
  EXPECT_EQ(base, kTitleBase);
}

TEST_F(SlotScreensTest, RegisteredWithTheDispatcher) {
  screens::StartScreens();
  // Code 20 leads from the load screen to the save screen, and 30 leaves the save screen. The
  // dispatcher reports 1 and records kSave as the right-click screen.
  Press(ButtonOf(20));  // load screen to the save screen
  Press(ButtonOf(30));
  EXPECT_EQ(screens::RunSystemScreen(screens::kLoad, 0, 1, 0), 1);
  EXPECT_EQ(save::Global().rightClickScreen, screens::kSave);
}

TEST_F(SlotScreensTest, AThumbnailFixedByAScriptIsSavedInsteadOfTheScreen) {
  // Command 49 with 1 and a picture name fixes the thumbnail; no error box may follow.
  Run({"49(1,\"thumb\")"});
  ASSERT_EQ(Errors(), std::vector<std::string>{});
  Press(ButtonOf(75));  // asking off
  Press(Panel(0));
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  save::SlotSummary fixed;
  ASSERT_TRUE(save::ReadSlotSummary(0, &fixed));
  // The fixed picture is 0x996633, so its blue byte 0x33 comes first instead of the snapshot's
  // 0x99.
  EXPECT_EQ(fixed.thumbnail[0], 0x33) << "the fixed picture, blue first";

  // 49(0) releases the fixed picture, and the next save takes its thumbnail from the snapshot
  // again. Asking is still off from the button press above.
  Run({"49(0)"});
  Press(Panel(1));
  RightClick();
  EXPECT_EQ(screens::SaveScreen(Snapshot(), 1), screens::kResume);
  save::SlotSummary captured;
  ASSERT_TRUE(save::ReadSlotSummary(1, &captured));
  EXPECT_EQ(captured.thumbnail[0], 0x99) << "the snapshot again";
}

TEST(SlotTexts, NumberAndTimeAsThePanelsShowThem) {
  // Slot numbers show one-based with two digits: 0 gives "01" and 59 gives "60".
  EXPECT_EQ(screens::SlotNumberText(0), "01");
  EXPECT_EQ(screens::SlotNumberText(59), "60");
  save::SaveTime t{};
  t.year = 2024;
  t.month = 3;
  t.day = 5;
  t.hour = 7;
  t.minute = 9;
  // Date fields are zero-padded and joined by slashes, with the hour and minute separated by the
  // two bytes shown in the string.
  EXPECT_EQ(screens::SaveTimeText(t),
            "2024/03/05 07\xA3\xBA"
            "09");
}

}  // namespace
}  // namespace nivar::testing
