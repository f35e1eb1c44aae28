// The audio device that pulls the mixer's output: SDL audio at 44100 Hz, 16-bit stereo. The only
// part of the library that knows SDL; SDL_AUDIODRIVER picks the driver as usual.
#pragma once

#include <cstdint>

#include "soundlib/mixer.h"

namespace nivar::soundlib {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput() { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default output and starts pulling from `mixer` (which must outlive the output).
  bool Open(Mixer* mixer);
  // Stops pulling (no mixer call runs after it returns) and closes the device.
  void Close();
  bool isOpen() const { return device_ != 0; }

 private:
  uint32_t device_ = 0;
};

}  // namespace nivar::soundlib
