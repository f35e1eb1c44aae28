// A real SDL window: on the desktop in use, or on a virtual X server started for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/display.h"
#include "support/virtual_screen.h"

// No leak check in this process: the system libraries SDL's video loads (the message bus, the X
// libraries) keep blocks for the life of the process and some are unloaded before the check,
// which then cannot tell whose the blocks are. What this test checks is what the window shows.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace nivar::platform {
namespace {

using testing::kXvfb;
using testing::VirtualScreen;

// Lets the window system catch up with what was asked of it.
void Pump(Display& d, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DisplayEvent e;
  while (std::chrono::steady_clock::now() < end) d.WaitEvent(&e, 10);
}

// Four quadrants of distinct colours: red, green, blue, white (BGR bytes, bottom-up rows).
std::vector<uint8_t> Quadrants(int w, int h) {
  std::vector<uint8_t> f(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    const int top = h - 1 - y;  // the row's line from the top
    for (int x = 0; x < w; ++x) {
      uint8_t* p = f.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
      const bool right = x >= w / 2, lower = top >= h / 2;
      const uint8_t b = (right && !lower) || (right && lower) ? 255 : 0;
      const uint8_t g = (!right && lower) || (right && lower) ? 255 : 0;
      const uint8_t r = (!right && !lower) || (right && lower) ? 255 : 0;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  return f;
}

std::array<uint8_t, 3> At(const std::vector<uint8_t>& topDown, int width, int x, int y) {
  const uint8_t* p = topDown.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

TEST(SdlWindowTest, PresentedFramesShowOnTheScreenWindowedAndFullScreen) {
  VirtualScreen xvfb;
  const bool ownScreen = !DisplayAvailable();
  if (ownScreen) {
    if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_TRUE(xvfb.Start(1024, 768));
  }
  // Read-back works the same in every renderer; the software one needs no GPU.
  setenv("SDL_RENDER_DRIVER", "software", 1);

  std::unique_ptr<Display> display = MakeSdlDisplay();
  std::string error;
  DisplayConfig config;
  config.title = "窗口测试";
  config.width = 320;
  config.height = 240;
  ASSERT_TRUE(display->Open(config, &error)) << error;
  const std::vector<uint8_t> frame = Quadrants(320, 240);
  display->SubmitFrame(frame.data(), 320, 240, 320 * 3);
  display->ShowFrame(true);
  Pump(*display, 200);

  int w = 0, h = 0;
  std::vector<uint8_t> shot = display->Screenshot(&w, &h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  int wrong = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* want = frame.data() + (size_t(239 - y) * 320 + size_t(x)) * 3;
      if (At(shot, 320, x, y) != std::array<uint8_t, 3>{want[0], want[1], want[2]}) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels differing from the submitted frame";

  if (!ownScreen) return;  // full screen would take over the user's desktop
  ASSERT_TRUE(display->SetFullScreen(true, &error)) << error;
  Pump(*display, 300);
  display->ShowFrame(true);
  shot = display->Screenshot(&w, &h);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  struct Probe {
    int x, y;
    std::array<uint8_t, 3> bgr;
  } probes[] = {{100, 100, {0, 0, 255}},
                {900, 100, {255, 0, 0}},
                {100, 700, {0, 255, 0}},
                {900, 700, {255, 255, 255}}};
  for (const Probe& p : probes) EXPECT_EQ(At(shot, 1024, p.x, p.y), p.bgr) << p.x << "," << p.y;

  // Pointer positions come back in window-image pixels: the middle of the screen is the middle
  // of the picture.
  display->WarpCursor(160, 120);
  Pump(*display, 100);
  int cx = 0, cy = 0;
  display->GetCursor(&cx, &cy);
  EXPECT_NEAR(cx, 160, 1);
  EXPECT_NEAR(cy, 120, 1);

  ASSERT_TRUE(display->SetFullScreen(false, &error)) << error;
  Pump(*display, 200);
  display->ShowFrame(true);
  shot = display->Screenshot(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  CursorImage cursor;
  cursor.frames.resize(2);
  for (CursorFrame& f : cursor.frames) {
    f.width = f.height = 8;
    f.rgba.assign(8 * 8 * 4, 255);
  }
  cursor.sequence = {0, 1};
  cursor.stepMs = {20, 20};
  const int id = display->CreateCursor(cursor);
  EXPECT_GT(id, 0);
  display->SetCursor(id);
  Pump(*display, 100);
  EXPECT_EQ(display->Shape().cursor, id);
  display->Close();
}

}  // namespace
}  // namespace nivar::platform
