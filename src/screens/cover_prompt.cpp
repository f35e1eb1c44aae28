/*
 * Shows a yes-or-no picture dialog over the current screen and waits for the player's answer.
 * CoverPrompt keeps a copy of the screen with the base picture blended over it; each pass restores
 * that copy, lights the button under the pointer from the lit picture through the mask, then reads
 * the right click, the left click and ScreenWait in that order. Answer lets only the two button
 * codes of the mask count, whether for hovering or clicking.
 */
#include "screens/cover_prompt.h"

#include <string>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"

namespace nivar::screens {
namespace {

struct PromptPictures {
  std::string base, over, mask;
};

PromptPictures PicturesFor(CoverQuestion kind) {
  if (kind == CoverQuestion::kOwnPictures) return {"CVUS", "CVUS2", "CVUSMask"};
  // Kind kReset gives "CVCheck2"; every question shares the same lit picture and mask.
  return {"CVCheck" + std::to_string(static_cast<int32_t>(kind)), "CVCheckC", "CVCheckMask"};
}

// Codes other than the two answers are parts of the picture, not buttons.
int32_t Answer(int32_t code) {
  return code == kPromptYes || code == kPromptNo ? code : 0;
}

}  // namespace

PromptAnswer CoverPrompt(CoverQuestion kind) {
  graphics::Plane& back = graphics::PlaneByNumber(0);
  const PromptPictures names = PicturesFor(kind);
  WorkPlane page, over, mask;
  // The page holds the screen as it was before the dialog, so each pass redraws from it and an old
  // highlight never stays lit.
  CopyPlane(*page, back);
  WorkPlane base;
  if (LoadScreenPicture(names.base, *base)) DrawPicture(*page, *base);
  LoadScreenPicture(names.over, *over);
  LoadScreenPicture(names.mask, *mask);
  const int32_t w = graphics::PlaneWidth(*mask), h = graphics::PlaneHeight(*mask);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(back, *page);
    const int32_t active = Answer(HitTestMask(*mask, 0, 0, w, h, h));
    // The sound plays only when the pointer moves onto a different button, not on every pass or
    // when it leaves one.
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) graphics::DrawMaskedRegion(back, 0, 0, w, h, *over, *mask, active);

    // A right click is taken before the left click, so with both pending the answer is no.
    if (TakeRightClick(nullptr) != 0) return PromptAnswer::kNo;
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      const int32_t clicked = Answer(HitTestMaskAt(*mask, 0, 0, w, h, h, at));
      if (clicked != 0) {
        PlayClickSound();
        return clicked == kPromptYes ? PromptAnswer::kYes : PromptAnswer::kNo;
      }
    }
    if (ScreenWait()) return PromptAnswer::kQuitFlag;
  }
}

}  // namespace nivar::screens
