// The one table of instructions whose families have not landed yet: sound, movies, input and the
// system screens. Each entry reads its arguments by its shape and does nothing. A family that
// implements a number registers it in its own file; its entry here then gives way, and the family
// removes the line.
#include "script/instruction_table.h"

namespace nivar::script {
namespace {

Step Reserved(Interp&, const Args&) {
  return Step::kNext;
}

const InstructionRegistrar kReserved{{
    {31, "MouseHitTest", "vi", &Reserved, false, true, true},
    {32, "MousePosGet", "vv", &Reserved, false, true, true},
    {33, "MouseInRect", "viiii", &Reserved, false, true, true},
    {34, "MouseButtonGet", "ivvvi", &Reserved, false, true, true},
    {35, "MouseEnableCursor", "ii", &Reserved, false, true, true},
    {36, "KeyStateGet", "vi[i", &Reserved, false, true, true},
    {38, "MouseClickGet", "ivvv", &Reserved, false, true, true},
    {39, "MouseMove", "iiii", &Reserved, false, true, true},
    {60, "MovieRelease", "i", &Reserved, false, true, true},
    {61, "MovieLoad", "tiiiiiii", &Reserved, false, true, true},
    {62, "MovieControl", "iii", &Reserved, false, true, true},
    {63, "VideoOverlayCheck", "v", &Reserved, false, true, true},
    {64, "MovieSeek", "ii", &Reserved, false, true, true},
    {65, "MoviePositionGet", "iv", &Reserved, false, true, true},
    {66, "MoviePauseAll", "", &Reserved, false, true, true},
    {67, "MovieResumeAll", "", &Reserved, false, true, true},
    {68, "VideoStateGet", "iv", &Reserved, false, true, true},
    {69, "MovieSizeGet", "ivv", &Reserved, false, true, true},
    {100, "PlayWave", "tiiii", &Reserved, false, true, true},
    {101, "StopWave", "i", &Reserved, false, true, true},
    {130, "MusicModeOpen", "", &Reserved, false, true, true},
    {131, "PictureModeOpen", "", &Reserved, false, true, true},
    {132, "SceneModeOpen", "i", &Reserved, false, true, true},
    {133, "GameQuit", "", &Reserved, false, true, true},
    {134, "AllLayersClear", "", &Reserved, false, true, true},
    {135, "ConfigOpen", "", &Reserved, false, true, true},
    {136, "SaveScreenOpen", "i", &Reserved, false, true, true},
    {137, "LoadScreenOpen", "i", &Reserved, false, true, true},
    {139, "SpecialScreenOpen", "i[i", &Reserved, false, true, true},
    {140, "RecollectionEnd", "", &Reserved, false, true, true},
    {141, "PerformanceSetup", "", &Reserved, false, true, true},
    {142, "", "i", &Reserved, false, true, true},
    {143, "SpecialScreenOpen0", "", &Reserved, false, true, true},
    {144, "QuickSave", "iiii", &Reserved, false, true, true},
    {145, "QuickLoad", "iiii", &Reserved, false, true, true},
    {146, "ReturnToTitle", "", &Reserved, false, true, true},
    {147, "SystemScreenOpen", "i[iii", &Reserved, false, true, true},
    {148, "", "ss", &Reserved, false, true, true},
    {171, "GlobalSave", "", &Reserved, false, true, true},
    {172, "TextInputDialog", "tv", &Reserved, false, true, true},
}};

}  // namespace
}  // namespace nivar::script
