// The picture gallery's viewer: each seen variant in the large plane, dragged about when it is
// larger than the window, a right click on to the next.
#include <algorithm>
#include <string>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "screens/gallery_parts.h"
#include "screens/picture_gallery.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "script/registers.h"

namespace nivar::screens {
namespace {

constexpr int kTransition = 5;
constexpr int32_t kTransitionMs = 500;
constexpr int kAcross = 1, kDown = 2;

class Viewer {
 public:
  explicit Viewer(graphics::Plane& picture)
      : picture_(picture),
        window_(graphics::Graphics().config),
        width_(graphics::PlaneWidth(picture)),
        height_(graphics::PlaneHeight(picture)),
        mode_(ScrollMode(width_, height_, window_.windowWidth, window_.windowHeight)) {}

  // False when the quit flag ended it.
  bool Run();

 private:
  void Draw(graphics::Plane& target);
  void Drag(GamePoint from, GamePoint to);

  graphics::Plane& picture_;
  const graphics::PlaneConfig& window_;
  const int32_t width_, height_;
  const int mode_;
  int32_t x_ = 0, y_ = 0;
  WorkPlane frame_;
};

// A picture smaller than the window shows on the frame's black, which nothing else touches.
void Viewer::Draw(graphics::Plane& target) {
  graphics::CopyRect(*frame_, 0, 0, std::min(width_, window_.windowWidth),
                     std::min(height_, window_.windowHeight), picture_, x_, y_,
                     graphics::kCopyNoMask);
  CopyPlane(target, *frame_);
}

void Viewer::Drag(GamePoint from, GamePoint to) {
  if ((mode_ & kAcross) != 0)
    x_ = std::clamp(x_ - (to.x - from.x), 0, std::max(0, width_ - window_.windowWidth));
  if ((mode_ & kDown) != 0)
    y_ = std::clamp(y_ - (to.y - from.y), 0, std::max(0, height_ - window_.windowHeight));
}

bool Viewer::Run() {
  Draw(graphics::PlaneByNumber(1));
  graphics::RunTransition(kTransition, "", kTransitionMs, 0, 0);
  NoteWaitingForPlayer();
  bool dragging = false;
  GamePoint last{};
  for (;;) {
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      dragging = true;
      last = at;
    }
    // A press, the moves and the release may all come between two looks; the picture still
    // follows the pointer from the press to where it was let go.
    GamePoint pointer;
    const bool held = IsButtonHeld(&pointer, -1) != 0;
    if (dragging && (pointer.x != last.x || pointer.y != last.y)) {
      Drag(last, pointer);
      last = pointer;
      Draw(graphics::PlaneByNumber(0));
    }
    dragging = dragging && held;
    if (TakeRightClick(nullptr) != 0) return true;
    if (ScreenWait()) return false;
  }
}

}  // namespace

int ScrollMode(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth,
               int32_t windowHeight) {
  return (pictureWidth > windowWidth ? kAcross : 0) | (pictureHeight > windowHeight ? kDown : 0);
}

bool ViewPictureVariants(std::string_view id) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  graphics::Plane& large = graphics::PlaneByNumber(c.maxPlane - 1);
  for (int v = 0; v < kPictureVariants; ++v) {
    const std::string seen = SeenRegister(id, v);
    if (!RegisterExists(seen)) continue;
    script::InsertRegister(seen, 1);
    // A picture that cannot be loaded is reported by the loader; the plane would still hold
    // whatever was there before, so it is not shown.
    if (!graphics::LoadPicture(std::string(id) + VariantSuffix(v), large)) continue;
    Viewer viewer(large);
    if (!viewer.Run()) return false;
  }
  return true;
}

}  // namespace nivar::screens
