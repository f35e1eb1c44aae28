// The window without a screen: the image stays in memory (and in PNG dumps), events come only
// from injected input and wake-ups, and every change to the window's shape is recorded.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/display.h"
#include "platform/frame_image.h"

namespace nivar::platform {
namespace {

// A Display with no screen. The image lives in a FrameImage, and the window's state lives in a
// WindowShape that each setter changes under mutex_. Events come only as empty events after Wake.
// Tool windows are refused, and the desktop, modes, borders and full-screen failure come from the
// HeadlessSetup it was built with.
class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(HeadlessSetup setup) : setup_(std::move(setup)) {}

  // Always succeeds. The configured size sets both the image and the recorded shape, and a dump
  // folder turns on PNG dumps of the frames that are shown.
  bool Open(const DisplayConfig& config, std::string*) override {
    image_.Resize(config.width, config.height);
    {
      std::lock_guard lock(mutex_);
      shape_.open = true;
      shape_.clientWidth = config.width;
      shape_.clientHeight = config.height;
    }
    if (!config.dumpFolder.empty()) dumper_ = std::make_unique<FrameDumper>(config.dumpFolder);
    return true;
  }
  void Close() override {
    // Only marks the shape closed. The image stays, but ShowFrame stops taking and dumping frames.
    Record([](WindowShape& s) { s.open = false; });
  }
  DesktopInfo Desktop() override { return setup_.desktop; }

  bool WaitEvent(DisplayEvent* event, uint32_t timeoutMs) override {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wake-ups. On a timeout no wake-up is used up and false
    // is returned.
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wakes_ > 0; })) {
      return false;
    }
    --wakes_;
    *event = DisplayEvent{};
    return true;
  }

  void Wake() override {
    {
      std::lock_guard lock(mutex_);
      // One pending wake-up is enough to run the main loop once more.
      wakes_ = 1;
    }
    cv_.notify_one();
  }

  void SubmitFrame(const uint8_t* bottomUpBgr, int width, int height, int stride) override {
    image_.Store(bottomUpBgr, width, height, stride);
    // Each stored frame wakes a waiting WaitEvent so the new image can be shown.
    Wake();
  }

  void ShowFrame(bool force) override {
    // Nothing is shown while closed. force takes even an unchanged image, but the dumper still
    // skips a frame equal to its last one.
    if (!Shape().open || !image_.TakeIfChanged(&shown_, force)) return;
    if (dumper_) dumper_->Dump(shown_, image_.width(), image_.height());
  }

  void GetCursor(int* x, int* y) override {
    std::lock_guard lock(mutex_);
    *x = cursorX_;
    *y = cursorY_;
  }
  void WarpCursor(int x, int y) override {
    std::lock_guard lock(mutex_);
    cursorX_ = x;
    cursorY_ = y;
  }
  void ShowCursor(bool visible) override {
    Record([&](WindowShape& s) { s.cursorVisible = visible; });
  }
  void SetTitle(const std::string&) override {}

  std::vector<ScreenMode> ScreenModes() override { return setup_.modes; }
  FrameBorders Borders() override { return setup_.borders; }

  void SetBordered(bool bordered) override {
    Record([&](WindowShape& s) { s.bordered = bordered; });
  }
  void SetClientSize(int width, int height) override {
    // The image is cleared and resized together with the recorded size, so later stores are cut to
    // the new size.
    image_.Resize(width, height);
    Record([&](WindowShape& s) {
      s.clientWidth = width;
      s.clientHeight = height;
    });
  }
  void SetPosition(int x, int y) override {
    Record([&](WindowShape& s) {
      s.x = x;
      s.y = y;
    });
  }
  bool SetFullScreen(bool on, std::string* error) override {
    // With setup_.fullScreenFails, turning full screen on fails and leaves the shape unchanged.
    // Turning it off always succeeds.
    if (on && setup_.fullScreenFails) {
      *error = "the display refused full screen";
      return false;
    }
    Record([&](WindowShape& s) { s.fullScreen = on; });
    return true;
  }
  void CaptureMouse(bool on) override {
    Record([&](WindowShape& s) { s.mouseCaptured = on; });
  }
  void SetTextInput(bool on) override {
    Record([&](WindowShape& s) { s.textInput = on; });
  }
  void SetTextInputRect(int x, int y, int width, int height) override {
    Record([&](WindowShape& s) {
      s.textInputX = x;
      s.textInputY = y;
      s.textInputWidth = width;
      s.textInputHeight = height;
    });
  }
  void Raise() override {
    Record([](WindowShape& s) { ++s.raised; });
  }
  void Restore() override {
    Record([](WindowShape& s) { ++s.restored; });
  }
  void SetIcon(const std::vector<uint8_t>& rgba, int width, int height) override {
    // An icon whose byte count is not width*height*4 is ignored; for valid ones only the size is
    // recorded.
    if (rgba.size() != size_t(width) * size_t(height) * 4) return;
    Record([&](WindowShape& s) {
      s.iconWidth = width;
      s.iconHeight = height;
    });
  }
  bool SetClipboardText(const std::string& utf8, std::string*) override {
    Record([&](WindowShape& s) { s.clipboard = utf8; });
    return true;
  }

  int CreateCursor(const CursorImage& image) override {
    // Ids start at 1 and go up by one per image. An image with no frames gets 0 and uses no id.
    if (image.frames.empty()) return 0;
    std::lock_guard lock(mutex_);
    return ++cursorCount_;
  }
  void SetCursor(int id) override {
    Record([&](WindowShape& s) {
      // Ids past the last one created, and negative ids, leave the cursor as it was.
      if (id >= 0 && id <= cursorCount_) s.cursor = id;
    });
  }

  WindowShape Shape() override {
    std::lock_guard lock(mutex_);
    return shape_;
  }

  std::vector<uint8_t> WindowImage(int* width, int* height) override {
    return image_.Copy(width, height);
  }

  float DisplayScale() override { return 1.0f; }

  // Tool windows are drawn on a screen only; their models run without them.
  int OpenToolWindow(const ToolWindowRequest&, std::string* error) override {
    *error = "no screen to show a window on";
    return 0;
  }
  void CloseToolWindow(int) override {}
  void DrawToolWindows() override {}
  std::vector<uint8_t> ToolWindowImage(int, int* width, int* height) override {
    *width = *height = 0;
    return {};
  }

  // Full screen shows the window image scaled into the desktop, as the real backend does.
  std::vector<uint8_t> Screenshot(int* width, int* height) override {
    int w = 0, h = 0;
    std::vector<uint8_t> image = image_.Copy(&w, &h);
    if (!Shape().fullScreen) {
      *width = w;
      *height = h;
      return image;
    }
    const int outW = setup_.desktop.width, outH = setup_.desktop.height;
    // Nearest-neighbour scaling: fitted pixel (x, y) reads source pixel (x*w/fit.width,
    // y*h/fit.height), so 640 wide fitted to 1280 repeats each column twice. Products are taken in
    // 64 bits, and pixels outside the fitted rectangle stay zero.
    const FitRect fit = FitInside(w, h, outW, outH);
    std::vector<uint8_t> out(size_t(outW) * size_t(outH) * 3, 0);
    for (int y = 0; y < fit.height; ++y) {
      const size_t sy = size_t(int64_t{y} * h / fit.height);
      for (int x = 0; x < fit.width; ++x) {
        const size_t sx = size_t(int64_t{x} * w / fit.width);
        const uint8_t* in = image.data() + (sy * size_t(w) + sx) * 3;
        uint8_t* o = out.data() + (size_t(fit.y + y) * size_t(outW) + size_t(fit.x + x)) * 3;
        o[0] = in[0];
        o[1] = in[1];
        o[2] = in[2];
      }
    }
    *width = outW;
    *height = outH;
    return out;
  }

 private:
  // Every shape change goes through here so it is made under mutex_, the same lock that Shape
  // reads under.
  template <typename F>
  void Record(F change) {
    std::lock_guard lock(mutex_);
    change(shape_);
  }

  HeadlessSetup setup_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // Never above 1, since Wake sets it rather than adding. Several wake-ups before a wait therefore
  // give a single event.
  int wakes_ = 0;
  int cursorX_ = 0, cursorY_ = 0;
  int cursorCount_ = 0;
  WindowShape shape_;
  FrameImage image_;
  // The last frame taken, kept between calls so TakeIfChanged can refill it and the dumper gets a
  // whole frame.
  std::vector<uint8_t> shown_;
  std::unique_ptr<FrameDumper> dumper_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(HeadlessSetup setup) {
  return std::make_unique<HeadlessDisplay>(std::move(setup));
}

}  // namespace nivar::platform
