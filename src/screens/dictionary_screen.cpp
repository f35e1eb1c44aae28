/*
 * Runs the dictionary screen and the script call that marks an entry as met. DictionaryView reads
 * every record once on construction, then tracks the current entry, its page and the first visible
 * row. Whenever these change it renders the page into pagePlane_. Run's loop copies that plane to
 * the screen on each pass, adds the hover highlight and the scroll thumb, then handles clicks,
 * thumb drags, the wheel and the right click. Entry states (unseen, new, opened) and the seen
 * count live in the global save block, where MarkDictionaryEntry sets them and the view reads and
 * updates them.
 */
#include "screens/dictionary_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/report.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "save/global_block.h"
#include "screens/dictionary_entries.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

static_assert(kDictionaryEntries == save::kDictionaryEntries);

enum Code : int32_t {
  kFirstTab = 1,
  kLastTab = 10,
  kFirstRow = 20,
  kLastRow = 30,
  kClose = 40,
  kUp = 50,
  kDown = 51,
  kTrack = 52,
  kFirstNewMark = 60,
  kLastNewMark = 70,
};

enum State : int32_t { kUnseen = 0, kNew = 1, kOpened = 2 };

constexpr std::string_view kUnseenText = "\xA3\xBF\xA3\xBF\xA3\xBF";  // "？？？"

// Where the texts, the digits and the thumb go; the game's pictures are drawn to match.
constexpr text::TextBox RowBox(int32_t row) {
  // Each row is 30 pixels tall and starts at the track's top: row 2 spans kDictionaryTrackTop + 60
  // to + 90, columns 30 to 280.
  return {30, kDictionaryTrackTop + 30 * row, 280, kDictionaryTrackTop + 30 * (row + 1)};
}
constexpr text::TextBox kShownTitleBox{320, 200, 780, 232};
constexpr text::TextBox kDescriptionBox{320, 240, 780, 532};
constexpr int32_t kDigitWidth = 17, kDigitHeight = 24;
constexpr int32_t kDigitsX = 40, kDigitsY = 560;  // the hundreds' place
constexpr int32_t kThumbSrcX = 300, kThumbSrcY = 0, kThumbWidth = 9;

int32_t& StateOf(int32_t entry) {
  return save::Global().dictionaryStates[entry];
}

int32_t ListFont() {
  // Half the largest font index minus 2, never below 0: a maxFont of 10 gives 3, and the
  // description font gets 1.
  return std::max(0, text::Text().maxFont / 2 - 2);
}
int32_t DescriptionFont() {
  return std::max(0, text::Text().maxFont / 2 - 4);
}

class DictionaryView {
 public:
  // The entry must be valid; DictionaryScreen makes sure of that before building the view.
  explicit DictionaryView(int32_t entry) : records_(ReadDictionaryFile()), current_(entry) {}
  int32_t Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  int32_t Count() const { return kDictionaryPageSizes[static_cast<size_t>(page_)]; }
  int32_t Start() const { return DictionaryPageStart(page_); }
  int32_t Selected() const { return current_ - Start(); }
  bool Scrolls() const { return Count() > kDictionaryRows; }
  // The first row may run from 0 to Count() - kDictionaryRows, so the last screen of a page is
  // full; a page that fits always starts at 0.
  int32_t ClampFirst(int32_t first) const {
    return std::clamp(first, 0, std::max(0, Count() - kDictionaryRows));
  }

  void EnterPage();
  void Open(int32_t entry);
  void ClearSheet();
  void DrawPage();
  void DrawDigits();
  void DrawThumb();
  int32_t ThumbPosition() const;
  int32_t Active(int32_t code) const;
  void Click(int32_t code, GamePoint at);
  void FollowDrag(GamePoint pointer, bool held);

  std::vector<DictionaryRecord> records_;
  int32_t current_;
  int page_ = 0;
  int32_t first_ = 0;
  DictionaryScroll scroll_{};
  bool dragging_ = false;
  int32_t grab_ = 0, dragPosition_ = 0;
  bool hasPicture_ = false;

  WorkPlane scene_, pagePlane_, sheet_, base_, over_, parts_, mask_, blank_, picture_;
};

// A page entered at the current entry: it is opened now, and the list shows it.
void DictionaryView::EnterPage() {
  // Pages differ in size, so the scroll thumb and step are recomputed on every page change.
  page_ = DictionaryPageOf(current_);
  scroll_ = DictionaryScrollOf(Count());
  Open(current_);
  // An entry visible from the top keeps the list at the top; otherwise the selected entry becomes
  // the first row, clamped.
  first_ = Selected() < kDictionaryRows ? 0 : ClampFirst(Selected());
  DrawPage();
}

void DictionaryView::Open(int32_t entry) {
  current_ = entry;
  // Opening a new entry is what marks it opened.
  if (StateOf(entry) == kNew) StateOf(entry) = kOpened;
  hasPicture_ = false;
  if (StateOf(entry) != kUnseen) {
    char name[16];
    // The picture is named by page and row within the page: entry 80 on page 2 (start 77) gives
    // "DicP203". Unseen entries get no picture.
    std::snprintf(name, sizeof name, "DicP%d%02d", page_, Selected());
    hasPicture_ = LoadScreenPicture(name, *picture_);
  }
}

void DictionaryView::DrawDigits() {
  // Only three digits are drawn, so the count is kept to 0 .. 999.
  const int32_t count = std::clamp(save::Global().dictionarySeenCount, 0, 999);
  const int32_t digits[3] = {count / 100, count / 10 % 10, count % 10};
  for (int place = 0; place < 3; ++place) {
    // Leading zeros are left blank but the other digits keep their places: 42 draws 4 and 2 in the
    // tens and units places.
    if ((place == 0 && count < 100) || (place == 1 && count < 10)) continue;
    // Digit d is cut from the parts picture at x = 17 * d, y = 0.
    DrawPart(*pagePlane_, kDigitsX + kDigitWidth * place, kDigitsY, kDigitWidth, kDigitHeight,
             *parts_, kDigitWidth * digits[place], 0);
  }
}

// The sheet covers the screen: clear everywhere but where the blank picture lies, which shows
// through its own mask (or whole, when it has none), so the page beneath stays visible.
void DictionaryView::ClearSheet() {
  graphics::Plane& sheet = *sheet_;
  const int32_t w = graphics::PlaneWidth(sheet), h = graphics::PlaneHeight(sheet);
  sheet.MaskFlg = graphics::kMaskUsed;
  // The whole mask is cleared first so only the blank picture's area shows through.
  std::memset(sheet.maskBits, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
  CopyPlane(sheet, *blank_);
  if (blank_->MaskFlg == graphics::kMaskUsed) return;
  const int32_t bw = std::min(w, graphics::PlaneWidth(*blank_));
  const int32_t bh = std::min(h, graphics::PlaneHeight(*blank_));
  // Opens the blank picture's rectangle, clipped to the sheet, when the picture brings no mask of
  // its own.
  for (int32_t y = 0; y < bh; ++y)
    std::memset(graphics::MaskRow(sheet, y), 255, static_cast<size_t>(bw));
}

void DictionaryView::DrawPage() {
  const int32_t maskWidth = graphics::PlaneWidth(*mask_);
  const int32_t maskHeight = graphics::PlaneHeight(*mask_);
  ClearSheet();
  const text::TextStyle list{ListFont(), 0xFFFFFF, 0};
  // The list stops at the page's end when fewer rows than kDictionaryRows remain.
  for (int32_t row = 0; row < kDictionaryRows && first_ + row < Count(); ++row) {
    const int32_t entry = Start() + first_ + row;
    const std::string_view title =
        StateOf(entry) == kUnseen ? kUnseenText
                                  : std::string_view(records_[static_cast<size_t>(entry)].title);
    text::DrawTextToPlane(*sheet_, title, RowBox(row), list);
  }
  const DictionaryRecord& shown = records_[static_cast<size_t>(current_)];
  if (StateOf(current_) == kUnseen) {
    text::DrawTextToPlane(*sheet_, kUnseenText, kShownTitleBox, list);
  } else {
    text::DrawTextToPlane(*sheet_, shown.shownTitle, kShownTitleBox, list);
    text::DrawTextToPlane(*sheet_, shown.description, kDescriptionBox,
                          {DescriptionFont(), 0xFFFFFF, 0});
  }

  // The page is built bottom to top: the screen under the dictionary, the base picture, the
  // digits, the texts, the new marks, the selected row's highlight, and finally the entry's
  // picture.
  CopyPlane(*pagePlane_, *scene_);
  DrawPicture(*pagePlane_, *base_);
  DrawDigits();
  DrawPicture(*pagePlane_, *sheet_);
  for (int32_t row = 0; row < kDictionaryRows && first_ + row < Count(); ++row)
    if (StateOf(Start() + first_ + row) == kNew)
      graphics::DrawMaskedRegion(*pagePlane_, 0, 0, maskWidth, maskHeight, *over_, *mask_,
                                 kFirstNewMark + row);
  // A selected entry scrolled out of view gets no highlight.
  const int32_t selectedRow = Selected() - first_;
  if (selectedRow >= 0 && selectedRow < kDictionaryRows)
    graphics::DrawMaskedRegion(*pagePlane_, 0, 0, maskWidth, maskHeight, *over_, *mask_,
                               kFirstRow + selectedRow);
  if (hasPicture_) DrawPicture(*pagePlane_, *picture_);
}

int32_t DictionaryView::ThumbPosition() const {
  // While dragging, the thumb follows the pointer pixel by pixel instead of jumping by whole
  // steps.
  return dragging_ ? dragPosition_ : DictionaryThumbPosition(scroll_, Count(), first_);
}

void DictionaryView::DrawThumb() {
  if (!Scrolls()) return;
  DrawPart(Back(), kDictionaryTrackX, kDictionaryTrackTop + ThumbPosition(), kThumbWidth,
           scroll_.thumb, *parts_, kThumbSrcX, kThumbSrcY);
}

int32_t DictionaryView::Active(int32_t code) const {
  const bool row = code >= kFirstRow && code <= kLastRow;
  // These codes never act as buttons: no code, the already selected row, the current page's tab
  // and the new marks.
  if (code == 0 || code == kFirstRow + Selected() - first_ || code == page_ + kFirstTab ||
      (code >= kFirstNewMark && code <= kLastNewMark))
    return 0;
  if (!Scrolls() && (code == kUp || code == kDown || code == kTrack)) return 0;
  // Rows past the page's last entry stay inactive.
  if (row && first_ + code - kFirstRow >= Count()) return 0;
  return code;
}

void DictionaryView::Click(int32_t code, GamePoint at) {
  if (code >= kFirstTab && code <= kLastTab) {
    current_ = DictionaryPageStart(code - kFirstTab);
    EnterPage();
  } else if (code >= kFirstRow && code <= kLastRow) {
    if (StateOf(current_) == kNew) StateOf(current_) = kOpened;
    // Row code r opens entry Start() + first_ + r - kFirstRow.
    Open(Start() + first_ + code - kFirstRow);
    DrawPage();
  } else if (code == kUp || code == kDown) {
    const int32_t first = ClampFirst(first_ + (code == kUp ? -1 : 1));
    if (first != first_) {
      first_ = first;
      DrawPage();
    }
  } else if (code == kTrack) {
    const int32_t position = ThumbPosition();
    const int32_t y = at.y - kDictionaryTrackTop;
    const int32_t end = kDictionaryTrackLength - scroll_.thumb;
    // A press on the thumb starts a drag; grab_ keeps where within the thumb it was held, so the
    // thumb does not jump under the pointer.
    if (y >= position && y < position + scroll_.thumb) {
      dragging_ = true;
      grab_ = y - position;
      dragPosition_ = position;
      return;
    }
    const int32_t top = std::clamp(y, 0, end);
    // A press elsewhere on the track jumps there: the offset is clamped to the track, divided by
    // the step and clamped to a valid first row.
    first_ = ClampFirst(top / scroll_.step);
    DrawPage();
  }
}

void DictionaryView::FollowDrag(GamePoint pointer, bool held) {
  const graphics::PlaneConfig& config = graphics::Graphics().config;
  const bool onScreen = pointer.x >= 0 && pointer.y >= 0 && pointer.x < config.screenWidth &&
                        pointer.y < config.screenHeight;
  // The drag ends when the button is released or the pointer leaves the screen.
  if (!held || !onScreen) {
    dragging_ = false;
    return;
  }
  dragPosition_ = std::clamp(pointer.y - kDictionaryTrackTop - grab_, 0,
                             kDictionaryTrackLength - scroll_.thumb);
  // The list follows the thumb, and the page is redrawn only when the first row really changes.
  const int32_t first = ClampFirst(dragPosition_ / scroll_.step);
  if (first != first_) {
    first_ = first;
    DrawPage();
  }
}

int32_t DictionaryView::Run() {
  // The screen under the dictionary is kept so every page is drawn over it.
  CopyPlane(*scene_, Back());
  LoadScreenPicture("Dic", *base_);
  LoadScreenPicture("DicC", *over_);
  LoadScreenPicture("DicParts", *parts_);
  LoadScreenPicture("DicMask", *mask_);
  LoadScreenPicture("CoverSBase", *blank_);
  const int32_t maskWidth = graphics::PlaneWidth(*mask_);
  const int32_t maskHeight = graphics::PlaneHeight(*mask_);
  EnterPage();
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(Back(), *pagePlane_);
    const int32_t active = Active(HitTestMask(*mask_, 0, 0, maskWidth, maskHeight, maskHeight));
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) {
      const bool tab = active >= kFirstTab && active <= kLastTab;
      // Tabs are lit from the parts picture; every other button from the lit picture.
      graphics::DrawMaskedRegion(Back(), 0, 0, maskWidth, maskHeight, tab ? *parts_ : *over_,
                                 *mask_, active);
    }
    // The thumb stays over the track's highlight.
    DrawThumb();

    GamePoint pointer;
    // The held state is read every pass, so a drag started by this pass's click is followed at
    // once.
    const bool held = IsButtonHeld(&pointer, -1) != 0;
    GamePoint clickedAt;
    if (TakeClick(&clickedAt, -1) != 0) {
      const int32_t clicked =
          Active(HitTestMaskAt(*mask_, 0, 0, maskWidth, maskHeight, maskHeight, clickedAt));
      if (clicked != 0) PlayClickSound();
      // Closing and a right click return 1; ScreenWait ending the screen returns 0.
      if (clicked == kClose) return 1;
      Click(clicked, clickedAt);
    }
    if (dragging_) FollowDrag(pointer, held);
    if (Scrolls()) {
      const int32_t wheel = TakeWheel(0);
      // The wheel acts as the up and down arrows, and only on a page that scrolls.
      if (wheel == kWheelUp || wheel == kWheelDown) Click(wheel == kWheelUp ? kUp : kDown, {});
    }
    if (TakeRightClick(nullptr) != 0) return 1;
    if (ScreenWait()) return 0;
  }
}

}  // namespace

DictionaryScroll DictionaryScrollOf(int32_t count) {
  // A page that fits gets a thumb filling the whole track and no step.
  if (count <= kDictionaryRows) return {kDictionaryTrackLength, 0};
  // The thumb shrinks with the share of rows shown but never below 30 pixels: with twice
  // kDictionaryRows entries it takes half the track. The step spreads the rest of the track over
  // the possible first rows.
  const int32_t thumb = std::max(30, kDictionaryTrackLength * kDictionaryRows / count);
  return {thumb, (kDictionaryTrackLength - thumb) / (count - kDictionaryRows)};
}

int32_t DictionaryThumbPosition(const DictionaryScroll& scroll, int32_t count, int32_t firstRow) {
  const int32_t last = count - kDictionaryRows;
  if (last <= 0) return 0;
  // The last first row pins the thumb to the track's bottom, so the rounding in the step leaves no
  // gap.
  if (firstRow >= last) return kDictionaryTrackLength - scroll.thumb;
  return scroll.step * std::max(0, firstRow);
}

void MarkDictionaryEntry(int32_t entry) {
  if (entry < 0 || entry >= kDictionaryEntries) {
    ReportError("辞典项目编号不合法 : " + std::to_string(entry));
    return;
  }
  save::GlobalBlock& g = save::Global();
  // Only the first mark sets the entry to new and raises the seen count; a repeated mark only
  // changes the latest entry.
  if (g.dictionaryStates[entry] == kUnseen) {
    g.dictionaryStates[entry] = kNew;
    ++g.dictionarySeenCount;
  }
  g.dictionaryLatest = entry;
}

int32_t DictionaryScreen(int32_t entry) {
  // The latest entry comes from the global save: a number past the entries opens the first.
  if (entry < 0 || entry >= kDictionaryEntries) entry = 0;
  // States outside unseen .. opened that come from the save are reset to unseen.
  for (int32_t& state : save::Global().dictionaryStates)
    if (state < kUnseen || state > kOpened) state = kUnseen;
  DictionaryView view(entry);
  const int32_t result = view.Run();
  // Clicks still pending on leaving are dropped so they do not reach the next screen.
  ClearPendingClicks();
  return result;
}

void StartDictionaryScreen() {
  // The screen opens at the most recently marked entry.
  RegisterScreen(kDictionary, [](const ScreenContext&) {
    return DictionaryScreen(save::Global().dictionaryLatest);
  });
  RegisterScriptScreen(ScriptScreen::kDictionaryMark, [](int32_t entry) {
    MarkDictionaryEntry(entry);
    // The script call returns 1 even for a bad entry, which is reported instead.
    return 1;
  });
}

}  // namespace nivar::screens
