/*
 * Tests the progress line the patch tool prints while writing or restoring pictures. ProgressText
 * pads the count to the width of the total. ProgressLine draws only on a terminal, only after the
 * delay, and ends with a single newline. RunTool's progress output is checked through a fake Ui
 * and a clock the test controls, during apply, revert and an apply that fails partway. LineRun and
 * SlowClock stand in for real time, so every reading is set by the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "patchtool/pack_writer.h"
#include "patchtool/tool.h"
#include "support/temp_dir.h"

namespace nivar::patchtool::testing {
namespace {

TEST(ProgressText, PadsTheCountToTheWidthOfTheTotal) {
  struct Case {
    int done;
    int total;
    const char* text;
  };
  // Worked example: 85 has two digits, so 0 is padded to " 0"; 1000 has four, so 7 gets three
  // leading spaces; with 3 / 3 there is no padding.
  const Case cases[] = {
      {0, 85, "\r正在写入图片  0 / 85"},       {9, 85, "\r正在写入图片  9 / 85"},
      {85, 85, "\r正在写入图片 85 / 85"},      {3, 3, "\r正在写入图片 3 / 3"},
      {7, 1000, "\r正在写入图片    7 / 1000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText("正在写入图片", c.done, c.total), c.text) << c.done << "/" << c.total;
  }
}

// ProgressLine reads `now` through the first lambda and hands each drawn string to the second;
// both lambdas capture `this`, so a LineRun must outlive every line it makes.
struct LineRun {
  uint64_t now = 0;
  std::vector<std::string> written;
  ProgressLine Make(bool terminal) {
    return ProgressLine(
        terminal, [this] { return now; },
        [this](const std::string& text) { written.push_back(text); }, "正在写入图片");
  }
};

TEST(ProgressLine, ShowsOnlyOnATerminalAfterASecondAndEndsTheLine) {
  LineRun run;
  run.now = 5000;
  ProgressLine line = run.Make(true);
  line.Update(0, 4);
  // Starting from 5000, one millisecond short of kProgressDelayMs is still inside the delay, so
  // the 1 / 4 update draws nothing.
  run.now += kProgressDelayMs - 1;
  line.Update(1, 4);
  EXPECT_TRUE(run.written.empty()) << "nothing within the first second";
  run.now += 1;
  // At exactly the delay 2 / 4 is drawn; the repeated 2 / 4 adds no entry, as the expected list
  // shows.
  line.Update(2, 4);
  line.Update(2, 4);
  run.now += 3000;
  line.Update(4, 4);
  // Calling Finish twice still yields only one "\n".
  line.Finish();
  line.Finish();
  EXPECT_EQ(run.written,
            (std::vector<std::string>{"\r正在写入图片 2 / 4", "\r正在写入图片 4 / 4", "\n"}));
}

TEST(ProgressLine, StaysSilentWhenNotATerminalOrWhenTheRunIsShort) {
  LineRun notTerminal;
  ProgressLine hidden = notTerminal.Make(false);
  // The clock is far past any delay, yet a non-terminal line still writes nothing, not even the
  // newline.
  notTerminal.now = 60000;
  hidden.Update(1, 2);
  hidden.Finish();
  EXPECT_TRUE(notTerminal.written.empty());

  LineRun quick;
  ProgressLine shortRun = quick.Make(true);
  // At 999 ms after the line was made, the run is still short of the delay, so neither the final
  // count nor Finish writes anything.
  quick.now = 999;
  shortRun.Update(2, 2);
  shortRun.Finish();
  EXPECT_TRUE(quick.written.empty());
}

// Answers every box with 1 and gathers error text; ErrorsOnTerminal is what lets RunTool draw
// progress at all.
class TerminalUi final : public Ui {
 public:
  explicit TerminalUi(bool terminal) : terminal_(terminal) {}
  std::string errors;
  int messageBox(const std::string&, const std::string&, unsigned) override { return 1; }
  void WriteError(const std::string& line) override { errors += line; }
  bool ErrorsOnTerminal() override { return terminal_; }

 private:
  bool terminal_;
};

// A slow clock: every reading is 600 ms after the last, so a run takes seconds.
struct SlowClock {
  uint64_t now = 0;
  // Each call adds 600 ms before returning, so every clock reading during a run moves time
  // forward.
  uint64_t operator()() { return now += 600; }
};

TEST(ToolProgress, ApplyAndRevertDrawTheirLinesAndEndThemBeforeAnError) {
  nivar::testing::TempDir dir;
  GameFiles game = WriteGame(dir.path(), {{"a.gr", PatternBytes(60, 1)},
                                          {"b.gr", PatternBytes(70, 2)},
                                          {"c.gr", PatternBytes(80, 3)}});
  std::vector<uint8_t> idx = ReadBytes(game.idxPath);
  uint64_t pakSize = FileSize(game.pakPath);
  nivar::testing::ScopedChdir chdir(dir.path());
  SlowClock clock;
  TerminalUi terminal(true);
  // Of the three pack pictures, x.gr is not in the game, so the total is 2 and the line reads 1 /
  // 2, then 2 / 2.
  ToolContext context{
      SystemFileSystem(), terminal,
      [](std::vector<PackEntry>* entries) -> ErrorText {
        *entries = {{"a.gr", PatternBytes(10, 4)}, {"b.gr", PatternBytes(20, 5)}, {"x.gr", {1}}};
        return {};
      },
      archive::DefaultIndexKey(), std::ref(clock)};
  ASSERT_EQ(RunTool({"-f"}, context), kExitSuccess) << terminal.errors;
  EXPECT_EQ(terminal.errors, "\r正在写入图片 1 / 2\r正在写入图片 2 / 2\n");

  terminal.errors.clear();
  ASSERT_EQ(RunTool({"-f", "-u"}, context), kExitSuccess) << terminal.errors;
  EXPECT_EQ(terminal.errors, "\r正在还原图片 2 / 2\n");

  // The second picture's stream is damaged: the line ends before the error, and the game is as
  // it was.
  std::vector<uint8_t> broken = Deflate(PatternBytes(20, 5), 9);
  // Flipping the last byte of b.gr's deflated stream breaks its checksum, so loading fails after
  // a.gr was already counted.
  broken.back() ^= 0xFF;
  std::vector<uint8_t> blob = PackHeader(2);
  AppendPackEntry(&blob, "a.gr", 10, Deflate(PatternBytes(10, 4), 9));
  AppendPackEntry(&blob, "b.gr", 20, broken);
  context.loadPack = [&blob](std::vector<PackEntry>* entries) {
    return ListPackFrom(blob, entries);
  };
  terminal.errors.clear();
  EXPECT_EQ(RunTool({"-f"}, context), kExitFailure);
  // The "\n" ends the half-drawn progress line before the error message starts.
  EXPECT_EQ(terminal.errors,
            "\r正在写入图片 1 / 2\n错误: 加载内嵌汉化包失败: zlib read b.gr: invalid checksum\n");
  // After the failure both game files are byte for byte and size for size as before the run.
  EXPECT_EQ(ReadBytes(game.idxPath), idx);
  EXPECT_EQ(FileSize(game.pakPath), pakSize);

  // With errors going to a non-terminal, apply still changes the index but prints no progress at
  // all.
  TerminalUi piped(false);
  context.loadPack = [](std::vector<PackEntry>* entries) -> ErrorText {
    *entries = {{"a.gr", PatternBytes(10, 4)}};
    return {};
  };
  ToolContext pipedContext{SystemFileSystem(), piped, context.loadPack, archive::DefaultIndexKey(),
                           std::ref(clock)};
  ASSERT_EQ(RunTool({"-f"}, pipedContext), kExitSuccess) << piped.errors;
  EXPECT_EQ(piped.errors, "");
  EXPECT_NE(ReadBytes(game.idxPath), idx);
}

}  // namespace
}  // namespace nivar::patchtool::testing
