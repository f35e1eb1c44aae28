// Random input for a monkey play: lines of the scripted-input file from a seeded generator.
#pragma once

#include <cstdint>
#include <string>

namespace nivar::monkey {

struct MonkeyPlan {
  uint32_t seed = 1;
  uint32_t seconds = 60;  // events stop this long after the start
  int width = 640, height = 480;
};

// Clicks of every button, pointer moves and drags, the wheel, keys (some held), typed and
// composed text, focus changes, window closes that are cancelled and the window switch, a few
// every second. The text depends on the plan alone.
std::string MonkeyInput(const MonkeyPlan& plan);

}  // namespace nivar::monkey
