// Audio streams without a device: the platform clock plays what is queued.
#include <algorithm>

#include "platform/audio_output.h"
#include "platform/clock.h"

namespace nivar::platform {
namespace {

// Stands in for a playing stream. Frames count as played at kAudioRate per second of platform
// clock time since the last anchor, never more than were queued. Queued samples are also copied to
// the shared store, when there is one.
class HeadlessStream final : public AudioStream {
 public:
  explicit HeadlessStream(std::shared_ptr<HeadlessAudioDevice::Store> store)
      : store_(std::move(store)) {}

  void Queue(const int16_t* samples, size_t frames) override {
    {
      std::lock_guard lock(mutex_);
      Update();
      // A stream that ran dry plays the new frames from now on, as a device would.
      if (played_ == queued_) Anchor(played_);
      queued_ += frames;
    }
    if (!store_) return;
    std::lock_guard lock(store_->mutex);
    // Room is counted in samples: keepFrames times kAudioChannels, less what is already kept. Once
    // the store is full, later samples are dropped.
    const size_t room = store_->keepFrames * kAudioChannels - store_->samples.size();
    const size_t n = std::min(room, frames * kAudioChannels);
    store_->samples.insert(store_->samples.end(), samples, samples + n);
  }
  uint64_t FramesPlayed() override {
    std::lock_guard lock(mutex_);
    Update();
    return played_;
  }
  uint64_t FramesWaiting() override {
    std::lock_guard lock(mutex_);
    Update();
    return queued_ - played_;
  }
  void SetPaused(bool paused) override {
    std::lock_guard lock(mutex_);
    Update();
    paused_ = paused;
    // Re-anchoring at the current count keeps the time spent paused from counting as played after
    // resuming.
    Anchor(played_);
  }
  void Clear() override {
    std::lock_guard lock(mutex_);
    queued_ = played_ = 0;
    Anchor(0);
  }

 private:
  void Anchor(uint64_t frames) {
    base_ = frames;
    anchorTick_ = TickMs();
  }
  void Update() {
    if (paused_) return;
    // Due frames are base_ plus elapsed milliseconds times kAudioRate / 1000, with the product
    // taken in 64 bits; played_ never passes queued_.
    const uint64_t due = base_ + uint64_t{Elapsed(TickMs(), anchorTick_)} * kAudioRate / 1000;
    played_ = std::min(due, queued_);
  }

  std::mutex mutex_;
  std::shared_ptr<HeadlessAudioDevice::Store> store_;
  uint64_t queued_ = 0, played_ = 0;
  uint64_t base_ = 0;  // frames played at anchorTick_
  uint32_t anchorTick_ = TickMs();
  // Streams start paused, so nothing counts as played until SetPaused(false).
  bool paused_ = true;
};

}  // namespace

HeadlessAudioDevice::HeadlessAudioDevice(size_t keepFrames)
    : store_(keepFrames > 0 ? std::make_shared<Store>() : nullptr) {
  if (store_) store_->keepFrames = keepFrames;
}

std::unique_ptr<AudioStream> HeadlessAudioDevice::OpenStream() {
  return std::make_unique<HeadlessStream>(store_);
}

std::vector<int16_t> HeadlessAudioDevice::Kept() {
  if (!store_) return {};
  std::lock_guard lock(store_->mutex);
  return store_->samples;
}

}  // namespace nivar::platform
