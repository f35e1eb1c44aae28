// The text input box: a one-line box over the game screen in which the player types a name. It
// lives on the main thread, which opens it, feeds it typed text and editing keys and draws it;
// script threads read its open flag and, once it has closed, its result. Text is GBK throughout;
// typed text arrives as UTF-8 and is converted on the way in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/plane.h"
#include "text/font.h"

namespace nivar::text {

// The result holds at most this many bytes before its NUL.
inline constexpr size_t kTextInputResultSize = 255;
// Full-width mapping at most doubles the text.
inline constexpr size_t kTextInputMappingSize = 2 * kTextInputResultSize + 1;
// A box opened with no positive limit still keeps the text to this many bytes.
inline constexpr int32_t kTextInputDefaultLimit = 32767;

// What the set-up instruction writes; plain data.
struct TextInputSettings {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // game-screen coordinates
  // 0x00BBGGRR: text, background, and the brush that paints the rest of the box.
  uint32_t textColour = 0, backgroundColour = 0, brushColour = 0;
  int32_t fontSize = 0;  // points
  int32_t fontWeight = 0;
  char initialText[kTextInputResultSize + 1] = {};  // GBK, NUL-terminated
  int32_t maxLength = 0;                            // bytes, as an ANSI control counts them
};

// Stores the initial text, cut to the field on a character boundary.
void SetInitialText(TextInputSettings& settings, std::string_view gbk);

// Where the box lands and how tall its font is depend on how the window shows the game.
struct TextInputDisplay {
  int32_t mode = 2;  // the window's display mode; 2 is the plain window
  int32_t screenX = 640;
  int32_t clientWidth = 640;   // the whole client area
  int32_t displayWidth = 640;  // the part of it the game picture fills
  int32_t offsetY = 0;
  int32_t dpi = 96;  // the screen's vertical pixels per inch
};

struct TextInputRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The settings' rectangle in window coordinates: as it is in the plain window; otherwise x
// scaled by the client width over the game width and y moved down by the display offset.
TextInputRect MapTextInputRect(const TextInputSettings& settings, const TextInputDisplay& display);
// The font's cell height in pixels for a size in points, scaled with the display outside the
// plain window.
int32_t TextInputFontHeight(int32_t points, const TextInputDisplay& display);

// UTF-8 to GBK; characters GBK cannot hold are left out.
std::string TypedTextToGbk(std::string_view utf8);

// What the box makes of its text on close: full-width forms, two-byte characters only, at most
// kTextInputResultSize bytes, and nothing at all for a text of spaces.
std::string NormaliseTextInput(std::string_view gbk);

enum class TextInputKey : uint8_t { kLeft, kRight, kHome, kEnd, kBackspace, kDelete, kEnter };

// What a drawing of the box needs, copied in one piece.
struct TextInputView {
  bool open = false;
  TextInputSettings settings;
  std::string text;         // committed, GBK
  size_t caret = 0;         // a byte offset into text, on a character boundary
  std::string composition;  // the input method's text, GBK, shown at the caret
};

class TextInputBox {
 public:
  // Called on the box's thread after it opened (true) or closed (false), outside its lock.
  using Notify = std::function<void(bool open)>;

  void SetNotify(Notify notify);

  // Opens with the settings' initial text, the caret after it. False, changing nothing, while
  // the box is already open. `release` runs under the box's lock when it closes: what the box
  // was drawn with goes with it.
  bool Open(const TextInputSettings& settings, std::function<void()> release = {});
  // Keeps the normalised text as the result; does nothing while closed.
  void Close();

  bool IsOpen();
  // Inserts typed characters at the caret, each only while it fits the byte limit; ends any
  // composition.
  void Commit(std::string_view utf8);
  // The input method's composition so far; empty ends it.
  void Compose(std::string_view utf8);
  // Enter closes the box. Keys do nothing while a composition is under way: the input method
  // owns them then.
  void Key(TextInputKey key);

  // The result of the last close, copied under the lock.
  std::string Result();
  TextInputView View();

 private:
  void CloseLocked(bool* closed);

  Notify notify_;
  std::function<void()> release_;
  uint8_t open_ = 0;
  TextInputSettings settings_;
  std::string text_;
  size_t caret_ = 0;
  std::string composition_;
  char result_[kTextInputResultSize + 1] = {};
};

// The engine's box and what it is drawn with (Text().textInput).
struct TextInputState {
  TextInputSettings settings;  // the set-up instruction's, for the next open
  TextInputBox box;
  // Made when the box opens and released when it closes, under the box's lock.
  FontRecord font{};
  graphics::Plane picture;
  TextInputRect area;  // window coordinates
};

TextInputBox& InputBox();
bool IsTextInputOpen();
// Copies the result with its NUL into `buffer`, which holds kTextInputResultSize + 1 bytes.
void GetTextInputResult(char* buffer);

}  // namespace nivar::text
