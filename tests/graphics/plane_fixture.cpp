/*
 * Wraps a Plane for pixel tests. The constructor creates it with CreatePlane and throws if that
 * fails, the destructor frees it, and copying is disabled so each buffer is freed once. At and
 * MaskAt address pixels counted from the top into the bottom-up buffers. Pattern and Fill write
 * every pixel through them, and Colour and Mask copy the buffers out so a test can compare before
 * and after.
 */
#include "graphics/plane_fixture.h"

#include <stdexcept>

namespace nivar::graphics::testing {

TestPlane::TestPlane(int w, int h, bool mask, int maskFlg) {
  if (!CreatePlane(plane, w, h, mask)) throw std::runtime_error("plane");
  plane.MaskFlg = maskFlg;
}

TestPlane::~TestPlane() {
  FreePlane(plane);
}

uint8_t& TestPlane::At(int x, int y, int c) {
  const int w = plane.colorHeader.biWidth, h = plane.colorHeader.biHeight;
  // Rows are taken as exactly w*3 bytes with no padding; e.g. w=4, h=3, (x=1, y=0, c=2) lands in
  // row 2 at (2*4+1)*3+2 = 29.
  return plane.colorBits[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
}

uint8_t& TestPlane::MaskAt(int x, int y) {
  const int w = plane.colorHeader.biWidth, h = plane.colorHeader.biHeight;
  return plane.maskBits[size_t(h - 1 - y) * size_t(w) + size_t(x)];
}

void TestPlane::Pattern(int seed) {
  const int w = plane.colorHeader.biWidth, h = plane.colorHeader.biHeight;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c)
        At(x, y, c) = static_cast<uint8_t>(x * 37 + y * 91 + c * 53 + seed);
      // The mask is written only when the plane was created with one.
      if (plane.maskBits) MaskAt(x, y) = static_cast<uint8_t>(x * 13 + y * 29 + seed * 7);
    }
}

void TestPlane::Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t m) {
  const int w = plane.colorHeader.biWidth, h = plane.colorHeader.biHeight;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      At(x, y, 0) = b;
      At(x, y, 1) = g;
      At(x, y, 2) = r;
      if (plane.maskBits) MaskAt(x, y) = m;
    }
}

std::vector<uint8_t> TestPlane::Colour() const {
  const size_t n = size_t(plane.colorHeader.biWidth) * size_t(plane.colorHeader.biHeight) * 3;
  return std::vector<uint8_t>(plane.colorBits, plane.colorBits + n);
}

std::vector<uint8_t> TestPlane::Mask() const {
  // A plane without a mask yields an empty vector.
  if (!plane.maskBits) return {};
  const size_t n = size_t(plane.colorHeader.biWidth) * size_t(plane.colorHeader.biHeight);
  return std::vector<uint8_t>(plane.maskBits, plane.maskBits + n);
}

}  // namespace nivar::graphics::testing
