/*
 * Maps a load's volume through the setting to a level, then a gain: volume 8000 at setting 100
 * gives level -1000 and gain 10^(-0.5), about 0.32.
 */
#include "movie/volume.h"

#include <algorithm>
#include <cmath>

namespace nivar::movie {

int32_t MovieVolumeLevel(int32_t volume, int32_t movieVolumeSetting) {
  const int64_t v = int64_t{volume} * std::clamp(movieVolumeSetting, 0, 100) / 100;
  if (v <= 0) return kSilentLevel;
  return static_cast<int32_t>(std::clamp<int64_t>((v - 10000) / 2, kSilentLevel, 0));
}

float LevelGain(int32_t level) {
  if (level <= kSilentLevel) return 0.0f;
  return static_cast<float>(std::pow(10.0, std::min(level, 0) / 2000.0));
}

}  // namespace nivar::movie
