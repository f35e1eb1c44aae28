// One 1024 x 576 movie frame decoded, converted to bottom-up BGR and handed over into a
// FlipPlane's buffer, set against decoding the same frame alone in the same run (the "x_decode"
// counter); "x_realtime" is how many times faster than 30 frames a second that goes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/plane.h"
#include "movie/media_source.h"
#include "movie/movie_state.h"
#include "movie/plane_sink.h"
#include "support/temp_dir.h"
#include "tools/movie/movie_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nivar::movie::MediaSource;
using nivar::movie::VideoFrame;

constexpr int kWidth = 1024, kHeight = 576, kFps = 30;
constexpr double kSeconds = 2.0;

const std::string& MoviePath() {
  static nivar::testing::TempDir dir;
  static const std::string path = [] {
    nivar::tools::MovieRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.fps = kFps;
    recipe.seconds = kSeconds;
    recipe.audio = false;
    recipe.videoBitRate = 4000000;
    const std::string file = dir / "frames.mp4";
    std::string error;
    if (!nivar::tools::WriteMovie(file, recipe, &error))
      std::fprintf(stderr, "cannot make the movie: %s\n", error.c_str());
    return file;
  }();
  return path;
}

std::unique_ptr<MediaSource> OpenMovie() {
  nivar::movie::SourceFailure failure;
  return MediaSource::Open(MoviePath(), &failure);
}

// The next frame, from the start again after the last.
bool NextFrame(MediaSource& source, VideoFrame* frame) {
  if (source.ReadVideo(frame)) return true;
  return source.Seek(0) && source.ReadVideo(frame);
}

// Seconds to decode one frame alone, the best of a few passes over the movie.
double DecodeSecondsPerFrame() {
  std::unique_ptr<MediaSource> source = OpenMovie();
  if (!source) return 0;
  VideoFrame frame;
  const int frames = static_cast<int>(kSeconds * kFps);
  double best = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) NextFrame(*source, &frame);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / frames);
  }
  return best;
}

void BM_DecodeAndHandOverFrame(benchmark::State& state) {
  std::unique_ptr<MediaSource> source = OpenMovie();
  nivar::graphics::Plane plane;
  if (!source || !nivar::graphics::CreateFlipPlane(plane, kWidth, kHeight)) {
    state.SkipWithError("no movie or no plane");
    return;
  }
  const double decodeOnly = DecodeSecondsPerFrame();
  nivar::movie::SlotFrames frames;
  nivar::movie::PlaneSink sink(plane, kWidth, kHeight, frames, nullptr);
  std::vector<uint8_t> rows(size_t{kWidth} * kHeight * 3);
  VideoFrame frame;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    NextFrame(*source, &frame);
    source->ConvertVideo(frame, rows.data(), kWidth, kHeight, kWidth * 3);
    sink.Deliver(rows.data(), kWidth * 3);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double perFrame = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
  state.counters["x_decode"] = perFrame / decodeOnly;
  state.counters["x_realtime"] = 1.0 / (perFrame * kFps);
  nivar::graphics::FreePlane(plane);
}
BENCHMARK(BM_DecodeAndHandOverFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
