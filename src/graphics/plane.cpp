/*
 * Allocates, sizes and frees plane buffers. CreatePlane makes zeroed colour and optional mask
 * buffers with spare pixels, records their capacities and fills both headers. The heap and flip
 * variants build on it, and the flip variant adds further colour buffers of the same capacity.
 * SetPlaneSize later moves the current size freely within PixelCapacity. FreePlane releases
 * everything through flipBits and resets the record.
 */
#include "graphics/plane.h"

#include <new>

namespace nivar::graphics {

namespace {

// The empty () zeroes the bytes, and nothrow yields null on failure, which every caller checks.
uint8_t* Allocate(size_t bytes) {
  return new (std::nothrow) uint8_t[bytes]();
}

// The mask header copies the colour header, differing only in bit count and image size.
void FillHeaders(Plane& p, int32_t width, int32_t height, size_t colorBytes, size_t maskBytes) {
  p.colorHeader = BitmapInfoHeader{};
  p.colorHeader.biWidth = width;
  p.colorHeader.biHeight = height;
  p.colorHeader.biBitCount = 24;
  p.colorHeader.biSizeImage = static_cast<uint32_t>(colorBytes);
  p.maskHeader = p.colorHeader;
  p.maskHeader.biBitCount = 8;
  p.maskHeader.biSizeImage = static_cast<uint32_t>(maskBytes);
}

bool SizeUsable(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

}  // namespace

size_t PixelCapacity(const Plane& p) {
  // The smaller buffer limits the size: 300 colour bytes with a 90-byte mask hold 90 pixels.
  size_t pixels = p.colorCapacity / 3;
  if (p.maskBits != nullptr && p.maskCapacity < pixels) pixels = p.maskCapacity;
  return pixels;
}

bool SetPlaneSize(Plane& p, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  // The size need not match the created one: a 10x10 plane with spare holds 20 * 20 = 400 pixels,
  // so 40x10 fits.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > PixelCapacity(p)) return false;
  p.colorHeader.biWidth = p.maskHeader.biWidth = width;
  p.colorHeader.biHeight = p.maskHeader.biHeight = height;
  return true;
}

bool CreatePlane(Plane& p, int32_t width, int32_t height, bool withMask, bool spare) {
  if (!SizeUsable(width, height)) return false;
  const int32_t extra = spare ? kPlaneSpare : 0;
  // For example, 640x480 with spare gives 650 * 490 = 318500 pixels, or 955500 colour bytes.
  const size_t pixels = static_cast<size_t>(width + extra) * static_cast<size_t>(height + extra);
  p = Plane{};
  p.colorBits = Allocate(pixels * 3);
  p.maskBits = withMask ? Allocate(pixels) : nullptr;
  if (p.colorBits == nullptr || (withMask && p.maskBits == nullptr)) {
    delete[] p.colorBits;
    delete[] p.maskBits;
    p = Plane{};
    return false;
  }
  // flipBits[0] owns the colour memory, and FreePlane releases it through this slot.
  p.flipBits[0] = p.colorBits;
  p.colorCapacity = pixels * 3;
  p.maskCapacity = withMask ? pixels : 0;
  p.Width = width;
  p.Height = height;
  FillHeaders(p, width, height, pixels * 3, pixels);
  p.valid = 1;
  return true;
}

bool CreateHeapPlane(Plane& p, int32_t width, int32_t height) {
  if (!CreatePlane(p, width, height)) return false;
  p.kind = kPlaneHeap;
  return true;
}

bool CreateFlipPlane(Plane& p, int32_t width, int32_t height) {
  if (!CreatePlane(p, width, height)) return false;
  for (int i = 1; i < kFlipBuffers; ++i) {
    p.flipBits[i] = Allocate(p.colorCapacity);
    if (p.flipBits[i] == nullptr) {
      // FreePlane deletes the buffers made so far; later slots are still null.
      FreePlane(p);
      return false;
    }
  }
  p.kind = kPlaneFlip;
  return true;
}

void FreePlane(Plane& p) {
  if (!p.valid) return;
  // colorBits always points at one of the flip buffers, which own the colour memory.
  for (int i = 0; i < kFlipBuffers; ++i) delete[] p.flipBits[i];
  delete[] p.maskBits;
  p = Plane{};
}

}  // namespace nivar::graphics
