// The blend tables: T[i][j] = floor(i * j / 255) and D[s] = floor(s / 9).
#pragma once

#include <cstdint>

namespace nivar::graphics {

struct LookupTables {
  uint8_t mul[256][256];
  // 9 * 255 + 1 entries: a 3 x 3 sum of white bytes is 2295.
  uint8_t div9[2296];
};

// Builds the tables once; later calls return at once.
void FillLookupTables();
const LookupTables& Tables();

// floor(x / 255) for x in 0 .. 65025, the same value T holds, without a division.
inline constexpr uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

}  // namespace nivar::graphics
