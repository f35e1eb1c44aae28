/*
 * Fits a video into a plane and hands decoded BGR pictures into the plane's flip buffers. Deliver
 * copies under the movie-frame lock, runs the frame hook, then advances writeIndex and counts the
 * frame in delivered, both of which the composer reads without a lock. Detach takes the same lock,
 * so once it returns every later Deliver does nothing.
 */
#include "movie/plane_sink.h"

#include <algorithm>
#include <cstring>

#include "core/locks.h"
#include "movie/movie_state.h"

namespace nivar::movie {
namespace {
constexpr int kRowGroup = 16;
// Indexed by the write index, it names the buffer written just before: write index 0 follows a
// write to buffer 2.
constexpr int kNewestBuffer[graphics::kFlipBuffers] = {2, 0, 1};
}  // namespace

void FitPicture(int width, int height, int maxWidth, int maxHeight, int* outWidth, int* outHeight) {
  if (width <= maxWidth && height <= maxHeight) {
    *outWidth = width;
    *outHeight = height;
    return;
  }
  // The aspect ratios are compared by cross-multiplying. For 1920x1080 into 800x600,
  // 800*1080=864000 <= 600*1920=1152000, so the width is capped at 800 and the height becomes
  // 800*1080/1920=450.
  if (int64_t{maxWidth} * height <= int64_t{maxHeight} * width) {
    *outWidth = maxWidth;
    *outHeight = static_cast<int>(std::max<int64_t>(1, int64_t{maxWidth} * height / width));
  } else {
    *outHeight = maxHeight;
    *outWidth = static_cast<int>(std::max<int64_t>(1, int64_t{maxHeight} * width / height));
  }
}

int NewestBuffer(uint32_t writeIndex) {
  return kNewestBuffer[writeIndex % graphics::kFlipBuffers];
}

PlaneSink::PlaneSink(const graphics::Plane& plane, int width, int height, SlotFrames& frames,
                     std::function<void()> onFrame)
    : width_(width),
      height_(height),
      copyBytes_(size_t(width / kRowGroup * kRowGroup) * 3),
      frames_(frames),
      onFrame_(std::move(onFrame)) {
  std::copy(std::begin(plane.flipBits), std::end(plane.flipBits), buffers_);
}

void PlaneSink::Deliver(const uint8_t* bottomUpBgr, int stride) {
  platform::LockGuard lock(Locks().movieFrame);
  if (detached_) return;
  const uint32_t index = frames_.writeIndex.load() % graphics::kFlipBuffers;
  uint8_t* target = buffers_[index];
  const size_t targetStride = size_t(width_) * 3;
  for (int row = 0; row < height_; ++row)
    std::memcpy(target + size_t(row) * targetStride, bottomUpBgr + size_t(row) * size_t(stride),
                copyBytes_);
  if (onFrame_) onFrame_();
  frames_.writeIndex.store((index + 1) % graphics::kFlipBuffers);
  frames_.delivered.fetch_add(1);
}

void PlaneSink::Detach() {
  platform::LockGuard lock(Locks().movieFrame);
  detached_ = true;
}

}  // namespace nivar::movie
