// Streams of sound played through the machine's audio device, each with the count of frames it
// has played, which is the clock of whatever it accompanies. Backends: SDL (a real device) and
// headless (nothing is heard; the platform clock plays the frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nivar::platform {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

// Interleaved signed 16-bit stereo frames at kAudioRate, played in the order queued.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual void Queue(const int16_t* samples, size_t frames) = 0;
  // Frames played since the stream opened or was last cleared; never more than were queued.
  virtual uint64_t FramesPlayed() = 0;
  // Frames queued and not yet played.
  virtual uint64_t FramesWaiting() = 0;
  // A paused stream plays nothing and keeps what waits. Streams open paused.
  virtual void SetPaused(bool paused) = 0;
  // Drops what waits; the played count starts again at 0.
  virtual void Clear() = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A new stream, paused; never null (a device that cannot play gives a headless stream).
  virtual std::unique_ptr<AudioStream> OpenStream() = 0;
};

// Plays nothing: while a stream is not paused, frames count as played as the platform clock
// passes. Keeps the first `keepFrames` frames queued on its streams, for listening to in tests.
class HeadlessAudioDevice final : public AudioDevice {
 public:
  explicit HeadlessAudioDevice(size_t keepFrames = 0);
  std::unique_ptr<AudioStream> OpenStream() override;
  std::vector<int16_t> Kept();

  struct Store {
    std::mutex mutex;
    size_t keepFrames = 0;
    std::vector<int16_t> samples;
  };

 private:
  std::shared_ptr<Store> store_;
};

// SDL's default device. Where no device opens, or SDL's dummy driver is chosen (headless runs),
// its streams are headless ones that keep time by the clock.
AudioDevice& SdlAudioDevice();

// The process's device: the one installed, else SdlAudioDevice(). The device must outlive its use.
AudioDevice& GetAudioDevice();
void SetAudioDevice(AudioDevice* device);

}  // namespace nivar::platform
