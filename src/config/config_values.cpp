// The window's settings read from and written to their owners: the script's global settings
// (read by the message window and the choices), the player's settings, the shell's fields, sound,
// graphics and the global block itself.
#include "config/config_values.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "core/config.h"
#include "core/locks.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "platform/processor.h"
#include "save/default_settings.h"
#include "save/global_block.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "sound/sound.h"
#include "sound/sound_state.h"

namespace nivar::config {
namespace {

// Clamps a speed or volume to 0..100, so 130 becomes 100 and -5 becomes 0. Storing and mirroring
// both apply it, so the owners and the global block get the same value.
int32_t Percent(int32_t value) {
  return std::clamp(value, 0, 100);
}

// Shell-owned settings live in the shell's state once it pointed the save hooks at them;
// before that (and in tests without a shell) only the global block holds them.
int32_t& ShellField(int32_t* field, int32_t& blockField) {
  // Returns a reference, so a load and a store of the same setting both go through one choice: the
  // shell's field while the hook points at it, otherwise the global block's field.
  return field != nullptr ? *field : blockField;
}

float ClockMhz(const platform::ProcessorRecord& record) {
  float mhz;
  // The processor record is raw bytes, so the clock float is copied out at its offset instead of
  // read through a cast pointer. The copy needs no alignment and keeps to the type-aliasing rules.
  std::memcpy(&mhz, record.data() + platform::processor_offsets::kClockMhz, sizeof mhz);
  return mhz;
}

int32_t ClampedVoiceSelect(int32_t voices) {
  // Counts up to kVoiceSwitches pass unchanged, negatives included; DefaultConfigValues later
  // clamps those up to 0. A larger count is reported and capped at kVoiceSwitches.
  if (voices <= kVoiceSwitches) return voices;
  ReportError("NIVAR.INI: \"VoiceSelect\" = " + std::to_string(voices) + " is above " +
              std::to_string(kVoiceSwitches) + "; using " + std::to_string(kVoiceSwitches));
  return kVoiceSwitches;
}

// The block mirrors the owners between global saves, so what reads it sees the stored values.
void MirrorIntoBlock(const ConfigValues& v, save::GlobalBlock* b) {
  // The page is kept within 0..kConfigPages-1 (0..6), so a stored 9 is mirrored as 6.
  StoreShared(b->configPage, std::clamp(v.configPage, 0, kConfigPages - 1));
  // Each pair is a block field and the value it receives. Speeds and volumes pass through Percent
  // as StoreLiveConfig does; the rest are copied unchanged.
  for (auto [field, value] : {std::pair{&b->frameRateMode, v.frameRateMode},
                              {&b->effectSpeedFlg, v.effectSpeedFlg},
                              {&b->fullScreen, v.fullScreen},
                              {&b->cursorKind, v.cursorKind},
                              {&b->mesSpeed, Percent(v.mesSpeed)},
                              {&b->skipWait, Percent(v.skipWait)},
                              {&b->skipReadAutomatically, v.skipReadAutomatically},
                              {&b->skipUnread, v.skipUnread},
                              {&b->selectEndFlg, v.selectEndFlg},
                              {&b->autoSpeed, Percent(v.autoSpeed)},
                              {&b->voiceTextInStep, v.voiceTextInStep},
                              {&b->autoWaitsForVoice, v.autoWaitsForVoice},
                              {&b->readTextColour, v.readTextColour},
                              {&b->rightClickAction, v.rightClickAction},
                              {&b->keyboardCursorMode, v.keyboardCursorMode},
                              {&b->fontChoice, v.fontChoice},
                              {&b->fadeIn, v.fadeIn},
                              {&b->clickStopsVoice, v.clickStopsVoice},
                              {&b->mouseAutoMoveFlg, v.mouseAutoMoveFlg},
                              {&b->soundEnabled, v.soundEnabled},
                              {&b->musicVolume, Percent(v.musicVolume)},
                              {&b->effectVolume, Percent(v.effectVolume)},
                              {&b->voiceVolume, Percent(v.voiceVolume)},
                              {&b->movieVolume, Percent(v.movieVolume)},
                              {&b->soundOperationMode, v.soundOperationMode},
                              {&b->useSse, v.useSse},
                              {&b->hideFrameWhileSkipping, v.hideFrameWhileSkipping},
                              {&b->waitForVerticalSync, v.waitForVerticalSync},
                              {&b->noEffectsOnClick, v.noEffectsOnClick}})
    StoreShared(*field, value);
  // Negative transition times are stored as 0; any other value is kept.
  for (int i = 0; i < kTransitionTimeCount; ++i)
    StoreShared(b->transitionTimes[i], std::max(v.transitionTimes[i], int32_t{0}));
  const int32_t voiceCount = std::clamp(v.voiceCount, 0, kVoiceSwitches);
  StoreShared(b->voiceCount, voiceCount);
  // Only the first VoiceBoxCount(voiceCount) switches are written, so block switches past that
  // keep their old values. For example, a count of 3 writes switches 0..3.
  for (int i = 0; i < VoiceBoxCount(voiceCount); ++i)
    StoreShared(b->voiceSwitches[i], v.voiceSwitches[i]);
}

}  // namespace

int VoiceBoxCount(int32_t voiceCount) {
  // The stored count is the number of switches minus 1, so this clamps it to 0..kVoiceBoxes-1 and
  // adds 1. Counts 0, 10, 25 and -3 give 1, 11, 11 and 1 boxes.
  return std::clamp(voiceCount, 0, kVoiceBoxes - 1) + 1;
}

ConfigValues DefaultConfigValues(const ConfigValues& current, const DefaultSources& sources) {
  // Starting from `current` keeps every field FillDefaultSettings leaves alone, such as the
  // transition times. The voice count and switches are then set here: every switch on, and the
  // count from VoiceSelect clamped to 0..kVoiceSwitches.
  ConfigValues d = current;
  save::FillDefaultSettings(d, {sources.clockMhz, sources.hasSse, sources.soundOperationMode});
  d.voiceCount = std::clamp(sources.voiceSelect, 0, kVoiceSwitches);
  std::fill(std::begin(d.voiceSwitches), std::end(d.voiceSwitches), 1);
  return d;
}

ConfigValues LoadLiveConfig() {
  ConfigValues v{};
  save::GlobalBlock& b = save::Global();
  {
    // The script's three settings are read under the variable lock. The scope releases the lock
    // before the user settings are loaded.
    platform::LockGuard registers(Locks().variable);
    const script::GlobalSettings& gs = script::State().global.settings;
    v.mesSpeed = gs.mesSpeed;
    v.selectEndFlg = gs.selectEndFlg;
    v.mouseAutoMoveFlg = gs.mouseAutoMoveFlg;
  }
  // User settings are loaded one by one. effectSpeedFlg and noEffectsOnClick come from the
  // record's effectSpeed and clicksEndEffects fields, whose names differ.
  UserSettings& u = Settings();
  v.skipWait = LoadShared(u.skipWait);
  v.skipReadAutomatically = LoadShared(u.skipReadAutomatically);
  v.skipUnread = LoadShared(u.skipUnread);
  v.autoSpeed = LoadShared(u.autoSpeed);
  v.voiceTextInStep = LoadShared(u.voiceTextInStep);
  v.autoWaitsForVoice = LoadShared(u.autoWaitsForVoice);
  v.readTextColour = LoadShared(u.readTextColour);
  v.rightClickAction = LoadShared(u.rightClickAction);
  v.fontChoice = LoadShared(u.fontChoice);
  v.fadeIn = LoadShared(u.fadeIn);
  v.clickStopsVoice = LoadShared(u.clickStopsVoice);
  v.hideFrameWhileSkipping = LoadShared(u.hideFrameWhileSkipping);
  v.musicVolume = LoadShared(u.musicVolume);
  v.effectVolume = LoadShared(u.effectVolume);
  v.voiceVolume = LoadShared(u.voiceVolume);
  v.movieVolume = LoadShared(u.movieVolume);
  v.effectSpeedFlg = LoadShared(u.effectSpeed);
  v.noEffectsOnClick = LoadShared(u.clicksEndEffects);
  for (int i = 0; i < kTransitionTimeCount; ++i)
    v.transitionTimes[i] = LoadShared(u.transitionTimes[i]);
  v.voiceCount = LoadShared(u.voiceCount);
  // All kVoiceBoxes switches are read whatever the count, so the record always carries every box's
  // state.
  for (int i = 0; i < kVoiceBoxes; ++i) v.voiceSwitches[i] = LoadShared(u.voiceOn[i]);
  const save::ShellSettingFields& shell = save::Hooks().shell;
  v.frameRateMode = LoadShared(ShellField(shell.frameRateMode, b.frameRateMode));
  v.fullScreen = LoadShared(ShellField(shell.fullScreen, b.fullScreen));
  v.cursorKind = LoadShared(ShellField(shell.cursorKind, b.cursorKind));
  v.keyboardCursorMode = LoadShared(ShellField(shell.keyboardCursorMode, b.keyboardCursorMode));
  // Sound's enable flag and mode are loaded straight from the sound state. The vertical-sync bool
  // becomes 1 or 0.
  v.soundEnabled = sound::Sound().soundEnabled.load();
  v.soundOperationMode = sound::Sound().operationMode.load();
  v.waitForVerticalSync = graphics::Graphics().display.waitForVerticalBlank ? 1 : 0;
  // The page and the SSE flag are read only from the global block, since they have no other owner
  // here.
  v.configPage = LoadShared(b.configPage);
  v.useSse = LoadShared(b.useSse);
  return v;
}

void StoreLiveConfig(const ConfigValues& v) {
  save::GlobalBlock& b = save::Global();
  // The clamp is done before the lock is taken, so the lock covers only the three stores into the
  // script's settings.
  const int32_t mesSpeed = Percent(v.mesSpeed);
  {
    platform::LockGuard registers(Locks().variable);
    script::GlobalSettings& gs = script::State().global.settings;
    StoreShared(gs.mesSpeed, mesSpeed);
    StoreShared(gs.selectEndFlg, v.selectEndFlg);
    StoreShared(gs.mouseAutoMoveFlg, v.mouseAutoMoveFlg);
  }
  UserSettings& u = Settings();
  // Skip wait, auto speed and the four volumes are clamped to 0..100 on the way in; the other
  // flags are stored as given.
  StoreShared(u.skipWait, Percent(v.skipWait));
  StoreShared(u.skipReadAutomatically, v.skipReadAutomatically);
  StoreShared(u.skipUnread, v.skipUnread);
  StoreShared(u.autoSpeed, Percent(v.autoSpeed));
  StoreShared(u.voiceTextInStep, v.voiceTextInStep);
  StoreShared(u.autoWaitsForVoice, v.autoWaitsForVoice);
  StoreShared(u.readTextColour, v.readTextColour);
  StoreShared(u.rightClickAction, v.rightClickAction);
  StoreShared(u.fontChoice, v.fontChoice);
  StoreShared(u.fadeIn, v.fadeIn);
  StoreShared(u.clickStopsVoice, v.clickStopsVoice);
  StoreShared(u.hideFrameWhileSkipping, v.hideFrameWhileSkipping);
  StoreShared(u.musicVolume, Percent(v.musicVolume));
  StoreShared(u.effectVolume, Percent(v.effectVolume));
  StoreShared(u.voiceVolume, Percent(v.voiceVolume));
  StoreShared(u.movieVolume, Percent(v.movieVolume));
  StoreShared(u.effectSpeed, v.effectSpeedFlg);
  StoreShared(u.clicksEndEffects, v.noEffectsOnClick);
  for (int i = 0; i < kTransitionTimeCount; ++i)
    StoreShared(u.transitionTimes[i], std::max(v.transitionTimes[i], int32_t{0}));
  // Uses the same clamp and the same partial switch write as MirrorIntoBlock. Switches past
  // VoiceBoxCount(voiceCount) keep their stored values.
  const int32_t voiceCount = std::clamp(v.voiceCount, 0, kVoiceSwitches);
  StoreShared(u.voiceCount, voiceCount);
  for (int i = 0; i < VoiceBoxCount(voiceCount); ++i) StoreShared(u.voiceOn[i], v.voiceSwitches[i]);
  const save::ShellSettingFields& shell = save::Hooks().shell;
  StoreShared(ShellField(shell.frameRateMode, b.frameRateMode), v.frameRateMode);
  StoreShared(ShellField(shell.fullScreen, b.fullScreen), v.fullScreen);
  StoreShared(ShellField(shell.cursorKind, b.cursorKind), v.cursorKind);
  StoreShared(ShellField(shell.keyboardCursorMode, b.keyboardCursorMode), v.keyboardCursorMode);
  // Sound goes through its setter functions rather than a plain store into its state.
  sound::SetSoundEnabled(v.soundEnabled != 0);
  sound::SetSoundOperationMode(v.soundOperationMode);
  graphics::Graphics().display.waitForVerticalBlank = v.waitForVerticalSync != 0;

  // Mirroring comes last, so the global block agrees with the owners just written. It repeats the
  // same clamps.
  MirrorIntoBlock(v, &b);
}

void ResetLiveConfig() {
  save::GlobalBlock& b = save::Global();
  // The clock and SSE flag come from the block's processor record. The two INI values default to 2
  // and 0, and VoiceSelect is capped with an error report when it is too large.
  const DefaultSources sources{ClockMhz(b.processor), platform::RecordHasSse(b.processor),
                               ReadConfigInt("SystemState", "SoundOperationMode", 2),
                               ClampedVoiceSelect(ReadConfigInt("SystemState", "VoiceSelect", 0))};
  // The defaults are built over the live values, so the transition times carry through unchanged.
  const ConfigValues d = DefaultConfigValues(LoadLiveConfig(), sources);
  // Switches past the voice page's boxes follow the count too.
  UserSettings& u = Settings();
  // Every voiceOn entry is set, including those past the page's boxes: on up to index voiceCount,
  // off above it. With voiceCount 2, entries 0..2 are on. StoreLiveConfig then rewrites the first
  // boxes with the all-on switches, which agrees.
  for (int i = 0; i < static_cast<int>(std::size(u.voiceOn)); ++i)
    StoreShared(u.voiceOn[i], i <= d.voiceCount ? int32_t{1} : int32_t{0});
  StoreLiveConfig(d);
  // -1 marks that no slot was saved last.
  StoreShared(b.lastSavedSlot, int32_t{-1});
  StoreShared(b.confirmSlotActions, int32_t{1});
  StoreShared(b.rightClickScreen, int32_t{3});
  {
    platform::LockGuard registers(Locks().variable);
    // The registers are inserted under the same variable lock that guards the script settings.
    script::InsertRegister(":AutoIntLayer", 0);
    script::InsertRegister(":IntLayerStop", 0);
  }
  StoreShared(script::State().screenDrawHold, uint8_t{0});
}

}  // namespace nivar::config
