// Opening, playing, stopping, pausing, seeking and closing the movies of the five slots, with
// their records kept in step.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "core/report.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/plane_lock.h"
#include "movie/direct_sink.h"
#include "movie/media_source.h"
#include "movie/plane_sink.h"
#include "movie/slot_ops.h"
#include "movie/volume.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace nivar::movie {
namespace {

// Fixed sleeps after a command, around a close and before each query; all are taken while the
// movie semaphore is held.
constexpr uint32_t kSettleMs = 5;
constexpr uint32_t kCloseSettleMs = 3;
constexpr uint32_t kQueryPauseMs = 1;
// The start wait gives up after kStartWaitMs and counts playback as started once the position
// passes its first reading by more than kStartAdvanceMs.
constexpr uint32_t kStartWaitMs = 5000;
constexpr int kStartAdvanceMs = 10;
// How long the loop watcher is given to stop, on a stop command and on a close.
constexpr uint32_t kStopWatcherWaitMs = 3000;
constexpr uint32_t kCloseWatcherWaitMs = 5000;

constexpr const char* kPlaneMessage = "影片输出平面编号不能使用影片平面以外的平面";

// Every record change goes through recordLock, so a reader holding it, such as ReadMovieRecords,
// never sees half of an edit.
template <typename Edit>
void EditRecord(int slot, Edit edit) {
  std::lock_guard lock(Movies().recordLock);
  edit(Movies().records.slots[slot]);
}

void SetState(int slot, int32_t state) {
  EditRecord(slot, [state](MovieSlotRecord& r) { r.state = state; });
}

void SetStateAndLoop(int slot, int32_t state, int32_t loop) {
  EditRecord(slot, [state, loop](MovieSlotRecord& r) {
    r.state = state;
    r.loop = loop;
  });
}

// Null when the slot has no open movie.
OpenMovie* Opened(int slot) {
  return Movies().open[slot].get();
}

void FrameArrived() {
  const auto& hook = Movies().hooks.frameArrived;
  if (hook) hook();
}

// False when the hook says the wait should end; without a hook it sleeps and returns true.
bool SleepOrQuit(uint32_t ms) {
  const auto& sleep = Movies().hooks.sleepChecked;
  if (sleep) return sleep(ms);
  platform::SleepMs(ms);
  return true;
}

// Any failure other than the two named ones, kNone included, reports the connect message.
void ReportOpenFailure(SourceFailure failure) {
  switch (failure) {
    case SourceFailure::kNoMemory:
      ReportError("graph builder create failed.");
      break;
    case SourceFailure::kUnreadable:
      ReportError("add source to graph failed.");
      break;
    default:
      ReportError("grabber connect failed.");
      break;
  }
}

// The picture goes into the plane at the size it plays with; the plane's records say so.
std::unique_ptr<VideoSink> PlaneTarget(int slot, int planeNumber, const MediaSource& source) {
  graphics::Plane& plane = graphics::PlaneByNumber(planeNumber);
  int width = 0, height = 0;
  FitPicture(source.Width(), source.Height(), plane.Width, plane.Height, &width, &height);
  {
    // The plane is resized and tagged with the slot under the write lock before the sink that
    // writes into it exists.
    graphics::PlaneWriteLock lock;
    graphics::SetPlaneSize(plane, width, height);
    plane.movie = slot;
  }
  // The sink takes the fitted size, not the source's, and LoadHeld reports this size as the slot's
  // width and height.
  return std::make_unique<PlaneSink>(plane, width, height, Movies().frames[slot], &FrameArrived);
}

// Playback has really started once the position moves on; -1 from a query means the movie went.
bool WaitForPlayback(int slot) {
  // MoviePositionGet takes the movie semaphore itself, so this wait must run while the caller's
  // hold is released.
  const int first = MoviePositionGet(slot);
  if (first < 0) return false;
  const uint32_t start = platform::TickMs();
  // After five seconds without movement the loop ends and playback still counts as started.
  while (platform::Elapsed(platform::TickMs(), start) < kStartWaitMs) {
    const int now = MoviePositionGet(slot);
    if (now < 0) return false;
    // Example: a first reading of 0 ms; a reading of 11 ms ends the wait, 10 does not.
    if (now > first + kStartAdvanceMs) break;
    // A quit from the sleep hook ends the wait early, also counted as started.
    if (!SleepOrQuit(1)) break;
  }
  return true;
}

int PlayHeld(int slot, int value, MovieSemaphoreHold& hold) {
  // Numbers each failed watcher start in its message; the count only grows.
  static std::atomic<int> eventNumber{0};
  OpenMovie& m = *Opened(slot);
  if (m.player->State() != PlayerState::kRunning) m.player->Run();
  // A watcher is started only for a looping play and only when none is watching; a failed start is
  // reported but playback goes on.
  if (value != 0 && !m.watcher.Watching() && !m.watcher.Start(m.player)) {
    ReportError("无法创建Event Name = MOVIE EVENT HANDLER " + std::to_string(eventNumber++));
  }
  // Another caller may take the semaphore during the wait and close the slot, which is why Opened
  // is checked again after reacquiring.
  hold.Release();
  const bool started = WaitForPlayback(slot);
  hold.Acquire();
  // A failed start or a closed slot leaves the record stopped and returns 0.
  if (!started || Opened(slot) == nullptr) {
    SetState(slot, kMovieStopped);
    return 0;
  }
  SetStateAndLoop(slot, kMoviePlaying, value);
  platform::SleepMs(kSettleMs);
  return 1;
}

}  // namespace

bool FlipPlaneNumber(int plane) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  // Range, validity and kind must all hold: a plane in range that is not a FlipPlane is refused.
  return plane >= c.maxPlane && plane < c.maxPlane + c.maxFlipPlane &&
         graphics::ValidPlaneNumber(plane) &&
         graphics::PlaneByNumber(plane).kind == graphics::kPlaneFlip;
}

MovieOpen OpenFromRecord(const MovieSlotRecord& record) {
  MovieOpen open;
  // strnlen stops at the array's size even when no terminator lies within it.
  open.fileName = std::string_view(record.fileName, strnlen(record.fileName, kMovieFileNameSize));
  std::copy(std::begin(record.user), std::end(record.user), open.user);
  open.volume = record.volume;
  open.plane = record.plane;
  return open;
}

int CloseHeld(int slot) {
  // The record is marked closed and free and the plane link cleared even when nothing is open; 0
  // then tells that no movie was there.
  EditRecord(slot, [](MovieSlotRecord& r) {
    r.state = kMovieClosed;
    r.inUse = 0;
  });
  SlotFrames& frames = Movies().frames[slot];
  frames.plane.store(-1);
  std::unique_ptr<OpenMovie>& m = Movies().open[slot];
  if (!m) return 0;
  platform::SleepMs(kCloseSettleMs);
  m->watcher.Stop(kCloseWatcherWaitMs);
  m->player->Close();
  m.reset();
  // The frame counters are zeroed only after Close has stopped the pictures, so no delivery bumps
  // them again.
  frames.delivered.store(0);
  frames.writeIndex.store(0);
  platform::SleepMs(kCloseSettleMs);
  return 1;
}

int LoadHeld(int slot, const MovieOpen& open) {
  // Any earlier movie is closed first, so a failed load leaves the slot closed and its record
  // free.
  CloseHeld(slot);
  // The record keeps the name for rebuilding the movie; a longer one would not fit it.
  if (open.fileName.size() >= kMovieFileNameSize) {
    ReportError("影片文件名须在" + std::to_string(kMovieFileNameSize - 1) +
                "字节以内 : " + platform::GbkToUtf8(open.fileName));
    return 0;
  }
  // A negative plane selects the direct window mode; any other number must be a FlipPlane.
  if (open.plane >= 0 && !FlipPlaneNumber(open.plane)) {
    ReportError(kPlaneMessage);
    return 0;
  }
  const std::string path = platform::ResolvePath("movie/" + std::string(open.fileName));
  std::error_code error;
  // With an error_code this does not throw; a missing file and an unreadable path both give false.
  if (!std::filesystem::is_regular_file(path, error)) {
    ReportError("source file not found.");
    return 0;
  }
  SourceFailure failure = SourceFailure::kNone;
  std::unique_ptr<MediaSource> source = MediaSource::Open(path, &failure);
  if (!source) {
    ReportOpenFailure(failure);
    return 0;
  }
  auto m = std::make_unique<OpenMovie>();
  const bool direct = open.plane < 0;
  std::unique_ptr<VideoSink> sink;
  // A source without video gets no sink, and width and height stay as OpenMovie holds them.
  if (source->HasVideo()) {
    // The direct sink takes the window's client size while the slot reports the source's own size.
    if (direct) {
      sink = std::make_unique<DirectSink>(DirectSink::ClientWidth(), DirectSink::ClientHeight(),
                                          &FrameArrived);
      m->width = source->Width();
      m->height = source->Height();
    } else {
      sink = PlaneTarget(slot, open.plane, *source);
      m->width = sink->Width();
      m->height = sink->Height();
    }
  }
  SlotFrames& frames = Movies().frames[slot];
  frames.delivered.store(0);
  frames.writeIndex.store(0);
  // The movie-volume setting is folded in once, at load.
  const float gain = LevelGain(MovieVolumeLevel(open.volume, Settings().movieVolume));
  m->player = MoviePlayer::Start(std::move(source), std::move(sink),
                                 platform::GetAudioDevice().OpenStream(), gain);
  if (!m->player) {
    ReportError("graph builder create failed.");
    return 0;
  }
  // The plane link is set only once the player exists, so a failed start leaves it at -1 from the
  // close.
  if (!direct) frames.plane.store(open.plane);
  Movies().open[slot] = std::move(m);
  EditRecord(slot, [&open](MovieSlotRecord& r) {
    r.inUse = 1;
    r.state = kMovieStopped;
    std::copy(std::begin(open.user), std::end(open.user), r.user);
    r.reserved = 1;
    r.volume = open.volume;
    // Zero-filling first keeps the stored name terminated; its length was checked above.
    std::memset(r.fileName, 0, sizeof r.fileName);
    std::memcpy(r.fileName, open.fileName.data(), open.fileName.size());
    r.plane = open.plane;
  });
  return 1;
}

int ControlHeld(int slot, int command, int value, MovieSemaphoreHold& hold) {
  OpenMovie* m = Opened(slot);
  // With no movie the record is marked closed and 0 returned, whatever the command.
  if (m == nullptr) {
    SetState(slot, kMovieClosed);
    return 0;
  }
  switch (command) {
    case kMoviePlay:
      return PlayHeld(slot, value, hold);
    case kMovieStop:
      // The watcher is stopped before the player and its loop count cleared after, each step
      // followed by a settle pause.
      m->watcher.Stop(kStopWatcherWaitMs);
      m->player->Stop();
      platform::SleepMs(kSettleMs);
      m->watcher.ClearLoops();
      platform::SleepMs(kSettleMs);
      SetStateAndLoop(slot, kMovieStopped, value);
      return 1;
    case kMoviePause:
      m->player->Pause();
      platform::SleepMs(kSettleMs);
      SetStateAndLoop(slot, kMoviePaused, value);
      return 1;
    default:
      // Any other command number is only written into the record as its state; the player is not
      // touched.
      SetStateAndLoop(slot, command, value);
      return 1;
  }
}

int SeekHeld(int slot, int ms) {
  OpenMovie* m = Opened(slot);
  if (m == nullptr) return -1;
  // The target is cut to whole seconds: 12345 ms seeks to 12000, yet the value asked for is
  // returned.
  m->player->SeekMs(int64_t{ms / 1000} * 1000);
  return ms;
}

int PositionHeld(int slot) {
  OpenMovie* m = Opened(slot);
  if (m == nullptr) return -1;
  // Positions past INT32_MAX ms are capped so the int result cannot wrap.
  return static_cast<int>(
      std::min<int64_t>(m->player->PositionMs(), std::numeric_limits<int32_t>::max()));
}

void MovieInitThread() {
  // Starting up closes every slot, leaving each record closed and free.
  MovieCloseAll();
}

int MovieLoad(int slot, const MovieOpen& open) {
  // Each public operation checks the slot number, then holds the semaphore for its whole body.
  if (!SlotNumberOk(slot)) return 0;
  MovieSemaphoreHold hold;
  return LoadHeld(slot, open);
}

int MovieControl(int slot, int command, int value) {
  if (!SlotNumberOk(slot)) return 0;
  MovieSemaphoreHold hold;
  return ControlHeld(slot, command, value, hold);
}

int MovieRelease(int slot) {
  if (!SlotNumberOk(slot)) return 0;
  MovieSemaphoreHold hold;
  return CloseHeld(slot);
}

void MovieCloseAll() {
  MovieSemaphoreHold hold;
  for (int slot = 0; slot < kMovieSlots; ++slot) CloseHeld(slot);
}

int MovieSeek(int slot, int ms) {
  if (!SlotNumberOk(slot)) return -1;
  MovieSemaphoreHold hold;
  platform::SleepMs(kQueryPauseMs);
  return SeekHeld(slot, ms);
}

int MoviePositionGet(int slot) {
  if (!SlotNumberOk(slot)) return -1;
  MovieSemaphoreHold hold;
  platform::SleepMs(kQueryPauseMs);
  return PositionHeld(slot);
}

int VideoStateGet(int slot) {
  if (!SlotNumberOk(slot)) return kMovieClosed;
  MovieSemaphoreHold hold;
  platform::SleepMs(kQueryPauseMs);
  OpenMovie* m = Opened(slot);
  if (m == nullptr) return kMovieClosed;
  const bool looping = m->watcher.Watching();
  switch (m->player->State()) {
    case PlayerState::kPaused:
      return kMoviePaused;
    case PlayerState::kRunning:
      // A running player at its end reads as stopped unless a loop watcher is active; a stopped
      // player with a watcher reads as playing.
      return !looping && m->player->ReachedEnd() ? kMovieStopped : kMoviePlaying;
    case PlayerState::kStopped:
      return looping ? kMoviePlaying : kMovieStopped;
  }
  // Reached only for a state outside the three.
  return kMovieClosed;
}

bool MovieSizeGet(int slot, int* width, int* height) {
  if (!SlotNumberOk(slot)) return false;
  MovieSemaphoreHold hold;
  OpenMovie* m = Opened(slot);
  if (m == nullptr) return false;
  *width = m->width;
  *height = m->height;
  return true;
}

int MovieLoopCount(int slot) {
  if (!SlotNumberOk(slot)) return 0;
  MovieSemaphoreHold hold;
  OpenMovie* m = Opened(slot);
  return m != nullptr ? m->watcher.Loops() : 0;
}

void MovieStopAll() {
  MovieSemaphoreHold hold;
  for (int slot = 0; slot < kMovieSlots; ++slot)
    if (Opened(slot) != nullptr) ControlHeld(slot, kMovieStop, 0, hold);
}

void ResetMoviesForNewGame() {
  MovieSemaphoreHold hold;
  // Every slot is closed before both tables are emptied and the suspended flag cleared, so a later
  // resume finds nothing to rebuild.
  for (int slot = 0; slot < kMovieSlots; ++slot) CloseHeld(slot);
  std::lock_guard lock(Movies().recordLock);
  Movies().records = MovieSlotRecords{};
  Movies().suspendedRecords = MovieSlotRecords{};
  Movies().suspended = 0;
}

}  // namespace nivar::movie
