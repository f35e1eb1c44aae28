/*
 * Runs quick save and quick load through one shared notice step. The notice is drawn into the back
 * buffer with the screen-drawing hold set, presented, and kept up for the notice time. Only when
 * the quit flag did not end that wait are the save point and the choice save point copied to or
 * from the two quick-save blocks. The buffer copies run under the interpreter lock. The shared
 * quick-save flag records that both blocks have been filled.
 */
#include "screens/quick_save.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/locks.h"
#include "core/shared_value.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "save/game_block.h"
#include "save/save_files.h"
#include "screens/screens_state.h"
#include "script/threads.h"

namespace nivar::screens {
namespace {

constexpr int32_t kNoticeMs = 700;
constexpr uint32_t kNoticeTextRgb = 0x000000, kNoticeBackgroundRgb = 0xFFFFE1;
constexpr int32_t kNoticeMask = 255;

// "已快速存档" and "正在快速读档" in GBK.
constexpr std::string_view kQuickSaveNotice = "\xD2\xD1\xBF\xEC\xCB\xD9\xB4\xE6\xB5\xB5";
constexpr std::string_view kQuickLoadNotice = "\xD5\xFD\xD4\xDA\xBF\xEC\xCB\xD9\xB6\xC1\xB5\xB5";

// Takes the first four values of the layout list, in list order, as the text box.
text::TextBox ListBox(std::string_view key) {
  const std::array<int32_t, 4> r = ListValues<4>(key);
  return {r[0], r[1], r[2], r[3]};
}

// The notice over the back buffer, shown until the quit check; false when quit came.
bool ShowNotice(std::string_view gbkText, const text::TextBox& box) {
  // The hold is still set on return: TakeQuickSave clears it afterwards, while LoadQuickSave
  // leaves it set.
  SetScreenDrawHold(true);
  {
    // The guard's scope covers only the drawing and ends before the back buffer is presented.
    graphics::FrameGuard frame;
    text::DrawNotice(graphics::PlaneByNumber(0), gbkText, box, 0, kNoticeTextRgb,
                     kNoticeBackgroundRgb, kNoticeMask);
  }
  PresentBackBuffer();
  // SleepChecked gives zero when the quit flag cut the wait short, so nonzero means the notice ran
  // its full time.
  return script::SleepChecked(kNoticeMs) != 0;
}

}  // namespace

text::TextBox QuickSaveNoticeBox() {
  return ListBox("QuickSaveTipPut");
}

text::TextBox QuickLoadNoticeBox() {
  return ListBox("QuickLoadTipPut");
}

bool TakeQuickSave(const text::TextBox& notice) {
  if (!ShowNotice(kQuickSaveNotice, notice)) return false;
  SetScreenDrawHold(false);
  {
    // Save points are taken under this lock by every thread.
    platform::LockGuard guard(Locks().interpreter);
    save::QuickSaveBlock(0) = save::SavePointBuffer();
    save::QuickSaveBlock(1) = save::ChoiceSaveBuffer();
  }
  // The flag is set only after both blocks have been written.
  StoreShared(Screens().quickSaveFlg, uint8_t{1});
  return true;
}

QuickLoadResult LoadQuickSave(const text::TextBox& notice) {
  // Only the exact value 1 counts as a quick save; any other value returns without showing a
  // notice.
  if (LoadShared(Screens().quickSaveFlg) != 1) return QuickLoadResult::kNoQuickSave;
  if (!ShowNotice(kQuickLoadNotice, notice)) return QuickLoadResult::kQuit;
  // The restore runs outside the lock; only the buffer copies below take it.
  save::RestoreGame(save::QuickSaveBlock(0));
  {
    platform::LockGuard guard(Locks().interpreter);
    save::ChoiceSaveBuffer() = save::QuickSaveBlock(1);
    // Making the restored game the save point means a later slot save writes the quick-loaded
    // state.
    save::CaptureGameState(&save::SavePointBuffer());
  }
  return QuickLoadResult::kLoaded;
}

}  // namespace nivar::screens
