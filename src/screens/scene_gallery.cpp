/*
 * Runs the scene gallery as a modal loop inside the calling script thread. SceneModeScreen picks
 * the opening page from :SceneFlg and builds a SceneGallery over a freshly parsed scene list. It
 * then runs the gallery until a close, a right click, the quit flag or a startable scene ends it.
 * Run composes the game picture without its interface into scene_ and loads the code mask once.
 * EnterPage then rebuilds normal_ from scene_, the page picture and the unlocked looks, and each
 * pass copies normal_ to the back buffer and adds the hover look. Once the gallery and its planes
 * are gone, the game's layers and history are cleared, :SceneFlg keeps the page, and a chosen
 * scene starts on the current thread.
 */
#include "screens/scene_gallery.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/input_state.h"
#include "core/locks.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/transition.h"
#include "screens/gallery_parts.h"
#include "screens/scene_list.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/threads.h"

namespace nivar::screens {
namespace {

// Codes read from the SCModeMask picture: tabs are kFirstTab + page (11 to 16 for six pages) and
// entries are kFirstEntry + slot (70 to 85 for sixteen slots).
enum Button : int32_t {
  kFirstTab = 11,
  kPreviousPage = 30,
  kNextPage = 35,
  kClose = 45,
  kFirstEntry = 70,
};
constexpr int kTransition = 5;
constexpr int32_t kTransitionMs = 300;

enum class Outcome { kClosed, kRightClick, kQuit, kScene };

class SceneGallery {
 public:
  // The list is read again for each gallery, and page may be -1 when :SceneFlg is 0.
  explicit SceneGallery(int page) : page_(page), list_(ReadSceneList()) {}

  Outcome Run();
  int page() const { return page_; }
  // Meaningful only after Run returned kScene, since ActiveCode lets through only codes of
  // unlocked slots, which always have an entry. The pointer leads into list_, so callers copy it
  // before the gallery ends.
  const SceneEntry& chosen() const { return *slots_[chosen_]; }

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void EnterPage(int page);
  int32_t ActiveCode(int32_t code) const;
  bool Startable(const SceneEntry& scene) const;

  int page_;
  std::vector<SceneEntry> list_;
  // Point into list_, which is never changed after construction; null where the page has no entry
  // for the slot.
  const SceneEntry* slots_[kScenesPerPage] = {};
  bool unlocked_[kScenesPerPage] = {};
  int chosen_ = 0;
  // Each plane is allocated at the window's size when the gallery is built and freed with it.
  WorkPlane scene_, normal_, hover_, base_, unlockedLook_, mask_;
};

// Pages outside 0 .. 5 (:SceneFlg 0 opens on page -1) show their pictures and no entries.
void SceneGallery::EnterPage(int page) {
  page_ = page;
  // Page pictures are numbered from 1, so page 0 uses number 1.
  const int32_t n = page + 1;
  LoadScreenPicture(PagePicture("SCMode1-", n, ""), *base_);
  LoadScreenPicture(PagePicture("SCMode1-", n, "C"), *unlockedLook_);
  LoadScreenPicture(PagePicture("SCMode1-", n, "S"), *hover_);
  // normal_ restarts from the game picture so that no look from the previous page remains.
  CopyPlane(*normal_, *scene_);
  DrawPicture(*normal_, *base_);
  for (int i = 0; i < kScenesPerPage; ++i) {
    slots_[i] = nullptr;
    unlocked_[i] = false;
  }
  // ParseSceneList keeps only pages 0 to 5 and indexes 0 to 15, each pair once, so e.index always
  // fits slots_ and no slot is written twice.
  for (const SceneEntry& e : list_)
    if (e.page == page_) slots_[e.index] = &e;
  for (int i = 0; i < kScenesPerPage; ++i) {
    // A scene counts as unlocked once its seen register exists, looked up with a leading '@'.
    if (slots_[i] == nullptr || !RegisterExists("@" + slots_[i]->seenRegister)) continue;
    unlocked_[i] = true;
    DrawRegion(*normal_, *unlockedLook_, *mask_, kFirstEntry + i);
  }
  DrawRegion(*normal_, *hover_, *mask_, kFirstTab + page_);
  // The finished page goes to plane 1 before transition 5 runs for 300 ms.
  CopyPlane(graphics::PlaneByNumber(1), *normal_);
  graphics::RunTransition(kTransition, "", kTransitionMs, 0, 0);
  NoteWaitingForPlayer();
}

// Locked or empty entry codes read as 0, so they neither highlight nor react to clicks. For
// example, if slot 3 is locked, code 73 gives 0. Tab and button codes pass through unchanged.
int32_t SceneGallery::ActiveCode(int32_t code) const {
  if (code >= kFirstEntry && code < kFirstEntry + kScenesPerPage)
    return unlocked_[code - kFirstEntry] ? code : 0;
  return code;
}

// The scene's script must load before the gallery gives way to it; the loader reports why not.
bool SceneGallery::Startable(const SceneEntry& scene) const {
  // The loaded body is thrown away; only the loader's result counts. A negative thread number is
  // taken as thread 0.
  auto body = std::make_unique<script::ScriptBody>();
  return script::LoadScriptBody(scene.scriptFile, *body, std::max(0, script::CurrentThreadNo())) >=
         0;
}

Outcome SceneGallery::Run() {
  ComposeSceneWithoutUi(*scene_);
  LoadScreenPicture("SCModeMask", *mask_);
  EnterPage(page_);
  // The mask is hit-tested over its full size, so maskHeight equals height and no rows are
  // skipped.
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  int32_t hovered = 0;
  for (;;) {
    // Each pass restarts from normal_, which wipes the previous hover look.
    CopyPlane(Back(), *normal_);
    const int32_t active = ActiveCode(HitTestMask(*mask_, 0, 0, w, h, h));
    // The hover sound plays only on moving onto a new active code, not while resting on one or on
    // moving off.
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) DrawRegion(Back(), *hover_, *mask_, active);

    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      // The click is judged where it happened rather than at the current cursor.
      const int32_t clicked = ActiveCode(HitTestMaskAt(*mask_, 0, 0, w, h, h, at));
      if (clicked != 0) PlayClickSound();
      if (clicked >= kFirstTab && clicked < kFirstTab + kScenePages) {
        EnterPage(clicked - kFirstTab);
      } else if (clicked == kPreviousPage) {
        // Wraps backwards: page 0, and also page -1, go to the last page.
        EnterPage(page_ <= 0 ? kScenePages - 1 : page_ - 1);
      } else if (clicked == kNextPage) {
        // Wraps forwards: the last page goes to 0, and page -1 goes to 0 as well.
        EnterPage(page_ >= kScenePages - 1 || page_ < 0 ? 0 : page_ + 1);
      } else if (clicked >= kFirstEntry && clicked < kFirstEntry + kScenesPerPage) {
        chosen_ = clicked - kFirstEntry;
        // A scene whose script fails to load leaves the gallery open on the same page.
        if (Startable(*slots_[chosen_])) return Outcome::kScene;
      } else if (clicked == kClose) {
        return Outcome::kClosed;
      }
    }
    // Checked on every pass after any click, so a right click closes the gallery even with the
    // pointer over an entry.
    if (TakeRightClick(nullptr) != 0) return Outcome::kRightClick;
    if (ScreenWait()) return Outcome::kQuit;
  }
}

// The game's layers and the history are of the play the gallery was opened from.
void ClearGameTraces() {
  {
    graphics::FrameGuard frame;
    graphics::GraphicsState& g = graphics::Graphics();
    // Clamped so that a bad maxLayer can never run past the layer tables.
    const int count = std::clamp(g.config.maxLayer, 0, graphics::kLayerCapacity);
    for (int i = 0; i < count; ++i) {
      g.layers.live[i] = {};
      g.layers.staged[i] = {};
    }
  }
  // The history is emptied under the interpreter lock, taken only after the frame guard above has
  // been released.
  platform::LockGuard guard(Locks().interpreter);
  script::HistoryTable& history = script::State().game.history;
  std::memset(history.entries, 0, sizeof history.entries);
  history.count = 0;
}

// The thread that opened the gallery goes on at the scene's label with nothing to return to.
void StartScene(const SceneEntry& scene) {
  // A negative thread number is taken as thread 0, as in Startable.
  script::Interp& it = script::InterpFor(std::max(0, script::CurrentThreadNo()));
  script::JumpToLabel(it, scene.label, scene.scriptFile);
  it.rec->callDepth = 0;
  graphics::ComposeFrame(0, 0);
}

}  // namespace

// The gallery lives in its own scope so its work planes are freed and the chosen entry copied
// before the layers are cleared and the scene starts. :AutoIntLayer stays 1 for the whole run.
int32_t SceneModeScreen() {
  SetAutoIntLayer(1);
  const int32_t sceneFlg = script::IntRead(":SceneFlg");
  Outcome outcome;
  int page;
  std::optional<SceneEntry> chosen;
  {
    // :SceneFlg 1 opens page 0, and 0 opens page -1.
    SceneGallery gallery(sceneFlg - 1);
    outcome = gallery.Run();
    page = gallery.page();
    if (outcome == Outcome::kScene) chosen = gallery.chosen();
  }
  ClearGameTraces();
  const bool closed = outcome == Outcome::kClosed || outcome == Outcome::kScene;
  // Stored as page + 1 so the next visit opens on the same page; a right click or the quit flag
  // leaves :SceneFlg as it was.
  if (closed) script::InsertRegister(":SceneFlg", page + 1);
  SetAutoIntLayer(0);
  SetScreenDrawHold(true);
  if (chosen) StartScene(*chosen);
  return closed ? 1 : 0;
}

void StartSceneGallery() {
  // The screen's argument is ignored.
  RegisterScriptScreen(ScriptScreen::kSceneMode, [](int32_t) { return SceneModeScreen(); });
}

}  // namespace nivar::screens
