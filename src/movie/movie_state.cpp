/*
 * Keeps the movie subsystem's process-wide state in one heap object that is never freed, and
 * answers the composer's questions about a slot's newest flip buffer from the SlotFrames atomics
 * alone.
 */
#include "movie/movie_state.h"

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "movie/plane_sink.h"
#include "platform/video_overlay.h"

namespace nivar::movie {

MovieState& Movies() {
  static MovieState* const state = new MovieState();  // players' threads may outlive exit
  return *state;
}

MovieHooks& Hooks() {
  return Movies().hooks;
}

void StartMovies() {
  graphics::FrameGuard frame;
  graphics::Graphics().hooks.currentMovieBuffer = &MovieBufferForPlane;
}

int MovieNewestFrame(int slot) {
  if (!SlotNumberOk(slot)) return -1;
  const SlotFrames& f = Movies().frames[slot];
  // Before the first hand-over no buffer holds a frame, so this answers -1 rather than
  // NewestBuffer(0), which would name buffer 2.
  if (f.delivered.load() == 0) return -1;
  return NewestBuffer(f.writeIndex.load());
}

int MovieBufferForPlane(int planeNumber) {
  for (int slot = 0; slot < kMovieSlots; ++slot)
    if (Movies().frames[slot].plane.load() == planeNumber) return MovieNewestFrame(slot);
  return -1;
}

int VideoOverlayCheck() {
  return platform::DisplayShowsYuy2() ? 1 : 0;
}

}  // namespace nivar::movie
