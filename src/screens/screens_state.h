// The screens' share of the engine state and the helpers the framework's parts share.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "screens/screens.h"
#include "screens/script_screens.h"
#include "script/script_state.h"

namespace nivar::screens {

struct ScreensState {
  std::mutex registryLock;
  std::map<int32_t, ScreenFn> registry;
  std::array<ScriptScreenFn, kScriptScreenCount> scriptScreens;  // under registryLock too
  std::mutex listLock;
  std::map<std::string, std::vector<int32_t>, std::less<>> gameStateLists;
  // The bar's highlight in the overlay (0 none); written whole without a lock.
  int32_t shownHighlight = 0;
  // :QuickSaveFlg, 1 once a quick save exists. The quick save lives in memory beside the game,
  // so restoring a game state leaves it alone.
  uint8_t quickSaveFlg = 0;
};

ScreensState& Screens();

// The bar and its pop-up menus: WndPlanes 1 (over picture), 2 (bar codes), 4 and 5 (pop-up
// codes) cover the window from its top-left corner, so codes and highlights lie at their screen
// positions, as the message window draws them.
struct BarArea {
  int32_t left, top, width, height;
};
BarArea Bar();

// The fixed highlight of the dictionary button (bar code 70): cut from WndPlane 3.
inline constexpr int kDictionaryButton = 70;
inline constexpr int kDictionarySrcX = 79, kDictionarySrcY = 133;
inline constexpr int kDictionaryX = 124, kDictionaryY = 504;
inline constexpr int kDictionaryWidth = 79, kDictionaryHeight = 70;

// The first `n` values of a "GameState" list, padded with 0.
template <size_t N>
std::array<int32_t, N> ListValues(std::string_view key) {
  std::array<int32_t, N> out{};
  const std::vector<int32_t>& list = GameStateList(key);
  for (size_t i = 0; i < N && i < list.size(); ++i) out[i] = list[i];
  return out;
}

// The screen-drawing hold, a frame-tick hold of the screens' own.
void SetScreenDrawHold(bool on);
// `:AutoIntLayer` through the variables, so a binding of it is honoured.
void SetAutoIntLayer(int32_t value);
void PresentBackBuffer();
// The left and right presses not yet taken, forgotten.
void ClearPendingClicks();
void ClearShortcutFlags();

// Threads 1 to 19 stopped between statements through their run gates while a screen runs; only
// the gates that were open are opened again.
class PausedThreads {
 public:
  void Pause();
  void Resume();

 private:
  std::array<bool, script::kThreadCount> paused_{};
};

}  // namespace nivar::screens
