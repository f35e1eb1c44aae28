// Opening a full index (unscramble + hash 10000 records) and looking names up, each against
// reading the index's 400004 bytes from memory in the same run ("x_read_bytes" is the ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/pack_file.h"
#include "archive/pack_table.h"

namespace nivar::archive {
namespace {

// Holds the picture names in record order, used later as lookup keys, and the encoded index file
// that every open starts from.
struct FullIndex {
  std::vector<std::string> names;
  std::string image;  // the index file's bytes
};

// The function-local static builds the index once, on the first call; later calls return the same
// object. ReadBytesNs calls this before any timed loop, so building never counts in a timing.
const FullIndex& Index() {
  static const FullIndex index = [] {
    FullIndex built;
    std::vector<IndexRecord> records;
    for (size_t i = 0; i < kIndexRecordCount; ++i) {
      char name[32];
      // The record number is split by 7 into two fields, so each name is distinct; record 15, for
      // example, gives "EV0002_01.bmp".
      std::snprintf(name, sizeof name, "EV%04zu_%02zu.bmp", i / 7, i % 7);
      built.names.push_back(name);
      // Each record claims 4096 bytes, and successive records start 4096 bytes apart from
      // kDataOffsetBias.
      records.push_back(MakeRecord(name, kDataOffsetBias + i * 4096, 4096));
    }
    built.image = EncodeIndexFile(records, 0x5EED, DefaultIndexKey());
    return built;
  }();
  return index;
}

// Nanoseconds to copy the index image once, the baseline of the ratios: the best of several
// batches, so that a busy machine disturbs it less.
double ReadBytesNs() {
  const std::string& image = Index().image;
  std::vector<char> copy(image.size());
  constexpr int kBatches = 20;
  constexpr int kRounds = 50;
  double best = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      std::memcpy(copy.data(), image.data(), image.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    double perRound = elapsed.count() / kRounds;
    // The first batch always sets best, so the zero it starts from never wins and the smallest
    // per-round time is returned.
    if (batch == 0 || perRound < best) best = perRound;
  }
  return best;
}

// Works on a copy in block, so the in-place unscrambling never touches the shared image. The seed
// is read little-endian from just past the index area, and only that area is unscrambled before
// the table is built. block must be at least as long as the image; both callers size it
// kIndexFileSize.
void Open(PackTable& table, std::vector<uint8_t>& block) {
  const std::string& image = Index().image;
  std::memcpy(block.data(), image.data(), image.size());
  ApplyIndexCipher(block.data(), kIndexAreaSize, ReadLe32(block.data() + kIndexAreaSize),
                   DefaultIndexKey());
  BuildPackTable(table, block.data(), kIndexAreaSize);
}

void BM_ReadIndexBytes(benchmark::State& state) {
  const std::string& image = Index().image;
  std::vector<char> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ReadIndexBytes);

void BM_OpenFullIndex(benchmark::State& state) {
  double baseline = ReadBytesNs();
  auto table = std::make_unique<PackTable>();
  std::vector<uint8_t> block(kIndexFileSize);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Open(*table, block);
    // Reading probeLimit through DoNotOptimize keeps each open's work from being dropped as
    // unused.
    benchmark::DoNotOptimize(table->probeLimit);
  }
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  // This is the average nanoseconds per open divided by one image copy. For example, 200000 ns per
  // open against a 20000 ns copy gives 10.
  state.counters["x_read_bytes"] =
      elapsed.count() / static_cast<double>(state.iterations()) / baseline;
  state.counters["probe_limit"] = table->probeLimit;
}
BENCHMARK(BM_OpenFullIndex)->Unit(benchmark::kMicrosecond);

void BM_MillionLookups(benchmark::State& state) {
  double baseline = ReadBytesNs();
  auto table = std::make_unique<PackTable>();
  std::vector<uint8_t> block(kIndexFileSize);
  // The table is opened once, outside the timed loop, so only lookups are timed.
  Open(*table, block);
  const std::vector<std::string>& names = Index().names;
  constexpr size_t kLookups = 1000000;
  int64_t found = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (size_t i = 0; i < kLookups; ++i) {
      // The index steps by 7 through the names, wrapping modulo their count. Each slot found (a
      // result of 0 or more) adds one to found, which is kept live so the lookups are not removed.
      found += FindPackSlot(*table, names[(i * 7) % names.size()]) >= 0;
    }
    benchmark::DoNotOptimize(found);
  }
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  state.counters["x_read_bytes"] =
      elapsed.count() / static_cast<double>(state.iterations()) / baseline;
  // Divides by iterations times kLookups to give the cost of a single lookup.
  state.counters["ns_per_lookup"] =
      elapsed.count() / static_cast<double>(state.iterations() * kLookups);
}
BENCHMARK(BM_MillionLookups)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivar::archive
