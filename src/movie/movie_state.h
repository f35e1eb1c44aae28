// The movie subsystem's process-wide state, reached through Movies().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/locks.h"
#include "movie/loop_watcher.h"
#include "movie/movie.h"
#include "movie/movie_records.h"
#include "movie/player.h"

namespace nivar::movie {

// What the composer reads of a slot without a lock.
struct SlotFrames {
  std::atomic<int32_t> plane{-1};       // the FlipPlane the slot's movie fills; -1 none
  std::atomic<uint32_t> writeIndex{0};  // the flip buffer the next frame goes to
  std::atomic<uint32_t> delivered{0};   // frames handed over since the movie opened
};

// One opened slot.
struct OpenMovie {
  std::shared_ptr<MoviePlayer> player;
  LoopWatcher watcher;
  // What MovieSizeGet answers: the picture in the plane, or the video's own in the direct mode.
  int width = 0, height = 0;
};

struct MovieState {
  // Taken alone, never while waiting for another lock: saves read and write the records
  // without the movie semaphore.
  std::mutex recordLock;
  MovieSlotRecords records{};
  MovieSlotRecords suspendedRecords{};  // as they were when the movies were taken down
  int32_t suspended = 0;

  // Under the movie semaphore.
  std::unique_ptr<OpenMovie> open[kMovieSlots];

  SlotFrames frames[kMovieSlots];
  MovieHooks hooks;
};

MovieState& Movies();

inline bool SlotNumberOk(int slot) {
  return slot >= 0 && slot < kMovieSlots;
}

// Holds the movie semaphore; playback's start wait lets go of it for a while.
class MovieSemaphoreHold {
 public:
  MovieSemaphoreHold() { Acquire(); }
  ~MovieSemaphoreHold() {
    if (held_) Locks().movie.Release();
  }
  MovieSemaphoreHold(const MovieSemaphoreHold&) = delete;
  MovieSemaphoreHold& operator=(const MovieSemaphoreHold&) = delete;

  void Acquire() {
    Locks().movie.Acquire();
    held_ = true;
  }
  void Release() {
    held_ = false;
    Locks().movie.Release();
  }

 private:
  bool held_ = false;
};

}  // namespace nivar::movie
