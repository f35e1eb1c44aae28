// The text input box: its settings, opening and closing it through the main window, its state
// and its result.
#include <cstdint>
#include <string>

#include "core/locks.h"
#include "platform/encoding.h"
#include "script/instruction_table.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/script_state.h"
#include "script/window_messages.h"
#include "text/text_input.h"
#include "text/text_state.h"

namespace nivar::script {
namespace {

// The arguments of EditBoxSet: the rectangle, three colours of three bytes, the font, then the
// initial text and the byte limit.
enum SetArg : int {
  kLeft = 0,
  kTop,
  kRight,
  kBottom,
  kTextRed,
  kBackgroundRed = kTextRed + 3,
  kBrushRed = kBackgroundRed + 3,
  kFontSize = kBrushRed + 3,
  kFontWeight,
  kInitialText,
  kMaxLength,
};

// Red, green and blue arguments as a 0x00BBGGRR colour; each keeps its low byte.
uint32_t ColourAt(const Args& a, int red) {
  auto byte = [&](int i) { return static_cast<uint32_t>(a.Int(i)) & 0xFF; };
  return byte(red) | byte(red + 1) << 8 | byte(red + 2) << 16;
}

// The longest prefix of whole characters that fits `limit` bytes.
std::string CutToCharacters(std::string text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t n = platform::IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + n > limit) break;
    end += n;
  }
  text.resize(end);
  return text;
}

Step EditBoxOpen(Interp&, const Args&) {
  SendWindowMessage(kMsgCreateTextInput, 0, 0);
  return Step::kNext;
}

// The text argument is the box's initial text: the box always uses the same face, and the
// initial text has no other source.
Step EditBoxSet(Interp&, const Args& a) {
  // The main thread reads the settings as the box opens.
  platform::LockGuard guard(Locks().textInputBox);
  text::TextInputSettings& s = text::Text().textInput.settings;
  s.left = a.Int(kLeft);
  s.top = a.Int(kTop);
  s.right = a.Int(kRight);
  s.bottom = a.Int(kBottom);
  s.textColour = ColourAt(a, kTextRed);
  s.backgroundColour = ColourAt(a, kBackgroundRed);
  s.brushColour = ColourAt(a, kBrushRed);
  s.fontSize = a.Int(kFontSize);
  s.fontWeight = a.Int(kFontWeight);
  text::SetInitialText(s, a.Text(kInitialText).value_or(""));
  s.maxLength = a.Int(kMaxLength);
  return Step::kNext;
}

Step EditBoxStateGet(Interp&, const Args& a) {
  InsertRegister(a.Raw(0), text::IsTextInputOpen() ? 1 : 0);
  return Step::kNext;
}

Step EditboxGetItem(Interp&, const Args& a) {
  if (text::IsTextInputOpen()) {
    ReportError("EditBox未结束时不能使用EditboxGetItem指令");
    return Step::kNext;
  }
  const auto dest = a.Name(0);
  if (!dest) return Step::kNext;
  char result[text::kTextInputResultSize + 1];
  text::GetTextInputResult(result);
  InsertRegister(*dest, 0, CutToCharacters(result, kCharValueSize - 1));
  return Step::kNext;
}

Step EditBoxClose(Interp&, const Args&) {
  SendWindowMessage(kMsgDestroyTextInput, 0, 0);
  return Step::kNext;
}

const InstructionRegistrar kTextInputBox{{
    {90, "EditBoxOpen", "", &EditBoxOpen},
    {91, "EditBoxSet", "iiiiiiiiiiiiiiiti", &EditBoxSet},
    {92, "EditBoxStateGet", "v", &EditBoxStateGet},
    {93, "EditboxGetItem", "n", &EditboxGetItem},
    {94, "EditBoxClose", "", &EditBoxClose},
}};

}  // namespace
}  // namespace nivar::script
