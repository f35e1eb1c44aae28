// The story's part in the script-system start and the game reset.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/story.h"
#include "script/system_variables.h"
#include "text/text_hooks.h"

namespace nivar::script {
namespace {

// Default text colours, 0x00RRGGBB like textColours.
constexpr uint32_t kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kBlack = 0x000000;
// The seven values MesWaitCursor must hold.
constexpr size_t kWaitCursorWords = 7;

// Message text may name registers and system variables; their text, or an Int's decimal form.
std::optional<std::string> VariableText(std::string_view name) {
  // Names starting with ':' are system variables, looked up lowercase with any "[index]" dropped;
  // others are registers. An unknown name gives nullopt; an Int is read through the name as
  // written and turned into decimal text.
  const std::string lower = LowerName(name);
  bool isText = false;
  if (!lower.empty() && lower[0] == ':') {
    int element = 0;
    // ":foo[3]" is looked up as ":foo".
    const std::string_view bare = std::string_view(lower).substr(0, lower.find('['));
    const SystemVariable* var = FindSystemVariable(bare, &element);
    if (var == nullptr) return std::nullopt;
    isText = var->kind == SysKind::kText;
  } else {
    const int type = RegisterType(name);
    if (type == -1) return std::nullopt;
    isText = type == kRegChar;
  }
  if (!isText) return std::to_string(IntRead(name));
  std::string value;
  if (!CharRead(name, &value)) return std::nullopt;
  return value;
}

// "MesWaitCursor": WndPlane, frame width, frame height, frame count, interval ms, source x,
// source y. A missing key (read as one 0) or an empty list leaves the cursor without animation.
void ReadWaitCursor() {
  const std::vector<int32_t>& list = State().settings.mesWaitCursor;
  WaitCursorAnimation& c = State().story.waitCursor;
  c = WaitCursorAnimation{};
  // A single 0 is how a missing key reads, so it silently leaves the cursor still.
  if (list.empty() || (list.size() == 1 && list[0] == 0)) return;
  // The source position may be any value; the plane must be 0..kWndPlaneCount-1 and the frame
  // size, count and interval must be positive.
  if (list.size() < kWaitCursorWords || list[0] < 0 || list[0] >= graphics::kWndPlaneCount ||
      list[1] <= 0 || list[2] <= 0 || list[3] <= 0 || list[4] <= 0) {
    ReportError(
        "NIVAR.INI : MesWaitCursor 应为 WndPlane编号(0～7),帧宽,帧高,帧数,间隔毫秒,源X,源Y，"
        "等待光标不会动画");
    return;
  }
  c = {true, list[0], list[1], list[2], list[3], list[4], list[5], list[6]};
}

void ClearLipSync() {
  ScriptEngineState& s = State();
  std::memset(s.story.lipSync, 0, sizeof s.story.lipSync);
  // -1 means no slot is waiting for a text statement.
  s.story.pendingLipSyncSlot = -1;
}

void ClearTexts(StoryGameState& story) {
  // Clearing the first byte empties each text field.
  story.speakerName[0] = 0;
  story.voiceName[0] = 0;
  story.displayName[0] = 0;
  story.messageText[0] = 0;
  story.historyText[0] = 0;
  story.voiceGiven = 0;
  story.nameWindowOn = 0;
}

// The start values of a play-through.
void StartStoryGame() {
  StoryGameState& story = State().game.story;
  for (ChoiceRecord& c : story.choices) c.on = 0;
  story.skipLatch = 0;
  ClearLipSync();
  ClearTexts(story);
  // Unread text starts white and read text silver, both with black outlines.
  story.textColours[kUnreadText] = kWhite;
  story.textColours[kUnreadOutline] = kBlack;
  story.textColours[kReadText] = kSilver;
  story.textColours[kReadOutline] = kBlack;
}

void ResetStory() {
  const auto& stop = State().story.hooks.stopMouthMovement;
  // The mouth is stopped before its slots are cleared, since the mouth thread writes them.
  if (stop) stop();
  ClearLipSync();
  ClearTexts(State().game.story);
}

// Runs at static initialisation, so the start calls StartStory, the reset ResetStory, and the game
// start StartStoryGame.
[[maybe_unused]] const bool kStoryHooks = [] {
  AddHook(Hook::kScriptStart, &StartStory);
  AddHook(Hook::kGameReset, &ResetStory);
  AddHook(Hook::kGameStart, &StartStoryGame);
  return true;
}();

}  // namespace

void StartStory() {
  SetNameStatementHandler(&NameStatement);
  SetTextStatementHandler(&TextStatement);
  text::Hooks().variableText = &VariableText;
  GameSwitches& g = State().game.switches;
  // The input state writes the skip, auto, scene and super-skip flags straight into the game
  // switches.
  Input().bound = {&g.skipFlg, &g.autoFlg, &g.sceneFlg, &g.superSkipFlg};
  ReadWaitCursor();
}

}  // namespace nivar::script
