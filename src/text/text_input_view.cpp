#include "text/text_input_view.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/locks.h"
#include "core/report.h"
#include "text/glyph.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr int32_t kTextMargin = 1;  // between the box's left edge and its text
// Larger boxes are drawn to this size; no window is that big.
constexpr int64_t kMaxBoxSide = 8192;

// The point size whose cell, ⌊points × 4 ÷ 3⌋ pixels, is the tallest not above `height`; 0 when
// none is, and no more than one past the largest font.
int32_t PointsForCell(int32_t height) {
  if (height < 1) return 0;
  const int64_t points = (3 * (int64_t{height} + 1) + 3) / 4 - 1;
  return static_cast<int32_t>(std::min<int64_t>(points, kMaxFontSize + 1));
}

// 0x00BBGGRR as the glyph renderer's 0x00RRGGBB.
uint32_t ToRgb(uint32_t colorref) {
  return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// Paints columns [x0, x1) of rows [y0, y1), clipped to the plane.
void Fill(graphics::Plane& p, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colorref) {
  const int w = graphics::PlaneWidth(p), h = graphics::PlaneHeight(p);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, w);
  y1 = std::min<int64_t>(y1, h);
  const uint8_t bgr[3] = {static_cast<uint8_t>(colorref >> 16), static_cast<uint8_t>(colorref >> 8),
                          static_cast<uint8_t>(colorref)};
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* row = graphics::ColorRow(p, static_cast<int>(y));
    for (int64_t x = x0; x < x1; ++x) std::memcpy(row + 3 * x, bgr, 3);
  }
}

int32_t Width(const FontRecord& font, std::string_view text) {
  int32_t x = 0;
  for (int n = CharacterBytes(text); n > 0; n = CharacterBytes(text)) {
    x += MeasureGlyph(font, text, x).advance;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return x;
}

// Draws the run from pen position x; returns the pen position after it.
int32_t DrawRun(const FontRecord& font, graphics::Plane& p, std::string_view text, int32_t x,
                int32_t y, uint32_t rgb) {
  for (int n = CharacterBytes(text); n > 0; n = CharacterBytes(text)) {
    x += DrawGlyph(font, p, text, x, y, rgb, rgb, 255).advance;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return x;
}

// The box's picture as an edit control paints itself: the brush everywhere, the background
// behind the text, the composition underlined and a caret after it. The text scrolls to keep the
// caret inside.
void Paint(const TextInputView& view, const FontRecord& font, graphics::Plane& p) {
  const TextInputSettings& s = view.settings;
  const int32_t w = graphics::PlaneWidth(p), h = graphics::PlaneHeight(p);
  const int32_t cell = font.ascent + font.descent;
  const int32_t y = std::max(0, (h - cell) / 2);
  const uint32_t ink = ToRgb(s.textColour);
  const std::string_view text = view.text;
  const std::string_view before = text.substr(0, view.caret), after = text.substr(view.caret);
  const int32_t caretX = Width(font, before) + Width(font, view.composition);
  const int32_t start = kTextMargin - std::max(0, kTextMargin + caretX + 1 - w);
  Fill(p, 0, 0, w, h, s.brushColour);
  Fill(p, start, y, int64_t{start} + caretX + Width(font, after), int64_t{y} + cell,
       s.backgroundColour);
  const int32_t composing = DrawRun(font, p, before, start, y, ink);
  const int32_t caret = DrawRun(font, p, view.composition, composing, y, ink);
  DrawRun(font, p, after, caret, y, ink);
  const int32_t underline = std::min(y + font.ascent + 1, y + cell - 1);
  Fill(p, composing, underline, caret, int64_t{underline} + 1, s.textColour);
  Fill(p, caret, y, int64_t{caret} + 1, int64_t{y} + cell, s.textColour);
}

}  // namespace

bool OpenTextInput(const TextInputDisplay& display) {
  TextInputState& state = Text().textInput;
  TextInputSettings settings;
  {
    platform::LockGuard lock(Locks().textInputBox);
    if (state.box.IsOpen()) return false;
    settings = state.settings;
    const int32_t cell = TextInputFontHeight(settings.fontSize, display);
    const int32_t points = PointsForCell(cell);
    FontRecord font{};
    if (points >= 1 && points <= kMaxFontSize) {
      FontParams params;
      params.size = points;
      params.weight = settings.fontWeight;
      params.lineHeight = cell;
      params.letterSpacing = params.lineGap = 0;
      params.face = kFaceHei;
      params.outlineOn = 0;
      font = CreateFontRecord(params);
    }
    state.font = font;
    state.area = MapTextInputRect(settings, display);
  }
  if (state.font.fontHandle == 0) {
    ReportError("EditBox内字体更改错误");
    return false;
  }
  return state.box.Open(settings, [&state] {
    FreeFontRecord(state.font);
    graphics::FreePlane(state.picture);
  });
}

TextInputRect TextInputArea() {
  platform::LockGuard lock(Locks().textInputBox);
  return Text().textInput.area;
}

void DrawTextInput(uint8_t* bottomUpBgr, int width, int height, int stride) {
  TextInputState& state = Text().textInput;
  platform::LockGuard lock(Locks().textInputBox);
  const TextInputView view = state.box.View();
  if (!view.open) return;
  const TextInputRect a = state.area;
  const int64_t w = std::min<int64_t>(int64_t{a.right} - a.left, kMaxBoxSide);
  const int64_t h = std::min<int64_t>(int64_t{a.bottom} - a.top, kMaxBoxSide);
  if (w <= 0 || h <= 0) return;
  graphics::Plane& p = state.picture;
  if (!p.valid || graphics::PlaneWidth(p) != w || graphics::PlaneHeight(p) != h) {
    graphics::FreePlane(p);
    if (!graphics::CreatePlane(p, static_cast<int32_t>(w), static_cast<int32_t>(h))) return;
  }
  Paint(view, state.font, p);
  const int64_t i0 = std::max<int64_t>(0, -int64_t{a.left});
  const int64_t i1 = std::min<int64_t>(w, int64_t{width} - a.left);
  if (i0 >= i1) return;
  for (int64_t j = 0; j < h; ++j) {
    const int64_t y = int64_t{a.top} + j;
    if (y < 0 || y >= height) continue;
    uint8_t* out = bottomUpBgr + (height - 1 - y) * int64_t{stride} + 3 * (a.left + i0);
    const uint8_t* in = graphics::ColorRow(p, static_cast<int>(j)) + 3 * i0;
    std::memcpy(out, in, static_cast<size_t>(3 * (i1 - i0)));
  }
}

}  // namespace nivar::text
