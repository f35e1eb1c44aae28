/*
 * When source and destination share colour or mask memory, the blit's source rectangle is copied
 * into a private plane exactly its size, and the blit's source starts are reset to zero. Later
 * writes to the destination then cannot change what the operation reads.
 */
#include "graphics/source_view.h"

#include <cstring>

namespace nivar::graphics {

SourceView::SourceView(const Plane& dst, const Plane& src, Blit& b, bool perPixel) : plane_(&src) {
  const bool shared =
      src.colorBits == dst.colorBits || (src.maskBits != nullptr && src.maskBits == dst.maskBits);
  if (!shared) return;
  // A per-pixel operation at the very same position on planes of the same size reads each byte
  // before it writes it, so the shared memory is read directly.
  if (perPixel && b.x.s == b.x.d && b.y.s == b.y.d && PlaneWidth(src) == PlaneWidth(dst) &&
      PlaneHeight(src) == PlaneHeight(dst))
    return;
  const int w = b.x.n, h = b.y.n;
  color_.resize(size_t(w) * size_t(h) * 3);
  if (src.maskBits != nullptr) mask_.resize(size_t(w) * size_t(h));
  copy_ = src;
  copy_.colorHeader.biWidth = w;
  copy_.colorHeader.biHeight = h;
  copy_.colorBits = color_.data();
  copy_.maskBits = src.maskBits != nullptr ? mask_.data() : nullptr;
  copy_.colorCapacity = color_.size();
  copy_.maskCapacity = mask_.size();
  for (int j = 0; j < h; ++j) {
    std::memcpy(ColorRow(copy_, j), src.colorBits + ColorOffset(src, b.x.s, b.y.s + j),
                size_t(w) * 3);
    if (src.maskBits != nullptr)
      std::memcpy(MaskRow(copy_, j), src.maskBits + MaskOffset(src, b.x.s, b.y.s + j), size_t(w));
  }
  b.x.s = 0;
  b.y.s = 0;
  plane_ = &copy_;
}

}  // namespace nivar::graphics
