// The message and name windows: their modes, pictures and layouts, the current message text,
// the text colours, the click-wait instruction, the system menu poll, notices and lip sync.
#include <string>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/story.h"
#include "text/font.h"
#include "text/message_window.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::script {
namespace {

// GraMsgWindowFlg uses this alpha when its third argument is absent or outside 0 to 255.
constexpr int32_t kDefaultWindowAlpha = 255;
// MessageTextGet hands this back when the message text is empty, so the destination register never
// receives an empty string.
constexpr std::string_view kFullWidthSpace = "\x81\x40";

bool ColourByte(int32_t v) {
  return v >= 0 && v <= 255;
}

// Three arguments from `first` as red, green, blue.
uint32_t Rgb(const Args& a, int first) {
  // Packs the three arguments as 0xRRGGBB without checking them; red 255, green 128 and blue 0
  // give 0xFF8000. Callers run CheckColours over the same arguments first.
  return static_cast<uint32_t>(a.Int(first)) << 16 | static_cast<uint32_t>(a.Int(first + 1)) << 8 |
         static_cast<uint32_t>(a.Int(first + 2));
}

bool CheckColours(const char* instruction, const Args& a, int first, int count) {
  // Stops at the first value outside 0 to 255 and reports only that one, so a single bad argument
  // rejects the whole instruction.
  for (int i = first; i < first + count; ++i) {
    if (ColourByte(a.Int(i))) continue;
    ReportError(std::string(instruction) + "指令 : 颜色值须为0～255 : " + std::to_string(a.Int(i)));
    return false;
  }
  return true;
}

Step GraMsgWindowFlg(Interp&, const Args& a) {
  int32_t nameMode = a.Int(0), messageMode = a.Int(1);
  // Out-of-range modes are reported and then replaced by 0, and the instruction still goes on,
  // unlike most instructions here, which stop at a bad argument.
  if (nameMode < 0 || nameMode > 2) {
    ReportError("GraMsgWindowFlg指令的名字窗口参数有误");
    nameMode = 0;
  }
  if (messageMode < 0 || messageMode > 2) {
    ReportError("GraMsgWindowFlg指令的消息窗口参数有误");
    messageMode = 0;
  }
  int32_t value = a.Has(2) ? a.Int(2) : kDefaultWindowAlpha;
  if (!ColourByte(value)) {
    ReportError("GraMsgWindowFlg指令的透明度参数须为0～255 : " + std::to_string(value));
    value = kDefaultWindowAlpha;
  }
  // The modes are kept in the story's game state as well as passed to the window code below.
  StoryGameState& story = State().game.story;
  story.nameWindowMode = static_cast<uint8_t>(nameMode);
  story.messageWindowMode = static_cast<uint8_t>(messageMode);
  graphics::FrameGuard frame;
  text::SetWindowModes(nameMode, messageMode, value);
  return Step::kNext;
}

Step WaitClick(Interp& it, const Args&) {
  RecordPosition(it, it.statementPos);
  TakeSavePoint();
  // A quit result from the click wait ends this script thread. Any other result moves on to the
  // next instruction.
  return WaitForClick(it, 1) == kClickQuit ? Step::kEnd : Step::kNext;
}

Step MsgWindowPictureLoad(Interp&, const Args& a) {
  const int32_t slot = a.Int(0);
  const auto name = a.Text(1);
  // The slot is checked before the name, so a bad slot is reported even when the name is missing.
  // A missing name alone returns silently.
  if (slot < 0 || slot >= graphics::kWndPlaneCount) {
    ReportError("MsgWindowPictureLoad指令 : 窗口平面编号须为0～7 : " + std::to_string(slot));
    return Step::kNext;
  }
  if (!name) return Step::kNext;
  graphics::FrameGuard frame;
  graphics::GraphicsState& g = graphics::Graphics();
  // Saves load the window planes again by this name.
  if (graphics::LoadPicture(*name, g.wnd[slot], graphics::WndPlaneIndices(slot)))
    CopyTextField(g.wndNames[slot].data(), g.wndNames[slot].size(), *name);
  return Step::kNext;
}

template <size_t N>
void Words(const Args& a, int32_t (&words)[N]) {
  // Copies the first N integer arguments in order, so the layout functions receive them exactly as
  // the script listed them.
  for (size_t i = 0; i < N; ++i) words[i] = a.Int(static_cast<int>(i));
}

Step MsgWindowLayoutSet(Interp&, const Args& a) {
  int32_t words[12];
  Words(a, words);
  graphics::FrameGuard frame;
  text::SetMessageLayout(words);
  return Step::kNext;
}

Step NameWindowLayoutSet(Interp&, const Args& a) {
  int32_t words[16];
  Words(a, words);
  graphics::FrameGuard frame;
  text::SetNameLayout(words);
  return Step::kNext;
}

Step SystemMenuPoll(Interp&, const Args& a) {
  const int32_t plane = a.Int(0);
  if (!picture::CheckPlane("SystemMenuPoll", plane)) return Step::kNext;
  const int32_t code = PollSystemMenu(graphics::PlaneByNumber(plane), a.Int(1), nullptr);
  // Code 120 flips the auto flag and 130 flips the skip flag: 1 becomes 0, and 0 or any other
  // value becomes 1. Code 200 only ever sets super skip on. Other codes change no flag.
  if (code == 120) {
    StoreShared(AutoFlg(), LoadShared(AutoFlg()) == 1 ? int32_t{0} : int32_t{1});
  } else if (code == 130) {
    StoreShared(SkipFlg(), LoadShared(SkipFlg()) == 1 ? int32_t{0} : int32_t{1});
  } else if (code == 200) {
    StoreShared(SuperSkipFlg(), int32_t{1});
  }
  // The pending left and right clicks are taken whatever the code was, so later instructions do
  // not read them again.
  TakeClick(nullptr, -1);
  TakeRightClick(nullptr);
  return Step::kNext;
}

// Arguments: plane, x, y, width, height, text red, green, blue, background red, green, blue,
// flags (bits 0..7 the mask value of the box, bits 8..15 the font number), text.
Step TextDraw(Interp&, const Args& a) {
  const int32_t plane = a.Int(0), flags = a.Int(11);
  if (!picture::CheckPlane("TextDraw", plane) || !CheckColours("TextDraw", a, 5, 6))
    return Step::kNext;
  // The font number comes from bits 8 to 15. For flags 0x0305 the font is 3 and the mask value
  // passed on is 5.
  const int32_t font = (flags >> 8) & 0xFF;
  if (text::FontByNumber(font) == nullptr || font >= text::Text().maxFont) {
    ReportError("TextDraw指令 : 字体编号不合法 : " + std::to_string(font));
    return Step::kNext;
  }
  // The box is left, top, right, bottom. For x 10 and width 100, the right edge is 110.
  const text::TextBox box{a.Int(1), a.Int(2), a.Int(1) + a.Int(3), a.Int(2) + a.Int(4)};
  graphics::FrameGuard frame;
  text::DrawNotice(graphics::PlaneByNumber(plane), a.Text(12).value_or(""), box, font, Rgb(a, 5),
                   Rgb(a, 8), flags & 0xFF);
  return Step::kNext;
}

Step MessageTextGet(Interp&, const Args& a) {
  // Without a destination name nothing is read or written.
  const auto dest = a.Name(0);
  if (!dest) return Step::kNext;
  std::string_view text = FieldText(State().game.story.messageText);
  if (text.empty()) text = kFullWidthSpace;
  // The text is cut to kCharValueSize - 1 before it is put into the register.
  InsertRegister(*dest, 0, CutText(text, kCharValueSize - 1));
  return Step::kNext;
}

// Red, green, blue of: unread text, unread outline, read text, read outline.
Step TextColorSet(Interp&, const Args& a) {
  // All twelve values are checked before any colour is written, so a bad value leaves every
  // current colour as it was.
  if (!CheckColours("TextColorSet", a, 0, 12)) return Step::kNext;
  uint32_t* colours = State().game.story.textColours;
  // Colour i is built from arguments 3i to 3i + 2; colour 1, for example, uses arguments 3, 4 and
  // 5.
  for (int i = 0; i < kTextColours; ++i) colours[i] = Rgb(a, 3 * i);
  return Step::kNext;
}

Step MessageTextClear(Interp&, const Args&) {
  // Only the first byte is set to the terminator; this is enough for the field to read back as
  // empty.
  State().game.story.messageText[0] = 0;
  return Step::kNext;
}

Step MessageTextSet(Interp&, const Args& a) {
  CopyTextField(State().game.story.messageText, a.Text(0).value_or(""));
  return Step::kNext;
}

// Arguments: slot, layer, child, offset x, offset y, frame width, frame height, frame count,
// source x, source y, plane.
Step LipSyncSet(Interp&, const Args& a) {
  const int32_t slot = a.Int(0);
  // The slot, layer, child and plane are all checked, and the sizes are tested, before anything is
  // written, so a rejected call leaves the slot unchanged.
  if (slot < 0 || slot >= kLipSyncSlots) {
    ReportError("LipSyncSet指令 : 口型同步编号须为0～29 : " + std::to_string(slot));
    return Step::kNext;
  }
  if (!picture::CheckLayer("LipSyncSet", a.Int(1)) ||
      !picture::CheckChild("LipSyncSet", a.Int(2)) || !picture::CheckPlane("LipSyncSet", a.Int(10)))
    return Step::kNext;
  if (a.Int(5) <= 0 || a.Int(6) <= 0 || a.Int(7) <= 0) {
    ReportError("LipSyncSet指令 : 口型的宽、高和帧数须大于0");
    return Step::kNext;
  }
  graphics::FrameGuard frame;
  LipSyncSlot& l = State().story.lipSync[slot];
  l.layer = a.Int(1);
  l.child = a.Int(2);
  l.offsetX = a.Int(3);
  l.offsetY = a.Int(4);
  l.width = a.Int(5);
  l.height = a.Int(6);
  l.frameCount = a.Int(7);
  // The current source position starts at the base position given by the script.
  l.currentSrcX = l.baseX = a.Int(8);
  l.currentSrcY = l.baseY = a.Int(9);
  l.plane = a.Int(10);
  return Step::kNext;
}

// In these formats "[" marks the arguments after it as optional; GraMsgWindowFlg tests its third
// argument with Has. WaitClick's integer argument is never read by its handler.
const InstructionRegistrar kMessageWindow{{
    {10, "LipSyncSet", "iiiiiiiiiii", &LipSyncSet},
    {24, "GraMsgWindowFlg", "ii[i", &GraMsgWindowFlg},
    {30, "WaitClick", "i", &WaitClick},
    {110, "MsgWindowPictureLoad", "it", &MsgWindowPictureLoad},
    {111, "MsgWindowLayoutSet", "iiiiiiiiiiii", &MsgWindowLayoutSet},
    {112, "NameWindowLayoutSet", "iiiiiiiiiiiiiiii", &NameWindowLayoutSet},
    {113, "SystemMenuPoll", "ii", &SystemMenuPoll},
    {114, "TextDraw", "iiiiiiiiiiiit", &TextDraw},
    {153, "MessageTextGet", "n", &MessageTextGet},
    {154, "TextColorSet", "iiiiiiiiiiii", &TextColorSet},
    {160, "MessageTextClear", "", &MessageTextClear},
    {161, "MessageTextSet", "t", &MessageTextSet},
}};

}  // namespace
}  // namespace nivar::script
