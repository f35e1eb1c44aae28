// The slot panels of the save and load screens: six slots a page, each with its thumbnail,
// number, save time, text line and comment, or the empty panel; and the settings they follow.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/plane.h"
#include "save/save_files.h"

namespace nivar::screens {

inline constexpr int kSlotsPerPage = 6;
inline constexpr int kSlotPages = 10;
inline constexpr int kSlotsShown = kSlotsPerPage * kSlotPages;

// Kept with the global settings: the slot written last (-1 none yet; it opens the screens on
// its page and carries the new-data mark), and whether saving and loading ask first.
int32_t LastSavedSlot();
void SetLastSavedSlot(int32_t slot);
bool ConfirmSlotActions();
void SetConfirmSlotActions(bool on);
// The page the screens open on.
int StartPage();

// "01" for slot 0; GBK texts.
std::string SlotNumberText(int slot);
std::string SaveTimeText(const save::SaveTime& time);
inline constexpr std::string_view kNoDataText = "NO DATA";
inline constexpr std::string_view kNoTimeText = "--/--/-- --\xA3\xBA--";

// The fonts of the slot texts, which the confirmation shares.
struct SlotFonts {
  int32_t number, line, comment, date;
};
SlotFonts ReadSlotFonts();

// The summary of a slot, false when it has no readable save (or lies past the shown slots).
bool ReadShownSlot(int slot, save::SlotSummary* out);

// Draws the panels of `page` (0..9) into both pages, with the first font family.
void DrawSlotPage(graphics::Plane& normal, graphics::Plane& over,
                  const graphics::Plane& decorations, int page);

}  // namespace nivar::screens
