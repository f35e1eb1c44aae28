// Frames dumped by the engine, read back as RGB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::testing {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RgbFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top-down rows, 3 bytes a pixel

  // Outside the frame: black.
  Rgb At(int x, int y) const;
};

// False with `error` when the file is not a readable PNG.
bool ReadPngFrame(const std::string& path, RgbFrame* frame, std::string* error);

}  // namespace nivar::testing
