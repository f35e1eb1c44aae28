// Save points, jumps, calls and returns.
#include "script/instruction_table.h"
#include "script/interpreter.h"

namespace nivar::script {
namespace {

Step RecordSavePoint(Interp& it, const Args&) {
  // Records the thread's current pc, not statementPos as the choice save point does, then takes
  // the full save point.
  RecordPosition(it, it.rec->pc);
  TakeSavePoint();
  return Step::kNext;
}

Step ScriptJump(Interp& it, const Args& a) {
  // A missing or NULL label becomes empty text, and a missing second argument defaults to "0".
  JumpToLabel(it, a.Text(0).value_or(""), a.Text(1).value_or("0"));
  return Step::kNext;
}

Step ScriptCall(Interp& it, const Args& a) {
  // The same defaults as ScriptJump, passed to CallLabel so that ScriptReturn can come back.
  CallLabel(it, a.Text(0).value_or(""), a.Text(1).value_or("0"));
  return Step::kNext;
}

Step ScriptReturn(Interp& it, const Args&) {
  ReturnFromCall(it);
  return Step::kNext;
}

const InstructionRegistrar kFlow{{
    {40, "RecordSavePoint", "", &RecordSavePoint},
    {41, "ScriptJump", "tt", &ScriptJump},
    {42, "ScriptCall", "tt", &ScriptCall},
    {43, "ScriptReturn", "", &ScriptReturn},
}};

}  // namespace
}  // namespace nivar::script
