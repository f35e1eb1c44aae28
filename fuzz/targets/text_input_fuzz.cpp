// The text input box fed what the window hands it: the input is a list of events, each an opcode
// byte and, for the ones that carry text, a length byte and that many bytes of (maybe broken)
// UTF-8. The box is opened with an initial GBK text and byte limit taken from the input, typed
// into, composed into, edited with keys and closed; what it shows and keeps must stay whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "text/text_input.h"

namespace {

using namespace nivar::text;

// Every lead byte of `gbk` has its trail byte; `caret` (when given) sits on a boundary.
bool WholeCharacters(std::string_view gbk, size_t caret = std::string_view::npos) {
  size_t i = 0;
  bool caretSeen = caret == std::string_view::npos || caret == 0;
  while (i < gbk.size()) {
    i += nivar::platform::IsLeadByte(static_cast<unsigned char>(gbk[i])) ? 2 : 1;
    if (i == caret) caretSeen = true;
  }
  return i == gbk.size() && caretSeen;
}

void CheckView(TextInputBox& box, int32_t limit) {
  const TextInputView view = box.View();
  if (!view.open) return;
  if (view.caret > view.text.size()) __builtin_trap();
  if (!WholeCharacters(view.text, view.caret)) __builtin_trap();
  if (!WholeCharacters(view.composition)) __builtin_trap();
  const size_t bound = limit > 0 ? static_cast<size_t>(limit) : kTextInputDefaultLimit;
  if (view.text.size() > bound &&
      view.text.size() > std::string_view(view.settings.initialText).size())
    __builtin_trap();
}

void CheckResult(TextInputBox& box) {
  const std::string result = box.Result();
  if (result.size() > kTextInputResultSize) __builtin_trap();
  // Two-byte characters only.
  for (size_t i = 0; i < result.size(); i += 2) {
    if (!nivar::platform::IsLeadByte(static_cast<unsigned char>(result[i]))) __builtin_trap();
    if (i + 1 >= result.size()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  auto text = [&]() {
    const size_t n = std::min<size_t>(byte(), size - at);
    const std::string_view t(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return t;
  };

  // The conversions on their own.
  const std::string_view first = text();
  const std::string gbk = TypedTextToGbk(first);
  if (!WholeCharacters(gbk)) __builtin_trap();
  const std::string normal = NormaliseTextInput(first);
  if (normal.size() > kTextInputResultSize || !WholeCharacters(normal)) __builtin_trap();

  TextInputBox box;
  int32_t limit = 0;
  while (at < size) {
    switch (byte() % 8) {
      case 0: {
        TextInputSettings settings;
        SetInitialText(settings, text());
        if (!WholeCharacters(settings.initialText)) __builtin_trap();
        settings.maxLength = static_cast<int8_t>(byte());
        if (box.Open(settings)) limit = settings.maxLength;
        break;
      }
      case 1:
      case 2:
        box.Commit(text());
        break;
      case 3:
      case 4:
        box.Compose(text());
        break;
      case 5:
      case 6:
        box.Key(static_cast<TextInputKey>(byte() % 7));
        break;
      default:
        box.Close();
        CheckResult(box);
        break;
    }
    CheckView(box, limit);
  }
  box.Close();
  CheckResult(box);
  return 0;
}
