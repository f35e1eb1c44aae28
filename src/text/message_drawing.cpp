/*
 * Draws laid-out characters and their ruby through a drawer supplied by the caller, picking each
 * character's font with the player's font offset. Reveal runs the timed fade. Each tick it raises
 * every character's alpha by the step times the ticks elapsed, clears the box's mask and redraws
 * the whole set under the frame guard. It stops when the last character is opaque, when input
 * hurries it, or when the quit check fires.
 */
#include "text/message_drawing.h"

#include <algorithm>
#include <cstring>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/frame_guard.h"
#include "graphics/plane_lock.h"
#include "platform/clock.h"
#include "text/glyph.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr int kMaxRubyChars = 3;

// Rounds toward minus infinity: -3 gives -2 and 3 gives 1.
int32_t FloorHalf(int32_t v) {
  return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// Where a ruby group starts relative to its base character; nothing for an unsupported count.
bool RubyOffset(const LaidOutChar& c, int32_t* s) {
  // Examples with a base advance w of 24: one character with rw 12 starts at 12 - 6 = 6; three
  // with rw 36 start at FloorHalf(-12) = -6; two with rw 20 start at 20 / 3 / 2 = 3, whatever w
  // is.
  const int32_t w = c.glyph.advance, rw = c.ruby.width;
  switch (c.ruby.count) {
    case 1:
      *s = w / 2 - rw / 2;
      return true;
    case 2:
      *s = rw / 3 / 2;
      return true;
    case 3:
      *s = FloorHalf(w - rw);
      return true;
    default:
      return false;
  }
}

// Any one of a click anywhere, a right click, a wheel step or Ctrl held is enough.
bool Hurried() {
  InputState& in = Input();
  return LoadShared(in.pressFlags[kAnywhere]) == 1 || LoadShared(in.rightPressFlag) == 1 ||
         LoadShared(in.wheelDirection) != kWheelNone || IsControlDown() != 0;
}

}  // namespace

int32_t FontOffset() {
  return Settings().fontChoice != 0 ? Text().maxFont / 2 : 0;
}

const FontRecord* DrawingFont(int32_t font) {
  // The sum is formed in 64 bits, so a large font number plus the offset cannot overflow.
  if (const FontRecord* f = FontByNumber(static_cast<int32_t>(int64_t{font} + FontOffset())))
    return f;
  return FontByNumber(font);
}

void DrawLaidOut(const std::vector<LaidOutChar>& chars, const std::vector<int32_t>* alphas,
                 RubySpacing spacing, const GlyphDrawer& draw) {
  // The ruby font sits three below the middle of the table and moves with the same offset as the
  // base fonts.
  const FontRecord* rubyFont = FontByNumber(Text().maxFont / 2 - 3 + FontOffset());
  // s is declared outside the loop and RubyOffset leaves it unchanged for an unsupported count, so
  // such a group reuses the previous group's offset.
  int32_t s = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    // When given, alphas must have an entry for every character.
    const int32_t alpha = alphas ? (*alphas)[i] : 255;
    if (alpha <= 0) continue;
    const LaidOutChar& c = chars[i];
    if (const FontRecord* font = DrawingFont(c.font))
      draw(*font, CodeBytes(c.code).view(), c.x, c.y, c, alpha);
    // A missing ruby font drops only the ruby; the base character has already been drawn.
    if (c.ruby.count == 0 || rubyFont == nullptr) continue;
    RubyOffset(c, &s);
    // The ruby line's top is one ruby line height above the base character's line top.
    const int32_t y = ClampCoord(int64_t{c.y} - rubyFont->lineHeight);
    int64_t x = int64_t{c.x} + s;
    const int n = std::min<int>(c.ruby.count, kMaxRubyChars);
    for (int k = 0; k < n; ++k) {
      const GlyphResult g =
          draw(*rubyFont, CodeBytes(c.ruby.chars[k]).view(), ClampCoord(x), y, c, alpha);
      // With kThirds and a base advance of 24, the characters sit at x + s, x + s + 8 and x + s +
      // 16, whatever their own advances are.
      x = spacing == RubySpacing::kAdvances ? x + g.advance
                                            : int64_t{c.x} + s + (k + 1) * (c.glyph.advance / 3);
    }
  }
}

void ClearMask(graphics::Plane& plane, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  graphics::PlaneWriteLock lock;
  if (!lock.MayDraw() || plane.maskBits == nullptr) return;
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(right, graphics::PlaneWidth(plane));
  const int y1 = std::min(bottom, graphics::PlaneHeight(plane));
  // The x0 < x1 test skips every row when the clipped box is empty, so memset never gets a
  // negative size.
  for (int y = y0; y < y1 && x0 < x1; ++y)
    std::memset(plane.maskBits + graphics::MaskOffset(plane, x0, y), 0, size_t(x1 - x0));
}

int Reveal(graphics::Plane& plane, const RevealBox& box, const std::vector<LaidOutChar>& chars,
           int32_t alphaStep, int32_t tickMs, bool instant, RubySpacing spacing,
           const QuitCheck& quit) {
  std::vector<int32_t> alpha(chars.size());
  // Start values are 0 or negative, so later characters stay at or below 0 and stay hidden until
  // enough steps have passed.
  for (size_t i = 0; i < chars.size(); ++i) alpha[i] = chars[i].start;
  const GlyphDrawer drawGlyph = [&plane](const FontRecord& font, std::string_view ch, int32_t x,
                                         int32_t y, const LaidOutChar& base, int32_t a) {
    return DrawGlyph(font, plane, ch, x, y, base.textRgb, base.outlineRgb, a);
  };
  const auto frame = [&] {
    graphics::FrameGuard held;
    ClearMask(plane, box.left, box.top, box.right, box.bottom);
    DrawLaidOut(chars, &alpha, spacing, drawGlyph);
  };

  if (tickMs > 0 && !instant && !chars.empty()) {
    const uint32_t tick = static_cast<uint32_t>(tickMs);
    uint32_t last = platform::TickMs();
    int64_t ticks = 1;  // the first frame already shows one step
    while (true) {
      for (int32_t& a : alpha)
        a = static_cast<int32_t>(std::min<int64_t>(255, a + int64_t{alphaStep} * ticks));
      frame();
      if (alpha.back() > 254) break;
      bool hurried = false;
      while (true) {
        // Quitting returns at once, without the final full frame.
        if (quit && quit()) return 0;
        if (Hurried()) {
          hurried = true;
          break;
        }
        if (platform::Elapsed(platform::TickMs(), last) >= tick) break;
        platform::SleepMs(1);
      }
      if (hurried) break;
      // Whole ticks are counted and last moves on by exactly that many, so the remainder carries
      // over. With a 16 ms tick and 40 ms elapsed, whole is 2, last gains 32, and the next frame
      // adds two steps.
      const uint32_t whole = platform::Elapsed(platform::TickMs(), last) / tick;
      last += whole * tick;
      ticks = whole;
    }
  }
  // Every path that gets here draws one last frame with all characters at 255: the instant case,
  // the hurried case and the finished fade.
  std::fill(alpha.begin(), alpha.end(), 255);
  frame();
  return 1;
}

}  // namespace nivar::text
