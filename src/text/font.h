// The font record and the font table. A record names its face by the glyph source's id, so it
// stays plain data that the game state can save; a restored record's id means nothing until the
// record is re-created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace nivar::text {

inline constexpr size_t kFaceNameSize = 100;
inline constexpr int kMaxFontLimit = 100;
inline constexpr int kFontTableCapacity = kMaxFontLimit + 3;  // MaxFont (at most 100) + 3
inline constexpr int32_t kMaxFontSize = 768;                  // points; a cell of 1024 pixels

// The two built-in faces, in GBK.
inline constexpr std::string_view kFaceHei = "\xBA\xDA\xCC\xE5";
inline constexpr std::string_view kFaceSong = "\xCB\xCE\xCC\xE5";

struct FontRecord {  // plain data, no pointers: it is saved with the game state
  double scale;
  int32_t weight, italic, size, descent, ascent, advance, letterSpacing, lineHeight, lineGap,
      wideSize;
  char face[kFaceNameSize];
  int32_t fontHandle /* face id */, previousFont, grayGlyphs, textAlpha, outlineOn, outlineAlpha;
  int32_t drawingPlane[2]; /* its width and height, 200 x 200 */
  uint8_t textMetrics[56];
};
static_assert(std::is_trivially_copyable_v<FontRecord>);

struct FontParams {
  int32_t size = 18, italic = 0, weight = 500, lineHeight = 24, letterSpacing = 0, lineGap = 0;
  std::string_view face = kFaceHei;
  int32_t textAlpha = 255, outlineOn = 1, outlineAlpha = 255;
};

// A font whose face cannot be made (a size outside 1 .. kMaxFontSize is reported) has
// fontHandle 0: it measures with zero metrics and draws nothing.
FontRecord CreateFontRecord(const FontParams& p);
// Builds the font anew and releases the old one's face.
FontRecord RecreateFont(const FontRecord& old, const FontParams& p);
void FreeFontRecord(FontRecord& font);

// Font number n (table index n + 3); nullptr outside the table.
FontRecord* FontByNumber(int n);

// Frees the table's fonts and fills it for `maxFont` (outside 0 .. 100: reported and clamped).
void FillFontTable(int32_t maxFont);
// Start-up step 13: section "CharState": MaxFont, the six CHARWAIT factors, the table.
void StartFonts();

}  // namespace nivar::text
