/*
 * One SlotScreen class serves both the save and the load screen, told apart by a flag and four
 * picture names. Open composes the scene without the interface and lays the base and highlight
 * pictures over it as clean copies. ShowPage rebuilds the normal and highlighted pages from those
 * copies, adding the toggles, the current page's slots and its tab. Run then loops: it shows the
 * normal page, paints the hovered mask area from the highlighted page, and hands each click's mask
 * code to Act. Act either handles the click in place and returns nothing, or returns the next
 * screen code, which ends the loop.
 */
#include "screens/save_load_screen.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "core/input_state.h"
#include "core/locks.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "save/game_block.h"
#include "save/save_files.h"
#include "screens/history_screen.h"
#include "screens/save_confirm.h"
#include "screens/save_thumbnail.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/slot_pages.h"
#include "script/threads.h"
#include "script/window_messages.h"

namespace nivar::screens {
namespace {

// Mask codes go in steps of 5: 35..70 give eight slot positions on a page, and 80..125 give ten
// tab positions.
enum Button : int32_t {
  kQuitMenuButton = 5,
  kOptionButton = 10,
  kConfigButton = 15,
  kToLoadButton = 20,
  kToSaveButton = 25,
  kBackButton = 30,
  kFirstSlotButton = 35,
  kLastSlotButton = 70,
  kConfirmToggle = 75,
  kFirstTab = 80,
  kLastTab = 125,
  kDeleteToggle = 130,
  kCloseWindowButton = 135,
  kConfigButton2 = 140,
  kOptionButton2 = 145,
  kPreviousPage = 150,
  kNextPage = 160,
};
constexpr int32_t kButtonStep = 5;
constexpr int kOpenTransition = 14;
constexpr int kOpenTransitionMs = 300;
constexpr int32_t kWaitMs = 5;
constexpr int32_t kOptionScreen = 2;  // the dispatcher opens the option-movie screen for it

struct PictureSet {
  std::string_view base, over, decorations, mask;
};

// What a slot is about to hold when the save point is written now.
save::SlotSummary LiveSummary() {
  // The text fields are fixed arrays that need not end in a zero byte, so strnlen keeps each copy
  // within its array.
  save::SlotSummary s;
  {
    platform::LockGuard guard(Locks().interpreter);
    const script::ScriptGameState& game = save::SavePointBuffer().script;
    s.textLine.assign(game.story.messageText,
                      strnlen(game.story.messageText, sizeof game.story.messageText));
    s.comment.assign(game.stateText, strnlen(game.stateText, sizeof game.stateText));
  }
  // SaveInto calls CaptureThumbnail before this, so thumbnail 0 already holds the picture this
  // save will carry.
  const uint8_t* thumbnail = save::SaveThumbnail(0);
  s.thumbnail.assign(thumbnail, thumbnail + save::kThumbnailSize);
  return s;
}

class SlotScreen {
 public:
  SlotScreen(bool saving, const PictureSet& pictures, const graphics::Plane* snapshot)
      : saving_(saving), pictures_(pictures), snapshot_(snapshot) {}

  int32_t Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void Open();
  void ShowPage();
  void ShowToggle(std::string_view key, bool on);
  void ChangePage(int page);
  std::optional<int32_t> Act(int32_t code);
  std::optional<int32_t> SlotClicked(int slot);
  void SaveInto(int slot);
  std::optional<int32_t> LoadFrom(int slot);
  void Delete(int slot);

  const bool saving_;
  const PictureSet pictures_;
  const graphics::Plane* snapshot_;
  int page_ = StartPage();
  bool deleteMode_ = false;
  // cleanNormal_ and cleanOver_ hold the pages without toggles or slots; normal_ and over_ are
  // rebuilt from them on each ShowPage.
  WorkPlane scene_, normal_, over_, cleanNormal_, cleanOver_, base_, overPicture_, decorations_,
      mask_;
};

// An on toggle copies its area from the highlighted page and an off toggle from the clean page.
// Only normal_ changes, and the loop copies it to the back buffer each turn.
void SlotScreen::ShowToggle(std::string_view key, bool on) {
  const LayoutRect r = LayoutRectOf(key);
  graphics::CopyRect(*normal_, r.left, r.top, r.Width(), r.Height(), on ? *over_ : *cleanNormal_,
                     r.left, r.top, graphics::kCopyNoMask);
}

// The pages from their clean copies: the toggles as they stand, the page's panels and its tab.
void SlotScreen::ShowPage() {
  CopyPlane(*normal_, *cleanNormal_);
  CopyPlane(*over_, *cleanOver_);
  ShowToggle("SaveChkTip", ConfirmSlotActions());
  ShowToggle("SaveDelTip", deleteMode_);
  DrawSlotPage(*normal_, *over_, *decorations_, page_);
  const LayoutRect tab = LayoutRectOf("SavePageGraTip");
  // The tab position is a list indexed by page number. Copying that area from over_ lights the
  // current page's tab.
  const int32_t x = LayoutValue("SavePagePointX", static_cast<size_t>(page_));
  const int32_t y = LayoutValue("SavePagePointY", static_cast<size_t>(page_));
  graphics::CopyRect(*normal_, x, y, tab.Width(), tab.Height(), *over_, x, y,
                     graphics::kCopyNoMask);
}

// The clean copies must exist before ShowPage. The finished normal page goes into plane 1 before
// the opening transition runs.
void SlotScreen::Open() {
  ComposeSceneWithoutUi(*scene_);
  LoadScreenPicture(pictures_.base, *base_);
  LoadScreenPicture(pictures_.over, *overPicture_);
  LoadScreenPicture(pictures_.decorations, *decorations_);
  LoadScreenPicture(pictures_.mask, *mask_);
  CopyPlane(*cleanNormal_, *scene_);
  DrawPicture(*cleanNormal_, *base_);
  CopyPlane(*cleanOver_, *scene_);
  DrawPicture(*cleanOver_, *overPicture_);
  ShowPage();
  CopyPlane(graphics::PlaneByNumber(1), *normal_);
  graphics::RunTransition(kOpenTransition, "", kOpenTransitionMs, 0, 0);
}

void SlotScreen::ChangePage(int page) {
  page_ = page;
  ShowPage();
  // A page change is presented at once, not left for the next turn of the loop.
  CopyPlane(Back(), *normal_);
  PresentBackBuffer();
}

void SlotScreen::SaveInto(int slot) {
  // The thumbnail is captured before the question, because the dialog's LiveSummary reads the new
  // thumbnail.
  CaptureThumbnail(snapshot_ != nullptr ? *snapshot_ : Back());
  if (ConfirmSlotActions() && SaveConfirm(SlotAction::kSave, slot, LiveSummary()) == 0) return;
  // Any result other than 1 leaves the last-saved mark and the global save untouched.
  if (save::WriteSlotSave(slot) != 1) return;
  // The slot save wrote the global save before the mark moved.
  SetLastSavedSlot(slot);
  save::WriteGlobalSave();
  // Rebuilds the page so the slot shows what it now holds.
  ShowPage();
}

std::optional<int32_t> SlotScreen::LoadFrom(int slot) {
  save::SlotSummary summary;
  // A slot with nothing to read is ignored.
  if (!ReadShownSlot(slot, &summary)) return {};
  if (ConfirmSlotActions() && SaveConfirm(SlotAction::kLoad, slot, summary) == 0) return {};
  // A load that fails has said why; the game goes on as it was.
  if (save::LoadSlotSave(slot) != 1) return {};
  // A successful load ends the screen, because the game state has been replaced.
  return kStateReplaced;
}

void SlotScreen::Delete(int slot) {
  save::SlotSummary summary;
  if (!ReadShownSlot(slot, &summary)) return;
  // Deleting always asks, whatever the confirm toggle says, unlike saving and loading.
  if (SaveConfirm(SlotAction::kDelete, slot, summary) == 0) return;
  if (save::DeleteSlotSave(slot) == 1) ShowPage();
}

std::optional<int32_t> SlotScreen::SlotClicked(int slot) {
  // The masks' two spare slot codes would reach past the last page's slots.
  if (slot >= kSlotsShown) return {};
  // Delete mode takes precedence over both saving and loading.
  if (deleteMode_) {
    Delete(slot);
    return {};
  }
  if (!saving_) return LoadFrom(slot);
  SaveInto(slot);
  return {};
}

std::optional<int32_t> SlotScreen::Act(int32_t code) {
  // Example: code 45 on page 2 is position (45 - 35) / 5 = 2, plus kSlotsPerPage * 2. Codes off
  // the step, such as 37, are not slots.
  if (code >= kFirstSlotButton && code <= kLastSlotButton && code % kButtonStep == 0)
    return SlotClicked((code - kFirstSlotButton) / kButtonStep + kSlotsPerPage * page_);
  if (code >= kFirstTab && code <= kLastTab && code % kButtonStep == 0) {
    // Example: tab code 90 opens page (90 - 80) / 5 = 2.
    ChangePage((code - kFirstTab) / kButtonStep);
    return {};
  }
  switch (code) {
    case kQuitMenuButton:
      // A nonzero answer from the quit menu means the game state was replaced, so the screen ends.
      if (QuitMenu() != 0) return kStateReplaced;
      return {};
    case kOptionButton:
    case kOptionButton2:
      return kOptionScreen;
    case kConfigButton:
    case kConfigButton2:
      return kConfig;
    // Each switch button does nothing on the screen it would switch to.
    case kToLoadButton:
      if (!saving_) return kSave;
      return {};
    case kToSaveButton:
      if (saving_) return kLoad;
      return {};
    case kBackButton:
      return kResume;
    case kConfirmToggle:
      SetConfirmSlotActions(!ConfirmSlotActions());
      ShowToggle("SaveChkTip", ConfirmSlotActions());
      return {};
    case kDeleteToggle:
      deleteMode_ = !deleteMode_;
      ShowToggle("SaveDelTip", deleteMode_);
      return {};
    case kCloseWindowButton:
      // This only posts the close message; the screen keeps running.
      script::SendWindowMessage(script::kMsgClose, 0, 0);
      return {};
    case kPreviousPage:
      // The page buttons stop at the first and last page instead of wrapping around.
      if (page_ > 0) ChangePage(page_ - 1);
      return {};
    case kNextPage:
      if (page_ < kSlotPages - 1) ChangePage(page_ + 1);
      return {};
    default:
      return {};
  }
}

int32_t SlotScreen::Run() {
  Open();
  const int32_t maskWidth = graphics::PlaneWidth(*mask_);
  const int32_t maskHeight = graphics::PlaneHeight(*mask_);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(Back(), *normal_);
    // The tab of the page shown is no button.
    const int32_t shownTab = kFirstTab + kButtonStep * page_;
    const int32_t code = HitTestMask(*mask_, 0, 0, maskWidth, maskHeight, maskHeight);
    const bool onShownTab = code == shownTab;
    // Resting on the current tab clears the hover, so moving from it onto another button plays
    // that button's sound again.
    if (onShownTab) {
      hovered = 0;
    } else {
      if (code != 0 && code != hovered) PlayHoverSound();
      hovered = code;
      if (code != 0)
        graphics::DrawMaskedRegion(Back(), 0, 0, maskWidth, maskHeight, *over_, *mask_, code);
    }
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      const int32_t clicked = HitTestMaskAt(*mask_, 0, 0, maskWidth, maskHeight, maskHeight, at);
      // A click on the current tab does nothing, not even the click sound.
      if (clicked != shownTab) {
        PlayClickSound();
        if (const std::optional<int32_t> next = Act(clicked)) return *next;
      }
    }
    // While the pointer is over the current tab, the turn skips the short sleep and the
    // right-click check.
    if (onShownTab) {
      if (ScreenWait()) return kQuit;
      continue;
    }
    // Zero from SleepChecked means the quit flag ended the wait.
    if (script::SleepChecked(kWaitMs) == 0) return kQuit;
    if (TakeRightClick(nullptr) != 0) return kResume;
    if (ScreenWait()) return kQuit;
  }
}

}  // namespace

int32_t SaveScreen(const graphics::Plane& snapshot, int32_t pictureMode) {
  // Mode 1 takes the in-game base and mask; any other value takes the alternative base and mask.
  // The highlight and decoration pictures are shared by both.
  const PictureSet pictures = pictureMode == 1 ? PictureSet{"SAVE", "SAVEC", "SAVEP", "SAVEM"}
                                               : PictureSet{"SAVEN", "SAVEC", "SAVEP", "SAVEMN"};
  SlotScreen screen(true, pictures, &snapshot);
  return screen.Run();
}

int32_t LoadScreen(int32_t loadMode) {
  const PictureSet pictures = loadMode == 1 ? PictureSet{"LOAD", "LOADC", "LOADP", "LOADM"}
                                            : PictureSet{"LOADT", "LOADTC", "LOADP", "LOADTM"};
  SlotScreen screen(false, pictures, nullptr);
  return screen.Run();
}

void StartSlotAndHistoryScreens() {
  RegisterScreen(kSave, [](const ScreenContext& c) {
    // Without a snapshot in the context, the current back buffer supplies the thumbnail.
    return SaveScreen(c.snapshot != nullptr ? *c.snapshot : graphics::PlaneByNumber(0), 1);
  });
  RegisterScreen(kLoad, [](const ScreenContext& c) { return LoadScreen(c.loadMode); });
  RegisterScreen(kHistory, [](const ScreenContext&) { return HistoryScreen(); });
  // Scripts turn the fixed thumbnail on and off through this hook.
  graphics::Graphics().hooks.thumbnailPicture = &SetThumbnailPicture;
}

}  // namespace nivar::screens
