// A movie's loudness: the level in hundredths of a decibel that a load's volume and the player's
// movie-volume setting give, and the gain that level applies to the samples.
#pragma once

#include <cstdint>

namespace nivar::movie {

inline constexpr int32_t kSilentLevel = -10000;

// (v - 10000) / 2 for v = volume x setting / 100 (setting 0..100), within -10000 .. 0. A
// volume that comes to nothing is silent: sound switched off passes 0.
int32_t MovieVolumeLevel(int32_t volume, int32_t movieVolumeSetting);
// 10^(level / 2000); 0 at kSilentLevel and below.
float LevelGain(int32_t level);

}  // namespace nivar::movie
