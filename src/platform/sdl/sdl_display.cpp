// The real window on SDL2. Video calls happen on the main thread only; other threads reach it
// through SubmitFrame (a copy and a wake-up event) and Wake. Full screen is the desktop's own
// mode with the window image scaled into it, so positions are mapped between window points and
// image pixels here and nowhere else.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/frame_image.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_tool_window.h"

namespace nivar::platform {
namespace {

// An animated cursor: sequence lists indices into frames, and stepMs gives each step's length in
// the same order.
struct SdlCursor {
  std::vector<SDL_Cursor*> frames;  // one per frame of the file, made once
  std::vector<uint32_t> sequence;
  std::vector<uint32_t> stepMs;
};

// Copies row by row because the surface's pitch may exceed width*4. Returns null when SDL cannot
// make the surface or the cursor; the surface is freed once the cursor exists.
SDL_Cursor* MakeFrameCursor(const CursorFrame& frame) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + ptrdiff_t{y} * surface->pitch,
                frame.rgba.data() + size_t(y) * size_t(frame.width) * 4, size_t(frame.width) * 4);
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, frame.hotX, frame.hotY);
  SDL_FreeSurface(surface);
  return cursor;
}

// Owns the window, the renderer and one streaming BGR texture sized to the window image. image_
// takes frames from any thread, and shown_ is the main thread's copy last drawn. shape_ mirrors
// what was asked of the window, guarded by shapeMutex_, so Shape can be read from other threads.
class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override { Close(); }

  bool Open(const DisplayConfig& config, std::string* error) override {
    // Compositions longer than an ordinary event holds arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = SDL_GetError();
      return false;
    }
    // Set as soon as the subsystem is up, so Close quits it even when a later step fails.
    videoUp_ = true;
    // A private event type: Wake posts it and Translate turns it into kWake.
    wakeEvent_ = SDL_RegisterEvents(1);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, SDL_WINDOW_SHOWN);
    if (!window_) {
      *error = SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to the software renderer when no accelerated one can be made.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = SDL_GetError();
      return false;
    }
    // Also sizes the window image to the configured client size.
    if (!MakeTexture(config.width, config.height)) {
      *error = SDL_GetError();
      return false;
    }
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (!config.dumpFolder.empty()) dumper_ = std::make_unique<FrameDumper>(config.dumpFolder);
    SDL_RaiseWindow(window_);
    Record([](WindowShape& s) { s.open = true; });
    return true;
  }

  void Close() override {
    // Tool windows are destroyed first, while the video subsystem is still up.
    tools_.clear();
    for (auto& [id, cursor] : cursors_) {
      for (SDL_Cursor* c : cursor.frames) SDL_FreeCursor(c);
    }
    cursors_.clear();
    if (arrow_) SDL_FreeCursor(arrow_);
    arrow_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // Close also runs from the destructor after a failed Open; each handle is checked and cleared,
    // and videoUp_ keeps the subsystem from being quit twice.
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
    Record([](WindowShape& s) { s.open = false; });
  }

  DesktopInfo Desktop() override {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
    // Bytes, not bits: 32-bit XRGB modes report 24 significant bits.
    return {mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8};
  }

  bool WaitEvent(DisplayEvent* event, uint32_t timeoutMs) override {
    SDL_Event e;
    // The wait never outlasts the animated cursor's next step, so the cursor keeps moving when no
    // events arrive.
    while (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(timeoutMs, AnimateCursor())))) {
      if (SdlToolWindow* tool = ToolFor(EventWindowId(e))) {
        tool->Handle(e);
        // Tool window events are handled here and never reach the game; after any handled or
        // ignored event, the loop only drains what is already queued.
        timeoutMs = 0;
        continue;
      }
      if (Translate(e, event)) return true;
      timeoutMs = 0;  // an event we ignore must not restart the wait
    }
    // A timeout still advances the cursor animation.
    AnimateCursor();
    return false;
  }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    // SDL_PushEvent may be called from any thread, which is how SubmitFrame reaches the main loop.
    SDL_PushEvent(&e);
  }

  void SubmitFrame(const uint8_t* bottomUpBgr, int width, int height, int stride) override {
    // Only stores a copy; drawing waits until the main thread calls ShowFrame.
    image_.Store(bottomUpBgr, width, height, stride);
    Wake();
  }

  void ShowFrame(bool force) override {
    // Nothing is drawn unless TakeIfChanged, given force, returns true; the dumper then gets
    // exactly the pixels that were presented.
    if (!renderer_ || !image_.TakeIfChanged(&shown_, force)) return;
    Render();
    SDL_RenderPresent(renderer_);
    if (dumper_) dumper_->Dump(shown_, image_.width(), image_.height());
  }

  // SDL's own record of the pointer: any thread may read it, where asking the display server
  // would have to wait for the main thread.
  void GetCursor(int* x, int* y) override {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    // Window points become image pixels, so the game never sees the full screen scaling.
    ToImage(wx, wy, x, y);
  }
  void WarpCursor(int x, int y) override {
    if (!window_) return;
    int wx = 0, wy = 0;
    ToWindow(x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }
  void ShowCursor(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    Record([&](WindowShape& s) { s.cursorVisible = visible; });
  }
  void SetTitle(const std::string& utf8) override {
    if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
  }

  std::vector<ScreenMode> ScreenModes() override {
    std::vector<ScreenMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      modes.push_back(
          {m.w, m.h, static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate});
    }
    return modes;
  }

  FrameBorders Borders() override {
    FrameBorders b;
    // Without a window manager there is no frame; the call then fails and leaves zeros.
    if (window_) SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right);
    return b;
  }

  void SetBordered(bool bordered) override {
    if (window_) SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
    Record([&](WindowShape& s) { s.bordered = bordered; });
  }

  void SetClientSize(int width, int height) override {
    if (!window_ || width <= 0 || height <= 0) return;
    // In full screen the window keeps the desktop size, and only the texture and image change.
    if (!Shape().fullScreen) SDL_SetWindowSize(window_, width, height);
    // If MakeTexture fails, the old texture and image size stay.
    if (width != image_.width() || height != image_.height()) MakeTexture(width, height);
  }

  // (x, y) is where the frame's corner goes; SDL places the client area.
  void SetPosition(int x, int y) override {
    if (window_) {
      // Borders are added only while the window has a frame, and they are zero without a window
      // manager.
      const FrameBorders b = Shape().bordered ? Borders() : FrameBorders{};
      SDL_SetWindowPosition(window_, x + b.left, y + b.top);
    }
    Record([&](WindowShape& s) {
      s.x = x;
      s.y = y;
    });
  }

  bool SetFullScreen(bool on, std::string* error) override {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      *error = SDL_GetError();
      return false;
    }
    // Leaving full screen sets the window back to the image size.
    if (!on) SDL_SetWindowSize(window_, image_.width(), image_.height());
    // The shape records full screen only after SDL has accepted the change.
    Record([&](WindowShape& s) { s.fullScreen = on; });
    return true;
  }

  void CaptureMouse(bool on) override {
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    Record([&](WindowShape& s) { s.mouseCaptured = on; });
  }

  void SetTextInput(bool on) override {
    if (on) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    Record([&](WindowShape& s) { s.textInput = on; });
  }

  void SetTextInputRect(int x, int y, int width, int height) override {
    int left = 0, top = 0, right = 0, bottom = 0;
    ToWindow(x, y, &left, &top);
    // Both corners are mapped, so the rectangle scales with the image: where the image area is
    // twice the image size, a box 100 pixels wide becomes 200 points wide.
    ToWindow(x + width, y + height, &right, &bottom);
    SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_SetTextInputRect(&rect);
    Record([&](WindowShape& s) {
      s.textInputX = x;
      s.textInputY = y;
      s.textInputWidth = width;
      s.textInputHeight = height;
    });
  }

  void Raise() override {
    if (window_) SDL_RaiseWindow(window_);
    Record([](WindowShape& s) { ++s.raised; });
  }

  void Restore() override {
    // Only a minimised window is restored, but every request is counted.
    if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) {
      SDL_RestoreWindow(window_);
    }
    Record([](WindowShape& s) { ++s.restored; });
  }

  void SetIcon(const std::vector<uint8_t>& rgba, int width, int height) override {
    // The pixel data must match width*height*4 bytes exactly, or nothing changes.
    if (!window_ || rgba.size() != size_t(width) * size_t(height) * 4) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    Record([&](WindowShape& s) {
      s.iconWidth = width;
      s.iconHeight = height;
    });
  }

  bool SetClipboardText(const std::string& utf8, std::string* error) override {
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
      *error = SDL_GetError();
      return false;
    }
    Record([&](WindowShape& s) { s.clipboard = utf8; });
    return true;
  }

  int CreateCursor(const CursorImage& image) override {
    // Returns 0, which is the arrow's id, on failure, after freeing any frames already made.
    if (image.frames.empty() || image.sequence.size() != image.stepMs.size()) return 0;
    SdlCursor cursor;
    for (const CursorFrame& frame : image.frames) {
      SDL_Cursor* c = MakeFrameCursor(frame);
      if (!c) {
        for (SDL_Cursor* made : cursor.frames) SDL_FreeCursor(made);
        return 0;
      }
      cursor.frames.push_back(c);
    }
    cursor.sequence = image.sequence;
    cursor.stepMs = image.stepMs;
    // Ids start at 1 and are not reused.
    const int id = nextCursorId_++;
    cursors_.emplace(id, std::move(cursor));
    return id;
  }

  void SetCursor(int id) override {
    // Unknown ids are ignored and 0 selects the system arrow; the animation restarts at its first
    // step.
    if (id != 0 && cursors_.count(id) == 0) return;
    currentCursor_ = id;
    step_ = 0;
    stepStart_ = TickMs();
    SDL_Cursor* c = id == 0 ? arrow_ : cursors_[id].frames[cursors_[id].sequence[0]];
    if (c) SDL_SetCursor(c);
    Record([&](WindowShape& s) { s.cursor = id; });
  }

  WindowShape Shape() override {
    std::lock_guard lock(shapeMutex_);
    WindowShape s = shape_;
    // The client size comes from the image, not the window, so in full screen it stays the game's
    // size.
    s.clientWidth = image_.width();
    s.clientHeight = image_.height();
    return s;
  }

  std::vector<uint8_t> WindowImage(int* width, int* height) override {
    return image_.Copy(width, height);
  }

  // Draws the current window image as a presentation would and reads the result back.
  std::vector<uint8_t> Screenshot(int* width, int* height) override {
    *width = *height = 0;
    if (!renderer_) return {};
    int w = 0, h = 0;
    // Takes the latest frame even if ShowFrame has not. The read-back has the renderer's output
    // size with the letterbox included, which in full screen is larger than the image.
    shown_ = image_.Copy(&w, &h);
    Render();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    std::vector<uint8_t> pixels(size_t(outW) * size_t(outH) * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_BGR24, pixels.data(), outW * 3) !=
        0) {
      return {};
    }
    // Presents after reading, so the screen shows what was captured.
    SDL_RenderPresent(renderer_);
    *width = outW;
    *height = outH;
    return pixels;
  }

 private:
  template <typename F>
  void Record(F change) {
    // Every shape change goes through this lock, so Shape returns a consistent copy to any thread.
    std::lock_guard lock(shapeMutex_);
    change(shape_);
  }

  bool MakeTexture(int width, int height) {
    // The new texture is made before the old one is destroyed, so a failure leaves the display as
    // it was.
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = texture;
    image_.Resize(width, height);
    // Clearing shown_ makes Render skip until a frame of the new size is taken.
    shown_.clear();
    return true;
  }

  void Render() {
    // A shown_ of the wrong size, whether empty or from before a resize, is not drawn.
    if (shown_.size() != size_t(image_.width()) * size_t(image_.height()) * 3) return;
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), image_.width() * 3);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Black fills whatever FitInside leaves around the image.
    SDL_RenderClear(renderer_);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const FitRect fit = FitInside(image_.width(), image_.height(), outW, outH);
    const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }

  // Where the window image lies inside the window, in window points.
  FitRect ImageArea() {
    int winW = image_.width(), winH = image_.height();
    // Before the window exists, the image size stands in for the window size.
    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
    return FitInside(image_.width(), image_.height(), winW, winH);
  }

  void ToImage(int wx, int wy, int* x, int* y) {
    const FitRect a = ImageArea();
    // The mapping is left unchanged when the area is empty or matches the image one to one.
    // Example: for a 640-wide image in an area at x 240 that is 1440 wide, window x 960 maps to
    // (960 - 240) * 640 / 1440 = 320.
    if (a.width <= 0 || a.height <= 0 ||
        (a.width == image_.width() && a.height == image_.height() && a.x == 0 && a.y == 0)) {
      *x = wx;
      *y = wy;
      return;
    }
    *x = static_cast<int>(int64_t{wx - a.x} * image_.width() / a.width);
    *y = static_cast<int>(int64_t{wy - a.y} * image_.height() / a.height);
  }

  void ToWindow(int x, int y, int* wx, int* wy) {
    const FitRect a = ImageArea();
    // With no image yet, coordinates pass through unchanged; otherwise 64-bit products keep the
    // scaling from overflowing.
    if (image_.width() <= 0 || image_.height() <= 0) {
      *wx = x;
      *wy = y;
      return;
    }
    *wx = a.x + static_cast<int>(int64_t{x} * a.width / image_.width());
    *wy = a.y + static_cast<int>(int64_t{y} * a.height / image_.height());
  }

  // Shows the animated cursor's current step; returns the milliseconds to its next step.
  uint32_t AnimateCursor() {
    constexpr uint32_t kNoStep = 0xFFFFFFFFu;
    auto it = cursors_.find(currentCursor_);
    // With fewer than two steps there is nothing to animate, and the wait is unbounded.
    if (it == cursors_.end() || it->second.sequence.size() < 2) return kNoStep;
    const SdlCursor& c = it->second;
    // A 0 ms step counts as 1 ms, so the loop below always ends.
    auto stepLength = [&c](size_t i) { return std::max<uint32_t>(1, c.stepMs[i]); };
    uint32_t elapsed = Elapsed(TickMs(), stepStart_);
    size_t step = step_;
    while (elapsed >= stepLength(step)) {
      elapsed -= stepLength(step);
      // stepStart_ moves by whole step lengths, not to now, so lateness does not add up. Example:
      // with steps of 100 and 50 ms and 130 ms gone, step 1 began at +100 and 20 ms remain.
      stepStart_ += stepLength(step);
      step = (step + 1) % c.sequence.size();
    }
    // The cursor is set only when the step changes.
    if (step != step_) {
      step_ = step;
      SDL_SetCursor(c.frames[c.sequence[step]]);
    }
    return stepLength(step) - elapsed;
  }

  float DisplayScale() override {
    float vertical = 0;
    const int screen = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDisplayDPI(screen < 0 ? 0 : screen, nullptr, nullptr, &vertical) != 0 ||
        vertical <= 0)
      return 1.0f;
    // 96 dots per inch is scale 1, so 144 gives 1.5; an unknown display or a failed query gives 1.
    return vertical / 96.0f;
  }

  int OpenToolWindow(const ToolWindowRequest& request, std::string* error) override {
    if (!window_) {
      *error = "the game window is not open";
      return 0;
    }
    auto tool = std::make_unique<SdlToolWindow>();
    // Ids start at 1; 0 means failure, with error set.
    if (!tool->Open(request, error)) return 0;
    const int id = nextToolId_++;
    tools_[id] = std::move(tool);
    return id;
  }

  void CloseToolWindow(int id) override {
    tools_.erase(id);
    // The game's pointer comes back as the game left it.
    SetCursor(currentCursor_);
  }

  void DrawToolWindows() override {
    for (auto it = tools_.begin(); it != tools_.end();) {
      // A tool whose Draw returns false is dropped, and the game's cursor is put back.
      if (it->second->Draw()) {
        ++it;
      } else {
        it = tools_.erase(it);
        SetCursor(currentCursor_);
      }
    }
  }

  std::vector<uint8_t> ToolWindowImage(int id, int* width, int* height) override {
    auto it = tools_.find(id);
    if (it == tools_.end()) {
      *width = *height = 0;
      return {};
    }
    return it->second->Image(width, height);
  }

  SdlToolWindow* ToolFor(uint32_t windowId) {
    // Events without a window carry id 0 and go to the game.
    if (windowId == 0) return nullptr;
    for (auto& [id, tool] : tools_)
      if (tool->WindowId() == windowId) return tool.get();
    return nullptr;
  }

  bool Translate(const SDL_Event& e, DisplayEvent* out) {
    using Kind = DisplayEvent::Kind;
    *out = DisplayEvent{};
    switch (e.type) {
      // Both quitting and closing the window only ask the game to close; the game decides what
      // happens.
      case SDL_QUIT:
        out->kind = Kind::kCloseRequested;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out->kind = Kind::kCloseRequested;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->kind = Kind::kFocusGained;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out->kind = Kind::kFocusLost;
            return true;
          case SDL_WINDOWEVENT_ENTER:
            // A tool window may have shown the arrow: the game's pointer comes back.
            if (!tools_.empty()) {
              SetCursor(currentCursor_);
              SDL_ShowCursor(Shape().cursorVisible ? SDL_ENABLE : SDL_DISABLE);
            }
            return false;
          // A resize also asks for a redraw.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = Kind::kExposed;
            return true;
          default:
            return false;
        }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int code = DirectInputCode(e.key.keysym.scancode);
        // Keys with no DirectInput code are dropped.
        if (code < 0) return false;
        out->kind = e.type == SDL_KEYDOWN ? Kind::kKeyDown : Kind::kKeyUp;
        out->key = code;
        out->repeat = e.key.repeat != 0;
        out->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        return true;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out->kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::kMouseDown : Kind::kMouseUp;
        // Any button other than right and middle, extra buttons included, counts as left.
        out->button = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::kRight
                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::kMiddle
                                                             : MouseButton::kLeft;
        ToImage(e.button.x, e.button.y, &out->x, &out->y);
        return true;
      case SDL_MOUSEMOTION:
        out->kind = Kind::kMouseMove;
        ToImage(e.motion.x, e.motion.y, &out->x, &out->y);
        return true;
      case SDL_TEXTINPUT:
        out->kind = Kind::kTextInput;
        out->text = e.text.text;
        return true;
      case SDL_TEXTEDITING:
        out->kind = Kind::kTextEditing;
        out->text = e.edit.text;
        return true;
      case SDL_TEXTEDITING_EXT:
        out->kind = Kind::kTextEditing;
        if (e.editExt.text) out->text = e.editExt.text;
        // SDL allocates the extended text, so it is freed here after being copied.
        SDL_free(e.editExt.text);
        return true;
      case SDL_MOUSEWHEEL: {
        // A flipped direction is negated so the sign means the same on every device; a purely
        // horizontal scroll, with y 0, is dropped.
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (steps == 0) return false;
        out->kind = Kind::kWheel;
        out->wheel = steps;
        return true;
      }
      default:
        // wakeEvent_ is only known at run time, so it cannot be a case label.
        if (e.type == wakeEvent_) {
          out->kind = Kind::kWake;
          return true;
        }
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t wakeEvent_ = 0;
  bool videoUp_ = false;
  FrameImage image_;
  // The frame last drawn, and what the dumper receives.
  std::vector<uint8_t> shown_;
  std::unique_ptr<FrameDumper> dumper_;

  SDL_Cursor* arrow_ = nullptr;
  std::map<int, SdlCursor> cursors_;
  int nextCursorId_ = 1;
  // 0 is the system arrow.
  int currentCursor_ = 0;
  // Index into the current cursor's sequence, and the tick at which that step began.
  size_t step_ = 0;
  uint32_t stepStart_ = 0;

  std::mutex shapeMutex_;
  WindowShape shape_;

  std::map<int, std::unique_ptr<SdlToolWindow>> tools_;
  int nextToolId_ = 1;
};

}  // namespace

std::unique_ptr<Display> MakeSdlDisplay() {
  return std::make_unique<SdlDisplay>();
}

}  // namespace nivar::platform
