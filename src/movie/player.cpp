/*
 * Plays one MediaSource on a thread of its own. Loop hands due pictures to the VideoSink, decodes
 * ahead into a small picture queue and the audio stream, marks the end, then sleeps until the next
 * picture is due or wake_ is notified. Control calls change state under mutex_. Decoding runs
 * under decodeMutex_ with mutex_ released, and generation_ lets a seek discard work begun before
 * it. Picture buffers are recycled through spare_.
 */
#include "movie/player.h"

#include <algorithm>
#include <chrono>

namespace nivar::movie {
namespace {

constexpr size_t kQueuedPictures = 3;
// Sound decoded ahead of what plays: enough to ride over a slow picture, little enough that a
// pause or seek drops nothing audible.
constexpr uint64_t kAudioLeadFrames = platform::kAudioRate / 4;
constexpr int64_t kIdleWaitMs = 10;
constexpr uint32_t kCloseWaitMs = 1000;

}  // namespace

MoviePlayer::MoviePlayer(std::unique_ptr<MediaSource> source, std::unique_ptr<VideoSink> sink,
                         std::unique_ptr<platform::AudioStream> audio, float gain)
    : source_(std::move(source)),
      sink_(std::move(sink)),
      audio_(source_->HasAudio() ? std::move(audio) : nullptr),
      clock_(audio_.get()),
      gain_(gain),
      hasVideo_(source_->HasVideo() && sink_ != nullptr),
      hasAudio_(audio_ != nullptr),
      lengthMs_(source_->DurationMs()) {}

MoviePlayer::~MoviePlayer() = default;

std::shared_ptr<MoviePlayer> MoviePlayer::Start(std::unique_ptr<MediaSource> source,
                                                std::unique_ptr<VideoSink> sink,
                                                std::unique_ptr<platform::AudioStream> audio,
                                                float gain) {
  std::shared_ptr<MoviePlayer> player(
      new MoviePlayer(std::move(source), std::move(sink), std::move(audio), gain));
  // The thread keeps the player alive until it has seen the quit.
  if (!player->thread_.Start([player] { player->Loop(); })) return nullptr;
  return player;
}

void MoviePlayer::Run() {
  std::lock_guard lock(mutex_);
  if (state_ == PlayerState::kRunning) return;
  if (sink_) sink_->Starting();
  state_ = PlayerState::kRunning;
  if (audio_) audio_->SetPaused(false);
  clock_.Start();
  // Running again at the end completes again at once.
  if (complete_) completePending_ = true;
  wake_.notify_all();
}

void MoviePlayer::Pause() {
  std::lock_guard lock(mutex_);
  state_ = PlayerState::kPaused;
  clock_.Stop();
  if (audio_) audio_->SetPaused(true);
}

void MoviePlayer::Stop() {
  std::lock_guard lock(mutex_);
  state_ = PlayerState::kStopped;
  clock_.Stop();
  if (audio_) audio_->SetPaused(true);
}

PlayerState MoviePlayer::State() {
  std::lock_guard lock(mutex_);
  return state_;
}

int64_t MoviePlayer::ClampToLength(int64_t ms) const {
  return lengthMs_ > 0 ? std::min(ms, lengthMs_) : ms;
}

int64_t MoviePlayer::PositionMs() {
  std::lock_guard lock(mutex_);
  return complete_ ? endMs_ : ClampToLength(clock_.NowMs());
}

bool MoviePlayer::ReachedEnd() {
  std::lock_guard lock(mutex_);
  return complete_ || (lengthMs_ > 0 && clock_.NowMs() >= lengthMs_);
}

bool MoviePlayer::TakeComplete() {
  std::lock_guard lock(mutex_);
  const bool pending = completePending_;
  completePending_ = false;
  return pending;
}

void MoviePlayer::SeekMs(int64_t ms) {
  // decodeMutex_ is taken first so the seek waits out any decode in progress. Decode never holds
  // mutex_ while taking decodeMutex_, so this order cannot deadlock.
  ms = std::max<int64_t>(0, ClampToLength(ms));
  std::lock_guard decoding(decodeMutex_);
  std::lock_guard lock(mutex_);
  source_->Seek(ms);
  for (Picture& p : pictures_) spare_.push_back(std::move(p.rows));
  pictures_.clear();
  if (audio_) audio_->Clear();
  clock_.Set(ms);
  videoEnded_ = audioEnded_ = false;
  complete_ = completePending_ = false;
  // The source lands on a key frame at or before ms. Video decoded before this target is not
  // converted, and audio before it is trimmed; any decode begun earlier is discarded through
  // generation_.
  seekTargetMs_ = ms;
  ++generation_;
  wake_.notify_all();
}

void MoviePlayer::Close() {
  if (sink_) sink_->Detach();
  {
    std::lock_guard lock(mutex_);
    state_ = PlayerState::kStopped;
    clock_.Stop();
    if (audio_) {
      audio_->SetPaused(true);
      audio_->Clear();
    }
    quit_ = true;
    wake_.notify_all();
  }
  // At most kCloseWaitMs is waited. Past that, the thread runs on with its own reference to the
  // player until it sees quit_.
  thread_.WaitExit(kCloseWaitMs);
}

MoviePlayer::Work MoviePlayer::NextWork() {
  const bool wantVideo = hasVideo_ && !videoEnded_ && pictures_.size() < kQueuedPictures;
  const bool wantAudio = hasAudio_ && !audioEnded_ && audio_->FramesWaiting() < kAudioLeadFrames;
  // An empty picture queue comes first: a frame is due soonest.
  if (wantVideo && (pictures_.empty() || !wantAudio)) return Work::kVideo;
  if (wantAudio) return Work::kAudio;
  return Work::kNone;
}

void MoviePlayer::QueueAudio(std::vector<int16_t>& samples, int64_t ptsMs) {
  size_t skip = 0;
  if (ptsMs < seekTargetMs_) {
    // A block timed 40 ms before the target loses 40 ms worth of frames, times kAudioChannels
    // samples. A block that ends before the target is dropped whole.
    skip = static_cast<size_t>((seekTargetMs_ - ptsMs) * platform::kAudioRate / 1000) *
           platform::kAudioChannels;
  }
  if (skip >= samples.size()) return;
  if (gain_ < 1.0f) {
    for (size_t i = skip; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(static_cast<float>(samples[i]) * gain_);
  }
  audio_->Queue(samples.data() + skip, (samples.size() - skip) / platform::kAudioChannels);
}

// Decodes one picture or one block of sound without mutex_, and keeps it unless a seek came in
// between.
void MoviePlayer::Decode(Work work, std::unique_lock<std::mutex>& lock) {
  const uint64_t generation = generation_;
  const int width = hasVideo_ ? sink_->Width() : 0, height = hasVideo_ ? sink_->Height() : 0;
  std::vector<uint8_t> rows;
  if (work == Work::kVideo) {
    if (!spare_.empty()) {
      rows = std::move(spare_.back());
      spare_.pop_back();
    }
    rows.resize(size_t(width) * size_t(height) * 3);
  }
  lock.unlock();
  bool got = false, converted = false;
  int64_t ptsMs = 0;
  std::vector<int16_t> samples;
  {
    std::lock_guard decoding(decodeMutex_);
    if (work == Work::kVideo) {
      got = source_->ReadVideo(&decoded_);
      ptsMs = decoded_.ptsMs;
      // Frames before the seek target are decoded but not converted, which skips from the key
      // frame to the target without showing the frames in between.
      converted = got && ptsMs >= seekTargetMs_ &&
                  source_->ConvertVideo(decoded_, rows.data(), width, height, width * 3);
    } else {
      got = source_->ReadAudio(&samples, &ptsMs);
    }
  }
  lock.lock();
  // A seek came while mutex_ was released, so the result belongs to the old position. It is
  // dropped, and its buffer goes back to spare_.
  if (generation != generation_) {
    if (!rows.empty()) spare_.push_back(std::move(rows));
    return;
  }
  if (work == Work::kVideo) {
    // Only a failed read ends the video. A frame that was read but not converted just returns its
    // buffer.
    if (!got) videoEnded_ = true;
    if (converted) {
      pictures_.push_back({ptsMs, std::move(rows)});
    } else if (!rows.empty()) {
      spare_.push_back(std::move(rows));
    }
  } else if (!got) {
    audioEnded_ = true;
  } else {
    QueueAudio(samples, ptsMs);
  }
}

// Hands over the latest picture whose time has come; older ones were too late and are dropped.
void MoviePlayer::DeliverDue(std::unique_lock<std::mutex>& lock) {
  if (state_ != PlayerState::kRunning || pictures_.empty()) return;
  const int64_t now = clock_.NowMs();
  if (pictures_.front().ptsMs > now) return;
  // At now=100 with pictures at 40, 80 and 120, the picture at 40 is dropped and the one at 80 is
  // delivered.
  while (pictures_.size() > 1 && pictures_[1].ptsMs <= now) {
    spare_.push_back(std::move(pictures_.front().rows));
    pictures_.pop_front();
  }
  Picture due = std::move(pictures_.front());
  pictures_.pop_front();
  // The copy into the sink runs without mutex_, so control calls need not wait for it.
  lock.unlock();
  sink_->Deliver(due.rows.data(), sink_->Width() * 3);
  lock.lock();
  spare_.push_back(std::move(due.rows));
}

void MoviePlayer::CheckEnd() {
  if (state_ != PlayerState::kRunning || complete_) return;
  // Video is done when decoding has ended and every queued picture was delivered. Audio is done
  // when decoding has ended and the stream has played all it held.
  const bool videoDone = !hasVideo_ || (videoEnded_ && pictures_.empty());
  const bool audioDone = !hasAudio_ || (audioEnded_ && audio_->FramesWaiting() == 0);
  if (!videoDone || !audioDone) return;
  complete_ = completePending_ = true;
  endMs_ = lengthMs_ > 0 ? lengthMs_ : clock_.NowMs();
}

void MoviePlayer::Loop() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    DeliverDue(lock);
    // DeliverDue released mutex_ during the copy, so Close may have set quit_ in the meantime.
    if (quit_) break;
    const Work work = NextWork();
    if (work != Work::kNone) {
      Decode(work, lock);
      continue;
    }
    CheckEnd();
    int64_t waitMs = kIdleWaitMs;
    if (state_ == PlayerState::kRunning && !pictures_.empty())
      waitMs = std::clamp<int64_t>(pictures_.front().ptsMs - clock_.NowMs(), 1, kIdleWaitMs);
    wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
  }
}

}  // namespace nivar::movie
