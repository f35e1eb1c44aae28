// Pictures and sounds the screens load, written as loose files of the test's game folder: flat
// pictures with painted rectangles, and masks whose palette indices are button codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::testing {

struct Area {
  int32_t x, y, w, h;
};

struct Painted {
  Area area;
  uint32_t rgb;
};

// "CG/<name>.bmp", 24 bits: `background` with the rectangles painted over it in order.
void WriteFlatPicture(const std::string& name, int width, int height, uint32_t background,
                      const std::vector<Painted>& painted = {});

// "CG/<name>.bmp", 32 bits, transparent everywhere: a sheet that shows only what is drawn on it.
void WriteClearPicture(const std::string& name, int width, int height);

struct Button {
  Area area;
  uint8_t code;
};

// "CG/<name>.bmp", 8 bits: every pixel's palette index the code of the button over it (0 none).
void WriteMaskPicture(const std::string& name, int width, int height,
                      const std::vector<Button>& buttons);

// "Wave/SYS_OV.wav" and "Wave/SYS_OK.wav", the screens' hover and click sounds, and any other
// sounds named.
void WriteSystemSounds(const std::vector<std::string>& others = {});

}  // namespace nivar::testing
