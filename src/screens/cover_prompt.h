// The cover editor's questions and its notice about the player's own pictures: a picture dialog
// drawn over whatever the screen shows, answered by its yes and no buttons.
#pragma once

#include <cstdint>

namespace nivar::screens {

enum class CoverQuestion : int32_t {
  kConfirm = 1,      // finish the cover
  kReset = 2,        // back to the preset
  kSaveFirst = 3,    // save before editing
  kOwnPictures = 4,  // the notice shown before the first own picture
};

enum class PromptAnswer { kNo, kYes, kQuitFlag };

// Button codes of the dialogs' masks.
inline constexpr int32_t kPromptYes = 80;
inline constexpr int32_t kPromptNo = 81;

// The notice is "CVUS" with its lit buttons in "CVUS2" and its buttons in "CVUSMask"; each
// question is "CVCheck<kind>" with "CVCheckC" and "CVCheckMask". The pictures cover the screen
// from its top-left corner and are blended over it by their alpha. A right click answers no.
PromptAnswer CoverPrompt(CoverQuestion kind);

}  // namespace nivar::screens
