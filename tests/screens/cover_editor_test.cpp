// The cover editor: its values stepped round their ranges, the covers' presets, the save offered
// first, the notice before the first own picture, the picker over the cover folder, random
// covers from a given generator, reset, the registers written on confirmation, the pen name typed
// in the text input box, and the quit flag at every step.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/msvc_rand.h"
#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "platform/encoding.h"
#include "save/save_state.h"
#include "screen_pictures.h"
#include "screens/cover_editor.h"
#include "screens/cover_presentation.h"
#include "screens/cover_prompt.h"
#include "screens/user_picture_picker.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/window_messages.h"
#include "support/temp_dir.h"
#include "text/text_input.h"
#include "text/text_input_view.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

// SetUp rebuilds the planes at this size.
constexpr int kWidth = 640, kHeight = 480;
// The bottom-right corner lies outside every button; each press returns the cursor here so no
// hover lingers.
constexpr GamePoint kRest{630, 470};

// The editor's buttons in the tests' mask.
constexpr Area kPenNameButton{222, 133, 345, 21};
constexpr Area kOwnButton{20, 40, 40, 20}, kRandomButton{70, 40, 40, 20},
    kResetButton{120, 40, 40, 20}, kConfirmButton{170, 40, 40, 20};
// Codes below 20 sit in the left column, the others at x 260; the units digit picks the row, y =
// 200 + 50 * (digit - 2): 12 is at (20, 200), 23 at (260, 250), and 25 at (260, 350).
constexpr Area Stepper(int code) {
  return {code < 20 ? 20 : 260, 200 + 50 * (code % 10 - 2), 30, 20};
}
constexpr int kPlacementDown = 12, kBackUp = 23, kPersonUp = 24;
// The dialogs' answers and the picker's rows and buttons.
constexpr Area kYes{200, 300, 60, 30}, kNo{300, 300, 60, 30};
// Row 1 starts at y 60 and each row is 40 lower, so row 8 starts at y 340.
constexpr Area Row(int row) {
  return {100, 60 + 40 * (row - 1), 400, 32};
}
constexpr Area kNextPage{460, 400, 40, 30}, kPreviousPage{100, 400, 40, 30},
    kClosePicker{560, 20, 40, 30};
// Inside the cover's preview.
constexpr GamePoint kInPreview{508, 317};
// The colours of the CVBG07 and CVBG08 pictures, which the preview test reads back.
constexpr uint32_t kBack7 = 0xC00000, kBack8 = 0x00C000;

// Text registers are checked in GBK, so expected UTF-8 strings are converted first.
std::string Gbk(const char* utf8) {
  return platform::Utf8ToGbk(utf8);
}

// Globals because Window is used as a plain function pointer; SetUp resets both.
intptr_t g_boxes = 0;
text::TextInputSettings g_openedWith;

// The window's side of the text input box.
intptr_t Window(uint32_t message, intptr_t, intptr_t) {
  // Opening counts the box and notes the settings it actually opened with; it returns 1 on
  // success, 0 otherwise.
  switch (message) {
    case script::kMsgCreateTextInput: {
      ++g_boxes;
      const bool opened = text::OpenTextInput(text::TextInputDisplay{});
      g_openedWith = text::InputBox().View().settings;
      return opened ? 1 : 0;
    }
    case script::kMsgDestroyTextInput:
      text::InputBox().Close();
      return 0;
    default:
      return 0;
  }
}

// Every mask picture covers the whole 640 x 480 screen.
void WriteButtons(const std::string& name, const std::vector<Button>& buttons) {
  WriteMaskPicture(name, kWidth, kHeight, buttons);
}

// What a confirmed cover left in its registers.
struct Written {
  int32_t position, back, person, frame, ownFlag;
  std::string fileName, title, penName;
  // The defaulted comparison lets a test check a whole cover in one expectation.
  bool operator==(const Written&) const = default;
};

class CoverEditorTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // The editor's screen is the game's 640 x 480.
    graphics::PlaneConfig config = graphics::Graphics().config;
    config.screenWidth = config.windowWidth = config.displayWidth = kWidth;
    config.screenHeight = config.windowHeight = config.displayHeight = kHeight;
    graphics::ReleasePlanes();
    ASSERT_TRUE(graphics::CreatePlanes(config));
    // Saves go under the test's temporary folder; TearDown restores the old root.
    oldRoot_ = save::Saves().root;
    save::Saves().root = env_->path() + "/root/";
    // The cover folder must exist before own pictures are written into it.
    std::filesystem::create_directories(save::CoverDataFolder());
    WriteFlatPicture("cover", kWidth, kHeight, 0x202020);
    WriteFlatPicture("coverOver", kWidth, kHeight, 0x00FF00);
    WriteFlatPicture("coverOver2", kWidth, kHeight, 0xFF00FF);
    WriteFlatPicture("coverParts", 120, 16, 0xFFFFFF);
    // Editor codes: 1 pen name, 6 own picture, 7 random, 8 reset, 9 confirm.
    std::vector<Button> editor{{kPenNameButton, 1},
                               {kOwnButton, 6},
                               {kRandomButton, 7},
                               {kResetButton, 8},
                               {kConfirmButton, 9}};
    // Steppers for placement, background, character and frame; the down codes are in the left
    // column and the up codes in the right.
    for (int code : {12, 13, 14, 15, 22, 23, 24, 25})
      editor.push_back({Stepper(code), static_cast<uint8_t>(code)});
    WriteButtons("coverMask", editor);
    for (const char* name : {"CVCheck1", "CVCheck2", "CVCheck3", "CVUS"})
      WriteFlatPicture(name, kWidth, kHeight, 0x404040);
    WriteFlatPicture("CVCheckC", kWidth, kHeight, 0x0000FF);
    WriteFlatPicture("CVUS2", kWidth, kHeight, 0x0000FF);
    // Both dialogs answer with the same rectangles: 80 for yes and 81 for no.
    WriteButtons("CVCheckMask", {{kYes, 80}, {kNo, 81}});
    WriteButtons("CVUSMask", {{kYes, 80}, {kNo, 81}});
    for (const char* name : {"UsrGrp", "UsrGrpC", "UsrGrpS", "UsrGrpBC"})
      WriteFlatPicture(name, kWidth, kHeight, 0x303030);
    WriteFlatPicture("UsrGrpParts", 110, 16, 0xFFFFFF);
    // Picker codes: 20 previous page, 21 next page, 30 close, and 1 to 8 for the rows.
    std::vector<Button> picker{{kPreviousPage, 20}, {kNextPage, 21}, {kClosePicker, 30}};
    for (int row = 1; row <= 8; ++row) picker.push_back({Row(row), static_cast<uint8_t>(row)});
    WriteButtons("UsrGrpMask", picker);
    // Only backgrounds 7 and 8 have pictures, which is enough for the preview test.
    WriteFlatPicture("CVBG07", 360, 490, kBack7);
    WriteFlatPicture("CVBG08", 360, 490, kBack8);
    WriteSystemSounds();
    for (const char* name : {"_CoverNum", "_CoverBack", "_CoverPerson", "_CoverFrame",
                             "_CoverPosition", "_CoverUserFlg"})
      ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("_PenName", script::kRegChar));
    // The text registers carry the cover number in their names; the int registers are indexed by
    // it instead.
    for (int n = 1; n <= screens::kCoverCount; ++n)
      for (const std::string& name :
           {"_ComicName" + std::to_string(n), "_CoverFileName" + std::to_string(n)})
        ASSERT_TRUE(script::CreateRegister(name, script::kRegChar));
    g_boxes = 0;
    g_openedWith = {};
    // Routes text box creation and destruction to Window.
    script::SetWindowMessageHandler(&Window);
    MoveCursor(kRest);
  }
  void TearDown() override {
    // Closed in case a test ended with the box open.
    text::InputBox().Close();
    save::Saves().root = oldRoot_;
    script::State().game.switches.coverSavePrompt = 0;
    ScreensTest::TearDown();
  }

  // Cover `n` opened with these registers; the save already offered unless `offerSave`.
  static void Prepare(int n, const Written& stored, bool offerSave = false) {
    // Int registers take the number as an index, "[n]", and text registers as a suffix.
    const std::string at = "[" + std::to_string(n) + "]", name = std::to_string(n);
    script::InsertRegister("_CoverNum[0]", n);
    script::InsertRegister("_CoverPosition" + at, stored.position);
    script::InsertRegister("_CoverBack" + at, stored.back);
    script::InsertRegister("_CoverPerson" + at, stored.person);
    script::InsertRegister("_CoverFrame" + at, stored.frame);
    script::InsertRegister("_CoverUserFlg" + at, stored.ownFlag);
    script::InsertRegister("_CoverFileName" + name, 0, stored.fileName);
    script::InsertRegister("_ComicName" + name, 0, stored.title);
    script::InsertRegister("_PenName", 0, stored.penName);
    // 1 means the save was already offered, so the question is skipped; offerSave stores 0 so the
    // question comes first.
    script::State().game.switches.coverSavePrompt = offerSave ? 0 : 1;
  }
  static Written Read(int n) {
    const std::string at = "[" + std::to_string(n) + "]", name = std::to_string(n);
    Written w{script::IntRead("_CoverPosition" + at),
              script::IntRead("_CoverBack" + at),
              script::IntRead("_CoverPerson" + at),
              script::IntRead("_CoverFrame" + at),
              script::IntRead("_CoverUserFlg" + at),
              {},
              {},
              {}};
    script::CharRead("_CoverFileName" + name, &w.fileName);
    script::CharRead("_ComicName" + name, &w.title);
    script::CharRead("_PenName", &w.penName);
    return w;
  }

  // Each step runs 30 ms after the previous one unless told otherwise.
  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  // The release and the move back to rest come in a second step, so the editor sees a press first.
  void Press(const Area& a) {
    Then([a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  // Confirm, then yes in the confirmation dialog; the editor then writes the registers and
  // returns.
  void Confirm() {
    Press(kConfirmButton);
    Press(kYes);
  }
  int32_t RunEditor(archive::MsvcRand& rand) {
    return screens::CoverEditor(graphics::PlaneByNumber(0), rand);
  }
  // Seed 1 for the tests that do not use random covers.
  int32_t RunEditor() {
    archive::MsvcRand rand(1);
    return RunEditor(rand);
  }
  // The contents are not a real picture; the picker goes by name.
  void WriteOwnPicture(const std::string& utf8Name) {
    WriteFile(save::CoverDataFolder() + "/" + utf8Name, "picture");
  }

  std::string oldRoot_;
};

TEST(CoverEditorRules, ValuesGoRoundTheirRanges) {
  struct Case {
    int32_t value, step, count, result;
  };
  // 20 + 1 in 21 values wraps to 0; 0 - 1 in 7 wraps to 6; 5 + 1 in 21 stays 6.
  for (const Case& c : {Case{20, 1, 21, 0}, Case{0, -1, 7, 6}, Case{0, -1, 21, 20},
                        Case{6, 1, 7, 0}, Case{5, 1, 21, 6}, Case{3, -1, 7, 2}})
    EXPECT_EQ(screens::WrapCoverValue(c.value, c.step, c.count), c.result)
        << c.value << " " << c.step << " " << c.count;
}

TEST_F(CoverEditorTest, SteppingGoesRoundAndConfirmingWritesTheCover) {
  // Cover 8 opens at placement 3, background 20, character 8, frame 4.
  Prepare(8, {0, 0, 0, 0, 1, "kept.png", Gbk("标题"), "Pen"});
  // From the preset, background 20 + 1 wraps to 0.
  Press(Stepper(kBackUp));
  // Placement 3 stepped down four times goes 2, 1, 0, 6.
  for (int i = 0; i < 4; ++i) Press(Stepper(kPlacementDown));
  Press(Stepper(kPersonUp));
  Press(kConfirmButton);
  // No leaves the editor open, so the second character step applies: 8 goes to 9 and then 10.
  Press(kNo);  // still editing
  Press(Stepper(kPersonUp));
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  // Frame keeps the preset's 4, the own flag ends at 0, and the texts are left as stored.
  EXPECT_EQ(Read(8), (Written{6, 0, 10, 4, 0, "kept.png", Gbk("标题"), "Pen"}));
}

TEST_F(CoverEditorTest, CoversTwoToEightOpenWithTheirPresetsTheOthersAsStored) {
  const Written stored{5, 11, 12, 13, 0, "", "T", ""};
  struct Case {
    int n;
    std::optional<screens::CoverPreset> preset;
  };
  // Covers 2 to 8 replace the stored placement, background, character and frame with their
  // presets; covers 1 and 9 keep what was stored.
  const Case cases[] = {{1, std::nullopt},    {2, {{1, 7, 2, 0}}},  {3, {{1, 9, 3, 7}}},
                        {4, {{3, 17, 4, 0}}}, {5, {{1, 2, 5, 8}}},  {6, {{2, 18, 6, 0}}},
                        {7, {{3, 16, 7, 0}}}, {8, {{3, 20, 8, 4}}}, {9, std::nullopt}};
  for (const Case& c : cases) {
    Prepare(c.n, stored);
    Confirm();
    EXPECT_EQ(RunEditor(), 1) << c.n;
    Written expected = stored;
    if (c.preset) {
      expected.position = c.preset->position;
      expected.back = c.preset->back;
      expected.person = c.preset->person;
      expected.frame = c.preset->frame;
    }
    EXPECT_EQ(Read(c.n), expected) << c.n;
    // The preset lookup agrees with the table above.
    const std::optional<screens::CoverPreset> preset = screens::CoverPresetFor(c.n);
    EXPECT_EQ(preset.has_value(), c.preset.has_value()) << c.n;
  }
}

TEST_F(CoverEditorTest, ACoverNumberOutOfRangeIsReportedAndNothingOpens) {
  // Each bad number is reported once and the editor returns 1 without opening.
  for (int n : {0, 10, -3}) {
    script::InsertRegister("_CoverNum[0]", n);
    EXPECT_EQ(RunEditor(), 1);
  }
  std::vector<std::string> reports;
  for (const platform::BoxRequest& box : boxes_.Shown()) reports.push_back(box.text);
  EXPECT_EQ(reports, (std::vector<std::string>{"封面编辑 : 封面编号不合法 : 0",
                                               "封面编辑 : 封面编号不合法 : 10",
                                               "封面编辑 : 封面编号不合法 : -3"}));
}

TEST_F(CoverEditorTest, TheSaveIsOfferedFirstAndItsSavesCarryTheFlag) {
  // Declined: straight into the editor.
  Prepare(2, {}, true);
  // No at the save question goes straight to the editor.
  Press(kNo);
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  // Cover 2's preset background is 7.
  EXPECT_EQ(Read(2).back, 7);

  // Accepted: the save screen runs with the flag set where its saves copy it from.
  Prepare(2, {}, true);
  std::vector<int> seen;
  // Yes opens the save screen, where the live switch and the save point copy both already hold 1.
  Press(kYes);
  Then([&seen] {
    seen.push_back(script::State().game.switches.coverSavePrompt);
    seen.push_back(save::SavePointBuffer().script.switches.coverSavePrompt);
    // A right press leaves the save screen and returns to the editor.
    PressRight(kRest);  // leaves the save screen
  });
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  // Both copies are cleared once the editor is done.
  EXPECT_EQ(script::State().game.switches.coverSavePrompt, 0);
  EXPECT_EQ(save::SavePointBuffer().script.switches.coverSavePrompt, 0);

  // Restored from such a save: no question, and the flag is cleared.
  Prepare(2, {});
  // Prepare stored 1 as already offered, and the save point copy also says 1; both end at 0.
  save::SavePointBuffer().script.switches.coverSavePrompt = 1;
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  EXPECT_EQ(script::State().game.switches.coverSavePrompt, 0);
  EXPECT_EQ(save::SavePointBuffer().script.switches.coverSavePrompt, 0);
}

TEST_F(CoverEditorTest, TheNoticeComesFirstAndOnlyYesGoesOnToThePicker) {
  // The register records that the notice was seen.
  ASSERT_TRUE(script::CreateRegister("@UserImage", script::kRegInt));
  WriteOwnPicture("A.PNG");
  Prepare(1, {0, 0, 0, 0, 0, "", "", ""});
  Press(kOwnButton);
  // Declining the notice opens no picker and leaves the register at 0.
  Press(kNo);  // no picker: the next clicks are the editor's
  Then([] { EXPECT_EQ(script::IntRead("@UserImage"), 0); });
  Press(kOwnButton);
  Press(kYes);
  // Row 1 holds the no-picture entry, so row 2 is the first file.
  Press(Row(2));  // "A.PNG" after "不使用"
  Then([] { EXPECT_EQ(script::IntRead("@UserImage"), 1); });
  // Once the notice was seen, the own-picture button opens the picker at once.
  Press(kOwnButton);  // noticed: the picker at once
  Press(kClosePicker);
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  EXPECT_EQ(Read(1), (Written{0, 0, 0, 0, 1, "A.PNG", "", ""}));
}

TEST_F(CoverEditorTest, ThePickerListsPictureFilesByNameAndLeavesTheRestOut) {
  // Both an empty folder and a missing one give an empty list.
  EXPECT_EQ(screens::ListUserGraphics(save::CoverDataFolder()), std::vector<std::string>{});
  EXPECT_EQ(screens::ListUserGraphics(save::CoverDataFolder() + "/missing"),
            std::vector<std::string>{});
  // A name of 250 characters plus ".png" is kept; 251 characters is left out.
  const std::string longest(250, 'a'), tooLong(251, 'a');
  for (const std::string& name :
       {std::string("c.bmp"), std::string("A.PNG"), std::string("b.jpg"), std::string("d.gif"),
        std::string("封面.Jpg"), std::string("\xF0\x9F\x98\x80.png"), std::string("bad\xFF.png"),
        std::string("back\\slash.png"), std::string("noext"), longest + ".png", tooLong + ".png"})
    WriteOwnPicture(name);
  // A folder named like a picture is left out.
  std::filesystem::create_directories(save::CoverDataFolder() + "/e.png");
  // Kept are png, jpg and bmp names whatever their case, in byte order of the names, with the
  // non-ASCII name converted to GBK; gif, the name without an extension, the backslash, the byte
  // that is not valid UTF-8, the emoji and the name that is too long are all left out.
  EXPECT_EQ(
      screens::ListUserGraphics(save::CoverDataFolder()),
      (std::vector<std::string>{"A.PNG", longest + ".png", "b.jpg", "c.bmp", Gbk("封面.Jpg")}));
}

TEST_F(CoverEditorTest, AnEmptyFolderOffersOnlyNoPictureWhichTurnsTheOwnPictureOff) {
  ASSERT_TRUE(script::CreateRegister("@UserImage", script::kRegInt));
  script::InsertRegister("@UserImage", 1);
  Prepare(1, {0, 0, 0, 0, 1, "old.png", "", ""});
  Press(kOwnButton);
  // With no files, row 2 is empty and the click does nothing.
  Press(Row(2));  // empty: nothing happens
  Press(Row(1));  // "不使用"
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  // The own flag is turned off, but the old file name stays in its register.
  EXPECT_EQ(Read(1), (Written{0, 0, 0, 0, 0, "old.png", "", ""}));
}

TEST_F(CoverEditorTest, ThePickerPagesThroughALongList) {
  ASSERT_TRUE(script::CreateRegister("@UserImage", script::kRegInt));
  script::InsertRegister("@UserImage", 1);
  // With the no-picture entry in row 1, page 1 holds p0 to p6 in rows 2 to 8; page 2 starts with
  // p7, the eighth file, so its row 2 is p8.
  for (int i = 0; i < 9; ++i) WriteOwnPicture("p" + std::to_string(i) + ".png");
  Prepare(1, {});
  Press(kOwnButton);
  Press(kPreviousPage);  // there is no page before the first
  Press(kNextPage);
  Press(Row(2));  // the second page starts with the eighth file
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  EXPECT_EQ(Read(1).fileName, "p8.png");
  EXPECT_EQ(Read(1).ownFlag, 1);
}

TEST_F(CoverEditorTest, ARandomCoverDrawsFromTheGeneratorAndDropsTheOwnPicture) {
  archive::MsvcRand rand(4321), expected(4321);
  // The editor draws in this order: placement mod 7, then background, character and frame mod 21
  // each.
  const int32_t position = expected.Next() % 7, back = expected.Next() % 21,
                person = expected.Next() % 21, frame = expected.Next() % 21;
  Prepare(1, {0, 0, 0, 0, 1, "own.png", "", ""});
  Press(kRandomButton);
  Confirm();
  EXPECT_EQ(RunEditor(rand), 1);
  // A random cover clears the own flag but keeps the file name.
  EXPECT_EQ(Read(1), (Written{position, back, person, frame, 0, "own.png", "", ""}));
}

TEST_F(CoverEditorTest, ResetGoesBackToThePresetOnlyWhenConfirmed) {
  ASSERT_TRUE(script::CreateRegister("@UserImage", script::kRegInt));
  script::InsertRegister("@UserImage", 1);
  WriteOwnPicture("A.PNG");
  // Cover 3's preset is {1, 9, 3, 7}: two background steps give 11; No keeps 11 and the own
  // picture, Yes resets to 9 and drops it.
  for (const auto& [answer, back, ownFlag] : {std::tuple{kNo, 11, 1}, std::tuple{kYes, 9, 0}}) {
    Prepare(3, {0, 0, 0, 0, 0, "", Gbk("标题"), "P"});
    Press(Stepper(kBackUp));
    Press(Stepper(kBackUp));
    Press(kOwnButton);
    Press(Row(2));
    Press(kResetButton);
    Press(answer);
    Confirm();
    EXPECT_EQ(RunEditor(), 1);
    const Written w = Read(3);
    EXPECT_EQ(w.back, back);
    EXPECT_EQ(w.ownFlag, ownFlag);
    EXPECT_EQ(w.position, 1);
    // Reset leaves the title alone.
    EXPECT_EQ(w.title, Gbk("标题"));
  }
}

TEST_F(CoverEditorTest, TheCoverIsDrawnAgainAfterEveryChange) {
  Prepare(2, {});  // background 7
  std::vector<uint32_t> seen;
  auto look = [&seen] {
    // Samples the preview on plane 0, where the editor draws the cover.
    seen.push_back(ColourAt(graphics::PlaneByNumber(0), kInPreview.x, kInPreview.y));
  };
  Then(look);
  Press(Stepper(kBackUp));
  Then(look);
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  // The background goes from 7 to 8 and the preview follows.
  EXPECT_EQ(seen, (std::vector<uint32_t>{kBack7, kBack8}));
}

TEST_F(CoverEditorTest, ThePenNameIsTypedInTheTextInputBox) {
  text::TextInputSettings own;
  // The script's own settings differ from the editor's so the test can tell them apart.
  own.left = 1;
  own.maxLength = 6;
  text::Text().textInput.settings = own;
  Prepare(5, {0, 0, 0, 0, 0, "", "", Gbk("笔名")});
  Press(kPenNameButton);
  Then([] {
    // The committed text is added after the existing pen name, and Enter closes the box.
    text::InputBox().Commit("xy");
    text::InputBox().Key(text::TextInputKey::kEnter);
  });
  Confirm();
  EXPECT_EQ(RunEditor(), 1);
  EXPECT_EQ(Read(5).penName, text::NormaliseTextInput(Gbk("笔名xy")));
  EXPECT_EQ(g_boxes, 1);
  // The box covers kPenNameButton: right 222 + 345 = 567, bottom 133 + 21 = 154.
  EXPECT_EQ(g_openedWith.left, 222);
  EXPECT_EQ(g_openedWith.top, 133);
  EXPECT_EQ(g_openedWith.right, 567);
  EXPECT_EQ(g_openedWith.bottom, 154);
  EXPECT_EQ(g_openedWith.textColour, 0xFFFFFFu);
  EXPECT_EQ(g_openedWith.backgroundColour, 0x5C1F31u);
  EXPECT_EQ(g_openedWith.brushColour, 0x5C1F31u);
  EXPECT_EQ(g_openedWith.fontSize, 15);
  EXPECT_EQ(g_openedWith.fontWeight, 600);
  // The editor allows 30 characters, not the script's 6.
  EXPECT_EQ(g_openedWith.maxLength, 30);
  EXPECT_EQ(std::string(g_openedWith.initialText), Gbk("笔名"));
  // The script's own box is as it set it.
  EXPECT_EQ(text::Text().textInput.settings.left, 1);
  EXPECT_EQ(text::Text().textInput.settings.maxLength, 6);
}

TEST_F(CoverEditorTest, TheQuitFlagEndsTheEditorAtEveryStepWritingNothing) {
  ASSERT_TRUE(script::CreateRegister("@UserImage", script::kRegInt));
  const Written stored{2, 3, 4, 5, 0, "", "T", "P"};
  struct Case {
    const char* where;
    bool offerSave;
    std::vector<Area> presses;
  };
  // Each case sets the quit flag at a different place: the editor, the save question, the notice,
  // the confirmation dialog or the text box.
  const Case cases[] = {
      {"editor", false, {Stepper(kBackUp)}}, {"save question", true, {}},
      {"notice", false, {kOwnButton}},       {"confirmation", false, {kConfirmButton}},
      {"text box", false, {kPenNameButton}},
  };
  for (const Case& c : cases) {
    Prepare(1, stored, c.offerSave);
    for (const Area& a : c.presses) Press(a);
    Then([] { script::State().quit.store(true); });
    // Quitting returns 0 instead of the 1 a normal end gives.
    EXPECT_EQ(RunEditor(), 0) << c.where;
    // Nothing is written, and the text box is closed.
    EXPECT_EQ(Read(1), stored) << c.where;
    EXPECT_FALSE(text::IsTextInputOpen()) << c.where;
    script::State().quit.store(false);
  }
  // With the notice already seen, the button opens the picker directly, so quit is tested there as
  // well.
  script::InsertRegister("@UserImage", 1);
  Prepare(1, stored);
  Press(kOwnButton);
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(RunEditor(), 0) << "picker";
  EXPECT_EQ(Read(1), stored);
  script::State().quit.store(false);
}

}  // namespace
}  // namespace nivar::testing
