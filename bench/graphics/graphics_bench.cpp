// Frame composition and presentation, and ".gr" decoding, each against a memcpy of the same
// number of bytes measured in the same run. A busy frame is also set against pixman compositing
// the same background and four masked layers ("x_pixman"), timed in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/compose.h"
#include "graphics/gr_format.h"
#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"

namespace {

using namespace nivar::graphics;
using Clock = std::chrono::steady_clock;

enum class Masks { kShapes, kNoise };

// Colour noise; the mask either a soft-edged ellipse (clear around it, solid inside, an 8-pixel
// blended rim: what character pictures look like) or noise everywhere (the worst case).
void Fill(Plane& p, uint32_t seed, bool mask, Masks masks) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < p.colorCapacity; ++i) p.colorBits[i] = uint8_t(rng());
  p.MaskFlg = mask ? kMaskUsed : kMaskOpaque;
  if (!mask || p.maskBits == nullptr) return;
  const int w = PlaneWidth(p), h = PlaneHeight(p);
  const double cx = w * (0.3 + 0.1 * (seed % 4)), cy = h / 2.0, rx = w / 4.0, ry = h / 2.2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t& m = p.maskBits[size_t(y) * size_t(w) + size_t(x)];
      if (masks == Masks::kNoise) {
        m = uint8_t(rng() % 3 == 0 ? 0 : rng());
        continue;
      }
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * rx / 8.0;
      m = uint8_t(edge <= 0 ? 0 : edge >= 1 ? 255 : edge * 255);
    }
}

LayerSlot FullLayer(uint8_t kind, int plane, int w, int h, int alpha) {
  LayerSlot s{};
  s.kind = kind;
  s.GraLayerPlaneNum = uint16_t(plane);
  s.DstWidth = s.SrcWidth = uint16_t(w);
  s.DstHeight = s.SrcHeight = uint16_t(h);
  s.Alpha = uint8_t(alpha);
  return s;
}

// The window the frame is handed to: one copy of the whole frame, as the platform makes.
std::vector<uint8_t> gWindow;

void Setup(int w, int h, bool busy, Masks masks) {
  PlaneConfig c;
  c.screenWidth = c.windowWidth = c.displayWidth = w;
  c.screenHeight = c.windowHeight = c.displayHeight = h;
  c.maxPlane = 12;
  c.maxFlipPlane = 0;
  CreatePlanes(c);
  gWindow.assign(size_t(w) * size_t(h) * 3, 0);
  SetFrameSink([](const uint8_t* bgr, int fw, int fh, int stride) {
    std::memcpy(gWindow.data(), bgr, size_t(stride) * size_t(fh));
    benchmark::DoNotOptimize(fw);
  });
  if (!busy) return;
  LayerTables& t = Graphics().layers;
  Fill(PlaneByNumber(1), 1, false, masks);
  t.stagedBackground.BGPlaneNum = 1;
  t.stagedBackground.DstWidth = t.stagedBackground.SrcWidth = uint16_t(w);
  t.stagedBackground.DstHeight = t.stagedBackground.SrcHeight = uint16_t(h);
  t.stagedBackground.BGFade = 255;
  for (int i = 0; i < 4; ++i) {
    Fill(PlaneByNumber(2 + i), uint32_t(10 + i), true, masks);
    t.staged[i] = FullLayer(kLayerMasked, 2 + i, w, h, i == 3 ? 180 : 255);
  }
  // A character assembled from three parts.
  for (int i = 0; i < 3; ++i) Fill(PlaneByNumber(7 + i), uint32_t(20 + i), true, masks);
  LayerSlot character = FullLayer(kLayerMasked, 6, w / 2, h, 255);
  character.DstLayerPointX = w / 4;
  for (int i = 0; i < 3; ++i)
    character.child[i] =
        ChildLayer{uint8_t(7 + i), {}, 0, i * h / 4, 0, 0, uint16_t(w / 2), uint16_t(h / 2)};
  t.staged[4] = character;
}

// Nanoseconds of the best of a few rounds of `step`.
template <typename Step>
double BestNs(Step step) {
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i) {
      step();
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    best = std::min(best, took.count() / 10);
  }
  return best;
}

double MemcpyFrameNs(int w, int h) {
  const size_t bytes = size_t(w) * size_t(h) * 3;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  return BestNs([&] {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  });
}

// The busy frame's background and four full-screen layers as pixman images: x8r8g8b8 colour
// with an a8 mask, the same pixels and masks as the planes Setup filled.
class PixmanScene {
 public:
  PixmanScene(int w, int h) : w_(w), h_(h) {
    const size_t pixels = size_t(w) * size_t(h);
    out_.resize(pixels);
    dst_ = Image(PIXMAN_x8r8g8b8, out_.data(), w * 4);
    for (int i = 0; i < 5; ++i) {
      const Plane& p = PlaneByNumber(1 + i);
      std::vector<uint32_t>& c = colour_[i];
      c.resize(pixels);
      for (size_t k = 0; k < pixels; ++k) {
        const uint8_t* bgr = p.colorBits + 3 * k;
        c[k] = uint32_t{bgr[0]} | uint32_t{bgr[1]} << 8 | uint32_t{bgr[2]} << 16;
      }
      src_[i] = Image(PIXMAN_x8r8g8b8, c.data(), w * 4);
      if (i == 0) continue;
      mask_[i].assign(p.maskBits, p.maskBits + pixels);
      // The fourth layer's global alpha folded into its mask, as pixman has no such factor.
      if (i == 4)
        for (uint8_t& m : mask_[i]) m = uint8_t(m == 255 ? 180 : 180 * m / 256);
      alpha_[i] = Image(PIXMAN_a8, reinterpret_cast<uint32_t*>(mask_[i].data()), w);
    }
  }
  ~PixmanScene() {
    pixman_image_unref(dst_);
    for (pixman_image_t* img : src_) pixman_image_unref(img);
    for (pixman_image_t* img : alpha_)
      if (img != nullptr) pixman_image_unref(img);
  }
  PixmanScene(const PixmanScene&) = delete;
  PixmanScene& operator=(const PixmanScene&) = delete;

  void Composite() {
    pixman_image_composite32(PIXMAN_OP_SRC, src_[0], nullptr, dst_, 0, 0, 0, 0, 0, 0, w_, h_);
    for (int i = 1; i < 5; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, src_[i], alpha_[i], dst_, 0, 0, 0, 0, 0, 0, w_, h_);
  }

 private:
  pixman_image_t* Image(pixman_format_code_t format, uint32_t* bits, int stride) const {
    return pixman_image_create_bits(format, w_, h_, bits, stride);
  }

  int w_, h_;
  std::vector<uint32_t> out_, colour_[5];
  std::vector<uint8_t> mask_[5];
  pixman_image_t* dst_ = nullptr;
  pixman_image_t* src_[5] = {};
  pixman_image_t* alpha_[5] = {};
};

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 3;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// "x_memcpy": frame copies one frame costs; "x_pixman": for a busy frame, how many pixman
// compositions of its background and four layers.
void ComposeAndPresent(benchmark::State& state, bool busy, Masks masks = Masks::kShapes) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Setup(w, h, busy, masks);
  const double memcpyNs = MemcpyFrameNs(w, h);
  double pixmanNs = 0;
  if (busy) {
    PixmanScene scene(w, h);
    pixmanNs = BestNs([&] { scene.Composite(); });
  }
  const auto start = Clock::now();
  for (auto _ : state) {
    ComposeFrame(0, 1);
    PresentFrame(0, 0, w, h, 0);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  const double frameNs = took.count() / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 3);
  state.counters["x_memcpy"] = frameNs / memcpyNs;
  if (busy) {
    state.counters["x_pixman"] = frameNs / pixmanNs;
    state.counters["pixman_us"] = pixmanNs / 1000;
  }
  ReleasePlanes();
}

// The baseline alone: pixman's background and four masked layers.
void BM_PixmanFourLayers(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Setup(w, h, true, Masks::kShapes);
  {
    PixmanScene scene(w, h);
    for (auto _ : state) {
      scene.Composite();
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 3);
  ReleasePlanes();
}

void BM_ComposePresentEmpty(benchmark::State& state) {
  ComposeAndPresent(state, false);
}
void BM_ComposePresentBusy(benchmark::State& state) {
  ComposeAndPresent(state, true);
}
void BM_ComposePresentBusyNoiseMasks(benchmark::State& state) {
  ComposeAndPresent(state, true, Masks::kNoise);
}

std::vector<uint8_t> FullScreenGr() {
  Image img;
  img.width = 1024;
  img.height = 576;
  img.bgra.resize(size_t(img.width) * size_t(img.height) * 4);
  // Smooth shapes with noise, like a drawn picture: long matches and literal runs both occur.
  std::mt19937 rng(5);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = &img.bgra[(size_t(y) * 1024 + size_t(x)) * 4];
      p[0] = uint8_t(x / 4);
      p[1] = uint8_t(y / 3 + (rng() % 4 == 0 ? rng() % 8 : 0));
      p[2] = uint8_t((x + y) / 8);
      p[3] = ((x / 64 + y / 64) % 2) ? 255 : 0;
    }
  std::vector<uint8_t> bmp;
  std::string error;
  WriteBmpFile(img, 32, &bmp, &error);
  return EncodeGrBytes(bmp.data(), bmp.size(), 42, DefaultGrKeys());
}

void BM_GrDecodeFullScreen(benchmark::State& state) {
  const std::vector<uint8_t> gr = FullScreenGr();
  std::vector<uint8_t> in(gr.size()), out(12000000);
  int64_t produced = 0;
  for (auto _ : state) {
    std::memcpy(in.data(), gr.data(), gr.size());
    produced = DecodeGrBytes(in.data(), in.size(), out.data(), out.size(), DefaultGrKeys());
    benchmark::DoNotOptimize(produced);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * produced);
}

void BM_MemcpyDecodedPicture(benchmark::State& state) {
  const size_t bytes = 54 + size_t(1024) * 576 * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK(BM_MemcpyFrame)->Args({640, 480})->Args({1024, 576})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposePresentEmpty)
    ->Args({640, 480})
    ->Args({1024, 576})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposePresentBusy)
    ->Args({640, 480})
    ->Args({1024, 576})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposePresentBusyNoiseMasks)
    ->Args({640, 480})
    ->Args({1024, 576})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanFourLayers)->Args({1024, 576})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyDecodedPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrDecodeFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
