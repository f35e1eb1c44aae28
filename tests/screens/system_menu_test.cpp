// The system menu bar's poll, its shortcuts and commands, the pop-up menus, hiding the window
// until a click, and the mask hit test every screen uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "graphics/layers.h"
#include "platform/key_codes.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

using screens::SystemMenuPoll;

// The bar's highlights are drawn into overlay_, a 208 x 576 plane with its mask in use, and the
// hovered or chosen code is reported through code_.
class SystemMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    FillBar();
    graphics::CreatePlane(overlay_, 208, 576);
    overlay_.MaskFlg = graphics::kMaskUsed;
  }
  void TearDown() override {
    graphics::FreePlane(overlay_);
    ScreensTest::TearDown();
  }

  // code_ starts at -5, so a test can tell that a poll never wrote it. The shortcuts argument
  // defaults to 1, which allows the function keys.
  int32_t Poll(int32_t shortcuts = 1) { return SystemMenuPoll(overlay_, shortcuts, &code_); }
  size_t Played(const std::vector<std::string>& calls, int channel) {
    const std::string load = "load-image " + std::to_string(channel);
    // Counts the calls that begin with "load-image <channel>". rfind at position 0 is a prefix
    // test.
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [&](const auto& c) { return c.rfind(load, 0) == 0; }));
  }

  graphics::Plane overlay_;
  int32_t code_ = -5;
};

// Each case sets one condition under which the bar does nothing: window mode 0, the skip flag, or
// control held.
struct InactiveCase {
  const char* name;
  uint8_t windowMode;
  int32_t skip;
  bool control;
};
void PrintTo(const InactiveCase& c, std::ostream* os) {
  *os << c.name;
}

class InactiveBar : public SystemMenuTest, public ::testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveBar, NeitherHighlightsNorTakesTheClick) {
  const InactiveCase& c = GetParam();
  script::State().game.story.messageWindowMode = c.windowMode;
  StoreShared(SkipFlg(), c.skip);
  HoldControl(c.control);
  ClickAt(Centre(kBarSave));
  // Both a click on the save button and the F3 flag are pending when the bar is inactive.
  StoreShared(Input().functionKeyFlags[2], uint8_t{1});
  EXPECT_EQ(Poll(), -1);
  EXPECT_EQ(code_, -5);
  EXPECT_NE(ColourAt(overlay_, kBarSave.x + 1, kBarSave.y + 1), kOverColour);
  EXPECT_TRUE(visits_.empty());
  // TakeClick returning nonzero means the click is still waiting, untaken by the poll.
  EXPECT_NE(TakeClick(nullptr, -1), 0);
  // Releases control so that the held key does not carry into the next case.
  HoldControl(false);
}

INSTANTIATE_TEST_SUITE_P(Conditions, InactiveBar,
                         ::testing::Values(InactiveCase{"window_mode_0", 0, 0, false},
                                           InactiveCase{"skip", 1, 1, false},
                                           InactiveCase{"control", 1, 0, true}),
                         [](const ::testing::TestParamInfo<InactiveCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SystemMenuTest, ClickOffTheButtonsIsTakenAndGivesZero) {
  ClickAt(kOffTheBar);
  // A click on no button is still taken: the poll returns 0 and sets code_ to 0, and the next
  // poll, with no click left, returns -1.
  EXPECT_EQ(Poll(), 0);
  EXPECT_EQ(code_, 0);
  EXPECT_EQ(TakeClick(nullptr, -1), 0);
  EXPECT_EQ(Poll(), -1);
}

TEST_F(SystemMenuTest, HighlightFollowsTheCursorWithOneHoverSound) {
  const GamePoint on = Centre(kBarAuto);
  MoveCursor(on);
  EXPECT_EQ(Poll(), -1);
  // Hovering reports the code without a click: the button's area turns kOverColour with mask 255,
  // and the others stay 0.
  EXPECT_EQ(code_, 120);
  EXPECT_EQ(ColourAt(overlay_, on.x, on.y), kOverColour);
  EXPECT_EQ(MaskAt(overlay_, on.x, on.y), 255);
  EXPECT_EQ(ColourAt(overlay_, kBarSave.x + 1, kBarSave.y + 1), 0u);
  // SoundCalls empties the record, so each count covers one poll: one hover sound on channel 7,
  // then none while the same button stays hovered.
  EXPECT_EQ(Played(SoundCalls(), 7), 1u);

  EXPECT_EQ(Poll(), -1);
  EXPECT_EQ(Played(SoundCalls(), 7), 0u);

  MoveCursor(kOffTheBar);
  EXPECT_EQ(Poll(), -1);
  EXPECT_EQ(code_, 0);
  // Moving off sets code_ back to 0 and clears the highlight's mask.
  EXPECT_EQ(MaskAt(overlay_, on.x, on.y), 0);
  EXPECT_EQ(Played(SoundCalls(), 7), 0u);
}

TEST_F(SystemMenuTest, ClickOnAButtonWithoutCommandHandsItsCodeBack) {
  ClickAt(Centre(kBarAuto));
  // 120 has no bar command, so the click hands 120 straight back and is taken.
  EXPECT_EQ(Poll(), 120);
  EXPECT_EQ(TakeClick(nullptr, -1), 0);
}

struct ShortcutCase {
  int key;  // 0 for F1
  int32_t code;
  std::vector<int32_t> visits;
};
void PrintTo(const ShortcutCase& c, std::ostream* os) {
  *os << "F" << c.key + 1;
}

class Shortcuts : public SystemMenuTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(Shortcuts, ActAsTheirBarButtonAndAreAllCleared) {
  const ShortcutCase& c = GetParam();
  // Each fake screen returns its one result. The cancel answers the F12 case, whose back-to-title
  // question then keeps the game.
  RegisterFakes({{3, {0}}, {4, {0}}, {5, {1}}, {7, {1}}, {11, {1}}, {16, {1}}});
  boxes_.QueueAnswer(platform::BoxAnswer::kCancel);
  // The case's key and every later key are raised together. The result shows that the lowest key
  // wins, and afterwards every flag must be 0.
  for (int key = c.key; key < kFunctionKeys; ++key)
    StoreShared(Input().functionKeyFlags[key], uint8_t{1});
  EXPECT_EQ(Poll(), c.code);
  EXPECT_EQ(code_, c.code);
  EXPECT_EQ(visits_, c.visits);
  for (int key = 0; key < kFunctionKeys; ++key) EXPECT_EQ(Input().functionKeyFlags[key], 0) << key;
  EXPECT_EQ(TakeClick(nullptr, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shortcuts,
                         ::testing::Values(ShortcutCase{0, 170, {}}, ShortcutCase{1, 160, {}},
                                           ShortcutCase{2, 100, {3}}, ShortcutCase{3, 110, {4}},
                                           ShortcutCase{4, 130, {}}, ShortcutCase{5, 120, {}},
                                           ShortcutCase{6, 180, {7}}, ShortcutCase{7, 70, {16}},
                                           ShortcutCase{8, 60, {}}, ShortcutCase{9, 240, {11}},
                                           ShortcutCase{10, 220, {5}}, ShortcutCase{11, 230, {}}),
                         [](const ::testing::TestParamInfo<ShortcutCase>& p) {
                           return "F" + std::to_string(p.param.key + 1);
                         });

TEST_F(SystemMenuTest, F1QuickSavesAndF2QuickLoads) {
  StoreShared(Input().functionKeyFlags[0], uint8_t{1});
  EXPECT_EQ(Poll(), 170);
  // F1 sets :QuickSaveFlg to 1 and reports 170, after which F2 loads that save and reports 254.
  EXPECT_EQ(script::IntRead(":QuickSaveFlg"), 1);
  StoreShared(Input().functionKeyFlags[1], uint8_t{1});
  EXPECT_EQ(Poll(), 254);
}

TEST_F(SystemMenuTest, ShortcutsIgnoredWhenNotAllowedButStillCleared) {
  StoreShared(Input().functionKeyFlags[2], uint8_t{1});
  RegisterFakes({{3, {0}}});
  // With shortcuts 0, the F3 flag opens no screen, yet the poll still clears it.
  EXPECT_EQ(Poll(0), -1);
  EXPECT_TRUE(visits_.empty());
  EXPECT_EQ(Input().functionKeyFlags[2], 0);
}

TEST_F(SystemMenuTest, BackToTitleAsksAndStaysWhenCancelled) {
  boxes_.QueueAnswer(platform::BoxAnswer::kCancel);
  ClickAt(Centre(kBarTitle));
  // The cancelled question still returns the button's 230, after exactly one box with that text.
  EXPECT_EQ(Poll(), 230);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "确定回到标题么？");
}

TEST_F(SystemMenuTest, HideButtonHidesTheWindowUntilAClick) {
  // The click arrives 100 later. Poll can only return 80 once the hiding has ended, and Done shows
  // that the timeline step was consumed.
  timeline_.After(100, [] { ClickAt(kOffTheBar); });
  ClickAt(Centre(kBarHide));
  EXPECT_EQ(Poll(), 80);
  EXPECT_TRUE(timeline_.Done());
}

struct PopupCase {
  const char* name;
  int which;
  std::vector<GamePoint> clicks;  // one after another once the menu is up; none: a right click
  int32_t result;
};
void PrintTo(const PopupCase& c, std::ostream* os) {
  *os << c.name;
}

class PopupResults : public SystemMenuTest, public ::testing::WithParamInterface<PopupCase> {};

// A chosen item returns its code plus 5 unless the code already ends in 5: save 100 gives 105, 125
// stays 125, and the own tab 140 gives 145. Clicking off returns 0, and a right click returns -2.
TEST_P(PopupResults, GiveTheCodePlusFiveUnlessItEndsInFive) {
  const PopupCase& c = GetParam();
  // Clicks are queued 400 apart, so a second click lands in the menu the first one opened.
  for (const GamePoint& at : c.clicks) timeline_.After(400, [at] { ClickAt(at); });
  if (c.clicks.empty()) timeline_.After(400, [] { PressRight(kOffTheBar); });
  EXPECT_EQ(screens::PopupMenu(c.which), c.result);
  // Once the menu ends, every thread from 1 up must have runGate 1 again.
  for (int n = 1; n < script::kThreadCount; ++n)
    EXPECT_EQ(script::State().game.threads[n].runGate, 1) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Items, PopupResults,
    ::testing::Values(PopupCase{"save", 0, {Centre(kPopupSave)}, 105},
                      PopupCase{"ends_in_five", 0, {Centre(kPopupAuto)}, 125},
                      PopupCase{"own_tab", 0, {Centre(kPopupTab)}, 145},
                      PopupCase{
                          "other_tab_switches", 0, {Centre(kPopupOther), Centre(kPopupLoad)}, 115},
                      PopupCase{"system_menu", 1, {Centre(kPopupLoad)}, 115},
                      PopupCase{"nothing", 0, {kOffTheBar}, 0},
                      PopupCase{"note_without_entries", 0, {Centre(kPopupNote)}, 0},
                      PopupCase{"right_click", 0, {}, -2}),
    [](const ::testing::TestParamInfo<PopupCase>& p) { return std::string(p.param.name); });

TEST_F(SystemMenuTest, PopupEndsWith255OnTheQuitFlag) {
  timeline_.After(100, [] { script::State().quit.store(true); });
  // The quit flag ends an open pop-up with 255.
  EXPECT_EQ(screens::PopupMenu(0), 255);
}

// 145 runs bar command 140 again: the function menu opens a second time and its item runs.
TEST_F(SystemMenuTest, FunctionTabInTheFunctionMenuReopensIt) {
  // Fake screen 3 answers the save item chosen in the reopened menu. The poll reports that item's
  // 100 and visits screen 3 once.
  RegisterFakes({{3, {0}}});
  timeline_.After(400, [] { ClickAt(Centre(kPopupTab)); });
  timeline_.After(400, [] { ClickAt(Centre(kPopupSave)); });
  ClickAt(Centre(kBarFunction));
  EXPECT_EQ(Poll(), 100);
  EXPECT_EQ(visits_, std::vector<int32_t>{3});
}

TEST_F(SystemMenuTest, NoteItemOpensTheDictionaryWhenThereAreEntries) {
  // With one entry in @note, the note item opens fake screen 16, and the poll reports the bar's
  // function code 140.
  ASSERT_TRUE(script::CreateRegister("@note", 0));
  script::InsertRegister("@note", 1);
  RegisterFakes({{16, {1}}});
  timeline_.After(400, [] { ClickAt(Centre(kPopupNote)); });
  ClickAt(Centre(kBarFunction));
  EXPECT_EQ(Poll(), 140);
  EXPECT_EQ(visits_, std::vector<int32_t>{16});
}

class HideWindowTest : public ScreensTest {
 protected:
  // A snapshot of what hiding changes: the message window flag, both top-most values, and layer
  // 1's kind.
  struct Shown {
    uint8_t window;
    int32_t topMost0, topMost1;
    uint8_t layer;
  };
  static Shown Now() {
    graphics::GraphicsState& g = graphics::Graphics();
    return {text::Text().message.windowShown, LoadShared(g.topMostValue[0]),
            LoadShared(g.topMostValue[1]), g.layers.live[1].kind};
  }
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    graphics::GraphicsState& g = graphics::Graphics();
    // Layer 1 is masked and flagged to hide with the window; the top-most values of 255 and 128
    // are nonzero, so a hidden 0 can be told from them.
    text::Text().message.windowShown = 1;
    StoreShared(g.topMostValue[0], int32_t{255});
    StoreShared(g.topMostValue[1], int32_t{128});
    g.layers.live[1].kind = graphics::kLayerMasked;
    g.layers.hideWithWindow[1] = 1;
  }
};

TEST_F(HideWindowTest, HidesTheInterfaceUntilAClickAndRestoresIt) {
  Shown during{};
  timeline_.After(50, [&] { during = Now(); });
  timeline_.After(10, [] {
    // A wheel step and the F4 flag arrive while the window is hidden. After the right click ends
    // the wait, both must have been discarded.
    WheelStep(kWheelUp);
    StoreShared(Input().functionKeyFlags[3], uint8_t{1});
    PressRight(kOffTheBar);
  });
  EXPECT_EQ(screens::HideWindowUntilClick(), 1);
  EXPECT_EQ(during.window, 0);
  EXPECT_EQ(during.topMost0, 0);
  EXPECT_EQ(during.topMost1, 0);
  EXPECT_EQ(during.layer, graphics::kLayerOff);
  const Shown after = Now();
  EXPECT_EQ(after.window, 1);
  EXPECT_EQ(after.topMost0, 255);
  EXPECT_EQ(after.topMost1, 128);
  EXPECT_EQ(after.layer, graphics::kLayerMasked);
  EXPECT_EQ(TakeWheel(0), kWheelNone);
  EXPECT_EQ(Input().functionKeyFlags[3], 0);
}

TEST_F(HideWindowTest, QuitFlagEndsTheWaitWithZero) {
  timeline_.After(50, [] { script::State().quit.store(true); });
  // The quit flag ends the wait with 0 and still restores the window.
  EXPECT_EQ(screens::HideWindowUntilClick(), 0);
  EXPECT_EQ(Now().window, 1);
}

TEST_F(HideWindowTest, SceneWithoutUiLeavesTheInterfaceAsItWas) {
  graphics::Graphics().layers.live[2].kind = graphics::kLayerMovie;
  // The wheel step is set before composing. It reads kWheelNone afterwards, while the window, the
  // top-most values and both layers must come back unchanged.
  WheelStep(kWheelUp);
  graphics::Plane scene;
  ASSERT_TRUE(graphics::CreatePlane(scene, 208, 576));
  screens::ComposeSceneWithoutUi(scene);
  graphics::FreePlane(scene);
  const Shown after = Now();
  EXPECT_EQ(after.window, 1);
  EXPECT_EQ(after.topMost0, 255);
  EXPECT_EQ(after.topMost1, 128);
  EXPECT_EQ(after.layer, graphics::kLayerMasked);
  EXPECT_EQ(graphics::Graphics().layers.live[2].kind, graphics::kLayerMovie);
  EXPECT_EQ(TakeWheel(0), kWheelNone);
}

// One hit-test case: the cursor, the screen rectangle the mask is shown in, and the code expected.
struct HitCase {
  const char* name;
  GamePoint cursor;
  ButtonRect area;  // the rectangle the mask is shown in
  int32_t result;
};
void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.name;
}

class HitTest : public ScreensTest, public ::testing::WithParamInterface<HitCase> {};

// A 40 x 30 mask: code 7 in its top ten lines, 8 in the middle ten, 9 in the bottom ten.
TEST_P(HitTest, ReadsTheMaskBottomUp) {
  const HitCase& c = GetParam();
  graphics::Plane mask;
  ASSERT_TRUE(graphics::CreatePlane(mask, 40, 30));
  PaintMask(mask, {0, 0, 40, 10}, 7);
  PaintMask(mask, {0, 10, 40, 10}, 8);
  PaintMask(mask, {0, 20, 40, 10}, 9);
  MoveCursor(c.cursor);
  // In the 40 x 30 rectangle at (100, 50), cursor row 15 reads code 8 and row 29 reads code 9. x
  // 140 and y 80 lie just past the rectangle, so they give 0. With a rectangle only 10 high, row 9
  // still reads 7, so the rectangle shows the mask's top lines.
  EXPECT_EQ(screens::HitTestMask(mask, c.area.x, c.area.y, c.area.w, c.area.h, 30), c.result);
  graphics::FreePlane(mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(HitCase{"top_left", {100, 50}, {100, 50, 40, 30}, 7},
                      HitCase{"middle", {139, 65}, {100, 50, 40, 30}, 8},
                      HitCase{"bottom_right", {139, 79}, {100, 50, 40, 30}, 9},
                      HitCase{"left_of", {99, 60}, {100, 50, 40, 30}, 0},
                      HitCase{"right_edge_is_out", {140, 60}, {100, 50, 40, 30}, 0},
                      HitCase{"bottom_edge_is_out", {120, 80}, {100, 50, 40, 30}, 0},
                      HitCase{"taller_mask_top", {100, 50}, {100, 50, 40, 10}, 7},
                      HitCase{"taller_mask_bottom", {139, 59}, {100, 50, 40, 10}, 7}),
    [](const ::testing::TestParamInfo<HitCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace nivar::testing
