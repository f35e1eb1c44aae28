// Loading pictures into planes: the lookup order over loose files and the picture pack, the
// ".gr" decoder and the conversion of bitmap rows into plane buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/bitmap_header.h"
#include "graphics/plane.h"

namespace nivar::graphics {

// Files, compressed files and decoded bitmaps must fit this.
inline constexpr size_t kPictureBufferSize = 12000000;

// Finds `name` (no extension; GBK) as "CG\name.bmp", "CG\name.gr", pack "name.bmp", pack
// "name.gr", then "name.bmp", and converts it into `plane`. On failure the error is reported and
// the plane is left as it was. Once drawing is suspended nothing is loaded and nothing reported.
// Button masks are 8-bit pictures whose palette indices are the button codes: kIntoMask keeps
// those indices in the mask buffer as well (the colours still come from the palette).
enum class PaletteIndices { kColourOnly, kIntoMask };
bool LoadPicture(std::string_view name, Plane& plane,
                 PaletteIndices indices = PaletteIndices::kColourOnly);

// The system menu bar's masks live in window planes 2 (bar), 4 and 5 (pop-ups).
inline PaletteIndices WndPlaneIndices(int slot) {
  return slot == 2 || slot == 4 || slot == 5 ? PaletteIndices::kIntoMask
                                             : PaletteIndices::kColourOnly;
}

enum class ConvertResult { kOk, kUnsupported, kBadSize, kTruncated, kSuspended };

// Converts h rows of `pixels` (pixelBytes available) into the plane as the bit count says, under
// the plane lock. `flipRows` (24 bits only) takes the rows top-down. Checks the picture against
// the plane's buffers and the bytes present; on failure nothing is written (an unsupported bit
// count clears the restore-size flag). Once drawing is suspended the plane is not touched.
ConvertResult ConvertBitmap(Plane& plane, const BitmapInfoHeader& header, const uint8_t* pixels,
                            size_t pixelBytes, const uint8_t* palette, bool flipRows,
                            PaletteIndices indices = PaletteIndices::kColourOnly);

// A whole ".gr" file into `out`: bytes written, or -1 when it cannot be read or decoded.
int64_t DecodeGrFile(const std::string& path, uint8_t* out, size_t capacity);
// `in` holds a whole ".gr" file; it is unscrambled in place.
int64_t DecodeGrMemory(uint8_t* out, size_t capacity, uint8_t* in, size_t size);

}  // namespace nivar::graphics
