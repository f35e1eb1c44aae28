// Bitmap files in the variants the engine reads: 8-bit paletted, 16-bit (palette index, alpha),
// 24-bit padded rows and 32-bit BGRA, all bottom-up with the 40-byte information header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap_header.h"

namespace nivar::graphics {

inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpHeadersSize = kBmpFileHeaderSize + sizeof(BitmapInfoHeader);  // 54
inline constexpr size_t kBmpPaletteSize = 1024;
inline constexpr size_t kBmpPalettedOffset = kBmpHeadersSize + kBmpPaletteSize;  // 1078

bool BitCountSupported(int bitCount);
bool HasPalette(int bitCount);
// Bytes of one stored row: 8 and 16 bits unpadded, 24 bits padded to 4, 32 bits 4 per pixel.
// 0 for unsupported bit counts or widths below 1.
size_t BmpRowBytes(int bitCount, int32_t width);

BitmapInfoHeader ReadInfoHeader(const uint8_t* at);
void WriteInfoHeader(const BitmapInfoHeader& header, uint8_t* at);

// A picture as the tools hold it: top-down rows of blue, green, red, alpha.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

// A bitmap file of `image` at `bitCount`. 8 and 16 bits need at most 256 distinct colours (16
// bits: distinct colours ignoring alpha); false with `error` set otherwise.
bool WriteBmpFile(const Image& image, int bitCount, std::vector<uint8_t>* out, std::string* error);

// Reads any variant back into an image (no alpha: 255); false with `error` on bad data.
bool ReadBmpFile(const uint8_t* data, size_t size, Image* image, std::string* error);

}  // namespace nivar::graphics
