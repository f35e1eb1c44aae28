// The slot operations for callers that already hold the movie semaphore (the public operations
// and the take-down and rebuild of all movies). The slot numbers are checked by the caller.
#pragma once

#include "movie/movie.h"
#include "movie/movie_state.h"

namespace nivar::movie {

int LoadHeld(int slot, const MovieOpen& open);
// Playback's start wait lets go of `hold` for its length.
int ControlHeld(int slot, int command, int value, MovieSemaphoreHold& hold);
int CloseHeld(int slot);
int SeekHeld(int slot, int ms);
int PositionHeld(int slot);

// A FlipPlane's number: MaxPlane .. MaxPlane + MaxFlipPlane - 1.
bool FlipPlaneNumber(int plane);

// The load arguments a record holds.
MovieOpen OpenFromRecord(const MovieSlotRecord& record);

}  // namespace nivar::movie
