// The configuration window, the performance set-up and the debugging window as windows: opened
// on the main thread, drawn by the platform's tool windows where there is a screen, driven by
// scripted commands everywhere, waited for by the script threads that opened them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display.h"

namespace nivar::config {

// What the shell lends the windows; set once at start-up.
struct WindowHost {
  platform::Display* display = nullptr;
  bool drawWindows = false;  // false: headless, the models run without windows
  std::string fontPath;      // a font with Chinese and Japanese (UTF-8 path)
  int fontIndex = 0;
  float scale = 1.0f;                      // the display's pixels per 1/96 inch
  std::function<void(int*, int*)> centre;  // the game window's centre on the desktop
  std::function<intptr_t(uint32_t)> send;  // a message to the main window, from any thread
  std::function<bool()> canSwitchDisplay;  // the display mode allows the full-screen switch
  std::function<bool()> isFullScreen;
  std::function<void()> toggleFullScreen;
  std::function<void()> applyCursorKind;
  std::function<bool()> internetAvailable;
  std::function<void(const std::string& url)> openUrl;
  // The F6 box's desktop size.
  std::function<void(int*, int*)> desktopSize;
};
void SetWindowHost(WindowHost host);

// Main thread (message 1031): opens the configuration window; one already open is brought to
// the front and nothing else changes. False when the window could not be made.
bool OpenConfigWindow();
// Any thread.
bool ConfigWindowOpen();
// Script threads (screen code 5, the instruction): message 1031, then waiting while the window
// is open; a quit ends the wait.
void WaitConfigWindow();

// Script threads (instruction 141): the set-up's question and dialogs on the main thread, waited
// for until they close.
void RunPerformanceSetup();
// Main thread (message 1034 carries the request from a script thread).
bool OpenPerformanceSetup();

// Main thread (F2 in debug mode 2).
void OpenDebugWindow();
// While the debugging window is open the game window takes no input: it is modal to it.
bool DebugWindowOpen();

// The platform's ids of the windows drawing them (0: none drawn), for screenshots.
int ConfigToolWindowId();
int DebugToolWindowId();

// Main thread: a scripted "ui" command for the open window (UTF-8 words). "" once done, else
// why it was refused.
std::string RunToolCommand(const std::string& command);

}  // namespace nivar::config
