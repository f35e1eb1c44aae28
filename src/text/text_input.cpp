#include "text/text_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/shared_value.h"
#include "platform/encoding.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr int32_t kPlainWindowMode = 2;
constexpr uint8_t kBackslash = 0x5C;
// Stands for a backslash among two-byte characters.
constexpr uint8_t kBackslashLead = 0x81, kBackslashTrail = 0x8F;
constexpr uint8_t kFullWidthLead = 0xA3;
constexpr uint8_t kIdeographicSpace[2] = {0xA1, 0xA1};
// The two-byte space the engine's other tables use (the message layout counts it as a space too).
constexpr uint8_t kLegacySpace[2] = {0x81, 0x40};

uint8_t Byte(std::string_view text, size_t i) {
  return static_cast<uint8_t>(text[i]);
}

// Bytes of the character at `at`: 2 for a lead byte with its trail byte, 0 for a lead byte
// that the text cuts off, else 1.
size_t CharBytes(std::string_view text, size_t at) {
  if (!platform::IsLeadByte(Byte(text, at))) return 1;
  return at + 1 < text.size() && text[at + 1] != '\0' ? 2 : 0;
}

// The longest prefix of whole characters with at most `limit` bytes, ending at the first NUL.
std::string_view CutToCharacters(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size() && text[end] != '\0') {
    const size_t n = CharBytes(text, end);
    if (n == 0 || end + n > limit) break;
    end += n;
  }
  return text.substr(0, end);
}

// The box's own text holds whole characters only; a stray byte still moves the caret by one.
size_t StepBytes(std::string_view text, size_t at) {
  return std::max<size_t>(CharBytes(text, at), 1);
}

// Where the character before `at` starts.
size_t PreviousBoundary(std::string_view text, size_t at) {
  size_t start = 0;
  while (start < at) {
    const size_t next = start + StepBytes(text, start);
    if (next >= at) break;
    start = next;
  }
  return start;
}

bool IsSpacePair(uint8_t lead, uint8_t trail) {
  return (lead == kIdeographicSpace[0] && trail == kIdeographicSpace[1]) ||
         (lead == kLegacySpace[0] && trail == kLegacySpace[1]);
}

// One UTF-8 sequence's length from its first byte. A malformed sequence converts to '?' and is
// dropped like any character GBK lacks.
size_t Utf8Length(uint8_t first) {
  if (first >= 0xF0) return 4;
  if (first >= 0xE0) return 3;
  if (first >= 0xC0) return 2;
  return 1;
}

}  // namespace

void SetInitialText(TextInputSettings& settings, std::string_view gbk) {
  const std::string_view kept = CutToCharacters(gbk, kTextInputResultSize);
  std::memset(settings.initialText, 0, sizeof settings.initialText);
  std::memcpy(settings.initialText, kept.data(), kept.size());
}

TextInputRect MapTextInputRect(const TextInputSettings& settings, const TextInputDisplay& display) {
  if (display.mode == kPlainWindowMode || display.screenX <= 0) {
    return {settings.left, settings.top, settings.right, settings.bottom};
  }
  const double scale = static_cast<double>(display.clientWidth) / display.screenX;
  // Script coordinates may lie anywhere; the results stay within int32.
  auto fit = [](double v) {
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
  };
  auto x = [&](int32_t v) { return fit(v * scale); };
  auto y = [&](int32_t v) { return fit(static_cast<double>(v) + display.offsetY); };
  return {x(settings.left), y(settings.top), x(settings.right), y(settings.bottom)};
}

int32_t TextInputFontHeight(int32_t points, const TextInputDisplay& display) {
  double scale = 1.0;
  if (display.mode != kPlainWindowMode && display.screenX > 0) {
    scale = static_cast<double>(display.displayWidth) / display.screenX;
  }
  // The device's logical inch comes in whole multiples of 96; below 96 it is one.
  const int32_t inchSteps = display.dpi / 96 > 0 ? display.dpi / 96 : 1;
  const double height =
      std::floor(static_cast<double>(points) * display.dpi * scale / inchSteps / 72.0);
  return static_cast<int32_t>(std::clamp(height, double{INT32_MIN}, double{INT32_MAX}));
}

std::string TypedTextToGbk(std::string_view utf8) {
  std::string gbk;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = std::min(Utf8Length(Byte(utf8, i)), utf8.size() - i);
    const std::string_view one = utf8.substr(i, n);
    i += n;
    // The converter writes '?' for what GBK lacks; only a real question mark stays.
    const std::string converted = platform::Utf8ToGbk(one);
    if (converted == "?" && one != "?") continue;
    gbk += converted;
  }
  return gbk;
}

std::string NormaliseTextInput(std::string_view gbk) {
  const std::string_view read = CutToCharacters(gbk, kTextInputResultSize);
  // Full-width mapping. A backslash becomes 0x81 0x8F before it, as the result's readers expect
  // that pair; mapped first it would turn into the full-width backslash instead.
  std::array<uint8_t, kTextInputMappingSize> mapped{};
  size_t length = 0;
  auto put = [&](uint8_t lead, uint8_t trail) {
    mapped[length++] = lead;
    mapped[length++] = trail;
  };
  for (size_t i = 0; i < read.size();) {
    const uint8_t c = Byte(read, i);
    if (CharBytes(read, i) == 2) {
      put(c, Byte(read, i + 1));
      i += 2;
      continue;
    }
    ++i;
    if (c == kBackslash) {
      put(kBackslashLead, kBackslashTrail);
    } else if (c == ' ') {
      put(kIdeographicSpace[0], kIdeographicSpace[1]);
    } else if (c >= 0x21 && c <= 0x7E) {
      put(kFullWidthLead, static_cast<uint8_t>(c + 0x80));
    }
    // Every other single byte has no two-byte form and is dropped.
  }
  bool onlySpaces = true;
  for (size_t i = 0; i < length; i += 2)
    onlySpaces = onlySpaces && IsSpacePair(mapped[i], mapped[i + 1]);
  if (onlySpaces) return {};
  const size_t kept = std::min(length, kTextInputResultSize) / 2 * 2;
  return std::string(reinterpret_cast<const char*>(mapped.data()), kept);
}

void TextInputBox::SetNotify(Notify notify) {
  platform::LockGuard lock(Locks().textInputBox);
  notify_ = std::move(notify);
}

bool TextInputBox::Open(const TextInputSettings& settings, std::function<void()> release) {
  Notify notify;
  {
    platform::LockGuard lock(Locks().textInputBox);
    if (LoadShared(open_) != 0) return false;
    settings_ = settings;
    const size_t limit =
        static_cast<size_t>(settings.maxLength > 0 ? settings.maxLength : kTextInputDefaultLimit);
    text_ = std::string(CutToCharacters(settings.initialText, limit));
    caret_ = text_.size();
    composition_.clear();
    release_ = std::move(release);
    StoreShared(open_, uint8_t{1});
    notify = notify_;
  }
  if (notify) notify(true);
  NoteWaitingForPlayer();
  return true;
}

void TextInputBox::CloseLocked(bool* closed) {
  *closed = false;
  if (LoadShared(open_) == 0) return;
  const std::string result = NormaliseTextInput(text_);
  std::memset(result_, 0, sizeof result_);
  std::memcpy(result_, result.data(), result.size());
  text_.clear();
  composition_.clear();
  caret_ = 0;
  StoreShared(open_, uint8_t{0});
  if (release_) std::exchange(release_, nullptr)();
  *closed = true;
}

void TextInputBox::Close() {
  bool closed = false;
  Notify notify;
  {
    platform::LockGuard lock(Locks().textInputBox);
    CloseLocked(&closed);
    notify = notify_;
  }
  if (closed && notify) notify(false);
}

bool TextInputBox::IsOpen() {
  return LoadShared(open_) != 0;
}

void TextInputBox::Commit(std::string_view utf8) {
  const std::string gbk = TypedTextToGbk(utf8);
  platform::LockGuard lock(Locks().textInputBox);
  if (LoadShared(open_) == 0) return;
  composition_.clear();
  const size_t limit =
      static_cast<size_t>(settings_.maxLength > 0 ? settings_.maxLength : kTextInputDefaultLimit);
  for (size_t i = 0; i < gbk.size();) {
    const size_t n = CharBytes(gbk, i);
    if (n == 0) break;
    const std::string_view one = std::string_view(gbk).substr(i, n);
    i += n;
    // A one-line box takes no control characters.
    if (n == 1 && (Byte(one, 0) < 0x20 || Byte(one, 0) == 0x7F)) continue;
    if (text_.size() + n > limit) continue;
    text_.insert(caret_, one);
    caret_ += n;
  }
}

void TextInputBox::Compose(std::string_view utf8) {
  const std::string gbk = TypedTextToGbk(utf8);
  platform::LockGuard lock(Locks().textInputBox);
  if (LoadShared(open_) != 0) composition_ = gbk;
}

void TextInputBox::Key(TextInputKey key) {
  bool closed = false;
  Notify notify;
  {
    platform::LockGuard lock(Locks().textInputBox);
    if (LoadShared(open_) == 0 || !composition_.empty()) return;
    switch (key) {
      case TextInputKey::kLeft:
        caret_ = PreviousBoundary(text_, caret_);
        break;
      case TextInputKey::kRight:
        if (caret_ < text_.size()) caret_ += StepBytes(text_, caret_);
        break;
      case TextInputKey::kHome:
        caret_ = 0;
        break;
      case TextInputKey::kEnd:
        caret_ = text_.size();
        break;
      case TextInputKey::kBackspace:
        if (caret_ > 0) {
          const size_t start = PreviousBoundary(text_, caret_);
          text_.erase(start, caret_ - start);
          caret_ = start;
        }
        break;
      case TextInputKey::kDelete:
        if (caret_ < text_.size()) text_.erase(caret_, StepBytes(text_, caret_));
        break;
      case TextInputKey::kEnter:
        CloseLocked(&closed);
        notify = notify_;
        break;
    }
  }
  if (closed && notify) notify(false);
}

std::string TextInputBox::Result() {
  platform::LockGuard lock(Locks().textInputBox);
  return std::string(result_);
}

TextInputView TextInputBox::View() {
  platform::LockGuard lock(Locks().textInputBox);
  TextInputView view;
  view.open = LoadShared(open_) != 0;
  view.settings = settings_;
  view.text = text_;
  view.caret = caret_;
  view.composition = composition_;
  return view;
}

TextInputBox& InputBox() {
  return Text().textInput.box;
}

bool IsTextInputOpen() {
  return InputBox().IsOpen();
}

void GetTextInputResult(char* buffer) {
  platform::LockGuard lock(Locks().textInputBox);
  const std::string result = InputBox().Result();
  std::memcpy(buffer, result.c_str(), result.size() + 1);
}

}  // namespace nivar::text
