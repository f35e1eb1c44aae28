/*
 * Starts the script engine and resets a play-through. StartScriptSystem reads the WindowState
 * settings, runs the script-start hooks, opens the script pack when both a folder and a name are
 * given, then calls ResetGame and reinitialises every thread record. It then sets the start
 * switches, clears the history, runs the game-start hooks and loads the primary script into thread
 * 0. Last, it fits the display, resets each slot's running event, clears the quit flag and
 * launches thread 0. ResetGame stops the other threads, sound and per-game records, clearing the
 * records under the interpreter lock and the switches under the variable lock.
 */
#include "script/script_system.h"

#include <cstring>
#include <string>

#include "archive/archive_state.h"
#include "core/config.h"
#include "core/locks.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_report.h"
#include "script/threads.h"
#include "script/window_messages.h"
#include "sound/sound.h"

namespace nivar::script {
namespace {

constexpr std::string_view kPrimaryScript = "IniScriptPri.dat";
constexpr size_t kWaitCursorMax = 64;
constexpr int32_t kLayerTableSize = 100;

// A value outside low..high is reported and replaced by the nearer bound: MaxLayer = 150 with
// range 1..100 becomes 100, and 0 becomes 1.
int32_t ReadClamped(const char* key, int32_t fallback, int32_t low, int32_t high) {
  const int32_t value = ReadConfigInt("WindowState", key, fallback);
  if (value >= low && value <= high) return value;
  const int32_t clamped = value < low ? low : high;
  ReportError(std::string("NIVAR.INI : ") + key + " = " + std::to_string(value) +
              " 超出范围，改用 " + std::to_string(clamped));
  return clamped;
}

void ReadSettings() {
  ScriptSettings& st = State().settings;
  // Both layer counts are capped at the layer table size of 100; the main count needs at least 1,
  // while child layers may be 0. MaxCharLayer is taken unchecked.
  st.maxLayer = ReadClamped("MaxLayer", 20, 1, kLayerTableSize);
  st.maxChildLayer = ReadClamped("MaxChildLayer", 5, 0, kLayerTableSize);
  st.maxCharLayer = ReadConfigInt("WindowState", "MaxCharLayer", 20);
  // The list is filled with 64 zeros so the reader can write into data(), then cut to the count
  // the reader returns.
  st.mesWaitCursor.assign(kWaitCursorMax, 0);
  st.mesWaitCursor.resize(
      ReadConfigIntList("WindowState", "MesWaitCursor", st.mesWaitCursor.data(), kWaitCursorMax));
  // Trace mode is on only when the key equals the build's access code; the flag goes to both the
  // engine and the script-file state, so script loads are traced too.
  const bool trace = ReadConfigInt("WindowState", "EnableDebugMode1", 0) == TraceAccessCode();
  State().trace.store(trace);
  ScriptFiles().trace = trace;
  State().debugMode2.store(ReadConfigInt("WindowState", "EnableDebugMode2", 0) ==
                           DebugWindowAccessCode());
}

// Clears the position and both depths and marks every nest level a plain block; inUse, runGate,
// condFlags and the call frames are left to the callers.
void ResetThreadRecord(ThreadRecord& rec) {
  rec.callDepth = 0;
  rec.nestDepth = 0;
  for (int32_t& n : rec.nestStack) n = -1;
  rec.pc = 0;
  rec.statementStart = 0;
}

void DisplayFit(const ScriptWindow& window) {
  // Equal, known widths mean the window fills the desktop: it is fitted and the full-screen
  // setting becomes 1. Otherwise a window already marked full-screen gets the toggle message.
  if (window.desktopWidth > 0 && window.desktopWidth == window.windowWidth) {
    SendWindowMessage(kMsgFitWindow, 4, 0);
    if (window.fullScreen != nullptr) *window.fullScreen = 1;
  } else if (window.fullScreen != nullptr && *window.fullScreen == 1) {
    SendWindowMessage(kMsgToggleFullScreen, 0, 0);
  }
}

}  // namespace

int32_t TraceAccessCode() {
  return NIVAR_TRACE_ACCESS_CODE;
}

int32_t DebugWindowAccessCode() {
  return NIVAR_DEBUG_WINDOW_ACCESS_CODE;
}

bool StartScriptSystem(const ScriptWindow& window, std::string_view scriptFolder,
                       std::string_view packName) {
  // Settings come before the script-start hooks because StartStory, one of them, reads the
  // wait-cursor list from them.
  ReadSettings();
  RunHooks(Hook::kScriptStart);
  if (!scriptFolder.empty() && !packName.empty()) {
    archive::PackArchive& pack = archive::Archive().scriptPack;
    const std::string base = std::string(scriptFolder) + std::string(packName);
    archive::OpenScriptPack(pack, base + ".idx", base + ".pak");
    // A negative data file means the pack could not be opened.
    if (pack.dataFile < 0) {
      ReportError("无法读取剧本封包文件");
      return false;
    }
    // A pack whose memory copy failed was reported by the pack reader; nothing could be read.
    if (!pack.memoryBlock) return false;
  }
  // After the reset, every thread is given an open run gate, condition flags of -1 and no use;
  // only thread 0 is marked in use below.
  ResetGame();
  ScriptEngineState& s = State();
  for (ThreadRecord& rec : s.game.threads) {
    ResetThreadRecord(rec);
    StoreFlag(rec.runGate, 1);
    for (int32_t& c : rec.condFlags) c = -1;
    rec.inUse = 0;
  }
  {
    platform::LockGuard guard(Locks().variable);
    GameSwitches& g = s.game.switches;
    g.mesHistoryFlg = 1;
    g.skipFlg = 0;
    g.autoFlg = 0;
    g.mouseWaitSleepTime = 1;
  }
  s.game.history.count = 0;
  RunHooks(Hook::kGameStart);
  // The primary script fills body 0 and thread 0's label table; a failure was already reported by
  // LoadScript.
  if (!LoadScript(kPrimaryScript, ScriptFiles().bodies[0], 0)) return false;
  ThreadRecord& zero = s.game.threads[0];
  // Zero-filling first keeps a NUL after the copied name, since the copy itself writes none.
  std::memset(zero.fileName, 0, sizeof zero.fileName);
  std::memcpy(zero.fileName, kPrimaryScript.data(), kPrimaryScript.size());
  zero.pc = 0;
  zero.statementStart = 0;
  zero.inUse = 1;
  DisplayFit(window);
  platform::SleepMs(500);
  // Each slot's running event is reset before quit is cleared, so thread 0 starts with no stale
  // run signal.
  for (ThreadSlot& slot : s.slots) {
    slot.running.Reset();
  }
  s.quit.store(false);
  LaunchThread(0);
  return true;
}

// Stops every thread but the caller's, clears local registers and game sound, runs the reset
// hooks, then clears the per-game records.
void ResetGame() {
  ScriptEngineState& s = State();
  StopOtherThreads();
  ClearLocalRegisters();
  sound::StopGameChannels();
  // The stopped channels are forgotten too, so the new game's first request always plays.
  for (int channel = 0; channel < sound::kGameChannels; ++channel)
    sound::WriteChannelRecord(channel, {});
  RunHooks(Hook::kGameReset);
  {
    platform::LockGuard guard(Locks().interpreter);
    // Under the interpreter lock so a running interpreter never sees half-cleared records.
    std::memset(&s.game.history, 0, sizeof s.game.history);
    std::memset(s.game.stateText, 0, sizeof s.game.stateText);
    for (int n = 0; n < kThreadCount; ++n) {
      ThreadRecord& rec = s.game.threads[n];
      ResetThreadRecord(rec);
      // Thread 0 is never stopped: it stays in use, so a later save reloads its script.
      rec.inUse = n == 0 && s.slots[0].started.load() ? 1 : 0;
      // Call frames are zeroed as a whole here, while the start only resets depths.
      std::memset(rec.callFrames, 0, sizeof rec.callFrames);
    }
  }
  {
    platform::LockGuard guard(Locks().variable);
    GameSwitches& g = s.game.switches;
    g.skipFlg = 0;
    g.autoFlg = 0;
    g.superSkipFlg = 0;
    // Through the variables, so a hold that the shell bound to its own field is cleared there.
    InsertRegister(":AutoIntLayer", 0);
    InsertRegister(":IntLayerStop", 0);
  }
  // Waits out a composition in progress.
  if (Locks().frame.Acquire(kFrameWaitMs)) Locks().frame.Release();
  platform::SleepMs(100);
  // The IME message is framed by 100 ms pauses.
  SendWindowMessage(kMsgImeOffAndRaise, 0, 0);
  platform::SleepMs(100);
}

}  // namespace nivar::script
