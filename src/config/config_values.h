// Every setting the configuration window edits, as one plain record, and the reading and writing
// of those settings where the running engine keeps them.
#pragma once

#include <cstdint>

#include "core/user_settings.h"

namespace nivar::config {

inline constexpr int kConfigPages = 7;
// The voice page has eleven boxes; a larger stored count shows eleven.
inline constexpr int kVoiceBoxes = 11;

struct ConfigValues {
  int32_t configPage;  // the page shown last, 0..6
  int32_t frameRateMode;
  int32_t effectSpeedFlg;
  int32_t fullScreen;
  int32_t cursorKind;
  int32_t mesSpeed;
  int32_t skipWait;
  int32_t skipReadAutomatically;
  int32_t skipUnread;
  int32_t selectEndFlg;
  int32_t autoSpeed;
  int32_t voiceTextInStep;
  int32_t autoWaitsForVoice;
  int32_t readTextColour;
  int32_t rightClickAction;
  int32_t keyboardCursorMode;
  int32_t fontChoice;
  int32_t fadeIn;
  int32_t clickStopsVoice;
  int32_t mouseAutoMoveFlg;
  int32_t soundEnabled;
  int32_t musicVolume;
  int32_t effectVolume;
  int32_t voiceVolume;
  int32_t movieVolume;
  int32_t soundOperationMode;
  int32_t useSse;
  int32_t hideFrameWhileSkipping;
  int32_t waitForVerticalSync;
  int32_t noEffectsOnClick;
  int32_t transitionTimes[kTransitionTimeCount];
  int32_t voiceCount;  // as stored: the number of switches minus 1
  int32_t voiceSwitches[kVoiceBoxes];
};

// The number of voice boxes a stored count gives (it comes from NIVAR.INI and the global save).
int VoiceBoxCount(int32_t voiceCount);

// What the defaults depend on besides constants.
struct DefaultSources {
  float clockMhz;              // the processor record's clock
  bool hasSse;                 // the processor record's SSE flag
  int32_t soundOperationMode;  // NIVAR.INI "SystemState" "SoundOperationMode", default 2
  int32_t voiceSelect;         // NIVAR.INI "SystemState" "VoiceSelect", default 0
};

// `current` with every setting back at its default. The transition times are measurements, not
// preferences, and stay.
ConfigValues DefaultConfigValues(const ConfigValues& current, const DefaultSources& sources);

// The settings as the running subsystems hold them now.
ConfigValues LoadLiveConfig();
// Writes them to their owners and to the global block, clamped as a loaded global save is.
void StoreLiveConfig(const ConfigValues& values);

// The window's reset: the defaults stored, the last saved slot forgotten, slot actions confirmed
// again, a right click opening the save screen, and the frame-tick holds cleared. Registers,
// option numbers, read flags, the processor record and the transition times are left alone.
void ResetLiveConfig();

}  // namespace nivar::config
