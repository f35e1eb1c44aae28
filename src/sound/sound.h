// The engine's sound: start and stop, and the one command entry through which everything plays,
// loops, stops and fades sounds on the nine channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivar::sound {

enum SoundCommandCode : int {
  kPlayOnce = 1,
  kPlayLooped = 2,
  kPauseChannel = 3,
  kStopChannel = 4,
  kFadeOut = 5,
  kFadeInOnce = 6,
  kFadeInLooped = 7,
};

// What the game's channels were last told, for saves to start them again: per channel 0 to 5 the
// sound name (cut to 63 bytes), the command once its fade has settled (fade-out 4, fade-in once
// 1, fade-in looped 2) and the stream value.
inline constexpr int kRecordedChannels = 6;
inline constexpr size_t kRecordNameSize = 64;
struct ChannelRecords {
  char names[kRecordedChannels][kRecordNameSize];
  uint8_t commands[kRecordedChannels];
  int32_t streams[kRecordedChannels];
};

// One channel's record, for the channels the game's sound instructions play on (0 to 6): the
// saved ones above, and the voice channel's, kept beside them and carried by no save. Only those
// instructions and the game reset write the voice channel's.
inline constexpr int kGameChannels = 7;
struct ChannelRecord {
  char name[kRecordNameSize];
  uint8_t command;
  int32_t stream;
};

struct SoundStartOptions {
  std::string soundFolder;    // where the pack lies, with its trailing separator
  std::string waveClassName;  // the pack's base name
  std::string libraryPath;    // the sound-output library
  void* window = nullptr;     // handed to the library as is
  bool fadeThread = true;     // false: fades advance only through RunFadePass
};

// Opens the pack "<soundFolder><waveClassName>.idx/.pak", binds the library of
// SoundLibraryPath(), starts the fade thread and the silent loop on channel 8. Reports and
// returns false on any failure; the program then ends.
bool StartSound(const std::string& soundFolder, const std::string& waveClassName);
bool StartSoundWith(const SoundStartOptions& options);

// Ends the fade thread, closes and unloads the library. Calls made afterwards do nothing.
void StopSound();

// name: the sound's name without extension (GBK); command: SoundCommandCode; channel 0 to 8;
// stream non-zero: the library reads "<name>.wav" from the current folder itself; position: ms
// into the sound; volume 0 to 100.
void SoundCommand(std::string_view name, int command, int channel, int stream, int position,
                  int volume);

// The game reset's part: while sound is on, stops the music, effect and voice channels (0 to 6)
// as command 4 does, forgetting their loops. The system sounds of channel 7 and the silent loop
// on channel 8 go on.
void StopGameChannels();

// Level in hundredths of a decibel for a volume of 0 to 100.
int32_t VolumeToLevel(int volume);
// Sets the channel's level for `volume` (clamped to 0 to 100); the library's answer, 0 when
// sound is stopped or the channel is out of range.
int SetChannelVolume(int channel, int volume);
// Non-zero while the channel still sounds; 0 when sound is stopped.
int IsChannelSounding(int channel);
// Length of the channel's loaded sound in milliseconds; 0 when sound is stopped.
int GetChannelLength(int channel);

// The channel records as they stand, and putting saved ones back (they then describe what a
// restore is to start).
ChannelRecords ReadChannelRecords();
void WriteChannelRecords(const ChannelRecords& records);
// One record of channels 0 to 6 as a whole; other channels read empty and write nothing.
ChannelRecord ReadChannelRecord(int channel);
void WriteChannelRecord(int channel, const ChannelRecord& record);

// Settings that live in the global save; their owner keeps these in step.
void SetSoundEnabled(bool enabled);
void SetSoundOperationMode(int mode);

}  // namespace nivar::sound
