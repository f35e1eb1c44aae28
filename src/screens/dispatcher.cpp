// The dispatcher: one visit to the system screens, from the code it was opened with until the
// game resumes, its state is replaced or the engine goes down. Around the visit the other script
// threads wait at their run gates, the looping effects and the voice are silent and the frame
// tick draws nothing over the screens.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "movie/movie.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_files.h"
#include "screens/quick_save.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/story_state.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "text/plane_text.h"

namespace nivar::screens {
namespace {

// Codes the table gives without constants of their own.
constexpr int32_t kOptionMovieToo = 2;
constexpr int32_t kAdvance = 6, kAdvanceToo = 10;

// RunSystemScreen's results.
constexpr int32_t kLeft = 0, kBackInGame = 1, kReplaced = 128;

constexpr int kFadeBackEffect = 1, kFadeBackMs = 500;
constexpr int kFirstEffectChannel = 2, kLastEffectChannel = 5;

// The looping effects of channels 2 to 5, and the voice, silent while the screens run; the
// history screen keeps the voice, which it replays.
class SilencedChannels {
 public:
  void Silence(bool voice) {
    const sound::ChannelRecords records = sound::ReadChannelRecords();
    for (int ch = kFirstEffectChannel; ch <= kLastEffectChannel; ++ch) {
      const uint8_t command = records.commands[ch];
      if (command != sound::kPlayLooped && command != sound::kFadeInLooped) continue;
      loops_.push_back(
          {ch, std::string(records.names[ch], strnlen(records.names[ch], sizeof records.names[ch])),
           records.streams[ch]});
      sound::SoundCommand({}, sound::kStopChannel, ch, 0, 0, Volume(Settings().effectVolume));
    }
    if (voice)
      sound::SoundCommand({}, sound::kStopChannel, script::kVoiceChannel, 0, 0,
                          Volume(Settings().voiceVolume));
  }
  void Restart() const {
    for (const Loop& loop : loops_)
      sound::SoundCommand(loop.name, sound::kPlayLooped, loop.channel, loop.stream, 0,
                          Volume(Settings().effectVolume));
  }

 private:
  static int Volume(int32_t v) { return std::clamp(v, 0, 100); }
  struct Loop {
    int channel;
    std::string name;
    int32_t stream;
  };
  std::vector<Loop> loops_;
};

bool QuitSeen() {
  return script::State().quit.load();
}

ScreenFn FindScreen(int32_t code) {
  ScreensState& s = Screens();
  std::lock_guard lock(s.registryLock);
  const auto found = s.registry.find(code);
  return found != s.registry.end() ? found->second : ScreenFn{};
}

class Visit {
 public:
  Visit(int32_t code, int32_t fadeBack, int32_t loadMode, int32_t nested,
        std::optional<text::TextBox> loadNotice = std::nullopt)
      : origin_(code),
        fadeBack_(fadeBack),
        loadMode_(loadMode),
        nested_(nested),
        loadNotice_(loadNotice) {}

  int32_t Run(int32_t code) {
    if (nested_ == 0) SetAutoIntLayer(1);
    movie::MoviePauseAll();
    threads_.Pause();
    {
      graphics::FrameGuard frame;
      const graphics::PlaneConfig& c = graphics::Graphics().config;
      graphics::CopyRect(*snapshot_, 0, 0, c.windowWidth, c.windowHeight,
                         graphics::PlaneByNumber(0), 0, 0, 0);
    }
    channels_.Silence(code != kHistory);
    int32_t current = code;
    while (true) {
      if (current == kResume) {
        channels_.Restart();
        return Exit(kBackInGame);
      }
      if (current == kStateReplaced) return Exit(kReplaced);
      if (current == kLeave || current > kStateReplaced) return Leave();
      current = Step(current);
    }
  }

 private:
  // The next code after `code` (neither 0, 1, 254 nor a leaving code); kLeave leaves.
  int32_t Step(int32_t code) {
    switch (code) {
      case kOptionMovieToo:
        // Opened as 2, the visit counts as the option movie's own, so closing it resumes.
        if (origin_ == kOptionMovieToo) origin_ = kOptionMovie;
        return kOptionMovie;
      case kSave:
      case kLoad:
        origin_ = code;
        save::Global().rightClickScreen = code;
        return Open(code, kResume);
      case kConfig:
        Open(code, kBackInGame);
        return origin_ == kConfig ? kResume : origin_;
      case kAdvance:
      case kAdvanceToo:
      case kHistory:
      case kOptionMovie:
        // 0 without the quit flag resumes: leaving would keep the other threads and the
        // looping sounds stopped for good.
        if (Open(code, kBackInGame) == 0) return QuitSeen() ? kLeave : kResume;
        return origin_ == code ? kResume : origin_;
      case kBack:
        if (origin_ == kResume) return kLeave;
        return origin_ == kBack ? kResume : origin_;
      case kQuickSave:
        return QuickSave();
      case kQuickLoad:
        return QuickLoad();
      case kPreviousChoice:
        return PreviousChoice();
      case kCoverEditor: {
        // Its save screen may have gone back to the title.
        const int32_t result = Open(code, kBackInGame);
        if (result == kStateReplaced) return kStateReplaced;
        return result == 0 && QuitSeen() ? kLeave : kResume;
      }
      case kDictionary:
        Open(code, kBackInGame);
        return kResume;
      default:
        // 15, 17 and 18 resume; so does any code the table does not know.
        return kResume;
    }
  }

  // The screen's result, or `closed` when no screen is registered for the code.
  int32_t Open(int32_t code, int32_t closed) {
    const ScreenFn screen = FindScreen(code);
    if (!screen) return closed;
    return screen(ScreenContext{&*snapshot_, loadMode_, origin_});
  }

  static int32_t QuickSave() { return TakeQuickSave(QuickSaveNoticeBox()) ? kResume : kLeave; }

  int32_t QuickLoad() const {
    const QuickLoadResult result = LoadQuickSave(loadNotice_ ? *loadNotice_ : QuickLoadNoticeBox());
    if (result == QuickLoadResult::kNoQuickSave) return kResume;
    return result == QuickLoadResult::kLoaded ? kStateReplaced : kLeave;
  }

  static int32_t PreviousChoice() {
    if (!save::ChoiceSaveValid()) return kResume;
    save::RestoreGame(save::ChoiceSaveBuffer());
    save::SetChoiceSaveValid(false);
    return kStateReplaced;
  }

  // Codes 1 and above 254: nothing paused is resumed, so shutdown is not delayed by restarts.
  int32_t Leave() {
    ClearPendingClicks();
    if (nested_ == 0) SetAutoIntLayer(0);
    return kLeft;
  }

  int32_t Exit(int32_t result) {
    SetScreenDrawHold(true);
    {
      // No composition is in progress past this point.
      graphics::FrameGuard frame;
    }
    movie::MovieResumeAll();
    if (fadeBack_ == 1) graphics::RunTransition(kFadeBackEffect, "", kFadeBackMs, 0, 0);
    threads_.Resume();
    ClearPendingClicks();
    if (nested_ == 0 || result == kReplaced) SetAutoIntLayer(0);
    return result;
  }

  int32_t origin_;
  const int32_t fadeBack_, loadMode_, nested_;
  const std::optional<text::TextBox> loadNotice_;  // the bar's box unless a script gave one
  PausedThreads threads_;
  WorkPlane snapshot_;
  SilencedChannels channels_;
};

}  // namespace

void RegisterScreen(int32_t code, ScreenFn fn) {
  ScreensState& s = Screens();
  std::lock_guard lock(s.registryLock);
  s.registry[code] = std::move(fn);
}

int32_t RunSystemScreen(int32_t code, int32_t fadeBack, int32_t loadMode, int32_t nested) {
  return Visit(code, fadeBack, loadMode, nested).Run(code);
}

int32_t RunQuickLoad(const text::TextBox& notice) {
  return Visit(kQuickLoad, 1, 0, 0, notice).Run(kQuickLoad);
}

}  // namespace nivar::screens
