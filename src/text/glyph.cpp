#include "text/glyph.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/locks.h"
#include "graphics/plane_lock.h"
#include "platform/encoding.h"
#include "text/glyph_cache.h"

namespace nivar::text {
namespace {

constexpr int kFullLevel = 64;

// A character resolved for measuring or drawing: its result, and the glyph when there is one to
// draw, placed with bitmap pixel (0, 0) at plane position (left, top).
struct Placed {
  GlyphResult result;
  const StoredGlyph* glyph = nullptr;
  int64_t left = 0, top = 0;  // wide: script coordinates may lie anywhere
};

// An advance with the font's letter spacing, which a script may set to anything.
int32_t Advance(int32_t advance, const FontRecord& font) {
  return static_cast<int32_t>(int64_t{advance} + font.letterSpacing);
}

Placed Place(const FontRecord& font, std::string_view text, int32_t x, int32_t y) {
  Placed p;
  const int bytes = CharacterBytes(text);
  if (bytes == 0) return p;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = bytes == 2 ? static_cast<unsigned char>(text[1]) : 0u;
  if (bytes == 2 && b0 == 0x81 && b1 == 0x40) {
    p.result = {x, 0, 2, font.advance, 0};
    return p;
  }
  if (b0 == 0x20) {
    p.result = {x, 0, 1, font.advance / 2, 0};
    return p;
  }
  const auto code = static_cast<uint16_t>(bytes == 2 ? b0 * 256 + b1 : b0);
  const StoredGlyph* glyph = CachedGlyph(font.fontHandle, code);
  if (glyph == nullptr) {
    // No face: keep the pen moving by the font's cells so a layout stays readable.
    p.result = {x, 0, bytes, Advance(bytes == 2 ? font.advance : font.advance / 2, font), 0};
    return p;
  }
  const GlyphImage& image = glyph->image;
  p.left = int64_t{x} + image.originX;
  p.top = int64_t{y} + font.ascent - image.originY;
  p.result = {static_cast<int32_t>(p.left), image.originY, bytes, Advance(image.advance, font),
              image.originX + ((image.width + 3) & ~3)};
  if (!glyph->bordered.empty()) p.glyph = glyph;
  return p;
}

// The outline's a(g): 255 for a full level, else 4g (levels never exceed 64).
inline uint32_t Raise(uint32_t g) {
  return 4 * g - (g >> 6);
}

struct Rgb {
  uint32_t b, g, r;
};

Rgb Split(uint32_t rgb) {
  return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

int ClampByte(int32_t v) {
  return std::clamp(v, 0, 255);
}

inline void Blend(uint8_t* c, const Rgb& colour, uint32_t k) {
  c[0] = static_cast<uint8_t>(T2(c[0], 255 - k) + T2(colour.b, k));
  c[1] = static_cast<uint8_t>(T2(c[1], 255 - k) + T2(colour.g, k));
  c[2] = static_cast<uint8_t>(T2(c[2], 255 - k) + T2(colour.r, k));
}

void Set(uint8_t* c, const Rgb& colour) {
  c[0] = static_cast<uint8_t>(colour.b);
  c[1] = static_cast<uint8_t>(colour.g);
  c[2] = static_cast<uint8_t>(colour.r);
}

// k = 4g scaled by the pass's alpha and by maxAlpha (each only when not 255), capped at
// maxAlpha; one entry per level.
using Levels = std::array<uint32_t, kFullLevel + 1>;
Levels Coverage(int alpha, int maxAlpha) {
  Levels k{};
  for (int g = 0; g <= kFullLevel; ++g) {
    int v = 4 * g;
    if (alpha != 255) v = alpha * v / 256;
    if (maxAlpha != 255) v = maxAlpha * v / 256;
    k[static_cast<size_t>(g)] = static_cast<uint32_t>(std::min(v, maxAlpha));
  }
  return k;
}

// The glyph's box widened by `ring` pixels on every side and clipped to the plane. Each pixel
// is visited once, with its colour bytes, its mask byte (null without a mask) and its level in
// the bordered bitmap, whose neighbours lie at fixed distances. Doing all of a pixel's steps at
// once gives what pass after pass would: no step reads another pixel's colour or mask.
struct Box {
  const graphics::Plane& plane;
  const Placed& placed;
  int ring;  // 0 or 1

  template <typename F>
  void ForEach(F&& f) const {
    const GlyphImage& image = placed.glyph->image;
    const int width = graphics::PlaneWidth(plane), height = graphics::PlaneHeight(plane);
    const int64_t x0 = std::max<int64_t>(0, placed.left - ring);
    const int64_t x1 = std::min<int64_t>(width, placed.left + image.width + ring);
    const int64_t y0 = std::max<int64_t>(0, placed.top - ring);
    const int64_t y1 = std::min<int64_t>(height, placed.top + image.height + ring);
    const int64_t stride = placed.glyph->BorderedWidth();
    constexpr int64_t kBorder = StoredGlyph::kBorder;
    for (int64_t y = y0; y < y1; ++y) {
      const size_t row = static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
      const uint8_t* level = placed.glyph->bordered.data() + (y - placed.top + kBorder) * stride +
                             (x0 - placed.left + kBorder);
      for (int64_t x = x0; x < x1; ++x, ++level) {
        const size_t at = row + static_cast<size_t>(x);
        f(level, plane.colorBits + at * 3, plane.maskBits ? plane.maskBits + at : nullptr);
      }
    }
  }
};

// Where the level of the glyph pixel that offset (dx, dy) moves onto a pixel lies, relative to
// that pixel's own level in the bordered bitmap.
struct Offset {
  int dx, dy;
};
std::array<ptrdiff_t, 8> Sources(const std::array<Offset, 8>& order, int borderedWidth) {
  std::array<ptrdiff_t, 8> at{};
  for (size_t i = 0; i < order.size(); ++i) at[i] = -(order[i].dy * borderedWidth + order[i].dx);
  return at;
}

// DrawGlyph's outline steps through columns outside and rows inside; the blended variant the
// other way round. Where one pixel is reached from several glyph pixels, the order shows.
constexpr std::array<Offset, 8> kColumnsOuter = {
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};
constexpr std::array<Offset, 8> kRowsOuter = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

template <typename Draw>
GlyphResult DrawWith(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                     int32_t x, int32_t y, Draw&& draw) {
  platform::LockGuard lock(Locks().text);
  const Placed p = Place(font, text, x, y);
  if (p.glyph == nullptr) return p.result;
  graphics::PlaneWriteLock planes;
  if (planes.MayDraw() && plane.colorBits != nullptr) draw(p);
  return p.result;
}

}  // namespace

int CharacterBytes(std::string_view text) {
  if (text.empty() || text[0] == '\0') return 0;
  if (!platform::IsLeadByte(static_cast<unsigned char>(text[0]))) return 1;
  return text.size() >= 2 && text[1] != '\0' ? 2 : 0;
}

GlyphResult MeasureGlyph(const FontRecord& font, std::string_view text, int32_t x) {
  platform::LockGuard lock(Locks().text);
  return Place(font, text, x, 0).result;
}

GlyphResult DrawGlyph(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                      int32_t x, int32_t y, uint32_t textRgb, uint32_t outlineRgb,
                      int32_t maxAlpha) {
  return DrawWith(font, plane, text, x, y, [&](const Placed& p) {
    const int ma = ClampByte(maxAlpha);
    const int outlineAlpha = ClampByte(font.outlineAlpha);
    const Rgb ink = Split(textRgb), outline = Split(outlineRgb);
    const Levels glyphK = Coverage(ClampByte(font.textAlpha), ma);
    const bool outlined = font.outlineOn != 0;
    const std::array<ptrdiff_t, 8> from = Sources(kColumnsOuter, p.glyph->BorderedWidth());
    const ptrdiff_t w = p.glyph->BorderedWidth();
    // At full alphas each step is a saturating add, so the order of the steps cannot show.
    const bool plain = ma == 255 && outlineAlpha == 255;
    Box{plane, p, outlined ? 1 : 0}.ForEach([&](const uint8_t* level, uint8_t* c, uint8_t* m) {
      if (outlined) {
        int mask = m ? *m : 0;
        bool reached = false;
        if (plain) {
          const uint32_t sum = Raise(level[-w - 1]) + Raise(level[-w]) + Raise(level[-w + 1]) +
                               Raise(level[-1]) + Raise(level[1]) + Raise(level[w - 1]) +
                               Raise(level[w]) + Raise(level[w + 1]);
          if (sum != 0) {
            mask = static_cast<int>(std::min<uint32_t>(255, static_cast<uint32_t>(mask) + sum));
            reached = true;
          }
        } else {
          for (ptrdiff_t d : from) {
            const uint8_t g = level[d];
            if (g == 0 || mask > ma) continue;
            int k = std::min(ma, mask + static_cast<int>(Raise(g)));
            if (outlineAlpha != 255) k = k * outlineAlpha / 256;
            if (ma != 255) k = ma * k / 256;
            mask = std::min(ma, k);
            reached = true;
          }
        }
        if (reached) {
          if (m) *m = static_cast<uint8_t>(mask);
          Set(c, outline);
        }
      }
      const uint8_t g = *level;
      if (g >= kFullLevel)
        Set(c, ink);
      else if (g != 0)
        Blend(c, ink, glyphK[g]);
    });
  });
}

GlyphResult DrawGlyphBlended(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                             int32_t x, int32_t y, uint32_t textRgb, uint32_t outlineRgb,
                             int32_t maxAlpha, bool writeMask) {
  return DrawWith(font, plane, text, x, y, [&](const Placed& p) {
    const int ma = ClampByte(maxAlpha);
    const int outlineAlpha = ClampByte(font.outlineAlpha);
    const Rgb ink = Split(textRgb), outline = Split(outlineRgb);
    const Levels glyphK = Coverage(ClampByte(font.textAlpha), ma);
    const Levels outlineK = Coverage(outlineAlpha, ma);
    const bool outlined = font.outlineOn != 0;
    const std::array<ptrdiff_t, 8> from = Sources(kRowsOuter, p.glyph->BorderedWidth());
    // g = 64 sets the colour outright, in the outline pass only at full outline alpha.
    const auto step = [&](uint8_t g, uint32_t k, bool fullSets, const Rgb& colour, uint8_t* c,
                          uint8_t* m) {
      if (writeMask && m) *m = static_cast<uint8_t>(std::min<uint32_t>(ma, *m + k));
      if (g == kFullLevel && fullSets)
        Set(c, colour);
      else
        Blend(c, colour, k);
    };
    Box{plane, p, outlined ? 1 : 0}.ForEach([&](const uint8_t* level, uint8_t* c, uint8_t* m) {
      if (outlined)
        for (ptrdiff_t d : from)
          if (const uint8_t g = level[d]; g != 0)
            step(g, outlineK[g], outlineAlpha == 255, outline, c, m);
      if (const uint8_t g = *level; g != 0) step(g, glyphK[g], true, ink, c, m);
    });
  });
}

GlyphResult DrawGlyphOpaque(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                            int32_t x, int32_t y, uint32_t textRgb, uint32_t backgroundRgb) {
  return DrawWith(font, plane, text, x, y, [&](const Placed& p) {
    const Rgb ink = Split(textRgb), background = Split(backgroundRgb);
    const GlyphImage& image = p.glyph->image;
    const int width = graphics::PlaneWidth(plane), height = graphics::PlaneHeight(plane);
    // The cell is the black box with its width rounded up to a multiple of 4.
    const int columns = (image.width + 3) & ~3;
    const int64_t x0 = std::max<int64_t>(0, p.left),
                  x1 = std::min<int64_t>(width, p.left + columns);
    const int64_t y0 = std::max<int64_t>(0, p.top),
                  y1 = std::min<int64_t>(height, p.top + image.height);
    for (int64_t py = y0; py < y1; ++py) {
      const size_t row = static_cast<size_t>(height - 1 - py) * static_cast<size_t>(width);
      const uint8_t* level = p.glyph->bordered.data() +
                             (py - p.top + StoredGlyph::kBorder) * p.glyph->BorderedWidth() +
                             StoredGlyph::kBorder;
      for (int64_t px = x0; px < x1; ++px) {
        const int64_t i = px - p.left;
        const uint32_t g = i < image.width ? level[i] : 0;
        uint8_t* c = plane.colorBits + (row + static_cast<size_t>(px)) * 3;
        if (g == 0) {
          Set(c, background);
          continue;
        }
        const uint32_t k = g >= kFullLevel ? 255u : 4u * g;
        c[0] = static_cast<uint8_t>(T2(background.b, 255 - k) + T2(ink.b, k));
        c[1] = static_cast<uint8_t>(T2(background.g, 255 - k) + T2(ink.g, k));
        c[2] = static_cast<uint8_t>(T2(background.r, 255 - k) + T2(ink.r, k));
      }
    }
  });
}

}  // namespace nivar::text
