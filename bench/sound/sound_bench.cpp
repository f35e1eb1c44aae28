// Decoding a three-minute Ogg Vorbis piece, loading WAVE images and mixing nine channels for one
// second, each set against copying the same bytes in the same run (the "x_copy" counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sound/ogg_decoder.h"
#include "soundlib/mixer.h"
#include "soundlib/sound_api.h"
#include "soundlib/wave_format.h"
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

struct SourceFormat {
  int channels;
  int bits;
  uint32_t rate;
};

// Sources already in the output format, and sources the mixer converts as it plays.
const std::vector<SourceFormat> kPlainSources(nivar::soundlib::kChannelCount, {2, 16, 44100});
const std::vector<SourceFormat> kConvertedSources = {
    {1, 16, 22050}, {2, 16, 48000}, {1, 8, 11025},  {2, 8, 22050}, {1, 16, 32000},
    {2, 16, 22050}, {1, 8, 8000},   {2, 16, 44100}, {1, 16, 44100}};

std::string WaveImage(const SourceFormat& f, double frequency, double seconds) {
  return nivar::tools::EncodeWave(
      nivar::tools::SineTone(frequency, seconds, 0.1, f.channels, f.rate), f.bits);
}

nivar::soundlib::WaveInfo Parsed(const std::string& image) {
  nivar::soundlib::WaveInfo info;
  nivar::soundlib::ParseWave(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &info);
  return info;
}

// Arg 0: sources at the output format; 1: sources of other formats, converted while mixing.
void BM_MixNineChannelsOneSecond(benchmark::State& state) {
  using namespace nivar::soundlib;
  const std::vector<SourceFormat>& formats =
      state.range(0) == 0 ? kPlainSources : kConvertedSources;
  Mixer mixer(kChannelCount);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    mixer.Load(ch, Parsed(WaveImage(formats[static_cast<size_t>(ch)], 200.0 + 50 * ch, 2.0)));
    mixer.SetLevel(ch, -300 * ch);
    mixer.Play(ch, true, 0);
  }
  const size_t frames = kOutputRate;
  std::vector<int16_t> out(frames * 2);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    // In device-sized pieces, as the output asks for them.
    for (size_t done = 0; done < frames; done += 1024) {
      mixer.Render(out.data() + done * 2, std::min<size_t>(1024, frames - done));
    }
    benchmark::DoNotOptimize(out.data());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  // Measured against copying what nine channels of output-format PCM would take.
  const size_t outputBytes = static_cast<size_t>(kChannelCount) * frames * 4;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * outputBytes));
  state.counters["x_copy"] =
      total / static_cast<double>(state.iterations()) / CopySeconds(outputBytes);
  state.counters["x_realtime"] = static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_MixNineChannelsOneSecond)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Loading an image into a channel (the library's slot 3 after parsing). Arg 0: 3 MB of 16-bit
// mono at 22050 Hz; 1: 8 MB of 8-bit mono at 1000 Hz.
void BM_LoadWave(benchmark::State& state) {
  using namespace nivar::soundlib;
  const SourceFormat format =
      state.range(0) == 0 ? SourceFormat{1, 16, 22050} : SourceFormat{1, 8, 1000};
  const double seconds = state.range(0) == 0 ? 3000000.0 / 44100 : 8000.0;
  const std::string image = WaveImage(format, 100, seconds);
  const WaveInfo info = Parsed(image);
  Mixer mixer(kChannelCount);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    mixer.Load(0, info);
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    total += elapsed;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
  state.counters["x_copy"] =
      total / static_cast<double>(state.iterations()) / CopySeconds(image.size());
  state.counters["held_MB"] = static_cast<double>(mixer.HeldBytes(0)) / 1e6;
}
BENCHMARK(BM_LoadWave)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
