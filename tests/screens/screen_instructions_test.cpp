// The instructions that open the system screens, quick save and load, write the global save and
// restart the game: which screen each reaches, the holds they leave, what they copy and restore,
// and that only thread 0 may replace the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "save/game_block.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/registers.h"
#include "script_text.h"

namespace nivar::testing {
namespace {

using screens::ScriptScreen;

// One recorded opening of a script screen. Equality is defaulted so vectors of openings compare
// directly in EXPECT_EQ, and operator<< below prints them on failure.
struct Opened {
  ScriptScreen which;
  int32_t value;
  int32_t autoIntLayer;  // the first frame-tick hold while it ran
  bool operator==(const Opened&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Opened& o) {
  return os << "screen " << static_cast<int>(o.which) << " value " << o.value << " hold "
            << o.autoIntLayer;
}

class ScreenInstructionTest : public ScreensTest {
 protected:
  // The registers the test scripts use: _counter is captured into and restored from saves, @after
  // marks that a thread went on past an instruction, and @title is set by the title scripts.
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(script::CreateRegister("_counter", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("@after", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("@title", script::kRegInt));
  }
  // Every script screen is reset to an empty handler, so no registered lambda still holds this
  // fixture's `this` after it is destroyed.
  void TearDown() override {
    for (int i = 0; i < screens::kScriptScreenCount; ++i)
      screens::RegisterScriptScreen(static_cast<ScriptScreen>(i), {});
    ScreensTest::TearDown();
  }

  // Every script screen records its opening.
  void RegisterScriptFakes() {
    for (int i = 0; i < screens::kScriptScreenCount; ++i) {
      const auto which = static_cast<ScriptScreen>(i);
      // The hold is read while the fake runs, which is how tests see what an instruction set
      // before opening the screen.
      screens::RegisterScriptScreen(which, [this, which](int32_t value) {
        opened_.push_back({which, value, script::IntRead(":AutoIntLayer")});
        return 1;
      });
    }
  }

  // Runs `line` on thread `threadNo`, then a statement that marks that the thread went on.
  script::Executed RunThenMark(const std::string& line, int threadNo = 0) {
    // Zeroing @after before each run means a 1 afterwards shows this run reached the marker, not
    // an earlier one.
    script::InsertRegister("@after", 0);
    env_->AddScript("q.dat", Lines({line, "55(\"@after\",1)"}));
    return env_->Run(env_->Load(threadNo, "q.dat"));
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  // Points the documents folder at base/docs before starting the saves, so GlobalSavePath lands in
  // the test's temporary folder; the caller unsets the variable when done.
  static void UseSaveFolder(const std::string& base) {
    setenv("XDG_DOCUMENTS_DIR", (base + "/docs").c_str(), 1);
    save::StartSaves();
    save::PrepareSaveFolders();
  }

  // Tests capture _counter into save buffers, change it, then check which value a load put back.
  static void SetCounter(int32_t value) { script::InsertRegister("_counter", value); }
  static int32_t Counter() { return script::IntRead("_counter"); }

  std::vector<Opened> opened_;
};

TEST(ScreenInstructionTable, EveryNumberHasItsInstruction) {
  // Codes 31 to 39 except 37, plus 100, 101, 171 and 172; the loop adds 130 to 148.
  std::vector<int> numbers = {31, 32, 33, 34, 35, 36, 38, 39, 100, 101, 171, 172};
  for (int n = 130; n <= 148; ++n) numbers.push_back(n);
  for (const int n : numbers) {
    const script::InstructionDef* def = script::FindInstruction(n);
    ASSERT_NE(def, nullptr) << n;
  }
  EXPECT_EQ(script::DuplicateInstructions(), "");
}

// One code of instruction 147 with the fake screens it should reach and whether it stops the
// voice.
struct VisitCase {
  int32_t code;
  std::vector<int32_t> visits;  // the fake screens 7, 14 and 16 that ran
  bool voiceStopped;            // a visit silences the voice, except the history's
};
void PrintTo(const VisitCase& c, std::ostream* os) {
  *os << "code " << c.code;
}

class SystemScreenOpenTable : public ScreenInstructionTest,
                              public ::testing::WithParamInterface<VisitCase> {};

TEST_P(SystemScreenOpenTable, OpensTheScreenOfItsCode) {
  const VisitCase& c = GetParam();
  RegisterFakes({{7, {1}}, {14, {1}}, {16, {1}}});
  // This first call discards earlier sound calls, so the later one holds only this run's.
  SoundCalls();
  RunThenMark("147(" + std::to_string(c.code) + ")");
  EXPECT_EQ(visits_, c.visits);
  const std::vector<std::string> calls = SoundCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop 6"), c.voiceStopped ? 1 : 0);
  if (c.visits.empty() && !c.voiceStopped) {
    EXPECT_TRUE(calls.empty());
  }
  // @after is 1 in every case, including the rejected codes 0, 10 and -1, so 147 never ends the
  // thread.
  EXPECT_EQ(script::IntRead("@after"), 1);
}

// For example, code 1 visits screen 16 and stops the voice, 9 visits 7 without stopping it, 2 to 4
// stop the voice with no visit, and 5 does neither.
INSTANTIATE_TEST_SUITE_P(Codes, SystemScreenOpenTable,
                         ::testing::Values(VisitCase{1, {16}, true}, VisitCase{2, {}, true},
                                           VisitCase{3, {}, true}, VisitCase{4, {}, true},
                                           VisitCase{5, {}, false}, VisitCase{7, {14}, true},
                                           VisitCase{9, {7}, false}, VisitCase{0, {}, false},
                                           VisitCase{10, {}, false}, VisitCase{-1, {}, false}));

TEST_F(ScreenInstructionTest, SystemScreenOpenPresentsACoverAndMarksDictionaryEntries) {
  std::vector<std::vector<int32_t>> covers;
  save::Hooks().presentCover = [&](int32_t plane, int32_t type, int32_t value) {
    covers.push_back({plane, type, value});
  };
  RegisterScriptFakes();
  // 147(6, a, b, c) hands its three arguments to presentCover in order.
  RunThenMark("147(6,10,11,12)");
  EXPECT_EQ(covers, (std::vector<std::vector<int32_t>>{{10, 11, 12}}));
  // Cleared so no later run calls a lambda that refers to the local covers vector.
  save::Hooks().presentCover = nullptr;

  for (const char* line : {"147(8,0)", "147(8,241)", "147(8,242)", "147(8,-1)"}) RunThenMark(line);
  // 0 and 241 open the dictionary mark with hold 0, while 242 and -1 each show an error box
  // instead.
  EXPECT_EQ(opened_, (std::vector<Opened>{{ScriptScreen::kDictionaryMark, 0, 0},
                                          {ScriptScreen::kDictionaryMark, 241, 0}}));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"SystemScreenOpen指令 : 辞典项目编号不合法 : 242",
                                      "SystemScreenOpen指令 : 辞典项目编号不合法 : -1"}));
}

// No script screens are registered here, so 135 opens nothing: the thread goes on, no hold is left
// and no box is shown.
TEST_F(ScreenInstructionTest, ScreensWithoutAScreenYetDoNothing) {
  for (const char* line : {"135()"}) {
    EXPECT_NE(RunThenMark(line), script::Executed::kEnd) << line;
    EXPECT_EQ(script::IntRead("@after"), 1) << line;
    EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0) << line;
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ScreenInstructionTest, GalleriesAndTheConfigurationOpenTheirScreens) {
  RegisterScriptFakes();
  // Six lines give five openings, because 132(2) opens no screen.
  for (const char* line : {"130()", "131()", "132(0)", "132(1)", "132(2)", "135()"})
    RunThenMark(line);
  EXPECT_EQ(opened_, (std::vector<Opened>{{ScriptScreen::kMusicMode, 0, 0},
                                          {ScriptScreen::kPictureMode, 0, 0},
                                          {ScriptScreen::kSceneMode, 0, 0},
                                          {ScriptScreen::kSceneMode, 0, 0},
                                          {ScriptScreen::kConfigWindow, 0, 0}}));
}

TEST_F(ScreenInstructionTest, SpecialScreenOpenHoldsTheFrameTickForItsScreen) {
  RegisterScriptFakes();
  // 139(kind, value) opens screen kind 2 with value 7, and the fake sees the hold at 1.
  RunThenMark("139(2,7)");
  // The screen releases the hold as it closes; this fake does not.
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 1);
  // Reset by hand because the fake never releases the hold, so each later run starts from 0.
  script::InsertRegister(":AutoIntLayer", 0);
  RunThenMark("139(1)");
  script::InsertRegister(":AutoIntLayer", 0);
  RunThenMark("139(0,4)");
  script::InsertRegister(":AutoIntLayer", 0);
  EXPECT_EQ(opened_, (std::vector<Opened>{{ScriptScreen::kAdvanceEntry, 7, 1},
                                          {ScriptScreen::kAdvanceMenu, 1, 1},
                                          {ScriptScreen::kOptionMovieScreen, 4, 1}}));

  opened_.clear();
  // Kinds 3 and -1 open nothing, set no hold and show one error box each.
  for (const char* line : {"139(3)", "139(-1,2)"}) RunThenMark(line);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"SpecialScreenOpen指令 : 画面种类不合法 : 3",
                                                  "SpecialScreenOpen指令 : 画面种类不合法 : -1"}));
}

TEST_F(ScreenInstructionTest, SpecialScreenOpen0LeavesTheSecondHoldSet) {
  RegisterScriptFakes();
  // 143 opens the option movie screen with value 0 under the hold; afterwards :AutoIntLayer is
  // back to 0 while :IntLayerStop stays 1.
  RunThenMark("143()");
  EXPECT_EQ(opened_, (std::vector<Opened>{{ScriptScreen::kOptionMovieScreen, 0, 1}}));
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
  EXPECT_EQ(script::IntRead(":IntLayerStop"), 1);
}

TEST_F(ScreenInstructionTest, PerformanceSetupAndGlobalSaveWriteTheGlobalSave) {
  UseSaveFolder(env_->path());
  RegisterScriptFakes();
  const std::filesystem::path file = save::GlobalSavePath();
  for (const char* line : {"141()", "171()"}) {
    // The file is removed before each line, so its existence proves that line wrote it. opened_
    // then shows only 141 opens a screen, under the hold.
    std::filesystem::remove(file);
    RunThenMark(line);
    EXPECT_TRUE(std::filesystem::exists(file)) << line;
    EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0) << line;
  }
  EXPECT_EQ(opened_, (std::vector<Opened>{{ScriptScreen::kPerformanceSetup, 0, 1}}));
  // Unset so later tests do not inherit this folder.
  unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(ScreenInstructionTest, SaveAndLoadScreensOpenWithTheirLoadMode) {
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (const int32_t code : {screens::kSave, screens::kLoad}) {
    // 136(n) and 137(n) reach the kSave and kLoad screens with n as ctx.loadMode.
    screens::RegisterScreen(code, [&seen, code](const screens::ScreenContext& ctx) {
      seen.emplace_back(code, ctx.loadMode);
      return 0;
    });
  }
  RunThenMark("136(2)");
  RunThenMark("137(5)");
  EXPECT_EQ(seen,
            (std::vector<std::pair<int32_t, int32_t>>{{screens::kSave, 2}, {screens::kLoad, 5}}));
}

TEST_F(ScreenInstructionTest, OnlyThreadZeroMayReplaceOrRestartTheGame) {
  RegisterFakes({{3, {0}}, {4, {0}}});
  // With the quick-save flag set, QuickLoad would have a save to load, so its refusal comes from
  // the thread check; _counter at 4 shows nothing was restored.
  StoreShared(screens::Screens().quickSaveFlg, uint8_t{1});
  SetCounter(4);
  const std::pair<const char*, const char*> cases[] = {{"136(1)", "SaveScreenOpen"},
                                                       {"137(1)", "LoadScreenOpen"},
                                                       {"140()", "RecollectionEnd"},
                                                       {"145(0,0,10,10)", "QuickLoad"},
                                                       {"146()", "ReturnToTitle"}};
  for (const auto& [line, name] : cases) {
    // Counting the boxes first lets each case check that exactly one new box appeared.
    const size_t before = boxes_.Shown().size();
    EXPECT_NE(RunThenMark(line, 1), script::Executed::kEnd) << line;
    EXPECT_EQ(script::IntRead("@after"), 1) << line;
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), before + 1) << line;
    EXPECT_EQ(texts.back(), std::string(name) + "指令只能在0号线程中执行 : 1号线程");
  }
  EXPECT_TRUE(visits_.empty());
  EXPECT_EQ(Counter(), 4);
}

TEST_F(ScreenInstructionTest, QuickSaveShowsItsNoticeWhereTheScriptSaysAndCopiesTheSavePoints) {
  SetCounter(5);
  // Different counter values in the save-point and choice buffers show which quick-save block
  // copies which buffer.
  save::CaptureGameState(&save::SavePointBuffer());
  SetCounter(6);
  save::CaptureGameState(&save::ChoiceSaveBuffer());
  uint32_t inside = 0, barBox = 0;
  int32_t holdDuring = -1;
  // At 300 ms, while the notice is up, the pixel near the given rectangle and the one near the bar
  // are sampled and the hold is read.
  timeline_.After(300, [&] {
    inside = ColourAt(graphics::PlaneByNumber(0), 40, 318);
    barBox = ColourAt(graphics::PlaneByNumber(0), 8, 198);
    holdDuring = script::IntRead(":AutoIntLayer");
  });
  const uint32_t start = platform::TickMs();
  EXPECT_NE(RunThenMark("144(40,320,150,40)"), script::Executed::kEnd);
  // The notice holds the thread for at least 700 ms before the statement after it runs.
  EXPECT_GE(platform::TickMs() - start, 700u);
  EXPECT_EQ(inside, 0xFFFFE1u);
  EXPECT_NE(barBox, 0xFFFFE1u);
  EXPECT_EQ(holdDuring, 1);
  EXPECT_EQ(script::IntRead(":QuickSaveFlg"), 1);
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
  EXPECT_EQ(LoadShared(script::State().screenDrawHold), 0);
  EXPECT_EQ(
      std::memcmp(&save::QuickSaveBlock(0), &save::SavePointBuffer(), sizeof(save::GameStateBlock)),
      0);
  EXPECT_EQ(std::memcmp(&save::QuickSaveBlock(1), &save::ChoiceSaveBuffer(),
                        sizeof(save::GameStateBlock)),
            0);
}

TEST_F(ScreenInstructionTest, QuitDuringTheQuickSaveNoticeEndsTheThreadAndSavesNothing) {
  SetCounter(5);
  save::CaptureGameState(&save::SavePointBuffer());
  for (const int which : {0, 1})
    std::memset(static_cast<void*>(&save::QuickSaveBlock(which)), 0, sizeof(save::GameStateBlock));
  // Quitting at 200 ms, during the notice, ends the thread before @after is set, leaves the flag
  // at 0 and the zero-filled blocks untouched.
  timeline_.After(200, [] { script::State().quit.store(true); });
  EXPECT_EQ(RunThenMark("144(40,320,150,40)"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("@after"), 0);
  EXPECT_EQ(script::IntRead(":QuickSaveFlg"), 0);
  // Zeroed with memset like the quick-save blocks, so memcmp compares byte for byte, padding
  // included.
  const auto empty = std::make_unique<save::GameStateBlock>();
  std::memset(static_cast<void*>(empty.get()), 0, sizeof *empty);
  for (const int which : {0, 1}) {
    EXPECT_EQ(std::memcmp(&save::QuickSaveBlock(which), empty.get(), sizeof *empty), 0) << which;
  }
}

// SetUp cleared the quick-save flag, so 145 restores nothing, draws no notice, plays no sound and
// returns in under 700 ms.
TEST_F(ScreenInstructionTest, QuickLoadWithoutAQuickSaveDoesNothing) {
  SetCounter(7);
  Fill(graphics::PlaneByNumber(0), 0x10, 0x20, 0x30);
  SoundCalls();
  const uint32_t start = platform::TickMs();
  EXPECT_NE(RunThenMark("145(40,320,150,40)"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("@after"), 1);
  EXPECT_EQ(Counter(), 7);
  EXPECT_EQ(ColourAt(graphics::PlaneByNumber(0), 40, 318), 0x302010u);
  EXPECT_TRUE(SoundCalls().empty());
  EXPECT_LT(platform::TickMs() - start, 700u);
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
}

TEST_F(ScreenInstructionTest, QuickLoadRestoresTheQuickSaveWithItsChoiceAndSavePoint) {
  SetCounter(5);
  save::CaptureGameState(&save::SavePointBuffer());
  SetCounter(6);
  save::CaptureGameState(&save::ChoiceSaveBuffer());
  // The quick save holds counter 5 in block 0 and 6 in block 1; the buffers are then overwritten
  // with 8 and 9.
  RunThenMark("144(40,320,150,40)");
  // Another timeline since: a later choice and save point.
  SetCounter(8);
  save::CaptureGameState(&save::ChoiceSaveBuffer());
  SetCounter(9);
  save::CaptureGameState(&save::SavePointBuffer());

  uint32_t notice = 0;
  timeline_.After(300, [&] { notice = ColourAt(graphics::PlaneByNumber(0), 40, 378); });
  EXPECT_NE(RunThenMark("145(40,380,150,40)"), script::Executed::kEnd);
  EXPECT_EQ(notice, 0xFFFFE1u);
  EXPECT_EQ(Counter(), 5);
  // The restored game went on from its own statement, not the one after the instruction.
  EXPECT_EQ(script::IntRead("@after"), 0);
  EXPECT_EQ(std::memcmp(&save::ChoiceSaveBuffer(), &save::QuickSaveBlock(1),
                        sizeof(save::GameStateBlock)),
            0);
  // The save-point buffer is checked through its own register table; RegisterFind returns a
  // negative slot when the name is missing, hence the ASSERT.
  const script::IntTable& saved = save::SavePointBuffer().script.localInt;
  const int slot = script::RegisterFind(saved, "_counter");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(saved.slots[slot].values[0], 5);
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

TEST_F(ScreenInstructionTest, ReturnToTitleRestartsAtInitOnceConfirmed) {
  env_->AddScript("00Init.dat", Lines({"$INIT", "55(\"@title\",1)"}));
  // The cancelled first confirmation leaves the thread going on and the title script unrun; the
  // second run, with no answer queued, restarts thread 0 at 00Init.dat.
  boxes_.QueueAnswer(platform::BoxAnswer::kCancel);
  EXPECT_NE(RunThenMark("146()"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("@after"), 1);
  EXPECT_EQ(script::IntRead("@title"), 0);

  RunThenMark("146()");
  EXPECT_EQ(script::IntRead("@after"), 0);
  EXPECT_EQ(script::IntRead("@title"), 1);
  const script::ThreadRecord& zero = script::State().game.threads[0];
  EXPECT_STREQ(zero.fileName, "00Init.dat");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确定回到标题么？", "确定回到标题么？"}));
}

TEST_F(ScreenInstructionTest, RecollectionEndGoesBackToTheSceneTitle) {
  env_->AddScript("00TitleSC.dat", Lines({"$SceneStart", "55(\"@title\",2)"}));
  // 140 on thread 0 replaces the game with 00TitleSC.dat, whose script sets @title to 2 while the
  // marker after 140 never runs.
  RunThenMark("140()");
  EXPECT_EQ(script::IntRead("@after"), 0);
  EXPECT_EQ(script::IntRead("@title"), 2);
  EXPECT_STREQ(script::State().game.threads[0].fileName, "00TitleSC.dat");
}

}  // namespace
}  // namespace nivar::testing
