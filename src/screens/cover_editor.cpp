/*
 * Runs the cover editor screen: after checking the cover number and offering a save, it opens a
 * view that loads the editor's pictures, keeps the settings being edited, and redraws a whole page
 * (buttons, digit values, pen name and a scaled cover preview) after each change. On each pass the
 * view's loop copies that page to plane 0, highlights the button under the mouse through the mask,
 * and turns a click's mask code into a step, a dialog, a random cover, a reset or the final write
 * to the cover's registers. Nothing reaches the registers until the confirmation is answered yes.
 */
#include "screens/cover_editor.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/quad_map.h"
#include "graphics/transition.h"
#include "graphics/user_image.h"
#include "platform/encoding.h"
#include "save/save_state.h"
#include "screens/cover_presentation.h"
#include "screens/cover_prompt.h"
#include "screens/cover_render.h"
#include "screens/cover_text.h"
#include "screens/gallery_parts.h"
#include "screens/save_load_screen.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/user_picture_picker.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/threads.h"
#include "script/window_messages.h"
#include "text/text_input.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

// Covers from this number onward index kPresets: cover 2 takes the first entry, so the seven
// entries serve covers 2 .. 8.
constexpr int32_t kFirstPresetCover = 2;
// Each entry is position, back, person, frame; cover 5 gives index 3 and opens at position 1, back
// 2, person 5, frame 8.
constexpr CoverPreset kPresets[] = {
    {1, 7, 2, 0},  {1, 9, 3, 7},  {3, 17, 4, 0}, {1, 2, 5, 8},
    {2, 18, 6, 0}, {3, 16, 7, 0}, {3, 20, 8, 4},
};

// Codes the mask's regions return for the editor's own buttons; the steppers' codes live in
// kSteppers, and 0 is a click on no button.
enum Button : int32_t {
  kPenName = 1,
  kOwnPicture = 6,
  kRandom = 7,
  kReset = 8,
  kConfirm = 9,
};

// The editor's layout on its screen-size pictures. Each value has a button down and a button up
// and shows as digits cut from "coverParts" (0 .. 9 side by side, kDigitWidth apart).
constexpr int32_t kDigitWidth = 12, kDigitHeight = 16;
// One stepped value: clicking `down` or `up` moves the CoverSettings member `value` round 0 ..
// count - 1, and its digits are drawn from (digitsX, digitsY).
struct Stepper {
  int32_t down, up;
  int32_t CoverSettings::*value;
  int32_t count;
  int32_t digitsX, digitsY;
};
constexpr Stepper kSteppers[] = {
    {12, 22, &CoverSettings::position, kCoverPlacementCount, 330, 200},
    {13, 23, &CoverSettings::back, kCoverPictureCount, 330, 250},
    {14, 24, &CoverSettings::person, kCoverPictureCount, 330, 300},
    {15, 25, &CoverSettings::frame, kCoverPictureCount, 330, 350},
};
// The cover shown at six tenths of its size.
constexpr int32_t kPreviewX = 400, kPreviewY = 170, kPreviewWidth = 216, kPreviewHeight = 294;
// The pen-name box, where the pen name shows while the box is closed.
constexpr int32_t kBoxLeft = 222, kBoxTop = 133, kBoxRight = 567, kBoxBottom = 154;
constexpr uint32_t kBoxTextColour = 0xFFFFFF, kBoxColour = 0x5C1F31;  // 0x00BBGGRR
constexpr int32_t kBoxFontSize = 15, kBoxFontWeight = 600, kBoxMaxLength = 30;
constexpr int32_t kPenNameInset = 4;
constexpr int32_t kOpenTransition = 5;
constexpr int32_t kOpenTransitionMs = 500;
// How often the pen-name wait checks whether the box has closed.
constexpr int32_t kBoxPollMs = 10;

// kGoOn keeps the loop going, kFinished makes Run return 1 after the registers were written, kQuit
// makes it return 0.
enum class Outcome { kGoOn, kFinished, kQuit };

// While the offered save screen runs, in the live game state and in the save point the slot
// saves copy.
void SetCoverSavePrompt(uint8_t value) {
  // Held so that the live flag and the save point's copy change together.
  platform::LockGuard guard(Locks().interpreter);
  StoreShared(script::State().game.switches.coverSavePrompt, value);
  save::SavePointBuffer().script.switches.coverSavePrompt = value;
}

bool RestoredAtSavePrompt() {
  return LoadShared(script::State().game.switches.coverSavePrompt) != 0;
}

// Asks whether to save before editing and runs the save screen when the player wants to. The
// save screen's code when it ended the visit (254 back to the title, 255 the quit flag), else 0.
int32_t OfferSave(const graphics::Plane& snapshot) {
  // A game restored from a save made at this prompt comes back here with the flag set: it is
  // cleared and the editor opens without asking again.
  if (RestoredAtSavePrompt()) {
    SetCoverSavePrompt(0);
    return kResume;
  }
  const PromptAnswer answer = CoverPrompt(CoverQuestion::kSaveFirst);
  if (answer == PromptAnswer::kQuitFlag) return kQuit;
  if (answer == PromptAnswer::kNo) return kResume;
  // Set only while the save screen runs, so a save made there carries 1 and every other save
  // carries 0.
  SetCoverSavePrompt(1);
  const int32_t next = SaveScreen(snapshot, 0);
  SetCoverSavePrompt(0);
  // Anything else the save screen returns, such as the player just leaving it, goes on to the
  // editor.
  return next == kStateReplaced || next == kQuit ? next : kResume;
}

text::TextInputSettings PenNameBox(std::string_view penName) {
  text::TextInputSettings s;
  s.left = kBoxLeft;
  s.top = kBoxTop;
  s.right = kBoxRight;
  s.bottom = kBoxBottom;
  s.textColour = kBoxTextColour;
  s.backgroundColour = kBoxColour;
  s.brushColour = kBoxColour;
  s.fontSize = kBoxFontSize;
  s.fontWeight = kBoxFontWeight;
  text::SetInitialText(s, penName);
  s.maxLength = kBoxMaxLength;
  return s;
}

// The longest prefix of whole characters a text register holds.
std::string CutToRegister(std::string_view gbk) {
  size_t end = 0;
  while (end < gbk.size()) {
    const size_t n = platform::IsLeadByte(static_cast<unsigned char>(gbk[end])) ? 2 : 1;
    // A double-byte character that would cross kCharValueSize - 1 is dropped whole, so the cut
    // never ends on a lone lead byte.
    if (end + n > script::kCharValueSize - 1) break;
    end += n;
  }
  return std::string(gbk.substr(0, end));
}

// A non-zero "@UserImage" means the player once answered yes to the own-pictures question, which
// is then not asked again.
bool OwnPicturesNoticed() {
  return RegisterExists("@UserImage") && script::IntRead("@UserImage") != 0;
}

void NoteOwnPicturesNoticed() {
  // Made as an integer register on first use, then set to 1.
  if (!RegisterExists("@UserImage")) script::CreateRegister("@UserImage", script::kRegInt);
  script::InsertRegister("@UserImage", 1);
}

class CoverEditorView {
 public:
  // `rand` is held by reference, so the generator must outlive the view.
  CoverEditorView(int32_t cover, archive::MsvcRand& rand) : cover_(cover), rand_(rand) {}
  int32_t Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void Open();
  void DrawPage();
  void DrawValue(const Stepper& stepper);
  Outcome Apply(int32_t code);
  Outcome EditPenName();
  Outcome ChooseOwnPicture();
  void Randomise();
  void Write() const;

  int32_t cover_;
  archive::MsvcRand& rand_;
  CoverSettings entry_;  // what reset goes back to
  // The settings as edited, shown on the page and written by Write.
  CoverSettings now_;
  WorkPlane base_, over_, ownLit_, parts_, mask_, page_;
  // Where the cover is rendered full size before it is shrunk into the preview.
  CoverPlane coverPlane_;
};

void CoverEditorView::Open() {
  entry_ = ReadCoverSettings(cover_);
  // A preset replaces the four stored values and the own picture, so covers 2 .. 8 open from their
  // preset whatever their registers hold; title, pen name and file name still come from the
  // registers.
  if (const std::optional<CoverPreset> preset = CoverPresetFor(cover_)) {
    entry_.position = preset->position;
    entry_.back = preset->back;
    entry_.person = preset->person;
    entry_.frame = preset->frame;
    entry_.ownPicture = false;
  }
  now_ = entry_;
  // Cleared after the copy: the editor may open with a stored own picture still on, but a reset
  // always drops it.
  entry_.ownPicture = false;
  LoadScreenPicture("cover", *base_);
  LoadScreenPicture("coverOver", *over_);
  LoadScreenPicture("coverOver2", *ownLit_);
  LoadScreenPicture("coverParts", *parts_);
  LoadScreenPicture("coverMask", *mask_);
}

void CoverEditorView::DrawValue(const Stepper& stepper) {
  int32_t x = stepper.digitsX;
  // Each decimal digit is cut from the strip at digit × kDigitWidth: a value of 13 draws the cell
  // at 12 and then the cell at 36, the second one kDigitWidth further right.
  for (const char c : std::to_string(now_.*stepper.value)) {
    DrawPart(*page_, x, stepper.digitsY, kDigitWidth, kDigitHeight, *parts_,
             (c - '0') * kDigitWidth, 0);
    x += kDigitWidth;
  }
}

// The whole page again: every change shows in the cover.
void CoverEditorView::DrawPage() {
  CopyPlane(*page_, *base_);
  // The own-picture button is drawn lit through its mask region while an own picture is chosen.
  if (now_.ownPicture) DrawRegion(*page_, *ownLit_, *mask_, kOwnPicture);
  for (const Stepper& stepper : kSteppers) DrawValue(stepper);
  {
    const CoverFont font(kBoxFontSize, kBoxFontWeight);
    DrawLine(*page_, font.record(), now_.penName, kBoxLeft + kPenNameInset, kBoxTop,
             kBoxTextColour);
  }
  // Without the cover plane, or when rendering fails, the page is kept without a preview.
  if (!coverPlane_.ok() || !RenderCover(*coverPlane_, now_)) return;
  // Corners run clockwise from top-left with the last pixel inclusive: (400,170), (615,170),
  // (615,463), (400,463).
  const graphics::QuadCorners corners{
      {{kPreviewX, kPreviewY},
       {kPreviewX + kPreviewWidth - 1, kPreviewY},
       {kPreviewX + kPreviewWidth - 1, kPreviewY + kPreviewHeight - 1},
       {kPreviewX, kPreviewY + kPreviewHeight - 1}}};
  graphics::MapToQuad(*page_, corners, *coverPlane_, 0, 0, graphics::kCoverWidth,
                      graphics::kCoverHeight, false);
}

// The box takes its settings as it opens; the script's own ones are put back for its next open.
Outcome CoverEditorView::EditPenName() {
  // If a box is open already, it is reported and the click does nothing.
  if (text::IsTextInputOpen()) {
    ReportError("封面编辑 : 文字输入框正在使用中");
    return Outcome::kGoOn;
  }
  text::TextInputSettings& settings = text::Text().textInput.settings;
  text::TextInputSettings kept;
  {
    // Both swaps take the box's lock; the restore happens whether or not the box opened.
    platform::LockGuard guard(Locks().textInputBox);
    kept = settings;
    settings = PenNameBox(now_.penName);
  }
  const bool opened = script::SendWindowMessage(script::kMsgCreateTextInput, 0, 0) != 0;
  {
    platform::LockGuard guard(Locks().textInputBox);
    settings = kept;
  }
  if (!opened) return Outcome::kGoOn;
  NoteWaitingForPlayer();
  while (text::IsTextInputOpen()) {
    // SleepChecked returning 0 ends the visit; the box is destroyed first so it does not outlive
    // the editor.
    if (script::SleepChecked(kBoxPollMs) == 0) {
      script::SendWindowMessage(script::kMsgDestroyTextInput, 0, 0);
      return Outcome::kQuit;
    }
  }
  // Clicks that went to the box are no buttons' clicks.
  ClearPendingClicks();
  char result[text::kTextInputResultSize + 1];
  text::GetTextInputResult(result);
  // The typed text is cut to what the pen-name register holds before it is shown or written.
  now_.penName = CutToRegister(result);
  DrawPage();
  return Outcome::kGoOn;
}

Outcome CoverEditorView::ChooseOwnPicture() {
  // The own-pictures question comes only until it is once answered yes; a no leaves the cover as
  // it is.
  if (!OwnPicturesNoticed()) {
    const PromptAnswer answer = CoverPrompt(CoverQuestion::kOwnPictures);
    if (answer == PromptAnswer::kQuitFlag) return Outcome::kQuit;
    if (answer == PromptAnswer::kNo) return Outcome::kGoOn;
    NoteOwnPicturesNoticed();
  }
  // The picker starts from the chosen file only while an own picture is on.
  const UserGraphicChoice choice = UserGraphicPicker(now_.ownPicture ? now_.fileName : "");
  switch (choice.result) {
    case PickResult::kQuitFlag:
      return Outcome::kQuit;
    // Cancelling changes nothing, so the page is not redrawn.
    case PickResult::kCancelled:
      return Outcome::kGoOn;
    case PickResult::kNoPicture:
      now_.ownPicture = false;
      break;
    case PickResult::kPicture:
      now_.ownPicture = true;
      now_.fileName = choice.name;
      break;
  }
  DrawPage();
  return Outcome::kGoOn;
}

void CoverEditorView::Randomise() {
  // Each value takes one draw from the shared generator, in the order position, back, person,
  // frame, so the same generator state always gives the same cover.
  now_.ownPicture = false;
  now_.position = rand_.Next() % kCoverPlacementCount;
  now_.back = rand_.Next() % kCoverPictureCount;
  now_.person = rand_.Next() % kCoverPictureCount;
  now_.frame = rand_.Next() % kCoverPictureCount;
}

// The pen name is written too: it is what the player typed here, and the cover shows it.
void CoverEditorView::Write() const {
  // Some names take the cover number as a suffix and the others as a subscript: cover 3 writes
  // "_ComicName3" and "_CoverBack[3]"; "_PenName" is one register for all covers.
  const std::string n = std::to_string(cover_), at = "[" + n + "]";
  // The title goes back as it was read, since nothing in the editor changes it.
  script::InsertRegister("_ComicName" + n, 0, now_.title);
  script::InsertRegister("_PenName", 0, now_.penName);
  script::InsertRegister("_CoverUserFlg" + at, now_.ownPicture ? 1 : 0);
  script::InsertRegister("_CoverPosition" + at, now_.position);
  script::InsertRegister("_CoverBack" + at, now_.back);
  script::InsertRegister("_CoverPerson" + at, now_.person);
  script::InsertRegister("_CoverFrame" + at, now_.frame);
  // Without an own picture the stored file name is left as it was.
  if (now_.ownPicture) script::InsertRegister("_CoverFileName" + n, 0, now_.fileName);
}

Outcome CoverEditorView::Apply(int32_t code) {
  // Steppers are matched first; a step never asks anything and always redraws.
  for (const Stepper& stepper : kSteppers) {
    if (code != stepper.down && code != stepper.up) continue;
    int32_t& value = now_.*stepper.value;
    // The up button adds 1 and the down button takes 1, going round within the stepper's count.
    value = WrapCoverValue(value, code == stepper.up ? 1 : -1, stepper.count);
    DrawPage();
    return Outcome::kGoOn;
  }
  // Stays kNo for the cases that ask nothing, so only a prompt's quit flag turns into kQuit at the
  // end.
  PromptAnswer answer = PromptAnswer::kNo;
  switch (code) {
    case kPenName:
      return EditPenName();
    case kOwnPicture:
      return ChooseOwnPicture();
    case kRandom:
      Randomise();
      DrawPage();
      return Outcome::kGoOn;
    case kReset:
      answer = CoverPrompt(CoverQuestion::kReset);
      if (answer == PromptAnswer::kYes) {
        // A reset keeps the pen name typed so far and puts every other setting back to entry_.
        const std::string penName = now_.penName;
        now_ = entry_;
        now_.penName = penName;
        DrawPage();
      }
      break;
    case kConfirm:
      answer = CoverPrompt(CoverQuestion::kConfirm);
      if (answer == PromptAnswer::kYes) {
        Write();
        return Outcome::kFinished;
      }
      break;
    // Code 0, a click off every button, lands here too.
    default:
      return Outcome::kGoOn;
  }
  return answer == PromptAnswer::kQuitFlag ? Outcome::kQuit : Outcome::kGoOn;
}

int32_t CoverEditorView::Run() {
  Open();
  DrawPage();
  CopyPlane(graphics::PlaneByNumber(1), *page_);
  graphics::RunTransition(kOpenTransition, "", kOpenTransitionMs, 0, 0);
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    // The page is copied afresh each pass so the previous pass's highlight does not stay.
    CopyPlane(Back(), *page_);
    const int32_t active = HitTestMask(*mask_, 0, 0, w, h, h);
    // The hover sound plays only when the pointer moves onto a different button, not while it
    // stays on one or leaves to no button.
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) graphics::DrawMaskedRegion(Back(), 0, 0, w, h, *over_, *mask_, active);

    // The cover is finished only through its confirmation: a right click does not leave.
    TakeRightClick(nullptr);
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      // The click's own position is tested rather than the hover result, so the click counts where
      // it landed.
      const int32_t clicked = HitTestMaskAt(*mask_, 0, 0, w, h, h, at);
      if (clicked != 0) PlayClickSound();
      switch (Apply(clicked)) {
        case Outcome::kGoOn:
          // Back from one of its dialogs, the editor waits for the player anew.
          if (clicked == kPenName || clicked == kOwnPicture || clicked == kReset ||
              clicked == kConfirm)
            NoteWaitingForPlayer();
          break;
        case Outcome::kFinished:
          return 1;
        case Outcome::kQuit:
          return 0;
      }
    }
    // ScreenWait true ends the editor as a quit, with nothing written.
    if (ScreenWait()) return 0;
  }
}

}  // namespace

std::optional<CoverPreset> CoverPresetFor(int32_t cover) {
  // Cover 9 gives index 7, past the seven presets, so it opens from its registers; cover 1 gives
  // -1.
  const int32_t i = cover - kFirstPresetCover;
  if (i < 0 || i >= static_cast<int32_t>(std::size(kPresets))) return std::nullopt;
  return kPresets[i];
}

int32_t WrapCoverValue(int32_t value, int32_t step, int32_t count) {
  // C++ % keeps the sign of the left side, so stepping down from 0 with count 9 gives -1, moved to
  // 8; stepping up from 8 gives 9 % 9 = 0.
  const int32_t moved = (value + step) % count;
  return moved < 0 ? moved + count : moved;
}

int32_t CoverEditor(const graphics::Plane& snapshot, archive::MsvcRand& rand) {
  // With no "_CoverNum" register the cover is 0, which the check below reports.
  const int32_t cover = RegisterExists("_CoverNum") ? script::IntRead("_CoverNum[0]") : 0;
  if (cover < 1 || cover > kCoverCount) {
    ReportError("封面编辑 : 封面编号不合法 : " + std::to_string(cover));
    // An invalid cover returns 1, the same code as a finished edit.
    return 1;
  }
  // The first question stands over the game, which the back buffer may no longer hold.
  ComposeSceneWithoutUi(graphics::PlaneByNumber(0));
  // A save screen left without a quit or a replaced state, or a refused offer, gives kResume and
  // the editor opens.
  const int32_t saved = OfferSave(snapshot);
  if (saved == kQuit) return 0;
  if (saved == kStateReplaced) return kStateReplaced;
  CoverEditorView view(cover, rand);
  return view.Run();
}

void StartCoverEditor() {
  RegisterScreen(kCoverEditor, [](const ScreenContext& c) {
    // Without a snapshot the saves' thumbnails come from plane 0.
    return CoverEditor(c.snapshot != nullptr ? *c.snapshot : graphics::PlaneByNumber(0),
                       script::ThreadRand());
  });
}

}  // namespace nivar::screens
