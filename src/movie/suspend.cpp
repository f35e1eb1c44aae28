// Taking every movie down while a system screen runs and rebuilding them afterwards where they
// stopped: the records as they were wait in a second table meanwhile.
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "movie/slot_ops.h"

namespace nivar::movie {
namespace {

void SetAutoIntLayer(int32_t value) {
  const auto& hook = Movies().hooks.setAutoIntLayer;
  if (hook) hook(value);
}

void KeepInSavePoint(const MovieSlotRecords& records) {
  const auto& hook = Movies().hooks.keepInSavePoint;
  if (hook) hook(records);
}

// The plane shows nothing of the old movie until the new one delivers.
void ClearPlane(int plane) {
  if (!FlipPlaneNumber(plane)) return;
  graphics::Plane& p = graphics::PlaneByNumber(plane);
  graphics::CopyRect(p, 0, 0, graphics::PlaneWidth(p), graphics::PlaneHeight(p), p, 0, 0,
                     graphics::kCopyClearAll);
}

}  // namespace

int MoviePauseAll() {
  MovieSlotRecords kept;
  {
    MovieSemaphoreHold hold;
    {
      std::lock_guard lock(Movies().recordLock);
      if (Movies().suspended != 0) return 1;
      kept = Movies().records;
    }
    for (int slot = 0; slot < kMovieSlots; ++slot) {
      MovieSlotRecord& r = kept.slots[slot];
      if (r.inUse == 0) continue;
      SetAutoIntLayer(1);
      ControlHeld(slot, kMoviePause, r.loop, hold);
      // A record restored from a save has no movie to ask; its position stays as saved.
      const int position = PositionHeld(slot);
      if (position >= 0) r.savedPosition = position;
      CloseHeld(slot);
    }
    std::lock_guard lock(Movies().recordLock);
    Movies().suspendedRecords = kept;
    Movies().suspended = 1;
  }
  KeepInSavePoint(kept);
  return 1;
}

int MovieResumeAll() {
  MovieSlotRecords kept;
  {
    MovieSemaphoreHold hold;
    {
      std::lock_guard lock(Movies().recordLock);
      if (Movies().suspended == 0) return 1;
      kept = Movies().suspendedRecords;
      Movies().records = kept;
    }
    for (int slot = 0; slot < kMovieSlots; ++slot) {
      const MovieSlotRecord stored = kept.slots[slot];
      if (stored.inUse == 0) continue;
      SetAutoIntLayer(0);
      ClearPlane(stored.plane);
      if (LoadHeld(slot, OpenFromRecord(stored)) != 0) {
        SeekHeld(slot, stored.savedPosition);
        if (stored.state == kMoviePlaying || stored.state == kMoviePaused)
          ControlHeld(slot, stored.state, stored.loop, hold);
      }
      std::lock_guard lock(Movies().recordLock);
      kept.slots[slot] = Movies().records.slots[slot];
    }
    std::lock_guard lock(Movies().recordLock);
    Movies().suspended = 0;
  }
  KeepInSavePoint(kept);
  return 1;
}

MovieSlotRecords ReadMovieRecords() {
  std::lock_guard lock(Movies().recordLock);
  return Movies().suspended != 0 ? Movies().suspendedRecords : Movies().records;
}

void RestoreMovieRecords(const MovieSlotRecords& records) {
  std::lock_guard lock(Movies().recordLock);
  Movies().records = records;
  // Rebuilding the movies after the screen that loaded the save brings the save's movies.
  if (Movies().suspended != 0) Movies().suspendedRecords = records;
}

}  // namespace nivar::movie
