/*
 * Runs the advance menu and its entry pages as modal loops over work planes, reading the player's
 * progress from the script's _Advance[n] registers. Each screen loads a base picture, whose mask
 * holds the click codes, and an over picture with the highlighted looks. It composes the page,
 * shows it by a transition from GraPlane 1, then polls hover and clicks until it is closed or the
 * quit flag ends it. The menu turns a clicked code into entry code / 10 and runs that page inside
 * its own loop.
 */
#include "screens/advance_screens.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/input_state.h"
#include "core/report.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "script/registers.h"
#include "script/threads.h"

namespace nivar::screens {
namespace {

constexpr int kTransition = 5;
constexpr int32_t kTransitionMs = 500;
constexpr int32_t kMenuClose = 140;
constexpr int32_t kNext = 10, kPrevious = 20, kClose = 30;
constexpr int32_t kMarkLate = 40, kFirstStep = 50, kMarkEarly = 60;
// Step codes stay within the mask's byte.
constexpr int32_t kMaxSteps = 255 - kFirstStep;
constexpr int32_t kPastLastEntry = 13;

// "_Advance[n]"; a register the script never made reads as 0.
int32_t Advance(int32_t n) {
  const std::string name = "_Advance[" + std::to_string(n) + "]";
  // Only a register whose type is 0 is read; any other type gives 0.
  return script::RegisterType(name) == 0 ? script::IntRead(name) : 0;
}

std::string EntryPicture(int32_t entry, int variant, bool over) {
  char name[16];
  // Gives, for example, MDR0301 for entry 3 variant 1, or MDR0301S for its over picture.
  std::snprintf(name, sizeof name, "MDR%02d%02d%s", entry, variant, over ? "S" : "");
  return name;
}

graphics::Plane& Back() {
  return graphics::PlaneByNumber(0);
}

// Shows `page` from GraPlane 1 by the screens' opening transition.
void TransitionTo(const graphics::Plane& page) {
  CopyPlane(graphics::PlaneByNumber(1), page);
  graphics::RunTransition(kTransition, "", kTransitionMs, 0, 0);
}

// One hover pass over `page`: the highlight of an active code from `over`; "SYS_OV" when the
// code under the cursor changes to one.
void Hover(const graphics::Plane& page, const graphics::Plane& base, const graphics::Plane& over,
           bool (*active)(int32_t), int32_t* hovered) {
  CopyPlane(Back(), page);
  const int32_t width = graphics::PlaneWidth(base), height = graphics::PlaneHeight(base);
  // The whole base mask is hit-tested. A code the filter rejects counts as nothing under the
  // cursor, so it gets neither sound nor highlight.
  int32_t code = HitTestMask(base, 0, 0, width, height, height);
  if (!active(code)) code = 0;
  // The sound plays only on entering a new nonzero code, not while the code stays the same or when
  // it drops to 0.
  if (code != *hovered && code != 0) PlayHoverSound();
  *hovered = code;
  if (code != 0) graphics::DrawMaskedRegion(Back(), 0, 0, width, height, over, base, code);
}

// The code of a left click on `base`, 0 when it hit no active code.
int32_t Clicked(const graphics::Plane& base, bool (*active)(int32_t)) {
  GamePoint at;
  if (TakeClick(&at, -1) == 0) return 0;
  const int32_t height = graphics::PlaneHeight(base);
  const int32_t code = HitTestMaskAt(base, 0, 0, graphics::PlaneWidth(base), height, height, at);
  if (!active(code)) return 0;
  PlayClickSound();
  return code;
}

class EntryPage {
 public:
  explicit EntryPage(int32_t entry) : entry_(entry) {}
  int32_t Run();

 private:
  void Enter();

  int32_t entry_;
  WorkPlane scene_, page_, base_, over_;
};

void EntryPage::Enter() {
  // Entries 3 and 7 switch to a second base picture, and entry 5 to a second over picture,
  // depending on register values.
  const bool secondBase = (entry_ == 3 && Advance(50) >= 4) || (entry_ == 7 && Advance(3) == 1);
  const bool secondOver = entry_ == 5 && Advance(27) == 1;
  LoadScreenPicture(EntryPicture(entry_, secondBase ? 1 : 0, false), *base_);
  LoadScreenPicture(EntryPicture(entry_, secondOver ? 1 : 0, true), *over_);
  CopyPlane(*page_, *scene_);
  DrawPicture(*page_, *base_);
  // The marks go onto the page, so the base's mask keeps its codes for the hit test.
  const int32_t width = graphics::PlaneWidth(*base_), height = graphics::PlaneHeight(*base_);
  auto mark = [&](int32_t code) {
    graphics::DrawMaskedRegion(*page_, 0, 0, width, height, *over_, *base_, code);
  };
  // Register entry+59 sets the early mark, register `entry` counts the step marks (clamped to 0 ..
  // kMaxSteps), and entry+80 sets the late mark. For entry 2 with _Advance[2] = 3, codes 50, 51
  // and 52 are marked.
  if (Advance(entry_ + 59) != 0) mark(kMarkEarly);
  const int32_t steps = std::clamp(Advance(entry_), 0, kMaxSteps);
  for (int32_t i = 0; i < steps; ++i) mark(kFirstStep + i);
  if (Advance(entry_ + 80) != 0) mark(kMarkLate);
  TransitionTo(*page_);
}

bool EntryCode(int32_t code) {
  return code == kNext || code == kPrevious || code == kClose;
}

int32_t EntryPage::Run() {
  CopyPlane(*scene_, Back());
  Enter();
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    Hover(*page_, *base_, *over_, &EntryCode, &hovered);
    const int32_t code = Clicked(*base_, &EntryCode);
    if (code == kClose || TakeRightClick(nullptr) != 0) break;
    if (code == kNext || code == kPrevious) {
      // Wraps within 1 .. 12: Next from 12 gives 12 % 12 + 1 = 1, and Previous from 1 gives (1 +
      // 10) % 12 + 1 = 12.
      entry_ = code == kNext ? entry_ % kAdvanceEntries + 1
                             : (entry_ + kAdvanceEntries - 2) % kAdvanceEntries + 1;
      Enter();
      hovered = 0;
    }
    // Returns without the closing transition.
    if (ScreenWait()) return 0;
  }
  TransitionTo(*scene_);
  return 1;
}

bool MenuCode(int32_t code) {
  return code != 0;
}

}  // namespace

int32_t AdvanceEntryScreen(int32_t entry) {
  // This is tested before the range check, so entry 13 reports no error.
  if (entry == kPastLastEntry) return 0;
  if (entry < 1 || entry > kAdvanceEntries) {
    ReportError("进度画面项目编号不合法 : " + std::to_string(entry));
    return 1;
  }
  EntryPage page(entry);
  const int32_t result = page.Run();
  ClearPendingClicks();
  return result;
}

int32_t AdvanceMenuScreen() {
  int32_t result = 0;
  {
    WorkPlane scene, page, base, over;
    CopyPlane(*scene, Back());
    SetAutoIntLayer(1);
    const bool second = Advance(50) != 0;
    LoadScreenPicture(second ? "MDR1" : "MDR0", *base);
    LoadScreenPicture(second ? "MDR1S" : "MDR0S", *over);
    CopyPlane(*page, *scene);
    DrawPicture(*page, *base);
    TransitionTo(*page);
    NoteWaitingForPlayer();
    int32_t hovered = 0;
    for (;;) {
      Hover(*page, *base, *over, &MenuCode, &hovered);
      const int32_t code = Clicked(*base, &MenuCode);
      // A right click closes the menu only when no code was clicked in the same pass.
      if (code == kMenuClose || (code == 0 && TakeRightClick(nullptr) != 0)) {
        result = 1;
        break;
      }
      if (code != 0) {
        // Codes 10 .. 120 open entries 1 .. 12; an entry page returning 0 ends the menu with
        // result 0.
        if (AdvanceEntryScreen(code / 10) == 0) break;
        hovered = 0;
      }
      if (script::SleepChecked(1) == 0) break;
      PresentBackBuffer();
    }
  }
  ClearPendingClicks();
  SetAutoIntLayer(0);
  SetScreenDrawHold(true);
  return result;
}

void StartAdvanceScreens() {
  for (int32_t code : {6, 10})
    RegisterScreen(code, [](const ScreenContext&) { return AdvanceMenuScreen(); });
  RegisterScriptScreen(ScriptScreen::kAdvanceMenu, [](int32_t) { return AdvanceMenuScreen(); });
  RegisterScriptScreen(ScriptScreen::kAdvanceEntry, [](int32_t entry) {
    const int32_t result = AdvanceEntryScreen(entry);
    // A script-opened entry page turns the auto integer layer off here, because AdvanceEntryScreen
    // leaves it as it was.
    SetAutoIntLayer(0);
    return result;
  });
}

}  // namespace nivar::screens
