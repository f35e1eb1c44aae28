// A glyph source with hand-made 65-level bitmaps, so that everything that draws text can be
// checked pixel by pixel.
//
// Faces: any request with a pixel height of 1 or more opens, except names refused with
// RefuseFace. A face gets the lowest id not open, so the ids of closed faces come back. Metrics:
// ascent = cell - cell / 4, descent = cell / 4. Characters: those given to SetGlyph as given, in
// every face. Otherwise:
//  - U+0000 has no glyph (Glyph returns false);
//  - U+0020 and U+3000 are blank: width 0, the normal advance;
//  - every other character is a box (the default glyph): advance cell / 2 below U+0080, else
//    cell; origin (1, ascent - 1), so its top row lies one pixel below the line's top; width
//    advance - 2 and height cell - 2 (each at least 1); level 32 on the box's edge and 64
//    inside.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/glyph_source.h"

namespace nivar::text::testing {

class FakeGlyphs final : public GlyphSource {
 public:
  int OpenFace(const FaceRequest& request) override;
  void CloseFace(int face) override;
  FaceMetrics Metrics(int face) override;
  bool Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) override;

  void SetGlyph(char32_t unicode, const GlyphImage& image);
  void RefuseFace(std::string_view face);

  // Every request in order, refused ones included.
  std::vector<FaceRequest> Requests();
  std::set<int> OpenFaces();
  // Bitmaps handed out so far.
  int BitmapCalls();

 private:
  std::mutex mutex_;
  std::map<int, FaceRequest> open_;
  std::vector<FaceRequest> requests_;
  std::map<char32_t, GlyphImage> glyphs_;
  std::set<std::string, std::less<>> refused_;
  int bitmapCalls_ = 0;
};

// A glyph from rows of levels (top row first, all rows as long as the first); the stride is
// the width rounded up to a multiple of 4.
GlyphImage MakeGlyph(const std::vector<std::vector<uint8_t>>& rows, int originX, int originY,
                     int advance);

// The default box glyph for a cell height and advance, as described above.
GlyphImage DefaultGlyph(int cell, int advance);

// Installs a FakeGlyphs for the object's life, then restores FreeType. The font records made
// meanwhile lose their faces on the way out; fill the table (FillFontTable) after installing.
class ScopedFakeGlyphs {
 public:
  ScopedFakeGlyphs();
  ~ScopedFakeGlyphs();
  ScopedFakeGlyphs(const ScopedFakeGlyphs&) = delete;
  ScopedFakeGlyphs& operator=(const ScopedFakeGlyphs&) = delete;

  FakeGlyphs& operator*() { return fake_; }
  FakeGlyphs* operator->() { return &fake_; }

 private:
  FakeGlyphs fake_;
};

}  // namespace nivar::text::testing
