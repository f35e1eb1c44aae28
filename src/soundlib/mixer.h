// The library's mixer: nine channels of loaded sounds summed into 16-bit stereo. It knows no
// device; the output calls Render from its own thread, everything else may come from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "soundlib/pcm_convert.h"

namespace nivar::soundlib {

class Mixer {
 public:
  explicit Mixer(int channelCount);

  int channelCount() const { return static_cast<int>(channels_.size()); }

  // Replaces the channel's sound (stopping it) with a copy of the wave's samples, kept in their
  // own format and converted as they play.
  bool Load(int channel, const WaveInfo& wave);
  // Drops the channel's sound, so a failed load leaves nothing to play.
  bool Unload(int channel);
  // Starts the loaded sound positionMs into it; a looped sound starts over at its end.
  bool Play(int channel, bool loop, int positionMs);
  bool Stop(int channel);
  // Holds a playing channel where it is, or lets a held one go on.
  bool TogglePause(int channel);
  // level: hundredths of a decibel, 0 (full) down to -10000 (silent).
  bool SetLevel(int channel, int level);

  // Playing and not held.
  bool IsSounding(int channel) const;
  // Started and not yet ended or stopped (a held channel still plays).
  bool IsPlaying(int channel) const;
  // Length of the loaded sound in milliseconds; 0 without one.
  int LengthMs(int channel) const;
  // Bytes of samples held for the channel's sound.
  size_t HeldBytes(int channel) const;

  // Mixes the next `frames` stereo frames into out (2 * frames samples), saturating.
  void Render(int16_t* out, size_t frames);

 private:
  struct Channel {
    std::shared_ptr<const SourcePcm> pcm;
    int lengthMs = 0;
    size_t frames = 0;  // output frames of the sound
    size_t frame = 0;   // next output frame to play
    bool playing = false;
    bool paused = false;
    bool loop = false;
    int32_t gain = 65536;  // 16.16 fixed point
  };

  bool Valid(int channel) const { return channel >= 0 && channel < channelCount(); }

  mutable std::mutex mutex_;
  std::vector<Channel> channels_;
  std::vector<int32_t> accumulator_;
};

// 16.16 gain for a level in hundredths of a decibel; exactly 0 at -10000 and below.
int32_t GainForLevel(int level);

}  // namespace nivar::soundlib
