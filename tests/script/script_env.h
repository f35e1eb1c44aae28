// A game folder in a temp directory with loose scripts, reports captured instead of shown, and
// the script engine's state cleared, for running statements without threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/script_codec.h"
#include "platform/message_box.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "support/temp_dir.h"

namespace nivar::testing {

class ScriptEnv {
 public:
  ScriptEnv();
  ~ScriptEnv();

  // Writes "Script/<name>"; labels are "$name" lines of the body followed by the offset just
  // after the line, so a jump to a label continues on the next line.
  void AddScript(const std::string& name, const std::string& body);
  // Loads `name` into thread `threadNo`'s buffers and sets its record as a created thread.
  script::Interp& Load(int threadNo, const std::string& name);
  // Executes statements until the thread ends, idles on a NUL or `maxStatements` ran.
  script::Executed Run(script::Interp& it, int maxStatements = 100000);
  // Loads a one-file script into thread 0 and runs it.
  script::Interp& RunScript(const std::string& body, int threadNo = 0);

  // Reports so far (UTF-8), and forgetting them.
  std::vector<std::string> Reports();
  void ClearReports();

  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<ScopedChdir> chdir_;
  platform::RecordedMessageBoxes boxes_;
  size_t cleared_ = 0;
};

// Save points as the script engine hands them out: copies of its share of the game state.
struct RecordedSavePoints {
  script::ScriptGameState savePoint;
  script::ScriptGameState choiceSave;
  uint8_t choiceSaveValid;
};
RecordedSavePoints& SavePoints();

// Clears every table and flag of the script engine, and records its save points in SavePoints().
void ResetScriptState();

}  // namespace nivar::testing
