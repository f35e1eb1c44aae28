/*
 * Builds the fixture for story tests: a small screen of planes, a font table, a voice pack, the
 * sound system running through a recording library, a started story, and a setup script that
 * places the message and name windows. InputTimeline is installed as the clock, so every engine
 * sleep advances it and runs queued steps, either after a delay or once the engine shows its wait
 * state. Tests run script lines on thread 0 through Run and read the library calls the recorder
 * logged; TearDown clears the hooks, ports and clock set up here.
 */
#include "story_fixture.h"

#include <string>

#include "archive/archive_state.h"
#include "archive/pack_file.h"
#include "core/locks.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "platform/key_codes.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/story.h"
#include "script_text.h"
#include "sound/sound.h"
#include "text/font.h"
#include "text/text_hooks.h"
#include "text/text_state.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

// Ten minutes of game time; once the clock passes it by more than 1000 ms, a sleep sets quit so a
// stuck script ends the test.
constexpr uint32_t kGameTimeLimitMs = 10 * 60 * 1000;
const std::string kRecordingLibrary =
    std::string(NIVAR_BIN_DIR) + "/libnivar_test_recording_sound.so";

// The cursor position InputPorts reports; Click moves it before pressing.
GamePoint g_cursor = kOnTheGame;

graphics::PlaneConfig StoryPlanes() {
  graphics::PlaneConfig c;
  // Wide and tall enough for the dictionary button's fixed place (124, 504, 79 x 70).
  c.screenWidth = c.windowWidth = c.displayWidth = 208;
  c.screenHeight = c.windowHeight = c.displayHeight = 576;
  c.lastWidth = 64;
  c.lastHeight = 64;
  c.maxPlane = 6;
  c.maxFlipPlane = 2;  // the option-movie screen's preview plays in the second
  c.maxLayer = 4;
  c.maxChildLayer = 2;
  c.maxCharLayer = 4;
  c.topMostRect[0] = {190, 560, 8, 8};
  return c;
}

// The voices, and the silent loop that sound plays from its start.
void WriteVoicePack() {
  // A single short tone serves as every sound in the pack.
  const std::string wave = tools::EncodeWave(tools::SineTone(440, 0.01, 0.5, 1, 8000));
  archive::PackWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open("WAVEPACK.pak", &error)) << error;
  // Both vo_0001a and vo_0001A are added, so the pack holds names that differ only by case.
  for (const char* name :
       {"vo_0001a", "vo_0001b", "vo_0001c", "vo_0001d", "vo_0001A", "v1", "loop"})
    ASSERT_TRUE(writer.Add(std::string(name) + ".wav", wave, 0, &error)) << error;
  ASSERT_TRUE(writer.Finish("WAVEPACK.idx", 77, archive::Archive().indexKey, &error)) << error;
}

}  // namespace

void InputTimeline::SleepMs(uint32_t ms) {
  clock_.SleepMs(ms);
  RunDue();
  // Checked after the steps, so a step run at this sleep still happens before quit is set.
  if (clock_.TickMs() - 1000 > kGameTimeLimitMs) script::State().quit.store(true);
}

void InputTimeline::WhenWaiting(std::function<void()> action, uint32_t afterMs) {
  // The first queued step measures its delay from when it is queued; each later one from when the
  // step before it ran.
  if (steps_.empty()) since_ = clock_.TickMs();
  steps_.push_back({{true, afterMs}, std::move(action)});
}

void InputTimeline::After(uint32_t afterMs, std::function<void()> action) {
  if (steps_.empty()) since_ = clock_.TickMs();
  steps_.push_back({{false, afterMs}, std::move(action)});
}

void InputTimeline::RunDue() {
  // Steps may call into the movie code. The engine sleeps with the movie semaphore held, and a
  // step run inside such a sleep would wait on its own thread: steps wait for a sleep outside it.
  if (!Locks().movie.TryAcquire()) return;
  // Released at once; the try only probes whether some sleeper holds the semaphore.
  Locks().movie.Release();
  // Every thread's sleeps come here; steps run one at a time, never inside one another.
  if (running_.exchange(true)) return;
  // Clears running_ on every way out of this method, including an exception from an action.
  struct Done {
    std::atomic<bool>& running;
    ~Done() { running.store(false); }
  } done{running_};
  while (!steps_.empty()) {
    const Step& step = steps_.front().first;
    const uint32_t now = clock_.TickMs();
    if (step.whenWaiting) {
      const bool waiting = LoadShared(graphics::Graphics().topMostValue[0]) == 255;
      // Leaving the wait state resets waitSeen_, so a waiting step's delay restarts at the next
      // wait.
      if (!waiting) {
        waitSeen_ = false;
        return;
      }
      if (!waitSeen_) {
        waitSeen_ = true;
        // A waiting step's delay counts from when the wait was first seen, not from when the step
        // was queued.
        since_ = now;
      }
    }
    // For example, After(500) queued at tick 1000 runs at the first sleep ending at tick 1500 or
    // later.
    if (now - since_ < step.afterMs) return;
    // Moved out and popped before the call, so an action may queue further steps.
    auto action = std::move(steps_.front().second);
    steps_.pop_front();
    waitSeen_ = false;
    since_ = now;
    action();
  }
}

void StoryTest::SetUp() {
  // A fresh ScriptEnv resets engine state and changes into a new temp folder, where the pack files
  // below are written.
  env_ = std::make_unique<ScriptEnv>();
  platform::SetClock(&timeline_);
  Settings() = UserSettings{};
  Settings().fadeIn = 0;
  Input() = InputState{};
  g_cursor = kOnTheGame;
  InputPorts().cursorInGame = [] { return g_cursor; };
  ASSERT_TRUE(graphics::CreatePlanes(StoryPlanes()));
  text::FillFontTable(20);

  WriteVoicePack();
  ASSERT_TRUE(recording_.Open(kRecordingLibrary));
  // The recording library exports a control function that returns the object logging the calls.
  auto control = reinterpret_cast<RecordingControlFn>(recording_.Symbol(kRecordingControlName));
  ASSERT_NE(control, nullptr);
  control_ = control();
  control_->Reset();
  sound::SetSoundEnabled(true);
  sound::SoundStartOptions options;
  options.waveClassName = "WAVEPACK";
  options.libraryPath = kRecordingLibrary;
  options.fadeThread = false;
  ASSERT_TRUE(sound::StartSoundWith(options));

  script::State().settings.mesWaitCursor.clear();
  script::StartStory();
  script::RunHooks(script::Hook::kGameStart);
  script::State().global.settings.mesSpeed = 100;
  // The message window at the bottom, the name window above its left end.
  env_->AddScript("setup.dat",
                  Lines({"24(1,1)", "111(0,480,208,576,4,484,204,572,0,0,0,0)",
                         "112(4,440,100,476,6,442,98,474,0,0,0,0,0,0,0,0)", "151(0,\"\",\"%s\")"}));
  // Runs the setup to completion before any test; its library calls are drained below so tests
  // start from an empty log.
  env_->Run(env_->Load(0, "setup.dat"));
  ASSERT_EQ(Reports(), std::vector<std::string>{});
  control_->TakeCalls();
}

void StoryTest::TearDown() {
  sound::StopSound();
  graphics::ReleasePlanes();
  graphics::Graphics().hooks = graphics::GraphicsHooks{};
  script::State().story.hooks = script::StoryHooks{};
  text::Hooks() = text::TextHooks{};
  InputPorts() = InputPort{};
  Input() = InputState{};
  platform::SetClock(nullptr);
  // env_ is reset last, after sound and graphics have stopped.
  env_.reset();
}

script::Interp& StoryTest::Run(std::initializer_list<std::string_view> lines) {
  // Each Run rewrites sc_01.dat and reloads thread 0, so every call starts a fresh script.
  env_->AddScript("sc_01.dat", Lines(lines));
  script::Interp& it = env_->Load(0, "sc_01.dat");
  env_->Run(it);
  return it;
}

std::vector<std::string> StoryTest::VoiceEvents() {
  const std::vector<std::string> calls = control_->TakeCalls();
  std::vector<std::string> events;
  for (size_t i = 0; i < calls.size(); ++i) {
    // A play on voice channel 6 at position 0 counts as a play.
    if (calls[i] == "play 6 0 0") events.push_back("play");
    // A play stops the channel before it loads the new sound.
    const bool loads = i + 1 < calls.size() && calls[i + 1].rfind("load-image 6", 0) == 0;
    // A stop not followed by a load-image on channel 6 is a real stop, not the first half of a
    // play.
    if (calls[i] == "stop 6" && !loads) events.push_back("stop");
  }
  return events;
}

void StoryTest::Click(GamePoint at) {
  g_cursor = at;
  // The cursor moves first so InputPorts reports the click point.
  PressLeft(at, 0);
}

void StoryTest::HoldControl(bool down) {
  // 0x80 marks the key as down in the key-state table, 0 as up.
  StoreShared(Input().keyState[platform::keys::kLeftControl], down ? uint8_t{0x80} : uint8_t{0});
}

}  // namespace nivar::testing
