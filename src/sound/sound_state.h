// The sound subsystem's process-wide state.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "sound/sound.h"
#include "sound/sound_library.h"

namespace nivar::sound {

inline constexpr int kChannelCount = soundlib::kChannelCount;
inline constexpr size_t kChannelNameMax = 4095;  // longer names are cut
// The wave and Ogg buffers grow to fit a sound and fall back to this size after a load.
inline constexpr size_t kSteadyBufferSize = 3000000;

enum FadeKind : int32_t { kNoFade = 0, kFadeRising = 1, kFadeFalling = 2, kFadeCancel = 3 };

struct FadeRecord {
  int32_t kind;      // FadeKind
  uint32_t last;     // tick of the last step
  int32_t interval;  // ms between steps
  int32_t from;
  int32_t step;  // signed
  int32_t to;
  int32_t count;  // steps done
};
static_assert(sizeof(FadeRecord) == 7 * 4);

struct SoundSystem {
  // Guarded by Locks().sound.
  std::vector<uint8_t> waveBuffer;
  std::vector<uint8_t> oggBuffer;
  std::array<std::string, kChannelCount> channelNames;
  std::array<FadeRecord, kChannelCount> fades{};
  // Written by every command for channels 0 to 5, whether or not sound plays; under recordLock.
  ChannelRecords records{};
  ChannelRecord voiceRecord{};  // channel 6's, under recordLock
  std::mutex recordLock;

  SoundLibrary library;
  // Calls made without the sound semaphore hold this shared; unloading holds it exclusively.
  std::shared_mutex libraryUse;

  platform::ThreadSlot fadeThread;
  std::atomic<int32_t> started{0};
  std::atomic<int32_t> quit{0};

  // Settings of the global save, set by their owner.
  std::atomic<int32_t> soundEnabled{1};
  std::atomic<int32_t> operationMode{2};
};

SoundSystem& Sound();

// Holds the sound semaphore for a scope, waiting for it in steps of 1000 ms.
class SoundSemaphoreHold {
 public:
  SoundSemaphoreHold();
  ~SoundSemaphoreHold();
  SoundSemaphoreHold(const SoundSemaphoreHold&) = delete;
  SoundSemaphoreHold& operator=(const SoundSemaphoreHold&) = delete;
};

// Sleeps `ms`; false once sound is stopping, so the caller ends its work.
bool PauseChecked(uint32_t ms);

}  // namespace nivar::sound
