/*
 * Builds the screen tests' environment on top of StoryTest and offers helpers that paint and read
 * graphics planes. SetUp zeroes the effect speed, starts sound through a recording library over a
 * generated pack and writes the game's INI. It then routes message boxes and main-thread calls to
 * the test thread, points the game's cursor at g_cursor, starts the screens and clears the
 * quick-save flag. RegisterFakes replaces every screen code with a fake that logs its visit and
 * returns scripted results. MoveCursor and ClickAt write the file-level cursor that the lambda
 * installed in SetUp reads back, and SoundCalls drains the recorded sound calls.
 */
#include "screens_fixture.h"

#include <cstring>
#include <thread>

#include "archive/archive_state.h"
#include "archive/pack_file.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "platform/main_calls.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/window_messages.h"
#include "sound/sound.h"
#include "support/temp_dir.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

// Written by MoveCursor and ClickAt and read through the cursorInGame lambda set in SetUp; reset
// to kOffTheBar at the start of every test.
GamePoint g_cursor{};

// RegisterFakes clears codes 0 through 255 before installing fakes.
constexpr int kAllCodes = 256;

// Written to NIVAR.INI in the test's game folder during SetUp; the lines end in CRLF.
constexpr char kIni[] =
    "[GameState]\r\n"
    "MenuFunc=0,100,100,20,0,0\r\n"
    "MenuFuncC=0,100,100,20,0,20\r\n"
    "MenuSystem=0,140,100,20,0,40\r\n"
    "MenuSystemC=0,140,100,20,0,60\r\n"
    "MenuFade=0,100,100,160\r\n"
    "QuickSaveTipPut=10,200,200,240\r\n"
    "QuickLoadTipPut=10,260,200,300\r\n";

// The story's sounds and the screens' own: the hover and click sounds, a loop, a voice.
void WriteSoundPack() {
  // One tone encoded once serves every entry of the pack.
  const std::string wave = tools::EncodeWave(tools::SineTone(440, 0.01, 0.5, 1, 8000));
  archive::PackWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open("SCREENSWAVE.pak", &error)) << error;
  for (const char* name : {"SYS_OV", "SYS_OK", "loop", "v1"})
    ASSERT_TRUE(writer.Add(std::string(name) + ".wav", wave, 0, &error)) << error;
  ASSERT_TRUE(writer.Finish("SCREENSWAVE.idx", 77, archive::Archive().indexKey, &error)) << error;
}

}  // namespace

void ScreensTest::SetUp() {
  StoryTest::SetUp();
  if (HasFatalFailure()) return;
  // Screens open and close without transition effects, so scripted input meets them at once;
  // the effects have tests of their own.
  Settings().effectSpeed = 0;
  // Any sound left running from an earlier start is stopped before restarting with the recording
  // library.
  sound::StopSound();
  WriteSoundPack();
  sound::SoundStartOptions options;
  options.waveClassName = "SCREENSWAVE";
  options.libraryPath = std::string(NIVAR_BIN_DIR) + "/libnivar_test_recording_sound.so";
  options.fadeThread = false;
  ASSERT_TRUE(sound::StartSoundWith(options));
  WriteFile(env_->path() + "/NIVAR.INI", kIni);
  platform::SetMessageBoxes(&boxes_);
  // The test thread answers the window's calls itself, as the main thread would.
  platform::MainCalls().Attach(std::this_thread::get_id(), [] {});
  g_cursor = kOffTheBar;
  InputPorts().cursorInGame = [] { return g_cursor; };
  screens::StartScreens();
  // Quick saves live as long as the process; each test starts without one.
  StoreShared(screens::Screens().quickSaveFlg, uint8_t{0});
  // RegisterFakes({}) empties every screen code, and TakeCalls drops the sound calls made during
  // setup so a test's SoundCalls sees only its own.
  RegisterFakes({});
  control_->TakeCalls();
}

void ScreensTest::TearDown() {
  RegisterFakes({});
  script::SetWindowMessageHandler(nullptr);
  platform::SetMessageBoxes(nullptr);
  StoryTest::TearDown();
}

// results_ keeps a copy of each code's queue, and each visit pops its front. For {7, {1}}, the
// first visit to 7 returns 1 and every later one returns 0. All codes are reset first so no fake
// from an earlier call survives.
void ScreensTest::RegisterFakes(const std::map<int32_t, std::vector<int32_t>>& screens) {
  results_ = screens;
  for (int32_t code = 0; code < kAllCodes; ++code) screens::RegisterScreen(code, {});
  for (const auto& [code, results] : screens) {
    screens::RegisterScreen(code, [this, code = code](const screens::ScreenContext&) {
      visits_.push_back(code);
      std::vector<int32_t>& left = results_[code];
      if (left.empty()) return 0;
      const int32_t next = left.front();
      left.erase(left.begin());
      return next;
    });
  }
}

// Covers the half-open rectangle, writing the code through MaskOffset for each pixel.
void ScreensTest::PaintMask(graphics::Plane& plane, const ButtonRect& r, uint8_t code) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) plane.maskBits[graphics::MaskOffset(plane, x, y)] = code;
}

// colorBits holds 3 bytes per pixel in blue, green, red order, and the loop covers the plane's
// full width times height.
void ScreensTest::Fill(graphics::Plane& plane, uint8_t blue, uint8_t green, uint8_t red) {
  const size_t pixels =
      static_cast<size_t>(graphics::PlaneWidth(plane)) * graphics::PlaneHeight(plane);
  for (size_t i = 0; i < pixels; ++i) {
    plane.colorBits[3 * i] = blue;
    plane.colorBits[3 * i + 1] = green;
    plane.colorBits[3 * i + 2] = red;
  }
}

// Packs the pixel as red<<16 | green<<8 | blue, so Fill(plane, 0x10, 0x20, 0x30) reads back as
// 0x302010.
uint32_t ScreensTest::ColourAt(const graphics::Plane& plane, int x, int y) {
  const uint8_t* p = plane.colorBits + graphics::ColorOffset(plane, x, y);
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

uint8_t ScreensTest::MaskAt(const graphics::Plane& plane, int x, int y) {
  return plane.maskBits[graphics::MaskOffset(plane, x, y)];
}

// Clears the masks of every wnd plane, then paints plane 1 green with mask 255 and plane 3 grey.
// The bar's button codes go on plane 2's mask and the popups' on planes 4 and 5, and the message
// window mode is set to 1.
void ScreensTest::FillBar() {
  graphics::GraphicsState& g = graphics::Graphics();
  for (graphics::Plane& p : g.wnd) std::memset(p.maskBits, 0, p.maskCapacity);
  Fill(g.wnd[1], 0x00, 0xFF, 0x00);
  std::memset(g.wnd[1].maskBits, 255, g.wnd[1].maskCapacity);
  Fill(g.wnd[3], 0x40, 0x40, 0x40);
  PaintMask(g.wnd[2], kBarSave, 100);
  PaintMask(g.wnd[2], kBarAuto, 120);
  PaintMask(g.wnd[2], kBarFunction, 140);
  PaintMask(g.wnd[2], kBarSystem, 150);
  PaintMask(g.wnd[2], kBarTitle, 230);
  PaintMask(g.wnd[2], kBarHide, 80);
  PaintMask(g.wnd[4], kPopupSave, 100);
  PaintMask(g.wnd[4], kPopupTab, 140);
  PaintMask(g.wnd[4], kPopupAuto, 125);
  PaintMask(g.wnd[4], kPopupNote, 35);
  PaintMask(g.wnd[4], kPopupOther, 150);
  PaintMask(g.wnd[5], kPopupLoad, 110);
  PaintMask(g.wnd[5], kPopupTab, 140);
  script::State().game.story.messageWindowMode = 1;
}

void ScreensTest::MoveCursor(GamePoint at) {
  g_cursor = at;
}

// The cursor moves before the press, so a read of the cursor during the click sees the same point.
void ScreensTest::ClickAt(GamePoint at) {
  g_cursor = at;
  PressLeft(at, 0);
}

// TakeCalls drains the record, so each call returns only the calls made since the previous one;
// tests call it once beforehand to discard older calls.
std::vector<std::string> ScreensTest::SoundCalls() {
  return control_->TakeCalls();
}

}  // namespace nivar::testing
