// The seam to the rasteriser: faces made from a request and 65-level glyph bitmaps in the layout
// that glyph drawing reads. FreeType serves by default; tests install a fake with exact bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::text {

struct FaceRequest {
  std::string face;  // as the font record holds it (GBK)
  int pixelHeight;   // the cell height: ascent + descent
  int weight;        // above 550 is bold
  bool italic;
};

struct FaceMetrics {
  int ascent = 0, descent = 0;  // ascent + descent == cell height
  std::string used;             // family actually used, for the log
};

// A 65-level coverage bitmap, rows top-down, stride a multiple of 4. origin: x from the pen to
// the black box's left edge, y from the baseline up to the black box's top row.
struct GlyphImage {
  int width = 0, height = 0, stride = 0;
  int originX = 0, originY = 0;
  int advance = 0;
  std::vector<uint8_t> levels;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual int OpenFace(const FaceRequest& request) = 0;  // > 0, or 0 when none can be made
  // Unknown ids are ignored.
  virtual void CloseFace(int face) = 0;
  virtual FaceMetrics Metrics(int face) = 0;
  // Metrics and bitmap of a Unicode character (bitmap == false: metrics only); false for an
  // unknown face.
  virtual bool Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) = 0;
};

// The font file and face index the system gives for a family name (UTF-8); an empty path when
// it has none. Windows of our own draw their Chinese text with the same face as the story.
struct FontFile {
  std::string path;
  int index = 0;
};
FontFile SystemFontFile(const std::string& family);

// The installed source (FreeType by default).
GlyphSource& Glyphs();
// Tests install a fake; nullptr restores FreeType. The font records made through the previous
// source are closed and left without a face, and the glyph cache is emptied. The previous
// source must still be alive.
void SetGlyphSource(GlyphSource* s);

}  // namespace nivar::text
