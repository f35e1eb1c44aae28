// Writing and reading one slot save (two game-state blocks: LZSS, scramble, container) against
// zlib at level 6 compressing and inflating the same bytes in the same run. Compare the times of
// the pairs; "ratio" is the compressed size over the input.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "archive/pack_format.h"
#include "save/save_files.h"
#include "save/save_format.h"

namespace nivar::save {
namespace {

using Bytes = std::vector<uint8_t>;

// A game-state block as a game in progress leaves it: mostly empty tables, register names and
// texts scattered through them, small numbers, and two thumbnails of a picture.
Bytes GameLikeBlock(uint32_t seed) {
  // Bytes 16 up to 16 + 55296 are written as triples, p being the triple's index: at i = 19, p =
  // 1, so the bytes are 1 to 4, then 0, then 199, a slowly varying pattern that compresses well
  // but not trivially.
  std::mt19937 gen(seed);
  Bytes block(kGameBlockSize, 0);
  for (size_t i = 16; i < 16 + 2 * 27648; i += 3) {
    const size_t p = (i - 16) / 3;
    block[i] = static_cast<uint8_t>(p % 128 + gen() % 4);
    block[i + 1] = static_cast<uint8_t>(p / 128 % 256);
    block[i + 2] = static_cast<uint8_t>(200 - p % 64);
  }
  static const char* const kNames[] = {"_score", "_flag_route", "_bgm", "_draw", "_face"};
  for (int i = 0; i < 3000; ++i) {
    // Names land between offsets 60000 and 1559999, each followed by a small number 32 bytes on,
    // so kGameBlockSize must exceed 1560032 bytes.
    const size_t at = 60000 + gen() % 1500000;
    const char* name = kNames[gen() % 5];
    std::memcpy(&block[at], name, std::strlen(name));
    block[at + 32] = static_cast<uint8_t>(gen() % 16);
  }
  // Scattered random bytes reach offset 1659999, so the block must hold at least 1660000 bytes;
  // they keep the rest of the block from being all zeros.
  for (int i = 0; i < 20000; ++i) block[60000 + gen() % 1600000] = static_cast<uint8_t>(gen());
  return block;
}

struct Slot {
  // Fixed seeds 1 and 2 give two different blocks that are the same on every run.
  Bytes a = GameLikeBlock(1), b = GameLikeBlock(2);
  Bytes file;
  Bytes zlibA, zlibB;
};

Bytes ZlibCompress(const Bytes& in) {
  // compressBound gives the worst-case size; compress2 overwrites size with the bytes it wrote,
  // and the resize trims to that.
  uLongf size = compressBound(in.size());
  Bytes out(size);
  compress2(out.data(), &size, in.data(), in.size(), 6);
  out.resize(size);
  return out;
}

Slot& TheSlot() {
  // Built once on first use, so encoding the save file and the zlib reference streams happens
  // outside every timed loop; the read benchmarks decode these.
  static Slot slot = [] {
    Slot s;
    const std::span<const uint8_t> blocks[] = {s.a, s.b};
    s.file = EncodeSaveFile(blocks, 200, archive::DefaultIndexKey());
    s.zlibA = ZlibCompress(s.a);
    s.zlibB = ZlibCompress(s.b);
    return s;
  }();
  return slot;
}

void Report(benchmark::State& state, size_t compressed) {
  const Slot& s = TheSlot();
  // Bytes processed always counts the uncompressed input of both blocks, so the MB/s figures of
  // writing and reading a pair compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(s.a.size() + s.b.size()));
  // For example, compressed output a quarter the size of the two blocks together gives a ratio of
  // 0.25.
  state.counters["ratio"] =
      static_cast<double>(compressed) / static_cast<double>(s.a.size() + s.b.size());
}

void BM_SaveWrite(benchmark::State& state) {
  const Slot& s = TheSlot();
  const std::span<const uint8_t> blocks[] = {s.a, s.b};
  size_t size = 0;
  for (auto _ : state) {
    const Bytes file = EncodeSaveFile(blocks, 200, archive::DefaultIndexKey());
    // The reported ratio uses the size of the last file written.
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  Report(state, size);
}

void BM_ZlibCompress(benchmark::State& state) {
  const Slot& s = TheSlot();
  size_t size = 0;
  for (auto _ : state) {
    const Bytes a = ZlibCompress(s.a), b = ZlibCompress(s.b);
    size = a.size() + b.size();
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  Report(state, size);
}

void BM_SaveRead(benchmark::State& state) {
  const Slot& s = TheSlot();
  Bytes a(kGameBlockSize), b(kGameBlockSize);
  const std::span<uint8_t> outs[] = {a, b};
  for (auto _ : state) {
    // Any status other than kOk marks the run failed instead of timing a broken decode.
    if (DecodeSaveFile(s.file, outs, archive::DefaultIndexKey()) != SaveFileStatus::kOk)
      state.SkipWithError("the save does not decode");
    benchmark::DoNotOptimize(a.data());
  }
  Report(state, s.file.size());
}

void BM_ZlibInflate(benchmark::State& state) {
  const Slot& s = TheSlot();
  Bytes a(kGameBlockSize), b(kGameBlockSize);
  for (auto _ : state) {
    // The capacities are reset on every pass because uncompress overwrites them with the inflated
    // length.
    uLongf sizeA = a.size(), sizeB = b.size();
    if (uncompress(a.data(), &sizeA, s.zlibA.data(), s.zlibA.size()) != Z_OK ||
        uncompress(b.data(), &sizeB, s.zlibB.data(), s.zlibB.size()) != Z_OK)
      state.SkipWithError("zlib does not inflate");
    benchmark::DoNotOptimize(a.data());
  }
  Report(state, s.zlibA.size() + s.zlibB.size());
}

// Registered in pairs, each engine step followed by its zlib counterpart.
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivar::save
