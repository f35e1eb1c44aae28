// Bringing any accepted WAVE format to the mixer's one output format.
#pragma once

#include <cstdint>
#include <vector>

#include "soundlib/wave_format.h"

namespace nivar::soundlib {

inline constexpr uint32_t kOutputRate = 44100;

// Interleaved stereo 16-bit samples at kOutputRate.
using StereoPcm = std::vector<int16_t>;

// 8-bit samples are unsigned and centred on 128; mono is doubled to both sides; other rates are
// resampled by linear interpolation.
StereoPcm ConvertToOutput(const WaveInfo& wave);

}  // namespace nivar::soundlib
