// The engine as a process: start-up failures, their messages and exit codes, a normal quit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/game_builder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivar {
namespace {

using testing::FileExists;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs the built nivar program as a child process. The game folder is the first argument and
// --headless is added, so no display is needed.
class EngineProcess : public ::testing::Test {
 protected:
  // Each test has its own instance guard, install record and save folder.
  ProcessResult Run(std::vector<std::string> args, const std::string& dir = "") {
    // The given folder, or game_ by default, is the one positional argument.
    args.insert(args.begin(), dir.empty() ? game_.path() : dir);
    args.push_back("--headless");
    ProcessOptions options;
    // runtime_ is where the instance's .lock file shows up, config_ holds nivar/install.ini, and
    // documents_ receives the save folders.
    options.env = {{"XDG_RUNTIME_DIR", runtime_.path()},
                   {"XDG_CONFIG_HOME", config_.path()},
                   {"XDG_DOCUMENTS_DIR", documents_.path()}};
    return testing::RunProcess(testing::BuiltProgram("nivar"), args, options);
  }
  std::string ErrorLog(const std::string& dir = "") {
    // Reads the error log of the given folder, falling back to the game folder.
    return ReadFile((dir.empty() ? game_.path() : dir) + "/ErrorLog.txt");
  }

  TempDir game_, runtime_, config_, documents_;
};

TEST_F(EngineProcess, NormalQuitEndsWithExitCodeOne) {
  testing::WriteGame(game_.path(), {"[SystemState]\r\nErrorLog=1\r\n"});
  // --quit-after ends the run after 300 ms, which counts as a normal quit with exit code 1.
  // --dump-frames writes numbered PNGs starting at frame000000.png.
  ProcessResult r = Run({"--quit-after", "300", "--dump-frames", game_ / "frames"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(FileExists(game_ / "ErrorLog.txt")) << ErrorLog();
  EXPECT_TRUE(FileExists(game_ / "frames/frame000000.png"));
}

TEST_F(EngineProcess, AFreshInstallWritesTheGlobalSaveUnderTheDocumentsFolder) {
  // BrandName and TitleName become the two folder levels under the documents folder, holding
  // Save/GlobalSave.sav and CoverData.
  testing::WriteGame(game_.path(), {"[SystemState]\r\nErrorLog=1\r\nBrandName=Maker\r\n"
                                    "TitleName=Game\r\n"});
  ProcessResult r = Run({"--quit-after", "300"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(FileExists(game_ / "ErrorLog.txt")) << ErrorLog();
  EXPECT_TRUE(FileExists(documents_ / "Maker/Game/Save/GlobalSave.sav"));
  EXPECT_TRUE(FileExists(documents_ / "Maker/Game/CoverData"));
}

TEST_F(EngineProcess, ClosingTheWindowAsksAndThenShutsDown) {
  testing::WriteGame(game_.path(), {"[SystemState]\nErrorLog=1\n"});
  // Input script lines give a time in milliseconds and an event; here the window is closed 200 ms
  // in.
  WriteFile(game_ / "input.txt", "200 close\n");
  // Without a display the question goes to the output and is answered with OK.
  ProcessResult r = Run({"--input", game_ / "input.txt"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  // The confirmation question is printed with its caption in brackets before it.
  EXPECT_NE(r.output.find("[确认] 真的确定要退出这个游戏么？"), std::string::npos) << r.output;
}

// A scripted close that is cancelled leaves the game running until the next close.
TEST_F(EngineProcess, ACancelledCloseKeepsTheGameRunning) {
  testing::WriteGame(game_.path(), {"[SystemState]\nErrorLog=1\n"});
  // The close at 200 ms is cancelled, and the one at 1200 ms is accepted.
  WriteFile(game_ / "input.txt", "200 close cancel\n1200 close\n");
  ProcessResult r = Run({"--input", game_ / "input.txt"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const std::string question = "[确认] 真的确定要退出这个游戏么？";
  const size_t first = r.output.find(question);
  ASSERT_NE(first, std::string::npos) << r.output;
  // The question must appear again after its first place, which shows the second close was asked
  // too; the message is the failure note.
  EXPECT_NE(r.output.find(question, first + 1), std::string::npos) << "asked only once";
}

TEST_F(EngineProcess, CommandLinePathsAreTakenFromTheStartFolder) {
  testing::WriteGame(game_.path(), {"[SystemState]\nErrorLog=1\n"});
  TempDir start;
  WriteFile(start / "input.txt", "300 close\n");
  ProcessOptions options;
  options.workDir = start.path();
  options.env = {{"XDG_RUNTIME_DIR", runtime_.path()},
                 {"XDG_CONFIG_HOME", config_.path()},
                 {"XDG_DOCUMENTS_DIR", documents_.path()}};
  // Paths given relative on the command line resolve against workDir, not the game folder, so the
  // frames go under start.
  ProcessResult r = testing::RunProcess(
      testing::BuiltProgram("nivar"),
      {game_.path(), "--headless", "--input", "input.txt", "--dump-frames", "frames"}, options);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(FileExists(start / "frames/frame000000.png"));
  EXPECT_FALSE(FileExists(game_ / "frames"));
}

// Each case runs in a fresh folder that holds only a NIVAR.INI and an input.txt with an unknown
// event 'dance'. Only the last case passes --input. --quit-after bounds the run in case the start
// does not fail. The not-installed case exits with 1; the others exit with 0.
TEST_F(EngineProcess, FailedStartsReportAndExitWithTheirCodes) {
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> args;
    int exitCode;
    std::string logged;
  } cases[] = {
      {"not installed",
       "[SystemState]\nErrorLog=1\nEnableRegister=1\n",
       {},
       1,
       "\t游戏尚未安装\r\n"},
      {"screen too small",
       "[WindowState]\nScreenXsize=8\n[SystemState]\nErrorLog=1\n",
       {},
       0,
       "\tNIVAR.INI 的画面尺寸或平面数量无效\r\n"},
      {"desktop too small",
       "[WindowState]\nScreenXsize=4000\n[SystemState]\nErrorLog=1\n",
       {},
       0,
       "\t请将图像分辨率设为 4000 x 480 以上\r\n"},
      {"bad input script",
       "[SystemState]\nErrorLog=1\n",
       {"--input", "input.txt"},
       0,
       " line 1: unknown event 'dance'\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "NIVAR.INI", c.ini);
    WriteFile(dir / "input.txt", "10 dance\n");
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      // The placeholder becomes the absolute path inside this case's folder.
      if (a == "input.txt") a = dir / "input.txt";
    }
    args.push_back("--quit-after");
    args.push_back("5000");
    ProcessResult r = Run(args, dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.output;
    std::string log = ErrorLog(dir.path());
    EXPECT_TRUE(log.starts_with("ErrorLog ")) << c.name << ": " << log;
    EXPECT_TRUE(log.ends_with(c.logged)) << c.name << ": " << log;
  }
}

// A complete game is written and then broken one way per case. Each failure must log its own
// message and end the program with exit code 0.
TEST_F(EngineProcess, SubsystemsThatCannotStartEndTheProgram) {
  struct Case {
    const char* name;
    const char* remove;  // the file whose absence fails the start
    std::string logged;
  } cases[] = {
      {"no sound pack", "WAVE/WAVEPACK.idx", "\t无法读取Wave封包文件\r\n"},
      {"no picture pack", "CG/CGPACK.pak", "\t无法读取ＣＧ封包文件\r\n"},
      {"no primary script", "", "\tプライマリスクリプトファイルが読み込めませんでした\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::GameSpec recipe{"[SystemState]\nErrorLog=1\n"};
    // An empty remove marks the script case: instead of deleting a file, the only script written
    // is Other.dat, so the primary script cannot be loaded.
    if (*c.remove == '\0') recipe.scripts = {{"Other.dat", "$A\n86(10)\n"}};
    testing::WriteGame(dir.path(), recipe);
    if (*c.remove != '\0') std::filesystem::remove(dir / c.remove);
    ProcessResult r = Run({"--quit-after", "5000"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
    std::string log = ErrorLog(dir.path());
    EXPECT_TRUE(log.ends_with(c.logged)) << c.name << ": " << log;
  }
}

TEST_F(EngineProcess, InstallFolderRecordMovesTheGameThere) {
  TempDir root;
  // The install folder's own name is UTF-8 that GBK cannot spell; only game names are GBK.
  const std::string install = root / "游戏 ゲーム";
  // Keys read after the base folder is fixed come from the install folder's file.
  WriteFile(game_ / "NIVAR.INI",
            "[SystemState]\nEnableRegister=1\nGameDataKey=Soft\\Demo\nErrorLog=1\n");
  WriteFile(install + "/NIVAR.INI", "[WindowState]\nScreenXsize=9\n[SystemState]\nErrorLog=1\n");
  // The record's section name differs in case from GameDataKey and still matches. InstFolder
  // points the game at the install folder, whose ScreenXsize of 9 makes the start fail.
  WriteFile(config_ / "nivar/install.ini", "[soft\\demo]\nInstFolder=" + install + "\n");
  ProcessResult r = Run({"--quit-after", "5000"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(FileExists(game_ / "ErrorLog.txt"));
  // The size error is logged in the install folder, which shows that its NIVAR.INI replaced the
  // game folder's once the base folder was fixed.
  EXPECT_NE(ReadFile(install + "/ErrorLog.txt").find("画面尺寸"), std::string::npos);
}

TEST_F(EngineProcess, SecondInstanceEndsSilentlyWithZero) {
  testing::WriteGame(game_.path(),
                     {"[WindowState]\nWindowTitle=First\n[SystemState]\nErrorLog=1\n"});
  TempDir second;
  WriteFile(second / "NIVAR.INI", "[WindowState]\nWindowTitle=Second\n[SystemState]\nErrorLog=1\n");
  ProcessResult first;
  // The first instance runs for 3000 ms on a thread while the test waits for its lock.
  std::thread runner([&] { first = Run({"--quit-after", "3000"}); });
  // Wait until the first instance holds its guard.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool held = false;
  while (!held && std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : std::filesystem::directory_iterator(runtime_.path())) {
      // Any entry with a .lock extension in the runtime folder counts as the guard being held.
      held = held || e.path().extension() == ".lock";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(held);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The second instance starts from another folder but shares the runtime folder. It must end with
  // code 0, print nothing and log nothing, while the first still quits normally with 1.
  ProcessResult r = Run({"--quit-after", "5000"}, second.path());
  runner.join();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_FALSE(FileExists(second / "ErrorLog.txt"));
  EXPECT_EQ(first.exitCode, 1) << first.output;
}

TEST_F(EngineProcess, CommandLineHelpAndErrors) {
  // Help exits with 0 and lists the options. An unknown option exits with 2 and names the option.
  ProcessResult help = testing::RunProcess(testing::BuiltProgram("nivar"), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--dump-frames DIR"), std::string::npos);
  ProcessResult bad = testing::RunProcess(testing::BuiltProgram("nivar"), {"--speed", "9"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("unknown option --speed"), std::string::npos);
}

}  // namespace
}  // namespace nivar
