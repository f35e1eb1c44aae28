/*
 * Asks the player to confirm a save, load or delete of one slot. SaveConfirm keeps a copy of the
 * back buffer and builds two pages from it, a normal one and a highlighted one. Each page gets the
 * dialog picture and the same slot details. AskLoop then shows the normal page and, wherever the
 * pointer rests on a yes or no area, paints that area from the highlighted page through the mask.
 * Whatever the answer, the kept copy goes back into the back buffer.
 */
#include "screens/save_confirm.h"

#include <algorithm>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "platform/clock.h"
#include "screens/save_thumbnail.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/slot_pages.h"
#include "sound/sound.h"
#include "text/plane_text.h"

namespace nivar::screens {
namespace {

// These are the mask codes of the two answer areas; every other code in the mask is treated as no
// button.
constexpr int32_t kYes = 50;
constexpr int32_t kNo = 100;
// The dialog's sounds play on the voice channel, which the save and load screens keep quiet.
constexpr int kDialogSoundChannel = 6;

// The effect volume is clamped to 0..100, so a setting of 130 plays at 100.
void PlayDialogSound(std::string_view name) {
  sound::SoundCommand(name, sound::kPlayOnce, kDialogSoundChannel, 0, 0,
                      std::clamp(Settings().effectVolume, 0, 100));
}

// Delete, and any value outside the enum, falls through to the delete label.
std::string_view LabelKey(SlotAction action) {
  switch (action) {
    case SlotAction::kSave:
      return "SaveCheckSaveState";
    case SlotAction::kLoad:
      return "SaveCheckLoadState";
    case SlotAction::kDelete:
      break;
  }
  return "SaveCheckDelState";
}

// Each clock field is narrowed to 16 bits on its own.
save::SaveTime TimeNow() {
  const platform::LocalTime t = platform::Now();
  save::SaveTime s{};
  s.year = static_cast<uint16_t>(t.year);
  s.month = static_cast<uint16_t>(t.month);
  s.day = static_cast<uint16_t>(t.day);
  s.hour = static_cast<uint16_t>(t.hour);
  s.minute = static_cast<uint16_t>(t.minute);
  s.second = static_cast<uint16_t>(t.second);
  s.milliseconds = static_cast<uint16_t>(t.millisecond);
  return s;
}

// The base is placed at SaveCheckBasePut, sized by SaveBaseNoDataGra's third and fourth values and
// taken from SaveBaseGra's point. Each label list gives destination, size and source in six
// values.
void DrawDialog(graphics::Plane& page, const graphics::Plane& parts, SlotAction action, int slot,
                const save::SlotSummary& header) {
  DrawPart(page, LayoutValue("SaveCheckBasePut", 0), LayoutValue("SaveCheckBasePut", 1),
           LayoutValue("SaveBaseNoDataGra", 2), LayoutValue("SaveBaseNoDataGra", 3), parts,
           LayoutValue("SaveBaseGra", 0), LayoutValue("SaveBaseGra", 1));
  const std::string_view label = LabelKey(action);
  DrawPart(page, LayoutValue(label, 0), LayoutValue(label, 1), LayoutValue(label, 2),
           LayoutValue(label, 3), parts, LayoutValue(label, 4), LayoutValue(label, 5));
  // An empty or short thumbnail leaves the rest of this plane black.
  ThumbnailPlane thumbnail(header.thumbnail);
  graphics::CopyRect(page, LayoutValue("SaveCheckThumbPut", 0), LayoutValue("SaveCheckThumbPut", 1),
                     graphics::PlaneWidth(*thumbnail), graphics::PlaneHeight(*thumbnail),
                     *thumbnail, 0, 0, graphics::kCopyNoMask);
  const SlotFonts fonts = ReadSlotFonts();
  // All four text lines are drawn in white with the font read for that line.
  auto draw = [&page](std::string_view text, std::string_view key, int32_t font) {
    text::DrawTextOverPlane(page, text, TextBoxOf(key), {font, 0xFFFFFF, 0}, 255, false);
  };
  draw(header.textLine, "SaveCheckDataPut", fonts.line);
  draw(SlotNumberText(slot), "SaveCheckDataNo", fonts.number);
  draw(SaveTimeText(header.time), "SaveCheckDataDate", fonts.date);
  draw(header.comment, "SaveCheckDataCom", fonts.comment);
}

int32_t AskLoop(const graphics::Plane& normal, const graphics::Plane& over,
                const graphics::Plane& mask) {
  graphics::Plane& back = graphics::PlaneByNumber(0);
  const int32_t w = graphics::PlaneWidth(mask), h = graphics::PlaneHeight(mask);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(back, normal);
    // Codes other than yes and no are cleared first, so passing over other mask areas neither
    // plays a sound nor highlights.
    int32_t code = HitTestMask(mask, 0, 0, w, h, h);
    if (code != kYes && code != kNo) code = 0;
    // The sound plays once on entering an answer area, not on every turn while the pointer stays
    // there.
    if (code != 0 && code != hovered) PlayDialogSound("SYS_OV");
    hovered = code;
    if (code != 0) graphics::DrawMaskedRegion(back, 0, 0, w, h, over, mask, code);
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      // The click is tested at the point where it happened, not at the current pointer, so a click
      // on yes followed by a move still counts as yes.
      const int32_t clicked = HitTestMaskAt(mask, 0, 0, w, h, h, at);
      if (clicked == kYes || clicked == kNo) {
        PlayDialogSound("SYS_OK");
        return clicked == kYes ? 1 : 0;
      }
    }
    // A right click and the quit flag both answer no.
    if (TakeRightClick(nullptr) != 0) return 0;
    if (ScreenWait()) return 0;
  }
}

}  // namespace

int32_t SaveConfirm(SlotAction action, int slot, save::SlotSummary header) {
  graphics::Plane& back = graphics::PlaneByNumber(0);
  WorkPlane background, normal, over, base, overPicture, parts, mask;
  CopyPlane(*background, back);
  CopyPlane(*normal, back);
  CopyPlane(*over, back);
  LoadScreenPicture("CHECK", *base);
  LoadScreenPicture("CHECKC", *overPicture);
  LoadScreenPicture("CHECKP", *parts);
  LoadScreenPicture("CHECKM", *mask);
  DrawPicture(*normal, *base);
  DrawPicture(*over, *overPicture);
  // header is taken by value, so stamping the current time changes only what this dialog shows.
  if (action == SlotAction::kSave) header.time = TimeNow();
  {
    FirstFontFamily firstFamily;
    DrawDialog(*normal, *parts, action, slot, header);
    DrawDialog(*over, *parts, action, slot, header);
  }
  const int32_t answer = AskLoop(*normal, *over, *mask);
  // Puts back the screen as it was before the dialog, whatever the answer.
  CopyPlane(back, *background);
  return answer;
}

}  // namespace nivar::screens
