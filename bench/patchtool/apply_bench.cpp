// The tool's whole run (start, unpack, apply, sync, index switch) against what it cannot avoid:
// inflating the same payloads and writing the same bytes durably (cp, then sync), measured in the
// same run, on game packs of different sizes. Peak memory must not grow with the game pack.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/pack_format.h"
#include "bench_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Result of one child process: wall seconds from before the fork until it is reaped, its peak
// resident size in MiB, and its exit status, or -1 when it did not exit normally.
struct ChildRun {
  double seconds = 0;
  double peakMiB = 0;
  int exitCode = -1;
};

// The child sends stdin and stdout to /dev/null but keeps stderr. It moves into folder and runs
// the command, searching PATH. If chdir or exec fails it exits with 127. The parent blocks in
// wait4, which also fills in the child's resource usage.
ChildRun RunChild(const std::vector<std::string>& command, const std::string& folder) {
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The division by 1024 treats ru_maxrss as kilobytes, as Linux reports it.
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses make this a vector built from the stream rather than a function
  // declaration. An unreadable file gives an empty vector.
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A game whose index names every benchmark picture, with its data file grown (sparsely) to
// `pakSize` bytes.
class Game {
 public:
  // Makes a fresh temporary folder holding the game. Each benchmark picture gets a 100-byte
  // record, placed back to back from kDataOffsetBias. The index is scrambled once and kept in
  // idx_, so Reset can restore it.
  explicit Game(uint64_t pakSize) : pakSize_(pakSize) {
    char pattern[] = "/tmp/nivar-patch-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    idx_.assign(nivar::archive::kIndexFileSize, 0);
    uint64_t position = 0;
    size_t i = 0;
    for (const auto& picture : nivar::patchtool::bench::BenchPictures()) {
      nivar::archive::IndexRecord record{};
      // At most kEntryNameSize - 1 bytes are copied into the zeroed record, so a name that is cut
      // short still ends in a zero byte.
      std::strncpy(record.name, picture.name.c_str(), nivar::archive::kEntryNameSize - 1);
      record.offset = position + nivar::archive::kDataOffsetBias;
      record.size = 100;
      position += 100;
      nivar::archive::EncodeRecord(record, idx_.data() + i++ * nivar::archive::kIndexRecordSize);
    }
    const uint32_t seed = 4242;
    // The seed sits just past the index area, so the cipher below, which covers only that area,
    // leaves it readable.
    nivar::archive::WriteLe32(idx_.data() + nivar::archive::kIndexAreaSize, seed);
    nivar::archive::ApplyIndexCipher(idx_.data(), nivar::archive::kIndexAreaSize, seed,
                                     nivar::archive::DefaultIndexKey());
    // The data file holds exactly the bytes the records cover. Reset then truncates it to
    // pakSize_, which grows it sparsely for the larger sizes.
    WriteAll(Path("CGPACK.pak"), Bytes(position, 7));
    Reset();
  }
  ~Game() {
    for (const char* name : {"CGPACK.pak", "CGPACK.idx", "CGPACK.idx.bak", "CGPACK.pak.origsize",
                             "copy.src", "copy.dst"}) {
      // Lists every file the constructor, Reset, the tool and the baseline may leave; rmdir fails
      // if anything else remains.
      unlink(Path(name).c_str());
    }
    rmdir(folder_.c_str());
  }
  // Back to the state before the tool ran.
  void Reset() {
    // Rewrites the untouched index and cuts the data file back to pakSize_, dropping whatever the
    // tool appended. It also removes the tool's backup and size files, so every run starts from
    // the same state.
    WriteAll(Path("CGPACK.idx"), idx_);
    if (truncate(Path("CGPACK.pak").c_str(), static_cast<off_t>(pakSize_)) != 0) {
      throw std::runtime_error("truncate failed");
    }
    unlink(Path("CGPACK.idx.bak").c_str());
    unlink(Path("CGPACK.pak.origsize").c_str());
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  const std::string& folder() const { return folder_; }

 private:
  uint64_t pakSize_;
  std::string folder_;
  Bytes idx_;
};

// Inflates every payload of the pack; returns the inflated bytes.
uint64_t InflateAll(const Bytes& blob) {
  uint64_t total = 0;
  // Layout as read here: the payload count at byte 8 and entries from byte 12. Each entry is a
  // 2-byte little-endian name length, the name, then 32-bit raw and compressed sizes, then the
  // compressed bytes. A 9-byte name advances at by 11, then by 8.
  size_t at = 12;
  uint32_t count = nivar::archive::ReadLe32(blob.data() + 8);
  for (uint32_t i = 0; i < count; ++i) {
    size_t nameLength = blob[at] | size_t{blob[at + 1]} << 8;
    at += 2 + nameLength;
    uint32_t rawSize = nivar::archive::ReadLe32(blob.data() + at);
    uint32_t compSize = nivar::archive::ReadLe32(blob.data() + at + 4);
    at += 8;
    Bytes out(rawSize);
    uLongf outLength = rawSize;
    uncompress(out.data(), &outLength, blob.data() + at, compSize);
    benchmark::DoNotOptimize(out.data());
    // The uncompress result is not checked; outLength is the count it actually produced.
    total += outLength;
    at += compSize;
  }
  return total;
}

void BM_ApplyAgainstInflateAndCopy(benchmark::State& state) {
  // The argument is in MiB; shifting by 20 turns 64 into 67108864 bytes.
  Game game(static_cast<uint64_t>(state.range(0)) << 20);
  Bytes blob = ReadAll(NIVAR_BENCH_PACK);
  uint64_t inflated = InflateAll(blob);
  // The source file holds as many bytes as the payloads inflate to, so cp writes the same amount
  // the tool does.
  WriteAll(game.Path("copy.src"), Bytes(inflated, 1));
  double toolSeconds = 0;
  double baselineSeconds = 0;
  double peakMiB = 0;
  for (auto _ : state) {
    game.Reset();
    unlink(game.Path("copy.dst").c_str());
    // RunChild's time includes fork and exec, just as the baseline's cp and sync runs do.
    ChildRun tool = RunChild({NIVAR_BENCH_TOOL, "-f"}, game.folder());
    if (tool.exitCode != 0) {
      state.SkipWithError("the tool failed");
      break;
    }
    auto start = Clock::now();
    InflateAll(blob);
    ChildRun copy = RunChild({"cp", game.Path("copy.src"), game.Path("copy.dst")}, game.folder());
    // The tool makes its appended bytes durable before the index points at them; so does this.
    ChildRun sync = RunChild({"sync", "--data", game.Path("copy.dst")}, game.folder());
    double baseline = std::chrono::duration<double>(Clock::now() - start).count();
    if (copy.exitCode != 0 || sync.exitCode != 0) {
      state.SkipWithError("cp or sync failed");
      break;
    }
    // Under manual time only the tool's seconds are reported; the baseline goes into the counters.
    state.SetIterationTime(tool.seconds);
    toolSeconds += tool.seconds;
    baselineSeconds += baseline;
    peakMiB = std::max(peakMiB, tool.peakMiB);
  }
  state.SetBytesProcessed(static_cast<int64_t>(inflated) * state.iterations());
  // The max with 1 avoids dividing by zero if the loop stopped on its first iteration.
  state.counters["baseline_ms"] =
      baselineSeconds * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // This is a ratio of totals, so a single slow run weighs in by its length. It stays 0 when no
  // baseline was measured.
  state.counters["ratio_to_baseline"] = baselineSeconds > 0 ? toolSeconds / baselineSeconds : 0;
  // Keeps the highest peak over all runs, so any growth with the pack size shows up.
  state.counters["tool_peak_rss_MiB"] = peakMiB;
  state.counters["pack_MiB"] = static_cast<double>(inflated) / (1 << 20);
}

// The game pack's size in MiB: 64 MiB and 8 GiB (sparse).
BENCHMARK(BM_ApplyAgainstInflateAndCopy)
    ->Arg(64)
    ->Arg(8192)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
