// The hand-over into a FlipPlane: each frame is copied into the buffer the write index names,
// under the movie-frame lock, and the index moves on, so the composer can draw the frame before
// while the next one is written. Only whole groups of 16 pixels of a row are copied; the rows
// keep the plane's stride.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/plane.h"
#include "movie/video_sink.h"

namespace nivar::movie {

struct SlotFrames;

// The picture size for a video of (width, height) in a plane that holds at most maxWidth x
// maxHeight: the video's own, or scaled down to fit with its proportions kept.
void FitPicture(int width, int height, int maxWidth, int maxHeight, int* outWidth, int* outHeight);

// The newest complete buffer for a write index: the one written just before it.
int NewestBuffer(uint32_t writeIndex);

class PlaneSink final : public VideoSink {
 public:
  // The plane's buffers at (width, height); `frames` counts and indexes the hand-overs.
  PlaneSink(const graphics::Plane& plane, int width, int height, SlotFrames& frames,
            std::function<void()> onFrame);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Deliver(const uint8_t* bottomUpBgr, int stride) override;
  void Detach() override;

 private:
  uint8_t* buffers_[graphics::kFlipBuffers];
  const int width_, height_;
  const size_t copyBytes_;  // of each row
  SlotFrames& frames_;
  std::function<void()> onFrame_;
  bool detached_ = false;  // under the movie-frame lock
};

}  // namespace nivar::movie
