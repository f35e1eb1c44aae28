// The question the save and load screens ask before saving, loading or deleting a slot: a
// picture dialog over the screen showing the slot as it is or is about to be.
#pragma once

#include <cstdint>

#include "save/save_files.h"

namespace nivar::screens {

enum class SlotAction : int32_t { kSave = 1, kLoad = 2, kDelete = 3 };

// 1 yes, 0 no (also a right click or the quit flag). A save shows the time of asking. The
// screen is as it was afterwards.
int32_t SaveConfirm(SlotAction action, int slot, save::SlotSummary header);

}  // namespace nivar::screens
