// The star effect's particles and what its thread does to them each pass, as functions of the
// time, the pointer and the generator, so every step can be checked on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "archive/msvc_rand.h"
#include "core/input_state.h"
#include "platform/sync.h"

namespace nivar::graphics {

inline constexpr int kStarRecords = 1000;

// A record whose life is below 1 is free.
struct StarParticle {
  double x = 0, y = 0, vx = 0, vy = 0;
  int32_t life = 0;
  // Aged below 10 at its last move: its drift has run out and the next move ends it.
  bool spent = false;
};

struct StarParams {
  int32_t count = 0;  // records in use, 0..kStarRecords
  int32_t lifeBase = 0, lifeRange = 0;
  int32_t colourMode = 0;  // 0 red, 1 green, 2 blue; any other draws nothing
};

// The parameters and the records, both under the star-effect lock.
struct StarTable {
  StarParams params;
  StarParticle particles[kStarRecords];
};

// The records in use.
std::span<StarParticle> UsedStars(StarTable& table);
std::span<const StarParticle> UsedStars(const StarTable& table);

// How many stars one spawn check adds for a pointer that moved `distance` (|dx| + |dy|) since
// the last check: one at rest or for a small move, four for a move of 22 pixels or more.
int StarsPerSpawn(int64_t distance);

// A new star around `pointer`, its draws taken from `rand` in this order: sign and size of the x
// offset, sign and size of the y offset, the two velocities, the life. A moving pointer's
// stars drift up and to the left; a resting pointer's go one pixel a move each way.
StarParticle NewStar(GamePoint pointer, bool moving, int32_t lifeBase, int32_t lifeRange,
                     archive::MsvcRand& rand);

// Puts up to StarsPerSpawn(distance) new stars into the first free records; stops when none is
// left. Returns how many it placed.
int SpawnStars(std::span<StarParticle> used, GamePoint pointer, int64_t distance,
               const StarParams& params, archive::MsvcRand& rand);

// One move of a live record: drift, age by 3 and speed up while young; it dies past the top or
// left edge, when its life runs out, or the move after it was spent.
void MoveStar(StarParticle& p);

// The star thread's memory between passes.
struct StarPacer {
  uint32_t lastTick = 0, lastSpawnCheck = 0, lastMove = 0;
  GamePoint lastPointer;
  archive::MsvcRand rand;
};

StarPacer StartStarPacer(uint32_t now);

// One pass of the star thread at `now`. More than 10 ms after the last tick it takes `lock` and
// checks for spawning (every 60 ms while the pointer moves, every 800 ms while it rests; the
// generator seeded with the time) and, more than 30 ms after the last move, moves every live
// record. Otherwise it does nothing.
void RunStarPass(StarPacer& pacer, uint32_t now, StarTable& table, platform::Lock& lock,
                 const std::function<GamePoint()>& pointer);

}  // namespace nivar::graphics
