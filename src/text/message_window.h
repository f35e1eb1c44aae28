// The message window: its state, the story line's drawing into the message text plane, and the
// composer's drawing of the windows.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"
#include "text/message_drawing.h"
#include "text/message_layout.h"

namespace nivar::text {

inline constexpr int32_t kMessageTickMs = 16;

struct MessageWindowState {     // per game, plain data (saved with the game state)
  uint8_t windowShown = 0;      // 1 draws the window and its text; 0 and 2 hide it
  int32_t messageRect[4] = {};  // left, top, right, bottom (screen)
  int32_t textRect[4] = {};     // where the message text is laid out
  int32_t windowAlpha = 255;
  uint8_t nameShown[2] = {};  // [0] the name mode allows it, [1] the current line has a name
  int32_t nameRect[4] = {};
  int32_t nameTextRect[4] = {};
  int32_t nameSource[2] = {};  // where the name frame starts in WndPlane 3
  int32_t nameCentred = 0;
  int32_t layoutWords[12] = {};      // instruction 111 as given
  int32_t nameLayoutWords[16] = {};  // instruction 112 as given
  int32_t messageFont = 0, nameFont = 0;
};

// Instruction 111's words: 0..3 the window rectangle (left, top, right, bottom on the screen),
// where WndPlane 0's frame is drawn from its top-left corner and the text plane shows through;
// 4..7 the text rectangle the message is laid out in (screen; right is the line's x limit,
// bottom the last line's); 8 the message font number; 9..11 are kept and unused.
// Instruction 112's words: 0..3 the name window's rectangle; 4..7 the name text's rectangle;
// 8, 9 where the name frame starts in WndPlane 3; 10 the name font number; 11..15 kept and
// unused. Rectangles are clipped to the window; an inverted one becomes empty.
// These and SetWindowModes change what the composer draws: the caller holds the frame semaphore.
void SetMessageLayout(const int32_t (&words)[12]);
void SetNameLayout(const int32_t (&words)[16]);
// GraMsgWindowFlg after the script checked the ranges: name mode 0..2 (1 lets the name window
// show; any non-zero mode centres the name), message mode 0..2 (1 shows the window), value =
// the window alpha.
void SetWindowModes(int32_t nameMode, int32_t messageMode, int32_t value);

// The text statement's drawing: clears the name area and draws `name` (GBK, already formatted)
// at once when `nameOn`, else hides the name window; then shows `text` progressively in the
// message window with ShowMessage (tick kMessageTickMs, the colours and delay given, instant
// when `instant`). 1 when shown completely, 0 when `quit` said so.
struct LineStyle {
  uint32_t textRgb = 0xFFFFFF, outlineRgb = 0;
  int32_t charDelay = 50;
  bool instant = false;
};
int ShowLine(std::string_view name, bool nameOn, std::string_view text, const LineStyle& style,
             const QuitCheck& quit);
// Shows a message progressively into the message text plane, holding the frame semaphore for
// each tick's clearing and drawing. tickMs <= 0 shows it at once.
int ShowMessage(std::string_view text, const LayoutRequest& layout, int32_t tickMs, bool instant,
                bool clearFirst, const QuitCheck& quit);
// Sets the message text plane's mask to 0 inside the rectangle (clipped); colours stay.
void ClearTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The composer's step 14, through Graphics().hooks.drawMessageWindow.
void DrawMessageWindow(graphics::Plane& target);
// True when a game position lies in the name window while it is shown (voice replay clicks).
bool InNameWindow(int32_t x, int32_t y);

// Text start-up: hands DrawMessageWindow and the shown state to the composer.
void StartMessageWindow();

}  // namespace nivar::text
