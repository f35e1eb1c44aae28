/*
 * Sets up and drives the shared window test fixture. SetUp moves into a temporary folder, clears
 * the shell, window and input state, and installs the manual clock and the recorded message boxes.
 * Open writes the INI and a one-picture pack, attaches a headless display, creates the window and
 * makes a ClickMap the size of the window. The input helpers build DisplayEvents and pass them to
 * HandleWindowEvent, so Open must run before them. TearDown frees the planes and detaches the
 * clock, the boxes and the display.
 */
#include "window/window_fixture.h"

#include <thread>

#include "graphics/graphics_state.h"
#include "graphics/plane.h"
#include "platform/main_calls.h"
#include "shell/shell_state.h"
#include "support/game_builder.h"
#include "support/pack_builder.h"

namespace nivar::testing {

void WindowTest::SetUp() {
  // Entering the folder first makes the relative name "CGPACK" that Open gives the shell refer to
  // the pack written in the test's folder.
  chdir_.emplace(dir_.path());
  Shell() = ShellState{};
  Window() = WindowState{};
  Input() = InputState{};
  platform::SetClock(&clock_);
  platform::SetMessageBoxes(&boxes_);
  // Registers the test's thread as the main thread for MainCalls, which SendMainWindowMessage and
  // Drain rely on.
  platform::MainCalls().Attach(std::this_thread::get_id(), [] {});
}

void WindowTest::TearDown() {
  graphics::ReleasePlanes();
  graphics::FreePlane(graphics::Graphics().clickMap);
  graphics::Graphics().quitCounter.store(0);
  platform::SetMessageBoxes(nullptr);
  platform::SetClock(nullptr);
  // display_ is owned by the fixture and destroyed with it, so the shell's pointer to it is
  // cleared here.
  Shell().display = nullptr;
}

bool WindowTest::Open(const std::string& windowState, const std::string& more,
                      platform::HeadlessSetup setup) {
  // The "[WindowState]" header comes first, then the caller's lines for that section, then `more`,
  // which may open other sections.
  WriteFile(dir_ / "NIVAR.INI", "[WindowState]\n" + windowState + "\n" + more);
  // The window opens the picture pack as it is made.
  PackBuilder().Add("black.bmp", SolidBitmap(8, 8, 0, 0, 0)).Write(dir_ / "CGPACK");
  Shell().pictureClass = "CGPACK";
  display_ = platform::MakeHeadlessDisplay(std::move(setup));
  Shell().display = display_.get();
  if (!CreateMainWindow()) return false;
  graphics::Plane& map = graphics::Graphics().clickMap;
  // Open can run many times in one test; freeing the old map first keeps each call from leaving
  // the previous plane allocated.
  graphics::FreePlane(map);
  // The map is windowX by windowY, the size the window reported.
  return graphics::CreatePlane(map, Shell().windowX, Shell().windowY);
}

void WindowTest::PaintLayer(int x, int y, int value) {
  graphics::Plane& map = graphics::Graphics().clickMap;
  // Writes one byte at the mask offset for (x, y); the value is cut to 8 bits.
  map.maskBits[graphics::MaskOffset(map, x, y)] = static_cast<uint8_t>(value);
}

void WindowTest::Key(int code, bool down, bool alt) {
  platform::DisplayEvent e;
  e.kind = down ? platform::DisplayEvent::Kind::kKeyDown : platform::DisplayEvent::Kind::kKeyUp;
  e.key = code;
  e.alt = alt;
  HandleWindowEvent(e);
}

void WindowTest::Press(platform::MouseButton button, int x, int y) {
  platform::DisplayEvent e;
  e.kind = platform::DisplayEvent::Kind::kMouseDown;
  e.button = button;
  e.x = x;
  e.y = y;
  // Only Press moves the display's cursor; Release sends its point in the event alone.
  display_->WarpCursor(x, y);
  HandleWindowEvent(e);
}

void WindowTest::Release(platform::MouseButton button, int x, int y) {
  platform::DisplayEvent e;
  e.kind = platform::DisplayEvent::Kind::kMouseUp;
  e.button = button;
  e.x = x;
  e.y = y;
  HandleWindowEvent(e);
}

void WindowTest::Wheel(int steps) {
  platform::DisplayEvent e;
  e.kind = platform::DisplayEvent::Kind::kWheel;
  e.wheel = steps;
  HandleWindowEvent(e);
}

std::vector<std::string> WindowTest::BoxTexts() {
  std::vector<std::string> texts;
  for (const platform::BoxRequest& r : boxes_.Shown()) texts.push_back(r.text);
  return texts;
}

}  // namespace nivar::testing
