// A WAVE file as the sound library takes one: parsed as a whole file and as an image bounded by
// its RIFF header, then, when accepted, loaded into a mixer channel, played from a point the last
// byte picks, looped or not, and mixed for a few output buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundlib/mixer.h"
#include "soundlib/sound_api.h"
#include "soundlib/wave_format.h"

namespace {

using namespace nivar::soundlib;

// The parser's promises for what it accepted out of image[0..size).
void CheckAccepted(const WaveInfo& info, const uint8_t* image, size_t size) {
  if (info.channels != 1 && info.channels != 2) __builtin_trap();
  if (info.bitsPerSample != 8 && info.bitsPerSample != 16) __builtin_trap();
  if (info.sampleRate < kMinSampleRate || info.sampleRate > kMaxSampleRate) __builtin_trap();
  const size_t frameBytes = static_cast<size_t>(info.channels * info.bitsPerSample / 8);
  if (info.frameCount != 0 && info.samples == nullptr) __builtin_trap();
  if (info.samples != nullptr) {
    if (info.samples < image || info.samples > image + size) __builtin_trap();
    const auto left = static_cast<size_t>(image + size - info.samples);
    if (info.frameCount > left / frameBytes) __builtin_trap();
  }
}

void Play(const WaveInfo& info, uint8_t how) {
  static Mixer* const mixer = new Mixer(kChannelCount);
  const int channel = how % kChannelCount;
  if (!mixer->Load(channel, info)) return;
  const int length = mixer->LengthMs(channel);
  if (length < 0) __builtin_trap();
  const int position = length == 0 ? 0 : (how * length) / 255;
  if (!mixer->Play(channel, (how & 1) != 0, position)) __builtin_trap();
  std::vector<int16_t> out(2 * 1024);
  for (int i = 0; i < 4; ++i) mixer->Render(out.data(), out.size() / 2);
  mixer->Unload(channel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that a read past its end is seen.
  const std::vector<uint8_t> file(data, data + size);
  WaveInfo info;
  if (ParseWave(file.data(), file.size(), &info)) {
    CheckAccepted(info, file.data(), file.size());
    Play(info, size > 0 ? file.back() : 0);
  }
  if (size >= 12) {
    const size_t declared = RiffImageSize(file.data());
    WaveInfo image;
    if (declared != 0 && ParseWave(file.data(), std::min(size, declared), &image))
      CheckAccepted(image, file.data(), std::min(size, declared));
  }
  return 0;
}
