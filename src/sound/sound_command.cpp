/*
 * Carries out sound commands on the channels. SoundCommand checks the channel and volume, records
 * the command for saves, then runs it under the sound semaphore. A looped request for the sound
 * already looping on that channel only resets its level. Other commands cancel the channel's fade,
 * then stop, pause or fade out the channel, or stop it and load a sound that LoadAndPlay takes
 * from FindSoundImage or, for streams, from the library's own file read. channelNames remembers
 * each channel's looping sound, and recordLock guards the records.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "archive/archive_state.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "sound/fade.h"
#include "sound/sound.h"
#include "sound/sound_lookup.h"
#include "sound/sound_state.h"

namespace nivar::sound {
namespace {

using namespace soundlib;

constexpr int kFadeMs = 1000;
constexpr int kVoiceChannel = 6;  // the last channel a game plays on

bool IsLoad(int command) {
  return command == kPlayOnce || command == kPlayLooped || command == kFadeInOnce ||
         command == kFadeInLooped;
}

bool IsLooped(int command) {
  return command == kPlayLooped || command == kFadeInLooped;
}

std::string CutName(std::string_view name) {
  // Names are compared and remembered in this cut form, so two names that differ only after
  // kChannelNameMax bytes count as the same loop.
  return std::string(name.substr(0, kChannelNameMax));
}

// The command a channel record keeps: fades count as done.
uint8_t SettledCommand(int command) {
  switch (command) {
    case kFadeOut:
      return kStopChannel;
    case kFadeInOnce:
      return kPlayOnce;
    case kFadeInLooped:
      return kPlayLooped;
    default:
      return static_cast<uint8_t>(command);
  }
}

void RecordCommand(std::string_view name, int command, int channel, int stream) {
  // This runs before the command itself, so the record changes even when playing later fails. Only
  // channels 0 to 5 are kept, and commands outside 1 to 7 are dropped.
  if (channel >= kRecordedChannels || command < kPlayOnce || command > kFadeInLooped) return;
  SoundSystem& s = Sound();
  std::lock_guard lock(s.recordLock);
  ChannelRecords& r = s.records;
  r.commands[channel] = SettledCommand(command);
  // Pause, stop and fade-out change only the command; the name and stream of the last load stay.
  if (!IsLoad(command)) return;
  char* field = r.names[channel];
  // Clearing first leaves the copied name, at most 63 bytes, zero-terminated.
  std::memset(field, 0, kRecordNameSize);
  std::memcpy(field, name.data(), std::min(name.size(), kRecordNameSize - 1));
  r.streams[channel] = stream;
}

void ReportUnreadable(std::string_view name) {
  ReportError(platform::GbkToUtf8(name) + "文件无法读取");
}

// The path lookup ignores letter case, so the name is not lower-cased first: that would change
// GBK characters whose trail byte is a capital letter.
bool StreamFileExists(std::string_view name) {
  std::FILE* f = std::fopen(platform::ResolvePath(std::string(name) + ".wav").c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The wave and Ogg buffers shrink back once a large sound has been handed over.
void TrimBuffers(SoundSystem& s) {
  for (auto* buffer : {&s.waveBuffer, &s.oggBuffer}) {
    if (buffer->capacity() > kSteadyBufferSize) {
      buffer->clear();
      buffer->shrink_to_fit();
    }
  }
}

// Stops the channel, loads the sound and starts it as the command says; false when it ended
// early.
bool LoadAndPlay(std::string_view name, int command, int channel, int stream, int position,
                 int volume) {
  SoundSystem& s = Sound();
  const SoundLibrary& lib = s.library;
  // The channel is stopped before any check, so a load that fails later still leaves it silent.
  lib.Slot<ChannelFn>(kSlotStop)(channel);
  // The loop this stops is gone: a later request for it must load it again, not just set a level.
  s.channelNames[static_cast<size_t>(channel)].clear();
  if (!PauseChecked(5)) return false;
  // A missing stream file and disabled sound end the command without a report.
  if (stream != 0 && !StreamFileExists(name)) return false;
  if (s.soundEnabled.load() == 0) return false;
  int loaded;
  if (stream == 0) {
    SoundImage image =
        FindSoundImage(name, archive::Archive().soundPack, &s.waveBuffer, &s.oggBuffer);
    if (image != SoundImage::kLoaded) {
      // kReadError was reported where the read failed; every other failure is reported here, once.
      if (image != SoundImage::kReadError) ReportUnreadable(name);
      TrimBuffers(s);
      return false;
    }
    loaded = lib.Slot<LoadFn>(kSlotLoad)(channel, nullptr, s.waveBuffer.data(), 0);
    // The buffers are trimmed only after the library has been handed the image in waveBuffer.
    TrimBuffers(s);
  } else {
    std::string file = std::string(name) + ".wav";
    loaded = lib.Slot<LoadFn>(kSlotLoad)(channel, file.c_str(), nullptr, stream);
  }
  if (loaded == 0) {
    ReportUnreadable(name);
    return false;
  }
  if (!PauseChecked(5)) return false;
  switch (command) {
    case kPlayOnce:
      SetChannelVolume(channel, volume);
      lib.Slot<PlayFn>(kSlotPlay)(channel, 0, position);
      break;
    case kPlayLooped:
      // Only looped plays remember their name, for RunCommand's repeat check.
      s.channelNames[channel] = CutName(name);
      SetChannelVolume(channel, volume);
      lib.Slot<PlayLoopedFn>(kSlotPlayLooped)(channel, 1, position, 0);
      break;
    case kFadeInOnce:
      // The fade-in starts from silence: for volume 80, StartFade steps by 4 every 50 ms (1000 /
      // 20).
      lib.Slot<SetLevelFn>(kSlotSetLevel)(channel, kSilentLevel);
      lib.Slot<PlayFn>(kSlotPlay)(channel, 0, position);
      StartFade(kFadeRising, channel, 0, volume, kFadeMs);
      break;
    case kFadeInLooped:
      s.channelNames[channel] = CutName(name);
      lib.Slot<SetLevelFn>(kSlotSetLevel)(channel, kSilentLevel);
      lib.Slot<PlayLoopedFn>(kSlotPlayLooped)(channel, 1, position, 0);
      StartFade(kFadeRising, channel, 0, volume, kFadeMs);
      break;
  }
  return true;
}

// Everything after the semaphore is taken; returning ends the command.
void RunCommand(std::string_view name, int command, int channel, int stream, int position,
                int volume) {
  SoundSystem& s = Sound();
  if (s.quit.load() != 0 || !s.library.bound()) return;
  auto ch = static_cast<size_t>(channel);
  // A looped request for the loop already playing keeps it going from where it is; position and
  // stream are ignored and only the level changes.
  if (IsLooped(command) && s.channelNames[ch] == CutName(name)) {
    s.fades[ch].kind = kNoFade;
    SetChannelVolume(channel, volume);
    return;
  }
  // Every other command, an unknown code included, cancels the fade so the fade thread stops
  // changing the level.
  s.fades[ch].kind = kNoFade;
  const SoundLibrary& lib = s.library;
  if (IsLoad(command)) {
    if (!LoadAndPlay(name, command, channel, stream, position, volume)) return;
  } else if (command == kPauseChannel) {
    if (!PauseChecked(5)) return;
    lib.Slot<ChannelFn>(kSlotPause)(channel);
    s.channelNames[ch].clear();
  } else if (command == kStopChannel) {
    if (!PauseChecked(5)) return;
    lib.Slot<ChannelFn>(kSlotStop)(channel);
    s.channelNames[ch].clear();
  } else if (command == kFadeOut) {
    if (!PauseChecked(5)) return;
    // A channel that is not playing is stopped outright; its fade then stays pending, since the
    // fade thread skips channels that are not playing.
    if (lib.Slot<ChannelFn>(kSlotIsPlaying)(channel) == 0) lib.Slot<ChannelFn>(kSlotStop)(channel);
    StartFade(kFadeFalling, channel, volume, 0, kFadeMs);
    // The level jumps to the start volume at once instead of waiting for the first fade step.
    SetChannelVolume(channel, volume);
    s.channelNames[ch].clear();
  }
  PauseChecked(1);
}

}  // namespace

int32_t VolumeToLevel(int volume) {
  // Hundredths of a decibel, half a decibel per volume step: 100 gives 0, 50 gives -2500 and 1
  // gives -4950, while 0 gives kSilentLevel rather than -5000.
  return volume == 0 ? kSilentLevel : (volume - 100) * 100 / 2;
}

int SetChannelVolume(int channel, int volume) {
  SoundSystem& s = Sound();
  // These calls take a shared hold on libraryUse rather than the sound semaphore.
  std::shared_lock use(s.libraryUse);
  if (!s.library.bound() || channel < 0 || channel >= kChannelCount) return 0;
  return s.library.Slot<SetLevelFn>(kSlotSetLevel)(channel,
                                                   VolumeToLevel(std::clamp(volume, 0, 100)));
}

int IsChannelSounding(int channel) {
  SoundSystem& s = Sound();
  std::shared_lock use(s.libraryUse);
  if (!s.library.bound() || channel < 0 || channel >= kChannelCount) return 0;
  return s.library.Slot<ChannelFn>(kSlotIsSounding)(channel);
}

int GetChannelLength(int channel) {
  SoundSystem& s = Sound();
  std::shared_lock use(s.libraryUse);
  if (!s.library.bound() || channel < 0 || channel >= kChannelCount) return 0;
  return s.library.Slot<ChannelFn>(kSlotLengthMs)(channel);
}

void SoundCommand(std::string_view name, int command, int channel, int stream, int position,
                  int volume) {
  // Channel and volume are checked before recording, so a bad channel or volume leaves no trace in
  // the records.
  if (channel < 0 || channel >= kChannelCount) {
    ReportError("声道编号不合法：" + std::to_string(channel));
    return;
  }
  if (volume < 0 || volume > 100) {
    ReportError("音量不合法：" + std::to_string(volume));
    return;
  }
  RecordCommand(name, command, channel, stream);
  platform::SleepMs(1);
  SoundSemaphoreHold hold;
  RunCommand(name, command, channel, stream, position, volume);
}

ChannelRecords ReadChannelRecords() {
  SoundSystem& s = Sound();
  std::lock_guard lock(s.recordLock);
  return s.records;
}

void WriteChannelRecords(const ChannelRecords& records) {
  SoundSystem& s = Sound();
  std::lock_guard lock(s.recordLock);
  s.records = records;
}

// The voice channel's record follows the saved ones.
static_assert(kVoiceChannel == kRecordedChannels && kGameChannels == kRecordedChannels + 1);

ChannelRecord ReadChannelRecord(int channel) {
  ChannelRecord out{};
  if (channel < 0 || channel >= kGameChannels) return out;
  SoundSystem& s = Sound();
  std::lock_guard lock(s.recordLock);
  // The voice channel's record is kept whole in voiceRecord, apart from the saved arrays.
  if (channel == kVoiceChannel) return s.voiceRecord;
  std::memcpy(out.name, s.records.names[channel], kRecordNameSize);
  out.command = s.records.commands[channel];
  out.stream = s.records.streams[channel];
  return out;
}

void WriteChannelRecord(int channel, const ChannelRecord& record) {
  if (channel < 0 || channel >= kGameChannels) return;
  SoundSystem& s = Sound();
  std::lock_guard lock(s.recordLock);
  if (channel == kVoiceChannel) {
    s.voiceRecord = record;
    return;
  }
  std::memcpy(s.records.names[channel], record.name, kRecordNameSize);
  s.records.commands[channel] = record.command;
  s.records.streams[channel] = record.stream;
}

void StopGameChannels() {
  if (Sound().soundEnabled.load() == 0) return;
  for (int channel = 0; channel <= kVoiceChannel; ++channel) {
    // Each stop goes through SoundCommand, so channels 0 to 5 are recorded as stopped with their
    // names kept, and each stop waits its turn at the semaphore.
    SoundCommand({}, kStopChannel, channel, 0, 0, 0);
  }
}

void SetSoundEnabled(bool enabled) {
  Sound().soundEnabled.store(enabled ? 1 : 0);
}

void SetSoundOperationMode(int mode) {
  Sound().operationMode.store(mode);
}

}  // namespace nivar::sound
