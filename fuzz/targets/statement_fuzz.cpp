// One script file run statement by statement on thread 0 as the interpreter takes them: tokens,
// assignments and postfix expressions, labels, blocks, conditions and loops, jumps and calls
// within the file, and the register and text instructions. Its "$name" lines become its label
// table, as the script compiler makes it; a budget of statements ends every run, loops included.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/script_codec.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/script_env.h"
#include "script/script_file.h"
#include "script/script_state.h"
#include "support/compiled_script.h"
#include "support/temp_dir.h"

namespace {

using namespace nivar;

constexpr int kStatementBudget = 4000;

// Every report must say something; none is kept, so a long run does not grow.
class SilentBoxes final : public platform::MessageBoxBackend {
 public:
  platform::BoxAnswer Show(const platform::BoxRequest& request) override {
    if (request.text.empty()) __builtin_trap();
    return platform::BoxAnswer::kOk;
  }
  int Choose(const platform::ChoiceRequest&) override { return -1; }
};

struct Game {
  testing::TempDir dir;
  SilentBoxes boxes;
  platform::ManualClock clock{1000};
  Game() {
    std::filesystem::create_directories(dir.path() + "/Script");
    platform::SetMessageBoxes(&boxes);
    platform::SetClock(&clock);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game* const game = new Game();
  if (size > script::kScriptBodySize / 2) return 0;
  // The engine finds its files from the game folder; libFuzzer's own paths need ours back after.
  const testing::ScopedChdir inGame(game->dir.path());
  testing::ResetScriptState();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string file = fuzz::CompiledScriptFile(body);
  testing::WriteFile(game->dir.path() + "/Script/Main.dat", file);

  script::ScriptBody& buffer = script::ScriptFiles().bodies[0];
  if (script::LoadScript("Main.dat", buffer, 0) != 1) __builtin_trap();
  const size_t length = file.size() - archive::kScriptHeaderSize;
  if (script::ScriptFiles().bodyLengths[0] != length || buffer.text[length] != 0) __builtin_trap();
  script::Interp& it = script::InterpFor(0);
  script::ResetInterp(it);
  script::ThreadRecord& rec = *it.rec;
  std::memcpy(rec.fileName, "Main.dat", sizeof "Main.dat");
  rec.inUse = 1;

  for (int i = 0; i < kStatementBudget; ++i) {
    if (rec.pc < 0 || static_cast<size_t>(rec.pc) >= it.bodySize) __builtin_trap();
    if (it.body[rec.pc] == 0) break;  // the thread idles here
    if (script::ExecuteStatement(it) == script::Executed::kEnd) break;
    if (rec.nestDepth < 0 || rec.nestDepth > script::kNestLevels) __builtin_trap();
    if (rec.callDepth < 0 || rec.callDepth > script::kCallFrames) __builtin_trap();
    if (it.body[it.bodySize - 1] != 0) __builtin_trap();
  }
  return 0;
}
