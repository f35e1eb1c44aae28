/*
 * Shows the script's choice records as a modal menu in the choice overlay and returns the chosen
 * index, kQuit or kStateReplaced. Menu first draws a normal and an over image from every offered
 * record. A forced choice is then shown highlighted briefly and returned. Otherwise the overlay
 * fades in, Wait polls keys, cursor, clicks, the message bar and right clicks once per tick, and
 * Close fades out. While waiting, the menu keeps its own skip and auto flags and writes them back
 * to the shared ones each pass.
 */
#include "screens/choice_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/input_state.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/clip.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "save/save_state.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/story.h"
#include "script/threads.h"
#include "text/message_window.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

// kNone stands for no record, no selection and no result yet; record indices start at 0.
constexpr int32_t kNone = -1;
constexpr int32_t kReplacedByScreen = 128;  // RunSystemScreen: the game state was replaced

constexpr uint32_t kForcedShowMs = 500;
constexpr int32_t kFadeInMs = 700;
constexpr int32_t kFadeInPollMs = 5;
// The fade-out alphas are 31 values from 247 down to 7, each held for 15 ms.
constexpr int32_t kFadeOutFirst = 247, kFadeOutStep = 8;
constexpr uint32_t kFadeOutStepMs = 15;
constexpr int32_t kCursorMoveDelayMs = 5, kCursorMoveStep = 16;

constexpr uint32_t kNormalTextRgb = 0x969696, kOverTextRgb = 0xFFFFFF, kOutlineRgb = 0x010101;

// The bar codes the menu acts on besides the commands the bar runs itself.
constexpr int32_t kBarClick = 0;
constexpr int32_t kBarAuto = 40;
constexpr int32_t kBarSkip = 50;
constexpr int32_t kBarAbandon = 253;

constexpr int kBarOverlay = 0, kChoiceOverlay = 1;

bool Inside(GamePoint p, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Widened to 64 bits so that x + w cannot overflow; the right and bottom edges are exclusive.
  return p.x >= x && p.y >= y && int64_t{p.x} < int64_t{x} + w && int64_t{p.y} < int64_t{y} + h;
}

void SetOverlayAlpha(int k, int32_t alpha) {
  StoreShared(graphics::Graphics().topMostValue[k], alpha);
}

// The choice overlay takes the whole work image; the composer blends it by its mask.
void ShowInOverlay(graphics::Plane& image) {
  graphics::GraphicsState& g = graphics::Graphics();
  graphics::FrameGuard frame;
  graphics::CopyRect(g.topMost[kChoiceOverlay], 0, 0, g.config.windowWidth, g.config.windowHeight,
                     image, 0, 0, 0);
}

void CopyWhole(graphics::Plane& dst, const graphics::Plane& src) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  graphics::CopyRect(dst, 0, 0, c.windowWidth, c.windowHeight, src, 0, 0, 0);
}

// A look cut from a picture without a mask of its own shows whole.
void CopyLook(graphics::Plane& dst, int x, int y, int w, int h, int planeNumber, int sx, int sy) {
  const graphics::Plane& src = graphics::PlaneByNumber(planeNumber);
  graphics::CopyRect(dst, x, y, w, h, src, sx, sy, 0);
  // A source with its own mask keeps the copied mask. Otherwise the covered mask bytes are set to
  // 255, so the look is opaque where it lands.
  if (src.MaskFlg == graphics::kMaskUsed && src.maskBits != nullptr) return;
  graphics::PlaneWriteLock lock;
  graphics::Blit b;
  // Clipping against both planes comes first, so only mask bytes inside the destination are
  // written.
  if (!lock.MayDraw() || dst.maskBits == nullptr ||
      !graphics::ClipBlit(dst, src, x, y, w, h, sx, sy, &b))
    return;
  for (int j = 0; j < b.y.n; ++j)
    std::memset(dst.maskBits + graphics::MaskOffset(dst, b.x.d, b.y.d + j), 255,
                static_cast<size_t>(b.x.n));
}

bool LookPlaneValid(int record, const char* look, int planeNumber) {
  if (graphics::ValidPlaneNumber(planeNumber)) return true;
  ReportError("选择菜单 : 选项" + std::to_string(record) + "的" + look +
              "平面编号无效 : " + std::to_string(planeNumber));
  return false;
}

// The arrow keys pick a choice unless the player set them to move the cursor; then the wheel
// toward the player opens the history.
bool ArrowKeysSelect() {
  int32_t* mode = save::Hooks().shell.keyboardCursorMode;
  // An unset hook counts as mode 0, in which the arrow keys select.
  return mode == nullptr || LoadShared(*mode) == 0;
}

bool ClickEndsEffects() {
  return Settings().clicksEndEffects != 0 && TakeClick(nullptr, -1) != 0;
}

// Waits `ms` from now in slices of `sliceMs`: false when the quit flag was seen; a held Control
// key or a click that ends effects cuts the wait short and sets `cut`.
bool FadeWait(uint32_t ms, int32_t sliceMs, bool* cut) {
  const uint32_t start = platform::TickMs();
  // The loop compares elapsed time rather than counting slices, so slow sleeps do not lengthen the
  // wait.
  while (platform::Elapsed(platform::TickMs(), start) < ms) {
    if (script::SleepChecked(sliceMs) == 0) return false;
    if (IsControlDown() != 0 || ClickEndsEffects()) {
      *cut = true;
      return true;
    }
  }
  return true;
}

class Menu {
 public:
  Menu(int32_t quickIn, int32_t quickOut, int32_t forced)
      : quickIn_(quickIn), quickOut_(quickOut), forced_(forced) {
    // All three images use masks, since the composer blends the overlay by the work image's mask.
    for (WorkPlane* p : {&normal_, &over_, &work_}) (*p)->MaskFlg = graphics::kMaskUsed;
  }

  int32_t Run(std::string_view messageText) {
    Open(messageText);
    // A forced choice skips the empty-menu check and the fade-in. It closes as though not chosen
    // in Wait, so skip never cuts its fade-out.
    if (forced_ != kNone) {
      if (!ShowForced()) return Abandon();
      return Close(forced_, false);
    }
    if (slotCount_ == 0) {
      ReportError("选择菜单 : 没有可选的选项");
      return Abandon();
    }
    // Skip or super skip leaves out the fade-in, just as quickIn does.
    const bool skipping = LoadShared(SkipFlg()) == 1 || LoadShared(SuperSkipFlg()) == 1;
    if (!skipping && quickIn_ == 0 && !FadeIn()) return Abandon();
    const int32_t result = Wait();
    if (result == kQuit) return Abandon();
    // A replaced game state returns without a fade-out and without resetting the shared skip and
    // auto flags.
    if (result == kStateReplaced) {
      HideOverlays();
      return kStateReplaced;
    }
    return Close(result, true);
  }

 private:
  static script::ChoiceRecord& Record(int i) { return script::State().game.story.choices[i]; }
  static bool Offered(int i) { return Record(i).on == 1; }

  void Open(std::string_view messageText) {
    if (script::State().game.story.messageWindowMode == 1) RedrawMessage(messageText);
    TakeWheel(1);
    for (int i = 0; i < script::kChoiceRecords; ++i) {
      if (!Offered(i)) continue;
      // The cursor moves to the script's auto-move point once, before the first offered record is
      // drawn.
      if (slotCount_ == 0 && script::State().global.settings.mouseAutoMoveFlg == 1) {
        const int32_t* point = script::State().game.story.choiceAutoMove;
        MoveCursorTo(point[0], point[1], kCursorMoveDelayMs, kCursorMoveStep);
      }
      DrawRecord(i);
      // slotCount_ ends one past the last offered record; unoffered records below it are passed
      // over by Offered.
      slotCount_ = i + 1;
    }
    // Clicks and right clicks made before the menu opened are discarded.
    TakeClick(nullptr, -1);
    TakeRightClick(nullptr);
  }

  static void RedrawMessage(std::string_view messageText) {
    const script::StoryGameState& story = script::State().game.story;
    const text::MessageWindowState& m = text::Text().message;
    const text::LayoutRequest layout{m.messageFont,
                                     m.textRect[0],
                                     m.textRect[1],
                                     m.textRect[2],
                                     m.textRect[3],
                                     story.textColours[script::kUnreadText],
                                     story.textColours[script::kUnreadOutline],
                                     false,
                                     0};
    text::ShowMessage(messageText, layout, 0, true, true,
                      [] { return script::State().quit.load(); });
  }

  void DrawRecord(int i) {
    const script::ChoiceRecord& r = Record(i);
    if (LookPlaneValid(i, "普通", r.normalPlane))
      CopyLook(*normal_, r.normalX, r.normalY, r.normalWidth, r.normalHeight, r.normalPlane,
               r.normalSrcX, r.normalSrcY);
    if (LookPlaneValid(i, "悬停", r.overPlane))
      CopyLook(*over_, r.overX, r.overY, r.overWidth, r.overHeight, r.overPlane, r.overSrcX,
               r.overSrcY);
    DrawLookText(*normal_, script::FieldText(r.normalText), r.normalX, r.normalY, r.normalWidth,
                 r.normalHeight, r.normalTextX, r.normalTextY,
                 {r.font, kNormalTextRgb, kOutlineRgb});
    DrawLookText(*over_, script::FieldText(r.overText), r.overX, r.overY, r.overWidth, r.overHeight,
                 r.overTextX, r.overTextY, {r.font, kOverTextRgb, kOutlineRgb});
  }

  static void DrawLookText(graphics::Plane& image, std::string_view text, int32_t x, int32_t y,
                           int32_t w, int32_t h, int32_t dx, int32_t dy,
                           const text::TextStyle& style) {
    const text::TextBox box{x + dx, y + dy, x + w, y + h};
    text::DrawTextOverPlane(image, text, box, style, 255, true);
  }

  void Highlight(int32_t i) {
    // Returns early for the record already highlighted, so the hover sound plays once per change.
    if (highlighted_ == i) return;
    PlayHoverSound();
    DrawHover(i);
  }

  // The normal image with record i's hover look on it, in the work image.
  void DrawHover(int32_t i) {
    CopyWhole(*work_, *normal_);
    const script::ChoiceRecord& r = Record(i);
    // Only record i's over rectangle comes from the over image; the rest is the normal image.
    graphics::CopyRect(*work_, r.overX, r.overY, r.overWidth, r.overHeight, *over_, r.overX,
                       r.overY, 0);
    highlighted_ = i;
    workChanged_ = true;
  }

  bool ShowForced() {
    DrawHover(forced_);
    ShowInOverlay(*work_);
    SetOverlayAlpha(kChoiceOverlay, 255);
    PlayClickSound();
    TakeClick(nullptr, -1);
    TakeRightClick(nullptr);
    // Skip or a held Control key shows the forced choice without the 500 ms pause.
    if (LoadShared(SkipFlg()) == 1 || IsControlDown() != 0) return true;
    return script::SleepChecked(kForcedShowMs) != 0;
  }

  bool FadeIn() {
    const uint32_t begin = platform::TickMs();
    CopyWhole(*work_, *normal_);
    graphics::ComposeFrame(0, 0);
    // A fresh global block has not measured the cross-fade yet and keeps it at 0.
    const int64_t stepMs = std::max<int64_t>(Settings().transitionTimes[0], 1) +
                           platform::Elapsed(platform::TickMs(), begin);
    const int32_t steps = static_cast<int32_t>(kFadeInMs / stepMs);
    {
      graphics::FrameGuard frame;
      graphics::GraphicsState& g = graphics::Graphics();
      graphics::CopyRect(g.topMost[kChoiceOverlay], 0, 0, g.config.windowWidth,
                         g.config.windowHeight, *work_, 0, 0, 0);
      SetOverlayAlpha(kChoiceOverlay, 0);
    }
    // Starts at 1, so the alpha 256*i/steps - 1 begins above 0: with 35 steps it runs from 6 to
    // 247. A cut ends the loop, and Wait then sets full alpha.
    for (int32_t i = 1; i < steps; ++i) {
      {
        graphics::FrameGuard frame;
        // Past 256 steps the first alphas would fall below 0, which blends as 255.
        SetOverlayAlpha(kChoiceOverlay, std::max(0, 256 * i / steps - 1));
      }
      bool cut = false;
      if (!FadeWait(static_cast<uint32_t>(stepMs), kFadeInPollMs, &cut)) return false;
      if (cut) break;
    }
    return true;
  }

  // kQuit abandons, kStateReplaced ends at once, else the chosen record.
  int32_t Wait() {
    // Without a fade the overlay still holds the last menu.
    CopyWhole(*work_, *normal_);
    ShowInOverlay(*work_);
    {
      graphics::FrameGuard frame;
      SetOverlayAlpha(kBarOverlay, 255);
      SetOverlayAlpha(kChoiceOverlay, 255);
    }
    ClearShortcutFlags();
    NoteWaitingForPlayer();
    // Local copies let the bar toggle skip and auto without ending the wait; each pass stores them
    // back and clears super skip.
    localSkip_ = LoadShared(SkipFlg());
    localAuto_ = LoadShared(AutoFlg());
    while (true) {
      const int32_t result = Pass();
      if (result != kNone) return result;
      StoreShared(SkipFlg(), localSkip_);
      StoreShared(AutoFlg(), localAuto_);
      StoreShared(SuperSkipFlg(), int32_t{0});
      // SleepChecked returning 0 is treated as the quit flag.
      if (script::SleepChecked(1) == 0) return kQuit;
    }
  }

  int32_t Pass() {
    workChanged_ = false;
    const bool keys = ArrowKeysSelect();
    if (keys) {
      // Down from no selection goes to the first offered record through NextOffered(-1).
      if (TakeKey(platform::keys::kDown) != 0) selection_ = NextOffered(selection_);
      if (TakeKey(platform::keys::kUp) != 0) {
        TakeWheel(1);
        // Up from no selection picks slotCount_ - 1, which is the last offered record.
        selection_ = selection_ == kNone ? slotCount_ - 1 : PreviousOffered(selection_);
      }
    } else if (TakeWheel(0) == kWheelUp) {
      TakeWheel(1);
      const int32_t visit = RunSystemScreen(kHistory, 1, 0, 0);
      TakeWheel(1);
      // A history visit that replaced the game state ends the menu.
      if (visit == kReplacedByScreen) return kStateReplaced;
    }

    GamePoint cursor;
    GetCursorInGame(&cursor);
    const int32_t pointed = RecordAt(cursor);
    int32_t chosen = ClickedRecord();
    // The pointer wins over the keyboard and moves the selection to the pointed record.
    if (pointed != kNone) {
      Highlight(pointed);
      selection_ = pointed;
    } else if (keys && selection_ != kNone) {
      Highlight(selection_);
      // Return chooses the selection only when no click has already chosen one.
      if (chosen == kNone && TakeKey(platform::keys::kReturn) != 0) chosen = selection_;
    }
    // The overlay is refreshed only when DrawHover changed the work image in this pass.
    if (workChanged_) ShowInOverlay(*work_);
    if (chosen != kNone) {
      PlayClickSound();
      return chosen;
    }

    // The name window and the bar are polled only when no record is under the pointer and the
    // message window mode is 1.
    if (pointed == kNone && script::State().game.story.messageWindowMode == 1) {
      const int32_t bar = NameWindowOrBar(cursor);
      if (bar != kNone) return bar;
    }
    return RightClick();
  }

  // The record whose active part a pending click hit, where the click happened: the pointer may
  // have moved on since. A click elsewhere stays pending for the window and the bar.
  static int32_t ClickedRecord() {
    GamePoint at;
    if (PeekClick(&at) == 0) return kNone;
    const int32_t hit = RecordAt(at);
    if (hit == kNone) return kNone;
    const script::ChoiceRecord& r = Record(hit);
    // A click inside a record's normal area but outside its over area chooses nothing and stays
    // pending.
    if (!Inside(at, r.overX, r.overY, r.overWidth, r.overHeight)) return kNone;
    TakeClick(nullptr, -1);
    return hit;
  }

  static int32_t RecordAt(GamePoint cursor) {
    for (int i = 0; i < script::kChoiceRecords; ++i) {
      const script::ChoiceRecord& r = Record(i);
      // When areas overlap, the first offered record containing the point wins.
      if (r.on == 1 && Inside(cursor, r.normalX, r.normalY, r.normalWidth, r.normalHeight))
        return i;
    }
    return kNone;
  }

  // Down past the last offered record wraps to the first offered one, never to a record the
  // player cannot see.
  int32_t NextOffered(int32_t from) const {
    for (int i = from + 1; i < slotCount_; ++i)
      if (Offered(i)) return i;
    for (int i = 0; i < slotCount_; ++i)
      if (Offered(i)) return i;
    // Returns `from` unchanged when nothing is offered.
    return from;
  }

  static int32_t PreviousOffered(int32_t from) {
    // Up does not wrap: at the first offered record the selection stays put.
    for (int i = from - 1; i >= 0; --i)
      if (Offered(i)) return i;
    return from;
  }

  int32_t NameWindowOrBar(GamePoint cursor) {
    if (text::InNameWindow(cursor.x, cursor.y)) {
      // A click in the name window is consumed here even when no voice replays.
      if (TakeClick(nullptr, -1) != 0) ReplayVoice();
      return kNone;
    }
    switch (script::PollSystemMenu(graphics::Graphics().topMost[kBarOverlay], 1, nullptr)) {
      case kBarSkip:
        // Skip and auto exclude each other: turning one on turns the other off.
        localSkip_ = localSkip_ == 1 ? 0 : 1;
        if (localSkip_ == 1) localAuto_ = 0;
        return kNone;
      case kBarAuto:
        localAuto_ = localAuto_ == 1 ? 0 : 1;
        if (localAuto_ == 1) localSkip_ = 0;
        return kNone;
      case kBarClick:
        // A bar click turns both skip and auto off.
        localSkip_ = localAuto_ = 0;
        return kNone;
      case kBarAbandon:
        return kQuit;
      case kStateReplaced:
        return kStateReplaced;
      default:
        return kNone;
    }
  }

  static void ReplayVoice() {
    const script::StoryGameState& story = script::State().game.story;
    // Replays only when a voice was given, the name window is on and the setting allows it.
    if (story.voiceGiven == 0 || story.nameWindowOn == 0 || Settings().voiceReplayOnNameClick == 0)
      return;
    script::PlayVoice(script::FieldText(story.voiceName));
  }

  static int32_t RightClick() {
    if (LoadShared(script::State().game.switches.rightClickFlg) == 0 ||
        TakeRightClick(nullptr) == 0)
      return kNone;
    const script::StoryHooks& hooks = script::State().story.hooks;
    // A nonzero rightClickAction hides the window instead of opening the right-click screen; a
    // missing hook does nothing.
    if (Settings().rightClickAction != 0) {
      if (hooks.hideWindowUntilClick) hooks.hideWindowUntilClick();
      return kNone;
    }
    if (!hooks.openRightClickScreen) return kNone;
    const int32_t visit = hooks.openRightClickScreen();
    // A screen visit returning 0 abandons the menu.
    if (visit == 0) return kQuit;
    if (visit == kReplacedByScreen) return kStateReplaced;
    return kNone;
  }

  int32_t Close(int32_t result, bool chosenInWait) {
    // The fade-out is skipped when quickOut is set, or when skip was on as the choice was made in
    // Wait. A quit during the fade abandons the menu.
    if (quickOut_ == 0 && !(chosenInWait && localSkip_ == 1) && !FadeOut()) return Abandon();
    HideOverlays();
    // Every normal close turns skip, auto and super skip off.
    StoreShared(SkipFlg(), int32_t{0});
    StoreShared(AutoFlg(), int32_t{0});
    StoreShared(SuperSkipFlg(), int32_t{0});
    TakeWheel(1);
    return result;
  }

  static bool FadeOut() {
    for (int32_t alpha = kFadeOutFirst; alpha >= 0; alpha -= kFadeOutStep) {
      {
        graphics::FrameGuard frame;
        SetOverlayAlpha(kChoiceOverlay, alpha);
      }
      bool cut = false;
      if (!FadeWait(kFadeOutStepMs, 1, &cut)) return false;
      if (cut) break;
    }
    return true;
  }

  static void HideOverlays() {
    graphics::FrameGuard frame;
    SetOverlayAlpha(kBarOverlay, 0);
    SetOverlayAlpha(kChoiceOverlay, 0);
  }

  static int32_t Abandon() {
    HideOverlays();
    // Every record is switched off, so none stays offered after the menu is abandoned.
    for (script::ChoiceRecord& r : script::State().game.story.choices) r.on = 0;
    return kQuit;
  }

  const int32_t quickIn_, quickOut_, forced_;
  WorkPlane normal_, over_, work_;
  int32_t slotCount_ = 0;
  // highlighted_ is the record drawn in the work image, and selection_ is the keyboard's current
  // record; both stay kNone until set.
  int32_t highlighted_ = kNone;
  int32_t selection_ = kNone;
  bool workChanged_ = false;
  int32_t localSkip_ = 0, localAuto_ = 0;
};

}  // namespace

int32_t ChoiceMenu(std::string_view messageText, int32_t quickIn, int32_t quickOut,
                   int32_t forced) {
  // An out-of-range forced index is reported and ignored, so the player chooses normally.
  if (forced != kNone && (forced < 0 || forced >= script::kChoiceRecords)) {
    ReportError("选择菜单 : 指定的选项须为0～9 : " + std::to_string(forced));
    forced = kNone;
  }
  return Menu(quickIn, quickOut, forced).Run(messageText);
}

void StartChoiceMenu() {
  script::State().story.hooks.choiceMenu = &ChoiceMenu;
}

}  // namespace nivar::screens
