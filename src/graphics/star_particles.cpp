/*
 * Runs the star thread's work on one pass at a time. RunStarPass throttles itself to ticks more
 * than 10 ms apart and takes the lock. At each spawn check (60 ms while the pointer moves, 800 ms
 * at rest) it reseeds the generator with the time and lets SpawnStars fill free records through
 * NewStar. At each move check (over 30 ms) it ages every live record with MoveStar. A StarPacer
 * from StartStarPacer carries the timers, the last pointer position and the generator between
 * passes. A record counts as free once its life is below 1, and Kill zeroes every field.
 */
#include "graphics/star_particles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr uint32_t kTickMs = 10;
constexpr uint32_t kMoveMs = 30;
constexpr uint32_t kMovingSpawnMs = 60;
constexpr uint32_t kRestingSpawnMs = 800;
constexpr int kOffsetRange = 15;

int64_t Distance(GamePoint a, GamePoint b) {
  // Each coordinate is widened to 64 bits before subtracting, so the difference of two extreme
  // values cannot overflow.
  return std::llabs(int64_t{a.x} - b.x) + std::llabs(int64_t{a.y} - b.y);
}

// The generator's sign draw comes before the value it applies to.
double Offset(archive::MsvcRand& rand) {
  const bool plus = rand.Next() % 2 != 0;
  // The size is 0 .. 14, so offsets run from -14 to 14; a size of 0 gives 0 whichever sign was
  // drawn.
  const int size = rand.Next() % kOffsetRange;
  return plus ? size : -size;
}

double Tenths(archive::MsvcRand& rand) {
  // One of 0.0, 0.1 .. 0.9.
  return (rand.Next() % 10) / 10.0;
}

void Kill(StarParticle& p) {
  p = StarParticle{};
}

}  // namespace

std::span<StarParticle> UsedStars(StarTable& table) {
  return {table.particles, static_cast<size_t>(table.params.count)};
}

std::span<const StarParticle> UsedStars(const StarTable& table) {
  return {table.particles, static_cast<size_t>(table.params.count)};
}

int StarsPerSpawn(int64_t distance) {
  return distance / 2 < 11 ? 1 : 4;
}

StarParticle NewStar(GamePoint pointer, bool moving, int32_t lifeBase, int32_t lifeRange,
                     archive::MsvcRand& rand) {
  StarParticle p;
  p.x = pointer.x + Offset(rand);
  p.y = pointer.y + Offset(rand);
  if (moving) {
    const int a = rand.Next() % 5;
    // With a in 0 .. 4, vx runs from -0.1 to -4.6, which is always leftward because MoveStar adds
    // it to x; vy runs from 0.1 to 4.0, which is always upward because MoveStar subtracts it from
    // y.
    p.vx = -(a * 0.9 + Tenths(rand) + 0.1);
    const int b = rand.Next() % 4;
    p.vy = b + Tenths(rand) + 0.1;
  } else {
    // Each axis gets +1 or -1, so a resting pointer's star moves one pixel diagonally per move.
    p.vx = rand.Next() % 2 != 0 ? 1.0 : -1.0;
    p.vy = rand.Next() % 2 != 0 ? 1.0 : -1.0;
  }
  // A range below 1 would divide by zero; the life is then the base alone.
  const int64_t spread = lifeRange > 0 ? rand.Next() % lifeRange : 0;
  // The sum is taken in 64 bits and capped; if it comes out below 1, the record stays free.
  p.life = static_cast<int32_t>(std::min<int64_t>(spread + lifeBase, INT32_MAX));
  return p;
}

int SpawnStars(std::span<StarParticle> used, GamePoint pointer, int64_t distance,
               const StarParams& params, archive::MsvcRand& rand) {
  const int wanted = StarsPerSpawn(distance);
  int placed = 0;
  size_t next = 0;
  while (placed < wanted) {
    while (next < used.size() && used[next].life >= 1) ++next;
    // When the table is full, fewer than wanted are placed and the return value says so.
    if (next == used.size()) break;
    used[next] = NewStar(pointer, distance != 0, params.lifeBase, params.lifeRange, rand);
    ++placed;
  }
  return placed;
}

void MoveStar(StarParticle& p) {
  // A record marked spent is cleared on this move without drifting.
  if (p.spent) {
    Kill(p);
    return;
  }
  p.x += p.vx;
  p.y -= p.vy;
  // Only the left and top edges are checked here; StampStar rejects positions near the right and
  // bottom.
  if (p.x < 0 || p.y < 0) {
    Kill(p);
    return;
  }
  const int32_t old = p.life;
  p.life -= 3;
  // The speed-up shrinks as the pre-move life grows. For example, old 45 gives tens 4, so vx drops
  // by 0.0375 and vy rises by 0.0625.
  if (old >= 10) {
    const int tens = old / 10;
    p.vx -= 0.15 / tens;
    p.vy += 0.25 / tens;
  } else {
    p.spent = true;
  }
  // Lives of 0 .. 2 are not cleared, but they already count as free and RunStarPass no longer
  // moves them.
  if (p.life < 0) Kill(p);
}

StarPacer StartStarPacer(uint32_t now) {
  StarPacer pacer;
  // All three timers count from the start, so nothing happens until more than 10 ms have passed.
  pacer.lastTick = pacer.lastSpawnCheck = pacer.lastMove = now;
  return pacer;
}

void RunStarPass(StarPacer& pacer, uint32_t now, StarTable& table, platform::Lock& lock,
                 const std::function<GamePoint()>& pointer) {
  if (platform::Elapsed(now, pacer.lastTick) <= kTickMs) return;
  pacer.lastTick = now;
  platform::LockGuard guard(lock);
  // This reading only picks the spawn interval; the spawn itself uses a fresh reading.
  const int64_t moved = Distance(pointer(), pacer.lastPointer);
  const uint32_t interval = moved != 0 ? kMovingSpawnMs : kRestingSpawnMs;
  if (platform::Elapsed(now, pacer.lastSpawnCheck) >= interval) {
    pacer.lastSpawnCheck = now;
    const GamePoint at = pointer();
    pacer.rand.Seed(now);
    SpawnStars(UsedStars(table), at, Distance(at, pacer.lastPointer), table.params, pacer.rand);
    // The last position changes only at spawn checks, so the distance always measures movement
    // since the previous check.
    pacer.lastPointer = at;
  }
  // The move check is timed separately from the spawn check, but both run under the same lock.
  if (platform::Elapsed(now, pacer.lastMove) > kMoveMs) {
    pacer.lastMove = now;
    for (StarParticle& p : UsedStars(table))
      if (p.life > 0) MoveStar(p);
  }
}

}  // namespace nivar::graphics
