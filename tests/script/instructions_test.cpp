/*
 * Runs short scripts through ScriptEnv and checks each instruction by what it leaves in registers
 * and in the reported messages. The tests cover the instruction table, name arguments, text,
 * registers, random numbers, array fill, destinations that name nothing, exclusive flags, thread
 * numbers, timers and curve points. InstructionTest creates the Int and Char registers the scripts
 * use, and TimerTest adds a manual clock that tests move by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script_env.h"
#include "script_text.h"

namespace nivar::script {
namespace {

using testing::Lines;
using testing::ScriptEnv;

class InstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"_a", "_b", "_ok", "_x", "_y"})
      ASSERT_TRUE(CreateRegister(name, kRegInt));
    for (const char* name : {"_s", "_d"}) ASSERT_TRUE(CreateRegister(name, kRegChar));
  }
  std::string Text(const char* name) {
    std::string out;
    CharRead(name, &out);
    return out;
  }
  ScriptEnv env;
};

// An empty string from DuplicateInstructions means no number is registered twice. The first list
// has no instruction behind it, and the second list does.
TEST(InstructionTableTest, NoNumberIsDefinedTwice) {
  EXPECT_EQ(DuplicateInstructions(), "");
  for (int n : {5, 73, 76, 79, 95, 99, 102, 109, 116, 119, 126, 129, 162, 169}) {
    EXPECT_EQ(FindInstruction(n), nullptr) << n;
  }
  for (int n : {0, 4, 40, 120, 173}) EXPECT_NE(FindInstruction(n), nullptr) << n;
}

TEST_F(InstructionTest, NameArgumentsAreEvaluatedFirst) {
  // Unquoted, the destination is the name held in the Char register _s.
  env.RunScript(Lines({"52(\"_s\",\"_b\")", "55(_s,7)", "55(\"_a\",3)"}));
  EXPECT_EQ(IntRead("_b"), 7);
  EXPECT_EQ(IntRead("_a"), 3);
  EXPECT_TRUE(env.Reports().empty());
  env.RunScript(Lines({"55(\"_s\",3)"}));
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"InsertRegister : 找不到名为_s的变量"}));
}

TEST_F(InstructionTest, StrMid) {
  struct Case {
    const char* args;
    const char* dest;
    int32_t ok;
  };
  // 54 copies from a start index to an end index inclusive, clamping an end past the text. A start
  // at or past the length, a negative start or an end before the start leaves the destination
  // alone and sets ok to 0.
  const Case cases[] = {
      {"\"abcdef\",2,4", "cde", 1},  {"\"abcdef\",6,7", "old", 0}, {"\"abcdef\",4,99", "ef", 1},
      {"\"abcdef\",-1,2", "old", 0}, {"\"abcdef\",3,1", "old", 0}, {"\"abcdef\",0,0", "a", 1},
  };
  for (const Case& c : cases) {
    InsertRegister("_d", 0, "old");
    env.RunScript(Lines({std::string("54(\"_d\",") + c.args + ",_ok)"}));
    EXPECT_EQ(Text("_d"), c.dest) << c.args;
    EXPECT_EQ(IntRead("_ok"), c.ok) << c.args;
  }
}

TEST_F(InstructionTest, StrFormatClassifiesItsValues) {
  InsertRegister("_s", 0, "txt");
  InsertRegister("_a", 12);
  // 59 fills each %s or %d from the next argument, taking registers, quoted strings and numbers by
  // their kind, and ignores extra arguments. Once the values run out, the rest of the format is
  // copied as it stands, %n included.
  env.RunScript(Lines({"59(\"_d\",\"%s-%03d\",\"A\",7)"}));
  EXPECT_EQ(Text("_d"), "A-007");
  env.RunScript(Lines({"59(\"_d\",\"%s/%d/%d/%s\",_s,_a,42,\"q\",99)"}));
  EXPECT_EQ(Text("_d"), "txt/12/42/q");
  env.RunScript(Lines({"59(\"_d\",\"%s%s%n\",5)"}));
  EXPECT_EQ(Text("_d"), "5%s%n");
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(InstructionTest, TextValues) {
  // 58 compares texts with case mattering. 53 gives 1 for an existing register and 0 otherwise,
  // 173 reads a leading integer after spaces, 57 writes the fixed-width number, and 47 sets the
  // game's state text.
  env.RunScript(
      Lines({"52(\"_s\",\"abc\")", "58(_a,_s,\"abc\")", "58(_b,_s,\"ABC\")", "53(\"_s\",_x)",
             "53(\"_zz\",_y)", "173(_ok,\" -42x\")", "57(\"_d\",-42,4)", "47(\"state\")"}));
  EXPECT_EQ(IntRead("_a"), 1);
  EXPECT_EQ(IntRead("_b"), 0);
  EXPECT_EQ(IntRead("_x"), 1);
  EXPECT_EQ(IntRead("_y"), 0);
  EXPECT_EQ(IntRead("_ok"), -42);
  EXPECT_EQ(Text("_d"), "\xA1\xA1\xA1\xA1\xA3\xAD\xA3\xB4\xA3\xB2");
  EXPECT_EQ(std::string(State().game.stateText), "state");
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(InstructionTest, RegisterCreateAndDelete) {
  // Register names ignore case: @Counter is set through @counter and found as @COUNTER. _t is
  // created and then deleted, so 53 finds it gone.
  env.RunScript(Lines({"50(\"@Counter\",0)", "@counter=5", "50(\"_t\",1)", "51(\"_t\")",
                       "53(\"_t\",_a)", "53(\"@COUNTER\",_b)"}));
  EXPECT_EQ(IntRead("@counter"), 5);
  EXPECT_EQ(IntRead("_a"), 0);
  EXPECT_EQ(IntRead("_b"), 1);
}

TEST_F(InstructionTest, RandomDrawsFromTheThreadsGenerator) {
  platform::ManualClock clock(1000);
  platform::SetClock(&clock);
  ThreadRand().Seed(1);  // next outputs 41, 18467, 6334
  env.RunScript(Lines({"56(_a,9)", "56(_b,0)", "56(_x,-1)"}));
  platform::SetClock(nullptr);
  // With tick 1000 and a bound of 9, the answer is (1000 + 41) % 10 = 1, the modulus being the
  // bound plus one. Bounds of 0 and -1 both give 0.
  EXPECT_EQ(IntRead("_a"), (1000 + 41) % 10);
  EXPECT_EQ(IntRead("_b"), 0);
  EXPECT_EQ(IntRead("_x"), 0);
}

TEST_F(InstructionTest, IntArrayFill) {
  ASSERT_TRUE(CreateRegister("_arr", kRegInt));
  ASSERT_TRUE(CreateRegister("_after", kRegInt));
  InsertRegister("_after", 55);
  // With a = 3000, first 0 and step 1, element i becomes (a * i / 1000) XOR 2 for each i below
  // first + 100 * step. For example, element 7 becomes 21 XOR 2 = 23.
  env.RunScript(Lines({"170(\"_arr\",3000,0,1)"}));
  for (int i : {0, 1, 7, 99}) {
    EXPECT_EQ(IntRead("_arr[" + std::to_string(i) + "]"), (3 * i) ^ 2) << i;
  }
  // Indices past the register are left alone, and nothing else is touched.
  env.RunScript(Lines({"170(\"_arr\",1000,90,2)"}));
  EXPECT_EQ(IntRead("_arr[98]"), 98 ^ 2);
  EXPECT_EQ(IntRead("_arr[99]"), (3 * 99) ^ 2);
  EXPECT_EQ(IntRead("_after"), 55);
  env.RunScript(Lines({"170(\"_none\",1,0,1)"}));
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"→_none←未声明为本地Int变量"}));
}

// The loop of i = first; i < first + 100 * step; i += step in wrapping 32-bit arithmetic, worked
// out by hand. For example a = 100000000, i = 50: a * i = 5000000000 wraps to
// 5000000000 - 2^32 = 705032704, / 1000 = 705032, XOR 2 = 705034.
TEST_F(InstructionTest, IntArrayFillKnownAnswers) {
  ASSERT_TRUE(CreateRegister("_arr", kRegInt));
  // Every element is preset to -7, so each map lists exactly the elements a case wrote.
  constexpr int32_t kUntouched = -7;
  struct Case {
    const char* args;  // a, first, step
    std::map<int, int32_t> written;
  };
  const Case cases[] = {
      {"1000,5,0", {}},    // step 0: first < first + 0 fails at once
      {"1000,50,-1", {}},  // 50 < 50 - 100 fails at once
      {"1000,90,3", {{90, 88}, {93, 95}, {96, 98}, {99, 97}}},
      {"100000000,50,100", {{50, 705034}}},
      // 50000000 * 50 wraps to -1794967296; / 1000 truncates to -1794967; XOR 2 gives -1794965.
      {"50000000,50,100", {{50, -1794965}}},
      {"-1500,1,200", {{1, -3}}},  // -1.5 truncates to -1, and -1 XOR 2 is -3
      // 100 * 2^30 wraps to 0, so the bound is first itself.
      {"1000,50,1073741824", {}},
      // 3 * 1431655766 = 2^32 + 2: every third index comes back 2 above the last one, while the
      // bound 90 + 100 * step wraps to 1431655922, above every index passed on the way.
      {"1000,90,1431655766", {{90, 88}, {92, 94}, {94, 92}, {96, 98}, {98, 96}}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < kRegisterValues; ++i)
      InsertRegister("_arr[" + std::to_string(i) + "]", kUntouched);
    env.RunScript(Lines({std::string("170(\"_arr\",") + c.args + ")"}));
    for (int i = 0; i < kRegisterValues; ++i) {
      const auto found = c.written.find(i);
      EXPECT_EQ(IntRead("_arr[" + std::to_string(i) + "]"),
                found != c.written.end() ? found->second : kUntouched)
          << c.args << " element " << i;
    }
  }
  EXPECT_TRUE(env.Reports().empty());
}

// A 'name' destination that evaluates to no string stores nothing and adds no message of its own:
// a missing Char register reports once, NULL not at all.
TEST_F(InstructionTest, ADestinationThatNamesNothingStoresNothing) {
  // Instruction 6 needs planes, so a small set is created and plane 1 is named; ReleasePlanes
  // undoes this at the end.
  graphics::PlaneConfig planes;
  planes.screenWidth = planes.windowWidth = planes.displayWidth = 16;
  planes.screenHeight = planes.windowHeight = planes.displayHeight = 12;
  planes.lastWidth = 4;
  planes.lastHeight = 2;
  planes.maxPlane = 4;
  planes.maxFlipPlane = 1;
  planes.maxLayer = 2;
  planes.maxChildLayer = 1;
  planes.maxCharLayer = 1;
  ASSERT_TRUE(graphics::CreatePlanes(planes));
  graphics::SetPlaneName(1, "face");
  const std::vector<std::string> missing = {"_none未声明为本地Char变量"};
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"52(_none,\"abc\")", missing},
      {"54(_none,\"abcdef\",1,2,_ok)", missing},
      {"55(_none,7)", missing},
      {"57(_none,42,2)", missing},
      {"59(_none,\"%d\",7)", missing},
      {"6(1,_ok,_none,_x,_y)", missing},
      {"55(NULL,7)", {}},
      {"6(1,_ok,NULL,_x,_y)", {}},
  };
  for (const auto& [statement, reports] : cases) {
    // The Int registers are preset, and both local tables are copied whole, so the byte-wise
    // compare shows the statement stored nothing anywhere.
    for (const char* name : {"_a", "_ok", "_x", "_y"}) InsertRegister(name, -5);
    const IntTable ints = State().game.localInt;
    const CharTable chars = State().game.localChar;
    env.ClearReports();
    env.RunScript(Lines({statement}));
    EXPECT_EQ(env.Reports(), reports) << statement;
    EXPECT_EQ(std::memcmp(&ints, &State().game.localInt, sizeof ints), 0) << statement;
    EXPECT_EQ(std::memcmp(&chars, &State().game.localChar, sizeof chars), 0) << statement;
  }
  graphics::ReleasePlanes();
}

TEST_F(InstructionTest, ExclusiveAccess) {
  struct Case {
    const char* instruction;
    int32_t flagBefore, flagAfter, result;
    bool reported;
  };
  // 84 turns a flag of 0 into 1 and answers 1, or answers 0 when the flag is already 1. 85 turns 1
  // into 0 and answers 1, or answers 0 when the flag is already 0. Any other flag value is left
  // alone, the result stays -9 and one message is added.
  const Case cases[] = {
      {"84", 0, 1, 1, false}, {"84", 1, 1, 0, false}, {"84", 2, 2, -9, true},
      {"85", 0, 0, 0, false}, {"85", 1, 0, 1, false}, {"85", 2, 2, -9, true},
  };
  for (const Case& c : cases) {
    InsertRegister("_x", c.flagBefore);
    InsertRegister("_y", -9);
    env.ClearReports();
    const Interp& it = env.RunScript(Lines({std::string(c.instruction) + "(_x,_y)"}));
    EXPECT_EQ(IntRead("_x"), c.flagAfter) << c.instruction << " " << c.flagBefore;
    EXPECT_EQ(IntRead("_y"), c.result) << c.instruction << " " << c.flagBefore;
    EXPECT_EQ(env.Reports().size(), c.reported ? 1u : 0u);
    // Both statements are 9 characters long, so 9 is the offset just past the statement whether or
    // not it was refused.
    EXPECT_EQ(it.rec->statementStart, 9);  // after the instruction
  }
}

TEST_F(InstructionTest, ThreadNoGetChecksItsDestination) {
  InsertRegister("_a", 25);
  InsertRegister("_b", 0);
  // The script runs as thread 3. A destination holding 25 is refused with the thread-number
  // message and keeps its value, while one holding 0 receives 3.
  env.RunScript(Lines({"83(_a)", "83(_b)"}), 3);
  EXPECT_EQ(IntRead("_a"), 25);
  EXPECT_EQ(IntRead("_b"), 3);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"线程编号不合法 : 25"}));
}

TEST_F(InstructionTest, ThreadNumbersOutsideTheTableAreRefused) {
  InsertRegister("_a", -5);
  // 20, -1, 99 and 25 lie outside the thread table. Each statement reports its number and writes
  // nothing, so _a stays -5.
  env.RunScript(Lines({"87(20)", "88(-1)", "89(99,_a)", "82(20,_a)", "80(25,\"X.dat\")"}));
  EXPECT_EQ(IntRead("_a"), -5);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"线程编号不合法 : 20", "线程编号不合法 : -1",
                                                     "线程编号不合法 : 99", "线程编号不合法 : 20",
                                                     "线程编号不合法 : 25"}));
  env.ClearReports();
  // Thread 4 is in range: 89 reads 0 after 87(4) and 1 after 88(4).
  env.RunScript(Lines({"87(4)", "89(4,_a)", "88(4)", "89(4,_b)"}));
  EXPECT_EQ(IntRead("_a"), 0);
  EXPECT_EQ(IntRead("_b"), 1);
}

class TimerTest : public InstructionTest {
 protected:
  void SetUp() override {
    InstructionTest::SetUp();
    // The manual clock, starting at 5000 ms, replaces the platform clock for each timer test, and
    // TearDown removes it.
    platform::SetClock(&clock);
  }
  void TearDown() override { platform::SetClock(nullptr); }
  platform::ManualClock clock{5000};
};

TEST_F(TimerTest, StartAndGet) {
  env.RunScript(Lines({"44(3)"}));
  clock.Advance(250);
  // Timer 3 reads the 250 ms since it started, and timer 4, never started, reads the whole tick.
  // Numbers 10, -1 and 12 lie outside 0 to 9, so each reports once and _x is never written.
  env.RunScript(Lines({"45(3,_a)", "45(4,_b)", "44(10)", "44(-1)", "45(12,_x)"}));
  EXPECT_EQ(IntRead("_a"), 250);
  EXPECT_EQ(IntRead("_b"), 5250);  // never started: the whole tick
  EXPECT_EQ(IntRead("_x"), 0);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>(3, "计时器编号请设为０～９")));
}

TEST_F(TimerTest, WaitsAdvanceToTheirEnd) {
  // Waits move the manual clock: 46(0) leaves it alone and 46(50) moves it exactly 50 ms. Timer 2
  // starts at 5050, so waiting 30 ms ends at 5081, one past 5080.
  env.RunScript(Lines({"46(0)"}));
  EXPECT_EQ(clock.TickMs(), 5000u);
  env.RunScript(Lines({"46(50)"}));
  EXPECT_EQ(clock.TickMs(), 5050u);
  env.RunScript(Lines({"44(2)", "_a=30", "48(2,_a)"}));
  EXPECT_EQ(clock.TickMs(), 5081u);  // strictly past the end
  // The out-of-range timer 11 reports but does not stop the script, so _b=1 still runs.
  env.RunScript(Lines({"48(11,10)", "_b=1"}));
  EXPECT_EQ(IntRead("_b"), 1);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"计时器编号请设为０～９"}));
}

TEST_F(TimerTest, WaitAcrossTheWrapOfTheTick) {
  // The wait starts 16 ms before the 32-bit tick wraps and still lasts exactly 100 ms, ending at
  // the wrapped value 84.
  clock.Set(0xFFFFFFF0u);
  env.RunScript(Lines({"46(100)"}));
  EXPECT_EQ(clock.TickMs(), 0xFFFFFFF0u + 100u);
}

TEST_F(TimerTest, QuitEndsAWait) {
  env.AddScript("Main.dat", Lines({"46(100000)", "_a=1"}));
  Interp& it = env.Load(0, "Main.dat");
  // With quit already set, the wait returns at once and ends the thread. The flag is cleared
  // before the checks so that later tests are not affected.
  State().quit.store(true);
  EXPECT_EQ(env.Run(it), Executed::kEnd);
  State().quit.store(false);
  EXPECT_EQ(IntRead("_a"), 0);
  // The clock moved far less than the 100000 ms requested.
  EXPECT_LT(clock.TickMs(), 5000u + 1000u);
}

TEST_F(InstructionTest, CurvePoints) {
  // 26 gives the 5th point of the line from 0,0 to 10,2, which is (5,1) with ok 1. 28 takes t in
  // ten-thousandths, so 5000 is 0.5 and gives the cubic midpoint (150,125).
  env.RunScript(Lines({"26(_a,_b,_ok,0,0,10,2,5)", "28(_x,_y,0,0,100,200,200,0,300,400,5000)"}));
  EXPECT_EQ(IntRead("_a"), 5);
  EXPECT_EQ(IntRead("_b"), 1);
  EXPECT_EQ(IntRead("_ok"), 1);
  EXPECT_EQ(IntRead("_x"), 150);
  EXPECT_EQ(IntRead("_y"), 125);
  // Step 11 is past the end, so 26 gives -1 with ok 0. 27 at 10000, that is t = 1, gives the
  // quadratic's end point (200,0).
  env.RunScript(Lines({"26(_a,_b,_ok,0,0,10,2,11)", "27(_x,_y,0,0,100,200,200,0,10000)"}));
  EXPECT_EQ(IntRead("_a"), -1);
  EXPECT_EQ(IntRead("_ok"), 0);
  EXPECT_EQ(IntRead("_x"), 200);
  EXPECT_EQ(IntRead("_y"), 0);
}

}  // namespace
}  // namespace nivar::script
