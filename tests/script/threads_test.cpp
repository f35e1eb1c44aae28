// Script threads on real OS threads with the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/main_calls.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_system.h"
#include "script/threads.h"
#include "script/window_messages.h"
#include "script_env.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::script {
namespace {

using testing::Lines;
using testing::ScriptEnv;

// Polls `condition` for up to ten seconds (a stalled thread fails the test instead of hanging).
template <typename F>
bool Eventually(F condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check after the final sleep, so a condition that turns true during that sleep still
  // counts.
  return condition();
}

// Each test gets fresh integer registers @c and @d. Count.dat adds 1 to @c, waits with 86(1) and
// jumps back to $Top, so it runs until it is ended. Once.dat adds 1 to @d and ends with %.
class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateRegister("@c", kRegInt));
    ASSERT_TRUE(CreateRegister("@d", kRegInt));
    env.AddScript("Count.dat", Lines({"$Top", "@c=@c,1,+", "86(1)", "41(\"Top\",\"0\")"}));
    env.AddScript("Once.dat", Lines({"@d=@d,1,+", "%"}));
  }
  // Every thread a test started is stopped here, so none of them keeps running into the next test.
  void TearDown() override { WaitThreadsAtExit(); }
  // Slots hold the running and exited marks that the tests read; State().game.threads holds the
  // inUse and runGate fields.
  ThreadSlot& Slot(int n) { return State().slots[n]; }
  ScriptEnv env;
};

TEST_F(ThreadTest, CreatePauseResumeEnd) {
  // Creation marks the slot running and in use before the thread has run a statement, so both
  // checks hold at once.
  ScriptCreateThread(3, "Count.dat");
  EXPECT_TRUE(Slot(3).running.IsSet());
  EXPECT_EQ(State().game.threads[3].inUse, 1);
  ASSERT_TRUE(Eventually([] { return IntRead("@c") > 3; }));

  StoreFlag(State().game.threads[3].runGate, 0);
  // The thread finishes the statement it is in, then rests at its gate.
  int32_t paused = IntRead("@c");
  // Two reads 20 ms apart that agree mean the thread is resting at its gate. The 60 ms check after
  // this loop confirms it stays there.
  ASSERT_TRUE(Eventually([&] {
    const int32_t before = paused;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    paused = IntRead("@c");
    return paused == before;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(IntRead("@c"), paused);

  StoreFlag(State().game.threads[3].runGate, 1);
  ASSERT_TRUE(Eventually([&] { return IntRead("@c") > paused; }));

  // Ended while paused: it leaves at its gate check.
  StoreFlag(State().game.threads[3].runGate, 0);
  // ScriptEndThread returns only after the thread has left, so exited can be checked at once with
  // no polling.
  ScriptEndThread(3);
  EXPECT_FALSE(Slot(3).running.IsSet());
  EXPECT_TRUE(Slot(3).exited.IsSet());
  EXPECT_EQ(State().game.threads[3].inUse, 0);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(ThreadTest, AThreadThatEndedItselfStillHoldsItsSlot) {
  // Once.dat ends by itself with %. That sets exited but leaves running and inUse at 1, so the
  // slot stays taken.
  ScriptCreateThread(2, "Once.dat");
  ASSERT_TRUE(Eventually([&] { return Slot(2).exited.IsSet(); }));
  EXPECT_EQ(IntRead("@d"), 1);
  EXPECT_TRUE(Slot(2).running.IsSet());
  EXPECT_EQ(State().game.threads[2].inUse, 1);

  // A second create on a taken slot is refused with a report and runs nothing, so @d stays 1. Only
  // ScriptEndThread frees the slot.
  ScriptCreateThread(2, "Once.dat");
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{
                               "ScriptCreateThread指令:ExecutingFile Once.dat\n2号线程正在运行\n"
                               "请先结束后再重新开始"}));
  EXPECT_EQ(IntRead("@d"), 1);

  ScriptEndThread(2);
  ScriptCreateThread(2, "Once.dat");
  ASSERT_TRUE(Eventually([] { return IntRead("@d") == 2; }));
}

TEST_F(ThreadTest, ThreadsStartedFromScriptsAndTheirQueries) {
  ASSERT_TRUE(CreateRegister("@s", kRegInt));
  ASSERT_TRUE(CreateRegister("@g", kRegInt));
  // Main.dat runs on the test's own thread through env.Run. 82 reads 1 into @s while thread 5 runs
  // Count.dat. The query after 87(5) reads 0 into @g. After 81(5) ends the thread, 82 reads 0 into
  // @d.
  env.AddScript("Main.dat", Lines({"80(5,\"Count.dat\")", "82(5,@s)", "87(5)", "89(5,@g)", "81(5)",
                                   "82(5,@d)", "%"}));
  Interp& it = env.Load(0, "Main.dat");
  env.Run(it);
  EXPECT_EQ(IntRead("@s"), 1);
  EXPECT_EQ(IntRead("@g"), 0);
  EXPECT_EQ(IntRead("@d"), 0);
  EXPECT_TRUE(Slot(5).exited.IsSet());
}

TEST_F(ThreadTest, AFailedLoadStartsNoThread) {
  // A script that cannot be opened leaves the slot free and not running, and yields a single
  // report naming the thread number.
  ScriptCreateThread(4, "Missing.dat");
  EXPECT_FALSE(Slot(4).running.IsSet());
  EXPECT_EQ(State().game.threads[4].inUse, 0);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"ThreadNo 4 : 无法打开剧本文件Missing.dat"}));
}

TEST_F(ThreadTest, EndingANeverCreatedThreadOnlyWaits) {
  // Slot 7 was never created, so ending it is silent. Thread 0 cannot be ended this way; that call
  // only reports.
  ScriptEndThread(7);
  EXPECT_FALSE(Slot(7).running.IsSet());
  EXPECT_TRUE(env.Reports().empty());
  ScriptEndThread(0);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"ScriptEndThread指令不能结束0号线程"}));
}

TEST_F(ThreadTest, AThreadMayEndItself) {
  // Neither @d assignment runs, so after 81(6) the thread stops before the next statement runs.
  // Its mark and inUse are cleared as with an end from outside.
  env.AddScript("Self.dat", Lines({"81(6)", "@d=5", "86(10)", "@d=6"}));
  ScriptCreateThread(6, "Self.dat");
  ASSERT_TRUE(Eventually([&] { return Slot(6).exited.IsSet(); }));
  EXPECT_FALSE(Slot(6).running.IsSet());
  EXPECT_EQ(State().game.threads[6].inUse, 0);
  EXPECT_EQ(IntRead("@d"), 0);  // it ended at the yield point after its own end
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(ThreadTest, StopOtherThreadsKeepsThreadZero) {
  env.Load(0, "Count.dat");
  // Thread 0 is started by LaunchThread on the script loaded into slot 0, not by
  // ScriptCreateThread.
  LaunchThread(0);
  ASSERT_TRUE(Eventually([&] { return Slot(0).running.IsSet(); }));
  ScriptCreateThread(1, "Count.dat");
  ScriptCreateThread(9, "Count.dat");
  // Threads 1 and 9 have left by the time StopOtherThreads returns, while thread 0 keeps running.
  StopOtherThreads();
  EXPECT_TRUE(Slot(1).exited.IsSet());
  EXPECT_TRUE(Slot(9).exited.IsSet());
  EXPECT_TRUE(Slot(0).running.IsSet());
  EXPECT_FALSE(Slot(0).exited.IsSet());
}

TEST_F(ThreadTest, ShutdownEndsALongWait) {
  // 86(100000) is a long wait. WaitThreadsAtExit cuts it short, so @d=1 never runs on either
  // thread.
  env.AddScript("Sleep.dat", Lines({"86(100000)", "@d=1"}));
  env.Load(0, "Sleep.dat");
  LaunchThread(0);
  ScriptCreateThread(8, "Sleep.dat");
  ASSERT_TRUE(Eventually([&] { return Slot(0).running.IsSet(); }));
  WaitThreadsAtExit();
  EXPECT_TRUE(Slot(0).exited.IsSet());
  EXPECT_TRUE(Slot(8).exited.IsSet());
  EXPECT_FALSE(Slot(0).running.IsSet());  // thread 0 clears its own mark
  EXPECT_EQ(IntRead("@d"), 0);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(ThreadTest, ScriptMutexBetweenThreads) {
  // Two threads add to @c under the script mutex @m, 200 times each, with a read-wait-write.
  // Local registers belong to the play-through, not the thread: each uses its own names.
  ASSERT_TRUE(CreateRegister("@m", kRegInt));
  ASSERT_TRUE(CreateRegister("@done", kRegInt));
  // Add1.dat and Add2.dat each declare their own _got, _k and _t with 50(...,0). _k grows only
  // inside the branch where 84 gave _got==1, so each script loops until it has made 200 guarded
  // adds.
  for (const std::string n : {"1", "2"}) {
    const std::string got = "_got" + n, k = "_k" + n, t = "_t" + n;
    env.AddScript(
        "Add" + n + ".dat",
        Lines({"50(\"" + got + "\",0)", "50(\"" + k + "\",0)", "50(\"" + t + "\",0)",
               "123,loop(" + k + ",200,=)", "{", "84(@m," + got + ")", "120,if(" + got + ",1,=)",
               "{", t + "=@c", "86(0)", "@c=" + t + ",1,+", k + "=" + k + ",1,+",
               "85(@m," + got + ")", "};", "};", "@done=@done,1,+"}));
  }
  ScriptCreateThread(1, "Add1.dat");
  ScriptCreateThread(2, "Add2.dat");
  ASSERT_TRUE(Eventually([] { return IntRead("@done") == 2; }));
  // Each add reads @c into _t, yields with 86(0), then writes _t+1 back. If the two read-write
  // pairs overlapped, updates would be lost and @c would end below 400.
  EXPECT_EQ(IntRead("@c"), 400);
  EXPECT_TRUE(env.Reports().empty());
}

// No registers are made here; each test sets up what it needs.
class SystemTest : public ::testing::Test {
 protected:
  void TearDown() override { WaitThreadsAtExit(); }
  ScriptEnv env;
};

TEST_F(SystemTest, ResetKeepsGlobalsAndClearsThePlayThrough) {
  ASSERT_TRUE(CreateRegister("@keep", kRegInt));
  ASSERT_TRUE(CreateRegister("_gone", kRegInt));
  InsertRegister("@keep", 4);
  env.AddScript("Count.dat", Lines({"$Top", "86(1)", "41(\"Top\",\"0\")"}));
  ScriptCreateThread(5, "Count.dat");
  AppendHistoryPosition(3, "A.dat");
  State().game.switches.skipFlg = 1;
  std::strcpy(State().game.stateText, "x");
  ResetGame();
  EXPECT_EQ(IntRead("@keep"), 4);
  // Reports from before are dropped, so only the one about reading the removed local _gone is
  // left. That read returns -1.
  env.ClearReports();
  EXPECT_EQ(IntRead("_gone"), -1);
  EXPECT_EQ(env.Reports(), (std::vector<std::string>{"→_gone←未声明为本地Int变量"}));
  EXPECT_TRUE(State().slots[5].exited.IsSet());
  EXPECT_EQ(State().game.threads[5].inUse, 0);
  EXPECT_EQ(State().game.history.count, 0);
  EXPECT_EQ(State().game.switches.skipFlg, 0);
  EXPECT_EQ(State().game.stateText[0], 0);
}

TEST_F(SystemTest, StartRunsThePrimaryScriptOnThreadZero) {
  // EnableDebugMode1=2718 turns tracing on. StartScriptSystem with empty arguments runs
  // IniScriptPri.dat on thread 0.
  testing::WriteFile(env.path() + "/NIVAR.INI", "[WindowState]\r\nEnableDebugMode1=2718\r\n");
  env.AddScript("IniScriptPri.dat", Lines({"50(\"@ran\",0)", "80(1,\"Second.dat\")",
                                           "42(\"Entry\",\"Lib.dat\")", "@ran=@ran,1,+"}));
  env.AddScript("Second.dat", Lines({"50(\"@second\",0)", "@second=1"}));
  env.AddScript("Lib.dat", Lines({"$Entry", "@ran=10", "43()"}));
  ASSERT_TRUE(StartScriptSystem({}, "", ""));
  // @ran reaches 11: the call 42 into Lib.dat sets it to 10, 43() returns, and the next line adds
  // 1. Second.dat runs meanwhile on thread 1.
  ASSERT_TRUE(Eventually([] { return IntRead("@ran") == 11; }));
  EXPECT_TRUE(Eventually([] { return IntRead("@second") == 1; }));
  EXPECT_TRUE(TraceOn());
  EXPECT_EQ(State().game.switches.mesHistoryFlg, 1);
  EXPECT_EQ(State().game.switches.mouseWaitSleepTime, 1);
  WaitThreadsAtExit();
  const std::string trace = testing::ReadFile(env.path() + "/ThreadNo0.txt");
  // The START and END lines are padded to the same length: 17+81 and 15+83 are both 98 characters
  // before the CRLF.
  EXPECT_NE(trace.find("ThreadNo 00 START" + std::string(81, '-') + "\r\n"), std::string::npos);
  EXPECT_NE(trace.find("ThreadNo 00 END" + std::string(83, '-') + "\r\n"), std::string::npos);
}

TEST_F(SystemTest, StartFailsWithoutThePrimaryScript) {
  EXPECT_FALSE(StartScriptSystem({}, "", ""));
  EXPECT_FALSE(State().slots[0].running.IsSet());
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"ThreadNo 0 : 无法打开剧本文件IniScriptPri.dat"}));
}

TEST_F(SystemTest, StartFailsWithoutTheScriptPack) {
  // With a pack directory and a pack name that do not exist, the start fails, and the last report
  // says the pack could not be read.
  EXPECT_FALSE(StartScriptSystem({}, env.path() + "/", "SCPACK"));
  const auto reports = env.Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), "无法读取剧本封包文件");
}

TEST_F(SystemTest, OnlyTheAccessCodesTurnOnDebugging) {
  env.AddScript("IniScriptPri.dat", Lines({"/ idle"}));
  struct Case {
    const char* value;
    bool trace;
  };
  // The value is compared as a number, so 02718 also turns tracing on. 2717, 2719 and -2718 do
  // not.
  for (const Case& c : {Case{"2717", false}, Case{"2718", true}, Case{"2719", false},
                        Case{"-2718", false}, Case{"02718", true}}) {
    testing::WriteFile(env.path() + "/NIVAR.INI",
                       std::string("[WindowState]\r\nEnableDebugMode1=") + c.value +
                           "\r\nEnableDebugMode2=8152\r\n");
    ASSERT_TRUE(StartScriptSystem({}, "", ""));
    EXPECT_EQ(TraceOn(), c.trace) << c.value;
    EXPECT_TRUE(State().debugMode2.load());
    // Each round stops its threads before the next StartScriptSystem runs in the same directory.
    WaitThreadsAtExit();
  }
}

// Filled by RecordMessage, which is passed as a plain function pointer, so it cannot capture; this
// storage is global.
std::vector<std::pair<uint32_t, intptr_t>> g_messages;

intptr_t RecordMessage(uint32_t message, intptr_t wParam, intptr_t) {
  g_messages.emplace_back(message, wParam);
  return 0;
}

TEST_F(SystemTest, DisplayFitAtStart) {
  env.AddScript("IniScriptPri.dat", Lines({"/ idle"}));
  // The test's own thread is attached as the main-call thread with an empty callback before the
  // start is tried.
  platform::MainCalls().Attach(std::this_thread::get_id(), [] {});
  SetWindowMessageHandler(&RecordMessage);
  struct Case {
    int desktop, window;
    int32_t fullScreenBefore, fullScreenAfter;
    std::vector<std::pair<uint32_t, intptr_t>> messages;
  };
  // An 800 window on an 800 desktop sets fullScreen to 1 and sends 1036 then 1028 with 4. On a
  // 1920 desktop, a fullScreen already at 1 gives 1036 then 1024, and a 0 gives only 1036.
  const Case cases[] = {
      {800, 800, 0, 1, {{1036, 0}, {1028, 4}}},   // the window fills the display
      {1920, 800, 1, 1, {{1036, 0}, {1024, 0}}},  // full screen was chosen: switch to it
      {1920, 800, 0, 0, {{1036, 0}}},
  };
  for (const Case& c : cases) {
    g_messages.clear();
    int32_t fullScreen = c.fullScreenBefore;
    ASSERT_TRUE(StartScriptSystem({c.desktop, c.window, &fullScreen}, "", ""));
    WaitThreadsAtExit();
    EXPECT_EQ(g_messages, c.messages) << c.desktop;
    EXPECT_EQ(fullScreen, c.fullScreenAfter) << c.desktop;
  }
  // The handler is detached and main calls are closed, so later tests record nothing.
  SetWindowMessageHandler(nullptr);
  platform::MainCalls().Close();
}

TEST_F(SystemTest, LayerSettingsAreKeptInsideTheTables) {
  env.AddScript("IniScriptPri.dat", Lines({"/ idle"}));
  testing::WriteFile(env.path() + "/NIVAR.INI",
                     "[WindowState]\r\nMaxLayer=500\r\nMesWaitCursor=1,16,16,4,100,0,0\r\n");
  ASSERT_TRUE(StartScriptSystem({}, "", ""));
  // MaxLayer=500 is held to 100 and maxChildLayer is 5. The cursor list is kept as written, and
  // exactly one report is expected.
  EXPECT_EQ(State().settings.maxLayer, 100);
  EXPECT_EQ(State().settings.maxChildLayer, 5);
  EXPECT_EQ(State().settings.mesWaitCursor, (std::vector<int32_t>{1, 16, 16, 4, 100, 0, 0}));
  EXPECT_EQ(env.Reports().size(), 1u);
}

}  // namespace
}  // namespace nivar::script
