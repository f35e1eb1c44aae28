// The interpreter running a set of scripts as a game does: every instruction family, script
// threads on their own OS threads and calls into other files. Lines "=====" split the input into
// the files s0.dat, s1.dat, ... of a game folder; thread 0 runs s0.dat. Each run has a budget of
// game time on a clock that only moves when a script waits, so waits for the player never hang;
// then every thread is stopped and the game reset for the next input. Headless, no sound device.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/interpreter.h"
#include "script/script_env.h"
#include "script/script_file.h"
#include "script/script_system.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "support/compiled_script.h"
#include "support/temp_dir.h"
#include "text/fake_glyphs.h"
#include "text/font.h"

namespace {

using namespace nivar;

constexpr size_t kMaxFiles = 8;
constexpr std::string_view kSeparator = "=====";
constexpr uint32_t kStartMs = 1000;
constexpr uint32_t kGameTimeMs = 5000;
// A script that spins on statements that never wait gets the quit flag after this much real time.
constexpr auto kSpinLimit = std::chrono::milliseconds(2000);

// Every report must say something; none is kept, so a long run does not grow.
class SilentBoxes final : public platform::MessageBoxBackend {
 public:
  platform::BoxAnswer Show(const platform::BoxRequest& request) override {
    if (request.text.empty()) __builtin_trap();
    return platform::BoxAnswer::kOk;
  }
  int Choose(const platform::ChoiceRequest& request) override {
    if (request.text.empty()) __builtin_trap();
    return -1;
  }
};

// Game time moves only when a script sleeps, at once (no real wait: the other script threads run
// beside it on their own OS threads); past the budget it sets the quit flag, which ends every
// wait and thread.
class BudgetClock final : public platform::Clock {
 public:
  uint32_t TickMs() override { return now_.load(); }
  void SleepMs(uint32_t ms) override {
    const uint32_t now = now_.fetch_add(ms == 0 ? 1 : ms) + ms;
    if (now - kStartMs > kGameTimeMs) script::State().quit.store(true);
  }
  platform::LocalTime Now() override { return {2000, 1, 1, 0, 0, 0, 0}; }
  void Restart() { now_.store(kStartMs); }

 private:
  std::atomic<uint32_t> now_{kStartMs};
};

// Sets the quit flag when a run takes too long in real time (statements that never wait).
class Watchdog {
 public:
  Watchdog() : thread_([this] { Loop(); }) { thread_.detach(); }
  void Begin() {
    std::lock_guard lock(mutex_);
    ++run_;
    running_ = true;
    wake_.notify_all();
  }
  void End() {
    std::lock_guard lock(mutex_);
    running_ = false;
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return running_; });
      const uint64_t run = run_;
      if (!wake_.wait_for(lock, kSpinLimit, [&] { return !running_ || run_ != run; }))
        script::State().quit.store(true);
      wake_.wait(lock, [&] { return !running_ || run_ != run; });
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t run_ = 0;
  bool running_ = false;
  std::thread thread_;
};

graphics::PlaneConfig Planes() {
  graphics::PlaneConfig c;
  c.screenWidth = c.windowWidth = c.displayWidth = 208;
  c.screenHeight = c.windowHeight = c.displayHeight = 576;
  c.lastWidth = 64;
  c.lastHeight = 64;
  c.maxPlane = 6;
  c.maxFlipPlane = 2;
  c.maxLayer = 4;
  c.maxChildLayer = 2;
  c.maxCharLayer = 4;
  c.topMostRect[0] = {190, 560, 8, 8};
  return c;
}

struct Game {
  testing::TempDir dir;
  SilentBoxes boxes;
  BudgetClock clock;
  Watchdog watchdog;
  text::testing::ScopedFakeGlyphs glyphs;
  Game() {
    std::filesystem::create_directories(dir.path() + "/Script");
    platform::SetMessageBoxes(&boxes);
    platform::SetClock(&clock);
    sound::SetSoundEnabled(false);
    text::FillFontTable(20);
    // Made once: the game reset between runs clears what scripts left on them, as between
    // play-throughs.
    if (!graphics::CreatePlanes(Planes())) __builtin_trap();
    // Freed before the graphics state goes, as the engine's shutdown does.
    std::atexit([] { graphics::ReleasePlanes(); });
  }
};

std::vector<std::string_view> SplitFiles(std::string_view input) {
  std::vector<std::string_view> files;
  size_t start = 0, line = 0;
  while (files.size() + 1 < kMaxFiles && line <= input.size()) {
    size_t end = input.find('\n', line);
    if (end == std::string_view::npos) break;
    std::string_view text = input.substr(line, end - line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text == kSeparator) {
      files.push_back(input.substr(start, line - start));
      start = end + 1;
    }
    line = end + 1;
  }
  files.push_back(input.substr(start));
  return files;
}

// Every thread but the caller's told to quit, and waited for: one that never ends is a hang.
void StopEveryThread() {
  script::ScriptEngineState& s = script::State();
  s.quit.store(true);
  for (int n = 0; n < script::kThreadCount; ++n) {
    script::ThreadSlot& slot = s.slots[n];
    slot.running.Reset();
    if (slot.started.load() && !slot.exited.Wait(60000)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game* const game = new Game();
  if (size > script::kScriptBodySize / 2) return 0;  // every file fits a body buffer
  const testing::ScopedChdir inGame(game->dir.path());
  const std::vector<std::string_view> files =
      SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < kMaxFiles; ++i) {
    const std::string path = game->dir.path() + "/Script/s" + std::to_string(i) + ".dat";
    if (i < files.size()) {
      testing::WriteFile(path, fuzz::CompiledScriptFile(files[i]));
    } else {
      std::filesystem::remove(path);
    }
  }

  testing::ResetScriptState();
  Settings() = UserSettings{};
  Settings().fadeIn = 0;
  Input() = InputState{};
  script::RunHooks(script::Hook::kScriptStart);
  script::ResetGame();
  script::RunHooks(script::Hook::kGameStart);
  game->clock.Restart();

  // Thread 0 as the script system starts it, run on this thread.
  script::ScriptEngineState& s = script::State();
  if (script::LoadScript("s0.dat", script::ScriptFiles().bodies[0], 0) != 1) __builtin_trap();
  script::ThreadRecord& rec = s.game.threads[0];
  std::memcpy(rec.fileName, "s0.dat", sizeof "s0.dat");
  rec.inUse = 1;
  s.slots[0].exited.Reset();
  s.slots[0].started.store(true);
  game->watchdog.Begin();
  script::ThreadMain(0);
  StopEveryThread();
  game->watchdog.End();

  s.quit.store(false);
  script::ResetGame();
  Input() = InputState{};
  return 0;
}
