/*
 * Brings up the screens framework once the script state exists. StartScreens empties the GameState
 * list cache under its lock and reads the framework's own lists into it again. It binds
 * :QuickSaveFlg to the screens state and points the story's bar poll, right-click screen, window
 * hiding and history hooks into the screens. Then each screen module registers itself. The
 * right-click screen is decided anew on every right click from the global block.
 */
#include <mutex>

#include "save/global_block.h"
#include "save/save_state.h"
#include "screens/advance_screens.h"
#include "screens/choice_menu.h"
#include "screens/cover_editor.h"
#include "screens/cover_presentation.h"
#include "screens/dictionary_screen.h"
#include "screens/music_gallery.h"
#include "screens/option_movie_screen.h"
#include "screens/picture_gallery.h"
#include "screens/save_load_screen.h"
#include "screens/scene_gallery.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/system_variables.h"

namespace nivar::screens {
namespace {

// Read at start-up so that later lookups of these keys find them cached.
constexpr const char* kFrameworkLists[] = {"MenuFunc",       "MenuFuncC", "MenuSystem",
                                           "MenuSystemC",    "MenuFade",  "QuickSaveTipPut",
                                           "QuickLoadTipPut"};

// The save or load screen, whichever was used last (the save screen until then).
int32_t RightClickScreen() {
  return save::Global().rightClickScreen == kLoad ? kLoad : kSave;
}

}  // namespace

void StartScreens() {
  ScreensState& s = Screens();
  {
    std::lock_guard lock(s.listLock);
    s.gameStateLists.clear();
  }
  // The returned references are dropped; only filling the cache matters here.
  for (const char* key : kFrameworkLists) GameStateList(key);
  script::BindSystemVariable(":QuickSaveFlg", &s.quickSaveFlg);
  script::StoryHooks& hooks = script::State().story.hooks;
  hooks.systemMenuPoll = &SystemMenuPoll;
  // A right click visits with fadeBack 1 and loadMode 1, not nested; the history hook below uses
  // loadMode 0.
  hooks.openRightClickScreen = [] { return RunSystemScreen(RightClickScreen(), 1, 1, 0); };
  hooks.hideWindowUntilClick = &HideWindowUntilClick;
  hooks.openHistory = [] { return RunSystemScreen(kHistory, 1, 0, 0); };
  StartChoiceMenu();
  StartSlotAndHistoryScreens();
  StartMusicGallery();
  StartPictureGallery();
  StartSceneGallery();
  StartDictionaryScreen();
  StartAdvanceScreens();
  save::Hooks().presentCover = &PresentCover;
  StartCoverEditor();
  StartOptionMovieScreen();
}

}  // namespace nivar::screens
