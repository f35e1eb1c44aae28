// The screens and dialogs that script instructions open by themselves, outside a visit of the
// dispatcher. Each registers here as it lands; until then opening it does nothing, as a visit
// passes over a screen code that has no screen.
#pragma once

#include <cstdint>
#include <functional>

namespace nivar::screens {

enum class ScriptScreen : int {
  kMusicMode,          // the music gallery
  kPictureMode,        // the picture gallery
  kSceneMode,          // the scene gallery
  kOptionMovieScreen,  // SpecialScreenOpen type 0
  kAdvanceMenu,        // type 1
  kAdvanceEntry,       // type 2: the entry page `value`
  kConfigWindow,       // the configuration window, returning once it has closed
  kPerformanceSetup,   // the performance set-up dialogs
  kDictionaryMark,     // dictionary entry `value` marked as seen
  kCount,
};
inline constexpr int kScriptScreenCount = static_cast<int>(ScriptScreen::kCount);

// The dictionary's entries are 0 to kDictionaryEntries - 1.
inline constexpr int32_t kDictionaryEntries = 242;

// `value` as described above (0 where a screen takes none); the result is the screen's own.
using ScriptScreenFn = std::function<int32_t(int32_t value)>;
void RegisterScriptScreen(ScriptScreen which, ScriptScreenFn fn);
// False when nothing is registered for `which`: nothing happened.
bool OpenScriptScreen(ScriptScreen which, int32_t value);

}  // namespace nivar::screens
