// The interpreter: one statement at a time from a thread's body buffer, re-read from the text
// every time it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/instruction_table.h"
#include "script/script_state.h"

namespace nivar::script {

// A thread's working values; they start afresh in ThreadMain.
struct Interp {
  int threadNo = 0;
  ThreadRecord* rec = nullptr;
  uint8_t* body = nullptr;  // the thread's body buffer
  size_t bodySize = 0;      // bytes of the buffer; the last one is always NUL
  int32_t pendingVoice = -1;
  int32_t marked = 0;
  int32_t statementPos = 0;
  int statementCounter = 0;
  Args args;
  char token[kTokenSize + 1];
};

// The working values of thread `threadNo` (0..19), bound to its record and body buffer.
Interp& InterpFor(int threadNo);
// Back to the start values of ThreadMain.
void ResetInterp(Interp& it);

enum class Executed : uint8_t {
  kQuiet,  // first-character statements and block instructions: no yield point
  kYield,  // numbered instructions and text statements: pass the yield point
  kEnd,    // the thread ends
};
Executed ExecuteStatement(Interp& it);

// Reads the thread's text from pc up to one of `delimiters` (ReadToken); the token goes to `out`.
int ReadText(Interp& it, std::string_view delimiters, std::string* out);

// Statement handlers that later families provide (name and text statements); until one is
// installed those statements are read to the end of their line and passed over.
using StatementHandler = Executed (*)(Interp& it);
void SetNameStatementHandler(StatementHandler handler);
void SetTextStatementHandler(StatementHandler handler);

// Restart position and save points.
void RecordPosition(Interp& it, int32_t pos);
void TakeSavePoint();
void AppendHistoryPosition(int32_t pos, std::string_view fileName);

// Jumps between labels and files (ScriptJump, ScriptCall, ScriptReturn).
void JumpToLabel(Interp& it, std::string_view label, std::string_view file);
void CallLabel(Interp& it, std::string_view label, std::string_view file);
void ReturnFromCall(Interp& it);

// Skips the block that starts at pc (see the block rules); false when the body ended first.
enum class SkipKind : uint8_t { kIf, kLoop, kOther };
bool SkipBlock(Interp& it, int startDepth, SkipKind kind);

// Trace output, when the trace flag is set: `indentTabs` TABs, "ThreadNo NN\t", then the text
// (UTF-8; convert script text first).
bool TraceOn();
void TraceLine(const Interp& it, int indentTabs, std::string_view utf8Text);
// The usual indentation: nestDepth + 1 TABs.
int TraceIndent(const Interp& it);

}  // namespace nivar::script
