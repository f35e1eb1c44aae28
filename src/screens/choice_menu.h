// The choice menu of the Select instruction: the offered choice records as picture buttons with
// their texts in the second top-most plane, faded in and out over the game, picked with the
// mouse or the keys while the system menu bar, the right click, the voice replay on the name
// window and the wheel to the history keep working.
#pragma once

#include <cstdint>
#include <string_view>

namespace nivar::screens {

// The chosen record (0..9); kStateReplaced when a system screen replaced the game state; kQuit
// when the menu was abandoned (the quit flag, a screen that left the game, the bar's abandon
// code, no record offered), which also switches every record off. `quickIn` / `quickOut`
// non-zero skip the fades; `forced` 0..9 picks that record without waiting (-1 waits).
// `messageText` is drawn again in full while the message window shows.
int32_t ChoiceMenu(std::string_view messageText, int32_t quickIn, int32_t quickOut, int32_t forced);

// Start-up: makes the menu the story's choice hook.
void StartChoiceMenu();

}  // namespace nivar::screens
