// Quick save and quick load: one copy of the game kept in memory beside it. The bar's screen codes
// 8 and 9 and the script instructions share these routines.
#pragma once

#include "text/plane_text.h"

namespace nivar::screens {

// The boxes the bar's notices are drawn in: the "QuickSaveTipPut" and "QuickLoadTipPut" lists.
text::TextBox QuickSaveNoticeBox();
text::TextBox QuickLoadNoticeBox();

// Shows "已快速存档" in `notice` over the back buffer for 700 ms with the screen-drawing hold set,
// then releases the hold, copies the save point and the choice save point into the quick-save
// blocks and sets :QuickSaveFlg. False when the quit flag ended the notice: nothing was copied.
bool TakeQuickSave(const text::TextBox& notice);

enum class QuickLoadResult { kNoQuickSave, kQuit, kLoaded };
// Without a quick save nothing happens. Otherwise shows "正在快速读档" in `notice` for 700 ms
// with the screen-drawing hold set; unless the quit flag ended the notice, the quick save becomes
// the live game, its choice save point comes back and the restored game is the new save point.
QuickLoadResult LoadQuickSave(const text::TextBox& notice);

}  // namespace nivar::screens
