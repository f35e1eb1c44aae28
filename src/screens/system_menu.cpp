// The system menu bar of the message window: its hover highlight, the function-key shortcuts,
// the commands behind its buttons and the two pop-up menus it opens.
#include <array>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "movie/movie.h"
#include "platform/clock.h"
#include "screens/game_flow.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/threads.h"
#include "script/window_messages.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

// Bar codes with a command.
constexpr int32_t kBarDictionary = 70;
constexpr int32_t kBarHideWindow = 80;
constexpr int32_t kBarToggleFullScreen = 90;
constexpr int32_t kBarFunctionMenu = 140;
constexpr int32_t kBarSystemMenu = 150;
constexpr int32_t kBarClose = 210;
constexpr int32_t kBarTitle = 230;

// The bar codes of the function keys F1 to F12.
constexpr std::array<int32_t, kFunctionKeys> kShortcutCodes = {170, 160, 100, 110, 130, 120,
                                                               180, 70,  60,  240, 220, 230};

// The bar's buttons that open a screen: the screen code and whether the load screen shows its
// in-game pictures.
struct ScreenButton {
  int32_t bar, screen, loadMode;
};
constexpr ScreenButton kScreenButtons[] = {
    {100, kSave, 1},        {110, kLoad, 1},           {220, kConfig, 1},
    {240, kOptionMovie, 1}, {160, kQuickLoad, 0},      {170, kQuickSave, 0},
    {180, kHistory, 0},     {190, kPreviousChoice, 0}, {kBarDictionary, kDictionary, 0},
};

// The pop-up results that end the bar's command.
constexpr int32_t kPopupDictionary = 35;
constexpr std::array<int32_t, 6> kPopupEnds = {0, -2, 30, 55, 75, 255};
constexpr int32_t kPopupQuit = 255, kPopupRightClick = -2;

constexpr int kFadeSteps = 15, kFadeFirst = 15, kFadeStride = 16;
constexpr uint32_t kFadeStepMs = 20;

// Opens a screen from the bar; true when the game state was replaced.
bool ScreenReplacedState(int32_t code, int32_t loadMode) {
  return RunSystemScreen(code, 1, loadMode, 0) == 128;
}

// The bar's pictures are addressed at their screen positions, so the whole window is the
// rectangle the highlights are drawn and hit-tested over.
int32_t BarCodeAt(const graphics::Plane& mask, GamePoint at) {
  return HitTestMaskAt(mask, 0, 0, graphics::PlaneWidth(mask), graphics::PlaneHeight(mask),
                       graphics::PlaneHeight(mask), at);
}

int32_t BarCode(const graphics::Plane& mask) {
  GamePoint cursor;
  GetCursorInGame(&cursor);
  return BarCodeAt(mask, cursor);
}

void DrawDictionaryButton(graphics::Plane& target) {
  graphics::CopyRect(target, kDictionaryX, kDictionaryY, kDictionaryWidth, kDictionaryHeight,
                     graphics::Graphics().wnd[3], kDictionarySrcX, kDictionarySrcY, 0);
}

void DrawHighlight(graphics::Plane& overlay, int32_t code) {
  graphics::GraphicsState& g = graphics::Graphics();
  if (code == kBarDictionary) {
    DrawDictionaryButton(overlay);
    return;
  }
  const BarArea bar = Bar();
  graphics::DrawMaskedRegion(overlay, bar.left, bar.top, bar.width, bar.height, g.wnd[1], g.wnd[2],
                             code);
}

void RemoveHighlight(graphics::Plane& overlay, int32_t code) {
  if (code == kBarDictionary) {
    graphics::CopyRect(overlay, kDictionaryX, kDictionaryY, kDictionaryWidth, kDictionaryHeight,
                       overlay, kDictionaryX, kDictionaryY, graphics::kCopyClearMask);
    return;
  }
  const BarArea bar = Bar();
  graphics::ClearMaskedRegion(overlay, bar.left, bar.top, bar.width, bar.height,
                              graphics::Graphics().wnd[2], code);
}

bool EndsInFive(int32_t code) {
  return code > 0 && code % 10 == 5;
}

// The dictionary's item is offered once the story has opened it.
int32_t OfferedItem(int32_t code) {
  if (code == kPopupDictionary &&
      (script::RegisterType("@note") != 0 || script::IntRead("@note") == 0))
    return 0;
  return code;
}

// The pop-up menus over the game: planes of the visit, drawn once a menu is chosen and faded in.
class Popup {
 public:
  explicit Popup(int32_t which) : which_(which) {}

  int32_t Run() {
    SetScreenDrawHold(true);
    graphics::GraphicsState& g = graphics::Graphics();
    const graphics::PlaneConfig& c = g.config;
    {
      graphics::FrameGuard frame;
      graphics::CopyRect(*aside_, 0, 0, c.windowWidth, c.windowHeight, graphics::PlaneByNumber(0),
                         0, 0, 0);
    }
    ComposeBackground();
    movie::MoviePauseAll();
    threads_.Pause();
    const int32_t result = Loop();
    {
      graphics::FrameGuard frame;
      graphics::CopyRect(graphics::PlaneByNumber(0), 0, 0, c.windowWidth, c.windowHeight, *aside_,
                         0, 0, 0);
    }
    TakeWheel(1);
    threads_.Resume();
    return result;
  }

 private:
  // The game picture with the message window see-through.
  void ComposeBackground() {
    int32_t& alpha = text::Text().message.windowAlpha;
    int32_t kept;
    {
      graphics::FrameGuard frame;
      kept = alpha;
      alpha = 0;
    }
    graphics::ComposeFrame(0, 0);
    graphics::FrameGuard frame;
    alpha = kept;
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    graphics::CopyRect(*background_, 0, 0, c.windowWidth, c.windowHeight,
                       graphics::PlaneByNumber(0), 0, 0, 0);
  }

  int32_t Loop() {
    while (true) {
      Draw();
      if (!FadeIn()) return kPopupQuit;
      int32_t code = 0;
      if (const int32_t end = Choose(&code); end != 0) return end;
      if (code != 0) PlayClickSound();
      if (code == kBarFunctionMenu && which_ != 0) {
        which_ = 0;
        continue;
      }
      if (code == kBarSystemMenu && which_ != 1) {
        which_ = 1;
        continue;
      }
      return code == 0 || EndsInFive(code) ? code : code + 5;
    }
  }

  // The menu's normal and over pictures cut from WndPlane 3 over the background, with the tab of
  // the menu shown in its over state.
  void Draw() {
    graphics::GraphicsState& g = graphics::Graphics();
    const graphics::PlaneConfig& c = g.config;
    const auto normal = ListValues<6>(which_ == 0 ? "MenuFunc" : "MenuSystem");
    const auto over = ListValues<6>(which_ == 0 ? "MenuFuncC" : "MenuSystemC");
    const BarArea bar = Bar();
    graphics::CopyRect(*menu_, 0, 0, c.windowWidth, c.windowHeight, *background_, 0, 0, 0);
    graphics::CopyRect(*menu_, normal[0], normal[1], normal[2], normal[3], g.wnd[3], normal[4],
                       normal[5], 0);
    graphics::DrawMaskedRegion(*menu_, bar.left, bar.top, bar.width, bar.height, g.wnd[1], g.wnd[2],
                               which_ == 0 ? kBarFunctionMenu : kBarSystemMenu);
    graphics::CopyRect(*over_, 0, 0, c.windowWidth, c.windowHeight, *menu_, 0, 0, 0);
    graphics::CopyRect(*over_, over[0], over[1], over[2], over[3], g.wnd[3], over[4], over[5], 0);
  }

  // False when the quit flag ended the fade.
  bool FadeIn() {
    const auto fade = ListValues<4>("MenuFade");
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    graphics::Plane& back = graphics::PlaneByNumber(0);
    uint32_t last = platform::TickMs();
    for (int step = 0; step < kFadeSteps; ++step) {
      {
        graphics::FrameGuard frame;
        graphics::CopyRect(back, 0, 0, c.windowWidth, c.windowHeight, *background_, 0, 0, 0);
        graphics::CrossFade(back, fade[0], fade[1], *background_, fade[0], fade[1],
                            fade[2] - fade[0], fade[3] - fade[1], *menu_, fade[0], fade[1],
                            kFadeFirst + kFadeStride * step);
      }
      PresentBackBuffer();
      while (platform::Elapsed(platform::TickMs(), last) < kFadeStepMs) {
        if (script::SleepChecked(1) == 0) return false;
      }
      last = platform::TickMs();
    }
    ShowMenu();
    PresentBackBuffer();
    return true;
  }

  void ShowMenu() {
    graphics::FrameGuard frame;
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    graphics::CopyRect(graphics::PlaneByNumber(0), 0, 0, c.windowWidth, c.windowHeight, *menu_, 0,
                       0, 0);
  }

  // Hover and highlight until a click (0, the code under it in *code), a right click or the
  // quit flag (their results).
  int32_t Choose(int32_t* code) {
    graphics::GraphicsState& g = graphics::Graphics();
    const graphics::Plane& mask = g.wnd[which_ == 0 ? 4 : 5];
    NoteWaitingForPlayer();
    int32_t hovered = 0;
    while (true) {
      ShowMenu();
      const int32_t now = OfferedItem(BarCode(mask));
      if (now != 0 && now != hovered) PlayHoverSound();
      hovered = now;
      if (EndsInFive(now)) {
        graphics::FrameGuard frame;
        const BarArea bar = Bar();
        graphics::DrawMaskedRegion(graphics::PlaneByNumber(0), bar.left, bar.top, bar.width,
                                   bar.height, *over_, mask, now);
      } else if (now == kBarDictionary) {
        graphics::FrameGuard frame;
        DrawDictionaryButton(graphics::PlaneByNumber(0));
      }
      GamePoint at;
      if (TakeClick(&at, -1) != 0) {
        *code = OfferedItem(BarCodeAt(mask, at));
        return 0;
      }
      if (TakeRightClick(nullptr) != 0) return kPopupRightClick;
      if (ScreenWait()) return kPopupQuit;
    }
  }

  int32_t which_;
  WorkPlane background_, aside_, menu_, over_;
  PausedThreads threads_;
};

// Runs the command of a clicked bar code: the code, or the code a pop-up's item chose, or 254
// when the game state was replaced.
int32_t RunBarCommand(int32_t code) {
  while (true) {
    for (const ScreenButton& b : kScreenButtons) {
      if (b.bar == code) return ScreenReplacedState(b.screen, b.loadMode) ? kStateReplaced : code;
    }
    switch (code) {
      case kBarHideWindow:
        HideWindowUntilClick();
        return code;
      case kBarToggleFullScreen:
        script::SendWindowMessage(script::kMsgToggleFullScreen, 0, 0);
        return code;
      case kBarClose:
        script::SendWindowMessage(script::kMsgClose, 0, 0);
        return code;
      case kBarTitle:
        return BackToTitleFromBar() ? kStateReplaced : code;
      case kBarFunctionMenu:
      case kBarSystemMenu: {
        const int32_t r = PopupMenu(code == kBarFunctionMenu ? 0 : 1);
        movie::MovieResumeAll();
        SetScreenDrawHold(false);
        if (r == kPopupDictionary)
          return ScreenReplacedState(kDictionary, 0) ? kStateReplaced : code;
        for (int32_t end : kPopupEnds)
          if (r == end) return code;
        // The item's bar command; a pop-up's tab opens the other pop-up this way.
        code = r - 5;
        break;
      }
      default:
        return code;
    }
  }
}

}  // namespace

int32_t PopupMenu(int32_t which) {
  return Popup(which == 0 ? 0 : 1).Run();
}

int32_t SystemMenuPoll(graphics::Plane& overlay, int32_t allowShortcuts, int32_t* outCode) {
  if (script::State().game.story.messageWindowMode != 1 || LoadShared(SkipFlg()) != 0 ||
      IsControlDown() != 0)
    return -1;
  graphics::GraphicsState& g = graphics::Graphics();
  int32_t code = BarCode(g.wnd[2]);
  bool byKey = false;
  if (allowShortcuts != 0) {
    for (size_t key = 0; key < kShortcutCodes.size(); ++key) {
      if (LoadShared(Input().functionKeyFlags[key]) == 0) continue;
      code = kShortcutCodes[key];
      byKey = true;
      SetClickState(1);
      break;
    }
  }
  int32_t& shown = Screens().shownHighlight;
  const int32_t before = LoadShared(shown);
  if (outCode != nullptr) *outCode = code;
  if (code != before) {
    if (code != 0) PlayHoverSound();
    graphics::FrameGuard frame;
    if (before != 0) RemoveHighlight(overlay, before);
    if (code != 0) DrawHighlight(overlay, code);
    StoreShared(shown, code);
  }
  int32_t result;
  GamePoint at;
  if (TakeClick(&at, -1) == 0) {
    result = -1;
  } else {
    if (!byKey) code = BarCodeAt(g.wnd[2], at);
    if (code == 0) {
      result = 0;
    } else {
      PlayClickSound();
      result = RunBarCommand(code);
    }
  }
  ClearShortcutFlags();
  // Keys pressed while a command ran are gone: the wait that polled starts over from here, unless
  // the game state was replaced and the wait is abandoned.
  if (code != 0 && result != -1 && result != kStateReplaced) NoteWaitingForPlayer();
  return result;
}

}  // namespace nivar::screens
