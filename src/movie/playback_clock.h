// The time a movie has reached: carried by the sound while the audio stream has something to
// play, and by the platform clock while it has not (no sound, or the sound ran out first).
#pragma once

#include <cstdint>

#include "platform/audio_output.h"

namespace nivar::movie {

class PlaybackClock {
 public:
  // `audio` null: the platform clock alone. The stream must outlive the clock.
  explicit PlaybackClock(platform::AudioStream* audio) : audio_(audio) {}

  void Start();
  void Stop();
  // The position becomes `ms`; the audio stream was just cleared.
  void Set(int64_t ms);
  int64_t NowMs();
  bool Running() const { return running_; }

 private:
  void Anchor(int64_t ms);

  platform::AudioStream* audio_;
  bool running_ = false;
  bool byAudio_ = false;
  int64_t anchorMs_ = 0;  // the position at the anchor
  uint64_t anchorFrames_ = 0;
  uint32_t anchorTick_ = 0;
};

}  // namespace nivar::movie
