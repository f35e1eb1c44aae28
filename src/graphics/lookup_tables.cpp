/*
 * Builds the blend tables once, on first use, through a function-local static; FillLookupTables
 * only forces that build early.
 */
#include "graphics/lookup_tables.h"

namespace nivar::graphics {

namespace {

LookupTables Build() {
  LookupTables t{};
  for (uint32_t i = 0; i < 256; ++i)
    for (uint32_t j = 0; j < 256; ++j) t.mul[i][j] = static_cast<uint8_t>(i * j / 255);
  for (uint32_t s = 0; s < 2296; ++s) t.div9[s] = static_cast<uint8_t>(s / 9);
  return t;
}

}  // namespace

const LookupTables& Tables() {
  static const LookupTables tables = Build();
  return tables;
}

void FillLookupTables() {
  (void)Tables();
}

}  // namespace nivar::graphics
