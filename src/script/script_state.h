// The script engine's records: thread records, register tables and the history table live in the
// per-play-through part that save points copy; the global registers outlive a play-through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "script/story_state.h"

namespace nivar::script {

inline constexpr int kThreadCount = 20;
inline constexpr int kNestLevels = 16;
inline constexpr int kCallFrames = 16;
inline constexpr size_t kLabelNameSize = 4096;
inline constexpr size_t kFileNameSize = 64;
inline constexpr size_t kFrameFileNameSize = 848;
inline constexpr size_t kTokenSize = 4096;

struct CallFrame {
  int32_t returnPc;
  char fileName[kFrameFileNameSize];
  int32_t condFlags[kNestLevels];
  int32_t nestDepth;
  int32_t nestStack[kNestLevels];
};

struct ThreadRecord {
  uint8_t inUse;
  uint8_t runGate;  // written by other threads: access through std::atomic_ref
  int32_t pc;
  char labelName[kLabelNameSize];
  int32_t statementStart;
  char fileName[kFileNameSize];
  int32_t callDepth;
  int32_t condFlags[kNestLevels];  // 1 branch taken, 0 not yet, -1 loop level
  int32_t nestStack[kNestLevels];  // -1 plain block, else where the closing brace jumps
  int32_t nestDepth;
  CallFrame callFrames[kCallFrames];
};

inline constexpr int kRegisterValues = 100;
inline constexpr size_t kIntNameSize = 67;
inline constexpr size_t kCharNameSize = 64;
inline constexpr size_t kCharValueSize = 255;
inline constexpr int kIntSlots = 997;
inline constexpr int kCharSlots = 97;

struct IntRegister {
  uint8_t used;
  char name[kIntNameSize];
  int32_t values[kRegisterValues];
};
static_assert(sizeof(IntRegister) == 468);

struct CharRegister {
  uint8_t used;
  char name[kCharNameSize];
  char value[kCharValueSize];
};
static_assert(sizeof(CharRegister) == 320);

struct IntTable {
  IntRegister slots[kIntSlots];
  int32_t probeLimit;  // the largest probe an insertion used; lookups go no further
};

struct CharTable {
  CharRegister slots[kCharSlots];
  int32_t probeLimit;
};

inline constexpr int kHistoryEntries = 500;
inline constexpr size_t kHistoryFileNameSize = 20;

struct HistoryEntry {
  int32_t position;
  char fileName[kHistoryFileNameSize];
};

struct HistoryTable {
  HistoryEntry entries[kHistoryEntries];
  int32_t count;
};

inline constexpr int kOptionNumbers = 10;
inline constexpr size_t kStateTextSize = 256;

// System variables kept with the play-through.
struct GameSwitches {
  int32_t mesHistoryFlg;
  int32_t autoIntLayer;  // frame-tick hold, 0/1
  uint8_t intLayerStop;  // second frame-tick hold, 0/1
  uint8_t quickSaveFlg;
  // 1 only while the save screen the cover editor offers runs, so the saves made there carry it
  // (it fills a byte the alignment of the next field left free).
  uint8_t coverSavePrompt;
  int32_t superSkipFlg;
  int32_t skipFlg;
  int32_t autoFlg;
  int32_t sceneFlg;
  int32_t hFlg;
  int32_t rightClickFlg;
  int32_t localOptionNum[kOptionNumbers];
  int32_t mouseWaitSleepTime;
};
static_assert(offsetof(GameSwitches, superSkipFlg) == 12 && sizeof(GameSwitches) == 80);

// The script engine's share of the game-state block that save points copy.
struct ScriptGameState {
  ThreadRecord threads[kThreadCount];
  IntTable localInt;
  CharTable localChar;
  HistoryTable history;
  char stateText[kStateTextSize];
  GameSwitches switches;
  StoryGameState story;
};
static_assert(std::is_trivially_copyable_v<ScriptGameState>);

inline constexpr size_t kAffixSize = 32;

// Settings that outlive a play-through (the global save holds them).
struct GlobalSettings {
  int32_t gameCount;
  int32_t mouseAutoMoveFlg;
  int32_t mesSpeed;
  int32_t selectEndFlg;
  int32_t optionNum[kOptionNumbers];
  int32_t systemMenuFlg;
  char namePrefix[kAffixSize];
  char nameSuffix[kAffixSize];
};

struct ScriptGlobalState {
  IntTable globalInt;
  CharTable globalChar;
  GlobalSettings settings;
  StoryGlobalState story;
};
static_assert(std::is_trivially_copyable_v<ScriptGlobalState>);

}  // namespace nivar::script
