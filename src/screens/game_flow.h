// Leaving the story for the title or for the end of a scene replay.
#pragma once

namespace nivar::screens {

// The bar's back to title: during a scene replay its end, else the title after a game reset,
// each once the player confirmed. True when the game went there.
bool BackToTitleFromBar();
// The game reset and thread 0 sent to the title, or to the scene gallery during a scene replay.
void RestartAtTitle();

}  // namespace nivar::screens
