// Conditions and loops: if, else, else if, loop, break, continue. They read their own text (a
// keyword up to '(', then the condition up to ')') and never pass the yield point.
#include <string>

#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/script_report.h"

namespace nivar::script {
namespace {

constexpr std::string_view kTrue = "↑条件判断结果　[真]\n";
constexpr std::string_view kFalse = "↑条件判断结果　[伪]\n";
constexpr std::string_view kTakenBefore = "↑上次条件判断为真，跳过本次判断\n";

int32_t ReadCondition(Interp& it) {
  std::string text;
  ReadText(it, "(", &text);
  ReadText(it, ")", &text);
  return Evaluate(text);
}

// Levels 0..15 have entries; a block instruction deeper than that only skips its block.
bool LevelUsable(Interp& it) {
  if (it.rec->nestDepth >= 0 && it.rec->nestDepth < kNestLevels) return true;
  ReportError("嵌套末端一致性错误:OverFlowStackSubRoutinePointer");
  SkipBlock(it, 0, SkipKind::kOther);
  return false;
}

Step If(Interp& it, const Args&) {
  const int32_t cond = ReadCondition(it);
  if (!LevelUsable(it)) return Step::kNext;
  ThreadRecord& rec = *it.rec;
  const int level = rec.nestDepth;
  rec.nestStack[level] = -1;
  if (cond != 0) {
    rec.condFlags[level] = 1;
    TraceLine(it, TraceIndent(it), kTrue);
  } else {
    rec.condFlags[level] = 0;
    SkipBlock(it, 0, SkipKind::kIf);
    TraceLine(it, TraceIndent(it), kFalse);
  }
  return Step::kNext;
}

Step Else(Interp& it, const Args&) {
  std::string text;
  ReadText(it, "{", &text);
  ThreadRecord& rec = *it.rec;
  const int level = rec.nestDepth;
  if (level < 0 || level >= kNestLevels) {
    ReportError("嵌套末端一致性错误:OverFlowStackSubRoutinePointer");
    SkipBlock(it, 1, SkipKind::kOther);
    return Step::kNext;
  }
  if (rec.condFlags[level] != 1) {
    rec.condFlags[level] = 1;
    rec.nestStack[level] = -1;
    rec.nestDepth += 1;
  } else {
    SkipBlock(it, 1, SkipKind::kOther);
    TraceLine(it, TraceIndent(it), kTakenBefore);
  }
  return Step::kNext;
}

Step ElseIf(Interp& it, const Args&) {
  const int32_t cond = ReadCondition(it);
  if (!LevelUsable(it)) return Step::kNext;
  ThreadRecord& rec = *it.rec;
  const int level = rec.nestDepth;
  if (cond != 0 && rec.condFlags[level] != 1) {
    rec.condFlags[level] = 1;
    rec.nestStack[level] = -1;
    TraceLine(it, TraceIndent(it), kTrue);
    return Step::kNext;
  }
  const bool takenBefore = rec.condFlags[level] == 1;
  SkipBlock(it, 0, SkipKind::kOther);
  TraceLine(it, TraceIndent(it), takenBefore ? kTakenBefore : kFalse);
  return Step::kNext;
}

// Repeats its block until the condition becomes true.
Step Loop(Interp& it, const Args&) {
  const int32_t cond = ReadCondition(it);
  if (!LevelUsable(it)) return Step::kNext;
  ThreadRecord& rec = *it.rec;
  const int level = rec.nestDepth;
  if (cond != 0) {
    // The loop is over: its level no longer jumps back, so a later plain block at this level
    // does not return here.
    if (rec.nestStack[level] == it.statementPos) rec.nestStack[level] = -1;
    SkipBlock(it, 0, SkipKind::kLoop);
  } else {
    rec.nestStack[level] = it.statementPos;
    rec.condFlags[level] = -1;
  }
  return Step::kNext;
}

// The innermost loop level below the current one, or -1 after a report.
int FindLoopLevel(Interp& it) {
  ThreadRecord& rec = *it.rec;
  const int top = rec.nestDepth < kNestLevels ? rec.nestDepth : kNestLevels;
  for (int k = top - 1; k >= 0; --k) {
    if (rec.nestStack[k] != -1) return k;
  }
  ReportError("找不到loop()指令的例程栈");
  return -1;
}

Step Break(Interp& it, const Args&) {
  std::string text;
  ReadText(it, ")", &text);
  const int k = FindLoopLevel(it);
  if (k < 0) return Step::kNext;
  ThreadRecord& rec = *it.rec;
  rec.pc = rec.nestStack[k];
  rec.nestDepth = k;
  rec.nestStack[k] = -1;
  SkipBlock(it, 0, SkipKind::kOther);
  return Step::kNext;
}

Step Continue(Interp& it, const Args&) {
  std::string text;
  ReadText(it, ")", &text);
  const int k = FindLoopLevel(it);
  if (k < 0) return Step::kNext;
  it.rec->pc = it.rec->nestStack[k];
  it.rec->nestDepth = k;
  return Step::kNext;
}

const InstructionRegistrar kBlocks{{
    {120, "if", "si", &If, true, false},
    {121, "else", "", &Else, true, false},
    {122, "else if", "si", &ElseIf, true, false},
    {123, "loop", "si", &Loop, true, false},
    {124, "break", "", &Break, true, false},
    {125, "continue", "", &Continue, true, false},
}};

}  // namespace
}  // namespace nivar::script
