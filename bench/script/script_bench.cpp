// Statements per second of the interpreter, each run against a plain C++ loop doing the same
// work in the same run ("ratio" = interpreter time / C++ time).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/script_codec.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "script/script_file.h"

namespace {

using namespace nivar;

// The loop count shared by each script and its C++ baseline, so both do the same number of passes.
constexpr int kPasses = 2000;

// A game folder holding one loose script, loaded into thread 0.
class ScriptFixture {
 public:
  // Message boxes are recorded before anything can show one; mkdtemp replaces the XXXXXX and
  // creates the folder, and the script file is a header from an empty label list followed by the
  // body text.
  explicit ScriptFixture(const std::string& body) {
    platform::SetMessageBoxes(&boxes_);
    previous_ = platform::CurrentDirectory();
    char pattern[] = "/tmp/nivar-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/Script");
    std::string header, error;
    archive::EncodeScriptHeader({}, &header, &error);
    std::ofstream(dir_ + "/Script/Bench.dat", std::ios::binary) << header << body;
    platform::ChangeDirectory(dir_);
  }
  // The old folder is restored before the temporary one is removed, so the process never sits in a
  // deleted folder.
  ~ScriptFixture() {
    platform::ChangeDirectory(previous_);
    std::filesystem::remove_all(dir_);
    platform::SetMessageBoxes(nullptr);
  }

  // Runs the script from the start; returns the statements executed.
  int64_t Run() {
    script::ScriptEngineState& s = script::State();
    // Local registers are zeroed so every run starts the loop counter from the same values.
    std::memset(&s.game.localInt, 0, sizeof s.game.localInt);
    std::memset(&s.game.localChar, 0, sizeof s.game.localChar);
    script::Interp& it = script::InterpFor(0);
    script::LoadScript("Bench.dat", script::ScriptFiles().bodies[0], 0);
    script::ResetInterp(it);
    // Program counter, nesting depth and nest stack are reset by hand so a run never resumes from
    // the previous run's position.
    it.rec->pc = 0;
    it.rec->nestDepth = 0;
    for (int32_t& n : it.rec->nestStack) n = -1;
    int64_t statements = 0;
    // Stops at a zero byte of the body or when a statement reports kEnd; the ending statement is
    // not counted.
    while (it.body[it.rec->pc] != 0) {
      if (script::ExecuteStatement(it) == script::Executed::kEnd) break;
      ++statements;
    }
    return statements;
  }

 private:
  std::string dir_;
  std::string previous_;
  platform::RecordedMessageBoxes boxes_;
};

template <typename F>
double SecondsOf(F work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, int64_t statements, double interpreterSeconds,
            double baselineSeconds) {
  // Statements summed over all iterations, turned into a per-second rate by the counter.
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  // A baseline that measures as zero is replaced by 1e-12 so the ratio never divides by zero.
  state.counters["ratio"] = interpreterSeconds / (baselineSeconds > 0 ? baselineSeconds : 1e-12);
}

void BM_RegisterLoop(benchmark::State& state) {
  // The baseline below mirrors the loop body: _i plus one, _t plus _i, _t modulo 3, until _i
  // reaches kPasses.
  ScriptFixture fixture("50(\"_i\",0)\r\n50(\"_t\",0)\r\n123,loop(_i," + std::to_string(kPasses) +
                        ",=)\r\n{\r\n_i=_i,1,+\r\n_t=_t,_i,+\r\n_t=_t,3,%\r\n};\r\n");
  int64_t statements = 0;
  double interpreter = 0, baseline = 0;
  for (auto _ : state) {
    interpreter += SecondsOf([&] { statements += fixture.Run(); });
    baseline += SecondsOf([&] {
      // Volatile keeps the compiler from folding the whole loop into a constant.
      volatile int32_t i = 0, t = 0;
      while (i != kPasses) {
        i = i + 1;
        t = t + i;
        t = t % 3;
      }
      benchmark::DoNotOptimize(t);
    });
  }
  Report(state, statements, interpreter, baseline);
}
BENCHMARK(BM_RegisterLoop)->Unit(benchmark::kMillisecond);

void BM_TextLoop(benchmark::State& state) {
  // The baseline does the same four string steps per pass: format, take a substring, compare,
  // overwrite.
  ScriptFixture fixture(
      "50(\"_i\",0)\r\n50(\"_same\",0)\r\n50(\"_ok\",0)\r\n50(\"_s\",1)\r\n50(\"_m\",1)\r\n"
      "123,loop(_i," +
      std::to_string(kPasses) +
      ",=)\r\n{\r\n_i=_i,1,+\r\n59(\"_s\",\"line %d of %s\",_i,\"text\")\r\n"
      "54(\"_m\",_s,5,8,_ok)\r\n58(_same,_m,\"1 of\")\r\n52(\"_s\",\"reset\")\r\n};\r\n");
  int64_t statements = 0;
  double interpreter = 0, baseline = 0;
  for (auto _ : state) {
    interpreter += SecondsOf([&] { statements += fixture.Run(); });
    baseline += SecondsOf([&] {
      int same = 0;
      for (int i = 1; i <= kPasses; ++i) {
        // Builds the same text as the format "line %d of %s" with "text".
        std::string s = "line " + std::to_string(i) + " of text";
        std::string m = s.substr(5, 4);
        same += m == "1 of";
        s = "reset";
        benchmark::DoNotOptimize(s);
      }
      benchmark::DoNotOptimize(same);
    });
  }
  Report(state, statements, interpreter, baseline);
}
BENCHMARK(BM_TextLoop)->Unit(benchmark::kMillisecond);

}  // namespace
