/*
 * Runs one script statement per call, read directly from a thread's body buffer at the record's
 * pc; every read goes through ReadToken and moves pc forward. ExecuteStatement picks the handler
 * from the statement's first byte. Numbered instructions have their arguments read by ArgReader
 * from the instruction's shape and are dispatched through the instruction table; the other first
 * bytes select labels, assignments, nest braces, comments, save points and history entries.
 * CallLabel and ReturnFromCall save and restore pc, the file name, the condition flags and the
 * nest stack through the record's call frames, while JumpToLabel clears nesting. Errors that stop
 * a line write a NUL at pc, so the thread then idles on that byte.
 */
#include "script/interpreter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/locks.h"
#include "script/engine_state.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_report.h"
#include "script/threads.h"
#include "script/token.h"

namespace nivar::script {
namespace {

// Both stay null until the Set functions install a handler; while null, ExecuteStatement passes
// such lines over with PassLine.
StatementHandler g_nameHandler = nullptr;
StatementHandler g_textHandler = nullptr;

// Works in two passes: the first vsnprintf on a copy of the va_list measures the text, and the
// second writes it. The copy is needed because a va_list cannot be reused after vsnprintf has
// consumed it. size() + 1 lets the terminating NUL land in std::string's own terminator slot. A
// negative count (an encoding error) gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

// Copies into a fixed text field, cut to fit with its NUL.
void CopyField(char* dst, size_t size, std::string_view text) {
  // Example: with size 8, "abcdefghij" copies 7 bytes and a NUL, while "ab" copies 2 and zeroes
  // the other 6.
  const size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(dst, text.data(), n);
  std::memset(dst + n, 0, size - n);
}

// The callers treat the result as the 1-based position of the delimiter found in `delimiters`,
// with a negative value for failure. For example, with ",)" a result of 2 means ')'.
int Read(Interp& it, std::string_view delimiters, size_t* length = nullptr) {
  return ReadToken(it.body, it.bodySize, &it.rec->pc, it.token, delimiters, length);
}

void ReportInvalidLine(Interp& it, std::string_view token, const char* prefix, bool pointer) {
  const std::string head(token);
  size_t restLength = 0;
  // The rest of the line is consumed only for the message. The NUL written at pc afterwards makes
  // ExecuteStatement idle there rather than run the broken line again.
  Read(it, "\r", &restLength);
  const std::string rest(it.token, restLength);
  if (pointer) {
    ReportError(std::string(prefix) + Utf8(head) + ":" + Utf8(rest) +
                Format(" Pointer = %dByte", it.statementPos));
  } else {
    ReportError(std::string(prefix) + Utf8(head) + ":" + Utf8(rest) +
                Format(" ScriptNum = [%d]", it.threadNo));
  }
  it.body[it.rec->pc] = 0;
}

}  // namespace

// Reads the arguments of `def` by its shape and evaluates them.
struct ArgReader {
  static bool Read(Interp& it, const InstructionDef& def) {
    Args& a = it.args;
    a.count_ = 0;
    const std::string_view shape = def.shape;
    // '[' is not an argument, so it is left out of the count that decides which argument is last.
    int total = 0;
    for (char c : shape) {
      if (c != '[') ++total;
    }
    if (total == 0) {
      // For a shape with no arguments, the parentheses are still consumed up to ')'.
      size_t length = 0;
      ::nivar::script::Read(it, ")", &length);
      return true;
    }
    int index = 0;
    for (char kind : shape) {
      if (kind == '[') continue;
      if (index >= kMaxArguments) break;
      const bool last = index == total - 1;
      size_t length = 0;
      // Only the last argument ends at ')' alone, so a comma inside it stays part of its text.
      const int k = ::nivar::script::Read(it, last ? ")" : ",)", &length);
      // Every slot is reset first, so values from the previous instruction never leak into this
      // one.
      a.raw_[static_cast<size_t>(index)].assign(it.token, length);
      a.evaluated_[static_cast<size_t>(index)] = false;
      a.hasText_[static_cast<size_t>(index)] = true;
      a.ints_[static_cast<size_t>(index)] = 0;
      const std::string& raw = a.raw_[static_cast<size_t>(index)];
      switch (kind) {
        case 'i':
          a.ints_[static_cast<size_t>(index)] = IntValue(raw);
          break;
        case 't':
        case 'n': {
          std::string& storage = a.text_[static_cast<size_t>(index)];
          const auto value = StringValue(raw, storage);
          a.hasText_[static_cast<size_t>(index)] = value.has_value();
          // The text is copied into storage only when StringValue returned a view of something
          // else, so the argument stays valid after the call.
          if (value && value->data() != storage.data()) storage.assign(*value);
          a.evaluated_[static_cast<size_t>(index)] = true;
          break;
        }
        default:
          break;
      }
      // count_ includes the slot just read, even when that read failed.
      a.count_ = ++index;
      if (k < 0) return false;
      // An early ')' ends the list; missing required arguments read as empty.
      if (k == 2 && !last) break;
    }
    return true;
  }
};

namespace {

Executed RunNumbered(Interp& it) {
  ThreadRecord& rec = *it.rec;
  // Kept for the "Pointer" form of the invalid-line message.
  it.statementPos = rec.pc;
  if (it.threadNo != 0) RecordPosition(it, rec.pc);
  size_t length = 0;
  // The instruction number ends at '(', '\r', '{' or ','.
  const int k = Read(it, "(\r{,", &length);
  const std::string token(it.token, length);
  // A '\r' (result 2) means a number with no argument list, and the line is rejected.
  if (k == 2 || k < 0) {
    ReportInvalidLine(it, token, "01 存在无效字符串 ", true);
    return Executed::kYield;
  }
  // For '{' (result 3), pc steps back onto the brace so it is not lost inside the number token.
  if (k == 3) rec.pc -= 1;
  const int32_t number = ParseDecimal(token);
  if (TraceOn()) {
    // The trace reads the parameters only for display; pc is restored afterwards so ArgReader
    // starts from the same place.
    const int32_t resume = rec.pc;
    std::string params;
    size_t n = 0;
    int d = Read(it, ")({", &n);
    params.assign(it.token, n);
    // A '(' inside the parameters is followed one level further, so a nested call is shown whole.
    if (d == 2) {
      params += "(";
      Read(it, "){", &n);
      params.append(it.token, n);
    }
    std::string shown;
    for (char c : params) {
      if (c != '\t' && c != '\n') shown.push_back(c);
    }
    TraceLine(it, TraceIndent(it), Format("指令编号%03d\t参数(", number) + Utf8(shown) + ")\n");
    rec.pc = resume;
  }
  const InstructionDef* def = FindInstruction(number);
  if (def == nullptr) {
    ReportInvalidLine(it, token, "存在无效字符串 ", false);
    return Executed::kYield;
  }
  // An instruction that reads its own text through ReadText gets empty Args and is not pre-read.
  if (!def->readsOwnText && !ArgReader::Read(it, *def)) {
    // The argument list ran past the token limit or the buffer: nothing runs.
    ReportError("存在无效字符串 " + Utf8(token) + Format(" ScriptNum = [%d]", it.threadNo));
    // The NUL at pc makes the thread idle at the broken statement.
    it.body[rec.pc] = 0;
    return Executed::kYield;
  }
  if (def->readsOwnText) it.args = Args{};
  const Step step = def->fn(it, it.args);
  if (step == Step::kEnd) return Executed::kEnd;
  return def->yields ? Executed::kYield : Executed::kQuiet;
}

Executed Assignment(Interp& it) {
  size_t n = 0;
  // The name keeps its first character (':', '@' or '_'), because reading starts at that byte.
  Read(it, "=", &n);
  const std::string name(it.token, n);
  Read(it, "\r\n", &n);
  const std::string expression(it.token, n);
  const int32_t value = Evaluate(expression);
  InsertRegister(name, value);
  if (TraceOn()) {
    TraceLine(it, TraceIndent(it),
              "数值计算\t" + Utf8(name) + " = " + Utf8(expression) + "\t结果 " + Utf8(name) +
                  Format(" = %d\n", IntValue(name)));
  }
  return Executed::kQuiet;
}

Executed Label(Interp& it) {
  ThreadRecord& rec = *it.rec;
  // Skips the '$'; the label text is evaluated as a string and cut to fit labelName.
  rec.pc += 1;
  size_t n = 0;
  Read(it, "\r\n", &n);
  std::string storage;
  const std::string raw(it.token, n);
  const auto value = StringValue(raw, storage);
  CopyField(rec.labelName, sizeof rec.labelName, value.value_or(""));
  TraceLine(it, TraceIndent(it), "剧本标签　[" + Utf8(value.value_or("")) + "]通过\n");
  return Executed::kQuiet;
}

Executed NestIn(Interp& it) {
  ThreadRecord& rec = *it.rec;
  rec.pc += 1;
  // At kNestLevels the depth stays where it is and only the overflow is reported.
  if (rec.nestDepth >= kNestLevels) {
    ReportError("嵌套末端一致性错误:OverFlowStackSubRoutinePointer");
  } else {
    rec.nestDepth += 1;
  }
  TraceLine(it, TraceIndent(it),
            Format("------------Nest IN ( StackPointer : %d )\n", rec.nestDepth));
  return Executed::kQuiet;
}

Executed NestOut(Interp& it) {
  ThreadRecord& rec = *it.rec;
  rec.pc += 1;
  // Consumes the rest of the closing brace up to ';' or the end of the line.
  Read(it, ";\r\n");
  if (rec.nestDepth <= 0) {
    ReportError("嵌套末端一致性错误:UnderFlowStackSubRoutinePointer");
    rec.nestDepth = 0;
  } else {
    rec.nestDepth -= 1;
    // An entry of -1 means the block has no return position. Any other entry sends pc back to it,
    // as a loop does.
    if (rec.nestStack[rec.nestDepth] != -1) rec.pc = rec.nestStack[rec.nestDepth];
  }
  // depth + 2 is the indentation from before the decrement, so OUT lines up with its IN.
  TraceLine(it, rec.nestDepth + 2,
            Format("------------Nest OUT ( StackPointer : %d )\n", rec.nestDepth));
  return Executed::kQuiet;
}

Executed HistoryComment(Interp& it) {
  ThreadRecord& rec = *it.rec;
  // The history records the position of the '~' itself, before the comment is read.
  const int32_t position = rec.pc;
  size_t n = 0;
  Read(it, "\r\n", &n);
  const std::string comment(it.token, n);
  AppendHistoryPosition(position, rec.fileName);
  TraceLine(it, TraceIndent(it), "履历注释　" + Utf8(comment) + "\n");
  return Executed::kQuiet;
}

// Until the message family installs its handler, name and text lines are passed over.
Executed PassLine(Interp& it, bool yields) {
  Read(it, "\r\n");
  return yields ? Executed::kYield : Executed::kQuiet;
}

}  // namespace

Interp& InterpFor(int threadNo) {
  // Never destroyed: a thread that outlives the shutdown may still be using its values.
  static Interp* const interps = new Interp[kThreadCount];
  // The same Interp is rebound to its record and body on every call, so a reloaded body buffer is
  // always picked up.
  Interp& it = interps[threadNo];
  it.threadNo = threadNo;
  it.rec = &State().game.threads[threadNo];
  it.body = ScriptFiles().bodies[threadNo].text;
  it.bodySize = sizeof ScriptFiles().bodies[threadNo].text;
  return it;
}

void ResetInterp(Interp& it) {
  it.pendingVoice = -1;
  it.marked = 0;
  it.statementPos = 0;
  it.statementCounter = 0;
}

void SetNameStatementHandler(StatementHandler handler) {
  g_nameHandler = handler;
}
void SetTextStatementHandler(StatementHandler handler) {
  g_textHandler = handler;
}

Executed ExecuteStatement(Interp& it) {
  ThreadRecord& rec = *it.rec;
  // An out-of-range pc is moved to the buffer's last byte; this idles the thread when that byte is
  // NUL.
  if (rec.pc < 0 || static_cast<size_t>(rec.pc) >= it.bodySize)
    rec.pc = static_cast<int32_t>(it.bodySize - 1);
  const uint8_t c = it.body[rec.pc];
  switch (c) {
    case 0:
      // Idle: the position stays until something outside changes it.
      return SleepChecked(1) ? Executed::kQuiet : Executed::kEnd;
    case '\t':
    case '\n':
    case '\r':
    case ' ':
      rec.pc += 1;
      return Executed::kQuiet;
    case '#':
    case '!':
      return g_nameHandler != nullptr ? g_nameHandler(it) : PassLine(it, true);
    case '$':
      return Label(it);
    case '%':
      // Overwriting the '%' with NUL means a restart at the same pc idles instead of ending the
      // thread again.
      it.body[rec.pc] = 0;
      return Executed::kEnd;
    case '&':
      return g_textHandler != nullptr ? g_textHandler(it) : PassLine(it, true);
    case '/':
    case ';':
      rec.pc += 1;
      Read(it, "\r\n");
      return Executed::kQuiet;
    case ':':
    case '@':
    case '_':
      return Assignment(it);
    case '\\':
      // The backslash's own position is recorded before the save point is taken, so a restore
      // resumes at this statement.
      RecordPosition(it, rec.pc);
      TakeSavePoint();
      rec.pc += 1;
      it.marked = 1;
      return Executed::kQuiet;
    case '{':
      return NestIn(it);
    case '}':
      return NestOut(it);
    case '~':
      return HistoryComment(it);
    default:
      return RunNumbered(it);
  }
}

int ReadText(Interp& it, std::string_view delimiters, std::string* out) {
  size_t n = 0;
  const int k = Read(it, delimiters, &n);
  out->assign(it.token, n);
  return k;
}

void RecordPosition(Interp& it, int32_t pos) {
  it.rec->statementStart = pos;
}

void TakeSavePoint() {
  platform::LockGuard guard(Locks().interpreter);
  platform::LockGuard registers(Locks().variable);
  if (State().savePoints.takeSavePoint != nullptr) State().savePoints.takeSavePoint();
}

void AppendHistoryPosition(int32_t pos, std::string_view fileName) {
  platform::LockGuard guard(Locks().interpreter);
  HistoryTable& h = State().game.history;
  // A count outside 0..kHistoryEntries is treated as empty.
  if (h.count < 0 || h.count > kHistoryEntries) h.count = 0;
  // When the table is full, the oldest entry is shifted out so the new one always goes at the end.
  if (h.count == kHistoryEntries) {
    std::memmove(&h.entries[0], &h.entries[1], sizeof(HistoryEntry) * (kHistoryEntries - 1));
    h.count = kHistoryEntries - 1;
  }
  HistoryEntry& e = h.entries[h.count++];
  e.position = pos;
  CopyField(e.fileName, sizeof e.fileName,
            fileName.substr(0, strnlen(fileName.data(), fileName.size())));
}

namespace {

// File names longer than the record's field are refused before anything changes.
bool CheckFileName(std::string_view file) {
  // The name must be shorter than the field so its NUL fits.
  if (file.size() < kFileNameSize) return true;
  ReportError("剧本文件名过长 : " + Utf8(file));
  return false;
}

void LoadInto(Interp& it, std::string_view file) {
  LoadScript(file, ScriptFiles().bodies[it.threadNo], it.threadNo);
  CopyField(it.rec->fileName, sizeof it.rec->fileName, file);
}

}  // namespace

void JumpToLabel(Interp& it, std::string_view label, std::string_view file) {
  ThreadRecord& rec = *it.rec;
  // The file "0" stands for staying in the current body; any other name loads that file and
  // searches from position 0.
  if (file != "0") {
    if (!CheckFileName(file)) return;
    LoadInto(it, file);
    rec.pc = 0;
  }
  const std::string name(label);
  FindLabel(name, &rec.pc, it.threadNo);
  // pc is clamped in case FindLabel left it outside the buffer.
  if (rec.pc < 0 || static_cast<size_t>(rec.pc) >= it.bodySize)
    rec.pc = static_cast<int32_t>(it.bodySize - 1);
  // Nesting starts empty after a jump; every return position is cleared to -1.
  rec.nestDepth = 0;
  for (int32_t& n : rec.nestStack) n = -1;
}

void CallLabel(Interp& it, std::string_view label, std::string_view file) {
  ThreadRecord& rec = *it.rec;
  if (rec.callDepth < 0 || rec.callDepth >= kCallFrames) {
    ReportError(Format("ScriptCall指令 : 调用层数超过%d层", kCallFrames));
    return;
  }
  // The file name is checked before a frame is written, so a refused call changes nothing.
  if (file != "0" && !CheckFileName(file)) return;
  CallFrame& f = rec.callFrames[rec.callDepth];
  // pc is already past the call's arguments here, so the return resumes after the call statement.
  f.returnPc = rec.pc;
  CopyField(f.fileName, sizeof f.fileName,
            std::string_view(rec.fileName, strnlen(rec.fileName, sizeof rec.fileName)));
  std::memcpy(f.condFlags, rec.condFlags, sizeof f.condFlags);
  f.nestDepth = rec.nestDepth;
  std::memcpy(f.nestStack, rec.nestStack, sizeof f.nestStack);
  rec.callDepth += 1;
  JumpToLabel(it, label, file);
}

void ReturnFromCall(Interp& it) {
  ThreadRecord& rec = *it.rec;
  if (rec.callDepth <= 0 || rec.callDepth > kCallFrames) {
    ReportError("ScriptReturn指令 : 没有可返回的ScriptCall");
    return;
  }
  rec.callDepth -= 1;
  const CallFrame& f = rec.callFrames[rec.callDepth];
  const std::string_view frameFile(f.fileName, strnlen(f.fileName, sizeof f.fileName));
  const std::string_view current(rec.fileName, strnlen(rec.fileName, sizeof rec.fileName));
  // The file is reloaded only when the frame's file differs from the current one.
  if (frameFile != current) {
    const std::string file(frameFile);
    if (CheckFileName(file)) LoadInto(it, file);
  }
  std::memcpy(rec.condFlags, f.condFlags, sizeof rec.condFlags);
  // A saved depth outside 0..kNestLevels is restored as 0.
  rec.nestDepth = f.nestDepth >= 0 && f.nestDepth <= kNestLevels ? f.nestDepth : 0;
  std::memcpy(rec.nestStack, f.nestStack, sizeof rec.nestStack);
  rec.pc = f.returnPc;
}

// Scans raw bytes from pc, counting braces; a '}' only closes once a ';' follows it. Example with
// startDepth 0: "{a;{b;};};x" goes 1, 2, then back to 1 at the first "};" and to 0 at the second,
// leaving pc on 'x'.
bool SkipBlock(Interp& it, int startDepth, SkipKind kind) {
  ThreadRecord& rec = *it.rec;
  size_t p = static_cast<size_t>(rec.pc);
  int depth = startDepth;
  const size_t end = it.bodySize;
  auto atEnd = [&]() {
    rec.pc = static_cast<int32_t>(p < end ? p : end - 1);
    if (kind == SkipKind::kIf) {
      ReportError("语法错误:if文已搜到文章结束");
    } else {
      ReportError("语法错误:跳过程序块时已搜到文章结束");
    }
    return false;
  };
  while (true) {
    if (p >= end || it.body[p] == 0) return atEnd();
    const uint8_t c = it.body[p];
    // Double-byte characters are stepped over whole, so a trail byte that equals '{' or '}' is
    // never counted.
    if (platform::IsLeadByte(c)) {
      // A lead byte never swallows the text's terminating NUL.
      p += p + 1 < end && it.body[p + 1] != 0 ? 2 : 1;
      continue;
    }
    ++p;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
      // For a loop, a '}' closing more than was opened is an error; for other kinds the negative
      // depth ends the skip at the next ';'.
      if (depth < 0 && kind == SkipKind::kLoop) {
        ReportError("loop()嵌套一致性错误");
        rec.pc = static_cast<int32_t>(p);
        return false;
      }
      while (p < end && it.body[p] != ';' && it.body[p] != 0) ++p;
      if (p >= end || it.body[p] == 0) return atEnd();
      ++p;
      if (depth <= 0) {
        rec.pc = static_cast<int32_t>(p);
        return true;
      }
    }
  }
}

bool TraceOn() {
  return State().trace.load(std::memory_order_relaxed);
}

int TraceIndent(const Interp& it) {
  return it.rec->nestDepth + 1;
}

void TraceLine(const Interp& it, int indentTabs, std::string_view utf8Text) {
  if (!TraceOn()) return;
  // A negative indent gives no TABs; the thread number is printed with two digits.
  std::string line(indentTabs > 0 ? static_cast<size_t>(indentTabs) : 0, '\t');
  line += Format("ThreadNo %02d\t", it.threadNo);
  line += utf8Text;
  AppendThreadLog(it.threadNo, line);
}

}  // namespace nivar::script
