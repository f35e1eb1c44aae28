// The direct mode: pictures scaled to the window's client area and handed straight to the
// window, over whatever the frame tick last showed.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "movie/video_sink.h"

namespace nivar::movie {

class DirectSink final : public VideoSink {
 public:
  // The client area as the display has it now.
  static int ClientWidth();
  static int ClientHeight();

  DirectSink(int width, int height, std::function<void()> onFrame);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Deliver(const uint8_t* bottomUpBgr, int stride) override;
  void Starting() override;
  void Detach() override;

 private:
  void Submit(const uint8_t* bottomUpBgr, int stride);

  const int width_, height_;
  std::function<void()> onFrame_;
  std::mutex mutex_;
  bool detached_ = false;
};

}  // namespace nivar::movie
