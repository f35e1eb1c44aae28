// The window without a screen: the image stays in memory (and in PNG dumps), events come only
// from injected input and wake-ups.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/display.h"
#include "platform/frame_image.h"

namespace nivar::platform {
namespace {

class HeadlessDisplay final : public Display {
 public:
  bool Open(const DisplayConfig& config, std::string*) override {
    image_.Resize(config.width, config.height);
    if (!config.dumpFolder.empty()) dumper_ = std::make_unique<FrameDumper>(config.dumpFolder);
    return true;
  }
  void Close() override {}
  DesktopInfo Desktop() override { return {1920, 1080, 32}; }

  bool WaitEvent(DisplayEvent* event, uint32_t timeoutMs) override {
    std::unique_lock lock(mutex_);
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
    Wake();
  }

  void ShowFrame(bool force) override {
    if (!image_.TakeIfChanged(&shown_, force)) return;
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
  void ShowCursor(bool) override {}
  void SetTitle(const std::string&) override {}
  std::vector<uint8_t> WindowImage(int* width, int* height) override {
    return image_.Copy(width, height);
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int wakes_ = 0;
  int cursorX_ = 0, cursorY_ = 0;
  FrameImage image_;
  std::vector<uint8_t> shown_;
  std::unique_ptr<FrameDumper> dumper_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() {
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace nivar::platform
