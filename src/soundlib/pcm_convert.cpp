#include "soundlib/pcm_convert.h"

namespace nivar::soundlib {
namespace {

int Sample(const WaveInfo& wave, size_t frame, int side) {
  int channel = wave.channels == 2 ? side : 0;
  size_t index = frame * static_cast<size_t>(wave.channels) + static_cast<size_t>(channel);
  if (wave.bitsPerSample == 8) return (wave.samples[index] - 128) * 256;
  const uint8_t* p = wave.samples + index * 2;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

}  // namespace

StereoPcm ConvertToOutput(const WaveInfo& wave) {
  StereoPcm out;
  if (wave.frameCount == 0) return out;
  if (wave.sampleRate == kOutputRate) {
    out.resize(wave.frameCount * 2);
    for (size_t f = 0; f < wave.frameCount; ++f) {
      out[2 * f] = static_cast<int16_t>(Sample(wave, f, 0));
      out[2 * f + 1] = static_cast<int16_t>(Sample(wave, f, 1));
    }
    return out;
  }
  uint64_t rate = wave.sampleRate;
  size_t frames = static_cast<size_t>(uint64_t{wave.frameCount} * kOutputRate / rate);
  out.resize(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    uint64_t pos = uint64_t{f} * rate;
    size_t i = static_cast<size_t>(pos / kOutputRate);
    auto frac = static_cast<int64_t>(pos % kOutputRate);
    size_t next = i + 1 < wave.frameCount ? i + 1 : i;
    for (int side = 0; side < 2; ++side) {
      int64_t a = Sample(wave, i, side);
      int64_t b = Sample(wave, next, side);
      out[2 * f + static_cast<size_t>(side)] =
          static_cast<int16_t>(a + (b - a) * frac / int64_t{kOutputRate});
    }
  }
  return out;
}

}  // namespace nivar::soundlib
