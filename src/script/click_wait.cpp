// The click wait at the end of a line: Control and skip pass it, auto mode ends it by time, and
// otherwise it polls the mouse, the system menu bar and the wheel every 5 ms, with the wait
// cursor animating in top-most plane 1.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "script/story.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "text/message_window.h"

namespace nivar::script {
namespace {

// Pause between passes of the wait's loop; it goes through SleepChecked, so the quit flag can end
// the wait.
constexpr int32_t kPollMs = 5;
// Half-period of the dictionary button's blink.
constexpr uint32_t kBlinkMs = 500;

// System menu bar codes the wait acts on.
constexpr int32_t kBarClick = 0;
constexpr int32_t kBarDictionary = 70;
constexpr int32_t kBarAuto = 120;
constexpr int32_t kBarSkip = 130;
constexpr int32_t kBarSuperSkip = 200;
// Codes the bar's poll returns from its commands rather than from buttons: jump to the end,
// abandon the wait, and game state replaced.
constexpr int32_t kBarJumpToEnd = 252;
constexpr int32_t kBarAbandon = 253;
constexpr int32_t kBarStateReplaced = 254;
// The bar codes of the function keys F1 to F12.
constexpr std::array<int32_t, 12> kShortcutCodes = {170, 160, 100, 110, 130, 120,
                                                    180, 70,  60,  240, 220, 230};

// The dictionary button's highlight, which blinks while a new entry waits to be read.
constexpr int kBlinkSrcX = 79, kBlinkSrcY = 133, kBlinkX = 124, kBlinkY = 504;
constexpr int kBlinkWidth = 79, kBlinkHeight = 70;

void ClearArea(graphics::Plane& plane, int x, int y, int w, int h) {
  // Empties the rectangle by copying it onto itself with the clear mask.
  graphics::CopyRect(plane, x, y, w, h, plane, x, y, graphics::kCopyClearMask);
}

void Toggle(int32_t& flag) {
  // A value of 1 becomes 0, and any other value becomes 1.
  StoreShared(flag, LoadShared(flag) == 1 ? int32_t{0} : int32_t{1});
}

// Top-most plane 1 while the wait lasts: the cursor's frames and the dictionary blink.
class WaitOverlay {
 public:
  // Places the cursor at the corner of top-most rectangle 0, draws its first frame when the
  // animation is on, and sets top-most value 0 to 255 for the wait.
  WaitOverlay() {
    const WaitCursorAnimation& c = State().story.waitCursor;
    const auto& rect = graphics::Graphics().config.topMostRect[0];
    x_ = rect[0];
    y_ = rect[1];
    if (c.on) DrawFrame();
    StoreShared(graphics::Graphics().topMostValue[0], int32_t{255});
  }
  // Undoes the constructor inside one frame: zeroes the top-most value and clears the cursor and
  // any lit blink.
  ~WaitOverlay() {
    const WaitCursorAnimation& c = State().story.waitCursor;
    graphics::FrameGuard frame;
    StoreShared(graphics::Graphics().topMostValue[0], int32_t{0});
    graphics::Plane& top = graphics::Graphics().topMost[0];
    if (c.on) ClearArea(top, x_, y_, c.width, c.height);
    if (blinkOn_) ClearArea(top, kBlinkX, kBlinkY, kBlinkWidth, kBlinkHeight);
  }
  // Copying is barred, because each copy's destructor would clear the plane again.
  WaitOverlay(const WaitOverlay&) = delete;
  WaitOverlay& operator=(const WaitOverlay&) = delete;

  void Animate(uint32_t now) {
    const WaitCursorAnimation& c = State().story.waitCursor;
    if (!c.on || platform::Elapsed(now, lastFrame_) < static_cast<uint32_t>(c.interval)) return;
    lastFrame_ = now;
    // Example: with 4 frames the index runs 0, 1, 2, 3, 0. c.frames must be above zero.
    frame_ = (frame_ + 1) % c.frames;
    DrawFrame();
  }

  // Every 500 ms while "_NewVoc[0]" holds an entry, unless the button is under the cursor.
  void Blink(uint32_t now, int32_t hovered) {
    // lastBlink_ advances even when the blink is skipped below, so a later blink keeps the 500 ms
    // rhythm.
    if (platform::Elapsed(now, lastBlink_) < kBlinkMs) return;
    lastBlink_ = now;
    // While the button is hovered, or no new entry waits, the blink keeps its current lit or unlit
    // state.
    if (hovered == kBarDictionary || RegisterType("_NewVoc") != 0 || IntRead("_NewVoc[0]") == -1)
      return;
    blinkOn_ = !blinkOn_;
    graphics::FrameGuard frame;
    graphics::GraphicsState& g = graphics::Graphics();
    if (blinkOn_) {
      graphics::CopyRect(g.topMost[0], kBlinkX, kBlinkY, kBlinkWidth, kBlinkHeight, g.wnd[3],
                         kBlinkSrcX, kBlinkSrcY, 0);
    } else {
      ClearArea(g.topMost[0], kBlinkX, kBlinkY, kBlinkWidth, kBlinkHeight);
    }
  }

  // Called as polling begins, so the first frame change and the first blink each wait a full
  // interval from then.
  void Start(uint32_t now) { lastFrame_ = lastBlink_ = now; }

 private:
  void DrawFrame() {
    const WaitCursorAnimation& c = State().story.waitCursor;
    graphics::FrameGuard frame;
    graphics::GraphicsState& g = graphics::Graphics();
    ClearArea(g.topMost[0], x_, y_, c.width, c.height);
    // Frames lie side by side in the source plane. Example: frame 2 of 32-pixel-wide frames starts
    // at srcX + 64.
    graphics::CopyRect(g.topMost[0], x_, y_, c.width, c.height, g.wnd[c.wndPlane],
                       c.srcX + frame_ * c.width, c.srcY, 0);
  }

  int32_t x_ = 0, y_ = 0;
  int32_t frame_ = 0;
  uint32_t lastFrame_ = 0, lastBlink_ = 0;
  bool blinkOn_ = false;
};

// Bar code 252: thread 0 continues at "<its file without the extension>-end". Only thread 0
// moves itself; another thread's wait must not rewrite a position thread 0 is running from.
void JumpToEnd(Interp& it) {
  if (it.threadNo != 0) return;
  const std::string_view file = FieldText(it.rec->fileName);
  // The last four characters are stripped as the extension: "ch01.txt" jumps to "ch01-end". A name
  // of four characters or fewer gives an empty stem.
  const std::string label(file.substr(0, file.size() > 4 ? file.size() - 4 : 0));
  JumpToLabel(it, label + "-end", "0");
}

class ClickWait {
 public:
  // Skip may pass this line when it has been read before, or when the skip-unread setting is on.
  ClickWait(Interp& it, int32_t readFlag)
      : it_(it), mayPass_(readFlag != 0 || Settings().skipUnread != 0) {}

  int32_t Run() {
    const UserSettings& u = Settings();
    if (IsControlDown()) {
      // Holding Control passes the line after 101 - skipWait ms, with no delay at skipWait 100.
      // Example: skipWait 80 waits 21 ms.
      if (u.skipWait != 100 && !SleepChecked(101 - u.skipWait)) return kClickQuit;
      StopVoiceIfSounding();
      return kClickAdvance;
    }
    if (LoadShared(SkipFlg()) == 1) {
      // Both clicks are taken before the test, so either stops skipping and neither is left over
      // for the wait below.
      const bool right = TakeRightClick(nullptr) != 0;
      const bool left = TakeClick(nullptr, -1) != 0;
      if (right || left) {
        StoreShared(SkipFlg(), int32_t{0});
        State().game.story.skipLatch = 0;
      }
      if (LoadShared(SkipFlg()) == 1 && mayPass_)
        return SleepChecked(100 - u.skipWait) ? kClickAdvance : kClickQuit;
      // Skip that may not pass this line, or that a click just stopped, falls through to a normal
      // wait with the voice stopped.
      StopVoiceIfSounding();
    }
    // Clicks and function keys pressed before the wait began are thrown away, so they cannot end
    // it at once.
    TakeClick(nullptr, -1);
    TakeRightClick(nullptr);
    for (uint8_t& key : Input().functionKeyFlags) StoreShared(key, uint8_t{0});
    int32_t result;
    {
      // The overlay lives in this block, so its destructor clears top-most plane 1 before the
      // mouth-movement hook runs.
      WaitOverlay overlay;
      NoteWaitingForPlayer();
      result = Poll(overlay);
    }
    const auto& stop = State().story.hooks.stopMouthMovement;
    if (stop) stop();
    return result;
  }

 private:
  int32_t Poll(WaitOverlay& overlay) {
    start_ = platform::TickMs();
    overlay.Start(start_);
    autoAtStart_ = LoadShared(AutoFlg()) == 1;
    while (true) {
      if (const auto r = Pass(overlay)) return *r;
      if (!SleepChecked(kPollMs)) return kClickQuit;
    }
  }

  std::optional<int32_t> Pass(WaitOverlay& overlay) {
    const UserSettings& u = Settings();
    const StoryHooks& hooks = State().story.hooks;
    const StoryGameState& story = State().game.story;
    // Auto mode is checked at the start of every pass, before any input is taken.
    if (AutoDue()) return kClickAdvance;
    GamePoint cursor;
    GetCursorInGame(&cursor);
    if (text::InNameWindow(cursor.x, cursor.y)) {
      if (TakeClick(nullptr, -1) != 0) {
        // A click on the name window replays the voice only when a voice was given, the name
        // window is on and the setting allows it. Otherwise the click advances the line.
        if (story.voiceGiven == 0 || story.nameWindowOn == 0 || u.voiceReplayOnNameClick == 0)
          return kClickAdvance;
        PlayVoice(FieldText(story.voiceName));
      }
    } else if (const auto r = Bar()) {
      return r;
    }
    const uint32_t now = platform::TickMs();
    overlay.Blink(now, hovered_);
    overlay.Animate(now);
    const int32_t wheel = TakeWheel(0);
    // Wheel up opens the history only in message-window mode 1. Wheel up in any other mode, and
    // any other wheel movement, advances the line.
    if (wheel == kWheelUp && story.messageWindowMode == 1) {
      if (hooks.openHistory) {
        const int32_t r = hooks.openHistory();
        TakeWheel(1);
        if (r == kClickStateReplaced) return kClickStateReplaced;
      }
    } else if (wheel != kWheelNone) {
      return kClickAdvance;
    }
    if (LoadShared(State().game.switches.rightClickFlg) != 0 && TakeRightClick(nullptr) != 0) {
      const auto& action =
          u.rightClickAction == 0 ? hooks.openRightClickScreen : hooks.hideWindowUntilClick;
      // A right-click action that replaced the game state ends the wait as an advance, not as
      // kClickStateReplaced.
      if (action && action() == kClickStateReplaced) return kClickAdvance;
    }
    const bool passing = LoadShared(SkipFlg()) == 1 || LoadShared(SuperSkipFlg()) == 1;
    // Control pressed during the wait passes the line. Skip or super skip turned on during it
    // passes the line only when mayPass_ allows.
    if (IsControlDown() || (passing && mayPass_)) return kClickAdvance;
    return std::nullopt;
  }

  bool AutoDue() const {
    const UserSettings& u = Settings();
    if (LoadShared(AutoFlg()) != 1) return false;
    // Example: autoSpeed 70 gives (100 - 70) * 100 = 3000 ms from the wait's start. A speed of 100
    // or more gives no delay.
    const int64_t wait = std::max<int64_t>(0, int64_t{100} - u.autoSpeed) * 100;
    if (int64_t{platform::Elapsed(platform::TickMs(), start_)} < wait) return false;
    // With voice waiting on, the line also holds until the voice channel falls silent.
    return u.autoWaitsForVoice == 0 || sound::IsChannelSounding(kVoiceChannel) == 0;
  }

  std::optional<int32_t> Bar() {
    // The poll writes the code under the cursor into hovered_, which Blink uses to hold the
    // dictionary button still.
    const int32_t code = PollSystemMenu(graphics::Graphics().topMost[0], 1, &hovered_);
    switch (code) {
      case -1:
        // -1 means the bar handled no click; a click still waiting advances the line.
        if (TakeClick(nullptr, -1) != 0) return kClickAdvance;
        return std::nullopt;
      case kBarClick:
        // A click that ends the auto mode the wait began in does not also end the line.
        if (!autoAtStart_ || LoadShared(AutoFlg()) != 1) return kClickAdvance;
        StoreShared(AutoFlg(), int32_t{0});
        return std::nullopt;
      case kBarAuto:
        Toggle(AutoFlg());
        return std::nullopt;
      case kBarSkip:
        Toggle(SkipFlg());
        return std::nullopt;
      case kBarSuperSkip:
        // Super skip is switched on, and the current line passes at once.
        StoreShared(SuperSkipFlg(), int32_t{1});
        return kClickAdvance;
      case kBarJumpToEnd:
        JumpToEnd(it_);
        return kClickAdvance;
      case kBarAbandon:
        return kClickQuit;
      case kBarStateReplaced:
        return kClickStateReplaced;
      default:
        return std::nullopt;
    }
  }

  Interp& it_;
  const bool mayPass_;
  uint32_t start_ = 0;
  bool autoAtStart_ = false;
  int32_t hovered_ = 0;
};

}  // namespace

int32_t PollSystemMenu(graphics::Plane& overlay, int32_t allowShortcuts, int32_t* outCode) {
  const auto& poll = State().story.hooks.systemMenuPoll;
  if (poll) return poll(overlay, allowShortcuts, outCode);
  // Without the bar only the shortcuts remain; they act as the bar's buttons would, under the
  // same conditions.
  if (State().game.story.messageWindowMode != 1 || LoadShared(SkipFlg()) != 0 ||
      IsControlDown() != 0)
    return -1;
  int32_t code = 0;
  if (allowShortcuts != 0) {
    // The first set key from F1 upward wins. Example: F3 and F5 together give 100.
    for (size_t key = 0; key < kShortcutCodes.size() && code == 0; ++key) {
      if (LoadShared(Input().functionKeyFlags[key]) != 0) code = kShortcutCodes[key];
    }
  }
  // Every key flag is cleared, used or not, so each flag acts once.
  for (uint8_t& key : Input().functionKeyFlags) StoreShared(key, uint8_t{0});
  if (outCode != nullptr) *outCode = code;
  if (code != 0) return code;
  // Without a shortcut, a click counts as kBarClick, the same code the bar gives for a click away
  // from its buttons.
  return TakeClick(nullptr, -1) != 0 ? kBarClick : -1;
}

int32_t WaitForClick(Interp& it, int32_t readFlag) {
  // Each call builds a fresh wait, so its timers, auto state and hover code start anew.
  return ClickWait(it, readFlag).Run();
}

}  // namespace nivar::script
