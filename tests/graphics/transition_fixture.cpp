/*
 * Implements the transition fixture. SetUp builds 64 x 48 planes through Recreate, points the
 * platform clock at the test's manual clock, binds the graphics holds to drawHold_ and tickHold_,
 * and resets settings and input; TearDown clears each of these again. Recreate installs a
 * submitFrame hook that copies each presented frame, with the current tick, into shots_, advances
 * the clock by presentCostMs_ and then calls onShot_. The pixel helpers read and write plane
 * memory as bottom-up rows of 3 bytes a pixel, with y counted from the top. PutPicture encodes a
 * picture as a BMP into pack_ under the name plus .bmp.
 */
#include "graphics/transition_fixture.h"

#include <cstring>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/bmp_format.h"
#include "graphics/compose.h"
#include "platform/key_codes.h"

namespace nivar::graphics::testing {

Bgr Shot::At(int x, int y) const {
  // Rows are stored bottom-up, so row y from the top is stored row height - 1 - y, at 3 bytes a
  // pixel.
  const uint8_t* p = image.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

void TransitionTest::SetUp() {
  GraphicsTest::SetUp();
  // A fatal failure in the base setup leaves nothing to rebuild, so the rest is skipped.
  if (HasFatalFailure()) return;
  Recreate(kW, kH, kW, kH);
  platform::SetClock(&clock_);
  // The holds point at the fixture's own flags, which tests read after a transition.
  Graphics().holds = {&drawHold_, &tickHold_};
  Settings() = UserSettings{};
  Input() = InputState{};
}

void TransitionTest::TearDown() {
  // Undoes every binding SetUp made, and zeroes quitCounter, before the base teardown runs.
  platform::SetClock(nullptr);
  Graphics().holds = {};
  Graphics().quitCounter = 0;
  Settings() = UserSettings{};
  Input() = InputState{};
  GraphicsTest::TearDown();
}

void TransitionTest::Recreate(int screenW, int screenH, int windowW, int windowH) {
  PlaneConfig c = SmallConfig();
  c.maxPlane = 8;  // planes 1 .. 6 of the window's size, 7 a small one
  c.screenWidth = c.displayWidth = screenW;
  c.screenHeight = c.displayHeight = screenH;
  c.windowWidth = windowW;
  c.windowHeight = windowH;
  ASSERT_TRUE(CreatePlanes(c));
  Graphics().hooks.submitFrame = [this](const uint8_t* bgr, int w, int h, int stride) {
    // Each frame is copied with the tick at which it was handed on, stride * h bytes in all.
    shots_.push_back(
        Shot{clock_.TickMs(), w, h, std::vector<uint8_t>(bgr, bgr + size_t(stride) * size_t(h))});
    // Presenting costs presentCostMs_ of clock time, which is 0 unless a test sets it.
    clock_.Advance(presentCostMs_);
    // onShot_ is called after recording, so its count includes this frame.
    if (onShot_) onShot_(shots_.size());
  };
}

void TransitionTest::Fill(Plane& p, Bgr colour) {
  for (int y = 0; y < PlaneHeight(p); ++y)
    for (int x = 0; x < PlaneWidth(p); ++x) {
      uint8_t* px = p.colorBits + (size_t(PlaneHeight(p) - 1 - y) * size_t(PlaneWidth(p)) + x) * 3;
      px[0] = colour.b;
      px[1] = colour.g;
      px[2] = colour.r;
    }
}

void TransitionTest::Pattern(Plane& p, int seed) {
  for (int y = 0; y < PlaneHeight(p); ++y)
    for (int x = 0; x < PlaneWidth(p); ++x) {
      uint8_t* px = p.colorBits + (size_t(PlaneHeight(p) - 1 - y) * size_t(PlaneWidth(p)) + x) * 3;
      // The channels differ by 71, and neighbouring pixels differ by 7 across and 29 down, all
      // wrapping modulo 256.
      for (int c = 0; c < 3; ++c) px[c] = uint8_t(x * 7 + y * 29 + c * 71 + seed);
    }
}

Bgr TransitionTest::PixelOf(const Plane& p, int x, int y) {
  const uint8_t* px =
      p.colorBits + (size_t(PlaneHeight(p) - 1 - y) * size_t(PlaneWidth(p)) + size_t(x)) * 3;
  return {px[0], px[1], px[2]};
}

std::vector<Bgr> TransitionTest::PixelsOf(const Plane& p) {
  std::vector<Bgr> pixels;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels.push_back(PixelOf(p, x, y));
  return pixels;
}

void TransitionTest::SetScene(Bgr colour) {
  Fill(PlaneByNumber(kScenePlane), colour);
  // GraPlane 1 holds the composed scene as well.
  Fill(PlaneByNumber(1), colour);
  BackGround bg{};
  bg.BGPlaneNum = kScenePlane;
  bg.DstWidth = bg.SrcWidth = uint16_t(Graphics().config.windowWidth);
  bg.DstHeight = bg.SrcHeight = uint16_t(Graphics().config.windowHeight);
  bg.BGFade = 255;
  // Staged equals live, so publishing leaves the scene unchanged.
  Graphics().layers.stagedBackground = bg;
  Graphics().layers.liveBackground = bg;
}

void TransitionTest::SetScenePattern(int seed) {
  SetScene(Bgr{});
  Pattern(PlaneByNumber(kScenePlane), seed);
  Pattern(PlaneByNumber(1), seed);
}

void TransitionTest::SetOld(Bgr colour) {
  Fill(PlaneByNumber(0), colour);
}

void TransitionTest::PutPicture(const std::string& name, int w, int h, int bits,
                                const std::function<std::array<uint8_t, 4>(int, int)>& pixel) {
  Image img;
  img.width = w;
  img.height = h;
  img.bgra.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<uint8_t, 4> v = pixel(x, y);
      std::memcpy(&img.bgra[(size_t(y) * size_t(w) + size_t(x)) * 4], v.data(), 4);
    }
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteBmpFile(img, bits, &file, &error)) << error;
  pack_[name + ".bmp"] = file;
}

bool TransitionTest::AllOf(const Shot& s, Bgr colour) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (!(s.At(x, y) == colour)) return false;
  return true;
}

bool TransitionTest::PlaneAllOf(int n, Bgr colour) {
  const Plane& p = PlaneByNumber(n);
  for (int y = 0; y < PlaneHeight(p); ++y)
    for (int x = 0; x < PlaneWidth(p); ++x)
      if (!(PixelOf(p, x, y) == colour)) return false;
  return true;
}

void TransitionTest::PressCtrl(bool down) {
  // 0x80 marks the key as held, and 0 releases it.
  Input().keyState[platform::keys::kLeftControl] = down ? 0x80 : 0;
}

std::vector<Shot> TransitionTest::LastShotPerTime() const {
  std::vector<Shot> out;
  for (const Shot& s : shots_) {
    // A frame shown at the same time as the previous one replaces it: times 0, 0, 12 give two
    // frames, the second one at 0 and the one at 12.
    if (!out.empty() && out.back().at == s.at)
      out.back() = s;
    else
      out.push_back(s);
  }
  return out;
}

}  // namespace nivar::graphics::testing
