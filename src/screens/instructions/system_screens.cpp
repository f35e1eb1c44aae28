// The system screens as scripts open them: the galleries, the save and load screens, the special
// and configuration screens, the dictionary and covers, back to the title and the end of a scene
// replay.
#include <cstdint>
#include <string>

#include "core/report.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "screens/instructions/thread_zero.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "script/instruction_table.h"
#include "script/registers.h"

namespace nivar::screens {
namespace {

using script::Args;
using script::Interp;
using script::Step;

// SystemScreenOpen's codes that visit the screens, with the screen code each opens (15, 17 and
// 18 resume the game at once), and the two that draw or mark without a visit.
struct VisitCode {
  int32_t code, screen;
};
constexpr VisitCode kVisitCodes[] = {{1, kDictionary}, {2, 17},           {3, 18},
                                     {4, 15},          {7, kCoverEditor}, {9, kHistory}};
constexpr int32_t kCoverPresentation = 6, kDictionaryMark = 8;

constexpr int32_t kSceneModeRefused = 1;
constexpr int32_t kSpecialScreenTypes = 3;
constexpr ScriptScreen kSpecialScreens[kSpecialScreenTypes] = {
    ScriptScreen::kOptionMovieScreen, ScriptScreen::kAdvanceMenu, ScriptScreen::kAdvanceEntry};

// Opened from a script, a visit fades back to the game when it closes.
void Visit(int32_t code, int32_t loadMode = 0) {
  RunSystemScreen(code, 1, loadMode, 0);
}

Step MusicModeOpen(Interp&, const Args&) {
  OpenScriptScreen(ScriptScreen::kMusicMode, 0);
  return Step::kNext;
}

Step PictureModeOpen(Interp&, const Args&) {
  OpenScriptScreen(ScriptScreen::kPictureMode, 0);
  return Step::kNext;
}

Step SceneModeOpen(Interp&, const Args& a) {
  if (a.Int(0) != kSceneModeRefused) OpenScriptScreen(ScriptScreen::kSceneMode, 0);
  return Step::kNext;
}

Step ConfigOpen(Interp&, const Args&) {
  OpenScriptScreen(ScriptScreen::kConfigWindow, 0);
  return Step::kNext;
}

// The load screen, and the save screen that leads to it, may replace the game.
Step SaveScreenOpen(Interp& it, const Args& a) {
  if (OnThreadZero(it, "SaveScreenOpen")) Visit(kSave, a.Int(0));
  return Step::kNext;
}

Step LoadScreenOpen(Interp& it, const Args& a) {
  if (OnThreadZero(it, "LoadScreenOpen")) Visit(kLoad, a.Int(0));
  return Step::kNext;
}

// Arguments: type (0 the option movies, 1 the advance menu, 2 an entry page) and the value handed
// to it (1 when left out). The screens release the frame-tick hold as they close; with no screen
// to run it is released at once.
Step SpecialScreenOpen(Interp&, const Args& a) {
  const int32_t type = a.Int(0);
  if (type < 0 || type >= kSpecialScreenTypes) {
    ReportError("SpecialScreenOpen指令 : 画面种类不合法 : " + std::to_string(type));
    return Step::kNext;
  }
  SetAutoIntLayer(1);
  if (!OpenScriptScreen(kSpecialScreens[type], a.Has(1) ? a.Int(1) : 1)) SetAutoIntLayer(0);
  return Step::kNext;
}

// The option movies with the second hold left set for the script to release.
Step SpecialScreenOpen0(Interp&, const Args&) {
  SetAutoIntLayer(1);
  OpenScriptScreen(ScriptScreen::kOptionMovieScreen, 0);
  script::InsertRegister(":IntLayerStop", 1);
  SetAutoIntLayer(0);
  return Step::kNext;
}

Step RecollectionEnd(Interp& it, const Args&) {
  if (OnThreadZero(it, "RecollectionEnd")) EndRecollection(0);
  return Step::kNext;
}

Step PerformanceSetup(Interp&, const Args&) {
  SetAutoIntLayer(1);
  OpenScriptScreen(ScriptScreen::kPerformanceSetup, 0);
  save::WriteGlobalSave();
  SetAutoIntLayer(0);
  return Step::kNext;
}

Step ReturnToTitleInstruction(Interp& it, const Args&) {
  if (OnThreadZero(it, "ReturnToTitle")) ReturnToTitle();
  return Step::kNext;
}

void MarkDictionaryEntry(int32_t entry) {
  if (entry < 0 || entry >= kDictionaryEntries) {
    ReportError("SystemScreenOpen指令 : 辞典项目编号不合法 : " + std::to_string(entry));
    return;
  }
  OpenScriptScreen(ScriptScreen::kDictionaryMark, entry);
}

// Arguments: code, then a, b and c for the codes that take them; other codes do nothing.
Step SystemScreenOpen(Interp&, const Args& a) {
  const int32_t code = a.Int(0);
  if (code == kCoverPresentation) {
    if (const auto& present = save::Hooks().presentCover) present(a.Int(1), a.Int(2), a.Int(3));
  } else if (code == kDictionaryMark) {
    MarkDictionaryEntry(a.Int(1));
  } else {
    for (const VisitCode& v : kVisitCodes)
      if (v.code == code) Visit(v.screen);
  }
  return Step::kNext;
}

const script::InstructionRegistrar kSystemScreens{{
    {130, "MusicModeOpen", "", &MusicModeOpen},
    {131, "PictureModeOpen", "", &PictureModeOpen},
    {132, "SceneModeOpen", "i", &SceneModeOpen},
    {135, "ConfigOpen", "", &ConfigOpen},
    {136, "SaveScreenOpen", "i", &SaveScreenOpen},
    {137, "LoadScreenOpen", "i", &LoadScreenOpen},
    {139, "SpecialScreenOpen", "i[i", &SpecialScreenOpen},
    {140, "RecollectionEnd", "", &RecollectionEnd},
    {141, "PerformanceSetup", "", &PerformanceSetup},
    {143, "SpecialScreenOpen0", "", &SpecialScreenOpen0},
    {146, "ReturnToTitle", "", &ReturnToTitleInstruction},
    {147, "SystemScreenOpen", "i[iii", &SystemScreenOpen},
}};

}  // namespace
}  // namespace nivar::screens
