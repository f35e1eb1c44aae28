// The movie slot records that scripts and save points see: one per slot, part of the game state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace nivar::movie {

inline constexpr int kMovieSlots = 5;
inline constexpr size_t kMovieFileNameSize = 32;  // with its terminating NUL

enum MovieSlotState : int32_t {
  kMoviePlaying = 1,
  kMovieStopped = 2,  // also: opened, not yet started
  kMoviePaused = 3,
  kMovieClosed = 4,
};

// Control commands of MovieControl.
enum MovieCommand : int32_t { kMoviePlay = 1, kMovieStop = 2, kMoviePause = 3 };

struct MovieSlotRecord {
  int32_t inUse;    // 1 while a movie is opened in the slot
  int32_t state;    // MovieSlotState
  int32_t user[4];  // given to MovieLoad and given back when the slot is rebuilt
  int32_t reserved;
  int32_t savedPosition;  // ms, stored by MoviePauseAll
  int32_t volume;
  int32_t loop;                       // the loop argument of the last control command
  char fileName[kMovieFileNameSize];  // below "movie/"
  int32_t plane;                      // the FlipPlane, or negative for the direct mode
};
static_assert(sizeof(MovieSlotRecord) == 76);
static_assert(offsetof(MovieSlotRecord, fileName) == 40);
static_assert(offsetof(MovieSlotRecord, plane) == 72);
static_assert(std::is_trivially_copyable_v<MovieSlotRecord>);

struct MovieSlotRecords {
  MovieSlotRecord slots[kMovieSlots];
};
static_assert(sizeof(MovieSlotRecords) == 5 * 76);

}  // namespace nivar::movie
