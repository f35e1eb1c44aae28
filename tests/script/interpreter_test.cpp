/*
 * Drives the script interpreter through ScriptEnv: each test builds a body with Lines, runs it on
 * a thread, then checks integer registers through IntRead, the thread's record (pc, nestDepth,
 * callDepth, statementStart) and the reports the engine raised. Registers and save state outlive a
 * run, so multi-case tests call ResetScriptState or reset _r by hand between cases. Tests that
 * patch it.body after Load and before Run can tell a file reload apart from running the buffer
 * already in memory. Trace tests switch State().trace on only around Run and read the files
 * written under env.path().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script_env.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::script {
namespace {

using testing::Lines;
using testing::SavePoints;
using testing::ScriptEnv;

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with these four integer registers at zero; the block cases read three of
    // them and use _x as scratch.
    for (const char* name : {"_r", "_i", "_n", "_x"}) ASSERT_TRUE(CreateRegister(name, kRegInt));
  }
  ScriptEnv env;
};

// One block-structure case: the script text and the values _r, _i and _n must hold after it runs.
struct BlockCase {
  const char* what;
  std::string body;
  int32_t r, i, n;
};

TEST_F(InterpreterTest, Blocks) {
  // Worked through the first case: _x is 2, so the if fails and the first elseif is taken, setting
  // _r to 2. The second elseif has the same true condition but is skipped because the chain
  // already took a branch, else is skipped, and _i=9 after the chain still runs. In the continue
  // case _i goes 1 to 5; if(_i,2,%) holds for odd _i, so only the passes with _i at 2 and 4 reach
  // _n, giving 2.
  const BlockCase cases[] = {
      {"an if/else-if/else chain takes exactly one branch",
       Lines({"_x=2", "120,if(_x,1,=)", "{", "_r=1", "};", "122,elseif(_x,2,=)", "{", "_r=2", "};",
              "122,elseif(_x,2,=)", "{", "_r=3", "};", "121,else{", "_r=4", "};", "_i=9"}),
       2, 9, 0},
      {"else runs when nothing was taken",
       Lines({"120,if(0)", "{", "_r=1", "};", "121,else{", "_r=4", "};"}), 4, 0, 0},
      {"a false if skips a nested block in one scan",
       Lines({"120,if(0)", "{", "120,if(1)", "{", "_r=1", "};", "_i=1", "};", "_n=3"}), 0, 0, 3},
      {"a brace inside quoted text in a skipped block counts",
       Lines({"120,if(0)", "{", "/ \"{\"", "};", "_r=_r,1,+", "};", "_n=_n,10,+"}), 0, 0, 10},
      {"a loop repeats while its condition is false",
       Lines({"123,loop(_i,3,=)", "{", "_i=_i,1,+", "_n=_n,1,+", "};", "_r=7"}), 7, 3, 3},
      {"a loop whose condition is already true runs no pass",
       Lines({"_i=5", "123,loop(_i,3,>)", "{", "_n=_n,1,+", "};"}), 0, 5, 0},
      {"break inside an if leaves the loop for good",
       Lines({"123,loop(0)", "{", "_i=_i,1,+", "120,if(_i,4,=)", "{", "124()", "};", "_n=_n,1,+",
              "};", "_r=1", "{", "_r=_r,1,+", "};"}),
       2, 4, 3},
      {"continue evaluates the loop condition again",
       Lines({"123,loop(_i,5,=)", "{", "_i=_i,1,+", "120,if(_i,2,%)", "{", "125()", "};",
              "_n=_n,1,+", "};"}),
       0, 5, 2},
      {"nested loops",
       Lines({"123,loop(_i,3,=)", "{", "_i=_i,1,+", "_x=0", "123,loop(_x,2,=)", "{", "_x=_x,1,+",
              "_n=_n,1,+", "};", "};", "{", "_r=_r,1,+", "};"}),
       1, 3, 6},
  };
  // In the break case loop(0) never ends by itself: the passes with _i at 1 to 3 add to _n, the
  // pass with _i at 4 leaves before the add, then _r=1 and the plain braces block make _r 2. In
  // the quoted-brace case the "{" on the comment line opens a level while skipping, so the first
  // "};" closes it and the second closes the if, leaving _r untouched.
  for (const BlockCase& c : cases) {
    // CreateRegister fails on a name already in use, so the ASSERT below holds only because the
    // reset removed the registers; recreating them gives each case zeros.
    testing::ResetScriptState();
    for (const char* name : {"_r", "_i", "_n", "_x"}) ASSERT_TRUE(CreateRegister(name, kRegInt));
    env.ClearReports();
    const Interp& it = env.RunScript(c.body);
    EXPECT_EQ(IntRead("_r"), c.r) << c.what;
    EXPECT_EQ(IntRead("_i"), c.i) << c.what;
    EXPECT_EQ(IntRead("_n"), c.n) << c.what;
    // Every block is closed by its "};", so each case must end with the nesting stack empty.
    EXPECT_EQ(it.rec->nestDepth, 0) << c.what;
    // The streamed text is only built when the expectation fails, that is when Reports() is not
    // empty, so front() has an element.
    EXPECT_TRUE(env.Reports().empty()) << c.what << ": " << env.Reports().front();
  }
}

// Opening more blocks than the stack holds is reported once and leaves nestDepth at kNestLevels
// while the statement after still runs. A fresh run starts at depth 0, so a lone "};" underflows,
// is reported, and leaves the depth at 0.
TEST_F(InterpreterTest, NestingOutOfRangeIsReportedAndRecovered) {
  std::string deep;
  for (int i = 0; i < 17; ++i) deep += "{\r\n";
  const Interp& it = env.RunScript(deep + Lines({"_r=1"}));
  EXPECT_EQ(it.rec->nestDepth, kNestLevels);
  EXPECT_EQ(IntRead("_r"), 1);
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"嵌套末端一致性错误:OverFlowStackSubRoutinePointer"}));
  env.ClearReports();
  const Interp& under = env.RunScript(Lines({"};", "_r=2"}));
  EXPECT_EQ(under.rec->nestDepth, 0);
  EXPECT_EQ(IntRead("_r"), 2);
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"嵌套末端一致性错误:UnderFlowStackSubRoutinePointer"}));
}

// A false if whose block has no "};" searches to the body's end: pc stops on the terminating NUL
// and the assignment inside the block never runs.
TEST_F(InterpreterTest, IfThatRunsOffTheBodyStopsThere) {
  const Interp& it = env.RunScript(Lines({"120,if(0)", "{", "_r=1"}));
  EXPECT_EQ(it.body[it.rec->pc], 0);
  EXPECT_EQ(IntRead("_r"), 0);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"语法错误:if文已搜到文章结束"}));
}

// Each body starts with a malformed numbered instruction; the engine reports it and idles at the
// body's end, so the "_r=1" after it is never reached.
TEST_F(InterpreterTest, InvalidInstructionsReportAndIdle) {
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {Lines({"12", "_r=1", "_r=2"}), "01 存在无效字符串 12:\n_r=1 Pointer = 0Byte"},
      {Lines({"5(1)", "_r=1"}), "存在无效字符串 5:1) ScriptNum = [0]"},
      {Lines({"73(1)", "_r=1"}), "存在无效字符串 73:1) ScriptNum = [0]"},
      {Lines({"165()", "_r=1"}), "存在无效字符串 165:) ScriptNum = [0]"},
      {Lines({"174()", "_r=1"}), "存在无效字符串 174:) ScriptNum = [0]"},
      {Lines({"-3()", "_r=1"}), "存在无效字符串 -3:) ScriptNum = [0]"},
  };
  for (const Case& c : cases) {
    testing::ResetScriptState();
    ASSERT_TRUE(CreateRegister("_r", kRegInt));
    env.ClearReports();
    const Interp& it = env.RunScript(c.body);
    EXPECT_EQ(env.Reports(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(it.body[it.rec->pc], 0) << c.message;
    EXPECT_NE(IntRead("_r"), 1) << c.message;
  }
}

// A word in place of an instruction number before an argument list runs as instruction 0, as the
// trace line shows, and the script goes on to set _r.
TEST_F(InterpreterTest, AWordBeforeArgumentsRunsInstructionZero) {
  env.AddScript("Main.dat", Lines({"abc(1)", "_r=1"}));
  Interp& it = env.Load(0, "Main.dat");
  State().trace.store(true);
  env.Run(it);
  State().trace.store(false);
  EXPECT_EQ(IntRead("_r"), 1);
  const std::string trace = testing::ReadFile(env.path() + "/ThreadNo0.txt");
  EXPECT_NE(trace.find("\tThreadNo 00\t指令编号000\t参数(1)\r\n"), std::string::npos) << trace;
}

// Traced: the call runs Sub in Other.dat (+1000) and returns, +1 gives 1001, the jump to End in
// "0" skips +100, +10 gives 1011, and % ends the script before +5. After the return the record
// names Main.dat again with no call frame left.
TEST_F(InterpreterTest, JumpsCallsAndReturnsAcrossFiles) {
  env.AddScript("Other.dat", Lines({"$Sub", "_r=_r,1000,+", "43()"}));
  const Interp& it =
      env.RunScript(Lines({"42(\"Sub\",\"Other.dat\")", "_r=_r,1,+", "41(\"End\",\"0\")",
                           "_r=_r,100,+", "$End", "_r=_r,10,+", "%", "_r=_r,5,+"}));
  EXPECT_EQ(IntRead("_r"), 1011);
  EXPECT_EQ(std::string(it.rec->fileName), "Main.dat");
  EXPECT_EQ(it.rec->callDepth, 0);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(InterpreterTest, JumpReloadsAnyFileButZero) {
  // The body in memory is changed after loading; only a reload brings the file's text back.
  const std::string body =
      Lines({"120,if(_r,0,=)", "{", "_r=100", "41(\"Top\",\"%s\")", "};", "$Top", "_r=_r,1,+"});
  // With "Main.dat" the jump reloads the file, restoring the '1', so _r is 100 + 1 = 101; with "0"
  // the patched '5' in the buffer runs and gives 105. The if on _r being 0 keeps the reloaded
  // script from jumping a second time.
  const std::pair<const char*, int32_t> cases[] = {{"Main.dat", 101}, {"0", 105}};
  for (const auto& [file, expected] : cases) {
    std::string text = body;
    text.replace(text.find("%s"), 2, file);
    env.AddScript("Main.dat", text);
    // Registers persist across cases, so _r is set back to 0 for the guard.
    InsertRegister("_r", 0);
    Interp& it = env.Load(0, "Main.dat");
    const size_t add = text.find("_r,1,+");
    // find gives the offset of "_r,1,+"; three bytes on is the '1', which becomes '5'.
    it.body[add + 3] = '5';
    env.Run(it);
    EXPECT_EQ(IntRead("_r"), expected) << file;
  }
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(InterpreterTest, ReturnReloadsOnlyAnotherFile) {
  env.AddScript("Other.dat", Lines({"$Sub", "43()"}));
  const std::pair<const char*, int32_t> cases[] = {
      {"Other.dat", 1},  // back into Main.dat from another file: reloaded
      {"0", 5},          // never left the buffer: not reloaded
      {"Main.dat", 1},   // the call reloaded; the return finds the same name
  };
  for (const auto& [file, expected] : cases) {
    std::string text = Lines({"42(\"Sub\",\"%s\")", "_r=_r,1,+", "%", "$Sub", "43()"});
    text.replace(text.find("%s"), 2, file);
    env.AddScript("Main.dat", text);
    InsertRegister("_r", 0);
    Interp& it = env.Load(0, "Main.dat");
    it.body[text.find("_r,1,+") + 3] = '5';
    env.Run(it);
    EXPECT_EQ(IntRead("_r"), expected) << file;
  }
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(InterpreterTest, CallDepthIsLimited) {
  // Each pass calls the same label again: the 17th call is refused and the script runs on to
  // its end.
  const Interp& it = env.RunScript(
      Lines({"$Again", "_r=_r,1,+", "120,if(_r,20,<)", "{", "42(\"Again\",\"0\")", "};"}));
  // With _r < 20 as the guard, the frame limit is hit before the condition stops the calls: _r
  // rises once per pass and no frame is ever popped, so _r ends at kCallFrames + 1 with the depth
  // held at the limit.
  EXPECT_EQ(it.rec->callDepth, kCallFrames);
  EXPECT_EQ(IntRead("_r"), kCallFrames + 1);
  const auto reports = env.Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], "ScriptCall指令 : 调用层数超过16层");
  env.ClearReports();
  // A fresh run with no call frames makes the return fail with its own report.
  env.RunScript(Lines({"43()", "_r=1"}));
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"ScriptReturn指令 : 没有可返回的ScriptCall"}));
}

TEST_F(InterpreterTest, MissingLabelLeavesThePositionAfterAFileChange) {
  env.AddScript("Other.dat", Lines({"_r=5"}));
  // Though the label is missing, the jump has already loaded Other.dat, so running goes on in that
  // text and sets _r to 5.
  env.RunScript(Lines({"41(\"Nowhere\",\"Other.dat\")"}));
  EXPECT_EQ(IntRead("_r"), 5);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"ThreadNo 0 : 没有剧本编号 Nowhere "}));
}

TEST_F(InterpreterTest, RestartPositionsAndSavePoints) {
  // Thread 0: numbered instructions record nothing; the mark and RecordSavePoint do.
  const std::string body = Lines({"_r=1", "\\", "_r=2", "44(0)", "40()", "_r=3"});
  Interp& zero = env.RunScript(body);
  const int32_t afterRecord = static_cast<int32_t>(body.find("_r=3"));
  // afterRecord - 2 steps back over the CRLF after "40()", to the point where the next statement
  // begins.
  EXPECT_EQ(zero.rec->statementStart, afterRecord - 2);  // right after "40()"
  EXPECT_EQ(SavePoints().savePoint.threads[0].statementStart, afterRecord - 2);
  EXPECT_EQ(zero.marked, 1);

  testing::ResetScriptState();
  ASSERT_TRUE(CreateRegister("_r", kRegInt));
  // On thread 1 the numbered instruction itself records its start: "_r=1" plus CRLF puts "44(0)"
  // at 6, and no save point is written.
  Interp& one = env.RunScript(Lines({"_r=1", "44(0)", "_r=2"}), 1);
  EXPECT_EQ(one.rec->statementStart, 6);                           // the position of "44(0)"
  EXPECT_EQ(SavePoints().savePoint.threads[1].statementStart, 0);  // no save point taken
}

TEST_F(InterpreterTest, HistoryTableDropsTheOldestWhenFull) {
  // kHistoryEntries + 1 appends overflow by one, so the first (position 0) is dropped and the rest
  // shift down: entry 0 holds 1 and the last holds kHistoryEntries.
  for (int i = 0; i <= kHistoryEntries; ++i) AppendHistoryPosition(i, "File.dat");
  const HistoryTable& h = State().game.history;
  EXPECT_EQ(h.count, kHistoryEntries);
  EXPECT_EQ(h.entries[0].position, 1);
  EXPECT_EQ(h.entries[kHistoryEntries - 1].position, kHistoryEntries);
  // A name longer than the field is cut, never spilled into the next entry.
  AppendHistoryPosition(7, "AVeryLongScriptFileName.dat");
  EXPECT_EQ(std::string(h.entries[kHistoryEntries - 1].fileName), "AVeryLongScriptFile");
  // The long name's append shifts the table once more, moving the previous last entry to
  // kHistoryEntries - 2.
  EXPECT_EQ(h.entries[kHistoryEntries - 2].position, kHistoryEntries);
}

TEST_F(InterpreterTest, HistoryCommentRecordsItsOwnPosition) {
  env.RunScript(Lines({"_r=1", "~comment", "_r=2"}));
  const HistoryTable& h = State().game.history;
  ASSERT_EQ(h.count, 1);
  // The ~ line records the offset of its own start, 6 after "_r=1" and its CRLF, along with the
  // file name, and execution continues to the next line.
  EXPECT_EQ(h.entries[0].position, 6);
  EXPECT_EQ(std::string(h.entries[0].fileName), "Main.dat");
  EXPECT_EQ(IntRead("_r"), 2);
}

TEST_F(InterpreterTest, EndStatementWritesNulAndEnds) {
  env.AddScript("Main.dat", Lines({"_r=1", "%", "_r=2"}));
  Interp& it = env.Load(0, "Main.dat");
  // % writes a NUL at pc and Run returns kEnd, so the assignment after it never runs.
  EXPECT_EQ(env.Run(it), Executed::kEnd);
  EXPECT_EQ(it.body[it.rec->pc], 0);
  EXPECT_EQ(IntRead("_r"), 1);
}

// Lines of a trace file without their time stamps.
std::vector<std::string> TraceLines(const std::string& path) {
  // Splits on CRLF; a line with '/' at index 4 and a tab at index 23 loses its first 24
  // characters, and shorter or other lines are kept whole. pos jumps past the two-byte line end,
  // so a trailing CRLF adds no empty line and an empty file gives no lines.
  const std::string text = testing::ReadFile(path);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line.size() > 24 && line[4] == '/' && line[23] == '\t') line = line.substr(24);
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

TEST_F(InterpreterTest, TraceLines) {
  env.AddScript("Main.dat", Lines({"$Start", "50(\"_a\",0)", "_a=1,2,+", "120,if(_a,3,=)", "{",
                                   "/ note", "};"}));
  Interp& it = env.Load(0, "Main.dat");
  State().trace.store(true);
  env.Run(it);
  State().trace.store(false);
  const std::vector<std::string> expected = {
      "\tThreadNo 00\t剧本标签　[Start]通过",
      "\tThreadNo 00\t指令编号050\t参数(\"_a\",0)",
      "\tThreadNo 00\t数值计算\t_a = 1,2,+\t结果 _a = 3",
      "\tThreadNo 00\t指令编号120\t参数(if(_a,3,=)",
      "\tThreadNo 00\t↑条件判断结果　[真]",
      "\t\tThreadNo 00\t------------Nest IN ( StackPointer : 1 )",
      "\t\tThreadNo 00\t------------Nest OUT ( StackPointer : 0 )",
  };
  EXPECT_EQ(TraceLines(env.path() + "/ThreadNo0.txt"), expected);
  // Every traced event of thread 0 goes both to its own file and to the shared ThreadALL file, in
  // the same words.
  EXPECT_EQ(TraceLines(env.path() + "/ThreadALL.txt"), expected);
}

// A jump loads a file over the thread's buffer without clearing it: a shorter body is followed by
// its NUL and then by the longer one's bytes, which must never run.
TEST_F(InterpreterTest, AShorterScriptLoadedOverALongerOneEndsAtItsNul) {
  struct Case {
    const char* what;
    std::string longer;
    std::string shorter;
    int32_t r;
    std::vector<std::string> trace;
    std::vector<std::string> reports;
  };
  // In the last case the short body is 15 bytes, so its NUL is at 15 and the long body's "};"
  // starts at 16: a skip that stepped past the NUL as the trail of \xB0 would close the block and
  // run _n=7.
  const Case cases[] = {
      {"an assignment without a line end",
       Lines({"_r=1000,1,+", "_n=7"}),
       "_r=5",
       5,
       {"\tThreadNo 00\t数值计算\t_r = 5\t结果 _r = 5"},
       {}},
      {"a comment", Lines({"/ old text", "_n=7"}), "/ c", 0, {}, {}},
      {"an argument list without its ')'",
       "55(\"_r\",5x0)\r\n_n=7\r\n",
       "55(\"_r\",5",
       0,
       {"\tThreadNo 00\t指令编号055\t参数(\"_r\",5)"},
       {"存在无效字符串 55 ScriptNum = [0]"}},
      {"a skipped block ending in a lead byte",
       std::string(16, ' ') + Lines({"};", "_n=7"}),
       "120,if(0)\r\n{\r\n\xB0",
       0,
       {"\tThreadNo 00\t指令编号120\t参数(if(0)", "\tThreadNo 00\t↑条件判断结果　[伪]"},
       {"语法错误:if文已搜到文章结束"}},
  };
  for (const Case& c : cases) {
    testing::ResetScriptState();
    for (const char* name : {"_r", "_n"}) ASSERT_TRUE(CreateRegister(name, kRegInt));
    env.ClearReports();
    // The trace file is removed first, so a case that traces nothing leaves no file and compares
    // as an empty trace.
    std::filesystem::remove(env.path() + "/ThreadNo0.txt");
    env.AddScript("Long.dat", c.longer);
    env.AddScript("Short.dat", c.shorter);
    Interp& it = env.Load(0, "Long.dat");
    // LoadScript writes Short.dat over buffer 0, which still holds Long.dat; pc is reset by hand
    // so the run starts at the new text.
    ASSERT_EQ(LoadScript("Short.dat", ScriptFiles().bodies[0], 0), 1) << c.what;
    it.rec->pc = 0;
    State().trace.store(true);
    env.Run(it);
    State().trace.store(false);
    EXPECT_EQ(IntRead("_r"), c.r) << c.what;
    EXPECT_EQ(IntRead("_n"), 0) << c.what;
    // pc must stop exactly on the short body's NUL, never inside the older bytes beyond it.
    EXPECT_EQ(it.rec->pc, static_cast<int32_t>(c.shorter.size())) << c.what;
    std::vector<std::string> trace;
    if (std::filesystem::exists(env.path() + "/ThreadNo0.txt"))
      trace = TraceLines(env.path() + "/ThreadNo0.txt");
    EXPECT_EQ(trace, c.trace) << c.what;
    EXPECT_EQ(env.Reports(), c.reports) << c.what;
  }
}

}  // namespace
}  // namespace nivar::script
