// The system screens over the story's surroundings: the framework's "GameState" lists, the
// system menu bar's window planes filled with flat pictures and masks painted with codes, fake
// screens registered by code, the cursor placed by the test, dialogs answered on the test thread
// (which stands in for the main thread as well as for thread 0).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/plane.h"
#include "screens/screens.h"
#include "story_fixture.h"

namespace nivar::testing {

// Where the tests' bar and pop-up buttons lie (screen positions).
struct ButtonRect {
  int32_t x, y, w, h;
};

class ScreensTest : public StoryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every screen code without a screen, then `screens` by code: each call of a fake screen
  // appends its code to visits_ and returns the next of its results (0 once they run out).
  void RegisterFakes(const std::map<int32_t, std::vector<int32_t>>& screens);

  // Writes `code` into the mask of `plane` over the rectangle, rows bottom-up as loaded.
  static void PaintMask(graphics::Plane& plane, const ButtonRect& r, uint8_t code);
  static void Fill(graphics::Plane& plane, uint8_t blue, uint8_t green, uint8_t red);
  // The colour at (x, y) counted from the top, as 0xRRGGBB.
  static uint32_t ColourAt(const graphics::Plane& plane, int x, int y);
  static uint8_t MaskAt(const graphics::Plane& plane, int x, int y);
  // The WndPlanes of the bar: 1 over picture, 2 bar mask, 3 pop-up sheet, 4 and 5 pop-up masks;
  // the message window shown (mode 1).
  static void FillBar();

  static void MoveCursor(GamePoint at);
  static void ClickAt(GamePoint at);

  // Sound library calls so far, forgotten.
  std::vector<std::string> SoundCalls();

  std::vector<int32_t> visits_;
  platform::RecordedMessageBoxes boxes_;

 private:
  std::map<int32_t, std::vector<int32_t>> results_;
};

constexpr GamePoint Centre(const ButtonRect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The tests' layout: the bar's buttons, the pop-ups' items and the colours of the pictures.
inline constexpr ButtonRect kBarSave{0, 0, 20, 20};        // 100
inline constexpr ButtonRect kBarAuto{20, 0, 20, 20};       // 120, no command of the bar
inline constexpr ButtonRect kBarFunction{40, 0, 20, 20};   // 140
inline constexpr ButtonRect kBarSystem{60, 0, 20, 20};     // 150
inline constexpr ButtonRect kBarTitle{80, 0, 20, 20};      // 230
inline constexpr ButtonRect kBarHide{100, 0, 20, 20};      // 80
inline constexpr ButtonRect kPopupSave{0, 100, 20, 20};    // 100 (function pop-up)
inline constexpr ButtonRect kPopupTab{20, 100, 20, 20};    // 140 (function pop-up)
inline constexpr ButtonRect kPopupAuto{40, 100, 20, 20};   // 125 (function pop-up)
inline constexpr ButtonRect kPopupNote{60, 100, 20, 20};   // 35 (function pop-up)
inline constexpr ButtonRect kPopupOther{80, 100, 20, 20};  // 150 (function pop-up)
inline constexpr ButtonRect kPopupLoad{0, 140, 20, 20};    // 110 (system pop-up)
inline constexpr GamePoint kOffTheBar{150, 300};
inline constexpr uint32_t kOverColour = 0x00FF00;

}  // namespace nivar::testing
