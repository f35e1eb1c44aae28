// The text subsystem's share of the engine state, reached through Text(). The per-game parts
// are plain data so they can be placed in the game-state block.
#pragma once

#include <cstdint>

#include "text/font.h"
#include "text/message_window.h"
#include "text/text_input.h"

namespace nivar::text {

inline constexpr int kCharWaitCount = 6;

struct TextState {
  // The font table: font number n at index n + 3; maxFont + 3 entries are in use.
  FontRecord fonts[kFontTableCapacity];
  int32_t maxFont = 20;
  // "CHARWAIT-0" .. "CHARWAIT-5": per-character wait factors of message layout.
  int32_t charWait[kCharWaitCount] = {7, 7, 3, 5, 3, 3};
  MessageWindowState message;
  TextInputState textInput;
};

TextState& Text();

}  // namespace nivar::text
