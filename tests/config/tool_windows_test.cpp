// The configuration and debugging windows drawn for real: on the desktop in use, or on a virtual
// X server started for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_window.h"
#include "platform/display.h"
#include "support/virtual_screen.h"

// The system's message bus library, which SDL's video start and the input methods of a second
// window load, keeps allocations for the life of the process; it has no frame pointers, so the
// blocks it holds cannot be told from ours by their stacks. This program checks pictures, not
// leaks: the engine's own code is leak-checked by the other suites.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace nivar::config {
namespace {

constexpr const char* kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

void Pump(platform::Display& d, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  platform::DisplayEvent e;
  while (std::chrono::steady_clock::now() < end) {
    d.WaitEvent(&e, 10);
    d.DrawToolWindows();
  }
}

// Pixels of text (dark on the light style) in the rows [top, bottom) of a top-down BGR image.
int DarkPixels(const std::vector<uint8_t>& image, int width, int top, int bottom) {
  int dark = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
      if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++dark;
    }
  }
  return dark;
}

TEST(ToolWindows, ConfigurationAndDebuggingWindowsShowOnTheScreen) {
  testing::VirtualScreen xvfb;
  if (!platform::DisplayAvailable()) {
    if (!std::filesystem::exists(testing::kXvfb)) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_TRUE(xvfb.Start(1280, 1024));
  }
  setenv("SDL_RENDER_DRIVER", "software", 1);
  std::unique_ptr<platform::Display> display = platform::MakeSdlDisplay();
  platform::DisplayConfig game;
  game.title = "game";
  std::string error;
  ASSERT_TRUE(display->Open(game, &error)) << error;

  WindowHost host;
  host.display = display.get();
  host.drawWindows = true;
  // The Chinese font the build installs, named outright: asking fontconfig would leave its
  // once-per-process allocations for the leak checker to find.
  host.fontPath = kChineseFont;
  ASSERT_TRUE(std::filesystem::exists(host.fontPath)) << "no Chinese font installed";
  SetWindowHost(host);

  ASSERT_TRUE(OpenConfigWindow());
  OpenDebugWindow();
  ASSERT_NE(ConfigToolWindowId(), 0);
  ASSERT_NE(DebugToolWindowId(), 0);
  Pump(*display, 300);

  struct Shot {
    const char* name;
    int id;
    int width, height;
  } shots[] = {{"configuration", ConfigToolWindowId(), 440, 356},
               {"debugging", DebugToolWindowId(), 720, 720}};
  for (const Shot& s : shots) {
    int w = 0, h = 0;
    const std::vector<uint8_t> image = display->ToolWindowImage(s.id, &w, &h);
    ASSERT_EQ(w, s.width) << s.name;
    ASSERT_EQ(h, s.height) << s.name;
    // The tab labels and group captions along the top are drawn in the Chinese font.
    EXPECT_GT(DarkPixels(image, w, 0, 60), 50) << s.name;
  }

  // Scripted commands reach the same models; Cancel and the close button take the windows away.
  EXPECT_EQ(RunToolCommand("press close"), "");
  EXPECT_EQ(DebugToolWindowId(), 0);
  EXPECT_FALSE(DebugWindowOpen());
  EXPECT_EQ(RunToolCommand("press cancel"), "");
  EXPECT_FALSE(ConfigWindowOpen());
  EXPECT_NE(RunToolCommand("press ok"), "") << "no window is open any more";
  Pump(*display, 50);
  display->Close();
}

}  // namespace
}  // namespace nivar::config
