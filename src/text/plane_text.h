// Text drawn into arbitrary planes: string layers, captions, history lines, notices. Each lays
// the text out like a message and returns the rectangle from the first character's left and top
// to the last character's x + width + 3 and line top + line height + 3; a text without
// characters returns (0, 0, 0, 0) and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"
#include "text/message_drawing.h"

namespace nivar::text {

struct TextBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct TextStyle {
  int32_t font = 0;
  uint32_t textRgb = 0xFFFFFF, outlineRgb = 0;
};
struct TextRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

TextRect MeasureText(std::string_view text, const TextBox& box, const TextStyle& style);
// Clears the box's mask first, then draws everything with DrawGlyph.
TextRect DrawTextToPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                         const TextStyle& style);
// Draws over what the plane holds with DrawGlyphBlended.
TextRect DrawTextOverPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                           const TextStyle& style, int32_t maxAlpha, bool writeMask);
// Reveals the text as ShowMessage does, holding the frame semaphore for each tick; colour bytes
// of 0 in the style are drawn as 1. 1 when shown completely, 0 when `quit` said so.
int ShowMessageInPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                       const TextStyle& style, int32_t tickMs, bool clearFirst,
                       const QuitCheck& quit);
// A one-colour text (colour bytes of 0 drawn as 1) in a pale box with a near-black border, 4
// pixels around the characters; the box's mask becomes `maskValue` when the plane has a mask
// of its own (MaskFlg 1). The result's left and top are the box's inside.
TextRect DrawNotice(graphics::Plane& plane, std::string_view text, const TextBox& box, int32_t font,
                    uint32_t colourRgb, uint32_t backgroundRgb, int32_t maskValue);

}  // namespace nivar::text
