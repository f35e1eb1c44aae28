#include "graphics/rule_blend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/clip.h"
#include "graphics/lookup_tables.h"
#include "graphics/plane_lock.h"

namespace nivar::graphics {

namespace {

// floor(x / 255) in 16-bit lanes: every intermediate of x <= 65025 stays below 65536.
inline uint16_t Div255U16(uint16_t x) {
  return static_cast<uint16_t>(static_cast<uint16_t>(x + 1 + (x >> 8)) >> 8);
}

inline uint8_t BlendByte(uint8_t revealed, uint8_t shown, uint8_t k) {
  const auto product = [](uint8_t a, uint8_t b) { return static_cast<uint16_t>(a * b); };
  return static_cast<uint8_t>(Div255U16(product(revealed, static_cast<uint8_t>(255 - k))) +
                              Div255U16(product(shown, k)));
}

// A fixed number of bytes, so the compiler turns the loop into vector code; the result goes
// through a buffer of its own because dst may be one of the sources.
constexpr int kLanes = 32;
inline void BlendLanes(uint8_t* d, const uint8_t* revealed, const uint8_t* shown,
                       const uint8_t* k) {
  uint8_t out[kLanes];
  for (int i = 0; i < kLanes; ++i) out[i] = BlendByte(revealed[i], shown[i], k[i]);
  std::memcpy(d, out, kLanes);
}

}  // namespace

uint8_t RuleBlendByte(uint8_t revealed, uint8_t shown, int r, int h) {
  const int k = RuleWeight(r, h);
  const auto& T = Tables().mul;
  return static_cast<uint8_t>(T[revealed][255 - k] + T[shown][k]);
}

int RuleBlend(Plane& dst, const Plane& revealed, const Plane& shown, const Plane& rule, int x,
              int y, int w, int h, int level, bool brightFirst) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  const int ruleW = PlaneWidth(rule), ruleH = PlaneHeight(rule);
  if (ruleW < 1 || ruleH < 1 || rule.colorBits == nullptr) return 0;
  Area a;
  if (!ClipArea(dst, x, y, w, h, &a) || !ClipArea(revealed, a.x, a.y, a.w, a.h, &a) ||
      !ClipArea(shown, a.x, a.y, a.w, a.h, &a))
    return 0;
  // The weight of every rule byte at this level, so the loop below is a plain two-way blend.
  uint8_t weight[256];
  for (int p = 0; p < 256; ++p)
    weight[p] = static_cast<uint8_t>(RuleWeight(brightFirst ? 255 - p : p, level));
  const int n = a.w * 3;
  std::vector<uint8_t> k(static_cast<size_t>(n));
  for (int j = 0; j < a.h; ++j) {
    const uint8_t* ruleRow = ColorRow(rule, std::min(a.y + j, ruleH - 1));
    for (int i = 0; i < a.w; ++i) {
      const uint8_t* p = ruleRow + 3 * std::min(a.x + i, ruleW - 1);
      for (int c = 0; c < 3; ++c) k[size_t(3 * i + c)] = weight[p[c]];
    }
    uint8_t* d = dst.colorBits + ColorOffset(dst, a.x, a.y + j);
    const uint8_t* rv = revealed.colorBits + ColorOffset(revealed, a.x, a.y + j);
    const uint8_t* sh = shown.colorBits + ColorOffset(shown, a.x, a.y + j);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) BlendLanes(d + i, rv + i, sh + i, k.data() + i);
    for (; i < n; ++i) d[i] = BlendByte(rv[i], sh[i], k[size_t(i)]);
  }
  return 1;
}

}  // namespace nivar::graphics
