/*
 * Times the memory test of the debugging window. Two planes the size of the window are created,
 * and their color bits are copied kCopies times with CopyWords. When the recorded processor has
 * SSE and HasVectorCopy holds, they are copied again with CopyStreaming. Both times go into the
 * model's memory result. If either plane cannot be created, both are freed and the result is
 * cleared.
 */
#include <cstddef>
#include <cstdint>

#include "config/debug_block_copy.h"
#include "config/debug_model.h"
#include "config/debug_text.h"
#include "graphics/graphics_state.h"
#include "graphics/plane.h"
#include "platform/clock.h"
#include "save/save_state.h"

namespace nivar::config {

namespace {

constexpr int kCopies = 10;

// Returns the milliseconds that kCopies back-to-back calls of `copy` take, measured by the
// platform tick before and after the loop.
template <typename Copy>
uint32_t TimeCopies(uint8_t* dst, const uint8_t* src, size_t bytes, Copy copy) {
  const uint32_t start = platform::TickMs();
  for (int i = 0; i < kCopies; ++i) {
    copy(dst, src, bytes);
    // Keeps the compiler from dropping copies whose result nobody reads.
    asm volatile("" ::: "memory");
  }
  return platform::Elapsed(platform::TickMs(), start);
}

}  // namespace

void DebugModel::RunMemoryTest() {
  const graphics::PlaneConfig& config = graphics::Graphics().config;
  const int w = config.windowWidth, h = config.windowHeight;
  graphics::Plane from, to;
  if (!graphics::CreatePlane(from, w, h) || !graphics::CreatePlane(to, w, h)) {
    graphics::FreePlane(from);
    graphics::FreePlane(to);
    memoryResult_.clear();
    return;
  }
  // Each copy moves w*h*3 bytes, so an 800x600 window copies 1,440,000 bytes per pass.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  const uint32_t plain = TimeCopies(to.colorBits, from.colorBits, bytes, CopyWords);
  const bool sse = platform::RecordHasSse(save::Saves().global->processor) && HasVectorCopy();
  // Without SSE support the vector copy is skipped and its time is reported as 0ms.
  const uint32_t vector = sse ? TimeCopies(to.colorBits, from.colorBits, bytes, CopyStreaming) : 0;
  // The count 10 in this text is written out and does not follow kCopies.
  memoryResult_ = Format("%dx%d 10\u56DEmemcpy : 32bit %ums SSE %ums", w, h, plain, vector);
  graphics::FreePlane(from);
  graphics::FreePlane(to);
}

}  // namespace nivar::config
