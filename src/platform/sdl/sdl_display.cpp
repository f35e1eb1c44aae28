// The real window on SDL2. Video calls happen on the main thread only; other threads reach it
// through SubmitFrame (a copy and a wake-up event) and Wake.
#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/display.h"
#include "platform/frame_image.h"
#include "platform/sdl/sdl_keys.h"

namespace nivar::platform {
namespace {

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override { Close(); }

  bool Open(const DisplayConfig& config, std::string* error) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = SDL_GetError();
      return false;
    }
    videoUp_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, SDL_WINDOW_SHOWN);
    if (!window_) {
      *error = SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = SDL_GetError();
      return false;
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                 config.width, config.height);
    if (!texture_) {
      *error = SDL_GetError();
      return false;
    }
    image_.Resize(config.width, config.height);
    if (!config.dumpFolder.empty()) dumper_ = std::make_unique<FrameDumper>(config.dumpFolder);
    SDL_RaiseWindow(window_);
    return true;
  }

  void Close() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
  }

  DesktopInfo Desktop() override {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
    // Bytes, not bits: 32-bit XRGB modes report 24 significant bits.
    return {mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8};
  }

  bool WaitEvent(DisplayEvent* event, uint32_t timeoutMs) override {
    SDL_Event e;
    while (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs))) {
      if (Translate(e, event)) return true;
      timeoutMs = 0;  // an event we ignore must not restart the wait
    }
    return false;
  }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void SubmitFrame(const uint8_t* bottomUpBgr, int width, int height, int stride) override {
    image_.Store(bottomUpBgr, width, height, stride);
    Wake();
  }

  void ShowFrame(bool force) override {
    if (!renderer_ || !image_.TakeIfChanged(&shown_, force)) return;
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), image_.width() * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    if (dumper_) dumper_->Dump(shown_, image_.width(), image_.height());
  }

  void GetCursor(int* x, int* y) override { SDL_GetMouseState(x, y); }
  void WarpCursor(int x, int y) override {
    if (window_) SDL_WarpMouseInWindow(window_, x, y);
  }
  void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
  void SetTitle(const std::string& utf8) override {
    if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
  }
  std::vector<uint8_t> WindowImage(int* width, int* height) override {
    return image_.Copy(width, height);
  }

 private:
  bool Translate(const SDL_Event& e, DisplayEvent* out) {
    using Kind = DisplayEvent::Kind;
    *out = DisplayEvent{};
    switch (e.type) {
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
          case SDL_WINDOWEVENT_EXPOSED:
            out->kind = Kind::kExposed;
            return true;
          default:
            return false;
        }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int code = DirectInputCode(e.key.keysym.scancode);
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
        out->button = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::kRight
                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::kMiddle
                                                             : MouseButton::kLeft;
        out->x = e.button.x;
        out->y = e.button.y;
        return true;
      case SDL_MOUSEMOTION:
        out->kind = Kind::kMouseMove;
        out->x = e.motion.x;
        out->y = e.motion.y;
        return true;
      case SDL_MOUSEWHEEL: {
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (steps == 0) return false;
        out->kind = Kind::kWheel;
        out->wheel = steps;
        return true;
      }
      default:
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
  std::vector<uint8_t> shown_;
  std::unique_ptr<FrameDumper> dumper_;
};

}  // namespace

std::unique_ptr<Display> MakeSdlDisplay() {
  return std::make_unique<SdlDisplay>();
}

}  // namespace nivar::platform
