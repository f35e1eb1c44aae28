/*
 * Loads named pictures into planes. LoadPicture tries a loose .bmp, a loose .gr, then .bmp and .gr
 * entries of the picture pack, decoding .gr data with the configured keys; the first source that
 * exists decides the outcome. ConvertFile finds the pixel data in a bitmap held in memory and
 * ConvertBitmap converts its rows by bit count into the plane's 24-bit colour buffer and 8-bit
 * mask. LoadPicture uses the shared file and decode buffers only under the image-load lock,
 * DecodeGrFile uses its own buffer under the picture-decoding lock, and ConvertBitmap writes only
 * while the plane write lock allows drawing.
 */
#include "graphics/picture_load.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/pack_archive.h"
#include "core/locks.h"
#include "core/report.h"
#include "graphics/bmp_format.h"
#include "graphics/gr_format.h"
#include "graphics/graphics_state.h"
#include "graphics/plane_lock.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace nivar::graphics {

namespace {

// Reads at most `capacity` bytes of a file; -1 when it cannot be opened, -2 when it is longer.
int64_t ReadWholeFile(const std::string& gamePath, uint8_t* out, size_t capacity) {
  // The game path is resolved first; an open failure gives -1.
  std::FILE* f = std::fopen(platform::ResolvePath(gamePath).c_str(), "rb");
  if (f == nullptr) return -1;
  const size_t n = std::fread(out, 1, capacity, f);
  // A read that fills the buffer probes one more byte to tell an exact fit from a longer file.
  const bool longer = n == capacity && std::fgetc(f) != EOF;
  std::fclose(f);
  return longer ? -2 : static_cast<int64_t>(n);
}

// A bitmap file in memory: the pixels at `pixelOffset` (or the stored offset when negative).
ConvertResult ConvertFile(Plane& plane, const uint8_t* file, size_t size, int64_t pixelOffset,
                          PaletteIndices indices) {
  // The headers must be whole before the info header is read; a paletted format also needs its
  // palette, which ends at kBmpPalettedOffset.
  if (size < kBmpHeadersSize) return ConvertResult::kTruncated;
  const BitmapInfoHeader info = ReadInfoHeader(file + kBmpFileHeaderSize);
  const bool paletted = HasPalette(info.biBitCount);
  if (paletted && size < kBmpPalettedOffset) return ConvertResult::kTruncated;
  size_t offset = 0;
  // Loose bitmaps and pack .gr data pass the offset just after the headers or palette; loose .gr
  // data and pack bitmaps pass -1 and use the little-endian offset stored at bytes 10 .. 13.
  if (pixelOffset >= 0) {
    offset = static_cast<size_t>(pixelOffset);
  } else {
    offset = uint32_t{file[10]} | uint32_t{file[11]} << 8 | uint32_t{file[12]} << 16 |
             uint32_t{file[13]} << 24;
  }
  if (offset > size) return ConvertResult::kTruncated;
  return ConvertBitmap(plane, info, file + offset, size - offset,
                       paletted ? file + kBmpHeadersSize : nullptr, false, indices);
}

// kNo with the default kOk result means no source existed at all.
enum class Found { kNo, kConverted };

struct Attempt {
  Found found = Found::kNo;
  ConvertResult result = ConvertResult::kOk;
};

}  // namespace

ConvertResult ConvertBitmap(Plane& plane, const BitmapInfoHeader& header, const uint8_t* pixels,
                            size_t pixelBytes, const uint8_t* palette, bool flipRows,
                            PaletteIndices indices) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return ConvertResult::kSuspended;
  const int bits = header.biBitCount;
  if (!BitCountSupported(bits)) {
    // restoreSize is cleared on an unsupported bit count as well as on success.
    plane.restoreSize = 0;
    return ConvertResult::kUnsupported;
  }
  const int32_t w = header.biWidth, h = header.biHeight;
  if (w < 1 || h < 1) return ConvertResult::kBadSize;
  // 64-bit from positive sizes, so even 65536 x 65536 cannot wrap before the capacity checks.
  const uint64_t pixelCount = uint64_t(uint32_t(w)) * uint64_t(uint32_t(h));
  const bool withAlpha = bits == 16 || bits == 32;
  const bool indexMask = bits == 8 && indices == PaletteIndices::kIntoMask;
  // Colour needs 3 bytes per pixel; the mask size matters only when it would receive alpha or
  // indices and the plane has a mask buffer.
  if (pixelCount * 3 > plane.colorCapacity ||
      ((withAlpha || indexMask) && plane.maskBits != nullptr && pixelCount > plane.maskCapacity))
    return ConvertResult::kBadSize;
  const size_t rowBytes = BmpRowBytes(bits, w);
  // Compared by division so a huge height cannot overflow a product; the data must hold h whole
  // rows.
  if (pixelBytes / rowBytes < size_t(h)) return ConvertResult::kTruncated;
  if (HasPalette(bits) && palette == nullptr) return ConvertResult::kTruncated;

  const size_t W = size_t(w), H = size_t(h);
  // The back buffer's mask is never written, and planes without a mask buffer get colour only.
  const bool writeMask =
      (withAlpha || indexMask) && plane.maskBits != nullptr && plane.MaskFlg != kMaskBackBuffer;
  for (size_t row = 0; row < H; ++row) {
    // Only 24-bit rows can be flipped; every other depth keeps the stored row order.
    const size_t from = (bits == 24 && flipRows) ? H - 1 - row : row;
    const uint8_t* in = pixels + from * rowBytes;
    // Plane rows are packed at width * 3 bytes with no padding, unlike the source rows.
    uint8_t* colour = plane.colorBits + row * W * 3;
    uint8_t* mask = writeMask ? plane.maskBits + row * W : nullptr;
    switch (bits) {
      case 8:
        // Each index picks a 4-byte palette entry whose first 3 bytes are copied; in kIntoMask
        // mode the indices themselves become the mask.
        for (size_t x = 0; x < W; ++x) std::memcpy(colour + 3 * x, palette + 4 * size_t{in[x]}, 3);
        if (mask) std::memcpy(mask, in, W);
        break;
      case 16:
        for (size_t x = 0; x < W; ++x) {
          // First byte a palette index, second byte alpha.
          std::memcpy(colour + 3 * x, palette + 4 * size_t{in[2 * x]}, 3);
          if (mask) mask[x] = in[2 * x + 1];
        }
        break;
      case 24:
        std::memcpy(colour, in, W * 3);
        break;
      // Every other bit count takes this path: three colour bytes, then alpha in the fourth.
      default:
        for (size_t x = 0; x < W; ++x) {
          std::memcpy(colour + 3 * x, in + 4 * x, 3);
          if (mask) mask[x] = in[4 * x + 3];
        }
        break;
    }
  }
  const GraphicsState& g = Graphics();
  // The stored header sizes describe a window-sized image, not the picture: at 640 x 480 that is
  // 921,600 colour and 307,200 mask bytes.
  const uint32_t windowPixels = uint32_t(g.config.windowWidth) * uint32_t(g.config.windowHeight);
  plane.colorHeader = header;
  plane.maskHeader = header;
  plane.colorHeader.biBitCount = 24;
  plane.colorHeader.biSizeImage = windowPixels * 3;
  plane.maskHeader.biSizeImage = windowPixels;
  plane.maskHeader.biBitCount = static_cast<uint16_t>(bits <= 16 ? 8 : 24);
  // kMaskUsed for 16- and 32-bit pictures, kMaskOpaque otherwise; the back buffer keeps its flag.
  if (plane.MaskFlg != kMaskBackBuffer) plane.MaskFlg = withAlpha ? kMaskUsed : kMaskOpaque;
  plane.restoreSize = 0;
  return ConvertResult::kOk;
}

int64_t DecodeGrMemory(uint8_t* out, size_t capacity, uint8_t* in, size_t size) {
  return DecodeGrBytes(in, size, out, capacity, Graphics().grKeys);
}

int64_t DecodeGrFile(const std::string& path, uint8_t* out, size_t capacity) {
  platform::LockGuard lock(Locks().pictureDecoding);
  std::vector<uint8_t>& work = Graphics().grFileBuffer;
  work.resize(kPictureBufferSize);
  const int64_t n = ReadWholeFile(path, work.data(), work.size());
  // A missing, empty or oversized file all give -1.
  if (n <= 0) return -1;
  return DecodeGrMemory(out, capacity, work.data(), static_cast<size_t>(n));
}

bool LoadPicture(std::string_view name, Plane& plane, PaletteIndices indices) {
  GraphicsState& g = Graphics();
  // Returns false without a report while drawing is suspended.
  if (g.drawingSuspended.load() != 0) return false;
  const std::string base(name);
  Attempt attempt;
  {
    platform::LockGuard lock(Locks().imageLoad);
    // The file buffer holds a whole picture plus bitmap headers and palette.
    g.fileBuffer.resize(kPictureBufferSize + kBmpPalettedOffset);
    g.decodeBuffer.resize(kPictureBufferSize);
    uint8_t* file = g.fileBuffer.data();
    uint8_t* decoded = g.decodeBuffer.data();

    // A loose bitmap: its pixels follow the headers (and palette), whatever the stored offset.
    auto looseBitmap = [&](const std::string& path) {
      const int64_t n = ReadWholeFile(path, file, g.fileBuffer.size());
      // -1 means no such file, so the next source is tried; -2 (too long) counts as found and
      // fails with kBadSize.
      if (n == -1) return false;
      attempt.found = Found::kConverted;
      if (n < 0) {
        attempt.result = ConvertResult::kBadSize;
        return true;
      }
      const size_t size = static_cast<size_t>(n);
      // The pixel offset depends on whether the format has a palette, read from the info header
      // when the file is big enough to hold it.
      const int bits =
          size >= kBmpHeadersSize ? ReadInfoHeader(file + kBmpFileHeaderSize).biBitCount : 0;
      attempt.result = ConvertFile(
          plane, file, size,
          HasPalette(bits) ? int64_t{kBmpPalettedOffset} : int64_t{kBmpHeadersSize}, indices);
      return true;
    };
    auto fromPack = [&](const std::string& entry, uint8_t* into) -> int64_t {
      // The hook, when set, replaces the archive; without it a pack whose dataFile is negative
      // counts as absent.
      if (g.hooks.readPicturePack) return g.hooks.readPicturePack(entry, into, kPictureBufferSize);
      const archive::PackArchive& pack = archive::Archive().picturePack;
      if (pack.dataFile < 0) return -1;
      int32_t slot = -1;
      return archive::ReadPackEntry(pack, entry, into, kPictureBufferSize, &slot);
    };

    // Order: CG\name.bmp, CG\name.gr, pack name.bmp, pack name.gr, then name.bmp without the CG
    // folder; the first source found decides the result even when its conversion fails.
    if (!looseBitmap("CG\\" + base + ".bmp")) {
      const int64_t grSize = DecodeGrFile("CG\\" + base + ".gr", decoded, kPictureBufferSize);
      if (grSize >= 0) {
        attempt.found = Found::kConverted;
        attempt.result = ConvertFile(plane, decoded, size_t(grSize), -1, indices);
      } else if (const int64_t n = fromPack(base + ".bmp", file); n >= 0) {
        attempt.found = Found::kConverted;
        attempt.result = ConvertFile(plane, file, size_t(n), -1, indices);
      } else if (const int64_t m = fromPack(base + ".gr", file); m > 0) {
        attempt.found = Found::kConverted;
        // Decodes from the file buffer into the decode buffer, both still under the image-load
        // lock.
        const int64_t out = DecodeGrMemory(decoded, kPictureBufferSize, file, size_t(m));
        if (out < 0) {
          attempt.result = ConvertResult::kBadSize;
        } else {
          const int bits = out >= int64_t(kBmpHeadersSize)
                               ? ReadInfoHeader(decoded + kBmpFileHeaderSize).biBitCount
                               : 0;
          attempt.result = ConvertFile(
              plane, decoded, size_t(out),
              HasPalette(bits) ? int64_t{kBmpPalettedOffset} : int64_t{kBmpHeadersSize}, indices);
        }
      } else {
        // Last resort; when this file is absent too, found stays kNo and the load is reported as
        // failed.
        looseBitmap(base + ".bmp");
      }
    }
  }
  if (attempt.found == Found::kConverted && attempt.result == ConvertResult::kOk) return true;
  // A suspension during conversion fails without a report.
  if (attempt.result == ConvertResult::kSuspended) return false;
  // An unsupported bit count gets the first message; every other failure, not found included, gets
  // the second with the name converted from GBK to UTF-8.
  if (attempt.found == Found::kConverted && attempt.result == ConvertResult::kUnsupported)
    ReportError("不支持此BMP格式");
  else
    ReportError("ＣＧ文件读取失败 " + platform::GbkToUtf8(name));
  return false;
}

}  // namespace nivar::graphics
