// The scene gallery: six pages of scenes the game has recorded as seen; an unlocked scene's click
// replays it from its script's label, with :SceneFlg marking the replay.
#pragma once

#include <cstdint>

namespace nivar::screens {

// 1 closed with its close button or a scene started, 0 closed with a right click or ended by
// the quit flag.
int32_t SceneModeScreen();
void StartSceneGallery();

}  // namespace nivar::screens
