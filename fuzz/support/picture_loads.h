// The engine's picture load of one file's bytes, both ways it finds pictures: as a loose file of
// the CG folder and as an entry of the picture pack (the indices of a paletted picture kept as a
// button mask). A loaded picture fits its plane; a refused one leaves the plane as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/plane.h"
#include "support/game_folder.h"

namespace nivar::fuzz {

inline void CheckLoad(bool loaded, const graphics::Plane& plane,
                      const graphics::BitmapInfoHeader& before) {
  const int w = graphics::PlaneWidth(plane), h = graphics::PlaneHeight(plane);
  if (loaded && (w < 1 || h < 1 || uint64_t(w) * uint64_t(h) * 3 > plane.colorCapacity))
    __builtin_trap();
  if (!loaded && std::memcmp(&before, &plane.colorHeader, sizeof before) != 0) __builtin_trap();
}

// `extension` is ".bmp" or ".gr"; the folder must be the current one.
inline void LoadPictureBothWays(const GameFolder& folder, const uint8_t* data, size_t size,
                                const std::string& extension) {
  using namespace graphics;
  struct Planes {
    Planes() {
      if (!CreatePlane(loose, 96, 64) || !CreatePlane(packed, 64, 96)) __builtin_trap();
    }
    Plane loose, packed;
  };
  static Planes planes;

  testing::WriteFile(folder / ("CG/pic" + extension),
                     std::string_view(reinterpret_cast<const char*>(data), size));
  BitmapInfoHeader before = planes.loose.colorHeader;
  CheckLoad(LoadPicture("PIC", planes.loose), planes.loose, before);
  folder.Clear();

  GraphicsState& g = Graphics();
  g.hooks.readPicturePack = [&](std::string_view entry, uint8_t* into, size_t capacity) {
    if (entry != "pic" + extension) return int64_t{-1};
    if (size > capacity) __builtin_trap();
    std::memcpy(into, data, size);
    return int64_t(size);
  };
  before = planes.packed.colorHeader;
  CheckLoad(LoadPicture("pic", planes.packed, PaletteIndices::kIntoMask), planes.packed, before);
  g.hooks.readPicturePack = nullptr;
}

}  // namespace nivar::fuzz
