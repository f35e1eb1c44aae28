// Audio streams on SDL's default device, one device opening per stream; SDL mixes and converts.
#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/audio_output.h"

namespace nivar::platform {
namespace {

// One int16 sample per channel; every byte count SDL reports is turned into frames through this.
constexpr uint32_t kBytesPerFrame = kAudioChannels * sizeof(int16_t);

class SdlStream final : public AudioStream {
 public:
  explicit SdlStream(SDL_AudioDeviceID device) : device_(device) {}
  // Each stream called SDL_InitSubSystem itself in OpenStream; quitting here balances that one
  // call.
  ~SdlStream() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Queue(const int16_t* samples, size_t frames) override {
    std::lock_guard lock(mutex_);
    // Only frames SDL accepted are counted, so FramesPlayed, which is queued_ minus what SDL still
    // holds, never counts a rejected block.
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * kBytesPerFrame)) == 0)
      queued_ += frames;
  }
  uint64_t FramesPlayed() override {
    std::lock_guard lock(mutex_);
    return queued_ - Waiting();
  }
  uint64_t FramesWaiting() override {
    std::lock_guard lock(mutex_);
    return Waiting();
  }
  // Not under the mutex, as it touches neither queued_ nor the queue.
  void SetPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void Clear() override {
    std::lock_guard lock(mutex_);
    SDL_ClearQueuedAudio(device_);
    // Resetting the count together with the queue starts FramesPlayed over at zero.
    queued_ = 0;
  }

 private:
  uint64_t Waiting() { return SDL_GetQueuedAudioSize(device_) / kBytesPerFrame; }

  std::mutex mutex_;
  SDL_AudioDeviceID device_;
  uint64_t queued_ = 0;
};

class SdlDevice final : public AudioDevice {
 public:
  std::unique_ptr<AudioStream> OpenStream() override {
    // Each fallback below first quits the subsystem it just initialised, so SDL's init count stays
    // balanced.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return headless_.OpenStream();
    // The dummy driver would pace nothing audible; the clock serves better.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return headless_.OpenStream();
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // With no allowed changes, SDL converts to the wanted format, so kBytesPerFrame matches what
    // is queued. SDL opens the device paused, and SetPaused(false) starts playback.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return headless_.OpenStream();
    }
    return std::make_unique<SdlStream>(device);
  }

 private:
  HeadlessAudioDevice headless_;
};

}  // namespace

AudioDevice& SdlAudioDevice() {
  static SdlDevice* const device = new SdlDevice();  // streams may outlive static destruction
  return *device;
}

}  // namespace nivar::platform
