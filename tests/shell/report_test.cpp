/*
 * Tests ReportError and AppendThreadLog in a temporary working folder, with a fake clock fixed to
 * one local time and a recorder standing in for message boxes. ReportError rereads SystemState's
 * ErrorLog key on each call. A value of 1 appends one timestamped CRLF line to ErrorLog.txt and
 * shows no box. Any other value, or no key, shows an OK box captioned in Chinese and writes no
 * file. AppendThreadLog writes the same timestamped text to ThreadNo<n>.txt and to ThreadALL.txt,
 * whole per call even when threads race.
 */
#include "core/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace nivar {
namespace {

using testing::ReadFile;
using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteFile;

class ReportTest : public ::testing::Test {
 protected:
  // Both hooks point at fixture members, so TearDown must reset them to null before clock_ and
  // boxes_ are destroyed with the fixture.
  void SetUp() override {
    clock_.SetLocalTime({2024, 1, 2, 3, 4, 5, 6});
    platform::SetClock(&clock_);
    platform::SetMessageBoxes(&boxes_);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    platform::SetMessageBoxes(nullptr);
  }
  TempDir dir_;
  ScopedChdir cd_{dir_.path()};
  platform::ManualClock clock_;
  platform::RecordedMessageBoxes boxes_;
};

TEST_F(ReportTest, LogModeWritesOneCrLfLineAndNoBox) {
  WriteFile(dir_ / "NIVAR.INI", "[SystemState]\nErrorLog=1\n");
  ReportError("游戏尚未安装");
  // The line is "ErrorLog ", the local time to milliseconds, a tab, the message as given, and
  // CRLF.
  EXPECT_EQ(ReadFile(dir_ / "ErrorLog.txt"), "ErrorLog 2024/01/02 03:04:05.006\t游戏尚未安装\r\n");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ReportTest, OtherValuesShowABox) {
  // The empty profile has no ErrorLog key at all, which counts like any value other than 1.
  for (const char* ini : {"", "[SystemState]\nErrorLog=2\n", "[SystemState]\nErrorLog=0\n"}) {
    WriteFile(dir_ / "NIVAR.INI", ini);
    ReportError("message");
  }
  std::vector<platform::BoxRequest> shown = boxes_.Shown();
  ASSERT_EQ(shown.size(), 3u);
  for (const platform::BoxRequest& box : shown) {
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.text, "message");
    EXPECT_EQ(box.buttons, platform::BoxButtons::kOk);
  }
  EXPECT_FALSE(testing::FileExists(dir_ / "ErrorLog.txt"));
}

TEST_F(ReportTest, ThreadLinesGoToBothFilesWithTheirOwnLineEnds) {
  AppendThreadLog(3, "first\n\n");
  AppendThreadLog(3, "no end");
  // The timestamp starts each call, not each line. Each '\n' becomes "\r\n", so "first\n\n" yields
  // a blank line, and text with no line end gets none added.
  const std::string expected =
      "2024/01/02 03:04:05.006\tfirst\r\n\r\n2024/01/02 03:04:05.006\tno end";
  EXPECT_EQ(ReadFile(dir_ / "ThreadNo3.txt"), expected);
  EXPECT_EQ(ReadFile(dir_ / "ThreadALL.txt"), expected);
}

TEST_F(ReportTest, ConcurrentAppendsNeverInterleave) {
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Every thread writes its own letter at its own length, from 100 to 359 characters, so a
      // line mixed from two writes cannot match the pattern below.
      std::string payload(100 + t * 37, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) AppendThreadLog(t, payload + "\n");
    });
  }
  for (std::thread& t : threads) t.join();
  std::istringstream all(ReadFile(dir_ / "ThreadALL.txt"));
  // getline splits at '\n' and leaves the '\r', so each line must be the timestamp, a tab, a
  // single run of one letter, and '\r'.
  std::regex line(R"(2024/01/02 03:04:05\.006\t([a-h])\1*\r)");
  std::string text;
  int count = 0;
  while (std::getline(all, text)) {
    ASSERT_TRUE(std::regex_match(text, line)) << text.substr(0, 60);
    ++count;
  }
  // 8 threads times 200 lines gives 1600 lines; a lost or merged line would change the count.
  EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(ReportTest, LogThatCannotBeOpenedLosesTheLineSilently) {
  WriteFile(dir_ / "NIVAR.INI", "[SystemState]\nErrorLog=1\n");
  // A folder in the log's place makes the open fail. ReportError then drops the message without
  // falling back to a box.
  ASSERT_EQ(::mkdir((dir_ / "ErrorLog.txt").c_str(), 0700), 0);  // cannot be opened as a file
  ReportError("lost");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ReportTest, LongTextsAreWrittenWhole) {
  std::string text(20000, 'x');
  AppendThreadLog(0, text);
  // The 24 extra bytes are the 23-character timestamp and its tab; no line end is added because
  // the text has none.
  EXPECT_EQ(ReadFile(dir_ / "ThreadNo0.txt").size(), 24 + text.size());
}

}  // namespace
}  // namespace nivar
