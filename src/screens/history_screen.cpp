/*
 * Shows the message history three lines at a time. HistoryScreen copies the game's history table
 * under the interpreter lock. HistoryView reloads each entry's script file and reads its line with
 * ReadHistoryRow. It draws plate, name, text and voice button into a normal page and a hover page
 * built over the scene. Each frame it hit-tests the mask and scrolls by buttons, track, wheel and
 * keys. It replays a row's voice on click and ends on the close button, a right click or a quit.
 */
#include "screens/history_screen.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "save/save_state.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "script/engine_state.h"
#include "script/operands.h"
#include "script/script_file.h"
#include "script/story.h"
#include "script/threads.h"
#include "script/token.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

constexpr int kRows = 3;
constexpr uint32_t kRepeatDelayMs = 300;
constexpr int32_t kEndTop = 500;  // End asks for the newest lines; the clamp finds them

// Codes of the HISTMAINM mask; a voice button's code is ten times its row number counted from 1.
enum Button : int32_t {
  kVoiceRow1 = 10,
  kVoiceRow3 = 30,
  kVoiceRow4 = 40,  // a row the screen does not show
  kUpThree = 50,
  kDownThree = 60,
  kUpOne = 70,
  kDownOne = 80,
  kTrack = 90,
  kClose = 100,
};

// Read once per visit from layout entries; the per-row ones carry the suffix 1 to 3.
struct Layout {
  text::TextBox message[kRows];
  LayoutRect namePlate[kRows];  // left and top
  LayoutRect nameTip;
  text::TextBox nameBox[kRows];
  LayoutRect voiceButton[kRows];
  LayoutRect voiceSrc, voiceOverSrc;  // left and top
  LayoutRect track, thumbTip;
};

Layout ReadLayout() {
  Layout l;
  for (int r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(r + 1);
    l.message[r] = TextBoxOf("HistoryMesWnd" + n);
    l.namePlate[r] = LayoutRectOf("HistoryNameWnd" + n);
    l.nameBox[r] = TextBoxOf("HistoryMesNameChar" + n);
    l.voiceButton[r] = LayoutRectOf("HistorySndBtn" + n);
  }
  l.nameTip = LayoutRectOf("HistoryNameTip");
  l.voiceSrc = LayoutRectOf("HistorySndBtnSrc");
  l.voiceOverSrc = LayoutRectOf("HistorySndBtnOverSrc");
  l.track = LayoutRectOf("HistoryScrollBarState");
  l.thumbTip = LayoutRectOf("HistoryScrollTip");
  return l;
}

// A press that acts at once and, held for 300 ms, again on every pass.
class HoldRepeat {
 public:
  // A new id fires at once and starts the timer. The same id fires again only once 300 ms have
  // passed since that first press, and then on every pass, because since_ is not moved. Press at
  // 1000: fires; at 1200: no; at 1300 and later: yes.
  bool Pass(int32_t id, uint32_t now) {
    if (id != held_) {
      held_ = id;
      since_ = now;
      return true;
    }
    return platform::Elapsed(now, since_) >= kRepeatDelayMs;
  }
  void Release() { held_ = 0; }

 private:
  int32_t held_ = 0;
  uint32_t since_ = 0;
};

// Rows per press; every non-scroll code gives 0, which is how Run tells scroll buttons apart.
int32_t ScrollAmount(int32_t code) {
  switch (code) {
    case kUpThree:
      return -3;
    case kDownThree:
      return 3;
    case kUpOne:
      return -1;
    case kDownOne:
      return 1;
    default:
      return 0;
  }
}

// The row of a voice button's code (10, 20, 30); -1 for every other code.
int VoiceRow(int32_t code) {
  // For example, 20 gives row 1; 40 fails the upper bound and 25 fails the multiple-of-ten test.
  if (code < kVoiceRow1 || code > kVoiceRow3 || code % 10 != 0) return -1;
  return code / 10 - 1;
}

// The arrow keys scroll unless the player set them to move the cursor.
bool ArrowKeysScroll() {
  // With no cursor-mode hook present the arrows always scroll.
  int32_t* mode = save::Hooks().shell.keyboardCursorMode;
  return mode == nullptr || LoadShared(*mode) == 0;
}

// Half of the standard text size, less 2 for the lines and 4 for the names.
int32_t MessageFont() {
  // For example, a maxFont of 40 gives 18 here and 16 for names; small sizes stop at 0.
  return std::max(0, text::Text().maxFont / 2 - 2);
}
int32_t NameFont() {
  return std::max(0, text::Text().maxFont / 2 - 4);
}

class HistoryView {
 public:
  explicit HistoryView(std::vector<script::HistoryEntry> entries)
      : entries_(std::move(entries)),
        count_(static_cast<int32_t>(entries_.size())),
        layout_(ReadLayout()),
        script_(std::make_unique<script::ScriptBody>()) {}

  int32_t Run();

 private:
  enum class TrackMode { kNone, kPaging, kDragging };

  int32_t ActiveCode(int32_t code) const;

  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // Keeps a full page where possible: 10 entries allow tops 0 to 7, and under 3 entries max makes
  // the top 0.
  int32_t ClampTop(int32_t top) const { return std::max(0, std::min(top, count_ - kRows)); }
  int32_t ThumbHeight() const { return layout_.thumbTip.Height(); }
  // Unclamped and fractional, unlike ThumbY, so TrackStep compares against the exact row position.
  double ThumbPosition() const { return layout_.track.top + step_ * top_; }
  int32_t ThumbY() const;

  void BuildPages();
  void DrawRows();
  void DrawRow(int r, const HistoryRow& row);
  HistoryRow RowOf(const script::HistoryEntry& entry);
  void DrawThumb();
  void StartTrack(GamePoint at);
  int32_t TrackStep(GamePoint at) const;
  int32_t KeyStep(uint32_t now);

  std::vector<script::HistoryEntry> entries_;
  int32_t count_;
  Layout layout_;
  // Index of the entry in the first shown row; it may briefly hold an unclamped value until
  // DrawRows clamps it.
  int32_t top_ = 0;
  // Track pixels per row. It stays 0 when every entry fits, which pins the thumb to the track's
  // top.
  double step_ = 0;

  std::unique_ptr<script::ScriptBody> script_;
  std::string loadedName_;
  // -1 means the current file gave no usable body, so its rows come back empty.
  int64_t loadedLength_ = -1;
  std::set<std::string, std::less<>> missing_;  // reported once a visit
  // Refilled by DrawRows for the rows now shown; ActiveCode and clicks read them.
  bool voiced_[kRows] = {};
  std::string voices_[kRows];

  TrackMode track_ = TrackMode::kNone;
  int32_t grab_ = 0;  // the pointer's distance below the thumb's top while dragging
  // The thumb's top while dragging, kept inside the track.
  int32_t dragY_ = 0;
  HoldRepeat buttonRepeat_;
  // One per key, in KeyStep's table order.
  HoldRepeat keyRepeat_[4];

  WorkPlane scene_, normal_, over_, cleanNormal_, cleanOver_, base_, overPicture_, parts_, mask_;
};

// Outside a drag the position is truncated and kept inside the track. With step 10, top 27 and a
// thumb 30 high in a 300 track, y is the track's top plus 270, the last place the thumb fits.
int32_t HistoryView::ThumbY() const {
  if (track_ == TrackMode::kDragging) return dragY_;
  const int32_t y = layout_.track.top + static_cast<int32_t>(step_ * top_);
  return std::max(layout_.track.top, std::min(y, layout_.track.bottom - ThumbHeight()));
}

// Must precede DrawRows, which starts every redraw from the two clean pages. Only the hover page
// carries the HISTMAINC picture.
void HistoryView::BuildPages() {
  ComposeSceneWithoutUi(*scene_);
  LoadScreenPicture("HISTMAIN", *base_);
  LoadScreenPicture("HISTMAINC", *overPicture_);
  LoadScreenPicture("HISTMAINP", *parts_);
  LoadScreenPicture("HISTMAINM", *mask_);
  CopyPlane(*cleanNormal_, *scene_);
  DrawPicture(*cleanNormal_, *base_);
  CopyPlane(*cleanOver_, *scene_);
  DrawPicture(*cleanOver_, *overPicture_);
}

// Caches one body: consecutive entries from the same file reuse it. A file that fails to load goes
// into missing_, so it is tried once per visit and its rows stay empty.
HistoryRow HistoryView::RowOf(const script::HistoryEntry& entry) {
  const std::string name(entry.fileName, strnlen(entry.fileName, sizeof entry.fileName));
  if (name != loadedName_) {
    loadedName_ = name;
    loadedLength_ = -1;
    if (!missing_.contains(name)) {
      loadedLength_ =
          script::LoadScriptBody(name, *script_, std::max(0, script::CurrentThreadNo()));
      if (loadedLength_ < 0) missing_.insert(name);
    }
  }
  if (loadedLength_ < 0) return {};
  return ReadHistoryRow(script_->text, static_cast<size_t>(loadedLength_), entry.position);
}

void HistoryView::DrawRow(int r, const HistoryRow& row) {
  const LayoutRect& tip = layout_.nameTip;
  if (row.named) {
    if (row.hasVoice) {
      const LayoutRect& b = layout_.voiceButton[r];
      // The button goes into both pages so hovering swaps in its other picture; the name plate
      // exists only in the normal page.
      DrawPart(*normal_, b.left, b.top, b.Width(), b.Height(), *parts_, layout_.voiceSrc.left,
               layout_.voiceSrc.top);
      DrawPart(*over_, b.left, b.top, b.Width(), b.Height(), *parts_, layout_.voiceOverSrc.left,
               layout_.voiceOverSrc.top);
      voiced_[r] = true;
      voices_[r] = row.voice;
    }
    DrawPart(*normal_, layout_.namePlate[r].left, layout_.namePlate[r].top, tip.Width(),
             tip.Height(), *parts_, tip.left, tip.top);
    const std::string shown = script::FormatDisplayName(row.name);
    const text::TextStyle style{NameFont(), 0xFFFFFF, 0};
    text::TextBox box = layout_.nameBox[r];
    const text::TextRect measured = text::MeasureText(shown, box, style);
    // Centres the name. For a 200-pixel box and a measured width of 120, shift is 40 and both
    // edges move right by it; text wider than the box gets no shift.
    const int32_t width = measured.right - 3 - measured.left;
    const int32_t shift = std::max(0, (box.right - box.left - width) / 2);
    box.left += shift;
    box.right += shift;
    text::DrawTextOverPlane(*normal_, shown, box, style, 255, false);
  }
  text::DrawTextOverPlane(*normal_, row.text, layout_.message[r], {MessageFont(), 0xFFFFFF, 0}, 255,
                          false);
}

void HistoryView::DrawRows() {
  // Voice state is cleared for every row first, so rows past the end and rows without a voice
  // leave no live button.
  top_ = ClampTop(top_);
  CopyPlane(*normal_, *cleanNormal_);
  CopyPlane(*over_, *cleanOver_);
  for (int r = 0; r < kRows; ++r) {
    voiced_[r] = false;
    voices_[r].clear();
    if (top_ + r < count_) DrawRow(r, RowOf(entries_[static_cast<size_t>(top_ + r)]));
  }
}

void HistoryView::DrawThumb() {
  const LayoutRect& tip = layout_.thumbTip;
  // Drawn straight onto plane 0 each frame, after the normal page was copied there.
  DrawPart(Back(), layout_.track.left, ThumbY(), tip.Width(), tip.Height(), *parts_, tip.left,
           tip.top);
}

void HistoryView::StartTrack(GamePoint at) {
  const int32_t y = ThumbY();
  // A press inside the thumb starts a drag that keeps the grab offset; elsewhere on the track it
  // pages toward the pointer.
  if (at.y >= y && at.y < y + ThumbHeight()) {
    track_ = TrackMode::kDragging;
    grab_ = at.y - y;
    dragY_ = y;
  } else {
    track_ = TrackMode::kPaging;
  }
}

// One pass of paging or dragging: the thumb follows the pointer, and the lines one step at a
// time until the thumb is within half a step of where it is wanted.
int32_t HistoryView::TrackStep(GamePoint at) const {
  // With step 10 and the thumb at 200, wanting 230 gives +1 per pass until the thumb is within 5
  // pixels of 230.
  const double wanted = track_ == TrackMode::kDragging ? dragY_ : at.y;
  const double thumb = ThumbPosition();
  if (wanted > thumb + step_ / 2) return 1;
  if (wanted < thumb - step_ / 2) return -1;
  return 0;
}

int32_t HistoryView::KeyStep(uint32_t now) {
  struct Key {
    int code;
    int32_t amount;
    bool arrow;
  };
  static constexpr Key kKeys[] = {{platform::keys::kDown, 1, true},
                                  {platform::keys::kUp, -1, true},
                                  {platform::keys::kPageDown, 3, false},
                                  {platform::keys::kPageUp, -3, false}};
  const bool arrowsScroll = ArrowKeysScroll();
  int32_t move = 0;
  for (size_t k = 0; k < std::size(kKeys); ++k) {
    const Key& key = kKeys[k];
    // Arrows suppressed by the cursor mode, or keys not held, release their repeat, so the next
    // press fires at once. Moves from several keys add up.
    if ((!key.arrow || arrowsScroll) && IsKeyDown(key.code) != 0) {
      if (keyRepeat_[k].Pass(key.code, now)) move += key.amount;
    } else {
      keyRepeat_[k].Release();
    }
  }
  return move;
}

// A voice button of a row without a voice, and the fourth row's, are no buttons.
int32_t HistoryView::ActiveCode(int32_t code) const {
  const int row = VoiceRow(code);
  const bool silent = code == kVoiceRow4 || (row >= 0 && !voiced_[row]);
  return silent ? 0 : code;
}

int32_t HistoryView::Run() {
  const graphics::PlaneConfig& config = graphics::Graphics().config;
  BuildPages();
  // Opens at the newest lines; DrawRows clamps this when there are three or fewer.
  top_ = count_ - kRows;
  if (count_ > kRows)
    step_ = static_cast<double>(layout_.track.Height() - ThumbHeight()) / (count_ - kRows);
  DrawRows();
  const int32_t maskWidth = graphics::PlaneWidth(*mask_);
  const int32_t maskHeight = graphics::PlaneHeight(*mask_);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    // Each frame restarts from the normal page, then adds the thumb and the hovered region.
    CopyPlane(Back(), *normal_);
    DrawThumb();
    if (script::SleepChecked(1) == 0) return 0;

    const int32_t active = ActiveCode(HitTestMask(*mask_, 0, 0, maskWidth, maskHeight, maskHeight));
    // The hover sound plays only on moving onto a different live code, not on leaving one.
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0)
      graphics::DrawMaskedRegion(Back(), 0, 0, maskWidth, maskHeight, *over_, *mask_, active);

    const uint32_t now = platform::TickMs();
    GamePoint pointer;
    // Fills pointer, which paging and dragging use below.
    const bool held = IsButtonHeld(&pointer, -1) != 0;
    int32_t move = 0;
    // A held scroll button repeats through buttonRepeat_ while the pointer stays on it.
    if (held && ScrollAmount(active) != 0) {
      if (buttonRepeat_.Pass(active, now)) move += ScrollAmount(active);
    } else {
      buttonRepeat_.Release();
    }

    GamePoint clickedAt;
    if (TakeClick(&clickedAt, -1) != 0) {
      // The click is tested where it happened, not where the pointer now is.
      const int32_t clicked =
          ActiveCode(HitTestMaskAt(*mask_, 0, 0, maskWidth, maskHeight, maskHeight, clickedAt));
      const int row = VoiceRow(clicked);
      if (row >= 0) {
        script::StopVoice();
        script::PlayVoice(voices_[row]);
      } else if (clicked == kTrack) {
        StartTrack(pointer);
      } else if (clicked == kClose) {
        PlayClickSound();
        script::StopVoice();
        return 1;
      }
    }
    if (track_ != TrackMode::kNone) {
      const bool onScreen = pointer.x >= 0 && pointer.y >= 0 && pointer.x < config.screenWidth &&
                            pointer.y < config.screenHeight;
      // Releasing the button or leaving the screen ends paging or dragging.
      if (!held || !onScreen) {
        track_ = TrackMode::kNone;
      } else {
        if (track_ == TrackMode::kDragging)
          dragY_ = std::max(layout_.track.top,
                            std::min(pointer.y - grab_, layout_.track.bottom - ThumbHeight()));
        move += TrackStep(pointer);
      }
    }

    switch (TakeWheel(0)) {
      case kWheelDown:
        move += 1;
        break;
      case kWheelUp:
        move -= 1;
        break;
      default:
        break;
    }
    move += KeyStep(now);
    int32_t wanted = top_ + move;
    // Home and End replace the summed move for as long as they are held.
    if (IsKeyDown(platform::keys::kHome) != 0) wanted = 0;
    if (IsKeyDown(platform::keys::kEnd) != 0) wanted = kEndTop;
    // Redraws only when the clamped target differs. For example, at top 0 a move of -1 clamps back
    // to 0 and draws nothing.
    if (ClampTop(wanted) != top_) {
      top_ = wanted;
      DrawRows();
    }

    // A right click closes like the close button, without its click sound.
    if (TakeRightClick(nullptr) != 0) {
      script::StopVoice();
      return 1;
    }
    if (ScreenWait()) return 0;
  }
}

}  // namespace

// A position outside the body gives an empty row.
HistoryRow ReadHistoryRow(const uint8_t* body, size_t length, int64_t position) {
  HistoryRow row;
  if (position < 0 || static_cast<uint64_t>(position) >= length) return row;
  auto pc = static_cast<int32_t>(position);
  char token[script::kTokenSize + 1];
  size_t n = 0;
  const uint8_t first = body[pc];
  // A line opening with '!' or '#' carries a name read up to line end or '='. A result of 3 from
  // that read leads to a voice read up to line end or a comma, resolved as a string value. It is
  // empty when it has none.
  if (first == '!' || first == '#') {
    row.named = true;
    ++pc;
    const int ended = script::ReadToken(body, length, &pc, token, "\r\n=", &n);
    row.name.assign(token, n);
    if (ended == 3) {
      script::ReadToken(body, length, &pc, token, "\r\n,", &n);
      std::string storage;
      row.voice = std::string(script::StringValue({token, n}, storage).value_or(""));
      row.hasVoice = true;
    }
  } else if (first == '~') {
    // Skips two bytes after '~', stopping at the body's end.
    pc = static_cast<int32_t>(std::min<uint64_t>(uint64_t(pc) + 2, length));
  }
  // The first read stops at the opening quote and the second takes the text up to the closing one.
  if (script::ReadToken(body, length, &pc, token, "\"'", &n) > 0) {
    script::ReadToken(body, length, &pc, token, "\"'", &n);
    row.text.assign(token, n);
  }
  return row;
}

int32_t HistoryScreen() {
  script::ScriptEngineState& s = script::State();
  std::vector<script::HistoryEntry> entries;
  {
    platform::LockGuard guard(Locks().interpreter);
    const script::HistoryTable& table = s.game.history;
    // The count is clamped to the table's size before copying.
    const int32_t count = std::clamp(table.count, 0, script::kHistoryEntries);
    entries.assign(table.entries, table.entries + count);
  }
  // An empty history, or mesHistoryFlg at 0, returns 1 as if the player closed the screen, without
  // showing it.
  if (entries.empty() || s.game.switches.mesHistoryFlg == 0) return 1;
  HistoryView view(std::move(entries));
  return view.Run();
}

}  // namespace nivar::screens
