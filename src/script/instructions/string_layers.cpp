// String layers: character layers whose source plane holds text. The layer's place lives in the
// graphics CharLayer record, its text and style in the record's string-layer bytes.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"
#include "script/interpreter.h"
#include "script/script_report.h"
#include "script/story.h"
#include "text/message_window.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::script {
namespace {

using graphics::CharLayer;

static_assert(sizeof(StringLayerContent) <= sizeof(CharLayer::stringLayer));
static_assert(std::is_trivially_copyable_v<StringLayerContent>);

constexpr int32_t kMaxSide = 0xFFFF;  // the record keeps sizes in 16 bits

StringLayerContent Recorded(const CharLayer& layer) {
  StringLayerContent t;
  std::memcpy(&t, layer.stringLayer, sizeof t);
  return t;
}

void Record(CharLayer& layer, const StringLayerContent& t) {
  std::memcpy(layer.stringLayer, &t, sizeof t);
}

std::string Fail(const char* instruction) {
  return std::string(instruction) + "指令 : ";
}

CharLayer* Layer(const char* instruction, int32_t n) {
  if (n < 0 || n >= graphics::Graphics().config.maxCharLayer) {
    ReportError(Fail(instruction) + "字符串图层编号不合法 : " + std::to_string(n));
    return nullptr;
  }
  return &graphics::Graphics().layers.charLayers[n];
}

// A layer that is on; otherwise the layer is reported as unusable.
CharLayer* ActiveLayer(const char* instruction, int32_t n) {
  CharLayer* layer = Layer(instruction, n);
  if (layer == nullptr || layer->on) return layer;
  ReportError(std::to_string(n) + "号字符串图层无效");
  return nullptr;
}

// The plane text goes into: it needs a mask, so the back buffer is refused.
bool TextPlane(const char* instruction, int32_t n) {
  if (!picture::CheckPlane(instruction, n)) return false;
  if (n != 0) return true;
  ReportError(Fail(instruction) + "文字不能画在平面0上");
  return false;
}

bool Size(const char* instruction, int64_t w, int64_t h) {
  if (w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide) return true;
  ReportError(Fail(instruction) + "大小不合法 : " + std::to_string(w) + " x " + std::to_string(h));
  return false;
}

bool Font(const char* instruction, int32_t font) {
  if (font >= 0 && font < text::Text().maxFont) return true;
  ReportError(Fail(instruction) + "字体编号不合法 : " + std::to_string(font));
  return false;
}

bool Colours(const char* instruction, const Args& a, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    if (a.Int(i) >= 0 && a.Int(i) <= 255) continue;
    ReportError(Fail(instruction) + "颜色值须为0～255 : " + std::to_string(a.Int(i)));
    return false;
  }
  return true;
}

uint32_t Rgb(const Args& a, int first) {
  return static_cast<uint32_t>(a.Int(first)) << 16 | static_cast<uint32_t>(a.Int(first + 1)) << 8 |
         static_cast<uint32_t>(a.Int(first + 2));
}

// Box (left, top, width, height), font, text red, green, blue, outline red, green, blue: the
// eleven words from `first` that every text drawing takes.
struct TextWords {
  text::TextBox box;
  text::TextStyle style;
};

bool ReadTextWords(const char* instruction, const Args& a, int first, TextWords* out) {
  if (!Size(instruction, a.Int(first + 2), a.Int(first + 3)) ||
      !Font(instruction, a.Int(first + 4)) || !Colours(instruction, a, first + 5, 6))
    return false;
  const int32_t left = a.Int(first), top = a.Int(first + 1);
  out->box = {left, top, left + a.Int(first + 2), top + a.Int(first + 3)};
  out->style = {a.Int(first + 4), Rgb(a, first + 5), Rgb(a, first + 8)};
  return true;
}

StringLayerContent Describe(const TextWords& w, std::string_view written) {
  StringLayerContent t{};
  t.left = w.box.left;
  t.top = w.box.top;
  t.right = w.box.right;
  t.bottom = w.box.bottom;
  t.font = w.style.font;
  t.textRgb = w.style.textRgb;
  t.outlineRgb = w.style.outlineRgb;
  CopyTextField(t.text, written);
  return t;
}

// Arguments: layer, source plane (the text goes there), destination plane (0: the screen),
// destination x, y, then box left, top, width, height, font, text red, green, blue, outline
// red, green, blue (the box is also the layer's source rectangle and size), then the reveal's
// tick in ms (0: at once), then the text.
Step StringLayerCreate(Interp&, const Args& a) {
  constexpr const char* kName = "StringLayerCreate";
  CharLayer* layer = Layer(kName, a.Int(0));
  const int32_t source = a.Int(1), destination = a.Int(2), tick = a.Int(16);
  TextWords w;
  if (layer == nullptr || !TextPlane(kName, source) ||
      (destination != 0 && !picture::CheckPlane(kName, destination)) ||
      !ReadTextWords(kName, a, 5, &w))
    return Step::kNext;
  if (tick < 0) {
    ReportError(Fail(kName) + "显示速度不能为负 : " + std::to_string(tick));
    return Step::kNext;
  }
  {
    graphics::FrameGuard frame;
    layer->dstPlane = static_cast<uint16_t>(destination);
    layer->srcPlane = static_cast<uint16_t>(source);
    layer->DstX = a.Int(3);
    layer->DstY = a.Int(4);
    layer->SrcX = w.box.left;
    layer->SrcY = w.box.top;
    layer->DstWidth = static_cast<uint16_t>(w.box.right - w.box.left);
    layer->DstHeight = static_cast<uint16_t>(w.box.bottom - w.box.top);
    layer->Alpha = 255;
    Record(*layer, Describe(w, a.Raw(17)));
    layer->on = 1;
  }
  const int shown =
      text::ShowMessageInPlane(graphics::PlaneByNumber(source), a.Text(17).value_or(""), w.box,
                               w.style, tick, true, [] { return State().quit.load(); });
  return shown != 0 ? Step::kNext : Step::kEnd;
}

// Arguments: layer, box left, top, width, height, font, text red, green, blue, outline red,
// green, blue, the layer's alpha on the screen, the text, and 1 to keep this text as the
// layer's own (a restored game shows it again).
Step StringLayerText(Interp&, const Args& a) {
  constexpr const char* kName = "StringLayerText";
  CharLayer* layer = ActiveLayer(kName, a.Int(0));
  TextWords w;
  if (layer == nullptr || !TextPlane(kName, layer->srcPlane) || !ReadTextWords(kName, a, 1, &w) ||
      !Colours(kName, a, 12, 1))
    return Step::kNext;
  graphics::FrameGuard frame;
  text::DrawTextToPlane(graphics::PlaneByNumber(layer->srcPlane), a.Text(13).value_or(""), w.box,
                        w.style);
  layer->Alpha = static_cast<uint8_t>(a.Int(12));
  if (a.Int(14) == 1) Record(*layer, Describe(w, a.Raw(13)));
  return Step::kNext;
}

// Arguments: layer, destination plane (0: the screen), source plane, destination x, y, width,
// height, source x, y, alpha, then the text's box left, top, width, height and font.
Step StringLayerPlace(Interp&, const Args& a) {
  constexpr const char* kName = "StringLayerPlace";
  CharLayer* layer = ActiveLayer(kName, a.Int(0));
  const int32_t destination = a.Int(1), source = a.Int(2);
  if (layer == nullptr || (destination != 0 && !picture::CheckPlane(kName, destination)) ||
      !TextPlane(kName, source) || !Size(kName, a.Int(5), a.Int(6)) || !Colours(kName, a, 9, 1) ||
      !Size(kName, a.Int(12), a.Int(13)) || !Font(kName, a.Int(14)))
    return Step::kNext;
  graphics::FrameGuard frame;
  layer->dstPlane = static_cast<uint16_t>(destination);
  layer->srcPlane = static_cast<uint16_t>(source);
  layer->DstX = a.Int(3);
  layer->DstY = a.Int(4);
  layer->DstWidth = static_cast<uint16_t>(a.Int(5));
  layer->DstHeight = static_cast<uint16_t>(a.Int(6));
  layer->SrcX = a.Int(7);
  layer->SrcY = a.Int(8);
  layer->Alpha = static_cast<uint8_t>(a.Int(9));
  StringLayerContent t = Recorded(*layer);
  t.left = a.Int(10);
  t.top = a.Int(11);
  t.right = t.left + a.Int(12);
  t.bottom = t.top + a.Int(13);
  t.font = a.Int(14);
  Record(*layer, t);
  return Step::kNext;
}

// Arguments: layer (-1: the message window), left, top, right, bottom.
Step StringLayerWindow(Interp&, const Args& a) {
  constexpr const char* kName = "StringLayerWindow";
  const int32_t n = a.Int(0), left = a.Int(1), top = a.Int(2), right = a.Int(3), bottom = a.Int(4);
  if (!Size(kName, int64_t{right} - left, int64_t{bottom} - top)) return Step::kNext;
  if (n == -1) {
    // The message window's other words stay as the last MsgWindowLayoutSet gave them.
    graphics::FrameGuard frame;
    int32_t words[12];
    std::copy(std::begin(text::Text().message.layoutWords),
              std::end(text::Text().message.layoutWords), words);
    words[0] = left;
    words[1] = top;
    words[2] = right;
    words[3] = bottom;
    text::SetMessageLayout(words);
    return Step::kNext;
  }
  CharLayer* layer = ActiveLayer(kName, n);
  if (layer == nullptr) return Step::kNext;
  graphics::FrameGuard frame;
  layer->DstX = left;
  layer->DstY = top;
  layer->DstWidth = static_cast<uint16_t>(right - left);
  layer->DstHeight = static_cast<uint16_t>(bottom - top);
  return Step::kNext;
}

Step StringLayerOff(Interp&, const Args& a) {
  CharLayer* layer = Layer("StringLayerOff", a.Int(0));
  if (layer == nullptr) return Step::kNext;
  graphics::FrameGuard frame;
  layer->on = 0;
  return Step::kNext;
}

// Arguments: layer, box left, top, width, height, font, text red, green, blue, outline red,
// green, blue, the glyphs' greatest alpha, the text, and 1 to raise the plane's mask under the
// glyphs (0 leaves the mask as it is).
Step StringLayerDraw(Interp&, const Args& a) {
  constexpr const char* kName = "StringLayerDraw";
  CharLayer* layer = ActiveLayer(kName, a.Int(0));
  TextWords w;
  if (layer == nullptr || !TextPlane(kName, layer->srcPlane) || !ReadTextWords(kName, a, 1, &w) ||
      !Colours(kName, a, 12, 1))
    return Step::kNext;
  graphics::FrameGuard frame;
  text::DrawTextOverPlane(graphics::PlaneByNumber(layer->srcPlane), a.Text(13).value_or(""), w.box,
                          w.style, a.Int(12), a.Int(14) == 1);
  return Step::kNext;
}

const InstructionRegistrar kStringLayers{{
    {152, "StringLayerCreate", "iiiiiiiiiiiiiiiiit", &StringLayerCreate},
    {155, "StringLayerText", "iiiiiiiiiiiiiti", &StringLayerText},
    {156, "StringLayerPlace", "iiiiiiiiiiiiiii", &StringLayerPlace},
    {157, "StringLayerWindow", "iiiii", &StringLayerWindow},
    {158, "StringLayerOff", "i", &StringLayerOff},
    {159, "StringLayerDraw", "iiiiiiiiiiiiiti", &StringLayerDraw},
}};

}  // namespace
}  // namespace nivar::script
