/*
 * Sets up a scratch game folder and a cleared script engine, so tests can write loose script
 * files, load them into one thread's interpreter and step its statements on the calling thread.
 * The constructor resets engine state, creates the Script folder, changes into the temp directory
 * and sends message boxes to a recorder; the destructor unhooks the recorder. AddScript builds the
 * file from a body and its label table, Load reads it into a thread's buffers and marks the record
 * in use, and Run steps it; RunScript chains all three. Reports returns only the boxes shown since
 * the last ClearReports.
 */
#include "script_env.h"

#include <cstring>
#include <filesystem>

#include "script/engine_state.h"
#include "script/script_file.h"
#include "support/script_builder.h"

namespace nivar::testing {

RecordedSavePoints& SavePoints() {
  // Allocated once and never deleted, so the record stays valid to the end of the process;
  // ResetScriptState zeroes it in place rather than replacing it.
  static RecordedSavePoints* const points = new RecordedSavePoints();
  return *points;
}

void ResetScriptState() {
  script::ScriptEngineState& s = script::State();
  std::memset(&s.game, 0, sizeof s.game);
  // Zeroes both recorded snapshots and choiceSaveValid before the hooks below are installed again.
  std::memset(&SavePoints(), 0, sizeof SavePoints());
  // Each hook copies the engine's game state at the moment it fires, so a test can compare the
  // snapshot later; they are reinstalled on every reset.
  s.savePoints.takeSavePoint = [] { SavePoints().savePoint = script::State().game; };
  s.savePoints.takeChoiceSave = [] {
    SavePoints().choiceSave = script::State().game;
    SavePoints().choiceSaveValid = 1;
  };
  s.savePoints.forgetChoiceSave = [] { SavePoints().choiceSaveValid = 0; };
  std::memset(&s.global, 0, sizeof s.global);
  std::memset(s.timers, 0, sizeof s.timers);
  s.quit.store(false);
  s.quitNoticed.store(0);
  s.trace.store(false);
  script::ScriptFiles().trace = false;
  // Clears each slot's running flag so no thread counts as running from an earlier test.
  for (auto& slot : s.slots) slot.running.Reset();
  // Every thread record starts with -1 in each nest entry and an open run gate, the same values
  // Load gives a created thread.
  for (auto& rec : s.game.threads) {
    for (int32_t& n : rec.nestStack) n = -1;
    rec.runGate = 1;
  }
}

ScriptEnv::ScriptEnv() {
  ResetScriptState();
  // Scripts go under Script/ in the temp folder; the working directory moves there next, so
  // relative paths used by the engine resolve inside it.
  std::filesystem::create_directories(dir_.path() + "/Script");
  chdir_ = std::make_unique<ScopedChdir>(dir_.path());
  platform::SetMessageBoxes(&boxes_);
}

ScriptEnv::~ScriptEnv() {
  platform::SetMessageBoxes(nullptr);
}

void ScriptEnv::AddScript(const std::string& name, const std::string& body) {
  ScriptSource source;
  source.body = body;
  size_t pos = 0;
  while (pos < body.size()) {
    // Splits on CR or LF; for a CR LF pair the LF forms an empty segment that is skipped, because
    // pos moves past it without matching '$'.
    size_t end = body.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = body.size();
    if (body[pos] == '$') {
      // The offset skips every line-end byte after the label line, blank lines included; for
      // example "$A\r\n_x=1" gives label "A" at offset 4, the start of "_x=1".
      size_t next = end;
      while (next < body.size() && (body[next] == '\r' || body[next] == '\n')) ++next;
      source.labels.push_back({body.substr(pos + 1, end - pos - 1), static_cast<int32_t>(next)});
    }
    pos = end + 1;
  }
  WriteFile(dir_.path() + "/Script/" + name, BuildScriptFile(source));
}

script::Interp& ScriptEnv::Load(int threadNo, const std::string& name) {
  script::Interp& it = script::InterpFor(threadNo);
  // The text buffer is cleared first so a shorter script leaves no tail of the previous one; Run
  // stops at the first NUL.
  std::memset(script::ScriptFiles().bodies[threadNo].text, 0,
              sizeof script::ScriptFiles().bodies[threadNo].text);
  script::LoadScript(name, script::ScriptFiles().bodies[threadNo], threadNo);
  script::ResetInterp(it);
  script::ThreadRecord& rec = *it.rec;
  std::memset(rec.fileName, 0, sizeof rec.fileName);
  // Copied without a terminator; the memset above supplies the trailing zeros.
  std::memcpy(rec.fileName, name.data(), name.size());
  rec.pc = 0;
  rec.nestDepth = 0;
  rec.callDepth = 0;
  for (int32_t& n : rec.nestStack) n = -1;
  rec.inUse = 1;
  rec.runGate = 1;
  return it;
}

script::Executed ScriptEnv::Run(script::Interp& it, int maxStatements) {
  for (int i = 0; i < maxStatements; ++i) {
    // A NUL at pc means the body ran out, reported as kQuiet rather than kEnd.
    if (it.body[it.rec->pc] == 0) return script::Executed::kQuiet;
    const script::Executed r = script::ExecuteStatement(it);
    if (r == script::Executed::kEnd) return r;
  }
  // The statement budget ran out before an end, so a script that loops forever still returns
  // control to the test.
  return script::Executed::kYield;
}

script::Interp& ScriptEnv::RunScript(const std::string& body, int threadNo) {
  AddScript("Main.dat", body);
  script::Interp& it = Load(threadNo, "Main.dat");
  Run(it);
  return it;
}

std::vector<std::string> ScriptEnv::Reports() {
  std::vector<std::string> out;
  const auto shown = boxes_.Shown();
  // Starts past the boxes counted by ClearReports, so earlier messages are not returned again.
  for (size_t i = cleared_; i < shown.size(); ++i) out.push_back(shown[i].text);
  return out;
}

void ScriptEnv::ClearReports() {
  cleared_ = boxes_.Shown().size();
}

}  // namespace nivar::testing
