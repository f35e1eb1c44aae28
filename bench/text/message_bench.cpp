// Laying out the longest message, and one tick of the message window's reveal of 200 characters
// at 24 pixels, against a memcpy of the message text plane in the same run. The reveal redraws
// every shown character on each tick while the frame semaphore is held, so a tick must stay far
// below the 16 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "text/font.h"
#include "text/message_drawing.h"
#include "text/message_layout.h"
#include "text/message_window.h"

namespace {

using namespace nivar;
using namespace nivar::text;

constexpr int kWidth = 640, kHeight = 480;

// Two-byte characters from GBK's first rows, `count` of them.
std::string Characters(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s.push_back(static_cast<char>(0xB0 + i / 94 % 40));
    s.push_back(static_cast<char>(0xA1 + i % 94));
  }
  return s;
}

struct Setup {
  Setup() {
    FillFontTable(20);
    graphics::CreatePlane(graphics::Graphics().messageText, kWidth, kHeight);
  }
};

void Prepare() {
  static Setup setup;
}

LayoutRequest Box(int32_t bottom) {
  LayoutRequest r;
  r.left = 20;
  r.top = 20;
  r.right = kWidth - 20;
  r.bottom = bottom;
  return r;
}

// 4095 bytes: two-byte characters with a colour change and a line break every 40.
void BM_LayoutMessage4095(benchmark::State& state) {
  Prepare();
  std::string text;
  for (int i = 0; text.size() < 4095; ++i) {
    text += Characters(40).substr(size_t(i % 40) * 2, 60);
    text += i % 2 ? "(C255,128,0)" : "(R)(E)";
  }
  text.resize(4095);
  std::vector<LaidOutChar> chars;
  const LayoutRequest r = Box(1 << 30);
  LayoutMessage(text, r, &chars);  // fills the glyph cache
  for (auto _ : state) benchmark::DoNotOptimize(LayoutMessage(text, r, &chars));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
  state.counters["characters"] = double(chars.size());
}

// One tick: clear the box's mask and draw every character, holding the frame semaphore.
void BM_ShowMessageTick200(benchmark::State& state) {
  Prepare();
  std::vector<LaidOutChar> chars;
  const LayoutRequest r = Box(kHeight - 20);
  LayoutMessage(Characters(200), r, &chars);
  graphics::Plane& plane = graphics::Graphics().messageText;
  const RevealBox box{r.left, r.top, r.right, r.bottom};
  Reveal(plane, box, chars, 255, kMessageTickMs, true, RubySpacing::kAdvances, {});
  for (auto _ : state)
    Reveal(plane, box, chars, 255, kMessageTickMs, true, RubySpacing::kAdvances, {});
  state.SetItemsProcessed(state.iterations() * int64_t(chars.size()));
}

// The same tick through ShowMessage, with the layout it does first.
void BM_ShowMessageInstant200(benchmark::State& state) {
  Prepare();
  const std::string text = Characters(200);
  const LayoutRequest r = Box(kHeight - 20);
  ShowMessage(text, r, kMessageTickMs, true, true, {});
  for (auto _ : state) ShowMessage(text, r, kMessageTickMs, true, true, {});
  state.SetItemsProcessed(state.iterations() * 200);
}

// The whole message text plane, colour and mask.
void BM_MemcpyTextPlane(benchmark::State& state) {
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(BM_LayoutMessage4095)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowMessageTick200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowMessageInstant200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyTextPlane)->Unit(benchmark::kMicrosecond);

}  // namespace
