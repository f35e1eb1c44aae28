// Builders of cursor files for tests: ".cur" images (32-bit or with a palette) and ".ani"
// animations that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::testing {

struct CurSpec {
  int width = 32, height = 32;
  int hotX = 0, hotY = 0;
  int bits = 32;  // 32, 24, 8, 4 or 1
  // Top-down, one value a pixel: 0xAARRGGBB for 32 bits, 0x00RRGGBB for 24, else a palette index.
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette;  // 0x00RRGGBB, for 8, 4 and 1 bits
  std::vector<uint8_t> andMask;   // top-down, 1 = transparent; empty: all 0
  bool writeMask = true;          // false leaves the AND mask out
};

// A ".cur" file with one image.
std::string MakeCurFile(const CurSpec& recipe);

struct AniSpec {
  std::vector<std::string> frames;  // ".cur" files
  uint32_t jiffies = 10;            // default display rate, 1/60 s
  std::vector<uint32_t> rates;      // per step; empty: no "rate" chunk
  std::vector<uint32_t> sequence;   // empty: no "seq " chunk
  uint32_t declaredFrames = 0;      // 0: the number of frames given
  uint32_t flags = 1;               // 1: frames are icons
};

std::string MakeAniFile(const AniSpec& recipe);

}  // namespace nivar::testing
