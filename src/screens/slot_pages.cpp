/*
 * Draws the save and load screens' slot pages, and reads and writes the two slot settings kept
 * with the global save data. DrawSlotPage walks the six panels of a page and asks ReadShownSlot
 * for each slot's summary. Each panel is drawn into both the normal and over planes, and its
 * layout keys carry the panel's 1-based index as a suffix. The last saved slot picks the page the
 * screens open on and which filled panel carries the new-data mark.
 */
#include "screens/slot_pages.h"

#include <cstdio>

#include "core/shared_value.h"
#include "graphics/pixel_ops.h"
#include "save/save_state.h"
#include "screens/save_thumbnail.h"
#include "screens/screen_parts.h"
#include "text/plane_text.h"

namespace nivar::screens {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

void DrawText(graphics::Plane& page, std::string_view text, std::string_view boxKey, int32_t font) {
  text::DrawTextOverPlane(page, text, TextBoxOf(boxKey), {font, kWhite, 0}, 255, false);
}

void DrawPanel(graphics::Plane& normal, graphics::Plane& over, const graphics::Plane& decorations,
               int i, bool filled) {
  const std::string n = std::to_string(i + 1);
  // Every panel takes its width and height from the empty panel's entry, filled or not. Only the
  // source position in decorations differs between the two kinds.
  const int32_t x = LayoutValue("SaveBasePut" + n, 0), y = LayoutValue("SaveBasePut" + n, 1);
  const int32_t w = LayoutValue("SaveBaseNoDataGra", 2), h = LayoutValue("SaveBaseNoDataGra", 3);
  const std::string_view normalKey = filled ? "SaveBaseGra" : "SaveBaseNoDataGra";
  const std::string_view overKey = filled ? "SaveBaseOvGra" : "SaveBaseNoDataOvGra";
  DrawPart(normal, x, y, w, h, decorations, LayoutValue(normalKey, 0), LayoutValue(normalKey, 1));
  DrawPart(over, x, y, w, h, decorations, LayoutValue(overKey, 0), LayoutValue(overKey, 1));
}

}  // namespace

int32_t LastSavedSlot() {
  return LoadShared(save::Saves().global->lastSavedSlot);
}

void SetLastSavedSlot(int32_t slot) {
  StoreShared(save::Saves().global->lastSavedSlot, slot);
}

bool ConfirmSlotActions() {
  return LoadShared(save::Saves().global->confirmSlotActions) == 1;
}

void SetConfirmSlotActions(bool on) {
  StoreShared(save::Saves().global->confirmSlotActions, int32_t{on ? 1 : 0});
}

int StartPage() {
  const int32_t last = LastSavedSlot();
  // Example: last saved slot 13 opens page 13 / 6 = 2. A value of -1 (none yet), or a slot past
  // 59, opens page 0.
  return last >= 0 && last < kSlotsShown ? last / kSlotsPerPage : 0;
}

std::string SlotNumberText(int slot) {
  char text[16];
  // The number is padded to two digits: slot 0 gives "01", slot 59 gives "60".
  std::snprintf(text, sizeof text, "%02d", slot + 1);
  return text;
}

std::string SaveTimeText(const save::SaveTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d\xA3\xBA%02d", t.year, t.month, t.day,
                t.hour, t.minute);
  return text;
}

SlotFonts ReadSlotFonts() {
  return {LayoutValue("SaveDataNoFont", 0), LayoutValue("SaveDataPutFont", 0),
          LayoutValue("SaveDataComFont", 0), LayoutValue("SaveDataDate", 0)};
}

bool ReadShownSlot(int slot, save::SlotSummary* out) {
  // The range test comes first, so a slot outside 0..59 never reaches the save reader and counts
  // as empty.
  return slot >= 0 && slot < kSlotsShown && save::ReadSlotSummary(slot, out);
}

void DrawSlotPage(graphics::Plane& normal, graphics::Plane& over,
                  const graphics::Plane& decorations, int page) {
  FirstFontFamily firstFamily;
  const SlotFonts fonts = ReadSlotFonts();
  const int32_t lastSaved = LastSavedSlot();
  for (int i = 0; i < kSlotsPerPage; ++i) {
    const int slot = page * kSlotsPerPage + i;
    const std::string n = std::to_string(i + 1);
    save::SlotSummary summary;
    const bool filled = ReadShownSlot(slot, &summary);
    DrawPanel(normal, over, decorations, i, filled);
    // The slot number and the empty texts go onto both planes, so each shows the same text over
    // its own panel picture.
    for (graphics::Plane* p : {&normal, &over}) {
      DrawText(*p, SlotNumberText(slot), "SaveDataNo" + n, fonts.number);
      if (!filled) {
        DrawText(*p, kNoDataText, "SaveDataPut" + n, fonts.line);
        DrawText(*p, kNoTimeText, "SaveDataDate" + n, fonts.date);
      }
    }
    // An empty panel stops here, with no thumbnail, text line, comment or new-data mark.
    if (!filled) continue;
    ThumbnailPlane thumbnail(summary.thumbnail);
    const LayoutRect box = LayoutRectOf("SaveThumbPut" + n);
    const LayoutRect mark = LayoutRectOf("SaveNewDataMarkPut" + n);
    for (graphics::Plane* p : {&normal, &over}) {
      // The thumbnail is scaled to fill the layout box, whatever its stored width and height.
      graphics::ScaleCopy(*p, box.left, box.top, box.Width(), box.Height(), *thumbnail, 0, 0,
                          graphics::PlaneWidth(*thumbnail), graphics::PlaneHeight(*thumbnail));
      DrawText(*p, summary.textLine, "SaveDataPut" + n, fonts.line);
      DrawText(*p, SaveTimeText(summary.time), "SaveDataDate" + n, fonts.date);
      DrawText(*p, summary.comment, "SaveDataCom" + n, fonts.comment);
      // Only the panel of the last saved slot gets the mark. With -1, no slot matches.
      if (slot == lastSaved)
        DrawPart(*p, mark.left, mark.top, mark.Width(), mark.Height(), decorations,
                 LayoutValue("SaveNewDataTip", 0), LayoutValue("SaveNewDataTip", 1));
    }
  }
}

}  // namespace nivar::screens
