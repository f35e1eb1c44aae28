/*
 * Holds the message window's layout and modes in the shared text state and draws with them. The
 * Set functions keep the raw layout words and window-clipped rectangles. ShowLine lays out and
 * draws the name at once, then reveals the message into the messageText plane. DrawMessageWindow,
 * installed as a graphics hook by StartMessageWindow, composites the frame pictures, the auto and
 * skip marks and that text plane onto a target. The name window shows only when its mode is 1 and
 * the latest ShowLine had a name.
 */
#include "text/message_window.h"

#include <algorithm>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "text/glyph.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr int32_t kFadeInStep = 12;
constexpr int kAutoRegion = 120, kSkipRegion = 130;
// The fixed picture of the bar, at the same place in WndPlane 3 and on the screen.
constexpr int kBarPictureX = 124, kBarPictureY = 504, kBarPictureW = 79, kBarPictureH = 70;

MessageWindowState& State() {
  return Text().message;
}

// The input is left, top, right, bottom, and right and bottom never fall below left and top. In an
// 800 by 600 window, {-10, 50, 900, 40} becomes {0, 50, 800, 50}.
void ClipToWindow(const int32_t* in, int32_t (&out)[4]) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  out[0] = std::clamp(in[0], 0, c.windowWidth);
  out[1] = std::clamp(in[1], 0, c.windowHeight);
  out[2] = std::clamp(in[2], out[0], c.windowWidth);
  out[3] = std::clamp(in[3], out[1], c.windowHeight);
}

// Half-open: the right column and bottom row are outside.
bool Inside(const int32_t (&r)[4], int32_t x, int32_t y) {
  return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
}

bool NameWindowShown(const MessageWindowState& m) {
  // Index 0 holds the mode from SetWindowModes and index 1 whether the current line has a name;
  // both must be exactly 1.
  return m.nameShown[0] == 1 && m.nameShown[1] == 1;
}

// Draws the already laid-out name at full alpha, centred in its rectangle when the name mode
// says so.
void DrawName(std::vector<LaidOutChar>& chars, const MessageWindowState& m) {
  if (chars.empty()) return;
  // The width runs from the rectangle's left edge to the last character's advance end, and half
  // the spare room is added. In a rectangle from 100 to 300 whose last character ends at 200, the
  // shift is 50. A name too wide gets no shift.
  if (m.nameCentred != 0) {
    const LaidOutChar& last = chars.back();
    const int32_t width = last.x + last.glyph.advance - m.nameTextRect[0];
    const int32_t shift = std::max(0, (m.nameTextRect[2] - m.nameTextRect[0] - width) / 2);
    for (LaidOutChar& c : chars) {
      c.x += shift;
      c.glyph.x += shift;
    }
  }
  graphics::Plane& plane = graphics::Graphics().messageText;
  // A null alpha list draws every character at 255 into the messageText plane.
  DrawLaidOut(chars, nullptr, RubySpacing::kAdvances,
              [&plane](const FontRecord& font, std::string_view ch, int32_t x, int32_t y,
                       const LaidOutChar& base, int32_t alpha) {
                return DrawGlyph(font, plane, ch, x, y, base.textRgb, base.outlineRgb, alpha);
              });
}

}  // namespace

// Words 0 to 3 give the window rectangle, 4 to 7 the text rectangle and word 8 the font; all
// twelve are kept as given.
void SetMessageLayout(const int32_t (&words)[12]) {
  MessageWindowState& m = State();
  std::copy(std::begin(words), std::end(words), m.layoutWords);
  ClipToWindow(&words[0], m.messageRect);
  ClipToWindow(&words[4], m.textRect);
  m.messageFont = words[8];
}

// Words 8 and 9 are where the name frame is read from in window plane 3, and word 10 is the name
// font.
void SetNameLayout(const int32_t (&words)[16]) {
  MessageWindowState& m = State();
  std::copy(std::begin(words), std::end(words), m.nameLayoutWords);
  ClipToWindow(&words[0], m.nameRect);
  ClipToWindow(&words[4], m.nameTextRect);
  m.nameSource[0] = words[8];
  m.nameSource[1] = words[9];
  m.nameFont = words[10];
}

void SetWindowModes(int32_t nameMode, int32_t messageMode, int32_t value) {
  MessageWindowState& m = State();
  // Only the low byte is kept, so 257 would count as 1. Any nonzero mode also turns centring on.
  m.nameShown[0] = static_cast<uint8_t>(nameMode);
  m.nameCentred = nameMode != 0 ? 1 : 0;
  m.windowShown = static_cast<uint8_t>(messageMode);
  m.windowAlpha = std::clamp(value, 0, 255);
}

int ShowLine(std::string_view name, bool nameOn, std::string_view text, const LineStyle& style,
             const QuitCheck& quit) {
  MessageWindowState& m = State();
  std::vector<LaidOutChar> nameChars;
  if (nameOn) {
    // A delay of 0 starts every name character at 0, so DrawName draws them all at once.
    const LayoutRequest nameLayout{m.nameFont,
                                   m.nameTextRect[0],
                                   m.nameTextRect[1],
                                   m.nameTextRect[2],
                                   m.nameTextRect[3],
                                   style.textRgb,
                                   style.outlineRgb,
                                   false,
                                   0};
    LayoutMessage(name, nameLayout, &nameChars);
  }
  {
    // The clears and the name drawing happen inside one held frame, before the message reveal
    // starts.
    graphics::FrameGuard held;
    graphics::Plane& plane = graphics::Graphics().messageText;
    // The whole window: a hanging character or ruby of the last line may lie outside the text
    // rectangle that each tick clears.
    ClearMask(plane, m.messageRect[0], m.messageRect[1], m.messageRect[2], m.messageRect[3]);
    m.nameShown[1] = nameOn ? 1 : 0;
    if (nameOn) {
      ClearMask(plane, m.nameRect[0], m.nameRect[1], m.nameRect[2], m.nameRect[3]);
      DrawName(nameChars, m);
    }
  }
  const LayoutRequest layout{m.messageFont,    m.textRect[0], m.textRect[1],
                             m.textRect[2],    m.textRect[3], style.textRgb,
                             style.outlineRgb, false,         style.charDelay};
  // ShowMessage clears the text rectangle again and reveals the message with the fixed tick.
  return ShowMessage(text, layout, kMessageTickMs, style.instant, true, quit);
}

int ShowMessage(std::string_view text, const LayoutRequest& layout, int32_t tickMs, bool instant,
                bool clearFirst, const QuitCheck& quit) {
  graphics::Plane& plane = graphics::Graphics().messageText;
  const RevealBox box{layout.left, layout.top, layout.right, layout.bottom};
  if (clearFirst) {
    graphics::FrameGuard held;
    ClearMask(plane, box.left, box.top, box.right, box.bottom);
  }
  // Empty text still gets its rectangle cleared and counts as fully shown.
  if (CharacterBytes(text) == 0) return 1;
  // With fade-in off the step is 255, so at the default delay one more character appears each
  // tick.
  const int32_t step = Settings().fadeIn != 0 ? kFadeInStep : 255;
  TakeClick(nullptr, -1);
  TakeRightClick(nullptr);
  std::vector<LaidOutChar> chars;
  LayoutMessage(text, layout, &chars);
  return Reveal(plane, box, chars, step, tickMs, instant, RubySpacing::kAdvances, quit);
}

void ClearTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ClearMask(graphics::Graphics().messageText, left, top, right, bottom);
}

void DrawMessageWindow(graphics::Plane& target) {
  const MessageWindowState& m = State();
  // Nothing is drawn unless the shown flag is exactly 1.
  if (m.windowShown != 1) return;
  graphics::GraphicsState& g = graphics::Graphics();
  const UserSettings& settings = Settings();
  const int alpha = m.windowAlpha;
  const bool skipping = LoadShared(SkipFlg()) != 0;
  // With the setting on, skipping, super skip or Ctrl hides the frame, but the text is still
  // blended below.
  const bool hideFrame = settings.hideFrameWhileSkipping != 0 &&
                         (skipping || LoadShared(SuperSkipFlg()) != 0 || IsControlDown() != 0);
  const bool name = NameWindowShown(m);
  const int32_t(&r)[4] = m.messageRect;
  const int32_t(&n)[4] = m.nameRect;
  const int w = r[2] - r[0], h = r[3] - r[1], nw = n[2] - n[0], nh = n[3] - n[1];

  if (!hideFrame) {
    // The frame picture is read from window plane 0 at its origin, whatever the window position
    // is.
    graphics::BlendMasked(target, r[0], r[1], w, h, g.wnd[0], 0, 0, alpha);
    if (name)
      graphics::BlendMasked(target, n[0], n[1], nw, nh, g.wnd[3], m.nameSource[0], m.nameSource[1],
                            alpha);
  }
  // The bar and the auto and skip marks are drawn only when the window is fully opaque.
  if (alpha == 255) {
    // The bar is part of the frame picture. Its over picture (WndPlane 1) and code mask
    // (WndPlane 2) are taken at the screen positions, like the target, over the window
    // rectangle.
    if (LoadShared(AutoFlg()) != 0)
      graphics::DrawMaskedRegion(target, r[0], r[1], w, h, g.wnd[1], g.wnd[2], kAutoRegion);
    // The skip mark is left out when the setting hides the frame while skipping.
    if (skipping && settings.hideFrameWhileSkipping == 0)
      graphics::DrawMaskedRegion(target, r[0], r[1], w, h, g.wnd[1], g.wnd[2], kSkipRegion);
    graphics::BlendMasked(target, kBarPictureX, kBarPictureY, kBarPictureW, kBarPictureH, g.wnd[3],
                          kBarPictureX, kBarPictureY, 255);
  }
  // The text plane is sampled at the same screen coordinates and blended at the window alpha.
  graphics::BlendMasked(target, r[0], r[1], w, h, g.messageText, r[0], r[1], alpha);
  if (name) graphics::BlendMasked(target, n[0], n[1], nw, nh, g.messageText, n[0], n[1], alpha);
}

bool InNameWindow(int32_t x, int32_t y) {
  const MessageWindowState& m = State();
  // A point counts as inside only while both the window and the name window are shown.
  return m.windowShown == 1 && NameWindowShown(m) && Inside(m.nameRect, x, y);
}

void StartMessageWindow() {
  graphics::GraphicsHooks& hooks = graphics::Graphics().hooks;
  // The hooks must be installed before the graphics side can draw the window or ask whether it is
  // shown.
  hooks.drawMessageWindow = DrawMessageWindow;
  hooks.messageWindowShown = [] { return State().windowShown == 1; };
}

}  // namespace nivar::text
