#include "shell/main_window.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "core/config.h"
#include "core/report.h"
#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"
#include "platform/encoding.h"
#include "platform/frame_image.h"
#include "platform/main_calls.h"
#include "script/script_system.h"
#include "shell/cursors.h"
#include "shell/display_modes.h"
#include "shell/program_icon.h"
#include "shell/shell_state.h"
#include "text/text_input.h"
#include "text/text_input_view.h"

namespace nivar {

// Frames on their way to the window. While the text input box is open it is drawn over a copy
// of each, and the frame without it is kept, so the box can be drawn anew when it changes and
// taken away when it closes without composing a frame.
class TextInputOverlay {
 public:
  explicit TextInputOverlay(platform::Display* display) : display_(display) {}

  // Any thread.
  void Submit(const uint8_t* bottomUpBgr, int width, int height, int stride) {
    std::lock_guard lock(mutex_);
    if (!text::IsTextInputOpen()) {
      clean_.clear();
      display_->SubmitFrame(bottomUpBgr, width, height, stride);
      return;
    }
    width_ = width;
    height_ = height;
    const size_t row = size_t(width) * 3;
    clean_.resize(row * size_t(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(clean_.data() + row * size_t(y), bottomUpBgr + ptrdiff_t{stride} * y, row);
    ShowLocked();
  }

  // Main thread.
  void Redraw() {
    std::lock_guard lock(mutex_);
    const bool open = text::IsTextInputOpen();
    if (clean_.empty()) {
      if (!open) return;
      // Nothing was presented since the box opened: the window still shows a clean frame.
      std::vector<uint8_t> topDown = display_->WindowImage(&width_, &height_);
      const size_t row = size_t(width_) * 3;
      clean_.resize(topDown.size());
      for (int y = 0; y < height_; ++y)
        std::memcpy(clean_.data() + row * size_t(height_ - 1 - y), topDown.data() + row * size_t(y),
                    row);
    }
    if (open) {
      ShowLocked();
    } else {
      display_->SubmitFrame(clean_.data(), width_, height_, width_ * 3);
      clean_.clear();
    }
  }

 private:
  void ShowLocked() {
    drawn_ = clean_;
    text::DrawTextInput(drawn_.data(), width_, height_, width_ * 3);
    display_->SubmitFrame(drawn_.data(), width_, height_, width_ * 3);
  }

  platform::Display* display_;
  std::mutex mutex_;
  std::vector<uint8_t> clean_;  // bottom-up rows; empty while the box is closed
  std::vector<uint8_t> drawn_;
  int width_ = 0, height_ = 0;
};

namespace {

// Sizes outside this range would divide by zero in the display geometry or ask for planes no
// machine can hold.
constexpr int32_t kMinScreenSide = 16;
constexpr int32_t kMaxScreenSide = 8192;
constexpr int32_t kMaxPlanes = 1000;

bool SideOk(int32_t v) {
  return v >= kMinScreenSide && v <= kMaxScreenSide;
}

void ReadScreenSettings(ShellState& s) {
  s.screenX = ReadConfigInt("WindowState", "ScreenXsize", 640);
  s.screenY = ReadConfigInt("WindowState", "ScreenYsize", 480);
  s.windowX = ReadConfigInt("WindowState", "WindowXsize", 640);
  s.windowY = ReadConfigInt("WindowState", "WindowYsize", 480);
  s.lastWindowX = ReadConfigInt("WindowState", "LastWindowXsize", 1024);
  s.lastWindowY = ReadConfigInt("WindowState", "LastWindowYsize", 1024);
  s.maxPlane = ReadConfigInt("WindowState", "MaxPlane", 40);
  s.maxFlipPlane = ReadConfigInt("WindowState", "MaxFlipPlane", 2);
}

bool SettingsOk(const ShellState& s) {
  return SideOk(s.screenX) && SideOk(s.screenY) && SideOk(s.windowX) && SideOk(s.windowY) &&
         SideOk(s.lastWindowX) && SideOk(s.lastWindowY) && s.maxPlane >= 1 &&
         s.maxPlane <= kMaxPlanes && s.maxFlipPlane >= 0 && s.maxFlipPlane <= kMaxPlanes;
}

// The planes, the window image that frames go to, and the picture pack.
bool CreateFrameSurfaces() {
  ShellState& s = Shell();
  if (!graphics::CreatePlanes(graphics::ReadPlaneConfig())) return false;
  auto overlay = std::make_shared<TextInputOverlay>(s.display);
  Window().textInputOverlay = overlay;
  graphics::SetFrameSink([overlay](const uint8_t* pixels, int width, int height, int stride) {
    overlay->Submit(pixels, width, height, stride);
  });
  archive::PackArchive& pack = archive::Archive().picturePack;
  archive::OpenPack(pack, s.paths.picture + s.pictureClass + ".idx",
                    s.paths.picture + s.pictureClass + ".pak");
  if (pack.dataFile < 0) {
    ReportError("无法读取ＣＧ封包文件");
    return false;
  }
  return true;
}

// The input state asks the window where the pointer is and moves it there; the system cursor
// belongs to the window, which only the main thread may move.
void ConnectInputPorts() {
  InputPort& port = InputPorts();
  port.cursorInGame = [] {
    GamePoint client;
    if (Shell().display) Shell().display->GetCursor(&client.x, &client.y);
    return ClientToGame(client);
  };
  port.placeCursor = [](GamePoint game) {
    platform::MainCalls().Call([game] {
      const GamePoint client = GameToClient(game);
      if (Shell().display) Shell().display->WarpCursor(client.x, client.y);
      return intptr_t{0};
    });
  };
  port.shuttingDown = [] {
    const WindowHooks& hooks = Window().hooks;
    if (hooks.quitRequested) return hooks.quitRequested();
    return LoadShared(Shell().quitPosted) != 0;
  };
}

void ShowProgramIcon(platform::Display& display) {
  const std::span<const uint8_t> png = ProgramIconPng();
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (platform::DecodePngRgba(png.data(), png.size(), &rgba, &width, &height)) {
    display.SetIcon(rgba, width, height);
  }
}

}  // namespace

WindowState& Window() {
  static WindowState state;
  return state;
}

bool CreateMainWindow() {
  ShellState& s = Shell();
  WindowState& w = Window();
  ReadScreenSettings(s);
  if (!SettingsOk(s)) {
    ReportError("NIVAR.INI 的画面尺寸或平面数量无效");
    return false;
  }
  // "EnableDebugMode2" turns the debugging keys on when it holds the build's access code.
  w.debugMode2 =
      ReadConfigInt("WindowState", "EnableDebugMode2", 0) == script::DebugWindowAccessCode();
  platform::DesktopInfo desktop = s.display->Desktop();
  if (desktop.bitsPerPixel != 0 && desktop.bitsPerPixel < 16) {
    ReportError("请将屏幕颜色设为65535色(16Bit High Color)以上");
    return false;
  }
  if (desktop.width != 0 && (desktop.width < s.screenX || desktop.height < s.screenY)) {
    char text[128];
    std::snprintf(text, sizeof text, "请将图像分辨率设为 %d x %d 以上", s.screenX, s.screenY);
    ReportError(text);
    return false;
  }
  platform::DisplayConfig config;
  config.title = platform::GbkToUtf8(s.windowTitle);
  config.width = s.screenX;
  config.height = s.screenY;
  config.dumpFolder = s.dumpFolder;
  std::string error;
  if (!s.display->Open(config, &error)) {
    ReportError("无法创建游戏窗口: " + error);
    return false;
  }
  // Cursors are made on the open display; the class cursor starts as the arrow.
  LoadCursors();
  s.display->SetCursor(0);
  // The input method stays off for the game window but for the text input box, which tells the
  // window when it opens and closes; the wheel starts still.
  s.display->SetTextInput(false);
  text::InputBox().SetNotify([](bool open) {
    HandleWindowMessage(kMsgInputMethod, open ? 1 : 0, 0);
    RedrawTextInput();
  });
  StoreShared(Input().wheelCount, int32_t{0});
  StoreShared(Input().wheelDirection, int32_t{kWheelNone});
  ConnectInputPorts();

  SetDisplayMode(kModeWindowed);
  w.modes.previousMode = kModeWindowed;
  w.modes.requestedMode = kRequestNone;
  InitDisplayGeometry();
  // The game screen plus the frame, centred on the desktop.
  s.display->SetBordered(true);
  CentreWindow();
  if (!CreateFrameSurfaces()) return false;

  ShowProgramIcon(*s.display);
  s.display->ShowCursor(true);
  s.display->Raise();
  // Created windows come to the front, with the keyboard.
  StoreShared(s.keyboardFocus, uint8_t{1});
  return true;
}

void RedrawTextInput() {
  if (Window().textInputOverlay) Window().textInputOverlay->Redraw();
}

void DestroyMainWindow() {
  SetDisplayMode(kModeDestroying);
  StoreShared(Shell().activeFlag, int32_t{0});
}

}  // namespace nivar
