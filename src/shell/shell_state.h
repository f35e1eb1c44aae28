// The shell's part of the engine state: window and screen sizes, the start-up paths, the run and
// active flags, and the keyboard snapshot.
#pragma once

#include <cstdint>
#include <string>

#include "core/shared_value.h"
#include "platform/display.h"

namespace nivar {

struct StartPaths {
  std::string base;     // ends in '\'
  std::string script;   // base + "HD_ScriptFolderName"
  std::string picture;  // base + "HD_CGFolderName"
  std::string sound;    // base + "HD_WaveFolderName"
};

struct ShellState {
  // "ScreenXsize"/"ScreenYsize": the client area and the size every presentation works in.
  int32_t screenX = 640, screenY = 480;
  // Plane sizes and counts.
  int32_t windowX = 640, windowY = 480, lastWindowX = 1024, lastWindowY = 1024;
  int32_t maxPlane = 40, maxFlipPlane = 2;

  StartPaths paths;
  std::string windowTitle;   // GBK, as the INI gives it
  std::string pictureClass;  // "CGClassName": the picture pack's base name

  // 1 while the input thread is to run; the input thread sets it back to 1 as its last act.
  uint8_t runFlag = 0;
  // 1 while frames may be presented when the window asks for its picture.
  int32_t activeFlag = 0;

  // The keys as the main thread last saw them, and whether the window has the keyboard.
  uint8_t liveKeys[256] = {};
  uint8_t keyboardFocus = 0;

  // Set for each movie frame received, cleared by every tick.
  uint8_t movieTick = 0;

  // The user's frame-rate and keyboard-cursor settings (kept in the global save).
  int32_t frameRateMode = 0;
  int32_t keyboardCursorMode = 0;
  uint8_t configWindowOpen = 0;

  platform::Display* display = nullptr;
  bool headless = false;   // the display draws no windows of ours
  std::string dumpFolder;  // where the display writes frames; empty: nowhere
  // Set when the window was destroyed: the main loop then runs the shutdown.
  uint8_t quitPosted = 0;
};

ShellState& Shell();

}  // namespace nivar
