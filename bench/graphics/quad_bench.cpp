// Fitting a full-screen picture into a quadrilateral of the same screen, set against a memcpy of
// the frame timed in the same run: "x_memcpy" is how many frame copies one mapping costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/plane.h"
#include "graphics/quad_map.h"

namespace {

using namespace nivar::graphics;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 576;
constexpr size_t kFrameBytes = size_t(kW) * kH * 3;

// Nanoseconds per copy of one frame, the best of a few rounds.
double MemcpyFrameNs() {
  std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
      std::memcpy(b.data(), a.data(), kFrameBytes);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    best = std::min(best, took.count() / 20);
  }
  return best;
}

void MapAgainstMemcpy(benchmark::State& state, const QuadCorners& corners) {
  Plane src, dst;
  CreatePlane(src, kW, kH);
  CreatePlane(dst, kW, kH);
  std::mt19937 rng(7);
  for (size_t i = 0; i < kFrameBytes; ++i) src.colorBits[i] = uint8_t(rng());
  const double baseline = MemcpyFrameNs();
  const auto start = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MapToQuad(dst, corners, src, 0, 0, kW, kH, true));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
  state.counters["x_memcpy"] = took.count() / double(state.iterations()) / baseline;
  state.counters["memcpy_us"] = baseline / 1000;
  FreePlane(src);
  FreePlane(dst);
}

void BM_QuadMapRectangle(benchmark::State& state) {
  MapAgainstMemcpy(state, QuadCorners{{{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}}});
}

// A mild perspective: the top edge drawn in by a tenth of the width on each side.
void BM_QuadMapTrapezoid(benchmark::State& state) {
  MapAgainstMemcpy(
      state, QuadCorners{{{kW / 10, 0}, {kW - 1 - kW / 10, 0}, {kW - 1, kH - 1}, {0, kH - 1}}});
}

BENCHMARK(BM_QuadMapRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadMapTrapezoid)->Unit(benchmark::kMicrosecond);

}  // namespace
