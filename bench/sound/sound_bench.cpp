// Decoding a three-minute Ogg Vorbis piece and mixing nine channels for one second, each set
// against copying the same PCM bytes in the same run (the "x_copy" counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sound/ogg_decoder.h"
#include "soundlib/mixer.h"
#include "soundlib/sound_api.h"
#include "tools/sound/sound_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& ThreeMinuteOgg() {
  static const std::string ogg = [] {
    std::vector<nivar::tools::ToneNote> notes;
    for (int i = 0; i < 360; ++i) notes.push_back({220.0 + 55.0 * (i % 8), 0.5});
    std::string out;
    nivar::tools::EncodeVorbis(nivar::tools::Melody(notes, 0.4, 2, 44100), 0.4f, &out);
    return out;
  }();
  return ogg;
}

// Seconds to copy `bytes` once, the best of several tries.
double CopySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes);
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    auto start = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void BM_DecodeThreeMinuteOgg(benchmark::State& state) {
  const std::string& ogg = ThreeMinuteOgg();
  std::vector<uint8_t> wave;
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    nivar::sound::DecodeOggToWave(&wave, reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wave.size()));
  state.counters["x_copy"] =
      total / static_cast<double>(state.iterations()) / CopySeconds(wave.size());
  state.counters["x_realtime"] = 180.0 * static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_DecodeThreeMinuteOgg)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MixNineChannelsOneSecond(benchmark::State& state) {
  using namespace nivar::soundlib;
  Mixer mixer(kChannelCount);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    nivar::tools::PcmClip clip = nivar::tools::SineTone(200.0 + 50 * ch, 2.0, 0.1, 2, 44100);
    mixer.Load(ch, StereoPcm(clip.samples), 2000);
    mixer.SetLevel(ch, -300 * ch);
    mixer.Play(ch, true, 0);
  }
  const size_t frames = kOutputRate;
  std::vector<int16_t> out(frames * 2);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    mixer.Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const size_t inputBytes = static_cast<size_t>(kChannelCount) * frames * 4;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputBytes));
  state.counters["x_copy"] =
      total / static_cast<double>(state.iterations()) / CopySeconds(inputBytes);
  state.counters["x_realtime"] = static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_MixNineChannelsOneSecond)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
