/*
 * Keeps the installed audio device and falls back to SDL's device when none is set.
 */
#include "platform/audio_output.h"

#include <atomic>

namespace nivar::platform {
namespace {
std::atomic<AudioDevice*> g_device{nullptr};
}  // namespace

AudioDevice& GetAudioDevice() {
  AudioDevice* device = g_device.load(std::memory_order_acquire);
  // A null pointer means nothing is installed, so SDL's device is returned.
  return device != nullptr ? *device : SdlAudioDevice();
}

void SetAudioDevice(AudioDevice* device) {
  g_device.store(device, std::memory_order_release);
}

}  // namespace nivar::platform
