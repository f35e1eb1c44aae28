// Transitions on a 64 x 48 window: a manual clock, every presented frame recorded with the time
// it was shown, the frame-tick holds bound to the test's own flags, and the player's settings and
// the input state as a fresh start has them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "platform/clock.h"

namespace nivar::graphics::testing {

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Bgr&) const = default;
};

// One presentation: the whole window image as it was handed on, and when.
struct Shot {
  uint32_t at;
  int width, height;
  std::vector<uint8_t> image;  // bottom-up BGR
  Bgr At(int x, int y) const;
};

class TransitionTest : public GraphicsTest {
 public:
  static constexpr int kW = 64, kH = 48;
  static constexpr uint32_t kStart = 1000;
  // The scene the composer draws: plane 2 as the background.
  static constexpr int kScenePlane = 2;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A window (and screen) of the given size in place of the default.
  void Recreate(int screenW, int screenH, int windowW, int windowH);

  static void Fill(Plane& p, Bgr colour);
  // Distinct colours everywhere, from `seed`.
  static void Pattern(Plane& p, int seed);
  static Bgr PixelOf(const Plane& p, int x, int y);
  // Every pixel of the plane's kW x kH corner, row by row from the top.
  static std::vector<Bgr> PixelsOf(const Plane& p);

  // Plane 2 as the live and staged background, filled with `colour`; GraPlane 1 holds it too.
  void SetScene(Bgr colour);
  void SetScenePattern(int seed);
  // GraPlane 0, the picture on screen.
  void SetOld(Bgr colour);

  // A picture the loader finds in the pack: `pixel(x, y)` gives B, G, R, A.
  void PutPicture(const std::string& name, int w, int h, int bits,
                  const std::function<std::array<uint8_t, 4>(int, int)>& pixel);

  // Every pixel of the window image equals `colour` (over the game screen).
  static bool AllOf(const Shot& s, Bgr colour);
  // Every pixel of GraPlane n.
  static bool PlaneAllOf(int n, Bgr colour);

  void PressCtrl(bool down);
  // The last frame shown at each distinct time, in order.
  std::vector<Shot> LastShotPerTime() const;

  platform::ManualClock clock_{kStart};
  std::vector<Shot> shots_;
  // Called after each presentation with the number of shots so far.
  std::function<void(size_t)> onShot_;
  uint32_t presentCostMs_ = 0;
  uint8_t drawHold_ = 0;
  int32_t tickHold_ = 0;
};

// Independent references.
inline uint8_t Mul(unsigned a, unsigned b) {
  return static_cast<uint8_t>(a * b / 255);
}
inline Bgr Blend(Bgr a, Bgr b, unsigned alpha) {  // b * alpha + a * (255 - alpha)
  return {static_cast<uint8_t>(Mul(b.b, alpha) + Mul(a.b, 255 - alpha)),
          static_cast<uint8_t>(Mul(b.g, alpha) + Mul(a.g, 255 - alpha)),
          static_cast<uint8_t>(Mul(b.r, alpha) + Mul(a.r, 255 - alpha))};
}

}  // namespace nivar::graphics::testing
