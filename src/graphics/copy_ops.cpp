// Copies: CopyRect with its flags, the child-building copies and the click map.
#include <cstring>

#include "graphics/clip.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "graphics/row_runs.h"
#include "graphics/simd_dispatch.h"
#include "graphics/source_view.h"

namespace nivar::graphics {

namespace {

// The key colour is pure green in blue-green-red order: fill writes it, and a keyed copy skips
// source pixels equal to it.
constexpr uint8_t kKeyBlue = 0, kKeyGreen = 255, kKeyRed = 0;

bool IsKey(const uint8_t* p) {
  return p[0] == kKeyBlue && p[1] == kKeyGreen && p[2] == kKeyRed;
}

// Back-buffer masks are never written by these copies.
bool MaskWritable(const Plane& p) {
  return p.maskBits != nullptr && p.MaskFlg != kMaskBackBuffer;
}

// Clips to the plane and zeroes each row: 3 bytes per pixel of colour, 1 of mask.
void ClearArea(Plane& dst, int x, int y, int w, int h, bool colour, bool mask) {
  Area a;
  if (!ClipArea(dst, x, y, w, h, &a)) return;
  for (int j = 0; j < a.h; ++j) {
    if (colour) std::memset(dst.colorBits + ColorOffset(dst, a.x, a.y + j), 0, size_t(a.w) * 3);
    if (mask) std::memset(dst.maskBits + MaskOffset(dst, a.x, a.y + j), 0, size_t(a.w));
  }
}

// Source column or row for destination index i of a clipped span: a mirror reverses the order
// within the span that clipping left.
int SrcIndex(const Span& s, int i, bool mirror) {
  // Example: s 10, n 4 mirrored maps i 0 .. 3 to 13 .. 10.
  return mirror ? s.s + s.n - 1 - i : s.s + i;
}

void CopyMaskRows(Plane& dst, const Plane& src, const Blit& b, bool mirrorX, bool mirrorY) {
  if (!mirrorX && !mirrorY) {
    // Unmirrored rows are copied straight, over the rows and run length that RowRunsOf gives for
    // these two planes.
    const RowRuns runs = RowRunsOf(b.x.n, b.y.n, {&dst, &src});
    for (int j = runs.first; j < runs.first + runs.count; ++j)
      std::memcpy(dst.maskBits + MaskOffset(dst, b.x.d, b.y.d + j),
                  src.maskBits + MaskOffset(src, b.x.s, b.y.s + j), size_t(runs.pixels));
    return;
  }
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.maskBits + MaskOffset(dst, b.x.d, b.y.d + j);
    // A vertical mirror reads the source rows from the far end of the clipped span.
    const uint8_t* s = src.maskBits + MaskOffset(src, 0, SrcIndex(b.y, j, mirrorY));
    if (!mirrorX) {
      std::memcpy(d, s + b.x.s, size_t(b.x.n));
    } else {
      for (int i = 0; i < b.x.n; ++i) d[i] = s[SrcIndex(b.x, i, true)];
    }
  }
}

}  // namespace

int CopyRect(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
             int flags) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  // Clear flags act before clipping and return 1 even when the rectangle lies off the plane; the
  // colour is always cleared, the mask only where the plane uses one.
  if (flags & kCopyClearAll) {
    ClearArea(dst, dx, dy, w, h, true, dst.MaskFlg == kMaskUsed && dst.maskBits != nullptr);
    return 1;
  }
  if (flags & kCopyClearMask) {
    if (dst.MaskFlg == kMaskUsed && dst.maskBits != nullptr)
      ClearArea(dst, dx, dy, w, h, false, true);
    return 1;
  }
  // Fill beats key, key beats vertical mirror, and a horizontal mirror applies only with a key or
  // a vertical mirror. For example, kCopyKey | kCopyMirrorY gives a keyed copy that is not flipped
  // vertically.
  const bool fill = (flags & kCopyFillKey) != 0;
  const bool keyed = !fill && (flags & kCopyKey) != 0;
  const bool mirrorY = !fill && !keyed && (flags & kCopyMirrorY) != 0;
  const bool mirrorX = (keyed || mirrorY) && (flags & kCopyMirrorX) != 0;
  Blit b;
  // Returns 0 when clipping leaves nothing.
  if (!ClipBlit(dst, src, dx, dy, w, h, sx, sy, &b)) return 0;
  SourceView view(dst, src, b);
  const Plane& s = view.plane();

  // Mask only: copied unmirrored whenever both masks exist, whatever the source's MaskFlg.
  if (flags & kCopyMaskOnly) {
    if (MaskWritable(dst) && s.maskBits != nullptr) CopyMaskRows(dst, s, b, false, false);
    return 1;
  }
  if (!fill && !keyed && !mirrorY) {
    const RowRuns runs = RowRunsOf(b.x.n, b.y.n, {&dst, &s});
    for (int j = runs.first; j < runs.first + runs.count; ++j)
      std::memcpy(dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j),
                  s.colorBits + ColorOffset(s, b.x.s, b.y.s + j), size_t(runs.pixels) * 3);
  } else {
    for (int j = 0; j < b.y.n; ++j) {
      uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
      const uint8_t* srow = s.colorBits + ColorOffset(s, 0, SrcIndex(b.y, j, mirrorY));
      // Fill ignores the source colour entirely.
      if (fill) {
        for (int i = 0; i < b.x.n; ++i) {
          d[3 * i] = kKeyBlue;
          d[3 * i + 1] = kKeyGreen;
          d[3 * i + 2] = kKeyRed;
        }
      } else if (keyed) {
        for (int i = 0; i < b.x.n; ++i) {
          const uint8_t* p = srow + 3 * size_t(SrcIndex(b.x, i, mirrorX));
          // Keyed pixels leave the destination as it was.
          if (!IsKey(p)) std::memcpy(d + 3 * i, p, 3);
        }
      } else if (mirrorX) {
        for (int i = 0; i < b.x.n; ++i)
          std::memcpy(d + 3 * i, srow + 3 * size_t(SrcIndex(b.x, i, true)), 3);
      } else {
        std::memcpy(d, srow + 3 * size_t(b.x.s), size_t(b.x.n) * 3);
      }
    }
  }
  // After the colour, the mask follows unless kCopyNoMask is set, with the same mirroring; a fill
  // still copies the source's mask.
  if (!(flags & kCopyNoMask) && s.MaskFlg == kMaskUsed && s.maskBits != nullptr &&
      MaskWritable(dst))
    CopyMaskRows(dst, s, b, mirrorX, mirrorY);
  return 1;
}

int CopyNonZero(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, dx, dy, w, h, sx, sy, &b)) return 0;
  SourceView view(dst, src, b);
  const Plane& s = view.plane();
  const int n = b.x.n * 3;
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    // Byte by byte, not per pixel: source (0, 40, 200) over (9, 9, 9) gives (9, 40, 200).
    for (int i = 0; i < n; ++i) d[i] = p[i] != 0 ? p[i] : d[i];
  }
  return 1;
}

int MergeChild(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, dx, dy, w, h, sx, sy, &b)) return 0;
  SourceView view(dst, src, b);
  const Plane& s = view.plane();
  const PixelKernels& k = Kernels();
  const bool dstMask = MaskWritable(dst);
  const RowRuns runs = RowRunsOf(b.x.n, b.y.n, {&dst, &s});
  for (int j = runs.first; j < runs.first + runs.count; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    // A missing source mask or an unwritable destination mask is passed as null for the merge
    // kernel to handle.
    const uint8_t* sm = s.maskBits ? s.maskBits + MaskOffset(s, b.x.s, b.y.s + j) : nullptr;
    uint8_t* dm = dstMask ? dst.maskBits + MaskOffset(dst, b.x.d, b.y.d + j) : nullptr;
    k.merge(d, dm, p, sm, runs.pixels);
  }
  return 1;
}

int MarkClickMap(Plane& map, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
                 int value) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  if (map.maskBits == nullptr) return 0;
  Blit b;
  if (!ClipBlit(map, src, dx, dy, w, h, sx, sy, &b)) return 0;
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = map.maskBits + MaskOffset(map, b.x.d, b.y.d + j);
    const uint8_t* m = src.maskBits ? src.maskBits + MaskOffset(src, b.x.s, b.y.s + j) : nullptr;
    for (int i = 0; i < b.x.n; ++i)
      if (m == nullptr || m[i] != 0) d[i] = static_cast<uint8_t>(value);
  }
  return 1;
}

}  // namespace nivar::graphics
