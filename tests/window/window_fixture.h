// A main window on the headless display, made from an INI the test writes, with recorded
// message boxes, a manual clock and a ClickMap the test paints.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "shell/main_window.h"
#include "support/temp_dir.h"

namespace nivar::testing {

class WindowTest : public ::testing::Test {
 public:
  // Writes NIVAR.INI ("[WindowState]" lines first, then `more`) and creates the window.
  bool Open(const std::string& windowState = "", const std::string& more = "",
            platform::HeadlessSetup setup = {});
  // The ClickMap value at (x, y) of the game screen.
  void PaintLayer(int x, int y, int value);

  void Key(int code, bool down = true, bool alt = false);
  void Press(platform::MouseButton button, int x, int y);
  void Release(platform::MouseButton button, int x, int y);
  void Wheel(int steps);
  // The box texts shown so far, UTF-8.
  std::vector<std::string> BoxTexts();

  platform::Display& display() { return *display_; }

 protected:
  void SetUp() override;
  void TearDown() override;

  InputState& input() { return Input(); }
  DisplayModeState& modes() { return Window().modes; }

  TempDir dir_;
  std::optional<ScopedChdir> chdir_;
  std::unique_ptr<platform::Display> display_;
  platform::RecordedMessageBoxes boxes_;
  platform::ManualClock clock_{1000};
};

}  // namespace nivar::testing
