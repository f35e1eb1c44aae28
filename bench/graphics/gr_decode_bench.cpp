// Decoding a full-screen 1024x576 ".gr" picture, set against zlib inflating the same number of
// output bytes (the same bitmap deflated at level 9) in the same run: "x_inflate" is how many
// inflates one decode costs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/gr_format.h"

namespace {

using namespace nivar::graphics;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 576;

enum Kind { kFlat, kDrawn, kPainted };

// A 24-bit bitmap file: "flat" is one colour with a disc, the best case for zlib; "drawn" is
// bands and gradients as interface art has them; "painted" adds noise to the low bits, as
// painted scenes compress.
std::vector<uint8_t> Bitmap(Kind kind) {
  Image image;
  image.width = kW;
  image.height = kH;
  image.bgra.resize(size_t(kW) * kH * 4);
  std::mt19937 random(7);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      auto b = static_cast<uint8_t>(kind == kFlat ? 90 : y * 255 / kH);
      auto g = static_cast<uint8_t>(kind == kFlat ? 60 : (x / 64) % 2 ? 200 : 40);
      auto r = static_cast<uint8_t>(kind == kFlat ? 30 : (x + y) / 8);
      if ((x - 512) * (x - 512) + (y - 288) * (y - 288) < 150 * 150) r = g = b = 230;
      if (kind == kPainted) {
        const auto noise = static_cast<uint32_t>(random());
        b = static_cast<uint8_t>(b ^ (noise & 7));
        g = static_cast<uint8_t>(g ^ (noise >> 3 & 7));
        r = static_cast<uint8_t>(r ^ (noise >> 6 & 7));
      }
      uint8_t* pixel = image.bgra.data() + (size_t(y) * kW + size_t(x)) * 4;
      pixel[0] = b;
      pixel[1] = g;
      pixel[2] = r;
      pixel[3] = 255;
    }
  }
  std::vector<uint8_t> file;
  std::string error;
  WriteBmpFile(image, 24, &file, &error);
  return file;
}

struct Fixture {
  std::vector<uint8_t> bitmap;
  std::vector<uint8_t> gr;
  std::vector<uint8_t> deflated;
  std::vector<uint8_t> out;
};

const Fixture& Picture(int64_t kind) {
  static Fixture fixtures[3];
  Fixture& f = fixtures[kind];
  if (f.bitmap.empty()) {
    f.bitmap = Bitmap(static_cast<Kind>(kind));
    f.gr = EncodeGrBytes(f.bitmap.data(), f.bitmap.size(), 0x5A, DefaultGrKeys());
    uLongf bound = compressBound(static_cast<uLong>(f.bitmap.size()));
    f.deflated.resize(bound);
    compress2(f.deflated.data(), &bound, f.bitmap.data(), static_cast<uLong>(f.bitmap.size()), 9);
    f.deflated.resize(bound);
    f.out.resize(f.bitmap.size());
  }
  return f;
}

void Inflate(const Fixture& f, std::vector<uint8_t>* out) {
  uLongf length = static_cast<uLongf>(out->size());
  uncompress(out->data(), &length, f.deflated.data(), static_cast<uLong>(f.deflated.size()));
  benchmark::DoNotOptimize(out->data());
}

// Nanoseconds per inflate of the picture, the best of a few rounds.
double InflateNs(const Fixture& f) {
  std::vector<uint8_t> out(f.bitmap.size());
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) Inflate(f, &out);
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    best = std::min(best, took.count() / 5);
  }
  return best;
}

void BM_GrDecode(benchmark::State& state) {
  const Fixture& f = Picture(state.range(0));
  const GrKeys keys = DefaultGrKeys();
  std::vector<uint8_t> in = f.gr;
  std::vector<uint8_t> out(f.bitmap.size());
  const size_t scrambled = std::min<size_t>(in.size(), keys.scrambleLength);
  int64_t decoded = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    // The decode unscrambles its input in place: the scrambled head is put back each time.
    std::memcpy(in.data(), f.gr.data(), scrambled);
    decoded = DecodeGrBytes(in.data(), in.size(), out.data(), out.size(), keys);
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  if (decoded != static_cast<int64_t>(f.bitmap.size()) || out != f.bitmap) {
    state.SkipWithError("the decode differs from the picture");
    return;
  }
  const double inflateNs = InflateNs(f);
  state.SetBytesProcessed(static_cast<int64_t>(f.bitmap.size()) * state.iterations());
  state.counters["inflate_us"] = inflateNs / 1000;
  state.counters["x_inflate"] = took.count() / static_cast<double>(state.iterations()) / inflateNs;
  state.counters["gr_ratio"] =
      static_cast<double>(f.gr.size()) / static_cast<double>(f.bitmap.size());
}

void BM_ZlibInflateSameBytes(benchmark::State& state) {
  const Fixture& f = Picture(state.range(0));
  std::vector<uint8_t> out(f.bitmap.size());
  for (auto _ : state) Inflate(f, &out);
  state.SetBytesProcessed(static_cast<int64_t>(f.bitmap.size()) * state.iterations());
  state.counters["zlib_ratio"] =
      static_cast<double>(f.deflated.size()) / static_cast<double>(f.bitmap.size());
}

BENCHMARK(BM_GrDecode)->Arg(kFlat)->Arg(kDrawn)->Arg(kPainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibInflateSameBytes)
    ->Arg(kFlat)
    ->Arg(kDrawn)
    ->Arg(kPainted)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
