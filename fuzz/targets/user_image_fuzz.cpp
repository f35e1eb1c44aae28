// The player's own pictures (BMP, JPEG, PNG from the cover folder): decoded with the size
// limits checked first, then loaded from the folder and fitted into a cover plane.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "graphics/plane.h"
#include "graphics/user_image.h"
#include "support/game_folder.h"

namespace {

using namespace nivar;
using namespace nivar::graphics;

// Built once for the whole run; a plane that cannot be created with the cover size stops the run
// at once.
struct CoverPlane {
  CoverPlane() {
    if (!CreatePlane(plane, kCoverWidth, kCoverHeight)) __builtin_trap();
  }
  Plane plane;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::Folder();
  // Static, so the same plane carries over from input to input, and each load writes into it.
  static CoverPlane cover;

  const DecodedImage image = DecodeUserImage(std::span<const uint8_t>(data, size));
  if (image.error == DecodeError::kNone) {
    const BitmapInfoHeader& h = image.header;
    if (h.biWidth < 1 || h.biHeight < 1 || h.biWidth > kUserImageMaxSide ||
        h.biHeight > kUserImageMaxSide ||
        uint64_t(h.biWidth) * uint64_t(h.biHeight) > kUserImageMaxPixels || !image.rows)
      __builtin_trap();
    // Rows hold 3 bytes per pixel, padded up to a multiple of 4: a width of 5 gives 15 bytes,
    // rounded to 16.
    const size_t rowBytes = (size_t(h.biWidth) * 3 + 3) / 4 * 4;
    if (image.size != rowBytes * size_t(h.biHeight)) __builtin_trap();
  } else if (image.rows || std::strlen(DecodeErrorText(image.error)) == 0) {
    __builtin_trap();
  }

  testing::WriteFile(folder / "cover.png",
                     std::string_view(reinterpret_cast<const char*>(data), size));
  // A failed load must leave the plane's header exactly as it was before.
  const BitmapInfoHeader before = cover.plane.colorHeader;
  const bool loaded = LoadUserImage(folder.dir.path(), "cover.png", cover.plane, 1);
  // The folder loader may not accept a file that the in-memory decoder refused.
  if (loaded && image.error != DecodeError::kNone) __builtin_trap();
  if (!loaded && std::memcmp(&before, &cover.plane.colorHeader, sizeof before) != 0)
    __builtin_trap();
  // Empties the folder so that the next input starts without this file.
  folder.Clear();
  return 0;
}
