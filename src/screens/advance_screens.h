// The advance screens: a menu of twelve entries and the entry pages with the player's progress
// marks, all driven by the script's "_Advance[n]" registers.
#pragma once

#include <cstdint>

namespace nivar::screens {

inline constexpr int32_t kAdvanceEntries = 12;

// 1 when closed, 0 when the quit flag ended it or an entry page ended with 0.
int32_t AdvanceMenuScreen();
// Entry page `entry` (1 .. 12): 1 when closed, 0 when the quit flag ended it or for entry 13,
// the menu's place past the last entry.
int32_t AdvanceEntryScreen(int32_t entry);

// Registers the menu for screen codes 6 and 10 and both screens for SpecialScreenOpen.
void StartAdvanceScreens();

}  // namespace nivar::screens
