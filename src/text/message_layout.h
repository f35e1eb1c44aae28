// A message's markup laid out into characters with fonts, colours, positions and start values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/glyph.h"

namespace nivar::text {

inline constexpr int kMaxLaidOutChars = 4095;

// Codes here and in LaidOutChar keep a character's first byte in the low half.
struct RubyRecord {
  uint16_t chars[3] = {};
  uint16_t count = 0;  // characters the group held; only the first three are kept
  uint16_t width = 0;  // measured width of the kept ones in the ruby font
};

struct LaidOutChar {
  uint16_t code = 0;  // first byte in the low half
  int32_t font = 0;   // font number
  uint32_t textRgb = 0, outlineRgb = 0;
  int32_t start = 0;     // alpha start value (0, then negative)
  int32_t x = 0, y = 0;  // pen x and line top
  GlyphResult glyph;     // MeasureGlyph's result
  RubyRecord ruby;
};

struct LayoutRequest {
  int32_t defaultFont = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t textRgb = 0xFFFFFF, outlineRgb = 0;
  bool keepStyle = false;  // colour and font markup is read but not applied
  int32_t charDelay = 255;
};

// Lays `text` (GBK with markup) out; returns the number of characters (at most
// kMaxLaidOutChars). Variables (":name", "@name", "_name") are looked up through
// TextHooks::variableText. A font number outside the table is reported and the default font
// used; a ruby group of more than three characters is reported here, once.
int LayoutMessage(std::string_view text, const LayoutRequest& request,
                  std::vector<LaidOutChar>* out);

// Script boxes may lie anywhere: positions computed past the int32 range stay at its edge.
inline int32_t ClampCoord(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The bytes of a laid-out code.
struct CodeBytes {
  char bytes[2] = {};
  size_t size = 0;

  explicit CodeBytes(uint16_t code)
      : bytes{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)},
        size(code >> 8 ? 2 : 1) {}
  std::string_view view() const { return {bytes, size}; }
};

}  // namespace nivar::text
