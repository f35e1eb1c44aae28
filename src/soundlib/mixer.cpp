/*
 * Keeps, for each channel, a shared immutable copy of a sound's samples with its position in
 * output frames, flags and gain, all under one mutex shared by the control calls and the device
 * thread's Render. Load and Unload swap the sample pointer and let the old samples be freed after
 * the lock is released. Play, Stop, TogglePause and SetLevel change only position, flags or gain.
 * Render walks each sounding channel, converting its samples as it goes into a 32-bit accumulator,
 * and saturates the sum to 16 bits.
 */
#include "soundlib/mixer.h"

#include <algorithm>
#include <cmath>

#include "soundlib/sound_api.h"

namespace nivar::soundlib {

// Gain is 65536 * 10^(level/2000): -600 gives 10^-0.3 of full, rounded to 32846, and 0 gives
// 65536.
int32_t GainForLevel(int level) {
  if (level <= kSilentLevel) return 0;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, level / 2000.0)));
}

Mixer::Mixer(int channelCount) : channels_(static_cast<size_t>(channelCount)) {}

bool Mixer::Load(int channel, const WaveInfo& wave) {
  if (!Valid(channel)) return false;
  // The copy and the length calculations happen before the lock is taken, so a large copy does not
  // hold up Render.
  auto shared = std::make_shared<const SourcePcm>(CopySamples(wave));
  const int lengthMs = DurationMs(*shared);
  const size_t frames = OutputFrameCount(*shared);
  std::shared_ptr<const SourcePcm> old;
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  old = std::move(c.pcm);  // freed after the lock is left
  c.pcm = std::move(shared);
  c.lengthMs = lengthMs;
  c.frames = frames;
  c.frame = 0;
  // A load leaves the channel stopped at its start; the previous loop flag and gain are kept.
  c.playing = false;
  c.paused = false;
  return true;
}

bool Mixer::Unload(int channel) {
  if (!Valid(channel)) return false;
  std::shared_ptr<const SourcePcm> old;
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  old = std::move(c.pcm);
  c.pcm.reset();
  c.lengthMs = 0;
  c.frames = 0;
  c.frame = 0;
  c.playing = false;
  c.paused = false;
  return true;
}

bool Mixer::Play(int channel, bool loop, int positionMs) {
  if (!Valid(channel)) return false;
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  if (!c.pcm) return false;
  const size_t frames = c.frames;
  // Milliseconds become output frames: 1500 ms gives 66150. A negative position starts at 0; a
  // looped start wraps (66150 into a 44100-frame sound begins at 22050), while a one-shot past the
  // end is clamped and left not playing.
  size_t start = static_cast<size_t>(uint64_t(std::max(positionMs, 0)) * kOutputRate / 1000);
  if (loop && frames > 0) start %= frames;
  c.frame = std::min(start, frames);
  c.loop = loop;
  c.paused = false;
  c.playing = c.frame < frames;
  return true;
}

bool Mixer::Stop(int channel) {
  if (!Valid(channel)) return false;
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  c.playing = false;
  c.paused = false;
  c.frame = 0;
  return true;
}

bool Mixer::TogglePause(int channel) {
  if (!Valid(channel)) return false;
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  // On a stopped channel this changes nothing but still reports success.
  if (c.playing) c.paused = !c.paused;
  return true;
}

bool Mixer::SetLevel(int channel, int level) {
  // Levels above 0 or below kSilentLevel are refused and leave the gain unchanged.
  if (!Valid(channel) || level > 0 || level < kSilentLevel) return false;
  int32_t gain = GainForLevel(level);
  std::lock_guard lock(mutex_);
  channels_[static_cast<size_t>(channel)].gain = gain;
  return true;
}

bool Mixer::IsSounding(int channel) const {
  if (!Valid(channel)) return false;
  std::lock_guard lock(mutex_);
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.playing && !c.paused;
}

bool Mixer::IsPlaying(int channel) const {
  if (!Valid(channel)) return false;
  std::lock_guard lock(mutex_);
  return channels_[static_cast<size_t>(channel)].playing;
}

int Mixer::LengthMs(int channel) const {
  if (!Valid(channel)) return 0;
  std::lock_guard lock(mutex_);
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.pcm ? c.lengthMs : 0;
}

size_t Mixer::HeldBytes(int channel) const {
  if (!Valid(channel)) return 0;
  std::lock_guard lock(mutex_);
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.pcm ? c.pcm->samples.capacity() : 0;
}

void Mixer::Render(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  // The accumulator is resized inside the lock on every call; 32-bit sums let several full-scale
  // channels add up without wrapping before the clamp.
  accumulator_.assign(frames * 2, 0);
  for (Channel& c : channels_) {
    if (!c.playing || c.paused) continue;
    size_t done = 0;
    while (done < frames && c.playing) {
      // A run stops at the sound's end; a looping channel then goes round again from frame 0,
      // while a one-shot stops and leaves the rest of this buffer silent.
      const size_t run = std::min(frames - done, c.frames - c.frame);
      int32_t* a = accumulator_.data() + done * 2;
      const int32_t gain = c.gain;
      ConvertFrames(*c.pcm, c.frame, run, [&a, gain](int left, int right) {
        // 16.16 multiply: a gain of 32768 halves each sample.
        a[0] += (left * gain) >> 16;
        a[1] += (right * gain) >> 16;
        a += 2;
      });
      done += run;
      c.frame += run;
      if (c.frame == c.frames) {
        c.frame = 0;
        c.playing = c.loop;
      }
    }
  }
  for (size_t i = 0; i < frames * 2; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(accumulator_[i], -32768, 32767));
  }
}

}  // namespace nivar::soundlib
