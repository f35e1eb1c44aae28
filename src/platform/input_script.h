// Scripted input for automated runs: a text file of events at given times.
//
//   # comment
//   <ms> move <x> <y>
//   <ms> down left|middle|right [<x> <y>]     (moves first when a position is given)
//   <ms> up left|middle|right
//   <ms> click left|middle|right <x> <y>      (down, then up 50 ms later)
//   <ms> wheel up|down [<steps>]
//   <ms> keydown <key> | keyup <key> | key <key>   (key: down, then up 50 ms later)
//   <ms> alt+return                          (the window switch)
//   <ms> focus in|out
//   <ms> close [cancel]                      (the user closes the window; with cancel, the
//                                             question that follows is answered no, headless)
//   <ms> text "<characters>"                 (typed text, committed, as an input method gives it)
//   <ms> compose "<characters>"              (the input method's composition so far; "" ends it)
//   <ms> ui <words...>                       (a command for the open tool window, UTF-8)
//
//   wait                                     (hold what follows until the game waits anew)
//
// Times are milliseconds since the engine started, in any order. After a "wait" line they count
// from the moment the game next begins waiting for the player (the name box, a click wait, a
// choice, a screen) after the last press, key or move before the line was handed out (releases
// do not count). Key names: return, escape, space, left, right, up, down, f1..f12, lctrl, rctrl,
// a..z, 0..9, ... Quoted text is UTF-8; inside it \" stands for a quote and \\ for a backslash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace nivar::platform {

struct TimedEvent {
  uint32_t atMs;
  DisplayEvent event;
  uint32_t segment = 0;  // counts the "wait" lines before the event
};

// Parses the text; on a bad line returns false with "line N: ..." in `error`.
bool ParseInputScript(const std::string& text, std::vector<TimedEvent>* events, std::string* error);

// Presses the game has not taken yet. A release wipes out a press still pending, so a scripted
// release waits for the game to take its press (at most kReleaseHoldMs): a busy machine may hand
// out a press and its release before the game looks.
struct PendingPresses {
  bool left = false, right = false;
};
inline constexpr uint32_t kReleaseHoldMs = 1000;

// Hands out the scripted events whose time has come, in time order. `playerWaits` is how many
// times the game has begun waiting for the player so far.
class InputScript {
 public:
  explicit InputScript(std::vector<TimedEvent> events);
  // The next due event at `elapsedMs`, if any.
  bool Next(uint32_t elapsedMs, uint32_t playerWaits, PendingPresses pending, DisplayEvent* event);
  // Milliseconds until the next event (0xFFFFFFFF when none are left); while a "wait" holds the
  // events, a short poll interval.
  uint32_t MsUntilNext(uint32_t elapsedMs) const;

 private:
  std::vector<TimedEvent> events_;
  size_t next_ = 0;
  uint32_t segment_ = 0, segmentStart_ = 0;
  uint32_t waitsAtLastEvent_ = 0;
  uint32_t pressedAt_ = 0;  // when the last press was handed out
  bool holding_ = false;    // a due release waits for the game to take its press
};

}  // namespace nivar::platform
