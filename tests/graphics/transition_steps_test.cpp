// The pure parts of the transitions: which effect runs, how many steps of what length, the rule
// blend's arithmetic and the random orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/user_settings.h"
#include "graphics/plane_fixture.h"
#include "graphics/rule_blend.h"
#include "graphics/transition_effects.h"

namespace nivar::graphics {
namespace {

using testing::RefMul;
using testing::TestPlane;

TEST(TransitionMapping, EffectSpeedPicksTheEffect) {
  struct Case {
    int speed, type, effect;
  };
  const Case cases[] = {
      // Normal speed (2, and any value but 0 and 1) runs every type as it is.
      {2, 0, 0},
      {2, 1, 1},
      {2, 8, 8},
      {2, 16, 16},
      {2, 17, kNoEffect},
      {2, -1, kNoEffect},
      {7, 9, 9},
      {-3, 16, 16},
      // Shortened: fades stay fades, the rest becomes the random dissolve.
      {1, 0, kNoEffect},
      {1, 1, 1},
      {1, 2, 1},
      {1, 3, 5},
      {1, 8, 5},
      {1, 13, 5},
      {1, 14, 14},
      {1, 15, 15},
      {1, 16, 5},
      {1, 40, 5},
      {1, -2, kNoEffect},
      // Instant: the two scene fades become a cut, everything else no effect at all.
      {0, 0, kNoEffect},
      {0, 1, 0},
      {0, 2, 0},
      {0, 8, kNoEffect},
      {0, 14, kNoEffect},
      {0, 16, kNoEffect}};
  for (const Case& c : cases)
    EXPECT_EQ(MapEffect(c.speed, c.type), c.effect) << "speed " << c.speed << " type " << c.type;
}

TEST(TransitionMapping, StepCountsAndStepTimes) {
  struct Case {
    int type;
    int32_t duration, time;
    uint32_t composeMs;
    int steps;
    int32_t stepMs;
  };
  const Case cases[] = {
      {1, 1000, 10, 0, 100, 10},  {1, 1000, 3, 1, 250, 3},   {1, 1000, 7, 3, 100, 7},
      {1, 2550, 10, 0, 255, 10},  // exactly 255 steps: spread over the duration
      {1, 3000, 10, 0, 255, 11},  // more than 255: 255 steps of 3000 / 255 ms
      {1, 5, 10, 0, 1, 10},       // no whole step: one, and no loop
      {2, 1000, 10, 5, 50, 10},   // trunc(1000 / (15 + 5))
      {2, 1000, 3, 0, 222, 3},    // trunc(1000 / 4.5)
      {2, 100000, 1, 0, 255, 1},  // wipes keep their step time
      {2, 10, 10, 0, 1, 10},      {14, 1000, 10, 0, 66, 10},  // trunc(1000 / 15)
      {14, 100000, 2, 0, 255, 2}, {15, 1000, 7, 0, 95, 7},    // trunc(1000 / 10.5)
      {6, 1000, 4, 0, 250, 4},    {6, 1020, 4, 0, 255, 4},    // 255 is not more than 255
      {6, 2000, 4, 0, 255, 7},                                // 500 steps: 255 of 2000 / 255 ms
      {7, 3, 10, 0, 1, 10},       {7, 1024, 1, 0, 255, 4},
  };
  for (const Case& c : cases) {
    const StepPlan plan = PlanSteps(c.type, c.duration, c.time, c.composeMs);
    EXPECT_EQ(plan.steps, c.steps) << "type " << c.type << " duration " << c.duration;
    EXPECT_EQ(plan.stepMs, c.stepMs) << "type " << c.type << " duration " << c.duration;
  }
}

TEST(TransitionMapping, LevelsTruncateTowardZero) {
  // floor(256 * i / steps) - 1 with C division: -256 / 3 is -85, not -86.
  EXPECT_EQ(StepLevel(-1, 3), -86);
  EXPECT_EQ(StepLevel(-1, 8), -33);
  EXPECT_EQ(StepLevel(0, 8), -1);
  EXPECT_EQ(StepLevel(1, 3), 84);
  EXPECT_EQ(StepLevel(9, 8), 287);
}

TEST(TransitionMapping, ATimeNotYetMeasuredRunsAsOneMillisecond) {
  Settings() = UserSettings{};
  Settings().transitionTimes[kWipeTime] = 0;
  Settings().transitionTimes[kFlashTime] = 12;
  EXPECT_EQ(TransitionTimeFor(kWipeTime), 1);
  EXPECT_EQ(Settings().transitionTimes[kWipeTime], 1) << "written back";
  EXPECT_EQ(TransitionTimeFor(kFlashTime), 12);
  Settings() = UserSettings{};
}

TEST(RuleBlendTest, KnownAnswers) {
  struct Case {
    uint8_t revealed, shown;
    int r, h;
    uint8_t want;
  };
  const Case cases[] = {
      {200, 100, 10, 10, 200},  // r <= h: revealed
      {200, 100, 74, 10, 100},  // r >= h + 64: still shown
      {200, 100, 11, 10, 198},  // k = 3: 200*252/255 = 197, 100*3/255 = 1
      {200, 100, 73, 10, 101},  // k = 251: 200*4/255 = 3, 100*251/255 = 98
      {255, 0, 42, 10, 128},    // k = 127: 255*128/255
      {0, 255, 0, -1, 3},       // the all-black rule just before the level reaches it
      {0, 255, 0, -33, 131},    // k = 131
      {10, 250, 255, 318, 10},  // the last step of a wipe reveals everything
      {10, 250, 0, -64, 250},   // the first shows nothing yet
      {255, 255, 30, 0, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RuleBlendByte(c.revealed, c.shown, c.r, c.h), c.want)
        << int(c.revealed) << "," << int(c.shown) << " r " << c.r << " h " << c.h;
  EXPECT_EQ(RuleWeight(5, 5), 0);
  EXPECT_EQ(RuleWeight(6, 5), 3);
  EXPECT_EQ(RuleWeight(68, 5), 251);
  EXPECT_EQ(RuleWeight(69, 5), 255);
}

// The blend of one byte, computed here from the rule's definition.
uint8_t Expected(uint8_t revealed, uint8_t shown, int r, int h) {
  if (r >= h + 64) return shown;
  if (r <= h) return revealed;
  const unsigned k = unsigned(4 * (r - h) - 1);
  return uint8_t(RefMul(revealed, 255 - k) + RefMul(shown, k));
}

TEST(RuleBlendTest, PlanesFollowTheRuleInBothPolarities) {
  TestPlane revealed(12, 6), shown(12, 6), rule(12, 6), dst(12, 6);
  revealed.Pattern(3);
  shown.Pattern(101);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x)
      for (int c = 0; c < 3; ++c) rule.At(x, y, c) = uint8_t(x * 21 + y * 5 + c * 9);
  for (const bool bright : {false, true})
    for (const int level : {-70, -20, 40, 130, 300}) {
      ASSERT_EQ(RuleBlend(*dst, *revealed, *shown, *rule, 1, 1, 10, 4, level, bright), 1);
      for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 11; ++x)
          for (int c = 0; c < 3; ++c) {
            const int p = rule.At(x, y, c);
            ASSERT_EQ(dst.At(x, y, c), Expected(revealed.At(x, y, c), shown.At(x, y, c),
                                                bright ? 255 - p : p, level))
                << x << "," << y << " level " << level << " bright " << bright;
          }
    }
}

TEST(RuleBlendTest, ASmallRuleLendsItsEdgeAndTheRectangleStaysInsideThePlanes) {
  TestPlane revealed(8, 6), shown(8, 6), rule(3, 2), dst(8, 6);
  revealed.Fill(200, 200, 200, 0);
  shown.Fill(10, 10, 10, 0);
  dst.Fill(1, 2, 3, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) rule.At(x, y, c) = uint8_t(x == 2 && y == 1 ? 0 : 250);
  // Starts left of and above the planes and runs past them.
  ASSERT_EQ(RuleBlend(*dst, *revealed, *shown, *rule, -4, -3, 20, 20, 100, false), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool edge = x >= 2 && y >= 1;  // the rule's last column and row: value 0
      ASSERT_EQ(dst.At(x, y, 0), edge ? 200 : 10) << x << "," << y;
    }
}

TEST(RuleBlendTest, TheDestinationMayBeTheShownPicture) {
  TestPlane revealed(6, 4), shown(6, 4), rule(6, 4), copy(6, 4);
  revealed.Pattern(9);
  shown.Pattern(60);
  rule.Pattern(120);
  copy.Pattern(60);
  ASSERT_EQ(RuleBlend(*shown, *revealed, *shown, *rule, 0, 0, 6, 4, 90, false), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(shown.At(x, y, c),
                  Expected(revealed.At(x, y, c), copy.At(x, y, c), rule.At(x, y, c), 90));
}

// The runtime's rand(): seed 1 gives 41, 18467, 6334, 26500, 19169.
TEST(RandomOrderTest, IsAPermutationInTheGeneratorsOrder) {
  const std::vector<int> stamps = RandomOrder(72, 1);
  ASSERT_EQ(stamps.size(), 72u);
  EXPECT_EQ(std::vector<int>(stamps.begin(), stamps.begin() + 5),
            (std::vector<int>{41 % 72, 18467 % 72, 6334 % 72, 26500 % 72, 19169 % 72}));
  for (const uint32_t seed : {1u, 1000u, 0xFFFFFFFFu}) {
    for (const int n : {72, 768}) {
      std::vector<int> order = RandomOrder(n, seed);
      std::sort(order.begin(), order.end());
      std::vector<int> all(static_cast<size_t>(n));
      std::iota(all.begin(), all.end(), 0);
      EXPECT_EQ(order, all) << "n " << n << " seed " << seed;
    }
  }
  EXPECT_NE(RandomOrder(768, 5), RandomOrder(768, 6));
}

}  // namespace
}  // namespace nivar::graphics
