// Bitmap files: read by the tools' reader, then loaded into planes as the engine loads pictures,
// as a loose file of the CG folder and as an entry of the picture pack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/bmp_format.h"
#include "support/game_folder.h"
#include "support/picture_loads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivar;
  fuzz::GameFolder& folder = fuzz::Folder();
  const testing::ScopedChdir inside = folder.Enter();

  graphics::Image image;
  std::string error;
  if (graphics::ReadBmpFile(data, size, &image, &error)) {
    if (image.width < 1 || image.height < 1 ||
        image.bgra.size() != size_t(image.width) * size_t(image.height) * 4)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  fuzz::LoadPictureBothWays(folder, data, size, ".bmp");
  return 0;
}
