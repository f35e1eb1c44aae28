/*
 * Copies a parsed wave's whole frames into an owned SourcePcm and derives its length in output
 * frames and in milliseconds; a zero sample rate gives 0 for both.
 */
#include "soundlib/pcm_convert.h"

#include <algorithm>
#include <limits>

namespace nivar::soundlib {

SourcePcm CopySamples(const WaveInfo& wave) {
  SourcePcm pcm;
  pcm.channels = wave.channels;
  pcm.bitsPerSample = wave.bitsPerSample;
  pcm.sampleRate = wave.sampleRate;
  pcm.samples.assign(wave.samples, wave.samples + wave.frameCount * pcm.frameBytes());
  return pcm;
}

size_t OutputFrameCount(const SourcePcm& pcm) {
  if (pcm.sampleRate == 0) return 0;
  // Rescales to 44100 Hz, truncating: 22050 frames at 22050 Hz give 44100 output frames, and
  // DurationMs gives 1000 ms.
  return static_cast<size_t>(uint64_t{pcm.frameCount()} * kOutputRate / pcm.sampleRate);
}

int DurationMs(const SourcePcm& pcm) {
  if (pcm.sampleRate == 0) return 0;
  const uint64_t ms = uint64_t{pcm.frameCount()} * 1000 / pcm.sampleRate;
  return static_cast<int>(std::min<uint64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace nivar::soundlib
