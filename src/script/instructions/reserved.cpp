// The one table of instructions whose families have not landed yet: lip sync and the message
// window's picture; names, messages and choices; sound, movies, input and the system screens. Each entry
// reads its arguments by its shape and does nothing. A family that implements a number registers
// it in its own file; its entry here then gives way, and the family removes the line.
#include "script/instruction_table.h"

namespace nivar::script {
namespace {

Step Reserved(Interp&, const Args&) {
  return Step::kNext;
}

const InstructionRegistrar kReserved{{
    {10, "LipSyncSet", "iiiiiiiiiii", &Reserved, false, true, true},
    {24, "GraMsgWindowFlg", "ii[i", &Reserved, false, true, true},
    {30, "WaitClick", "i", &Reserved, false, true, true},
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
    {70, "ChoiceLayoutSet", "iiiiiiiiiiiiiiiiiiii", &Reserved, false, true, true},
    {71, "ChoiceTextSet", "itti", &Reserved, false, true, true},
    {72, "Select", "viiii", &Reserved, false, true, true},
    {74, "SelectParamSet", "ii", &Reserved, false, true, true},
    {75, "ChoiceSavePoint", "i", &Reserved, false, true, true},
    {90, "EditBoxOpen", "", &Reserved, false, true, true},
    {91, "EditBoxSet", "iiiiiiiiiiiiiiiti", &Reserved, false, true, true},
    {92, "EditBoxStateGet", "v", &Reserved, false, true, true},
    {93, "EditboxGetItem", "n", &Reserved, false, true, true},
    {94, "EditBoxClose", "", &Reserved, false, true, true},
    {100, "PlayWave", "tiiii", &Reserved, false, true, true},
    {101, "StopWave", "i", &Reserved, false, true, true},
    {110, "MsgWindowPictureLoad", "it", &Reserved, false, true, true},
    {111, "MsgWindowLayoutSet", "iiiiiiiiiiii", &Reserved, false, true, true},
    {112, "NameWindowLayoutSet", "iiiiiiiiiiiiiiii", &Reserved, false, true, true},
    {113, "SystemMenuPoll", "ii", &Reserved, false, true, true},
    {114, "TextDraw", "iiiiiiiiiiiit", &Reserved, false, true, true},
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
    {150, "FontSet", "iiiiiiiii", &Reserved, false, true, true},
    {151, "NameFormatSet", "itt", &Reserved, false, true, true},
    {152, "StringLayerCreate", "iiiiiiiiiiiiiiiiit", &Reserved, false, true, true},
    {153, "MessageTextGet", "n", &Reserved, false, true, true},
    {154, "TextColorSet", "iiiiiiiiiiii", &Reserved, false, true, true},
    {155, "StringLayerText", "iiiiiiiiiiiiiti", &Reserved, false, true, true},
    {156, "StringLayerPlace", "iiiiiiiiiiiiiii", &Reserved, false, true, true},
    {157, "StringLayerWindow", "iiiii", &Reserved, false, true, true},
    {158, "StringLayerOff", "i", &Reserved, false, true, true},
    {159, "StringLayerDraw", "iiiiiiiiiiiiiti", &Reserved, false, true, true},
    {160, "MessageTextClear", "", &Reserved, false, true, true},
    {161, "MessageTextSet", "t", &Reserved, false, true, true},
    {171, "GlobalSave", "", &Reserved, false, true, true},
    {172, "TextInputDialog", "tv", &Reserved, false, true, true},
}};

}  // namespace
}  // namespace nivar::script
