// One step of a cross-fade and one of a rule wipe over a 1024 x 576 frame. Each is set against
// a memcpy of the same frame timed in the same run: "x_memcpy" is how many frame copies one step
// costs. Types 1 and 2 add a composition and a presentation to every step, and the measured
// transition times shrink the step counts when a step gets slow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/pixel_ops.h"
#include "graphics/plane.h"
#include "graphics/rule_blend.h"

namespace {

using namespace nivar::graphics;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 576;
constexpr size_t kFrameBytes = size_t(kW) * kH * 3;

struct Frames {
  Frames() {
    std::mt19937 rng(3);
    for (Plane* p : {&old, &fresh, &rule, &out}) {
      CreatePlane(*p, kW, kH);
      for (size_t i = 0; i < kFrameBytes; ++i) p->colorBits[i] = uint8_t(rng());
    }
    // A smooth rule, as wipe pictures are.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        std::memset(rule.colorBits + ColorOffset(rule, x, y), (x + y) * 255 / (kW + kH), 3);
  }
  ~Frames() {
    for (Plane* p : {&old, &fresh, &rule, &out}) FreePlane(*p);
  }
  Plane old, fresh, rule, out;
};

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

template <typename Step>
void AgainstMemcpy(benchmark::State& state, Step step) {
  const double baseline = MemcpyFrameNs();
  int n = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    step(n++);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
  state.counters["x_memcpy"] = took.count() / double(state.iterations()) / baseline;
  state.counters["memcpy_us"] = baseline / 1000;
}

void BM_CrossFadeStep(benchmark::State& state) {
  Frames f;
  AgainstMemcpy(state, [&](int n) {
    CrossFade(f.out, 0, 0, f.old, 0, 0, kW, kH, f.fresh, 0, 0, (n * 7) & 255);
  });
}

void BM_RuleBlendStep(benchmark::State& state) {
  Frames f;
  // Levels across the whole wipe, soft edge included.
  AgainstMemcpy(state, [&](int n) {
    RuleBlend(f.out, f.fresh, f.old, f.rule, 0, 0, kW, kH, n % 384 - 64, false);
  });
}

BENCHMARK(BM_CrossFadeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuleBlendStep)->Unit(benchmark::kMicrosecond);

}  // namespace
