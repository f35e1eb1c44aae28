// The game window: a persistent window image that any thread may fill, shown by the main thread,
// and the events of the window. Backends: SDL (a real window) and headless (memory, PNG dumps,
// scripted input).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cursor_file.h"

namespace nivar::platform {

enum class MouseButton : uint8_t { kLeft, kMiddle, kRight };

struct DisplayEvent {
  enum class Kind : uint8_t {
    kCloseRequested,  // the user asked the window to close; text "cancel" (input files only):
                      // the question that follows is declined
    kKeyDown,         // key: DirectInput code; repeat: auto-repeat
    kKeyUp,
    kMouseDown,  // button, x/y in client coordinates
    kMouseUp,
    kMouseMove,
    kWheel,  // wheel: +1 forward, -1 backward per step
    kFocusGained,
    kFocusLost,
    kExposed,      // the window needs its picture again
    kWake,         // a frame or a main-thread call is waiting
    kTextInput,    // text: characters the user typed, committed (UTF-8)
    kTextEditing,  // text: the input method's composition so far (UTF-8); empty ends it
    kToolCommand,  // text: a scripted command for the open tool window (input files only)
  };
  Kind kind = Kind::kWake;
  int key = 0;
  bool repeat = false;
  bool alt = false;
  MouseButton button = MouseButton::kLeft;
  int x = 0, y = 0;
  int wheel = 0;
  std::string text;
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

struct ScreenMode {
  int width = 0, height = 0, bitsPerPixel = 0, refreshRate = 0;
};

// Border sizes a bordered window adds around its client area.
struct FrameBorders {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What the backend last made of the window; the headless backend only records it.
struct WindowShape {
  bool open = false;                      // between Open and Close
  int clientWidth = 0, clientHeight = 0;  // the window image
  int x = 0, y = 0;                       // the window's position on the desktop
  bool bordered = true;
  bool fullScreen = false;
  bool cursorVisible = true;
  bool mouseCaptured = false;
  bool textInput = false;
  int textInputX = 0, textInputY = 0, textInputWidth = 0, textInputHeight = 0;
  int raised = 0;    // times brought to the front
  int restored = 0;  // times asked back from the task bar
  int iconWidth = 0, iconHeight = 0;
  int cursor = 0;         // the cursor in use; 0 is the system arrow
  std::string clipboard;  // UTF-8
};

// Where a picture of size (w, h) lands when scaled into (outW, outH) keeping its proportions:
// centred, bars on two sides.
struct FitRect {
  int x = 0, y = 0, width = 0, height = 0;
};
inline FitRect FitInside(int w, int h, int outW, int outH) {
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return {0, 0, outW, outH};
  FitRect r;
  if (int64_t{outW} * h <= int64_t{outH} * w) {
    r.width = outW;
    r.height = static_cast<int>(int64_t{outW} * h / w);
  } else {
    r.height = outH;
    r.width = static_cast<int>(int64_t{outH} * w / h);
  }
  r.x = (outW - r.width) / 2;
  r.y = (outH - r.height) / 2;
  return r;
}

// A window of its own beside the game's (the configuration and debugging windows), drawn with
// Dear ImGui. `draw` makes one frame between the toolkit's new-frame and render calls and
// returns false once the window should go; `closeBox` runs when the user closes it by its frame.
struct ToolWindowRequest {
  std::string title;  // UTF-8
  int width = 0, height = 0;
  int centreX = 0, centreY = 0;  // desktop position of its centre
  std::string fontPath;          // a font with Chinese and Japanese; empty: the toolkit's own
  int fontIndex = 0;             // in a collection
  float fontPixels = 13.0f;
  std::vector<std::string> texts;  // UTF-8 captions whose glyphs the font atlas must hold
  std::function<bool()> draw;
  std::function<void()> closeBox;
};

// The headless backend's machine.
struct HeadlessSetup {
  DesktopInfo desktop{1920, 1080, 32};
  std::vector<ScreenMode> modes{{640, 480, 32, 60},  {800, 600, 32, 60},   {1024, 768, 32, 60},
                                {1280, 720, 32, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60}};
  FrameBorders borders{3, 26, 3, 3};
  bool fullScreenFails = false;
};

class Display {
 public:
  virtual ~Display() = default;

  // Main thread. False after the backend reported why. Close takes the window off the screen at
  // once; frames submitted after it are kept but never shown. Closing twice does nothing.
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

  // The screen modes the display offers, and the frame a bordered window gets.
  virtual std::vector<ScreenMode> ScreenModes() = 0;
  virtual FrameBorders Borders() = 0;

  // Main thread. A new client size gives a black window image of that size; in full screen the
  // window image is scaled to the desktop, keeping its proportions, and pointer positions are
  // given in window-image pixels throughout.
  virtual void SetBordered(bool bordered) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual bool SetFullScreen(bool on, std::string* error) = 0;
  virtual void CaptureMouse(bool on) = 0;
  virtual void SetTextInput(bool on) = 0;
  // Where the text being typed is shown, in client coordinates, so the input method places its
  // candidate list beside it.
  virtual void SetTextInputRect(int x, int y, int width, int height) = 0;
  virtual void Raise() = 0;
  // Brings a minimised window back.
  virtual void Restore() = 0;
  // The window's icon: top-down RGBA rows.
  virtual void SetIcon(const std::vector<uint8_t>& rgba, int width, int height) = 0;
  virtual bool SetClipboardText(const std::string& utf8, std::string* error) = 0;

  // Main thread. Makes a cursor of the image (animated ones switch frames by themselves); its
  // id is above 0, 0 when it cannot be made. SetCursor(0) is the system arrow.
  virtual int CreateCursor(const CursorImage& image) = 0;
  virtual void SetCursor(int id) = 0;

  virtual WindowShape Shape() = 0;

  // Pixels per 1/96 inch of the screen the window is on; 1 where it cannot be told.
  virtual float DisplayScale() = 0;
  // Main thread. An id above 0, or 0 with *error (the headless backend makes none). Its events
  // go to it and never reach WaitEvent's caller.
  virtual int OpenToolWindow(const ToolWindowRequest& request, std::string* error) = 0;
  virtual void CloseToolWindow(int id) = 0;
  // Main thread, once a pass of the loop: a frame of every open tool window; one whose draw
  // returned false is closed.
  virtual void DrawToolWindows() = 0;
  // Main thread: what the screen shows of a tool window now, top-down BGR rows (tests).
  virtual std::vector<uint8_t> ToolWindowImage(int id, int* width, int* height) = 0;

  // Main thread: a copy of the window image, top-down BGR rows (tests and screenshots).
  virtual std::vector<uint8_t> WindowImage(int* width, int* height) = 0;
  // Main thread: what the screen shows of the window now, top-down BGR rows; in full screen the
  // scaled picture with its bars.
  virtual std::vector<uint8_t> Screenshot(int* width, int* height) = 0;
};

std::unique_ptr<Display> MakeSdlDisplay();
// The window image lives in memory; the cursor is where the last warp or injected move put it.
std::unique_ptr<Display> MakeHeadlessDisplay(HeadlessSetup setup = {});

// True when a real window can be opened (a display server is named in the environment).
bool DisplayAvailable();

}  // namespace nivar::platform
