// The advance menu and its entry pages over prepared "_Advance[n]" registers: the picture sets
// and their substitutions, the progress marks, paging with wrap-around, and every way out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "screen_pictures.h"
#include "screens/advance_screens.h"
#include "screens/screens.h"
#include "screens/script_screens.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"

namespace nivar::testing {
namespace {

// kRest lies near the bottom-right corner, away from every button, so no button is hovered between
// presses.
constexpr int kWidth = 208, kHeight = 576;
constexpr GamePoint kRest{200, 570};
// These are the colours of the flat hover pictures. kMenuOver is for both menu sets and
// kSecondOver only for MDR0501S. The entry pages use the fixture's kOverColour.
constexpr uint32_t kMenuOver = 0x0000FF, kSecondOver = 0xFF0000;
constexpr Area kMenuClose{100, 0, 20, 20}, kNext{0, 300, 20, 20}, kPrevious{20, 300, 20, 20},
    kClose{40, 300, 20, 20}, kMarkLate{60, 300, 20, 20}, kMarkEarly{80, 300, 20, 20};
constexpr Area kWhich{150, 400, 20, 20};  // its code names the picture shown
constexpr int kSteps = 10;

constexpr Area MenuEntry(int n) {
  // Entry n gets a 20-pixel row, with entry 1 at y 0. The height of 18 leaves a 2-pixel gap
  // between rows.
  return {0, 20 * (n - 1), 20, 18};
}
constexpr Area Step(int i) {
  // The step places sit 12 pixels apart along y = 340.
  return {12 * i, 340, 10, 10};
}
constexpr GamePoint Inside(const Area& a) {
  return {a.x + a.w / 2, a.y + a.h / 2};
}

// "MDR" followed by `n` in `digits` digits and `suffix`.
std::string Name(int n, int digits, const std::string& suffix) {
  std::string number = std::to_string(n);
  if (number.size() < static_cast<size_t>(digits))
    number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
  // Example: Name(3, 2, "00") gives "MDR0300" and Name(1, 1, "S") gives "MDR1S".
  return "MDR" + number + suffix;
}

void WriteEntryBase(const std::string& name, uint8_t which) {
  // An entry page's mask codes: 10 next, 20 previous, 30 close, 40 and 60 the two marks, and 50 +
  // i the step places. The kWhich area carries `which`, so Shown can tell the pages apart.
  std::vector<Button> buttons = {{kNext, 10},     {kPrevious, 20},  {kClose, 30},
                                 {kMarkLate, 40}, {kMarkEarly, 60}, {kWhich, which}};
  for (int i = 0; i < kSteps; ++i) buttons.push_back({Step(i), static_cast<uint8_t>(50 + i)});
  WriteMaskPicture(name, kWidth, kHeight, buttons);
}

void WriteAdvancePictures() {
  for (int set = 0; set < 2; ++set) {
    // Menu set 0 is MDR0 with code 190 and set 1 is MDR1 with code 191. Entry n's button on the
    // menu has code 10 × n.
    std::vector<Button> buttons = {{kMenuClose, 140}, {kWhich, static_cast<uint8_t>(190 + set)}};
    for (int n = 1; n <= 13; ++n) buttons.push_back({MenuEntry(n), static_cast<uint8_t>(10 * n)});
    buttons.push_back({{40, 0, 20, 18}, 35});  // between entries 3 and 4
    WriteMaskPicture(Name(set, 1, ""), kWidth, kHeight, buttons);
    WriteFlatPicture(Name(set, 1, "S"), kWidth, kHeight, kMenuOver);
  }
  for (int n = 1; n <= 12; ++n) {
    // Entry n's first base is named with two digits plus "00" and carries code 100 + n. Its hover
    // picture adds "S" to that name.
    WriteEntryBase(Name(n, 2, "00"), static_cast<uint8_t>(100 + n));
    WriteFlatPicture(Name(n, 2, "00S"), kWidth, kHeight, kOverColour);
  }
  // Only entries 3 and 7 get second bases, and only entry 5 gets a second hover picture, to match
  // the substitution cases.
  WriteEntryBase("MDR0301", 203);
  WriteEntryBase("MDR0701", 207);
  WriteFlatPicture("MDR0501S", kWidth, kHeight, kSecondOver);
}

class AdvanceScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // A failed ASSERT in the base SetUp stops only that function, so this function stops here as
    // well.
    if (HasFatalFailure()) return;
    WriteAdvancePictures();
    WriteSystemSounds();
    // This creates the _Advance integer register that Set fills by index.
    ASSERT_TRUE(script::CreateRegister("_Advance", script::kRegInt));
    MoveCursor(kRest);
  }

  static void Set(int n, int32_t value) {
    ASSERT_TRUE(script::InsertRegister("_Advance[" + std::to_string(n) + "]", value));
  }
  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  static uint32_t At(const Area& a) {
    const GamePoint p = Inside(a);
    // Colours are read from plane 0, where the screens are expected to draw.
    return ColourAt(Back(), p.x, p.y);
  }
  // The code of the picture shown: 190 or 191 a menu set, 101 .. 112 an entry's first base,
  // 203 and 207 the second bases.
  static int Shown() { return static_cast<int>(At(kWhich) & 0xFF); }
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    // Each message box the screens raised counts as one reported error.
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    // Queued steps run while the following screen call is running. Each test therefore queues its
    // input first and then calls the screen, which returns only once it is left.
    timeline_.After(afterMs, std::move(step));
  }
  void Press(const Area& a) {
    Then([a] { ClickAt(Inside(a)); });
    Then([] {
      // Releasing the button and moving back to kRest leaves nothing pressed or hovered for the
      // next step.
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  void NoteShown(std::vector<int>* shown) {
    Then([shown] { shown->push_back(Shown()); });
  }
  void RightClick() {
    Then([] { PressRight(kRest); });
  }
};

TEST_F(AdvanceScreensTest, TheMenuSetFollowsRegisterFifty) {
  // Register 50 picks the menu set: value 0 shows set 0 (190), and both 1 and 7 show set 1 (191).
  for (const int32_t value : {0, 1, 7}) {
    SCOPED_TRACE(value);
    Set(50, value);
    std::vector<int> shown;
    uint32_t lit = 0;
    NoteShown(&shown);
    Then([] { MoveCursor(Inside(MenuEntry(2))); });
    // While entry 2 is hovered, its area must show the set's hover picture.
    Then([&lit] { lit = At(MenuEntry(2)); });
    RightClick();
    EXPECT_EQ(screens::AdvanceMenuScreen(), 1);
    EXPECT_EQ(shown, std::vector<int>{value == 0 ? 190 : 191});
    EXPECT_EQ(lit, kMenuOver);
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(AdvanceScreensTest, AnEntryShowsItsStepsAndMarks) {
  struct Case {
    const char* name;
    int32_t steps, early, late;
  };
  for (const Case c : {Case{"none", 0, 0, 0}, Case{"three_and_both_marks", 3, 1, 1},
                       Case{"early_only", 1, 5, 0}, Case{"more_than_places", 1000000000, 1, 1}}) {
    SCOPED_TRACE(c.name);
    // Entry n's registers are n for the step count, n + 59 for the early mark and n + 80 for the
    // late mark, so entry 4 uses 4, 63 and 84.
    Set(4, c.steps);
    Set(4 + 59, c.early);
    Set(4 + 80, c.late);
    std::vector<uint32_t> steps;
    uint32_t early = 0, late = 0;
    Then([&] {
      for (int i = 0; i < kSteps; ++i) steps.push_back(At(Step(i)));
      early = At(kMarkEarly);
      late = At(kMarkLate);
    });
    RightClick();
    EXPECT_EQ(screens::AdvanceEntryScreen(4), 1);
    // Only the first min(steps, 10) places light up. A billion steps lights all ten places and
    // nothing beyond them.
    for (int i = 0; i < kSteps; ++i)
      EXPECT_EQ(steps[static_cast<size_t>(i)] == kOverColour, i < c.steps) << "step " << i;
    EXPECT_EQ(early == kOverColour, c.early != 0);
    EXPECT_EQ(late == kOverColour, c.late != 0);
  }
}

TEST_F(AdvanceScreensTest, PagingWrapsAroundTheTwelveEntries) {
  std::vector<int> shown;
  NoteShown(&shown);
  Press(kNext);
  NoteShown(&shown);
  Press(kPrevious);
  NoteShown(&shown);
  Press(kPrevious);
  NoteShown(&shown);
  Press(kClose);
  EXPECT_EQ(screens::AdvanceEntryScreen(12), 1);
  // Starting at entry 12, next wraps round to 1, previous goes back to 12 and then on to 11.
  EXPECT_EQ(shown, (std::vector<int>{112, 101, 112, 111}));
}

TEST_F(AdvanceScreensTest, SecondPicturesReplaceTheFirstUnderTheirRegisters) {
  struct Case {
    const char* name;
    int entry, reg;
    int32_t value;
    int shown;
    uint32_t over;
  };
  // Entry 3 shows its second base when register 50 is 4 and its first base at 3. Entry 5 changes
  // only its hover picture when register 27 is 1. Entry 7 takes its second base when register 3 is
  // 1.
  for (const Case c : {Case{"entry3_at_4", 3, 50, 4, 203, kOverColour},
                       Case{"entry3_at_3", 3, 50, 3, 103, kOverColour},
                       Case{"entry5_over", 5, 27, 1, 105, kSecondOver},
                       Case{"entry5_over_2", 5, 27, 2, 105, kOverColour},
                       Case{"entry7_base", 7, 3, 1, 207, kOverColour},
                       Case{"entry7_base_0", 7, 3, 0, 107, kOverColour}}) {
    SCOPED_TRACE(c.name);
    Set(c.reg, c.value);
    // Setting one step lights place 0 with whichever hover picture is in use, which tells the two
    // hover pictures apart.
    Set(c.entry, 1);
    int shown = 0;
    uint32_t step = 0;
    Then([&] {
      shown = Shown();
      step = At(Step(0));
    });
    RightClick();
    EXPECT_EQ(screens::AdvanceEntryScreen(c.entry), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(step, c.over);
    // Cases share registers (entry 3 appears twice), so each register is reset before the next
    // case.
    Set(c.reg, 0);
  }
}

// Codes 30 and 35 both open entry 3, so the menu opens code / 10. Closing an entry or
// right-clicking in it returns to the menu, which is shown again as 190.
TEST_F(AdvanceScreensTest, TheMenuOpensEntriesByTenAndComesBack) {
  std::vector<int> shown;
  Press(MenuEntry(3));
  NoteShown(&shown);
  Press(kClose);
  NoteShown(&shown);
  Press({40, 0, 20, 18});  // code 35: entry 3 as well
  NoteShown(&shown);
  RightClick();
  NoteShown(&shown);
  Press(kMenuClose);
  EXPECT_EQ(screens::AdvanceMenuScreen(), 1);
  EXPECT_EQ(shown, (std::vector<int>{103, 190, 103, 190}));
}

TEST_F(AdvanceScreensTest, EntryThirteenEndsTheMenuWithNothingShown) {
  // Entry 13 returns 0 at once with no message box. Choosing entry 13 on the menu also ends the
  // menu with 0, and the quit flag stays unset.
  EXPECT_EQ(screens::AdvanceEntryScreen(13), 0);
  Press(MenuEntry(13));
  EXPECT_EQ(screens::AdvanceMenuScreen(), 0);
  EXPECT_FALSE(script::State().quit.load());
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(AdvanceScreensTest, EntriesOutsideTheTwelveAreReported) {
  // Each bad entry number returns 1 and raises one message box.
  for (int32_t bad : {0, -3, 14}) EXPECT_EQ(screens::AdvanceEntryScreen(bad), 1);
  EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(AdvanceScreensTest, TheQuitFlagEndsAnEntryAndTheMenuWithZero) {
  // Setting quit while a screen runs makes it return 0, and the flag is cleared after each case.
  // The second case sets the flag while the entry opened from the menu is showing.
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::AdvanceEntryScreen(2), 0);
  script::State().quit.store(false);
  Press(MenuEntry(2));
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::AdvanceMenuScreen(), 0);
  script::State().quit.store(false);
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::AdvanceMenuScreen(), 0);
}

TEST_F(AdvanceScreensTest, ScreenCodesAndScriptInstructionsOpenThem) {
  screens::StartAdvanceScreens();
  // Screen codes 6 and 10 both open the advance menu, and RunSystemScreen returns 1 once the menu
  // is closed.
  for (int32_t code : {6, 10}) {
    SCOPED_TRACE(code);
    std::vector<int> shown;
    NoteShown(&shown);
    Press(kMenuClose);
    EXPECT_EQ(screens::RunSystemScreen(code, 0, 0, 0), 1);
    EXPECT_EQ(shown, std::vector<int>{190});
  }
  std::vector<int> shown;
  NoteShown(&shown);
  RightClick();
  EXPECT_TRUE(screens::OpenScriptScreen(screens::ScriptScreen::kAdvanceEntry, 7));
  NoteShown(&shown);
  RightClick();
  // Both script instructions return true, and :AutoIntLayer is still 0 afterwards.
  EXPECT_TRUE(screens::OpenScriptScreen(screens::ScriptScreen::kAdvanceMenu, 1));
  EXPECT_EQ(shown, (std::vector<int>{107, 190}));
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
}

}  // namespace
}  // namespace nivar::testing
