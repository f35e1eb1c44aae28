// Where a player's pictures go: the three buffers of a FlipPlane, or the window itself.
#pragma once

#include <cstdint>

namespace nivar::movie {

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // The picture size the sink takes; every delivered frame has it.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // One frame: bottom-up BGR rows of the sink's size at `stride` bytes. Runs on the player's
  // thread at the frame's time.
  virtual void Deliver(const uint8_t* bottomUpBgr, int stride) = 0;
  // Playback starts: the direct mode clears the window first.
  virtual void Starting() {}
  // Nothing is delivered once this has returned.
  virtual void Detach() = 0;
};

}  // namespace nivar::movie
