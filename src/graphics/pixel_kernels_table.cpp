// The table path, literally the table forms.
#include "graphics/lookup_tables.h"
#include "graphics/pixel_kernels.h"

namespace nivar::graphics {

namespace {

// Picks the blend weight k. Alpha 255 uses the mask byte as it is, and a full mask uses alpha.
// Otherwise it takes the top eight bits of the product, e.g. alpha 128, m 200 gives 25600 >> 8 =
// 100.
uint8_t Weight(unsigned m, unsigned alpha) {
  if (alpha == 255) return static_cast<uint8_t>(m);
  return static_cast<uint8_t>(m == 255 ? alpha : (alpha * m) >> 8);
}

// Neither term can exceed its share of 255, so their sum fits in a byte.
void Mix(const LookupTables& t, uint8_t* d, const uint8_t* s, unsigned k) {
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(t.mul[d[c]][255 - k] + t.mul[s[c]][k]);
}

}  // namespace

// A zero weight leaves the destination pixel untouched.
void BlendRowTable(uint8_t* d, const uint8_t* s, const uint8_t* m, int pixels, uint8_t alpha) {
  const LookupTables& t = Tables();
  for (int i = 0; i < pixels; ++i) {
    const unsigned k = Weight(m[i], alpha);
    if (k != 0) Mix(t, d + 3 * i, s + 3 * i, k);
  }
}

void FadeRowTable(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes, uint8_t alpha) {
  const auto& T = Tables().mul;
  for (size_t i = 0; i < bytes; ++i)
    d[i] = static_cast<uint8_t>(T[b[i]][alpha] + T[a[i]][255 - alpha]);
}

void MergeRowTable(uint8_t* d, uint8_t* dm, const uint8_t* s, const uint8_t* sm, int pixels) {
  const LookupTables& t = Tables();
  for (int i = 0; i < pixels; ++i) {
    const unsigned m = sm ? sm[i] : 255u;
    if (m == 0) continue;
    const unsigned old = dm ? dm[i] : 0u;
    // Weight 255 makes T[d][0] + T[s][255] = 0 + s, so an empty destination mask or a full source
    // mask copies the source exactly.
    Mix(t, d + 3 * i, s + 3 * i, (m != 255 && old != 0) ? m : 255u);
    // Adds with saturation: old 200 plus m 100 stores 255.
    if (dm) dm[i] = static_cast<uint8_t>(old + m > 255 ? 255 : old + m);
  }
}

// A function-local static, so the returned reference stays valid.
const PixelKernels& TableKernels() {
  static constexpr PixelKernels kTable{SimdPath::kTable, BlendRowTable, FadeRowTable,
                                       MergeRowTable};
  return kTable;
}

}  // namespace nivar::graphics
