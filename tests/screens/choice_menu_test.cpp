// The choice menu over the story's surroundings: records filled directly (or by the script's
// instructions), looks cut from two flat planes, input delivered while the menu waits.
#include "screens/choice_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "save/global_block.h"
#include "save/save_state.h"
#include "screen_pictures.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"

namespace nivar::testing {
namespace {

using script::ChoiceRecord;

// The looks' colours as 0xRRGGBB, compared against ColourAt on the overlay; PaintLook hands the
// low byte to Fill first, so a plane filled from kLookNormal reads back as kLookNormal, and
// kLookPlain matches the 0x20, 0x80, 0x20 fill used for plane 3.
constexpr uint32_t kLookNormal = 0x3050A0, kLookOver = 0xC04020, kLookPlain = 0x208020;
// Rectangles for records 0 to 2, each 80 x 30 and 50 px below the last; Offer(i) uses kLooks[i] as
// both the normal and the hover rectangle, and the tests click Centre(kLooks[i]) to pick record i.
constexpr ButtonRect kLooks[3] = {{20, 100, 80, 30}, {20, 150, 80, 30}, {20, 200, 80, 30}};
// Bar codes only the menu acts on.
constexpr ButtonRect kMenuSkip{120, 0, 20, 20};     // 50
// Clicked in the bar test to turn auto mode on; a later press of kMenuSkip turns it off again.
constexpr ButtonRect kMenuAuto{140, 0, 20, 20};     // 40
// Clicking this code makes the menu return screens::kQuit with every on flag cleared.
constexpr ButtonRect kMenuAbandon{160, 0, 20, 20};  // 253
// Index into Input().functionKeyFlags; setting it makes the menu run the fake load screen
// registered in the abandon test.
constexpr size_t kF4 = 3;                           // the load screen's shortcut

// Notes the choice overlay's alpha at every sleep, so that fades can be followed step by step.
class AlphaRecorder final : public platform::Clock {
 public:
  // Every call goes to the wrapped clock unchanged; only SleepMs adds a note.
  explicit AlphaRecorder(platform::Clock& inner) : inner_(inner) {}
  uint32_t TickMs() override { return inner_.TickMs(); }
  // The note comes before the sleep, so it captures the alpha of the frame being waited on.
  void SleepMs(uint32_t ms) override {
    Note();
    inner_.SleepMs(ms);
  }
  platform::LocalTime Now() override { return inner_.Now(); }

  // A value is appended only when it differs from the last one, so a run of sleeps at one alpha is
  // noted once: sleeps at 0, 0, 12 give {0, 12}.
  void Note() {
    const int32_t alpha = LoadShared(graphics::Graphics().topMostValue[1]);
    if (alphas.empty() || alphas.back() != alpha) alphas.push_back(alpha);
  }
  // Public so the tests can read it; Menu clears it before each run.
  std::vector<int32_t> alphas;

 private:
  platform::Clock& inner_;
};

// Each test drives the menu through timeline_: scheduled actions run while the menu waits, and
// Menu checks afterwards that all of them were used.
class ChoiceMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // If the base setup failed, the planes and windows used below may not exist.
    if (HasFatalFailure()) return;
    WriteSystemSounds();
    FillBar();
    graphics::GraphicsState& g = graphics::Graphics();
    // Codes are painted into the mask of window 2, where the menu looks them up on a click.
    PaintMask(g.wnd[2], kMenuSkip, 50);
    PaintMask(g.wnd[2], kMenuAuto, 40);
    PaintMask(g.wnd[2], kMenuAbandon, 253);
    // Planes 1 and 2 are the normal and hover looks that Offer refers to.
    PaintLook(1, kLookNormal);
    PaintLook(2, kLookOver);
    // The measured time that fades are stepped by: FadesStepByTheMeasuredTimes adds 8 ms of
    // drawing and gets 700 / (20 + 8) = 25 steps.
    Settings().transitionTimes[0] = 20;
    // By default a click does not cut a fade short; one case in the fade test turns this on.
    Settings().clicksEndEffects = 0;
    // With auto-move off the menu leaves the cursor where the test put it.
    script::State().global.settings.mouseAutoMoveFlg = 0;
    // Installed as the platform clock so every sleep of the menu, and of the drawing hook, is
    // noted.
    recorder_ = std::make_unique<AlphaRecorder>(timeline_);
    platform::SetClock(recorder_.get());
    // Drains the sound calls made so far, so SystemSounds counts only what the menu starts.
    SoundCalls();
  }
  void TearDown() override {
    // One test points this at a local variable, which would dangle once that test ends.
    save::Hooks().shell.keyboardCursorMode = nullptr;
    ScreensTest::TearDown();
  }

  static void PaintLook(int plane, uint32_t rgb) {
    graphics::Plane& p = graphics::PlaneByNumber(plane);
    Fill(p, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    // A full mask with the used flag makes every pixel of the look opaque.
    std::memset(p.maskBits, 255, p.maskCapacity);
    p.MaskFlg = graphics::kMaskUsed;
  }

  // The story's choice table, which the menu reads and whose on flags it changes.
  static ChoiceRecord& Record(int i) { return script::State().game.story.choices[i]; }
  static void Offer(int i, const ButtonRect& normal, const ButtonRect& over) {
    ChoiceRecord& r = Record(i);
    // Resetting first drops texts, source offsets and planes left by an earlier case.
    r = ChoiceRecord{};
    r.normalPlane = 1;
    r.overPlane = 2;
    r.normalX = static_cast<uint16_t>(normal.x);
    r.normalY = static_cast<uint16_t>(normal.y);
    r.normalWidth = static_cast<uint16_t>(normal.w);
    r.normalHeight = static_cast<uint16_t>(normal.h);
    r.overX = static_cast<uint16_t>(over.x);
    r.overY = static_cast<uint16_t>(over.y);
    r.overWidth = static_cast<uint16_t>(over.w);
    r.overHeight = static_cast<uint16_t>(over.h);
    // Only records with on set count as offered.
    r.on = 1;
  }
  static void Offer(int i) { Offer(i, kLooks[i], kLooks[i]); }
  // Every record is cleared first, so only the listed ones are on; an empty list leaves none,
  // which the menu rejects at once.
  static void OfferOnly(std::initializer_list<int> records) {
    for (ChoiceRecord& r : script::State().game.story.choices) r = ChoiceRecord{};
    for (int i : records) Offer(i);
  }
  // Adds the on fields, so a record whose flag holds more than 1 would count more than once.
  static int OnCount() {
    int n = 0;
    for (const ChoiceRecord& r : script::State().game.story.choices) n += r.on;
    return n;
  }

  // Sets one arrow flag; the menu is expected to clear it when it reads it.
  static void Key(Arrow arrow) { StoreShared(Input().arrowFlags[arrow], uint8_t{1}); }
  static void Enter() { StoreShared(Input().returnFlag, uint8_t{1}); }
  // A right press away from the bar and the looks.
  static void RightClickNow() { PressRight(kOffTheBar); }

  // `action` once the menu has waited a while (the system sounds take some time to start).
  void Then(std::function<void()> action) { timeline_.WhenWaiting(std::move(action), 100); }
  // The texts of the reports so far.
  std::vector<std::string> Reported() {
    // Collects the text of every message box shown so far.
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  // The defaults (1, 1, -1) are what the plain navigation tests use; the fade tests pass 0 for the
  // first two, and the forced tests pass a record number as the third.
  int32_t Menu(int32_t quickIn = 1, int32_t quickOut = 1, int32_t forced = -1) {
    recorder_->alphas.clear();
    const int32_t result = screens::ChoiceMenu("", quickIn, quickOut, forced);
    // This note after the return catches the alpha the menu leaves behind, such as the closing 0
    // in the fade test.
    recorder_->Note();
    // An action never taken means the menu returned before it consumed all the scheduled input.
    EXPECT_TRUE(timeline_.Done()) << "input left over";
    return result;
  }

  // The choice overlay's colour at a screen point.
  static uint32_t Shown(GamePoint p) { return ColourAt(graphics::Graphics().topMost[1], p.x, p.y); }
  // Both overlay alphas at 0: the choice overlay and the one beside it are hidden.
  static void ExpectOverlaysHidden() {
    EXPECT_EQ(graphics::Graphics().topMostValue[0], 0);
    EXPECT_EQ(graphics::Graphics().topMostValue[1], 0);
  }
  // Sounds started on the system channel (hover and click).
  int SystemSounds() {
    int n = 0;
    // rfind with position 0 is a prefix test, so only calls starting with "play 7 " count.
    for (const std::string& call : SoundCalls()) n += call.rfind("play 7 ", 0) == 0 ? 1 : 0;
    return n;
  }

  // Owned by the fixture and installed as the clock, so it must outlive every menu run.
  std::unique_ptr<AlphaRecorder> recorder_;
};

TEST_F(ChoiceMenuTest, UpAndDownMoveAmongTheOfferedRecordsOnly) {
  struct Case {
    const char* what;
    std::initializer_list<int> offered;
    std::vector<Arrow> keys;
    int32_t chosen;
  };
  // Traced with {1, 2} offered: down gives 1, down gives 2, and down again wraps to 1.
  const Case cases[] = {
      {"down from none", {0, 2}, {kArrowDown}, 0},
      {"down from 0 skips 1", {0, 2}, {kArrowDown, kArrowDown}, 2},
      {"up from none: the last slot", {0, 2}, {kArrowUp}, 2},
      {"up from 0 stays", {0, 2}, {kArrowDown, kArrowUp}, 0},
      {"up from 2 skips 1", {0, 2}, {kArrowUp, kArrowUp}, 0},
      {"down past the last wraps to the first offered",
       {1, 2},
       {kArrowDown, kArrowDown, kArrowDown},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfferOnly(c.offered);
    // Each key is its own action, so the menu sees them on separate waits and moves once per key.
    for (Arrow key : c.keys) Then([key] { Key(key); });
    Then([] { Enter(); });
    EXPECT_EQ(Menu(), c.chosen);
    // A normal choice leaves the on flags alone; the quit cases expect them cleared instead.
    EXPECT_EQ(OnCount(), static_cast<int>(c.offered.size())) << "a choice keeps the on flags";
  }
}

// Record 0's looks in the test below, and where the cursor goes.
constexpr ButtonRect kShiftedNormal{20, 100, 80, 30}, kShiftedOver{60, 100, 80, 30};
// Record 0's normal look spans x 20 to 100 and its hover look x 60 to 140, so x 30 lies only in
// the normal look, x 120 only in the hover look, and x 80 in both.
constexpr GamePoint kNormalOnly{30, 110}, kOverOnly{120, 110}, kBoth{80, 110};

TEST_F(ChoiceMenuTest, TheNormalLookHighlightsAndTheHoverLookTakesTheClick) {
  OfferOnly({1});
  // Record 0's hover look lies to the right of its normal look, overlapping it.
  Offer(0, kShiftedNormal, kShiftedOver);
  Then([this] {
    // Before the cursor arrives, only the normal look is drawn, and the part of the hover look
    // outside it is still empty.
    EXPECT_EQ(Shown(kNormalOnly), kLookNormal);
    EXPECT_EQ(Shown(kOverOnly), 0u) << "no hover look before the cursor comes";
    // Highlighting follows the normal look, so the cursor goes where the hover look is not.
    MoveCursor(kNormalOnly);
  });
  Then([this] {
    EXPECT_EQ(Shown(kOverOnly), kLookOver);
    EXPECT_EQ(Shown(kNormalOnly), kLookNormal);
    // One hover sound as record 0 is highlighted.
    EXPECT_EQ(SystemSounds(), 1);
    // A click inside the normal look but outside the hover look does not choose.
    ClickAt(kNormalOnly);
  });
  Then([this] {
    EXPECT_EQ(SystemSounds(), 0) << "the same record again, and a click outside the hover look";
    // Here the click lands in the hover look, but the pointer is off the normal look, so nothing
    // is highlighted and nothing is chosen.
    ClickAt(kOverOnly);
  });
  Then([this] {
    EXPECT_EQ(SystemSounds(), 0) << "off the normal look nothing is highlighted anew";
    // Only a point inside both looks, highlighted and clicked, makes the choice.
    ClickAt(kBoth);
  });
  EXPECT_EQ(Menu(), 0);
  EXPECT_EQ(SystemSounds(), 1) << "the click";
}

// The click is latched on record 0 while the pointer still rests elsewhere, as when it jumps and
// clicks between two passes of the loop: the click counts where it happened.
TEST_F(ChoiceMenuTest, AClickCountsWhereItHappenedNotWhereThePointerIsNow) {
  OfferOnly({0, 1});
  Then([] { MoveCursor(kOffTheBar); });
  // The press lands on record 0 while the pointer stays off the bar.
  Then([] { PressLeft(Centre(kLooks[0]), 0); });
  EXPECT_EQ(Menu(), 0);
}

TEST_F(ChoiceMenuTest, AForcedChoiceShowsItsHoverLookAndWaitsUnlessSkipping) {
  struct Case {
    const char* what;
    int32_t skip;
    bool control;
    bool waits;
  };
  const Case cases[] = {{"shown for 500 ms", 0, false, true},
                        {"skip mode", 1, false, false},
                        {"control held", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfferOnly({0, 1});
    // Skip mode or a held control key makes a forced choice skip its 500 ms wait.
    StoreShared(SkipFlg(), c.skip);
    HoldControl(c.control);
    const uint32_t start = platform::TickMs();
    // No input is scheduled: the forced record 1 is chosen on its own.
    EXPECT_EQ(Menu(1, 1, 1), 1);
    EXPECT_EQ(platform::Elapsed(platform::TickMs(), start) >= 500, c.waits);
    HoldControl(false);
    // After the return, record 1 still shows its hover look and record 0 its normal look.
    EXPECT_EQ(Shown(Centre(kLooks[1])), kLookOver);
    EXPECT_EQ(Shown(Centre(kLooks[0])), kLookNormal);
    // The forced choice plays no hover sound, only the click.
    EXPECT_EQ(SystemSounds(), 1) << "the click sound only";
    // The menu clears skip mode after the choice in every case.
    EXPECT_EQ(SkipFlg(), 0);
  }
}

TEST_F(ChoiceMenuTest, AForcedRecordOutsideTheTableIsReportedAndTheMenuWaits) {
  OfferOnly({0});
  Then([] { Key(kArrowDown); });
  Then([] { Enter(); });
  // Record 12 is reported, then ignored, and the keys choose record 0 as in an unforced menu.
  EXPECT_EQ(Menu(1, 1, 12), 0);
  EXPECT_EQ(Reported(), std::vector<std::string>{"选择菜单 : 指定的选项须为0～9 : 12"});
}

TEST_F(ChoiceMenuTest, FadesStepByTheMeasuredTimes) {
  // Every composition costs 8 ms.
  graphics::Graphics().hooks.drawMouths = [](graphics::Plane&) { platform::SleepMs(8); };
  OfferOnly({0});
  Then([] { Key(kArrowDown); });
  Then([] { Enter(); });
  // Zero for both quick arguments runs both the fade-in and the fade-out.
  EXPECT_EQ(Menu(0, 0), 0);
  // 700 / (20 + 8) = 25 steps in, then 8 less every 15 ms out.
  std::vector<int32_t> expected{0};
  // Step i is 256 * i / 25 - 1: i = 1 gives 10 - 1 = 9, and i = 24 gives 245 - 1 = 244.
  for (int i = 1; i < 25; ++i) expected.push_back(256 * i / 25 - 1);
  expected.push_back(255);
  // The fade-out starts at 255 - 8 = 247 and ends at 7, since 7 - 8 is below 0; the final 0 is the
  // note Menu takes after the return.
  for (int alpha = 247; alpha >= 0; alpha -= 8) expected.push_back(alpha);
  expected.push_back(0);
  EXPECT_EQ(recorder_->alphas, expected);
  ExpectOverlaysHidden();
}

TEST_F(ChoiceMenuTest, UnmeasuredTimesStillFadeInWithinTheAlphaRange) {
  // With no measured time, only the range and the order of the fade-in are checked.
  Settings().transitionTimes[0] = 0;
  OfferOnly({0});
  Then([] { Key(kArrowDown); });
  Then([] { Enter(); });
  // The fade-out is quick here, so the last entry drops straight to 0.
  EXPECT_EQ(Menu(0, 1), 0);
  const std::vector<int32_t>& alphas = recorder_->alphas;
  ASSERT_GE(alphas.size(), 3u);
  EXPECT_EQ(alphas[alphas.size() - 2], 255);
  // The last entry is left out: it is the 0 noted after the return, not part of the fade-in.
  for (size_t i = 0; i + 1 < alphas.size(); ++i) {
    EXPECT_GE(alphas[i], i > 0 ? alphas[i - 1] : 0) << "at " << i;
    EXPECT_LE(alphas[i], 255);
  }
}

TEST_F(ChoiceMenuTest, FadesEndEarlyOnControlOrOnAClickWhenTheSettingSaysSo) {
  struct Case {
    const char* what;
    bool byClick;
    int32_t setting;
    bool cut;
  };
  const Case cases[] = {{"control", false, 0, true},
                        {"click with the setting", true, 1, true},
                        {"click without the setting", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Decides whether a left click, and not just control, cuts a fade.
    Settings().clicksEndEffects = c.setting;
    OfferOnly({0});
    Then([] { Key(kArrowDown); });
    Then([] { Enter(); });
    // Early in the fade-out.
    timeline_.After(30, [&c] {
      if (c.byClick) {
        ClickAt(kOffTheBar);
      } else {
        HoldControl(true);
      }
    });
    const int32_t chosen = Menu(0, 0);
    HoldControl(false);
    ReleaseLeft();
    EXPECT_EQ(chosen, 0);
    // 7 is the last fade-out step from 247 in steps of 8, so finding it means the fade ran to its
    // end.
    const bool faded =
        std::find(recorder_->alphas.begin(), recorder_->alphas.end(), 7) != recorder_->alphas.end();
    EXPECT_EQ(faded, !c.cut);
  }
}

TEST_F(ChoiceMenuTest, SkipModeNeitherFadesNorOutlastsTheChoice) {
  struct Case {
    const char* what;
    int32_t skip, superSkip;
  };
  const Case cases[] = {{"skip", 1, 0}, {"super skip", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfferOnly({0});
    StoreShared(SkipFlg(), c.skip);
    StoreShared(SuperSkipFlg(), c.superSkip);
    // Auto mode is set as well, to check that the menu clears it too.
    StoreShared(AutoFlg(), int32_t{1});
    Then([] { Key(kArrowDown); });
    Then([] { Enter(); });
    EXPECT_EQ(Menu(0, 0), 0);
    for (int32_t alpha : recorder_->alphas)
      EXPECT_TRUE(alpha == 0 || alpha == 255 || (c.skip == 0 && alpha <= 247)) << "alpha " << alpha;
    // All three modes are off once the menu returns.
    EXPECT_EQ(SkipFlg(), 0);
    EXPECT_EQ(AutoFlg(), 0);
    EXPECT_EQ(SuperSkipFlg(), 0);
  }
}

TEST_F(ChoiceMenuTest, TheBarTogglesSkipAndAutoForTheWaitOnly) {
  OfferOnly({0});
  Then([] { ClickAt(Centre(kMenuAuto)); });
  Then([] {
    EXPECT_EQ(AutoFlg(), 1);
    EXPECT_EQ(SkipFlg(), 0);
    // Any click off the bar ends auto mode.
    ClickAt(kOffTheBar);
  });
  Then([] {
    EXPECT_EQ(AutoFlg(), 0) << "a click off the bar ends auto mode";
    ClickAt(Centre(kMenuAuto));
  });
  // Turning skip on turns auto off, as the next action checks.
  Then([] { ClickAt(Centre(kMenuSkip)); });
  Then([] {
    EXPECT_EQ(SkipFlg(), 1);
    EXPECT_EQ(AutoFlg(), 0) << "skip ends auto";
    // The window's own clearing on a press does not reach the menu's copies.
    StoreShared(SkipFlg(), int32_t{0});
  });
  Then([] {
    EXPECT_EQ(SkipFlg(), 1);
    Key(kArrowDown);
  });
  Then([] { Enter(); });
  EXPECT_EQ(Menu(1, 0), 0);
  // 247 is the first fade-out step, so its absence means no fade-out, even though 0 was asked for.
  EXPECT_EQ(std::count(recorder_->alphas.begin(), recorder_->alphas.end(), 247), 0)
      << "skipping when the choice was made: no fade-out";
  // Both modes are cleared on return, even though skip was on when the choice was made.
  EXPECT_EQ(SkipFlg(), 0);
  EXPECT_EQ(AutoFlg(), 0);
}

TEST_F(ChoiceMenuTest, TheBarAbandonsOrEndsTheMenuWhenTheStateIsReplaced) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int32_t result;
    int onAfter;
  };
  // Abandoning clears every on flag; a load through the shortcut returns kStateReplaced and leaves
  // both offered records on.
  const Case cases[] = {
      {"abandon code", [] { ClickAt(Centre(kMenuAbandon)); }, screens::kQuit, 0},
      {"a load from the shortcut", [] { StoreShared(Input().functionKeyFlags[kF4], uint8_t{1}); },
       screens::kStateReplaced, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake load screen answers kStateReplaced whenever it runs.
    RegisterFakes({{screens::kLoad, {screens::kStateReplaced}}});
    OfferOnly({0, 1});
    Then(c.act);
    EXPECT_EQ(Menu(1, 0), c.result);
    EXPECT_EQ(OnCount(), c.onAfter);
    ExpectOverlaysHidden();
    // Neither way out fades the overlay.
    EXPECT_EQ(std::count(recorder_->alphas.begin(), recorder_->alphas.end(), 247), 0)
        << "no fade-out";
  }
}

TEST_F(ChoiceMenuTest, QuitDuringTheFadeInOrTheWaitAbandonsTheMenu) {
  struct Case {
    const char* what;
    bool inFade;
  };
  const Case cases[] = {{"fade-in", true}, {"wait", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfferOnly({0, 1, 2});
    const auto quit = [] { script::State().quit.store(true); };
    if (c.inFade) {
      // 100 ms after the start falls inside the fade-in, since Menu(0, 0) fades in; the other case
      // quits once the menu waits.
      timeline_.After(100, quit);
    } else {
      Then(quit);
    }
    EXPECT_EQ(Menu(0, 0), screens::kQuit);
    script::State().quit.store(false);
    if (c.inFade) {
      // No 255 means the fade-in never finished.
      EXPECT_EQ(std::count(recorder_->alphas.begin(), recorder_->alphas.end(), 255), 0);
    }
    // Quitting clears the on flags, unlike a normal choice.
    EXPECT_EQ(OnCount(), 0);
    ExpectOverlaysHidden();
  }
}

TEST_F(ChoiceMenuTest, NoOfferedRecordAbandonsAtOnce) {
  OfferOnly({});
  // With nothing offered, the menu returns kQuit without waiting, so no input is scheduled.
  EXPECT_EQ(Menu(0, 0), screens::kQuit);
  EXPECT_EQ(Reported(), std::vector<std::string>{"选择菜单 : 没有可选的选项"});
  ExpectOverlaysHidden();
}

TEST_F(ChoiceMenuTest, ARightClickOpensTheLastSlotScreenWhenTheSettingsAllowIt) {
  struct Case {
    const char* what;
    int32_t rightClickFlg;
    int32_t saveScreenResult;
    int32_t result;
    std::vector<int32_t> visits;
    int onAfter;
  };
  // The save screen's answer decides the result: kResume goes back to the menu, where the keys
  // choose 0; kLeave becomes kQuit and clears the flags; kStateReplaced is passed through; with
  // the switch at 0 no screen opens.
  const Case cases[] = {
      {"back to the menu", 1, screens::kResume, 0, {screens::kSave}, 1},
      {"the screen left the game", 1, screens::kLeave, screens::kQuit, {screens::kSave}, 0},
      {"a load", 1, screens::kStateReplaced, screens::kStateReplaced, {screens::kSave}, 1},
      {"right clicks switched off", 0, screens::kLeave, 0, {}, 1},
  };
  // Setting 0 makes a right click open the screen named in the global block, here kSave.
  Settings().rightClickAction = 0;
  save::Global().rightClickScreen = screens::kSave;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    visits_.clear();
    RegisterFakes({{screens::kSave, {c.saveScreenResult}}});
    script::State().game.switches.rightClickFlg = c.rightClickFlg;
    OfferOnly({0});
    Then([] { RightClickNow(); });
    // Keys are scheduled only when the menu goes on waiting; otherwise they would be left unused
    // and Menu's Done check would fail.
    if (c.result == 0) {
      Then([] { Key(kArrowDown); });
      Then([] { Enter(); });
    }
    EXPECT_EQ(Menu(), c.result);
    EXPECT_EQ(visits_, c.visits);
    EXPECT_EQ(OnCount(), c.onAfter);
    // The right button is released and reset between cases so the next case starts clean.
    ReleaseRight();
    TakeRightClick(nullptr);
  }
}

TEST_F(ChoiceMenuTest, ARightClickHidesTheWindowUntilAClickWithTheOtherSetting) {
  // Setting 1 makes a right click hide the window instead of opening a screen.
  Settings().rightClickAction = 1;
  script::State().game.switches.rightClickFlg = 1;
  OfferOnly({0});
  Then([] { RightClickNow(); });
  timeline_.After(50, [] {
    // While hidden, both overlays are at 0; a click off the bar brings them back.
    ExpectOverlaysHidden();
    ClickAt(kOffTheBar);
  });
  Then([] {
    // The choice overlay is back at full alpha.
    EXPECT_EQ(graphics::Graphics().topMostValue[1], 255);
    Key(kArrowDown);
  });
  Then([] { Enter(); });
  EXPECT_EQ(Menu(), 0);
  // No screen was visited.
  EXPECT_EQ(visits_, std::vector<int32_t>{});
}

TEST_F(ChoiceMenuTest, WithArrowKeysMovingTheCursorTheWheelOpensTheHistory) {
  int32_t cursorMode = 1;
  // The hook points at a local; TearDown resets it before this frame goes away.
  save::Hooks().shell.keyboardCursorMode = &cursorMode;
  // The fake history screen answers 1 and returns to the menu.
  RegisterFakes({{screens::kHistory, {1}}});
  OfferOnly({0, 1});
  Then([] { WheelStep(1); });
  Then([this] {
    EXPECT_EQ(visits_, std::vector<int32_t>{screens::kHistory});
    // The wheel step was used up when the history opened.
    EXPECT_EQ(Input().wheelDirection, kWheelNone);
    // The arrow keys belong to the cursor now.
    Key(kArrowDown);
    Enter();
  });
  Then([] { ClickAt(Centre(kLooks[1])); });
  EXPECT_EQ(Menu(), 1);
  // The history opened only once.
  EXPECT_EQ(visits_, std::vector<int32_t>{screens::kHistory});
}

TEST_F(ChoiceMenuTest, TheCursorMovesToTheAutoMovePointWhenTheSettingIsOn) {
  struct Case {
    int32_t flag;
    GamePoint expected;
  };
  // The auto-move point (50, 210) lies inside record 2's rectangle, x 20 to 100 and y 200 to 230;
  // with the setting off, the cursor stays at kOffTheBar.
  const Case cases[] = {{1, {50, 210}}, {0, kOffTheBar}};
  // The menu places the cursor through this port, so the test's cursor follows it.
  InputPorts().placeCursor = [](GamePoint p) { MoveCursor(p); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    MoveCursor(kOffTheBar);
    script::State().global.settings.mouseAutoMoveFlg = c.flag;
    script::State().game.story.choiceAutoMove[0] = 50;
    script::State().game.story.choiceAutoMove[1] = 210;
    OfferOnly({2});
    GamePoint at;
    // Forcing record 2 means no input needs to be scheduled.
    const int32_t chosen = Menu(1, 1, 2);
    GetCursorInGame(&at);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

TEST_F(ChoiceMenuTest, TheTextsAreDrawnInTheirColoursOnTheLooks) {
  OfferOnly({0});
  ChoiceRecord& r = Record(0);
  std::strcpy(r.normalText, "AB");
  std::strcpy(r.overText, "AB");
  // Both texts start 4 px inside the look's corner.
  r.normalTextX = r.overTextX = 4;
  r.normalTextY = r.overTextY = 4;
  // Counts the pixels of one colour inside record 0's rectangle on the overlay.
  const auto count = [](uint32_t rgb) {
    int n = 0;
    const ButtonRect& look = kLooks[0];
    for (int y = look.y; y < look.y + look.h; ++y)
      for (int x = look.x; x < look.x + look.w; ++x) n += Shown({x, y}) == rgb ? 1 : 0;
    return n;
  };
  int normalText = 0, overText = 0;
  Then([&] {
    // 0x969696 is the normal text's colour, looked for before the cursor arrives; white is looked
    // for once record 0 is hovered.
    normalText = count(0x969696);
    MoveCursor(Centre(kLooks[0]));
  });
  Then([&] {
    overText = count(0xFFFFFF);
    ClickAt(Centre(kLooks[0]));
  });
  EXPECT_EQ(Menu(), 0);
  EXPECT_GT(normalText, 0);
  EXPECT_GT(overText, 0);
}

TEST_F(ChoiceMenuTest, ALookFromAPictureWithoutAMaskShowsWhole) {
  graphics::Plane& plain = graphics::PlaneByNumber(3);
  Fill(plain, 0x20, 0x80, 0x20);
  // The mask is all zero and flagged opaque, and the overlay is still expected to show the whole
  // look with mask 255.
  std::memset(plain.maskBits, 0, plain.maskCapacity);
  plain.MaskFlg = graphics::kMaskOpaque;
  OfferOnly({0});
  Record(0).normalPlane = 3;
  const GamePoint centre = Centre(kLooks[0]);
  Then([centre] {
    EXPECT_EQ(Shown(centre), kLookPlain);
    EXPECT_EQ(MaskAt(graphics::Graphics().topMost[1], centre.x, centre.y), 255);
    ClickAt(centre);
  });
  EXPECT_EQ(Menu(), 0);
}

TEST_F(ChoiceMenuTest, ABrokenRecordIsReportedAndTheMenuGoesOn) {
  OfferOnly({0, 1});
  // An unknown plane number is reported with the record's number and the value.
  Record(0).normalPlane = 999;
  // A source offset far outside the plane gives no report of its own; record 1 can still be
  // chosen.
  Record(1).normalSrcX = 60000;  // far outside its plane
  Then([] { ClickAt(Centre(kLooks[1])); });
  EXPECT_EQ(Menu(), 1);
  EXPECT_EQ(Reported(), std::vector<std::string>{"选择菜单 : 选项0的普通平面编号无效 : 999"});
}

TEST_F(ChoiceMenuTest, ANameWindowClickReplaysTheVoiceAndSelectStoresTheChoice) {
  // These actions are scheduled before Run, so they are used while the script's menu waits.
  Then([] { ClickAt(kOffTheBar); });  // ends the spoken line
  Then([] { ClickAt(kInNameWindow); });
  Then([this] {
    // The click on the name window stops the voice and plays it again.
    EXPECT_EQ(VoiceEvents(), (std::vector<std::string>{"play", "stop", "play"}));
    ClickAt(Centre(kLooks[1]));
  });
  // Loose sounds hide the pack's, so the voice goes beside the system sounds.
  WriteSystemSounds({"vo_0001a"});
  ASSERT_TRUE(script::CreateRegister("_r", script::kRegInt));
  // The two 70 lines carry the same rectangles as kLooks[0] and kLooks[1], so a click at
  // Centre(kLooks[1]) hits record 1; _r, the first argument of the last line, holds 1 afterwards.
  Run({"#Alice=vo_0001a", "&9\"x\"", "70(0,1,2,20,100,20,100,0,0,0,0,80,30,80,30,0,0,0,0,0)",
       "70(1,1,2,20,150,20,150,0,0,0,0,80,30,80,30,0,0,0,0,0)", "71(0,\"A\",\"A\",1)",
       "71(1,\"B\",\"B\",1)", "72(_r,1,1,1,-1)"});
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(script::IntRead("_r"), 1);
  // A choice save point was taken, holding the story with record 1 on.
  EXPECT_EQ(SavePoints().choiceSaveValid, 1);
  EXPECT_EQ(SavePoints().choiceSave.story.choices[1].on, 1);
  EXPECT_EQ(Reported(), std::vector<std::string>{});
}

}  // namespace
}  // namespace nivar::testing
