// The global block: everything that outlives a play-through (the player's settings, the read
// flags, the global registers), as the global save stores it. Plain data in one fixed layout;
// saves of earlier builds read back only while every offset below stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/processor.h"
#include "save/save_files.h"
#include "script/script_state.h"

namespace nivar::save {

inline constexpr size_t kOsTextSize = 256;
inline constexpr int kTransitionTimes = 11;
inline constexpr int kGlobalVoiceSwitches = 276;  // to the end of the block
inline constexpr int kDictionaryEntries = 242;

namespace global_offsets {
inline constexpr size_t kOsText = 716;
inline constexpr size_t kGlobalInt = 1024;
inline constexpr size_t kGlobalChar = kGlobalInt + sizeof(script::IntTable);
inline constexpr size_t kNameFormats = kGlobalChar + sizeof(script::CharTable);
inline constexpr size_t kNameFormatsEnd =
    kNameFormats + sizeof(script::NameFormat) * script::kNameFormatRecords;
inline constexpr size_t kSettings = 0xC01B8;
inline constexpr size_t kAffixes = 0xC02A8;
inline constexpr size_t kAffixesEnd = kAffixes + 2 * script::kAffixSize;
inline constexpr size_t kDictionary = 0xC0400;
inline constexpr size_t kReadFlags = 0xF2928;
inline constexpr size_t kReadFlagsEnd = kReadFlags + script::kReadFlagCount;
inline constexpr size_t kVoiceCount = 0x10B008;
}  // namespace global_offsets

struct GlobalBlock {
  platform::ProcessorRecord processor;
  uint8_t reserved0[global_offsets::kOsText - platform::kProcessorRecordSize];
  char osText[kOsTextSize];
  uint8_t reserved1[global_offsets::kGlobalInt - global_offsets::kOsText - kOsTextSize];
  script::IntTable globalInt;
  script::CharTable globalChar;
  script::NameFormat nameFormats[script::kNameFormatRecords];
  uint8_t reserved2[global_offsets::kSettings - global_offsets::kNameFormatsEnd];

  // The settings, 32-bit each; the configuration window shows most of them.
  int32_t configPage;                         // 0xC01B8
  int32_t frameRateMode;                      // 0xC01BC: 0 32 ms, 1 24 ms, 2 16 ms ticks
  int32_t effectSpeedFlg;                     // 0xC01C0
  int32_t fullScreen;                         // 0xC01C4
  int32_t cursorKind;                         // 0xC01C8: 0 system, 1 normal, 2 animated
  int32_t mesSpeed;                           // 0xC01CC
  int32_t skipWait;                           // 0xC01D0
  int32_t skipReadAutomatically;              // 0xC01D4
  int32_t skipUnread;                         // 0xC01D8
  int32_t selectEndFlg;                       // 0xC01DC
  int32_t reserved3;                          // 0xC01E0
  int32_t autoSpeed;                          // 0xC01E4
  int32_t voiceTextInStep;                    // 0xC01E8
  int32_t autoWaitsForVoice;                  // 0xC01EC
  int32_t readTextColour;                     // 0xC01F0
  int32_t rightClickAction;                   // 0xC01F4
  int32_t keyboardCursorMode;                 // 0xC01F8
  int32_t fontChoice;                         // 0xC01FC
  int32_t fadeIn;                             // 0xC0200
  int32_t clickStopsVoice;                    // 0xC0204
  int32_t fastText;                           // 0xC0208
  int32_t mouseAutoMoveFlg;                   // 0xC020C
  int32_t soundEnabled;                       // 0xC0210
  int32_t musicVolume;                        // 0xC0214
  int32_t effectVolume;                       // 0xC0218
  int32_t voiceVolume;                        // 0xC021C
  int32_t movieVolume;                        // 0xC0220
  int32_t soundOperationMode;                 // 0xC0224
  int32_t hasMmx;                             // 0xC0228
  int32_t useSse;                             // 0xC022C
  int32_t hideFrameWhileSkipping;             // 0xC0230
  int32_t waitForVerticalSync;                // 0xC0234
  int32_t noEffectsOnClick;                   // 0xC0238
  int32_t transitionTimes[kTransitionTimes];  // 0xC023C
  int32_t lastSavedSlot;                      // 0xC0268
  int32_t confirmSlotActions;                 // 0xC026C
  int32_t optionNum[script::kOptionNumbers];  // 0xC0270
  int32_t reserved4;                          // 0xC0298
  int32_t rightClickScreen;                   // 0xC029C: 3 save, 4 load
  int32_t gameCount;                          // 0xC02A0
  int32_t systemMenuFlg;                      // 0xC02A4
  char namePrefix[script::kAffixSize];
  char nameSuffix[script::kAffixSize];
  uint8_t reserved5[global_offsets::kDictionary - global_offsets::kAffixesEnd];

  // The dictionary: per entry 0 not seen, 1 seen but not opened, 2 opened.
  int32_t dictionaryStates[kDictionaryEntries];
  int32_t dictionarySeenCount;
  int32_t dictionaryLatest;  // the entry marked last
  uint8_t reserved7[global_offsets::kReadFlags - global_offsets::kDictionary -
                    sizeof(int32_t) * (kDictionaryEntries + 2)];

  uint8_t readFlags[script::kReadFlagCount];  // by line number: 1 once the line was shown
  uint8_t reserved6[global_offsets::kVoiceCount - global_offsets::kReadFlagsEnd];
  int32_t voiceCount;
  int32_t voiceSwitches[kGlobalVoiceSwitches];
};

static_assert(sizeof(GlobalBlock) == kGlobalBlockSize);
static_assert(std::is_trivially_copyable_v<GlobalBlock>);
static_assert(std::is_standard_layout_v<GlobalBlock>);
static_assert(offsetof(GlobalBlock, processor) == 0);
static_assert(offsetof(GlobalBlock, osText) == 716);
static_assert(offsetof(GlobalBlock, globalInt) == global_offsets::kGlobalInt);
static_assert(offsetof(GlobalBlock, globalChar) == global_offsets::kGlobalChar);
static_assert(offsetof(GlobalBlock, nameFormats) == global_offsets::kNameFormats);
static_assert(offsetof(GlobalBlock, configPage) == 0xC01B8);
static_assert(offsetof(GlobalBlock, frameRateMode) == 0xC01BC);
static_assert(offsetof(GlobalBlock, effectSpeedFlg) == 0xC01C0);
static_assert(offsetof(GlobalBlock, fullScreen) == 0xC01C4);
static_assert(offsetof(GlobalBlock, cursorKind) == 0xC01C8);
static_assert(offsetof(GlobalBlock, mesSpeed) == 0xC01CC);
static_assert(offsetof(GlobalBlock, skipWait) == 0xC01D0);
static_assert(offsetof(GlobalBlock, skipReadAutomatically) == 0xC01D4);
static_assert(offsetof(GlobalBlock, skipUnread) == 0xC01D8);
static_assert(offsetof(GlobalBlock, selectEndFlg) == 0xC01DC);
static_assert(offsetof(GlobalBlock, autoSpeed) == 0xC01E4);
static_assert(offsetof(GlobalBlock, voiceTextInStep) == 0xC01E8);
static_assert(offsetof(GlobalBlock, autoWaitsForVoice) == 0xC01EC);
static_assert(offsetof(GlobalBlock, readTextColour) == 0xC01F0);
static_assert(offsetof(GlobalBlock, rightClickAction) == 0xC01F4);
static_assert(offsetof(GlobalBlock, keyboardCursorMode) == 0xC01F8);
static_assert(offsetof(GlobalBlock, fontChoice) == 0xC01FC);
static_assert(offsetof(GlobalBlock, fadeIn) == 0xC0200);
static_assert(offsetof(GlobalBlock, clickStopsVoice) == 0xC0204);
static_assert(offsetof(GlobalBlock, fastText) == 0xC0208);
static_assert(offsetof(GlobalBlock, mouseAutoMoveFlg) == 0xC020C);
static_assert(offsetof(GlobalBlock, soundEnabled) == 0xC0210);
static_assert(offsetof(GlobalBlock, musicVolume) == 0xC0214);
static_assert(offsetof(GlobalBlock, effectVolume) == 0xC0218);
static_assert(offsetof(GlobalBlock, voiceVolume) == 0xC021C);
static_assert(offsetof(GlobalBlock, movieVolume) == 0xC0220);
static_assert(offsetof(GlobalBlock, soundOperationMode) == 0xC0224);
static_assert(offsetof(GlobalBlock, hasMmx) == 0xC0228);
static_assert(offsetof(GlobalBlock, useSse) == 0xC022C);
static_assert(offsetof(GlobalBlock, hideFrameWhileSkipping) == 0xC0230);
static_assert(offsetof(GlobalBlock, waitForVerticalSync) == 0xC0234);
static_assert(offsetof(GlobalBlock, noEffectsOnClick) == 0xC0238);
static_assert(offsetof(GlobalBlock, transitionTimes) == 0xC023C);
static_assert(offsetof(GlobalBlock, lastSavedSlot) == 0xC0268);
static_assert(offsetof(GlobalBlock, confirmSlotActions) == 0xC026C);
static_assert(offsetof(GlobalBlock, optionNum) == 0xC0270);
static_assert(offsetof(GlobalBlock, rightClickScreen) == 0xC029C);
static_assert(offsetof(GlobalBlock, gameCount) == 0xC02A0);
static_assert(offsetof(GlobalBlock, systemMenuFlg) == 0xC02A4);
static_assert(offsetof(GlobalBlock, namePrefix) == global_offsets::kAffixes);
static_assert(offsetof(GlobalBlock, dictionaryStates) == global_offsets::kDictionary);
static_assert(offsetof(GlobalBlock, readFlags) == 0xF2928);
static_assert(offsetof(GlobalBlock, voiceCount) == 0x10B008);
static_assert(offsetof(GlobalBlock, voiceSwitches) == 0x10B00C);

// The live global block (the settings without another owner live only here; the rest is
// gathered from the subsystems when the global save is written).
GlobalBlock& Global();

}  // namespace nivar::save
