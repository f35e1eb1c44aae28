/*
 * Draws words into a generated picture by making a font record and a plane the picture's size,
 * drawing each character's glyph along a pen that moves by that glyph's advance, then blending the
 * plane over the picture. The font record is freed on every path. The plane is freed only when it
 * was made.
 */
#include "picture_text.h"

#include <string>

#include "graphics/plane.h"
#include "platform/encoding.h"
#include "text/font.h"
#include "text/glyph.h"

namespace nivar::picture {

namespace {

// Outline colour handed to every glyph, in the same 0xRRGGBB form as `rgb`.
constexpr uint32_t kOutline = 0x101018;

// Blends the drawn glyphs (colour and coverage of `plane`) over the picture's pixels.
void BlendOver(graphics::Image& image, const graphics::Plane& plane) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t a = plane.maskBits[graphics::MaskOffset(plane, x, y)];
      if (a == 0) continue;
      const uint8_t* c = plane.colorBits + graphics::ColorOffset(plane, x, y);
      uint8_t* p = &image.bgra[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      // Colour channels mix by coverage a. Alpha only rises toward 255: a clear pixel with a = 128
      // gets alpha 128, and an opaque pixel stays 255.
      for (int i = 0; i < 3; ++i) p[i] = uint8_t((p[i] * (255 - a) + c[i] * a) / 255);
      p[3] = uint8_t(p[3] + (255 - p[3]) * a / 255);
    }
  }
}

}  // namespace

bool DrawWords(graphics::Image& image, int x, int y, int size, uint32_t rgb,
               std::string_view words) {
  text::FontParams params;
  params.size = size;
  text::FontRecord font = text::CreateFontRecord(params);
  graphics::Plane plane;
  const bool ok = font.fontHandle != 0 && graphics::CreatePlane(plane, image.width, image.height);
  if (ok) {
    // The glyph code is fed the GBK form of the words, so the UTF-8 input is converted first.
    const std::string gbk = platform::Utf8ToGbk(words);
    std::string_view rest = gbk;
    int pen = x;
    // Steps through the GBK text one character at a time and stops when CharacterBytes gives 0.
    while (const int n = text::CharacterBytes(rest)) {
      pen += text::DrawGlyph(font, plane, rest.substr(0, size_t(n)), pen, y, rgb, kOutline, 255)
                 .advance;
      rest.remove_prefix(size_t(n));
    }
    BlendOver(image, plane);
    graphics::FreePlane(plane);
  }
  text::FreeFontRecord(font);
  return ok;
}

}  // namespace nivar::picture
