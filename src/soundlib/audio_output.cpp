/*
 * Opens an SDL playback device whose callback pulls 16-bit stereo frames from the mixer, and
 * closes it again; the SDL audio subsystem is initialised on each open and quit on a failed open
 * or on close.
 */
#include "soundlib/audio_output.h"

#include <SDL.h>

namespace nivar::soundlib {
namespace {

void Pull(void* userdata, Uint8* stream, int length) {
  auto* mixer = static_cast<Mixer*>(userdata);
  // One 16-bit stereo frame is 4 bytes, so a 4096-byte request asks the mixer for 1024 frames.
  mixer->Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

}  // namespace

bool AudioOutput::Open(Mixer* mixer) {
  // A second Open while a device is open fails rather than replacing it.
  if (device_ != 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Pull;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts when the hardware differs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace nivar::soundlib
