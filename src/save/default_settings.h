// The settings a fresh global save starts with and the configuration window's reset brings back.
// Shared as a template: the global block and the window's own record name the fields alike.
#pragma once

#include <cstdint>

namespace nivar::save {

// Below this clock the frame rate starts at the middle mode.
inline constexpr float kFastProcessorMhz = 2100.0f;

struct SettingSources {
  float clockMhz;              // the processor record's clock
  bool hasSse;                 // the processor record's SSE flag
  int32_t soundOperationMode;  // NIVAR.INI "SystemState" "SoundOperationMode", default 2
};

template <typename Settings>
void FillDefaultSettings(Settings& d, const SettingSources& s) {
  d.configPage = 0;
  d.frameRateMode = s.clockMhz < kFastProcessorMhz ? 1 : 2;
  d.effectSpeedFlg = 2;
  d.fullScreen = 0;
  d.cursorKind = 2;
  d.mesSpeed = 50;
  d.skipWait = 99;
  d.skipReadAutomatically = 0;
  d.skipUnread = 0;
  d.selectEndFlg = 0;
  d.autoSpeed = 60;
  d.voiceTextInStep = 1;
  d.autoWaitsForVoice = 1;
  d.readTextColour = 1;
  d.rightClickAction = 1;
  d.keyboardCursorMode = 0;
  d.fontChoice = 0;
  d.fadeIn = 1;
  d.clickStopsVoice = 1;
  d.mouseAutoMoveFlg = 1;
  d.soundEnabled = 1;
  d.musicVolume = d.effectVolume = d.voiceVolume = d.movieVolume = 90;
  d.soundOperationMode = s.soundOperationMode;
  d.useSse = s.hasSse ? 1 : 0;
  d.hideFrameWhileSkipping = 0;
  d.waitForVerticalSync = 0;
  d.noEffectsOnClick = 0;
}

}  // namespace nivar::save
