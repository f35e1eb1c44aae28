// The questions and restarts that take the game elsewhere: the confirmation box, the quit menu,
// back to the title and the end of a scene replay. Thread 0 continues at the new script's label
// once its caller hands back 254.
#include "screens/game_flow.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "movie/movie.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/main_calls.h"
#include "platform/message_box.h"
#include "screens/screens.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/script_system.h"
#include "script/threads.h"
#include "script/window_messages.h"

namespace nivar::screens {
namespace {

// "要结束回想模式吗？" and "确定回到标题么？" in GBK.
constexpr std::string_view kEndReplayQuestion =
    "\xD2\xAA\xBD\xE1\xCA\xF8\xBB\xD8\xCF\xEB\xC4\xA3\xCA\xBD\xC2\xF0\xA3\xBF";
constexpr std::string_view kTitleQuestion =
    "\xC8\xB7\xB6\xA8\xBB\xD8\xB5\xBD\xB1\xEA\xCC\xE2\xC3\xB4\xA3\xBF";

constexpr uint32_t kMsgQuitMenu = 1037;
constexpr uint32_t kThreadEndMs = 10000;
constexpr int kFirstReplayThread = 2;

bool InSceneReplay() {
  return LoadShared(SceneFlg()) != 0;
}

void ContinueThreadZero(std::string_view file, std::string_view label) {
  script::JumpToLabel(script::InterpFor(0), label, file);
}

}  // namespace

int32_t ConfirmBox(std::string_view gbkText) {
  const std::string text = platform::GbkToUtf8(gbkText);
  const intptr_t ok = platform::MainCalls().Call([&text] {
    const platform::BoxAnswer answer = platform::ShowMessageBox(
        "确认", text, platform::BoxButtons::kOkCancel, platform::BoxIcon::kQuestion);
    return intptr_t{answer == platform::BoxAnswer::kOk ? 1 : 0};
  });
  return ok == 1 ? 1 : 0;
}

int32_t QuitMenu() {
  int32_t answer = 0;
  script::SendWindowMessage(kMsgQuitMenu, reinterpret_cast<intptr_t>(&answer), 0);
  if (answer == 0) return 0;
  // The window only asked; the restart belongs to the script thread that waits here.
  RestartAtTitle();
  return 1;
}

int ShowQuitMenu() {
  switch (platform::ShowChoiceBox("QUITメニュー", "",
                                  {"タイトルへ戻る", "ゲームを終了する", "メニュー画面へ戻る"})) {
    case 0:
      return kQuitMenuTitle;
    case 1:
      return kQuitMenuExit;
    default:
      return 0;
  }
}

int32_t ConfirmReturnToTitle() {
  return ConfirmBox(InSceneReplay() ? kEndReplayQuestion : kTitleQuestion);
}

void RestartAtTitle() {
  const bool replay = InSceneReplay();
  script::ResetGame();
  if (replay) {
    ContinueThreadZero("00Title.dat", "SceneStart");
  } else {
    ContinueThreadZero("00Init.dat", "INIT");
  }
}

int32_t ReturnToTitle() {
  if (ConfirmReturnToTitle() == 0) return 0;
  RestartAtTitle();
  return 1;
}

bool BackToTitleFromBar() {
  if (InSceneReplay()) {
    if (ConfirmBox(kEndReplayQuestion) == 0) return false;
    movie::MoviePauseAll();
    EndRecollection(0);
    return true;
  }
  if (ConfirmBox(kTitleQuestion) == 0) return false;
  movie::MoviePauseAll();
  RestartAtTitle();
  return true;
}

void EndRecollection(int32_t mode) {
  // The replay's movies end with it, taken down or not: nothing is left to rebuild.
  movie::ResetMoviesForNewGame();
  script::ScriptEngineState& s = script::State();
  for (int n = script::kThreadCount - 1; n >= kFirstReplayThread; --n) {
    script::ThreadSlot& slot = s.slots[n];
    if (slot.running.IsSet()) {
      slot.running.Reset();
      if (n != script::CurrentThreadNo() && slot.started.load()) slot.exited.Wait(kThreadEndMs);
      s.game.threads[n].inUse = 0;
    }
    platform::SleepMs(1);
  }
  if (mode == 2) {
    ContinueThreadZero("sc_00a.dat", "PLEND");
  } else {
    ContinueThreadZero("00TitleSC.dat", "SceneStart");
  }
}

}  // namespace nivar::screens
