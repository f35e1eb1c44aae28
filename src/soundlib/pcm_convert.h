// Bringing any accepted WAVE format to the mixer's one output format, frame by frame as it plays.
// A sound stays in memory as its file holds it: converted up front, an 8-bit mono sound at a low
// rate would grow up to 176 times (a few megabytes of file becoming gigabytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundlib/wave_format.h"

namespace nivar::soundlib {

inline constexpr uint32_t kOutputRate = 44100;

// A sound's samples as loaded: 8-bit unsigned (centred on 128) or 16-bit signed little-endian,
// one or two channels interleaved, at the sound's own rate.
struct SourcePcm {
  int channels = 0;
  int bitsPerSample = 0;
  uint32_t sampleRate = 0;
  std::vector<uint8_t> samples;  // whole frames only

  size_t frameBytes() const { return static_cast<size_t>(channels * bitsPerSample / 8); }
  size_t frameCount() const { return frameBytes() == 0 ? 0 : samples.size() / frameBytes(); }
};

// Copies the wave's samples out of its image.
SourcePcm CopySamples(const WaveInfo& wave);

// How many output frames the sound lasts.
size_t OutputFrameCount(const SourcePcm& pcm);

// Length in milliseconds at the sound's own rate (at most INT32_MAX).
int DurationMs(const SourcePcm& pcm);

namespace convert_detail {

template <int Bits, int Channels>
int Sample(const uint8_t* samples, size_t frame, int side) {
  const size_t index = frame * Channels + static_cast<size_t>(Channels == 2 ? side : 0);
  if constexpr (Bits == 8) {
    return (samples[index] - 128) * 256;
  } else {
    const uint8_t* p = samples + index * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  }
}

template <int Bits, int Channels, typename Sink>
void ConvertAs(const SourcePcm& pcm, size_t first, size_t count, Sink& sink) {
  const uint8_t* s = pcm.samples.data();
  if (pcm.sampleRate == kOutputRate) {
    for (size_t f = first; f < first + count; ++f) {
      sink(Sample<Bits, Channels>(s, f, 0), Sample<Bits, Channels>(s, f, 1));
    }
    return;
  }
  // Output frame f lies at source frame f * rate / kOutputRate: frame i and frac / kOutputRate
  // of the way to the next, interpolated linearly. Stepping i and frac keeps that exact.
  const uint64_t rate = pcm.sampleRate;
  const size_t last = pcm.frameCount() - 1;
  const uint64_t start = uint64_t{first} * rate;
  auto i = static_cast<size_t>(start / kOutputRate);
  auto frac = static_cast<int64_t>(start % kOutputRate);
  const auto wholeStep = static_cast<size_t>(rate / kOutputRate);
  const auto fracStep = static_cast<int64_t>(rate % kOutputRate);
  for (size_t n = 0; n < count; ++n) {
    const size_t next = i < last ? i + 1 : i;
    int out[2];
    for (int side = 0; side < Channels; ++side) {
      const int64_t a = Sample<Bits, Channels>(s, i, side);
      const int64_t b = Sample<Bits, Channels>(s, next, side);
      out[side] = static_cast<int>(a + (b - a) * frac / int64_t{kOutputRate});
    }
    if constexpr (Channels == 1) out[1] = out[0];
    sink(out[0], out[1]);
    i += wholeStep;
    frac += fracStep;
    if (frac >= int64_t{kOutputRate}) {
      frac -= kOutputRate;
      ++i;
    }
  }
}

}  // namespace convert_detail

// Calls sink(left, right) with the 16-bit stereo samples of output frames [first, first + count),
// which must lie inside OutputFrameCount(pcm). Mono is doubled to both sides; other rates are
// resampled by linear interpolation.
template <typename Sink>
void ConvertFrames(const SourcePcm& pcm, size_t first, size_t count, Sink&& sink) {
  using namespace convert_detail;
  if (count == 0) return;
  if (pcm.bitsPerSample == 8) {
    pcm.channels == 1 ? ConvertAs<8, 1>(pcm, first, count, sink)
                      : ConvertAs<8, 2>(pcm, first, count, sink);
  } else {
    pcm.channels == 1 ? ConvertAs<16, 1>(pcm, first, count, sink)
                      : ConvertAs<16, 2>(pcm, first, count, sink);
  }
}

}  // namespace nivar::soundlib
