// The calling convention between the engine and the sound-output library. The library exports
// one C function that fills the engine's table of entry points; everything else goes through
// the table. Both sides include this header.
#pragma once

#include <cstddef>

namespace nivar::soundlib {

inline constexpr const char* kGetFunctionName = "NVAR_GetFunction";
inline constexpr size_t kSlotCount = 23;
inline constexpr int kChannelCount = 9;
inline constexpr int kSilentLevel = -10000;  // hundredths of a decibel

// Slot numbers in the table.
enum Slot : size_t {
  kSlotOpen = 1,
  kSlotClose = 2,
  kSlotLoad = 3,
  kSlotStop = 4,
  kSlotPlay = 6,
  kSlotPlayLooped = 7,
  kSlotPause = 8,
  kSlotFadeOutEnd = 9,
  kSlotSetLevel = 15,
  kSlotIsSounding = 18,
  kSlotLengthMs = 20,
  kSlotIsPlaying = 21,
  kSlotSetOutputMode = 22,
};

// Entry points by slot. Every function returns non-zero on success unless noted.
using OpenFn = int (*)(void* window, int rate, int bits, int channels, int channelCount, int mode);
using CloseFn = void (*)();
// A memory image is a complete RIFF WAVE file, copied during the call; a file name is read by
// the library (relative to the current folder, any letter case). The stream value only has to be
// non-zero with a file name.
using LoadFn = int (*)(int channel, const char* fileName, const void* image, int stream);
using ChannelFn = int (*)(int channel);
// position: milliseconds from the start of the sound.
using PlayFn = int (*)(int channel, int loop, int position);
using PlayLoopedFn = int (*)(int channel, int loop, int position, int loopValue);
using SetLevelFn = int (*)(int channel, int level);
using SetOutputModeFn = int (*)(int mode);

// A table slot holds any entry point; callers cast it to the slot's type above.
using AnyFn = void (*)();
// The one export: fills table[0..kSlotCount) (slot 22 may stay null).
using GetFunctionFn = void (*)(AnyFn* table);

}  // namespace nivar::soundlib
