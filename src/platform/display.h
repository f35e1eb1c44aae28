// The game window: a persistent window image that any thread may fill, shown by the main thread,
// and the events of the window. Backends: SDL (a real window) and headless (memory, PNG dumps,
// scripted input).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nivar::platform {

enum class MouseButton : uint8_t { kLeft, kMiddle, kRight };

struct DisplayEvent {
  enum class Kind : uint8_t {
    kCloseRequested,  // the user asked the window to close
    kKeyDown,         // key: DirectInput code; repeat: auto-repeat
    kKeyUp,
    kMouseDown,  // button, x/y in client coordinates
    kMouseUp,
    kMouseMove,
    kWheel,  // wheel: +1 forward, -1 backward per step
    kFocusGained,
    kFocusLost,
    kExposed,  // the window needs its picture again
    kWake,     // a frame or a main-thread call is waiting
  };
  Kind kind = Kind::kWake;
  int key = 0;
  bool repeat = false;
  bool alt = false;
  MouseButton button = MouseButton::kLeft;
  int x = 0, y = 0;
  int wheel = 0;
};

struct DisplayConfig {
  std::string title;  // UTF-8
  int width = 640;    // client area, the game screen
  int height = 480;
  std::string dumpFolder;  // non-empty: every changed frame shown is also written there as PNG
};

struct DesktopInfo {
  int width = 0, height = 0, bitsPerPixel = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // Main thread. False after the backend reported why.
  virtual bool Open(const DisplayConfig& config, std::string* error) = 0;
  virtual void Close() = 0;
  virtual DesktopInfo Desktop() = 0;

  // Main thread: waits up to timeoutMs for the next event; false when none came.
  virtual bool WaitEvent(DisplayEvent* event, uint32_t timeoutMs) = 0;
  // Any thread: makes a pending WaitEvent return with kWake.
  virtual void Wake() = 0;

  // Any thread: copies a bottom-up 24-bit BGR picture into the window image and asks the main
  // thread to show it.
  virtual void SubmitFrame(const uint8_t* bottomUpBgr, int width, int height, int stride) = 0;
  // Main thread: shows the window image when a new one was submitted (or `force`).
  virtual void ShowFrame(bool force) = 0;

  // Cursor, in client coordinates. Main thread for the setters.
  virtual void GetCursor(int* x, int* y) = 0;
  virtual void WarpCursor(int x, int y) = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual void SetTitle(const std::string& utf8) = 0;

  // Main thread: a copy of the window image, top-down BGR rows (tests and screenshots).
  virtual std::vector<uint8_t> WindowImage(int* width, int* height) = 0;
};

std::unique_ptr<Display> MakeSdlDisplay();
// The window image lives in memory; the cursor is where the last warp or injected move put it.
std::unique_ptr<Display> MakeHeadlessDisplay();

// True when a real window can be opened (a display server is named in the environment).
bool DisplayAvailable();

}  // namespace nivar::platform
