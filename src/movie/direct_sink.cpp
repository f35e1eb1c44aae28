/*
 * Hands decoded frames straight to the window's submitFrame hook while holding the frame lock,
 * dropping any frame that cannot get the lock within 20 ms. mutex_ serialises Deliver, Starting
 * and Detach, so once Detach returns no further frame is submitted and onFrame is not called.
 */
#include "movie/direct_sink.h"

#include <vector>

#include "core/locks.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"

namespace nivar::movie {
namespace {
// A frame that cannot have the window this soon is dropped: the next one is close behind.
constexpr uint32_t kWindowWaitMs = 20;
}  // namespace

int DirectSink::ClientWidth() {
  graphics::FrameGuard frame;
  return graphics::Graphics().display.fullWidth;
}

int DirectSink::ClientHeight() {
  graphics::FrameGuard frame;
  return graphics::Graphics().display.fullHeight;
}

DirectSink::DirectSink(int width, int height, std::function<void()> onFrame)
    : width_(width), height_(height), onFrame_(std::move(onFrame)) {}

void DirectSink::Submit(const uint8_t* bottomUpBgr, int stride) {
  if (!Locks().frame.Acquire(kWindowWaitMs)) return;
  const auto& submit = graphics::Graphics().hooks.submitFrame;
  if (submit && graphics::Graphics().drawingSuspended.load() == 0)
    submit(bottomUpBgr, width_, height_, stride);
  Locks().frame.Release();
}

void DirectSink::Deliver(const uint8_t* bottomUpBgr, int stride) {
  std::lock_guard lock(mutex_);
  if (detached_) return;
  Submit(bottomUpBgr, stride);
  // Runs even when Submit dropped the frame.
  if (onFrame_) onFrame_();
}

void DirectSink::Starting() {
  std::lock_guard lock(mutex_);
  if (detached_) return;
  const std::vector<uint8_t> black(size_t(width_) * size_t(height_) * 3, 0);
  Submit(black.data(), width_ * 3);
}

void DirectSink::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
}

}  // namespace nivar::movie
