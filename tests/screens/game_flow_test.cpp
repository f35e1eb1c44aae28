// The questions and restarts that take the game elsewhere: the confirmation box, the quit menu,
// back to the title and the end of a scene replay.
#include <gtest/gtest.h>

#include <cstring>

#include "core/shared_value.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/window_messages.h"
#include "script_text.h"

namespace nivar::testing {
namespace {

// This is the window message the handler below answers; every other message gets 0.
constexpr uint32_t kMsgQuitMenu = 1037;

class GameFlowTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // Every script a restart may jump to gets the same body, so thread 0's position names a label
    // whichever file it lands in.
    for (const char* file : {"00Init.dat", "00Title.dat", "00TitleSC.dat", "sc_00a.dat"})
      env_->AddScript(file, Body());
    script::SetWindowMessageHandler(&Window);
  }

  // The main window's part of the quit menu: its dialog, then back to title's question.
  static intptr_t Window(uint32_t message, intptr_t answerOut, intptr_t) {
    if (message != kMsgQuitMenu) return 0;
    // The answer goes back through answerOut as an int32: the title question's result when the
    // title button was chosen, otherwise 0.
    const int button = screens::ShowQuitMenu();
    *reinterpret_cast<int32_t*>(answerOut) =
        button == screens::kQuitMenuTitle ? screens::ConfirmReturnToTitle() : 0;
    return 0;
  }

  static std::string Body() {
    // Each label follows a "0" line, so no two labels start at the same offset.
    return Lines({"0", "$INIT", "0", "$SceneStart", "0", "$PLEND", "0"});
  }

  // Thread 0's script file, with the label its position follows.
  static std::string ThreadZeroAt() {
    const script::ThreadRecord& rec = script::State().game.threads[0];
    // The file name may fill its buffer without a terminating byte, so strnlen bounds the copy.
    std::string at(rec.fileName, strnlen(rec.fileName, sizeof rec.fileName));
    for (const char* label : {"INIT", "SceneStart", "PLEND"}) {
      const std::string line = std::string("$") + label + "\r\n";
      // A pc just past a label's line gives "file:label"; any other position gives the file name
      // alone.
      if (static_cast<size_t>(rec.pc) == Body().find(line) + line.size()) return at + ":" + label;
    }
    return at;
  }
};

struct ConfirmCase {
  platform::BoxAnswer answer;
  int32_t result;
};

class ConfirmAnswers : public GameFlowTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmAnswers, OnlyOkConfirms) {
  boxes_.QueueAnswer(GetParam().answer);
  // The box returns the answer that was queued; kOk gives 1 and kCancel gives 0.
  EXPECT_EQ(screens::ConfirmBox("\xC8\xB7\xB6\xA8"), GetParam().result);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  const platform::BoxRequest box = boxes_.Shown()[0];
  EXPECT_EQ(box.caption, "确认");
  EXPECT_EQ(box.text, "确定");
  EXPECT_EQ(box.buttons, platform::BoxButtons::kOkCancel);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmAnswers,
                         ::testing::Values(ConfirmCase{platform::BoxAnswer::kOk, 1},
                                           ConfirmCase{platform::BoxAnswer::kCancel, 0}));

TEST_F(GameFlowTest, ReturnToTitleRestartsThreadZeroAtInit) {
  // With no answer queued the question is accepted, and thread 0 restarts in 00Init.dat at INIT.
  EXPECT_EQ(screens::ReturnToTitle(), 1);
  EXPECT_EQ(ThreadZeroAt(), "00Init.dat:INIT");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "确定回到标题么？");
}

TEST_F(GameFlowTest, ReturnToTitleDuringASceneReplayGoesToTheSceneList) {
  // With SceneFlg set, the same call asks whether to end the replay and goes to SceneStart in
  // 00Title.dat instead.
  StoreShared(SceneFlg(), int32_t{1});
  EXPECT_EQ(screens::ReturnToTitle(), 1);
  EXPECT_EQ(ThreadZeroAt(), "00Title.dat:SceneStart");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "要结束回想模式吗？");
}

TEST_F(GameFlowTest, CancelledReturnToTitleChangesNothing) {
  const std::string before = ThreadZeroAt();
  boxes_.QueueAnswer(platform::BoxAnswer::kCancel);
  // A cancelled question returns 0 and leaves thread 0 where it was.
  EXPECT_EQ(screens::ReturnToTitle(), 0);
  EXPECT_EQ(ThreadZeroAt(), before);
}

struct QuitMenuCase {
  const char* name;
  // choice is the menu button's index; confirm is the answer queued for the title question that
  // may follow; restarted says whether thread 0 should then be at INIT in 00Init.dat.
  int choice;  // -1: the dialog closed
  platform::BoxAnswer confirm;
  int32_t result;
  bool restarted;
};
void PrintTo(const QuitMenuCase& c, std::ostream* os) {
  *os << c.name;
}

class QuitMenuChoices : public GameFlowTest, public ::testing::WithParamInterface<QuitMenuCase> {};

TEST_P(QuitMenuChoices, OnlyAConfirmedTitleRestarts) {
  const QuitMenuCase& c = GetParam();
  const std::string before = ThreadZeroAt();
  boxes_.QueueChoice(c.choice);
  boxes_.QueueAnswer(c.confirm);
  // Only the title button followed by OK restarts thread 0 and returns 1; a cancelled title, back
  // to the menu, or a closed dialog all return 0.
  EXPECT_EQ(screens::QuitMenu(), c.result);
  EXPECT_EQ(ThreadZeroAt(), c.restarted ? "00Init.dat:INIT" : before);
  ASSERT_EQ(boxes_.ShownChoices().size(), 1u);
  EXPECT_EQ(boxes_.ShownChoices()[0].caption, "QUITメニュー");
  EXPECT_EQ(boxes_.ShownChoices()[0].labels,
            (std::vector<std::string>{"タイトルへ戻る", "ゲームを終了する", "メニュー画面へ戻る"}));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, QuitMenuChoices,
    ::testing::Values(QuitMenuCase{"title", 0, platform::BoxAnswer::kOk, 1, true},
                      QuitMenuCase{"title_cancelled", 0, platform::BoxAnswer::kCancel, 0, false},
                      QuitMenuCase{"back_to_the_menu", 2, platform::BoxAnswer::kOk, 0, false},
                      QuitMenuCase{"closed", -1, platform::BoxAnswer::kOk, 0, false}),
    [](const ::testing::TestParamInfo<QuitMenuCase>& p) { return std::string(p.param.name); });

TEST_F(GameFlowTest, EndRecollectionContinuesByMode) {
  // Mode 2 continues the replayed scene's file at PLEND, and mode 0 goes to SceneStart in
  // 00TitleSC.dat.
  screens::EndRecollection(2);
  EXPECT_EQ(ThreadZeroAt(), "sc_00a.dat:PLEND");
  screens::EndRecollection(0);
  EXPECT_EQ(ThreadZeroAt(), "00TitleSC.dat:SceneStart");
}

}  // namespace
}  // namespace nivar::testing
