// Small planes for pixel tests, addressed independently of the engine's own row helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/plane.h"

namespace nivar::graphics::testing {

class TestPlane {
 public:
  TestPlane(int w, int h, bool mask = true, int maskFlg = kMaskOpaque);
  ~TestPlane();
  TestPlane(const TestPlane&) = delete;
  TestPlane& operator=(const TestPlane&) = delete;

  Plane& operator*() { return plane; }
  Plane* operator->() { return &plane; }

  // Pixel (x, y) from the top: row h-1-y of the bottom-up buffer.
  uint8_t& At(int x, int y, int c);
  uint8_t& MaskAt(int x, int y);
  void Pattern(int seed);  // distinct bytes everywhere
  void Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t m);
  std::vector<uint8_t> Colour() const;  // the current picture's colour bytes
  std::vector<uint8_t> Mask() const;

  Plane plane;
};

// Independent reference values.
inline uint8_t RefMul(unsigned a, unsigned b) {
  return static_cast<uint8_t>(a * b / 255);
}

}  // namespace nivar::graphics::testing
