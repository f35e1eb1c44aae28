// Button highlights: the pixels of a rectangle whose mask picture holds one code. Target, over
// picture and mask are addressed at the same screen position.
#include <cstring>

#include "graphics/clip.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"

namespace nivar::graphics {

namespace {

// Only a plane with a mask buffer and MaskFlg kMaskUsed counts; opaque and back-buffer planes do
// not.
bool CarriesAlpha(const Plane& p) {
  return p.maskBits != nullptr && p.MaskFlg == kMaskUsed;
}

// The rectangle cut to every plane it reads or writes.
bool ClipToAll(const Plane& target, const Plane& a, const Plane& b, int left, int top, int width,
               int height, Area* out) {
  // Each ClipArea cuts the previous result, so out ends as the part inside all three planes; false
  // as soon as one clip fails.
  return ClipArea(target, left, top, width, height, out) &&
         ClipArea(a, out->x, out->y, out->w, out->h, out) &&
         ClipArea(b, out->x, out->y, out->w, out->h, out);
}

}  // namespace

// Returns 0 when drawing is suspended, the mask has no buffer or clipping leaves nothing,
// otherwise 1 after copying.
int DrawMaskedRegion(Plane& target, int left, int top, int width, int height, const Plane& over,
                     const Plane& mask, int code) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  if (mask.maskBits == nullptr) return 0;
  Area a;
  if (!ClipToAll(target, over, mask, left, top, width, height, &a)) return 0;
  // The over picture's alpha goes along only when the target carries alpha and over has a mask;
  // otherwise the target mask stays untouched.
  const bool alpha = CarriesAlpha(target) && over.maskBits != nullptr;
  for (int j = 0; j < a.h; ++j) {
    const uint8_t* m = mask.maskBits + MaskOffset(mask, a.x, a.y + j);
    uint8_t* d = target.colorBits + ColorOffset(target, a.x, a.y + j);
    const uint8_t* o = over.colorBits + ColorOffset(over, a.x, a.y + j);
    uint8_t* dm = alpha ? target.maskBits + MaskOffset(target, a.x, a.y + j) : nullptr;
    const uint8_t* om = alpha ? over.maskBits + MaskOffset(over, a.x, a.y + j) : nullptr;
    for (int i = 0; i < a.w; ++i) {
      // The mask byte widens to int, so a code outside 0 .. 255 matches nothing.
      if (m[i] != code) continue;
      std::memcpy(d + 3 * i, o + 3 * i, 3);
      if (dm) dm[i] = om[i];
    }
  }
  return 1;
}

int ClearMaskedRegion(Plane& target, int left, int top, int width, int height, const Plane& mask,
                      int code) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  // Needs a target that carries alpha; colours are never touched, only matching mask bytes set to
  // 0.
  if (mask.maskBits == nullptr || !CarriesAlpha(target)) return 0;
  Area a;
  // The mask is passed twice because only two planes take part here.
  if (!ClipToAll(target, mask, mask, left, top, width, height, &a)) return 0;
  for (int j = 0; j < a.h; ++j) {
    const uint8_t* m = mask.maskBits + MaskOffset(mask, a.x, a.y + j);
    uint8_t* dm = target.maskBits + MaskOffset(target, a.x, a.y + j);
    for (int i = 0; i < a.w; ++i)
      if (m[i] == code) dm[i] = 0;
  }
  return 1;
}

}  // namespace nivar::graphics
