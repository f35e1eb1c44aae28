// Making sounds from nothing: tones, WAVE files and Ogg Vorbis files, for the demo game, the
// tests and the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::tools {

// Interleaved 16-bit samples.
struct PcmClip {
  int channels = 2;
  uint32_t rate = 44100;
  std::vector<int16_t> samples;

  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

struct ToneNote {
  double frequency;  // Hz; 0 is a rest
  double seconds;
};

// A sine of `amplitude` (0 to 1 of full scale) on every channel.
PcmClip SineTone(double frequency, double seconds, double amplitude, int channels, uint32_t rate);

// Notes one after another, each with a short attack and release so nothing clicks.
PcmClip Melody(const std::vector<ToneNote>& notes, double amplitude, int channels, uint32_t rate);

// Appends `other` (same channels and rate) to `clip`, mixing when `offsetFrames` falls inside it.
void MixInto(PcmClip* clip, const PcmClip& other, size_t offsetFrames);

// A RIFF WAVE file of the clip; bitsPerSample 8 stores unsigned bytes centred on 128.
std::string EncodeWave(const PcmClip& clip, int bitsPerSample = 16);

// An Ogg Vorbis file of the clip (VBR quality -0.1 to 1); `serial` names the logical stream.
bool EncodeVorbis(const PcmClip& clip, float quality, std::string* out, int serial = 1);

}  // namespace nivar::tools
