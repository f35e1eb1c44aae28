// The player's settings that the story's statements, the message window, the sound and the
// transitions follow.
// The global save keeps them and the configuration window edits them; until a save brings others
// back they hold the values a fresh save starts with.
#pragma once

#include <cstdint>

namespace nivar {

inline constexpr int kVoiceSwitches = 64;
inline constexpr int kTransitionTimeCount = 11;

// The transition times in the order of the performance set-up's rows.
enum TransitionTime : int {
  kFadeTime,
  kWipeTime,
  kDitherTime,
  kBlind1Time,
  kBlind2Time,
  kCurtain1Time,
  kCurtain2Time,
  kScroll1Time,
  kScroll2Time,
  kMozaicTime,
  kFlashTime,
};

struct UserSettings {
  int32_t skipWait = 99;               // 0..100: higher skips faster
  int32_t skipReadAutomatically = 0;   // skip mode starts by itself on text already read
  int32_t skipUnread = 0;              // skip mode may pass text not yet read
  int32_t autoSpeed = 60;              // 0..100: higher waits less in auto mode
  int32_t voiceTextInStep = 1;         // a voiced line's characters come at the voice's pace
  int32_t autoWaitsForVoice = 1;       // auto mode lets the voice finish
  int32_t readTextColour = 1;          // text already read takes its own colours
  int32_t rightClickAction = 1;        // 0 opens the save or load screen, 1 hides the window
  int32_t fontChoice = 0;              // 0 the first font family, else the second
  int32_t fadeIn = 1;                  // characters fade in
  int32_t clickStopsVoice = 1;         // advancing stops the line's voice
  int32_t fastText = 0;                // a quarter of the usual character delay
  int32_t hideFrameWhileSkipping = 0;  // the window frames are not drawn while skipping
  int32_t voiceReplayOnNameClick = 1;  // a click on the name window plays the voice again
  int32_t musicVolume = 90;            // 0..100, channels 0 and 1
  int32_t effectVolume = 90;           // 0..100, channels 2 to 5 and 7
  int32_t voiceVolume = 90;            // 0..100, channel 6
  int32_t movieVolume = 90;            // 0..100
  // Per character of the voice table: 1 plays that character's voices. voiceCount 0 (no table)
  // plays every voice.
  int32_t voiceCount = 0;
  int32_t voiceOn[kVoiceSwitches + 2] = {};
  int32_t effectSpeed = 2;       // :EffectSpeedFlg: 0 instant, 1 shortened, 2 normal
  int32_t clicksEndEffects = 0;  // a left click ends a running transition
  // Milliseconds per step as measured on this computer; 0 until measured.
  int32_t transitionTimes[kTransitionTimeCount] = {};
};

UserSettings& Settings();

}  // namespace nivar
