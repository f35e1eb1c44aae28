// A quick save copies the save point and the choice save into the quick-save area under the
// interpreter lock. The input thread's frame tick never waits on that lock, but the copy runs on
// the script thread between frames, so it is measured against what one tick moves anyway: the
// copy of a 640 x 480 frame into the window image. Compare the two times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "save/game_block.h"
#include "save/save_files.h"
#include "save/save_state.h"

namespace nivar::save {
namespace {

void BM_QuickSaveCopy(benchmark::State& state) {
  StartSaves();
  for (auto _ : state) {
    QuickSaveBlock(0) = SavePointBuffer();
    QuickSaveBlock(1) = ChoiceSaveBuffer();
    benchmark::DoNotOptimize(&QuickSaveBlock(1));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t{kGameBlockSize});
}

void BM_FrameCopyBaseline(benchmark::State& state) {
  std::vector<uint8_t> frame(640 * 480 * 3, 7), window(640 * 480 * 3);
  for (auto _ : state) {
    window = frame;
    benchmark::DoNotOptimize(window.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

BENCHMARK(BM_QuickSaveCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCopyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nivar::save
