// Pixel operations on planes. Each clips against both planes, holds the plane lock while it
// writes, and returns 1 when it drew (0 for an empty result, or once drawing is suspended).
// Positions are top-down screen terms; rows are bottom-up in memory.
#pragma once

#include <cstdint>

#include "graphics/plane.h"

namespace nivar::graphics {

enum CopyFlags : uint8_t {
  kCopyKey = 1,      // skip pixels of the key colour (blue 0, green 255, red 0)
  kCopyMirrorX = 2,  // with kCopyKey or kCopyMirrorY only
  kCopyMirrorY = 4,
  kCopyFillKey = 8,  // fill with the key colour
  kCopyNoMask = 16,
  kCopyMaskOnly = 32,
  kCopyClearMask = 64,  // destinations with MaskFlg 1 only
  kCopyClearAll = 128,
};

int CopyRect(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy, int flags);
int BlendMasked(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
                int alpha);
int CrossFade(Plane& dst, int dx, int dy, const Plane& srcA, int ax, int ay, int w, int h,
              const Plane& srcB, int bx, int by, int alpha);
int AddBrightness(Plane& dst, const Plane& src, int x, int y, int w, int h, int v);
// f must lie in 1 .. 256 (else nothing happens).
int AdjustMask(Plane& dst, const Plane& src, int x, int y, int w, int h, int v, int f);
int CopyNonZero(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy);
int MergeChild(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy);
int MarkClickMap(Plane& map, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
                 int value);
// Copies the colour of `over` where the mask plane's byte equals `code` (and the mask byte when
// the target carries one and is not the back buffer). The three planes share the position.
int DrawMaskedRegion(Plane& target, int left, int top, int width, int height, const Plane& over,
                     const Plane& mask, int code);
// Clears the target's mask where the mask plane's byte equals `code`; a target that carries no
// mask of its own (MaskFlg other than 1) is left alone.
int ClearMaskedRegion(Plane& target, int left, int top, int width, int height, const Plane& mask,
                      int code);

// Nearest-neighbour scaling with 10-bit steps; an empty destination draws nothing.
int ScaleMasked(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                int sw, int sh, int alpha);
int ScaleKeyed(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
               int sh);
// Scaled copy of every pixel: the stretched background.
int ScaleCopy(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
              int sh);

// Rotation by `angle` degrees about (cx, cy), given relative to the rectangles' top-left
// corners. Destination pixels whose source falls outside (sx, sy, sw, sh) stay.
enum class RotateMode { kMasked, kKeyed, kCopy };
int Rotate(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
           int sh, int cx, int cy, int angle, int alpha, RotateMode mode);
int RotateMasked(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                 int cx, int cy, int angle, int alpha);
int RotateKeyed(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                int cx, int cy, int angle);
// Fixed-point cosine and sine of the engine's rotation (x 1024, truncated).
void RotationFactors(int angle, int* c, int* s);

int InvertRect(Plane& dst, int x, int y, int w, int h);
int BlurRect(Plane& dst, int x, int y, int w, int h);
// Levels 0 .. 7; others draw nothing.
int Mosaic(Plane& dst, int level);
int Wave(Plane& dst, int phase, int frequency, int amplitude);

}  // namespace nivar::graphics
