/*
 * Lays text out with the message layout and draws it into any plane in one of four ways: plain
 * glyphs after clearing the box's mask, blended over what the plane already holds, revealed tick
 * by tick, or opaque inside a bordered notice box. Every path first builds the laid-out characters
 * with Lay, then hands them to DrawLaidOut or Reveal with a per-glyph drawer, and reports their
 * extent through Result. MeasureText runs only the layout and draws nothing.
 */
#include "text/plane_text.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/frame_guard.h"
#include "graphics/plane_lock.h"
#include "text/glyph.h"
#include "text/message_layout.h"

namespace nivar::text {
namespace {

// With the fade-in setting on, these replace 255 as the characters' delay and as Reveal's step.
constexpr int32_t kFadeInStep = 12, kFadeInDelay = 64;
constexpr int32_t kNoticeMargin = 4;
// The border uses 1 in each byte, the darkest value that is not a zero byte.
constexpr uint8_t kBorderByte = 1;
constexpr uint8_t kNoticeBgr[3] = {0xE1, 0xFF, 0xFF};

std::vector<LaidOutChar> Lay(std::string_view text, const TextBox& box, int32_t font,
                             uint32_t textRgb, uint32_t outlineRgb, int32_t charDelay) {
  std::vector<LaidOutChar> chars;
  const LayoutRequest request{font,    box.left,   box.top, box.right, box.bottom,
                              textRgb, outlineRgb, false,   charDelay};
  LayoutMessage(text, request, &chars);
  return chars;
}

int32_t LineHeight(const LaidOutChar& c) {
  // An unknown font number gives a line height of 0, so Bottom falls back to the character's top.
  const FontRecord* f = FontByNumber(c.font);
  return f ? f->lineHeight : 0;
}

int64_t Right(const LaidOutChar& c) {
  // Widened to 64 bits so that x plus width cannot overflow before ClampCoord.
  return int64_t{c.x} + c.glyph.width;
}

int64_t Bottom(const LaidOutChar& c) {
  return int64_t{c.y} + LineHeight(c);
}

TextRect Result(const std::vector<LaidOutChar>& chars) {
  if (chars.empty()) return {};
  const LaidOutChar& first = chars.front();
  const LaidOutChar& last = chars.back();
  // For example, a last character at x 100 and y 50 with width 20 and line height 24 gives right
  // 123 and bottom 77.
  return {first.x, first.y, ClampCoord(Right(last) + 3), ClampCoord(Bottom(last) + 3)};
}

// NALayer drawing treats zero bytes as transparent, so text never carries one.
uint32_t WithoutZeroBytes(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t byte = (rgb >> shift) & 0xFF;
    // Each zero byte becomes 1 and every other byte is kept; for example, 0x00FF20 becomes
    // 0x01FF20.
    out |= (byte == 0 ? 1u : byte) << shift;
  }
  return out;
}

// Fills the rectangle's colour bytes (and its mask when `mask` >= 0), clipped to the plane.
void Fill(graphics::Plane& plane, int64_t left, int64_t top, int64_t right, int64_t bottom,
          const uint8_t (&bgr)[3], int mask) {
  graphics::PlaneWriteLock lock;
  if (!lock.MayDraw() || plane.colorBits == nullptr) return;
  const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
  const int64_t r = std::min<int64_t>(right, graphics::PlaneWidth(plane));
  const int64_t b = std::min<int64_t>(bottom, graphics::PlaneHeight(plane));
  // A rectangle that lies wholly off the plane or is inverted leaves nothing to fill.
  if (r <= l || b <= t) return;
  for (int y = static_cast<int>(t); y < b; ++y) {
    uint8_t* c = plane.colorBits + graphics::ColorOffset(plane, static_cast<int>(l), y);
    for (int64_t x = l; x < r; ++x, c += 3) std::copy(bgr, bgr + 3, c);
    // The mask row is written only when a mask value is given and the plane has mask bits.
    if (mask >= 0 && plane.maskBits != nullptr)
      std::fill_n(plane.maskBits + graphics::MaskOffset(plane, static_cast<int>(l), y),
                  static_cast<size_t>(r - l), static_cast<uint8_t>(mask));
  }
}

}  // namespace

TextRect MeasureText(std::string_view text, const TextBox& box, const TextStyle& style) {
  return Result(Lay(text, box, style.font, style.textRgb, style.outlineRgb, 255));
}

TextRect DrawTextToPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                         const TextStyle& style) {
  const std::vector<LaidOutChar> chars =
      Lay(text, box, style.font, style.textRgb, style.outlineRgb, 255);
  // An empty layout returns before the mask is cleared, so the plane stays untouched.
  if (chars.empty()) return {};
  ClearMask(plane, box.left, box.top, box.right, box.bottom);
  DrawLaidOut(chars, nullptr, RubySpacing::kThirds,
              [&plane](const FontRecord& font, std::string_view ch, int32_t x, int32_t y,
                       const LaidOutChar& base, int32_t alpha) {
                return DrawGlyph(font, plane, ch, x, y, base.textRgb, base.outlineRgb, alpha);
              });
  return Result(chars);
}

TextRect DrawTextOverPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                           const TextStyle& style, int32_t maxAlpha, bool writeMask) {
  const std::vector<LaidOutChar> chars =
      Lay(text, box, style.font, style.textRgb, style.outlineRgb, 255);
  // Nothing is cleared first, and an empty layout passes straight to Result.
  DrawLaidOut(chars, nullptr, RubySpacing::kThirds,
              [&](const FontRecord& font, std::string_view ch, int32_t x, int32_t y,
                  const LaidOutChar& base, int32_t) {
                return DrawGlyphBlended(font, plane, ch, x, y, base.textRgb, base.outlineRgb,
                                        maxAlpha, writeMask);
              });
  return Result(chars);
}

int ShowMessageInPlane(graphics::Plane& plane, std::string_view text, const TextBox& box,
                       const TextStyle& style, int32_t tickMs, bool clearFirst,
                       const QuitCheck& quit) {
  // The clearing happens even for a text without characters, under the frame semaphore.
  if (clearFirst) {
    graphics::FrameGuard held;
    ClearMask(plane, box.left, box.top, box.right, box.bottom);
  }
  if (CharacterBytes(text) == 0) return 1;
  // When fade-in is on, the characters start at kFadeInDelay and Reveal steps by kFadeInStep; when
  // it is off, 255 is used for both.
  const bool fadeIn = Settings().fadeIn != 0;
  TakeClick(nullptr, -1);
  TakeRightClick(nullptr);
  const std::vector<LaidOutChar> chars =
      Lay(text, box, style.font, WithoutZeroBytes(style.textRgb),
          WithoutZeroBytes(style.outlineRgb), fadeIn ? kFadeInDelay : 255);
  return Reveal(plane, {box.left, box.top, box.right, box.bottom}, chars,
                fadeIn ? kFadeInStep : 255, tickMs, false, RubySpacing::kThirds, quit);
}

TextRect DrawNotice(graphics::Plane& plane, std::string_view text, const TextBox& box, int32_t font,
                    uint32_t colourRgb, uint32_t backgroundRgb, int32_t maskValue) {
  const uint32_t colour = WithoutZeroBytes(colourRgb);
  std::vector<LaidOutChar> chars = Lay(text, box, font, colour, colour, 255);
  if (chars.empty()) return {};
  // The bounds span every character, not only the first and last, because lines can differ in
  // width.
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (LaidOutChar& c : chars) {
    left = std::min<int64_t>(left, c.x);
    top = std::min<int64_t>(top, c.y);
    right = std::max(right, Right(c));
    bottom = std::max(bottom, Bottom(c));
    // Each ruby is reset to an empty RubyRecord before drawing.
    c.ruby = RubyRecord{};
  }
  left -= kNoticeMargin;
  top -= kNoticeMargin;
  // The extra 1 makes right and bottom exclusive; for example, characters spanning x 10..50 give a
  // box from 6 to 55.
  right += kNoticeMargin + 1;
  bottom += kNoticeMargin + 1;
  // A mask of -1 makes Fill leave the mask alone when the plane has no mask of its own.
  const int mask = plane.MaskFlg == graphics::kMaskUsed ? std::clamp(maskValue, 0, 255) : -1;
  const uint8_t border[3] = {kBorderByte, kBorderByte, kBorderByte};
  Fill(plane, left, top, right, bottom, border, mask);
  // The inner fill leaves a one-pixel border of kBorderByte around the pale inside.
  Fill(plane, left + 1, top + 1, right - 1, bottom - 1, kNoticeBgr, -1);
  DrawLaidOut(
      chars, nullptr, RubySpacing::kThirds,
      [&](const FontRecord& f, std::string_view ch, int32_t x, int32_t y, const LaidOutChar&,
          int32_t) { return DrawGlyphOpaque(f, plane, ch, x, y, colour, backgroundRgb); });
  const TextRect last = Result(chars);
  // Left and top are the inside of the border; right and bottom come from the last character's
  // Result.
  return {ClampCoord(left + 1), ClampCoord(top + 1), last.right, last.bottom};
}

}  // namespace nivar::text
