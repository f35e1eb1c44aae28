// A plane: a bottom-up 24-bit colour buffer with an 8-bit mask, rows without padding at a stride
// of the current width (taken from the colour header, not from the allocated size).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/bitmap_header.h"

namespace nivar::graphics {

enum PlaneKind : int32_t { kPlaneDib = 0, kPlaneFlip = 2, kPlaneHeap = 3 };

inline constexpr int32_t kMaskOpaque = 0;
inline constexpr int32_t kMaskUsed = 1;
inline constexpr int32_t kMaskBackBuffer = 254;
inline constexpr int32_t kPlaneSpare = 10;  // spare pixels allocated in each direction
inline constexpr int kFlipBuffers = 3;

struct Plane {
  int32_t valid = 0;
  int32_t kind = kPlaneDib;
  uint8_t restoreSize = 0;
  int32_t Width = 0;  // allocated
  int32_t Height = 0;
  BitmapInfoHeader colorHeader{};
  uint8_t* colorBits = nullptr;  // the current colour buffer (one of flipBits for a FlipPlane)
  int32_t movie = 0;             // the movie that plays into a FlipPlane
  uint8_t* flipBits[kFlipBuffers] = {};
  int32_t MaskFlg = kMaskOpaque;
  uint8_t* maskBits = nullptr;  // null for the back buffer
  BitmapInfoHeader maskHeader{};
  size_t colorCapacity = 0;  // bytes allocated for each colour buffer
  size_t maskCapacity = 0;
};

// The current size, as every operation sees it.
inline int PlaneWidth(const Plane& p) {
  return p.colorHeader.biWidth;
}
inline int PlaneHeight(const Plane& p) {
  return p.colorHeader.biHeight;
}

// Colour byte offset of pixel (x, y), y counted from the top.
inline size_t ColorOffset(const Plane& p, int x, int y) {
  const size_t w = static_cast<size_t>(PlaneWidth(p));
  return ((static_cast<size_t>(PlaneHeight(p) - 1 - y)) * w + static_cast<size_t>(x)) * 3;
}
inline size_t MaskOffset(const Plane& p, int x, int y) {
  const size_t w = static_cast<size_t>(PlaneWidth(p));
  return static_cast<size_t>(PlaneHeight(p) - 1 - y) * w + static_cast<size_t>(x);
}
inline uint8_t* ColorRow(const Plane& p, int y) {
  return p.colorBits + ColorOffset(p, 0, y);
}
inline uint8_t* MaskRow(const Plane& p, int y) {
  return p.maskBits + MaskOffset(p, 0, y);
}

// Pixels the buffers hold; the current size must stay within this.
size_t PixelCapacity(const Plane& p);
// Sets the current size in both headers; false (and nothing changed) when it does not fit.
bool SetPlaneSize(Plane& p, int32_t width, int32_t height);

// Buffers with kPlaneSpare spare pixels each way; zeroed. `spare` false makes them exact (the
// back buffer); `withMask` false leaves the mask out.
bool CreatePlane(Plane& p, int32_t width, int32_t height, bool withMask = true, bool spare = true);
bool CreateHeapPlane(Plane& p, int32_t width, int32_t height);
bool CreateFlipPlane(Plane& p, int32_t width, int32_t height);
void FreePlane(Plane& p);

}  // namespace nivar::graphics
