// The music gallery: the game's tracks on buttons, previous and next, stop, and a volume knob
// that changes the music channels' level for the visit only.
#pragma once

#include <cstdint>

namespace nivar::screens {

// Every track the gallery offers, button code 10 + entry.
inline constexpr int kMusicTracks = 20;
extern const char* const kMusicTrackNames[kMusicTracks];

// Knob positions and the music volume each stands for.
inline constexpr int32_t kKnobLeft = 60, kKnobRight = 249;
int32_t KnobForVolume(int32_t volume);
int32_t VolumeForKnob(int32_t x);

// 1 when the player closed it, 0 when the quit flag ended it.
int32_t MusicModeScreen();
// Makes the screen what MusicModeOpen opens.
void StartMusicGallery();

}  // namespace nivar::screens
