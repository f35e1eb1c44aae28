// Quick save and quick load with the notice where the script puts it, and writing the global
// save. They run the bar's own routines, so both ways behave alike.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/shared_value.h"
#include "save/save_files.h"
#include "screens/instructions/thread_zero.h"
#include "screens/quick_save.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/instruction_table.h"

namespace nivar::screens {
namespace {

using script::Args;
using script::Interp;
using script::Step;

int32_t Coordinate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Arguments x, y, width, height as the notice's box.
text::TextBox NoticeBox(const Args& a) {
  return {a.Int(0), a.Int(1), Coordinate(int64_t{a.Int(0)} + a.Int(2)),
          Coordinate(int64_t{a.Int(1)} + a.Int(3))};
}

Step QuickSave(Interp&, const Args& a) {
  SetAutoIntLayer(1);
  if (!TakeQuickSave(NoticeBox(a))) return Step::kEnd;
  SetAutoIntLayer(0);
  return Step::kNext;
}

// Without a quick save nothing happens (restoring the empty copy would wipe the game). The load
// is the bar's visit to quick load: movies wait, the restored game fades in, and the thread goes
// on from the statement the quick save recorded.
Step QuickLoad(Interp& it, const Args& a) {
  if (!OnThreadZero(it, "QuickLoad") || LoadShared(Screens().quickSaveFlg) != 1) return Step::kNext;
  // 0: the quit flag ended the notice.
  return RunQuickLoad(NoticeBox(a)) != 0 ? Step::kNext : Step::kEnd;
}

Step GlobalSave(Interp&, const Args&) {
  save::WriteGlobalSave();
  return Step::kNext;
}

const script::InstructionRegistrar kSaves{{
    {144, "QuickSave", "iiii", &QuickSave},
    {145, "QuickLoad", "iiii", &QuickLoad},
    {171, "GlobalSave", "", &GlobalSave},
}};

}  // namespace
}  // namespace nivar::screens
