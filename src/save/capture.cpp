// Gathering the subsystems' shares into blocks and scattering blocks back.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/config.h"
#include "core/locks.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "platform/processor.h"
#include "save/default_settings.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "sound/sound.h"
#include "sound/sound_state.h"
#include "text/text_state.h"

namespace nivar::save {
namespace {

// The global block's array and the settings' array have the same length, so the whole-array copy
// in CaptureGlobal and the loop in ApplyGlobal stay within both.
static_assert(kTransitionTimes == kTransitionTimeCount);

// A null field is one the shell did not provide; *out then keeps what it held.
void ReadShell(int32_t* field, int32_t* out) {
  if (field != nullptr) *out = LoadShared(*field);
}

// A null field is skipped, so the value is dropped when the shell did not provide that field.
void WriteShell(int32_t* field, int32_t value) {
  if (field != nullptr) StoreShared(*field, value);
}

// Keeps a percentage within 0..100: 150 becomes 100, -3 becomes 0.
int32_t Percent(int32_t value) {
  return std::clamp(value, 0, 100);
}

// memcpy reads the bytes whatever their alignment in the record; offset must leave four bytes
// after it.
int32_t RecordInt(const platform::ProcessorRecord& record, size_t offset) {
  int32_t v;
  std::memcpy(&v, record.data() + offset, sizeof v);
  return v;
}

// Same as RecordInt, for the float clock at its fixed offset.
float RecordClockMhz(const platform::ProcessorRecord& record) {
  float mhz;
  std::memcpy(&mhz, record.data() + platform::processor_offsets::kClockMhz, sizeof mhz);
  return mhz;
}

// The font table entries of the font numbers in use (index n + 3 for font n).
int FontEnd() {
  // Clamping maxFont bounds the copy: maxFont 5 gives 8, so entries 3..7 are restored; a negative
  // maxFont gives 3 and copies none.
  return std::clamp(text::Text().maxFont, 0, text::kMaxFontLimit) + 3;
}

}  // namespace

// Copies each subsystem's live state into the block field by field; only the script state is read
// under a lock this function takes.
void CaptureGameState(GameStateBlock* out) {
  SaveState& s = Saves();
  out->time = s.time;
  std::memcpy(out->thumbnails, s.thumbnails, sizeof out->thumbnails);
  out->fixedThumbnail = LoadShared(s.fixedThumbnail);
  {
    // Held for the copy so another holder of the lock cannot change the script state halfway
    // through it.
    platform::LockGuard registers(Locks().variable);
    std::memcpy(static_cast<void*>(&out->script), &script::State().game, sizeof out->script);
  }
  graphics::GraphicsState& g = graphics::Graphics();
  std::memcpy(static_cast<void*>(&out->layers), &g.layers, sizeof out->layers);
  // Zeroing first leaves every name row past the engine's current plane count empty in the block.
  std::memset(out->planeNames, 0, sizeof out->planeNames);
  // At most kPlaneNameCapacity rows fit: with 10 planes, rows 0..9 are copied and the rest stay
  // zero.
  const size_t planes = std::min<size_t>(g.planeNames.size(), kPlaneNameCapacity);
  for (size_t n = 0; n < planes; ++n)
    std::memcpy(out->planeNames[n], g.planeNames[n].data(), graphics::kPlaneNameSize);
  for (int n = 0; n < graphics::kWndPlaneCount; ++n)
    std::memcpy(out->wndPlaneNames[n], g.wndNames[n].data(), graphics::kWndPlaneNameSize);
  // The whole font table is saved, though ApplyGameState restores only the entries FontEnd covers.
  std::memcpy(static_cast<void*>(out->fonts), text::Text().fonts, sizeof out->fonts);
  std::memcpy(static_cast<void*>(&out->message), &text::Text().message, sizeof out->message);
  // One read of the channel records, split into three arrays of the block; ApplyGameState joins
  // them back into the same record type.
  const sound::ChannelRecords records = sound::ReadChannelRecords();
  std::memcpy(out->channelNames, records.names, sizeof out->channelNames);
  std::memcpy(out->channelCommands, records.commands, sizeof out->channelCommands);
  std::memcpy(out->channelStreams, records.streams, sizeof out->channelStreams);
  out->movieSlots = movie::ReadMovieRecords();
}

// Writes the block back into the subsystems. Unlike a plain reverse copy, it normalises the
// thumbnail flag, restores only the used fonts and the plane rows the engine has now, recomputes
// the message layouts and clamps the window alpha.
void ApplyGameState(const GameStateBlock& block) {
  SaveState& s = Saves();
  s.time = block.time;
  std::memcpy(s.thumbnails, block.thumbnails, sizeof s.thumbnails);
  // Any non-zero value from a file is stored as 1.
  StoreShared(s.fixedThumbnail, block.fixedThumbnail != 0 ? int32_t{1} : int32_t{0});
  {
    platform::LockGuard registers(Locks().variable);
    std::memcpy(static_cast<void*>(&script::State().game), &block.script, sizeof block.script);
  }
  graphics::GraphicsState& g = graphics::Graphics();
  text::TextState& t = text::Text();
  {
    std::memcpy(static_cast<void*>(&g.layers), &block.layers, sizeof g.layers);
    // Rows are restored only up to the engine's current plane count; saved rows past it are
    // ignored.
    const size_t planes = std::min<size_t>(g.planeNames.size(), kPlaneNameCapacity);
    for (size_t n = 0; n < planes; ++n)
      std::memcpy(g.planeNames[n].data(), block.planeNames[n], graphics::kPlaneNameSize);
    for (int n = 0; n < graphics::kWndPlaneCount; ++n)
      std::memcpy(g.wndNames[n].data(), block.wndPlaneNames[n], graphics::kWndPlaneNameSize);
    // Only the fonts in use: the others hold no face and stay empty.
    std::copy(block.fonts + 3, block.fonts + FontEnd(), t.fonts + 3);
    // The whole message state is copied first, then the two layouts are set from its words and the
    // alpha is clamped.
    t.message = block.message;
    // The rectangles follow from the words as the window's size clips them now.
    text::SetMessageLayout(block.message.layoutWords);
    text::SetNameLayout(block.message.nameLayoutWords);
    // An alpha outside 0..255 is pulled in: 300 becomes 255, -5 becomes 0.
    t.message.windowAlpha = std::clamp(t.message.windowAlpha, 0, 255);
  }
  // Zero-initialised, so anything in ChannelRecords besides the three arrays is written as zero.
  sound::ChannelRecords records{};
  std::memcpy(records.names, block.channelNames, sizeof records.names);
  std::memcpy(records.commands, block.channelCommands, sizeof records.commands);
  std::memcpy(records.streams, block.channelStreams, sizeof records.streams);
  sound::WriteChannelRecords(records);
  // No movie starts here; rebuilding the movies after a screen brings these.
  movie::RestoreMovieRecords(block.movieSlots);
}

// Fields not set here (processor record, OS text, dictionary, last saved slot and the like) keep
// whatever *out held; FillFreshGlobalBlock depends on that when it captures into the live block.
void CaptureGlobal(GlobalBlock* out) {
  {
    platform::LockGuard registers(Locks().variable);
    const script::ScriptGlobalState& sg = script::State().global;
    out->globalInt = sg.globalInt;
    out->globalChar = sg.globalChar;
    std::copy(std::begin(sg.story.nameFormats), std::end(sg.story.nameFormats), out->nameFormats);
    std::memcpy(out->readFlags, sg.story.readFlags, sizeof out->readFlags);
    const script::GlobalSettings& gs = sg.settings;
    out->gameCount = gs.gameCount;
    out->mouseAutoMoveFlg = gs.mouseAutoMoveFlg;
    out->mesSpeed = gs.mesSpeed;
    out->selectEndFlg = gs.selectEndFlg;
    std::copy(std::begin(gs.optionNum), std::end(gs.optionNum), out->optionNum);
    out->systemMenuFlg = gs.systemMenuFlg;
    std::memcpy(out->namePrefix, gs.namePrefix, sizeof out->namePrefix);
    std::memcpy(out->nameSuffix, gs.nameSuffix, sizeof out->nameSuffix);
  }
  const UserSettings& u = Settings();
  out->skipWait = u.skipWait;
  out->skipReadAutomatically = u.skipReadAutomatically;
  out->skipUnread = u.skipUnread;
  out->autoSpeed = u.autoSpeed;
  out->voiceTextInStep = u.voiceTextInStep;
  out->autoWaitsForVoice = u.autoWaitsForVoice;
  out->readTextColour = u.readTextColour;
  out->rightClickAction = u.rightClickAction;
  out->fontChoice = u.fontChoice;
  out->fadeIn = u.fadeIn;
  out->clickStopsVoice = u.clickStopsVoice;
  out->fastText = u.fastText;
  out->hideFrameWhileSkipping = u.hideFrameWhileSkipping;
  out->musicVolume = u.musicVolume;
  out->effectVolume = u.effectVolume;
  out->voiceVolume = u.voiceVolume;
  out->movieVolume = u.movieVolume;
  out->voiceCount = u.voiceCount;
  // Zeroing first makes every switch past the length of voiceOn 0 in the block.
  std::fill(std::begin(out->voiceSwitches), std::end(out->voiceSwitches), 0);
  std::copy(std::begin(u.voiceOn), std::end(u.voiceOn), out->voiceSwitches);
  out->effectSpeedFlg = u.effectSpeed;
  out->noEffectsOnClick = u.clicksEndEffects;
  std::copy(std::begin(u.transitionTimes), std::end(u.transitionTimes), out->transitionTimes);
  const ShellSettingFields& shell = Hooks().shell;
  // Fields the shell did not provide leave the block's values unchanged.
  ReadShell(shell.frameRateMode, &out->frameRateMode);
  ReadShell(shell.fullScreen, &out->fullScreen);
  ReadShell(shell.cursorKind, &out->cursorKind);
  ReadShell(shell.keyboardCursorMode, &out->keyboardCursorMode);
  out->soundEnabled = sound::Sound().soundEnabled.load();
  out->soundOperationMode = sound::Sound().operationMode.load();
  out->waitForVerticalSync = graphics::Graphics().display.waitForVerticalBlank ? 1 : 0;
}

// Copies the block into the subsystems, clamping percentages to 0..100, the voice count to
// 0..kVoiceSwitches and transition times to at least 0; the other fields go in as they stand.
void ApplyGlobal(const GlobalBlock& block) {
  {
    platform::LockGuard registers(Locks().variable);
    script::ScriptGlobalState& sg = script::State().global;
    sg.globalInt = block.globalInt;
    sg.globalChar = block.globalChar;
    std::copy(std::begin(block.nameFormats), std::end(block.nameFormats), sg.story.nameFormats);
    std::memcpy(sg.story.readFlags, block.readFlags, sizeof sg.story.readFlags);
    script::GlobalSettings& gs = sg.settings;
    gs.gameCount = block.gameCount;
    gs.mouseAutoMoveFlg = block.mouseAutoMoveFlg;
    // Percent keeps a stored 150 at 100 instead of passing it on as the message speed.
    gs.mesSpeed = Percent(block.mesSpeed);
    gs.selectEndFlg = block.selectEndFlg;
    std::copy(std::begin(block.optionNum), std::end(block.optionNum), gs.optionNum);
    gs.systemMenuFlg = block.systemMenuFlg;
    std::memcpy(gs.namePrefix, block.namePrefix, sizeof gs.namePrefix);
    std::memcpy(gs.nameSuffix, block.nameSuffix, sizeof gs.nameSuffix);
  }
  UserSettings& u = Settings();
  u.skipWait = Percent(block.skipWait);
  u.skipReadAutomatically = block.skipReadAutomatically;
  u.skipUnread = block.skipUnread;
  u.autoSpeed = Percent(block.autoSpeed);
  u.voiceTextInStep = block.voiceTextInStep;
  u.autoWaitsForVoice = block.autoWaitsForVoice;
  u.readTextColour = block.readTextColour;
  u.rightClickAction = block.rightClickAction;
  u.fontChoice = block.fontChoice;
  u.fadeIn = block.fadeIn;
  u.clickStopsVoice = block.clickStopsVoice;
  u.fastText = block.fastText;
  u.hideFrameWhileSkipping = block.hideFrameWhileSkipping;
  u.musicVolume = Percent(block.musicVolume);
  u.effectVolume = Percent(block.effectVolume);
  u.voiceVolume = Percent(block.voiceVolume);
  u.movieVolume = Percent(block.movieVolume);
  u.voiceCount = std::clamp(block.voiceCount, 0, kVoiceSwitches);
  // Exactly as many switches as voiceOn holds are read; later entries of the block are ignored.
  std::copy(block.voiceSwitches, block.voiceSwitches + std::size(u.voiceOn), u.voiceOn);
  u.effectSpeed = block.effectSpeedFlg;
  u.clicksEndEffects = block.noEffectsOnClick;
  // A time below 0 would turn step counts negative; 0 means "not measured" and runs as 1.
  for (int i = 0; i < kTransitionTimes; ++i)
    u.transitionTimes[i] = std::max(block.transitionTimes[i], int32_t{0});
  const ShellSettingFields& shell = Hooks().shell;
  WriteShell(shell.frameRateMode, block.frameRateMode);
  WriteShell(shell.fullScreen, block.fullScreen);
  WriteShell(shell.cursorKind, block.cursorKind);
  WriteShell(shell.keyboardCursorMode, block.keyboardCursorMode);
  // Sound settings go through the sound setters rather than into the fields CaptureGlobal reads.
  sound::SetSoundEnabled(block.soundEnabled != 0);
  sound::SetSoundOperationMode(block.soundOperationMode);
  graphics::Graphics().display.waitForVerticalBlank = block.waitForVerticalSync != 0;
}

// Builds the live global block for a first run. It captures the current state, takes the processor
// record, fills the defaults and the fields the defaults leave out, and sets the voice switches.
// ApplyGlobal then pushes the result into the subsystems, so every write to b must come before it
// or the subsystems keep the old value.
void FillFreshGlobalBlock() {
  GlobalBlock& b = Global();
  // What the subsystems hold that the defaults leave alone (registers, read flags) stays.
  CaptureGlobal(&b);
  platform::ProcessorSource* source = Hooks().processor;
  // A processor source set in Hooks replaces the real processor.
  b.processor =
      platform::FillProcessorRecord(source != nullptr ? *source : platform::RealProcessor());
  // With a clock of 1800 MHz frameRateMode starts at 1, and at 2400 MHz at 2; the sound mode is
  // the config value, or 2 when unset.
  FillDefaultSettings(b, {RecordClockMhz(b.processor), platform::RecordHasSse(b.processor),
                          ReadConfigInt("SystemState", "SoundOperationMode", 2)});
  // This field and the next four are not set by FillDefaultSettings, so a fresh block sets them
  // here.
  b.fastText = 0;
  // Any non-zero MMX flag in the record is stored as 1.
  b.hasMmx = RecordInt(b.processor, platform::processor_offsets::kMmx) != 0 ? 1 : 0;
  b.lastSavedSlot = -1;
  b.confirmSlotActions = 1;
  b.rightClickScreen = 3;
  int32_t voices = ReadConfigInt("SystemState", "VoiceSelect", 0);
  // The switches of a larger count would not fit the settings the story reads.
  if (voices > kVoiceSwitches) {
    // Reported, then clamped so the run continues with the largest count.
    ReportError("NIVAR.INI: \"VoiceSelect\" = " + std::to_string(voices) + " is above " +
                std::to_string(kVoiceSwitches) + "; using " + std::to_string(kVoiceSwitches));
    voices = kVoiceSwitches;
  }
  b.voiceCount = voices;
  std::fill(std::begin(b.voiceSwitches), std::end(b.voiceSwitches), 0);
  // Two more switches than voices are turned on: with 3 voices, switches 0..4 become 1 and the
  // rest 0.
  std::fill(b.voiceSwitches, b.voiceSwitches + voices + 2, 1);
  ApplyGlobal(b);
  {
    // The two registers are inserted under the variable lock, after ApplyGlobal has set the global
    // state.
    platform::LockGuard registers(Locks().variable);
    script::InsertRegister(":AutoIntLayer", 0);
    script::InsertRegister(":IntLayerStop", 0);
  }
  StoreShared(script::State().screenDrawHold, uint8_t{0});
}

}  // namespace nivar::save
