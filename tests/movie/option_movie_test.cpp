// The option-movie screen: the options drawn from their registers, switched by clicks, the preview
// movie that plays through the window's shape while option 1 is on, and the ways out; and the
// rule that lets an option switch a script's movie layer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "platform/audio_output.h"
#include "screens/option_movie_screen.h"
#include "screens/screen_pictures.h"
#include "screens/screens.h"
#include "screens/screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "tools/movie/movie_writer.h"

namespace nivar::testing {
namespace {

// The screen pictures are 208x576. kBase is the plain picture's colour and kSelected the selected
// picture's, so a button's centre colour tells whether it is drawn selected.
constexpr int kWidth = 208, kHeight = 576;
constexpr uint32_t kBase = 0x101010, kSelected = 0x00FF00;
// Buttons: option n's "on" and "off" side by side in row n, option 4's four values in row 4.
constexpr Area kWindow{150, 0, 50, 60};  // where the preview shows, inside the movie's picture
// A resting cursor spot near the bottom-right corner, outside every button area.
constexpr GamePoint kRest{204, 570};

Area ButtonArea(int32_t code) {
  // Codes up to 60 come in on/off pairs. A code with an odd tens digit (10, 30, 50) sits at x 0
  // and one with an even tens digit at x 40, in row y = 20 * ((code - 1) / 20); so 30 and 40 share
  // row 20. Codes 70 to 100 sit in row 80 at x = (code - 70) / 10 * 40, so 90 is at x 80. Anything
  // larger, here 190, is at (100, 200).
  if (code <= 60) return {code % 20 == 10 ? 0 : 40, 20 * ((code - 1) / 20), 20, 20};
  if (code <= 100) return {(code - 70) / 10 * 40, 80, 20, 20};
  return {100, 200, 20, 20};  // 190, close
}
GamePoint CentreOf(int32_t code) {
  // Halves with integer division: code 90's area (80, 80, 20, 20) gives the centre (90, 90).
  const Area a = ButtonArea(code);
  return {a.x + a.w / 2, a.y + a.h / 2};
}

class OptionMovieTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Stops if the base fixture's SetUp failed fatally, since everything below relies on it.
    if (HasFatalFailure()) return;
    platform::SetAudioDevice(&audio_);
    WriteFlatPicture("Option", kWidth, kHeight, kBase);
    WriteFlatPicture("OptionC", kWidth, kHeight, kSelected);
    std::vector<Button> buttons;
    // The mask paints each button's area with its code. Code 200 also gets an area, so a click can
    // land on a code that no button uses.
    for (int32_t code : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 190})
      buttons.push_back({ButtonArea(code), static_cast<uint8_t>(code)});
    buttons.push_back({{100, 240, 20, 20}, 200});
    WriteMaskPicture("OptionM", kWidth, kHeight, buttons);
    // The mask is 255 only over kWindow, so the preview may show only there.
    WriteMaskPicture("OpMvMask", kWidth, kHeight, {{kWindow, 255}});
    WriteSystemSounds();
    std::filesystem::create_directories(env_->path() + "/movie");
    // A silent preview as wide as the screen and 120 rows tall, written as AVI and then renamed to
    // movie/Option.mpg, the file the screen's preview is expected to play.
    tools::MovieRecipe preview = tools::LosslessRecipe(kWidth, 120, 25, 2.0);
    preview.audio = false;
    std::string error;
    const std::string made = env_->path() + "/movie/preview.avi";
    ASSERT_TRUE(tools::WriteMovie(made, preview, &error)) << error;
    std::filesystem::rename(made, env_->path() + "/movie/Option.mpg");
    // Starts with the cursor away from every button area.
    MoveCursor(kRest);
  }
  void TearDown() override {
    movie::ResetMoviesForNewGame();
    platform::SetAudioDevice(nullptr);
    ScreensTest::TearDown();
  }

  // Stores the four values into :OptionNum1 to :OptionNum4 in order.
  static void SetOptions(int32_t one, int32_t two, int32_t three, int32_t four) {
    const int32_t values[] = {one, two, three, four};
    for (int n = 0; n < 4; ++n)
      script::InsertRegister(":OptionNum" + std::to_string(n + 1), values[n]);
  }
  static int32_t Option(int n) { return script::IntRead(":OptionNum" + std::to_string(n)); }
  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // Which of `codes` show their selected look on the screen.
  static std::vector<int32_t> Selected(std::initializer_list<int32_t> codes) {
    std::vector<int32_t> shown;
    for (int32_t code : codes) {
      const GamePoint c = CentreOf(code);
      // A button counts as selected only if its centre pixel on plane 0 has exactly the selected
      // colour.
      if (ColourAt(Back(), c.x, c.y) == kSelected) shown.push_back(code);
    }
    return shown;
  }
  // Queues a step on the fixture's timeline, afterMs milliseconds out, 30 by default.
  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  // A press is two timeline steps: a left click at the button's centre, then a release with the
  // cursor moved back to kRest.
  void Press(int32_t code) {
    Then([code] { ClickAt(CentreOf(code)); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }

  platform::HeadlessAudioDevice audio_;
};

TEST_F(OptionMovieTest, OptionsShowAsTheirRegistersSayAndClicksSwitchThem) {
  // Option 1 at 0 shows 20, option 2 at 1 shows 30, option 3 at -1 shows neither 50 nor 60, and
  // option 4 at 2 shows 80. Clicking 90 sets option 4 to 3, and clicking 40 turns option 2 to 0.
  SetOptions(0, 1, -1, 2);
  std::vector<int32_t> opened, afterClicks;
  Then([&] { opened = Selected({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}); });
  Press(90);
  Press(40);
  Press(20);  // already off: nothing changes
  Then([&] { afterClicks = Selected({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}); });
  // 190 closes the screen, which returns 1 with the changed registers kept.
  Press(190);
  EXPECT_EQ(screens::OptionMovieScreen(), 1);
  EXPECT_EQ(opened, (std::vector<int32_t>{20, 30, 80})) << "-1 leaves option 3 undrawn";
  EXPECT_EQ(afterClicks, (std::vector<int32_t>{20, 40, 90}));
  EXPECT_EQ((std::vector<int32_t>{Option(1), Option(2), Option(3), Option(4)}),
            (std::vector<int32_t>{0, 0, -1, 3}));
  EXPECT_EQ(movie::VideoStateGet(1), movie::kMovieClosed) << "no preview while option 1 is off";
}

TEST_F(OptionMovieTest, SwitchingThePreviewOnStartsItAtOnceAndClosingEndsIt) {
  SetOptions(0, 0, 0, 0);
  int before = 0, after = 0;
  // Slot 1 is read just before and just after the click on 10 that turns option 1 on.
  Then([&] { before = movie::VideoStateGet(1); });
  Press(10);
  Then([&] { after = movie::VideoStateGet(1); });
  // A right press also leaves the screen with 1, and by then the preview must be closed.
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::OptionMovieScreen(), 1);
  EXPECT_EQ(before, movie::kMovieClosed);
  EXPECT_EQ(after, movie::kMoviePlaying);
  EXPECT_EQ(Option(1), 1);
  EXPECT_EQ(movie::VideoStateGet(1), movie::kMovieClosed) << "closing releases the preview";
}

TEST_F(OptionMovieTest, ThePreviewShowsOnlyThroughTheWindowsShape) {
  SetOptions(0, 0, 0, 0);
  Press(10);
  // The first frame comes when the decoder has it: look on every pass for a while, since the
  // test's clock runs apart from the decoder's.
  bool inside = false, outside = false;
  int looks = 0;
  std::function<void()> look = [&] {
    // Samples 30 rows down, inside the 60-row window, and 70 rows down, below it. outside stays
    // true once set, so one stray frame anywhere during the looks fails the test.
    inside = ColourAt(Back(), kWindow.x + 25, kWindow.y + 30) != kBase;
    outside = outside || ColourAt(Back(), kWindow.x + 25, kWindow.y + 70) != kBase;
    // Looks again every 5 ms until the window changes colour or 2000 looks have passed, then
    // leaves with a right press so the screen call returns.
    if (!inside && ++looks < 2000) {
      Then(look, 5);
    } else {
      Then([] { PressRight(kRest); });
    }
  };
  Then(look);
  EXPECT_EQ(screens::OptionMovieScreen(), 1);
  EXPECT_TRUE(inside) << "no movie picture in the window";
  EXPECT_FALSE(outside) << "the movie showed outside the window's shape";
}

TEST_F(OptionMovieTest, NoButtonsAndTheQuitFlag) {
  SetOptions(0, 0, 0, 0);
  // (110, 250) lies in the area painted with code 200, which no button uses, so all options stay
  // 0.
  Then([] { ClickAt({110, 250}); });  // code 200: no button
  Then([] { ReleaseLeft(); });
  // The quit flag makes the screen return 0. The flag is cleared at the end because it is shared
  // engine state.
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::OptionMovieScreen(), 0);
  EXPECT_EQ((std::vector<int32_t>{Option(1), Option(2), Option(3), Option(4)}),
            (std::vector<int32_t>{0, 0, 0, 0}));
  script::State().quit.store(false);
}

// The layer rule, with the movies taken down as a screen visit leaves them.
class OptionLayerTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // Live layer 2 becomes a movie layer on plane config.maxPlane, at (12, 34) and 96x64. The
    // option later copies these values into slot 0's record.
    graphics::LayerSlot& layer = graphics::Graphics().layers.live[2];
    layer.kind = graphics::kLayerMovie;
    layer.GraLayerPlaneNum = static_cast<uint16_t>(graphics::Graphics().config.maxPlane);
    layer.DstLayerPointX = 12;
    layer.DstLayerPointY = 34;
    layer.DstWidth = 96;
    layer.DstHeight = 64;
    for (const char* name :
         {"_MovieLayer", "_MovieOption", "_MoviePlayFlg", "_MovieVariety", "_MovieLoopFlg"})
      script::CreateRegister(name, script::kRegInt);
    script::CreateRegister("_MovieFileName", script::kRegChar);
    // Starting registers: layer 2, option 3, play flag 1, file "waves", movie kind, loop 1.
    Set(2, 3, 1, "waves", graphics::kLayerMovie, 1);
    // Slot 3 is marked in use, so switching the option off can be seen to clear every slot.
    movie::MovieSlotRecords running{};
    running.slots[3].inUse = 1;
    movie::RestoreMovieRecords(running);
  }
  static void Set(int32_t layer, int32_t option, int32_t playFlg, const std::string& file,
                  int32_t variety, int32_t loop) {
    script::InsertRegister("_MovieLayer", layer);
    script::InsertRegister("_MovieOption", option);
    script::InsertRegister("_MoviePlayFlg", playFlg);
    script::InsertRegister("_MovieFileName", 0, file);
    script::InsertRegister("_MovieVariety", variety);
    script::InsertRegister("_MovieLoopFlg", loop);
  }
  static int32_t Kind() { return graphics::Graphics().layers.live[2].kind; }
};

TEST_F(OptionLayerTest, TheOptionSwitchesTheLayerAndItsMovie) {
  // :OptionNum3 at 1 turns the layer's movie on. Slot 0 opens "waves.mpg" and plays it looping at
  // volume 100000 on plane maxPlane, the plane is sized to 96x64, and the staged layer stays a
  // movie layer.
  script::InsertRegister(":OptionNum3", 1);
  screens::ApplyOptionMovieLayer();
  const movie::MovieSlotRecord& r = movie::ReadMovieRecords().slots[0];
  EXPECT_EQ(r.inUse, 1);
  EXPECT_EQ(r.state, movie::kMoviePlaying);
  EXPECT_EQ((std::vector<int32_t>{r.user[0], r.user[1], r.user[2], r.user[3]}),
            (std::vector<int32_t>{12, 34, 96, 64}));
  EXPECT_EQ(r.loop, 1);
  EXPECT_EQ(r.volume, 100000);
  EXPECT_STREQ(r.fileName, "waves.mpg");
  EXPECT_EQ(r.plane, graphics::Graphics().config.maxPlane);
  const graphics::Plane& plane = graphics::PlaneByNumber(graphics::Graphics().config.maxPlane);
  EXPECT_EQ(graphics::PlaneWidth(plane), 96);
  EXPECT_EQ(graphics::PlaneHeight(plane), 64);
  EXPECT_EQ(graphics::Graphics().layers.staged[2].kind, graphics::kLayerMovie);

  // At 0, the live and staged layer both go off and no slot stays in use, slot 3 included.
  script::InsertRegister(":OptionNum3", 0);
  screens::ApplyOptionMovieLayer();
  EXPECT_EQ(Kind(), graphics::kLayerOff);
  EXPECT_EQ(graphics::Graphics().layers.staged[2].kind, graphics::kLayerOff);
  for (const movie::MovieSlotRecord& slot : movie::ReadMovieRecords().slots)
    EXPECT_EQ(slot.inUse, 0);
}

// One set of register values that the layer rule must leave alone, and whether a message box is
// expected for it.
struct LeftAloneCase {
  const char* name;
  int32_t layer, option, playFlg;
  std::string file;
  int32_t variety;
  bool reported;
};

class LeftAlone : public OptionLayerTest, public ::testing::WithParamInterface<LeftAloneCase> {};

TEST_P(LeftAlone, NothingChanges) {
  const LeftAloneCase& c = GetParam();
  script::InsertRegister(":OptionNum3", 1);
  // Sets every register, then compares the whole record block byte for byte before and after the
  // call. The layer must still be a movie layer.
  Set(c.layer, c.option, c.playFlg, c.file, c.variety, 1);
  const movie::MovieSlotRecords before = movie::ReadMovieRecords();
  screens::ApplyOptionMovieLayer();
  const movie::MovieSlotRecords after = movie::ReadMovieRecords();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(Kind(), graphics::kLayerMovie);
  EXPECT_EQ(boxes_.Shown().size(), c.reported ? 1u : 0u);
}

// Play flag 4, layer -1 and option 0 are passed over quietly. Layers 4 and -2, option 11, a
// 28-character name and kind 1 each show one message box.
INSTANTIATE_TEST_SUITE_P(
    Registers, LeftAlone,
    ::testing::Values(LeftAloneCase{"play_flag_four", 2, 3, 4, "waves", 4, false},
                      LeftAloneCase{"no_layer", -1, 3, 1, "waves", 4, false},
                      LeftAloneCase{"no_option", 2, 0, 1, "waves", 4, false},
                      LeftAloneCase{"layer_beyond_the_table", 4, 3, 1, "waves", 4, true},
                      LeftAloneCase{"negative_layer", -2, 3, 1, "waves", 4, true},
                      LeftAloneCase{"option_beyond_the_table", 2, 11, 1, "waves", 4, true},
                      LeftAloneCase{"name_too_long", 2, 3, 1, std::string(28, 'w'), 4, true},
                      LeftAloneCase{"no_movie_kind", 2, 3, 1, "waves", 1, true}),
    [](const ::testing::TestParamInfo<LeftAloneCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace nivar::testing
