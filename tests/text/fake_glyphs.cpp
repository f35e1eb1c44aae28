/*
 * Every method takes the one mutex, so the engine may call the fake from several threads. OpenFace
 * logs each request before deciding, and open_ keeps the request of each id so that Metrics and
 * Glyph work everything out from its pixel height; an id not in open_ gets zero metrics or no
 * glyph. Images set with SetGlyph win over the blank and box defaults in every face.
 */
#include "text/fake_glyphs.h"

#include <algorithm>

namespace nivar::text::testing {

int FakeGlyphs::OpenFace(const FaceRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (request.pixelHeight < 1 || refused_.count(request.face) != 0) return 0;
  // Ids start at 1 so that 0 stays free to mean refusal.
  int id = 1;
  while (open_.count(id) != 0) ++id;
  open_[id] = request;
  return id;
}

void FakeGlyphs::CloseFace(int face) {
  std::lock_guard lock(mutex_);
  open_.erase(face);
}

FaceMetrics FakeGlyphs::Metrics(int face) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(face);
  if (it == open_.end()) return {};
  const int cell = it->second.pixelHeight;
  // Integer division: cell 24 gives ascent 18 and descent 6, cell 1 gives ascent 1 and descent 0.
  return {cell - cell / 4, cell / 4, "fake"};
}

bool FakeGlyphs::Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(face);
  if (it == open_.end() || unicode == 0) return false;
  const int cell = it->second.pixelHeight;
  const int advance = unicode < 0x80 ? cell / 2 : cell;
  // An image from SetGlyph keeps its own advance; the computed one (cell 24: 12 below U+0080, 24
  // otherwise) applies only to blanks and boxes.
  if (auto g = glyphs_.find(unicode); g != glyphs_.end()) {
    *out = g->second;
  } else if (unicode == 0x20 || unicode == 0x3000) {
    *out = GlyphImage{};
    out->advance = advance;
  } else {
    *out = DefaultGlyph(cell, advance);
  }
  // Only bitmap requests are counted; metrics-only calls keep size and advance but drop the
  // levels.
  if (bitmap)
    ++bitmapCalls_;
  else
    out->levels.clear();
  return true;
}

void FakeGlyphs::SetGlyph(char32_t unicode, const GlyphImage& image) {
  std::lock_guard lock(mutex_);
  glyphs_[unicode] = image;
}

void FakeGlyphs::RefuseFace(std::string_view face) {
  std::lock_guard lock(mutex_);
  refused_.emplace(face);
}

std::vector<FaceRequest> FakeGlyphs::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::set<int> FakeGlyphs::OpenFaces() {
  std::lock_guard lock(mutex_);
  std::set<int> ids;
  for (const auto& [id, request] : open_) ids.insert(id);
  return ids;
}

int FakeGlyphs::BitmapCalls() {
  std::lock_guard lock(mutex_);
  return bitmapCalls_;
}

GlyphImage MakeGlyph(const std::vector<std::vector<uint8_t>>& rows, int originX, int originY,
                     int advance) {
  GlyphImage g;
  g.height = static_cast<int>(rows.size());
  g.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  // Rounds up to a multiple of 4: width 5 gives stride 8, width 8 stays 8.
  g.stride = (g.width + 3) & ~3;
  g.originX = originX;
  g.originY = originY;
  g.advance = advance;
  g.levels.assign(static_cast<size_t>(g.stride) * static_cast<size_t>(g.height), 0);
  for (size_t j = 0; j < rows.size(); ++j)
    std::copy(rows[j].begin(), rows[j].end(),
              g.levels.begin() + static_cast<ptrdiff_t>(j) * g.stride);
  return g;
}

GlyphImage DefaultGlyph(int cell, int advance) {
  // For cell 24 and advance 12 the box is 10 by 22 with origin (1, 17), one above the ascent of
  // 18.
  const int width = std::max(1, advance - 2), height = std::max(1, cell - 2);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                         std::vector<uint8_t>(static_cast<size_t>(width)));
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const bool edge = i == 0 || j == 0 || i == width - 1 || j == height - 1;
      rows[static_cast<size_t>(j)][static_cast<size_t>(i)] = edge ? 32 : 64;
    }
  return MakeGlyph(rows, 1, cell - cell / 4 - 1, advance);
}

ScopedFakeGlyphs::ScopedFakeGlyphs() {
  SetGlyphSource(&fake_);
}

ScopedFakeGlyphs::~ScopedFakeGlyphs() {
  // fake_ is destroyed right after this body, so it is taken out first and no source pointer to it
  // outlives it.
  SetGlyphSource(nullptr);
}

}  // namespace nivar::text::testing
