// Movies: five slots that play movie files into FlipPlanes (from where movie layers show them) or
// straight into the window, with their sound. Slots are numbered 0 to 4; an operation given any
// other number does nothing and answers as a missing movie does.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "movie/movie_records.h"

namespace nivar::movie {

// What the subsystems above add. Set before the first movie opens; unset hooks do nothing.
struct MovieHooks {
  // A wait in a script thread; false once the engine quits. Unset: a plain sleep.
  std::function<bool(uint32_t ms)> sleepChecked;
  // `:AutoIntLayer`, which holds the frame tick while the movies are taken down.
  std::function<void(int32_t value)> setAutoIntLayer;
  // Every frame handed over (the movie tick). Runs on a player's thread.
  std::function<void()> frameArrived;
  // The records as taking the movies down and rebuilding them leave them, for the save-point
  // buffer: a save made from a system screen holds the movies as they were.
  std::function<void(const MovieSlotRecords& records)> keepInSavePoint;
};

MovieHooks& Hooks();

// Connects the composer's movie layers to the slots.
void StartMovies();

struct MovieOpen {
  std::string_view fileName;  // GBK, below "movie/"; at most 31 bytes
  int32_t user[4] = {};
  int32_t volume = 0;  // 0 .. 10000 at full movie volume; 0 is silent
  int32_t plane = 0;   // a FlipPlane, or negative for the window itself
};

// Thread 0's start: no slot holds a movie afterwards.
void MovieInitThread();
// Opens the file into the slot (closing what it held), stopped at its start. 1 when it opened;
// 0 for a bad slot or after reporting why the movie cannot play (the slot is then closed).
int MovieLoad(int slot, const MovieOpen& open);
// Commands: kMoviePlay (value != 0 loops; waits up to 5000 ms for playback to advance),
// kMovieStop, kMoviePause; any other command is only stored as the slot's state. 0 for an empty
// slot.
int MovieControl(int slot, int command, int value);
// 1 when a movie was closed.
int MovieRelease(int slot);
void MovieCloseAll();
// Moves to `ms` / 1000 whole seconds; answers `ms`, or -1.
int MovieSeek(int slot, int ms);
// Milliseconds from the movie's start, or -1.
int MoviePositionGet(int slot);
// 1 playing, 2 stopped or at its end, 3 paused, 4 no movie.
int VideoStateGet(int slot);
// The size of the picture the movie delivers; false without a movie.
bool MovieSizeGet(int slot, int* width, int* height);
// The flip buffer (0..2) holding the newest complete frame; -1 without a movie or before its
// first frame. Takes no lock: the composer asks while it composes.
int MovieNewestFrame(int slot);
// The same for the movie that plays into FlipPlane `planeNumber`.
int MovieBufferForPlane(int planeNumber);
// Completed loops of a looping slot since it was last started.
int MovieLoopCount(int slot);

// Taking every movie down around a system screen, and rebuilding them where they stopped. A
// second take-down while down, or a rebuild while up, does nothing.
int MoviePauseAll();
int MovieResumeAll();

// The window's confirmed quit: every movie stops.
void MovieStopAll();
// The game reset: every movie closed and every record cleared.
void ResetMoviesForNewGame();

// 1 where the display can show the pictures of the direct mode as a video overlay.
int VideoOverlayCheck();

// The records a save point keeps (while the movies are down, as they were before), and putting
// saved ones back. No movie is rebuilt; while the movies are down, rebuilding them brings these.
MovieSlotRecords ReadMovieRecords();
void RestoreMovieRecords(const MovieSlotRecords& records);

}  // namespace nivar::movie
