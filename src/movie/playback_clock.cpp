/*
 * Measures the playback position from an anchor: the position, platform tick and audio frames
 * played when Anchor last ran. While sound waits to play, time follows the frames played;
 * otherwise it follows the tick. NowMs re-anchors whenever it switches between the two, so the
 * position does not jump.
 */
#include "movie/playback_clock.h"

#include "platform/clock.h"

namespace nivar::movie {

void PlaybackClock::Anchor(int64_t ms) {
  anchorMs_ = ms;
  anchorTick_ = platform::TickMs();
  byAudio_ = audio_ != nullptr && audio_->FramesWaiting() > 0;
  anchorFrames_ = audio_ != nullptr ? audio_->FramesPlayed() : 0;
}

void PlaybackClock::Start() {
  if (running_) return;
  Anchor(anchorMs_);
  running_ = true;
}

void PlaybackClock::Stop() {
  if (!running_) return;
  // The position freezes here, and Start re-anchors at it, so the time spent stopped is not
  // counted.
  anchorMs_ = NowMs();
  running_ = false;
}

void PlaybackClock::Set(int64_t ms) {
  Anchor(ms);
}

int64_t PlaybackClock::NowMs() {
  if (!running_) return anchorMs_;
  if (byAudio_) {
    const uint64_t played = audio_->FramesPlayed();
    const int64_t ms =
        anchorMs_ + static_cast<int64_t>((played - anchorFrames_) * 1000 / platform::kAudioRate);
    // The sound ran dry: the clock goes on from here.
    if (audio_->FramesWaiting() == 0) Anchor(ms);
    return ms;
  }
  const int64_t ms = anchorMs_ + platform::Elapsed(platform::TickMs(), anchorTick_);
  // Sound to follow again.
  if (audio_ != nullptr && audio_->FramesWaiting() > 0) Anchor(ms);
  return ms;
}

}  // namespace nivar::movie
