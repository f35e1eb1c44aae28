/*
 * Converts between top-down BGRA images and bitmap files of 8, 16, 24 or 32 bits per pixel. The 8-
 * and 16-bit forms carry a 256-entry palette that WriteBmpFile builds from the image's distinct
 * colours; the 16-bit form stores a palette index followed by the alpha byte. Rows are stored
 * bottom-up. Both directions take the row stride from BmpRowBytes, so its rule must hold the same
 * on both sides. Header fields go through little-endian helpers whatever the host byte order.
 */
#include "graphics/bmp_format.h"

#include <cstring>
#include <map>

namespace nivar::graphics {

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool BitCountSupported(int bitCount) {
  return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

bool HasPalette(int bitCount) {
  return bitCount == 8 || bitCount == 16;
}

size_t BmpRowBytes(int bitCount, int32_t width) {
  // 0 for a width below 1 or an unknown depth.
  if (width < 1) return 0;
  const size_t w = static_cast<size_t>(width);
  switch (bitCount) {
    case 8:
      return w;
    case 16:
      return 2 * w;
    case 24:
      // Adding w % 4 gives the next multiple of 4 for 24-bit rows, e.g. w 5 gives 15 + 1 = 16 and
      // w 6 gives 18 + 2 = 20. 8, 16 and 32 bits get no padding.
      return 3 * w + w % 4;
    case 32:
      return 4 * w;
    default:
      return 0;
  }
}

BitmapInfoHeader ReadInfoHeader(const uint8_t* at) {
  BitmapInfoHeader h;
  h.biSize = Le32(at);
  h.biWidth = static_cast<int32_t>(Le32(at + 4));
  h.biHeight = static_cast<int32_t>(Le32(at + 8));
  h.biPlanes = Le16(at + 12);
  h.biBitCount = Le16(at + 14);
  h.biCompression = Le32(at + 16);
  h.biSizeImage = Le32(at + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(Le32(at + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(Le32(at + 28));
  h.biClrUsed = Le32(at + 32);
  h.biClrImportant = Le32(at + 36);
  return h;
}

void WriteInfoHeader(const BitmapInfoHeader& h, uint8_t* at) {
  Put32(at, h.biSize);
  Put32(at + 4, static_cast<uint32_t>(h.biWidth));
  Put32(at + 8, static_cast<uint32_t>(h.biHeight));
  Put16(at + 12, h.biPlanes);
  Put16(at + 14, h.biBitCount);
  Put32(at + 16, h.biCompression);
  Put32(at + 20, h.biSizeImage);
  Put32(at + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
  Put32(at + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
  Put32(at + 32, h.biClrUsed);
  Put32(at + 36, h.biClrImportant);
}

bool WriteBmpFile(const Image& image, int bitCount, std::vector<uint8_t>* out, std::string* error) {
  if (!BitCountSupported(bitCount)) {
    *error = "unsupported bit count " + std::to_string(bitCount);
    return false;
  }
  if (image.width < 1 || image.height < 1 ||
      image.bgra.size() != size_t(image.width) * size_t(image.height) * 4) {
    *error = "empty or inconsistent image";
    return false;
  }
  const size_t w = static_cast<size_t>(image.width);
  const size_t h = static_cast<size_t>(image.height);
  // Zero-filled, so palette entries past the colours used stay black.
  std::vector<uint8_t> palette(kBmpPaletteSize, 0);
  std::map<uint32_t, uint8_t> indexOf;
  if (HasPalette(bitCount)) {
    for (size_t i = 0; i < w * h; ++i) {
      const uint8_t* p = &image.bgra[4 * i];
      // The key packs B, G and R only, so pixels that differ only in alpha share one entry.
      const uint32_t rgb = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
      if (indexOf.count(rgb)) continue;
      // A 257th distinct colour fails the whole write before out is touched.
      if (indexOf.size() == 256) {
        *error = "more than 256 colours for a paletted bitmap";
        return false;
      }
      // Indices follow first appearance, scanning the image top-down and left to right.
      const uint8_t index = static_cast<uint8_t>(indexOf.size());
      indexOf[rgb] = index;
      std::memcpy(&palette[4 * size_t{index}], p, 3);
    }
  }
  const size_t rowBytes = BmpRowBytes(bitCount, image.width);
  // Paletted files put the pixels after the palette, others right after the two headers.
  const size_t pixelOffset = HasPalette(bitCount) ? kBmpPalettedOffset : kBmpHeadersSize;
  const size_t fileSize = pixelOffset + rowBytes * h;
  out->assign(fileSize, 0);
  uint8_t* f = out->data();
  f[0] = 'B';
  f[1] = 'M';
  // Total size at offset 2 and pixel offset at 10; the reserved bytes between stay 0.
  Put32(f + 2, static_cast<uint32_t>(fileSize));
  Put32(f + 10, static_cast<uint32_t>(pixelOffset));
  BitmapInfoHeader info;
  info.biWidth = image.width;
  info.biHeight = image.height;
  info.biBitCount = static_cast<uint16_t>(bitCount);
  info.biSizeImage = static_cast<uint32_t>(rowBytes * h);
  // Always 256 for paletted depths, even when fewer colours were used.
  info.biClrUsed = HasPalette(bitCount) ? 256 : 0;
  WriteInfoHeader(info, f + kBmpFileHeaderSize);
  if (HasPalette(bitCount)) std::memcpy(f + kBmpHeadersSize, palette.data(), kBmpPaletteSize);
  for (size_t row = 0; row < h; ++row) {
    // File row 0 is the image's bottom row.
    const uint8_t* src = &image.bgra[(h - 1 - row) * w * 4];
    uint8_t* dst = f + pixelOffset + row * rowBytes;
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* p = src + 4 * x;
      const uint32_t rgb = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
      switch (bitCount) {
        case 8:
          // Every colour is present, since the palette was built from these same pixels.
          dst[x] = indexOf[rgb];
          break;
        case 16:
          dst[2 * x] = indexOf[rgb];
          dst[2 * x + 1] = p[3];
          break;
        case 24:
          std::memcpy(dst + 3 * x, p, 3);
          break;
        default:
          // 32 bits copies B, G, R and alpha as they are.
          std::memcpy(dst + 4 * x, p, 4);
          break;
      }
    }
  }
  return true;
}

bool ReadBmpFile(const uint8_t* data, size_t size, Image* image, std::string* error) {
  if (size < kBmpHeadersSize || data[0] != 'B' || data[1] != 'M') {
    *error = "not a bitmap file";
    return false;
  }
  const BitmapInfoHeader info = ReadInfoHeader(data + kBmpFileHeaderSize);
  const int bits = info.biBitCount;
  // Width and height must be 1..65535; a negative (top-down) height is refused.
  if (!BitCountSupported(bits) || info.biWidth < 1 || info.biHeight < 1 || info.biWidth > 65535 ||
      info.biHeight > 65535) {
    *error = "unsupported bitmap layout";
    return false;
  }
  const size_t w = static_cast<size_t>(info.biWidth);
  const size_t h = static_cast<size_t>(info.biHeight);
  const size_t rowBytes = BmpRowBytes(bits, info.biWidth);
  const size_t offset = Le32(data + 10);
  // Dividing instead of multiplying rowBytes by h keeps the check from overflowing. rowBytes is
  // never 0 here, since the width is at least 1 and the depth is supported.
  if ((HasPalette(bits) && size < kBmpPalettedOffset) || offset > size ||
      (size - offset) / rowBytes < h) {
    *error = "bitmap data truncated";
    return false;
  }
  // Taken from right after the 40-byte header, whatever biSize or biClrUsed say.
  const uint8_t* palette = data + kBmpHeadersSize;
  image->width = static_cast<int>(w);
  image->height = static_cast<int>(h);
  // Filled with 255 so 8- and 24-bit pixels, which carry no alpha, come out opaque.
  image->bgra.assign(w * h * 4, 255);
  for (size_t row = 0; row < h; ++row) {
    const uint8_t* src = data + offset + row * rowBytes;
    uint8_t* dst = &image->bgra[(h - 1 - row) * w * 4];
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = dst + 4 * x;
      switch (bits) {
        case 8:
          // Palette entries are 4 bytes wide; only the first three are copied.
          std::memcpy(p, palette + 4 * size_t{src[x]}, 3);
          break;
        case 16:
          std::memcpy(p, palette + 4 * size_t{src[2 * x]}, 3);
          p[3] = src[2 * x + 1];
          break;
        case 24:
          std::memcpy(p, src + 3 * x, 3);
          break;
        default:
          std::memcpy(p, src + 4 * x, 4);
          break;
      }
    }
  }
  return true;
}

}  // namespace nivar::graphics
