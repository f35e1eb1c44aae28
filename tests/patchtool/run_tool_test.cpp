/*
 * Drives RunTool through a table of argument, answer and failure combinations, checking the exit
 * code, every message box shown, the error text and whether the game's index changed. Each case
 * writes a one-picture game into a temporary folder; the picture's name either matches the pack's
 * title.gr or does not. Revert cases first apply the pack quietly with "-f", so there is something
 * to undo. RecordingUi records each box and error, answering the yes/no question with the case's
 * answer. PrintTo and the name lambda make failures readable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "game_fixture.h"
#include "patchtool/tool.h"
#include "support/temp_dir.h"

namespace nivar::patchtool::testing {
namespace {

using ::testing::ElementsAreArray;

// One shown message box, compared by its flags and its text together.
struct Box {
  unsigned flags;
  std::string text;
  bool operator==(const Box&) const = default;
};

class RecordingUi final : public Ui {
 public:
  explicit RecordingUi(int answer) : answer_(answer) {}
  std::vector<Box> boxes;
  std::string errors;
  int messageBox(const std::string& caption, const std::string& text, unsigned flags) override {
    // Every box, whether question, report or error, must carry the tool's caption.
    EXPECT_EQ(caption, kBoxCaption);
    boxes.push_back({flags, text});
    // Only the yes/no question gets the case's answer; every other box returns 1.
    return flags == kBoxYesNoQuestion ? answer_ : 1;
  }
  void WriteError(const std::string& line) override { errors += line; }

 private:
  int answer_;
};

struct FlowCase {
  const char* what;
  std::vector<std::string> arguments;
  int answer;        // to the question
  bool packLoads;    // else the pack fails to load
  bool gameMatches;  // else no index name matches a picture
  int exitCode;
  std::vector<Box> boxes;
  std::string errors;
  bool changed;  // the game's index
};

// With the pack below (missing.gr, title.gr) and a game that holds title.gr, this works out to 1
// written, 0 already current and 1 absent from the index.
const std::string kDone = "图片汉化完成。\n写入 1 张，已是最新 0 张，索引中没有 1 张。";
const std::string kLoadError = "加载内嵌汉化包失败: pack.bin has zero entries";
const std::string kNoMatch = "没有成功处理任何文件（idx 中找不到对应条目）";

// gtest calls this to print a FlowCase when a parameterized test fails.
void PrintTo(const FlowCase& c, std::ostream* out) {
  *out << c.what << ": arguments";
  if (c.arguments.empty()) *out << " none";
  for (const std::string& argument : c.arguments) *out << " " << argument;
  *out << ", answer " << c.answer << ", exit " << c.exitCode;
}

class ToolFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ToolFlow, AsksReportsAndEndsWithTheRightCode) {
  const FlowCase& c = GetParam();
  nivar::testing::TempDir dir;
  GameFiles game =
      WriteGame(dir.path(), {{c.gameMatches ? "title.gr" : "other.gr", PatternBytes(50, 1)}});
  std::vector<uint8_t> idx = ReadBytes(game.idxPath);
  nivar::testing::ScopedChdir chdir(dir.path());
  RecordingUi ui(c.answer);
  ToolContext context{SystemFileSystem(), ui,
                      [&c](std::vector<PackEntry>* entries) -> ErrorText {
                        if (!c.packLoads) return "pack.bin has zero entries";
                        *entries = {{"missing.gr", {1}}, {"title.gr", {1, 2, 3}}};
                        return {};
                      },
                      archive::DefaultIndexKey()};
  // A case counts as a revert only when "-u" is among its arguments.
  bool revert = std::find(c.arguments.begin(), c.arguments.end(), "-u") != c.arguments.end();
  if (revert) {
    // The preparatory apply uses its own Ui, so its boxes and errors are not counted against the
    // case; it shares the pack loader and key.
    ToolContext applyFirst = context;
    RecordingUi quietUi(0);
    ToolContext quiet{SystemFileSystem(), quietUi, applyFirst.loadPack, applyFirst.key};
    ASSERT_EQ(RunTool({"-f"}, quiet), kExitSuccess);
  }
  // `before` is read after any preparatory apply, so `changed` reflects only the run under test.
  std::vector<uint8_t> before = ReadBytes(game.idxPath);
  EXPECT_EQ(RunTool(c.arguments, context), c.exitCode);
  EXPECT_THAT(ui.boxes, ElementsAreArray(c.boxes));
  EXPECT_EQ(ui.errors, c.errors);
  EXPECT_EQ(ReadBytes(game.idxPath) != before, c.changed);
  // A declined apply must not leave even a backup of the index behind.
  if (c.exitCode == kExitDeclined && !revert) {
    EXPECT_FALSE(std::filesystem::exists(game.idxPath + ".bak"));
  }
}

// Answers 7 and 0 both decline; only kAnswerYes goes ahead. Runs with "-f", "--force" or "/s" show
// no boxes, while loud runs also show their error in a box. When the pack fails to load, no
// question is shown at all, while a failed match still comes after the question.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFlow,
    ::testing::Values(FlowCase{"QuietApply", {"-f"}, 0, true, true, kExitSuccess, {}, "", true},
                      FlowCase{"ConfirmedApply",
                               {},
                               kAnswerYes,
                               true,
                               true,
                               kExitSuccess,
                               {{36, "确认执行图片汉化吗？"}, {64, kDone}},
                               "",
                               true},
                      FlowCase{"DeclinedApply",
                               {},
                               7,
                               true,
                               true,
                               kExitDeclined,
                               {{36, "确认执行图片汉化吗？"}},
                               "",
                               false},
                      FlowCase{"UnansweredApply",
                               {},
                               0,
                               true,
                               true,
                               kExitDeclined,
                               {{36, "确认执行图片汉化吗？"}},
                               "",
                               false},
                      FlowCase{"ConfirmedRevert",
                               {"-u"},
                               kAnswerYes,
                               true,
                               true,
                               kExitSuccess,
                               {{36, "确认执行图片卸载吗？"}, {64, "图片卸载完成。"}},
                               "",
                               true},
                      FlowCase{"DeclinedRevert",
                               {"-u"},
                               7,
                               true,
                               true,
                               kExitDeclined,
                               {{36, "确认执行图片卸载吗？"}},
                               "",
                               false},
                      FlowCase{"PackFailsQuietly",
                               {"/s"},
                               0,
                               false,
                               true,
                               kExitFailure,
                               {},
                               "错误: " + kLoadError + "\n",
                               false},
                      FlowCase{"PackFailsAloud",
                               {},
                               kAnswerYes,
                               false,
                               true,
                               kExitFailure,
                               {{16, "错误: " + kLoadError}},
                               "错误: " + kLoadError + "\n",
                               false},
                      FlowCase{"ApplyFailsAloud",
                               {},
                               kAnswerYes,
                               true,
                               false,
                               kExitFailure,
                               {{36, "确认执行图片汉化吗？"}, {16, "错误: " + kNoMatch}},
                               "错误: " + kNoMatch + "\n",
                               false},
                      FlowCase{"ApplyFailsQuietly",
                               {"--force"},
                               0,
                               true,
                               false,
                               kExitFailure,
                               {},
                               "错误: " + kNoMatch + "\n",
                               false}),
    [](const ::testing::TestParamInfo<FlowCase>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace nivar::patchtool::testing
