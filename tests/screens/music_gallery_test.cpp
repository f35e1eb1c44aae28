// The music gallery: tracks, previous and next round the table past the tracks locked until the
// game is cleared, the volume knob and the music volume put back, and every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "screen_pictures.h"
#include "screens/music_gallery.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "sound/sound.h"

namespace nivar::testing {
namespace {

// The pictures are 208 by 576, and kRest lies below every button and the slider, so a cursor
// parked there hovers nothing.
constexpr int kWidth = 208, kHeight = 576;
constexpr GamePoint kRest{200, 560};
// These are the flat colours of BGMMode2 and BGMModeC, so a pixel read tells which of the two
// pictures was drawn at a spot.
constexpr uint32_t kLockedLook = 0x0000FF, kClearedLook = 0x00FF00;

// Codes 10 to 29 fill a grid four cells wide in 20-pixel steps; code 27 is cell 17, giving x 20
// and y 80.
constexpr Area TrackArea(int code) {
  return {((code - 10) % 4) * 20, ((code - 10) / 4) * 20, 16, 16};
}
// The controls sit in one row at y 120, below the five rows of tracks, and the slider spans the
// full width at y 200.
constexpr Area kPrevious{0, 120, 16, 16}, kStop{20, 120, 16, 16}, kNext{40, 120, 16, 16},
    kClose{60, 120, 16, 16}, kKnobDown{80, 120, 16, 16}, kKnobUp{100, 120, 16, 16},
    kSlider{0, 200, 208, 10};

// Track codes start at 10, so code 10 names the first entry of kMusicTrackNames; the result is
// compared with the file the music channel last streamed.
std::string TrackFile(int code) {
  return std::string(screens::kMusicTrackNames[code - 10]) + ".wav";
}

// How many hover and click sounds the calls started.
uint32_t SystemSounds(const std::vector<std::string>& calls) {
  uint32_t n = 0;
  // rfind from position 0 can only match at the start, so this counts the calls that begin with
  // "play 7 ".
  for (const std::string& call : calls) n += call.rfind("play 7 ", 0) == 0 ? 1 : 0;
  return n;
}

class MusicGalleryTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // Each button goes into the BGMMode mask under its code: the twenty tracks as 10 to 29 and the
    // controls as 110 to 180.
    std::vector<Button> buttons;
    for (int code = 10; code <= 29; ++code)
      buttons.push_back({TrackArea(code), static_cast<uint8_t>(code)});
    for (const auto& [area, code] :
         {std::pair{kPrevious, 110}, std::pair{kStop, 120}, std::pair{kNext, 140},
          std::pair{kClose, 150}, std::pair{kKnobDown, 160}, std::pair{kKnobUp, 170},
          std::pair{kSlider, 180}})
      buttons.push_back({area, static_cast<uint8_t>(code)});
    WriteMaskPicture("BGMMode", kWidth, kHeight, buttons);
    WriteFlatPicture("BGMMode2", kWidth, kHeight, kLockedLook);
    WriteFlatPicture("BGMModeC", kWidth, kHeight, kClearedLook);
    WriteFlatPicture("BGMMODEP", 4, 4, 0xFFFFFF);
    std::vector<std::string> tracks;
    // Each name is passed without its first five characters.
    for (const char* name : screens::kMusicTrackNames) tracks.push_back(name + 5);
    WriteSystemSounds(tracks);
    // The knob test expects this configured volume back when the gallery is left.
    Settings().musicVolume = 90;
    MoveCursor(kRest);
  }

  static void SetCleared(bool cleared) {
    // The register survives between the cases of one test, so it is created only the first time.
    if (script::RegisterType("@Clear") < 0) {
      ASSERT_TRUE(script::CreateRegister("@Clear", script::kRegInt));
    }
    // Element 5 of @Clear holds the cleared state that the cases switch between.
    ASSERT_TRUE(script::InsertRegister("@Clear[5]", cleared ? 1 : 0));
  }
  // Steps are queued on the fixture's timeline, 30 ms apart by default, and run during the next
  // screen call, which is why each test's expectations follow that call.
  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  void Press(const Area& a) {
    // This clicks the centre, so kNext gives (48, 128). The release and the return to kRest come a
    // step later, so the next press starts with nothing hovered.
    Then([a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  // The file the music channel streams, once the step before has run.
  void NotePlaying(std::vector<std::string>* files) {
    Then([this, files] {
      // Clearing lastFile makes a step that starts no stream show up as an empty name, as happens
      // after Stop.
      files->push_back(control_->lastFile);
      control_->lastFile.clear();
    });
  }
  static graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // The sample is taken two pixels inside the area's corner, clear of its edge.
  static uint32_t At(const Area& a) { return ColourAt(Back(), a.x + 2, a.y + 2); }
};

TEST(KnobTest, PositionsAndVolumes) {
  struct Case {
    int32_t x, volume;
  };
  // Knob positions 60 to 249 give volumes 0 to 100, with the fraction dropped and clamped outside
  // that range: 154 gives (154 - 60) * 100 / 189 = 49, 59 gives 0 and 300 gives 100.
  for (const Case& c : {Case{60, 0}, Case{249, 100}, Case{154, 49}, Case{59, 0}, Case{300, 100}})
    EXPECT_EQ(screens::VolumeForKnob(c.x), c.volume) << c.x;
  // The reverse also drops the fraction: volume 50 gives 60 + 50 * 189 / 100 = 154, and volume 90
  // gives 230.
  for (const Case& c : {Case{60, 0}, Case{249, 100}, Case{154, 50}, Case{230, 90}})
    EXPECT_EQ(screens::KnobForVolume(c.volume), c.x) << c.volume;
}

TEST_F(MusicGalleryTest, PreviousAndNextGoRoundPastLockedTracks) {
  struct Case {
    bool cleared;
    std::vector<std::string> played;
  };
  // Uncleared, Previous from 29 passes 28 and 27 to reach 26, and Next from 26 passes them back to
  // 29. Cleared, it stops at 28.
  const Case cases[] = {
      {false, {TrackFile(29), TrackFile(26), TrackFile(29), TrackFile(10), "", TrackFile(10)}},
      {true, {TrackFile(29), TrackFile(28), TrackFile(29), TrackFile(10), "", TrackFile(10)}},
  };
  // Both cases run the gallery in one fixture, so the second case starts with the register already
  // made.
  for (const Case& c : cases) {
    SetCleared(c.cleared);
    std::vector<std::string> played;
    Press(kPrevious);  // nothing playing: the last track
    NotePlaying(&played);
    Press(kPrevious);
    NotePlaying(&played);
    Press(kNext);
    NotePlaying(&played);
    Press(kNext);  // round to the first
    NotePlaying(&played);
    Press(kStop);
    NotePlaying(&played);
    Press(kNext);  // nothing playing: the first track
    NotePlaying(&played);
    Press(kClose);
    EXPECT_EQ(screens::MusicModeScreen(), 1);
    EXPECT_EQ(played, c.played) << c.cleared;
  }
}

TEST_F(MusicGalleryTest, LockedTracksLookLockedAndNeitherHighlightNorPlay) {
  SetCleared(false);
  std::vector<uint32_t> seen;
  std::vector<std::string> played;
  // Before any hover, locked track 27 shows the BGMMode2 colour.
  Then([&seen] { seen.push_back(At(TrackArea(27))); });
  Then([] { MoveCursor({TrackArea(28).x + 2, TrackArea(28).y + 2}); });
  // Hovering locked track 28 keeps that colour and starts no hover or click sound, so the count is
  // 0.
  Then([this, &seen] {
    seen.push_back(At(TrackArea(28)));
    seen.push_back(SystemSounds(SoundCalls()));
  });
  Press(TrackArea(27));
  NotePlaying(&played);
  // A hovered unlocked track is drawn from BGMMode2 too, so track 12 also reads kLockedLook.
  Then([] { MoveCursor({TrackArea(12).x + 2, TrackArea(12).y + 2}); });
  Then([&seen] { seen.push_back(At(TrackArea(12))); });
  Press(TrackArea(12));
  NotePlaying(&played);
  // A right click also leaves the gallery with 1.
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::MusicModeScreen(), 1);
  // The page's own colour at a button is its code's grey.
  EXPECT_EQ(seen, (std::vector<uint32_t>{kLockedLook, kLockedLook, 0, kLockedLook}));
  EXPECT_EQ(played, (std::vector<std::string>{"", TrackFile(12)}));
}

TEST_F(MusicGalleryTest, ClearedGameShowsEveryTrack) {
  SetCleared(true);
  std::vector<uint32_t> seen;
  std::vector<std::string> played;
  Then([&seen] { seen.push_back(At(TrackArea(27))); });
  Then([] { MoveCursor({TrackArea(27).x + 2, TrackArea(27).y + 2}); });
  Then([&seen] { seen.push_back(At(TrackArea(27))); });
  Press(TrackArea(27));
  NotePlaying(&played);
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::MusicModeScreen(), 1);
  // Code 27 is 0x1B, so the unhovered button reads 0x1B1B1B; hovered, it shows the BGMModeC
  // colour.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x1B1B1B, kClearedLook}));
  EXPECT_EQ(played, (std::vector<std::string>{TrackFile(27)}));
}

// Levels sent for channels 0 and 1, in order.
std::vector<std::string> MusicLevels(const std::vector<std::string>& calls) {
  std::vector<std::string> levels;
  // Only the level calls of channels 0 and 1 are kept; every other call is dropped.
  for (const std::string& call : calls)
    if (call.rfind("level 0 ", 0) == 0 || call.rfind("level 1 ", 0) == 0) levels.push_back(call);
  return levels;
}

TEST_F(MusicGalleryTest, TheKnobSetsTheMusicLevelForTheVisitOnly) {
  // Levels are compared as the text of VolumeToLevel's result.
  const std::string silent = std::to_string(sound::VolumeToLevel(0));
  const std::string at21 = std::to_string(sound::VolumeToLevel(21));
  const std::string at90 = std::to_string(sound::VolumeToLevel(90));
  std::vector<std::string> levels;
  std::vector<std::string> played;
  // Pressing the slider at x 100 moves the knob there: (100 - 60) * 100 / 189 = 21.
  Then([] { ClickAt({100, 205}); });   // knob to 100: volume 21
  Then([] { MoveCursor({0, 205}); });  // dragged left of the slider: knob 60, volume 0
  Then([] {
    ReleaseLeft();
    MoveCursor(kRest);
  });
  // The click and the drag each set both channels, first at volume 21 and then at 0.
  Then([this, &levels] { levels = MusicLevels(SoundCalls()); });
  Press(TrackArea(10));  // plays at the knob's volume, not the configured one
  // Starting track 10 adds channel 0 at volume 0 rather than at 90.
  Then([this, &levels] {
    for (const std::string& l : MusicLevels(SoundCalls())) levels.push_back(l);
  });
  // KnobUp moves one step right of 60, KnobDown brings it back, and the second KnobDown stays at
  // 60.
  Press(kKnobUp);
  Press(kKnobDown);
  Press(kKnobDown);  // already at the left end
  Then([] { PressRight(kRest); });
  EXPECT_EQ(screens::MusicModeScreen(), 1);
  const std::string at0 = std::to_string(sound::VolumeToLevel(0));
  EXPECT_EQ(levels,
            (std::vector<std::string>{"level 0 " + at21, "level 1 " + at21, "level 0 " + silent,
                                      "level 1 " + silent, "level 0 " + silent}));
  const std::vector<std::string> after = SoundCalls();
  const std::vector<std::string> tail = MusicLevels(after);
  // The knob one step right of the end is still volume 0 (1 * 100 / 189); leaving puts the
  // configured 90 back on both channels after stopping them.
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(tail.end() - 2, tail.end()),
            (std::vector<std::string>{"level 0 " + at90, "level 1 " + at90}));
  EXPECT_NE(std::find(after.begin(), after.end(), "stop 1"), after.end());
  // The configured volume is untouched, so the knob held only for this visit.
  EXPECT_EQ(Settings().musicVolume, 90);
}

TEST_F(MusicGalleryTest, WaysOut) {
  // Close returns 1, resets :AutoIntLayer and sets screenDrawHold to 1.
  Press(kClose);
  EXPECT_EQ(screens::MusicModeScreen(), 1);
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
  EXPECT_EQ(script::State().screenDrawHold, 1);

  // Raising the quit flag ends the gallery with 0 instead.
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::MusicModeScreen(), 0);
}

}  // namespace
}  // namespace nivar::testing
