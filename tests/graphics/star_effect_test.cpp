// The star effect: the stamp, the particles' spawn, drift and life on a manual clock, drawing
// into the composed frame, and the thread that follows the engine's pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "core/input_state.h"
#include "core/locks.h"
#include "graphics/compose.h"
#include "graphics/graphics_fixture.h"
#include "graphics/plane_fixture.h"
#include "graphics/star_effect.h"
#include "graphics/star_particles.h"
#include "graphics/star_stamp.h"
#include "platform/clock.h"

namespace nivar::graphics {
namespace {

using testing::TestPlane;

// The generator as the runtime library defines it, kept apart from the engine's.
struct RefRand {
  // Each draw is state * 214013 + 2531011, and the result is bits 16 to 30, in the range 0 to
  // 32767. Seed 1 gives state 2745024, and 2745024 >> 16 = 41.
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

// The stamp written out from its description: rows 0 to 7, then rows 5 down to 0 again.
uint8_t RefStamp(int row, int column) {
  static const uint8_t kTop[8][14] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 30, 45, 45, 30, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 30, 45, 65, 65, 45, 30, 0, 0, 0, 0},
      {0, 0, 0, 30, 45, 65, 90, 90, 65, 45, 30, 0, 0, 0},
      {0, 0, 30, 45, 65, 90, 130, 130, 90, 65, 45, 30, 0, 0},
      {0, 30, 45, 65, 90, 130, 165, 165, 130, 90, 65, 45, 30, 0},
      {0, 45, 65, 90, 130, 165, 190, 190, 165, 130, 90, 65, 45, 0},
      {0, 45, 65, 90, 130, 165, 255, 190, 165, 130, 90, 65, 45, 0},
  };
  // The first 8 rows come straight from the table; rows 8 to 13 mirror rows 5 down to 0, so row 13
  // reads row 0.
  return kTop[row <= 7 ? row : 13 - row][column];
}

// `base` with one star added at (x, y), computed cell by cell.
std::vector<uint8_t> WithStar(TestPlane& base, int x, int y, int s, int mode) {
  // Rows are stored bottom-up, so top-down row y + row lives at stored row h - 1 - (y + row).
  const int w = base->colorHeader.biWidth, h = base->colorHeader.biHeight;
  std::vector<uint8_t> out = base.Colour();
  // Mode 0 adds to byte 2, mode 1 to byte 1, and mode 2 to byte 0.
  const int byte = 2 - mode;  // blue, green, red in memory
  for (int row = 0; row < 14; ++row)
    for (int column = 0; column < 14; ++column) {
      const size_t at = (size_t(h - 1 - (y + row)) * size_t(w) + size_t(x + column)) * 3;
      const int c = RefStamp(row, column);
      for (int k = 0; k < 3; ++k) {
        int add = 0;
        // The 255 cell adds s * 255 / 256 to all three bytes. Any other cell adds c * s / 256 to
        // the mode's byte only, and every sum is capped at 255.
        if (c == 255)
          add = s * 255 / 256;
        else if (k == byte)
          add = c * s / 256;
        out[at + size_t(k)] = uint8_t(std::min(255, out[at + size_t(k)] + add));
      }
    }
  return out;
}

TEST(StarStampTest, StrengthFadesOverTheLastTwentyOfALife) {
  const struct {
    int32_t life;
    int strength;
  } cases[] = {{1, 6}, {10, 60}, {20, 120}, {21, 255}, {500, 255}};
  // The cases fit life × 6 up to a life of 20, and full strength 255 above it.
  for (const auto& c : cases) EXPECT_EQ(StarStrength(c.life), c.strength) << c.life;
}

TEST(StarStampTest, AddsTheStampInTheColourOfItsMode) {
  // Life 30 stamps at full strength, and life 10 at the faded strength 60.
  const struct { int mode, life; } cases[] = {{0, 30}, {1, 30}, {2, 30}, {0, 10}, {1, 10}, {2, 10}};
  for (const auto& c : cases) {
    TestPlane plane(40, 30);
    plane.Fill(0, 0, 0, 0);
    const std::vector<uint8_t> expected = WithStar(plane, 9, 7, StarStrength(c.life), c.mode);
    StampStar(*plane, 9, 7, StarStrength(c.life), c.mode, 40, 30);
    EXPECT_EQ(plane.Colour(), expected) << "mode " << c.mode << " life " << c.life;
  }
  TestPlane plane(40, 30);
  plane.Fill(0, 0, 0, 0);
  StampStar(*plane, 9, 7, 255, 0, 40, 30);
  // The 255 cell is row 7, column 6, which lands at (9 + 6, 7 + 7) and adds 255 * 255 / 256 = 254
  // to every byte.
  EXPECT_EQ(plane.At(15, 14, 0), 254) << "white centre, blue";
  EXPECT_EQ(plane.At(15, 14, 2), 254) << "white centre, red";
  // Column 7 of row 7 holds 190, which goes to byte 2 alone in mode 0.
  EXPECT_EQ(plane.At(16, 14, 2), 190 * 255 / 256);
  EXPECT_EQ(plane.At(16, 14, 1), 0);
}

TEST(StarStampTest, SumsAreCappedAt255) {
  for (const int life : {1, 30}) {
    TestPlane plane(40, 30);
    plane.Fill(250, 250, 250, 0);
    const std::vector<uint8_t> expected = WithStar(plane, 3, 4, StarStrength(life), 0);
    StampStar(*plane, 3, 4, StarStrength(life), 0, 40, 30);
    EXPECT_EQ(plane.Colour(), expected) << life;
  }
  TestPlane plane(40, 30);
  plane.Fill(250, 250, 250, 0);
  StampStar(*plane, 3, 4, 6, 0, 40, 30);
  EXPECT_EQ(plane.At(3 + 5, 4 + 1, 2), 250) << "30 * 6 / 256 adds nothing";
  EXPECT_EQ(plane.At(3 + 6, 4 + 1, 2), 251) << "45 * 6 / 256 adds 1";
  // A full-strength stamp on top of 251 would give 251 + 44, so the cap holds it at 255.
  StampStar(*plane, 3, 4, 255, 0, 40, 30);
  EXPECT_EQ(plane.At(3 + 6, 4 + 1, 2), 255);
}

// The window cases draw at 24 but not at 25, so both x and y must stay at most the window size
// minus 16. Against a 20 × 16 target the 14-cell stamp must also fit: x 6 fits (6 + 14 = 20), x 7
// does not, and y 3 overruns 16.
TEST(StarStampTest, SkipsStampsNearTheEdgesAndOtherModes) {
  const struct {
    int x, y, mode, targetW, targetH;
    bool drawn;
  } cases[] = {
      {40 - 16, 0, 0, 40, 30, true},
      {40 - 15, 0, 0, 40, 30, false},
      {0, 30 - 16, 1, 40, 30, true},
      {0, 30 - 15, 1, 40, 30, false},
      {-1, 5, 2, 40, 30, false},
      {5, -1, 2, 40, 30, false},
      {5, 5, 3, 40, 30, false},
      {5, 5, -1, 40, 30, false},
      // A target smaller than the window: the stamp must fit inside it.
      {6, 2, 0, 20, 16, true},
      {7, 2, 0, 20, 16, false},
      {2, 3, 0, 20, 16, false},
  };
  for (const auto& c : cases) {
    TestPlane plane(c.targetW, c.targetH);
    plane.Fill(0, 0, 0, 0);
    const std::vector<uint8_t> expected =
        c.drawn ? WithStar(plane, c.x, c.y, 255, c.mode) : plane.Colour();
    StampStar(*plane, c.x, c.y, 255, c.mode, 40, 30);
    EXPECT_EQ(plane.Colour(), expected) << c.x << "," << c.y << " mode " << c.mode;
  }
}

TEST(StarParticlesTest, NewStarsTakeTheirDrawsInOrder) {
  RefRand seeded{1};
  const std::vector<int> known = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962};
  for (int expected : known) ASSERT_EQ(seeded.Next(), expected);

  archive::MsvcRand rand(1);
  StarParticle p = NewStar({100, 50}, true, 20, 7, rand);
  // With the direction flag set, nine draws are used in order: sign and distance for x, sign and
  // distance for y, two parts for vx, two for vy, then life. Draws 19169 and 15724 give vx -(4 ×
  // 0.9 + 0.4 + 0.1).
  EXPECT_EQ(p.x, 100 + 2) << "41 odd: +, 18467 % 15";
  EXPECT_EQ(p.y, 50 - 10) << "6334 even: -, 26500 % 15";
  EXPECT_DOUBLE_EQ(p.vx, -(4 * 0.9 + 0.4 + 0.1));
  EXPECT_DOUBLE_EQ(p.vy, 2 + 0.8 + 0.1);
  EXPECT_EQ(p.life, 26962 % 7 + 20);

  rand.Seed(1);
  // Without the flag, vx and vy are only ±1, chosen by the parity of draws 5 and 6. Life therefore
  // takes the seventh draw, 11478.
  p = NewStar({100, 50}, false, 20, 7, rand);
  EXPECT_EQ(p.x, 102);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(p.vx, 1.0) << "19169 odd";
  EXPECT_EQ(p.vy, -1.0) << "15724 even";
  EXPECT_EQ(p.life, 11478 % 7 + 20);

  // The same order holds for other seeds, traced against RefRand's nine draws.
  for (uint32_t seed : {2u, 869u, 123456u}) {
    RefRand ref{seed};
    int r[9];
    for (int& v : r) v = ref.Next();
    rand.Seed(seed);
    p = NewStar({300, 200}, true, 5, 40, rand);
    EXPECT_EQ(p.x, 300 + (r[0] % 2 ? 1 : -1) * (r[1] % 15)) << seed;
    EXPECT_EQ(p.y, 200 + (r[2] % 2 ? 1 : -1) * (r[3] % 15)) << seed;
    EXPECT_DOUBLE_EQ(p.vx, -((r[4] % 5) * 0.9 + (r[5] % 10) / 10.0 + 0.1)) << seed;
    EXPECT_DOUBLE_EQ(p.vy, (r[6] % 4) + (r[7] % 10) / 10.0 + 0.1) << seed;
    EXPECT_EQ(p.life, r[8] % 40 + 5) << seed;
  }
}

TEST(StarParticlesTest, SpawnsFillTheFirstFreeRecords) {
  const struct {
    int64_t distance;
    int placed;
  } cases[] = {{0, 1}, {21, 1}, {22, 4}, {400, 4}};
  for (const auto& c : cases) {
    StarParticle table[8];
    table[0].life = 5;
    table[2].life = 9;
    const StarParams params{8, 50, 1, 0};
    archive::MsvcRand rand(77);
    EXPECT_EQ(SpawnStars(table, {60, 60}, c.distance, params, rand), c.placed) << c.distance;
    // Busy records 0 and 2 are skipped, and new stars fill 1, 3, 4 and 5 in that order.
    EXPECT_EQ(table[0].life, 5);
    EXPECT_EQ(table[2].life, 9);
    const int expectedFree[] = {1, 3, 4, 5};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(table[expectedFree[k]].life, k < c.placed ? 50 : 0) << c.distance << " " << k;
  }

  StarParticle full[2];
  full[0].life = full[1].life = 1;
  archive::MsvcRand rand(5);
  EXPECT_EQ(SpawnStars(full, {1, 1}, 100, StarParams{2, 10, 1, 0}, rand), 0);
  // A full table returns before drawing, so the generator state stays 5.
  EXPECT_EQ(rand.state(), 5u) << "no draw without a free record";
  StarParticle one[2];
  one[1].life = 4;
  EXPECT_EQ(SpawnStars(one, {1, 1}, 100, StarParams{2, 10, 1, 0}, rand), 1);
  // An empty table places nothing even with default params.
  EXPECT_EQ(SpawnStars(std::span<StarParticle>{}, {1, 1}, 0, StarParams{}, rand), 0);
}

TEST(StarParticlesTest, AMoveDriftsAgesAndKills) {
  struct Case {
    StarParticle before;
    StarParticle after;
  };
  // x adds vx and y subtracts vy, both at the old speed, and life drops by 3. The speed change is
  // divided by the old life / 10: 3 at 30, 2 at 25 and 1 at 10.
  const Case cases[] = {
      // Old life 30: a third of the speed change.
      {{10, 10, -1.5, 2, 30}, {8.5, 8, -1.5 - 0.15 / 3, 2 + 0.25 / 3, 27}},
      {{10, 10, -1, 1, 10}, {9, 9, -1 - 0.15, 1 + 0.25, 7}},
      {{10, 10, 1, -1, 25}, {11, 11, 1 - 0.15 / 2, -1 + 0.25 / 2, 22}},
      // Below 10 the drift is spent: it keeps its speed and ends at the next move.
      {{10, 10, -1, 1, 9}, {9, 9, -1, 1, 6, true}},
      {{9, 9, -1, 1, 6, true}, {}},
      // Past the left or top edge, or out of life.
      {{0.5, 10, -1, 0, 40}, {}},
      {{10, 1, 0, 2, 40}, {}},
      {{10, 10, -1, 1, 2}, {}},
      {{0, 0, 0, 0, 3}, {0, 0, 0, 0, 0, true}},
  };
  for (const Case& c : cases) {
    StarParticle p = c.before;
    MoveStar(p);
    EXPECT_DOUBLE_EQ(p.x, c.after.x) << c.before.life;
    EXPECT_DOUBLE_EQ(p.y, c.after.y) << c.before.life;
    EXPECT_DOUBLE_EQ(p.vx, c.after.vx) << c.before.life;
    EXPECT_DOUBLE_EQ(p.vy, c.after.vy) << c.before.life;
    EXPECT_EQ(p.life, c.after.life) << c.before.life;
    EXPECT_EQ(p.spent, c.after.spent) << c.before.life;
  }
}

// Passes of the star thread, one a millisecond on a manual clock, as the thread runs them.
class StarPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock replaces the platform clock until TearDown puts none back.
    platform::SetClock(&clock_);
    pacer_ = StartStarPacer(clock_.TickMs());
  }
  void TearDown() override { platform::SetClock(nullptr); }
  // Each millisecond gets one pass, and the pointer is asked at that pass's time.
  void RunUntil(uint32_t t) {
    while (clock_.TickMs() < t) {
      clock_.Advance(1);
      RunStarPass(pacer_, clock_.TickMs(), table_, lock_,
                  [this] { return pointer_(clock_.TickMs()); });
    }
  }
  int Alive() const {
    int n = 0;
    // Only the records UsedStars yields are counted.
    for (const StarParticle& p : UsedStars(table_)) n += p.life > 0 ? 1 : 0;
    return n;
  }

  platform::ManualClock clock_{0};
  platform::Lock lock_;
  StarTable table_;
  StarPacer pacer_;
  std::function<GamePoint(uint32_t)> pointer_ = [](uint32_t) { return GamePoint{200, 200}; };
};

TEST_F(StarPassTest, ARestingPointerSpawnsOneStarEvery800Ms) {
  // Far enough from the top and left edges that no star drifts past them in the test's time.
  pointer_ = [](uint32_t) { return GamePoint{600, 600}; };
  // Up to 20 records, each star living 1000.
  table_.params = {20, 1000, 1, 0};
  // Passes tick every 11 ms; the first check sees the jump from (0, 0) and spawns four.
  const struct {
    uint32_t at;
    int alive;
  } steps[] = {{65, 0}, {66, 4}, {868, 4}, {869, 5}, {1671, 5}, {1672, 6}};
  for (const auto& s : steps) {
    RunUntil(s.at);
    EXPECT_EQ(Alive(), s.alive) << s.at;
    // Records 0 to 3 hold the first four, so the new star is record 4. It must match NewStar with
    // the flag off and a generator seeded with the time, 869.
    if (s.at == 869) {
      archive::MsvcRand rand(869);
      const StarParticle expected = NewStar({600, 600}, false, 1000, 1, rand);
      EXPECT_EQ(table_.particles[4].x, expected.x);
      EXPECT_EQ(table_.particles[4].y, expected.y);
      EXPECT_EQ(table_.particles[4].vx, expected.vx);
      EXPECT_EQ(table_.particles[4].life, 1000) << "seeded with the time, not moved yet";
    }
  }
}

TEST_F(StarPassTest, AMovingPointerSpawnsEvery60Ms) {
  // Checks come every 66 ms (6 ticks): a pointer moving k pixels a tick moved 6k since the last.
  const struct { int perTick, perCheck; } cases[] = {{1, 1}, {3, 1}, {4, 4}};
  for (const auto& c : cases) {
    // Every case starts from time 0 with a new pacer and an empty table.
    clock_.Set(0);
    pacer_ = StartStarPacer(0);
    table_ = StarTable{};
    table_.params = {100, 1000, 1, 2};
    pointer_ = [&c](uint32_t now) { return GamePoint{100 + int(now / 11) * c.perTick, 300}; };
    // The first check at 66 sees a jump from (0, 0) and places four.
    RunUntil(66);
    EXPECT_EQ(Alive(), 4) << c.perTick;
    RunUntil(131);
    EXPECT_EQ(Alive(), 4) << c.perTick;
    RunUntil(132);
    // 6 and 18 pixels since the last check give one star, and 24 give four, matching the 22-pixel
    // split in SpawnsFillTheFirstFreeRecords.
    EXPECT_EQ(Alive(), 4 + c.perCheck) << c.perTick;
    RunUntil(198);
    EXPECT_EQ(Alive(), 4 + 2 * c.perCheck) << c.perTick;
  }
}

TEST_F(StarPassTest, ShortLivesEndAndFullTablesSpawnNothing) {
  // Life 12: 9 at the move in the spawning pass, 6 and spent at 99, gone at 132.
  table_.params = {10, 12, 1, 0};
  RunUntil(66);
  EXPECT_EQ(Alive(), 4);
  RunUntil(131);
  EXPECT_EQ(Alive(), 4);
  EXPECT_TRUE(table_.particles[0].spent);
  RunUntil(132);
  EXPECT_EQ(Alive(), 0);

  // A fresh thread's first check sees a move from (0, 0): four wanted, two records in use.
  table_ = StarTable{};
  // Count 2 limits placement to two records, so only two of the four wanted are placed.
  table_.params = {2, 1000, 1, 0};
  pacer_ = StartStarPacer(132);
  RunUntil(132 + 66);
  EXPECT_EQ(Alive(), 2);
  RunUntil(132 + 1000);
  EXPECT_EQ(Alive(), 2);

  table_ = StarTable{};
  table_.params = {0, 1000, 1, 0};
  pacer_ = StartStarPacer(clock_.TickMs());
  RunUntil(3000);
  // With count 0, no record is ever used.
  for (const StarParticle& p : table_.particles) ASSERT_EQ(p.life, 0) << "a count of 0 spawns none";
}

// The effect as the engine runs it: composer step, thread, pointer.
class StarEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen, window and display are all 64 × 48, so stamps fit the window check.
    PlaneConfig c = testing::GraphicsTest::SmallConfig();
    c.screenWidth = c.windowWidth = c.displayWidth = kW;
    c.screenHeight = c.windowHeight = c.displayHeight = kH;
    c.lastWidth = kW;
    c.lastHeight = kH;
    ASSERT_TRUE(CreatePlanes(c));
    saved_ = InputPorts();
    // The cursor hook reads atomics, so the test thread can move the pointer while the star thread
    // reads it.
    InputPorts().cursorInGame = [this] { return GamePoint{px_.load(), py_.load()}; };
  }
  void TearDown() override {
    // The effect is switched off before the planes, hooks, input ports and table are reset.
    SwitchStarEffect(0, {});
    ReleasePlanes();
    Graphics().hooks = GraphicsHooks{};
    InputPorts() = saved_;
    Graphics().stars.table = StarTable{};
  }
  void Put(int k, double x, double y, int32_t life) {
    StarParticle& p = Graphics().stars.table.particles[k];
    // The record is cleared first, so no speed or spent flag is left over.
    p = StarParticle{};
    p.x = x;
    p.y = y;
    p.life = life;
  }
  // Polls the table until `found` holds for a live star; false after 10 s.
  bool WaitForStar(const std::function<bool(const StarParticle&)>& found) {
    // Up to 10000 polls, one millisecond apart.
    for (int i = 0; i < 10000; ++i) {
      {
        // The lock covers only the reading, so the star thread can write during the sleep.
        platform::LockGuard star(Locks().star);
        for (const StarParticle& p : UsedStars(Graphics().stars.table))
          if (p.life > 0 && found(p)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  static constexpr int kW = 64, kH = 48;
  std::atomic<int> px_{0}, py_{0};
  InputPort saved_;
};

TEST_F(StarEffectTest, DrawsLiveStarsOfTheCountInUseWhileOn) {
  StarEffectState& s = Graphics().stars;
  // Count 3 leaves record 3 unused, and mode 1 draws in green. Life 0 is passed as the base.
  s.table.params = {3, 0, 1, 1};
  Put(0, 10.7, 5.2, 30);
  Put(1, 30, 20, 0);     // free
  Put(2, -0.5, 20, 30);  // off the left edge
  Put(3, 20, 20, 30);    // beyond the count
  TestPlane plane(kW, kH);
  plane.Fill(0, 0, 0, 0);
  DrawStars(*plane);
  EXPECT_EQ(plane.Colour(), std::vector<uint8_t>(size_t(kW) * kH * 3, 0)) << "off: nothing";

  s.on = 1;
  // Record 0 at (10.7, 5.2) is drawn at (10, 5) at full strength; records 1, 2 and 3 add nothing.
  const std::vector<uint8_t> expected = WithStar(plane, 10, 5, 255, 1);
  DrawStars(*plane);
  EXPECT_EQ(plane.Colour(), expected);

  // A star far below the window is skipped whatever its size.
  Put(1, 1e12, 1e12, 30);
  plane.Fill(0, 0, 0, 0);
  DrawStars(*plane);
  EXPECT_EQ(plane.Colour(), expected);
}

TEST_F(StarEffectTest, TheComposedFrameCarriesTheStars) {
  StarEffectState& s = Graphics().stars;
  // Mode 2 with life 10 draws the faded strength 60 in blue.
  s.table.params = {1, 0, 1, 2};
  Put(0, 20, 15, 10);
  // The first frame is composed with the effect off, giving the plain frame the star is added to.
  ASSERT_EQ(ComposeFrame(0, 1), 1);
  TestPlane before(kW, kH);
  std::memcpy(before->colorBits, PlaneByNumber(0).colorBits, size_t(kW) * kH * 3);
  s.on = 1;
  ASSERT_EQ(ComposeFrame(0, 1), 1);
  const std::vector<uint8_t> expected = WithStar(before, 20, 15, 60, 2);
  EXPECT_EQ(std::vector<uint8_t>(PlaneByNumber(0).colorBits,
                                 PlaneByNumber(0).colorBits + size_t(kW) * kH * 3),
            expected);
}

TEST_F(StarEffectTest, TheThreadFollowsTheEnginePointer) {
  px_ = 40;
  py_ = 30;
  // Up to 50 stars, each living 5000.
  SwitchStarEffect(1, {50, 5000, 1, 0});
  StarEffectState& s = Graphics().stars;
  EXPECT_EQ(s.on, 1);
  ASSERT_TRUE(s.thread.Running());
  const auto nearPointer = [this](const StarParticle& p) {
    // Near means within 30 pixels on both axes.
    return std::abs(p.x - px_) <= 30 && std::abs(p.y - py_) <= 30;
  };
  EXPECT_TRUE(WaitForStar(nearPointer));
  // Stars drift up and to the left, so only the pointer's new place brings them here.
  px_ = 400;
  py_ = 300;
  EXPECT_TRUE(WaitForStar(nearPointer));

  SwitchStarEffect(0, {});
  EXPECT_EQ(s.on, 0);
  EXPECT_FALSE(s.thread.Running());
  EXPECT_FALSE(s.running);
  SwitchStarEffect(0, {});  // stopping again is harmless
}

TEST_F(StarEffectTest, SwitchingOnAgainKeepsTheOneThread) {
  StarEffectState& s = Graphics().stars;
  SwitchStarEffect(1, {10, 100, 5, 0});
  // The event that marks the running thread; switching on again must keep it.
  const std::shared_ptr<platform::Event> first = s.running;
  ASSERT_NE(first, nullptr);
  HideStars();
  EXPECT_EQ(s.on, 0);
  EXPECT_TRUE(s.thread.Running()) << "hiding leaves the thread alone";

  SwitchStarEffect(1, {5000, 7, 3, 1});
  EXPECT_EQ(s.running, first);
  EXPECT_EQ(s.on, 1);
  {
    platform::LockGuard star(Locks().star);
    // A count of 5000 is held to the table's size.
    EXPECT_EQ(s.table.params.count, kStarRecords) << "clamped to the table";
    EXPECT_EQ(s.table.params.lifeBase, 7);
    EXPECT_EQ(s.table.params.colourMode, 1);
  }

  // Clearing turns the effect off and zeroes the count and the life range.
  ClearStarEffect();
  EXPECT_EQ(s.on, 0);
  platform::LockGuard star(Locks().star);
  EXPECT_EQ(s.table.params.count, 0);
  EXPECT_EQ(s.table.params.lifeRange, 0);
}

TEST_F(StarEffectTest, QuitEndsTheThreadAndTheEffectStartsAgain) {
  std::atomic<bool> quit{false};
  // The star thread is expected to end once this hook returns true.
  Graphics().hooks.quitRequested = [&quit] { return quit.load(); };
  StarEffectState& s = Graphics().stars;
  SwitchStarEffect(1, {10, 100, 5, 0});
  quit = true;
  // Up to 10 s for the thread to end by itself.
  EXPECT_TRUE(s.thread.WaitExit(10000));
  quit = false;
  SwitchStarEffect(1, {10, 100, 5, 0});
  EXPECT_TRUE(s.thread.Running()) << "a thread that ended is started anew";
  StopStarEffect();
  EXPECT_FALSE(s.thread.Running());
  // A second stop on a stopped effect must be harmless.
  StopStarEffect();
}

}  // namespace
}  // namespace nivar::graphics
