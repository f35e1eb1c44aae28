// The player of one slot: a thread that reads and decodes the movie ahead of time and hands each
// picture to its sink when the playback clock reaches it, while the sound plays on an audio
// stream whose progress is that clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "movie/media_source.h"
#include "movie/playback_clock.h"
#include "movie/video_sink.h"
#include "platform/audio_output.h"
#include "platform/thread.h"

namespace nivar::movie {

enum class PlayerState { kStopped, kPaused, kRunning };

class MoviePlayer {
 public:
  // Stopped at the movie's start. `sink` is needed only when the source has video. Null when no
  // thread could start.
  static std::shared_ptr<MoviePlayer> Start(std::unique_ptr<MediaSource> source,
                                            std::unique_ptr<VideoSink> sink,
                                            std::unique_ptr<platform::AudioStream> audio,
                                            float gain);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  void Run();
  void Pause();
  void Stop();
  PlayerState State();
  // Milliseconds from the start; at the end, the movie's length.
  int64_t PositionMs();
  // To `ms` (within the movie); the state stays as it was.
  void SeekMs(int64_t ms);
  // The position has reached the movie's end.
  bool ReachedEnd();
  // True once for each time playback reached the end.
  bool TakeComplete();
  // Stops the sound and the pictures and lets the thread end (it holds the player until then).
  void Close();

 private:
  MoviePlayer(std::unique_ptr<MediaSource> source, std::unique_ptr<VideoSink> sink,
              std::unique_ptr<platform::AudioStream> audio, float gain);

  struct Picture {
    int64_t ptsMs = 0;
    std::vector<uint8_t> rows;
  };
  enum class Work { kNone, kVideo, kAudio };

  void Loop();
  Work NextWork();
  void Decode(Work work, std::unique_lock<std::mutex>& lock);
  void DeliverDue(std::unique_lock<std::mutex>& lock);
  void CheckEnd();
  int64_t ClampToLength(int64_t ms) const;
  void QueueAudio(std::vector<int16_t>& samples, int64_t ptsMs);

  // Decoding happens under decodeMutex_ alone, so queries and commands are not held up by it;
  // a seek takes both (decodeMutex_ first).
  std::mutex decodeMutex_;
  std::unique_ptr<MediaSource> source_;
  VideoFrame decoded_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<VideoSink> sink_;
  std::unique_ptr<platform::AudioStream> audio_;
  PlaybackClock clock_;
  const float gain_;
  const bool hasVideo_, hasAudio_;
  const int64_t lengthMs_;  // -1 unknown
  PlayerState state_ = PlayerState::kStopped;
  std::deque<Picture> pictures_;
  std::vector<std::vector<uint8_t>> spare_;
  bool videoEnded_ = false, audioEnded_ = false;
  bool complete_ = false, completePending_ = false;
  int64_t endMs_ = 0;
  int64_t seekTargetMs_ = 0;  // frames and samples before it are passed over
  uint64_t generation_ = 0;   // counts seeks, so a decode that raced one is dropped
  bool quit_ = false;
  platform::ThreadSlot thread_;
};

}  // namespace nivar::movie
