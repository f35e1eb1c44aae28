// TextInputDialog: a modal one-line box in the middle of the game screen, filled with a text the
// player may change; the thread waits for it and keeps what was entered. It is the text input
// box with a look of its own, so typing, the input method and Enter work as they do there.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/input_state.h"
#include "core/locks.h"
#include "graphics/graphics_state.h"
#include "script/instruction_table.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/script_state.h"
#include "script/story.h"
#include "script/threads.h"
#include "script/window_messages.h"
#include "text/text_input.h"
#include "text/text_state.h"

namespace nivar::script {
namespace {

constexpr int32_t kBoxWidth = 320, kBoxHeight = 28;
constexpr uint32_t kTextColour = 0xFFFFFF;  // 0x00BBGGRR
constexpr uint32_t kBoxColour = 0x402010;   // a dark blue
constexpr int32_t kFontSize = 16, kFontWeight = 400;
constexpr int32_t kPollMs = 10;

text::TextInputSettings DialogSettings(std::string_view initial) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  const int32_t width = std::min(kBoxWidth, c.screenWidth);
  text::TextInputSettings s;
  s.left = (c.screenWidth - width) / 2;
  s.top = (c.screenHeight - kBoxHeight) / 2;
  s.right = s.left + width;
  s.bottom = s.top + kBoxHeight;
  s.textColour = kTextColour;
  s.backgroundColour = kBoxColour;
  s.brushColour = kBoxColour;
  s.fontSize = kFontSize;
  s.fontWeight = kFontWeight;
  text::SetInitialText(s, initial);
  s.maxLength = static_cast<int32_t>(kCharValueSize - 1);
  return s;
}

// The box takes its settings as it opens; the script's own ones are put back for its next open.
bool OpenDialog(std::string_view initial) {
  text::TextInputSettings& settings = text::Text().textInput.settings;
  text::TextInputSettings kept;
  {
    platform::LockGuard guard(Locks().textInputBox);
    kept = settings;
    settings = DialogSettings(initial);
  }
  const bool opened = SendWindowMessage(kMsgCreateTextInput, 0, 0) != 0;
  {
    platform::LockGuard guard(Locks().textInputBox);
    settings = kept;
  }
  return opened;
}

// Arguments: the initial text and the Char register for the result. The result is what the box
// makes of a text as it closes (two-byte characters only), cut to what a register holds.
Step TextInputDialog(Interp&, const Args& a) {
  if (text::IsTextInputOpen()) {
    ReportError("TextInputDialog指令 : 文字输入框正在使用中");
    return Step::kNext;
  }
  if (!OpenDialog(a.Text(0).value_or(""))) return Step::kNext;
  NoteWaitingForPlayer();
  while (text::IsTextInputOpen()) {
    if (!SleepChecked(kPollMs)) {
      SendWindowMessage(kMsgDestroyTextInput, 0, 0);
      return Step::kEnd;
    }
  }
  char result[text::kTextInputResultSize + 1];
  text::GetTextInputResult(result);
  InsertRegister(a.Raw(1), 0, CutText(result, kCharValueSize - 1));
  return Step::kNext;
}

const InstructionRegistrar kTextDialog{{
    {172, "TextInputDialog", "tv", &TextInputDialog},
}};

}  // namespace
}  // namespace nivar::script
