// Drawing laid-out characters, shared by the message window and the text drawn into planes: the
// font each character is drawn with, its ruby, and the progressive reveal.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/plane.h"
#include "text/font.h"
#include "text/message_layout.h"

namespace nivar::text {

using QuitCheck = std::function<bool()>;

// The player's font family choice: 0 or MaxFont / 2, added to font numbers when drawing.
int32_t FontOffset();
// The font of a character's number plus the offset; the number alone when the sum lies outside
// the table (the choice can change after layout); nullptr when neither exists.
const FontRecord* DrawingFont(int32_t font);

// The message window spaces ruby by the ruby glyphs' advances, the plane texts by a third of the
// base character's cell.
enum class RubySpacing { kAdvances, kThirds };

// Draws one character (or ruby character) and returns its glyph result.
using GlyphDrawer =
    std::function<GlyphResult(const FontRecord& font, std::string_view ch, int32_t x, int32_t y,
                              const LaidOutChar& base, int32_t alpha)>;

// Draws every character whose alpha is above 0 (`alphas` null: all at 255), each followed by its
// ruby in the ruby font. A ruby group of more than three characters takes the offset of the
// group drawn before it.
void DrawLaidOut(const std::vector<LaidOutChar>& chars, const std::vector<int32_t>* alphas,
                 RubySpacing spacing, const GlyphDrawer& draw);

// Sets the plane's mask to 0 inside (left, top) .. (right, bottom), clipped, under the plane
// lock.
void ClearMask(graphics::Plane& plane, int32_t left, int32_t top, int32_t right, int32_t bottom);

struct RevealBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Shows laid-out characters progressively with DrawGlyph: each tick clears the box's mask and
// draws every character at its alpha, holding the frame semaphore. A click, wheel step, right
// click or Ctrl shows the rest at once. 1 when everything is shown at 255; 0 when `quit` said
// so, without the final drawing. tickMs <= 0 or `instant` shows everything in one frame.
int Reveal(graphics::Plane& plane, const RevealBox& box, const std::vector<LaidOutChar>& chars,
           int32_t alphaStep, int32_t tickMs, bool instant, RubySpacing spacing,
           const QuitCheck& quit);

}  // namespace nivar::text
