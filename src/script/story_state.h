// The story's records: what the name and text statements, the click wait and the message,
// string-layer and choice instructions keep. The game part travels with save points and the
// choice save point; the global part outlives a play-through; the engine part holds the seams
// that later subsystems fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/sync.h"
#include "platform/thread.h"

namespace nivar::graphics {
struct Plane;
}  // namespace nivar::graphics

namespace nivar::script {

inline constexpr int kNameFormatRecords = 50;
inline constexpr size_t kNameFormatNameSize = 32;
inline constexpr size_t kNameFormatSize = 4096;
inline constexpr int kReadFlagCount = 100000;

inline constexpr size_t kSpeakerNameSize = 256;
inline constexpr size_t kVoiceNameSize = 256;
inline constexpr size_t kDisplayNameSize = 1024;
inline constexpr size_t kMessageTextSize = 4096;

inline constexpr int kChoiceRecords = 10;
inline constexpr size_t kChoiceTextSize = 255;
inline constexpr int kChoiceLayoutWords = 19;

inline constexpr int kLipSyncSlots = 30;
inline constexpr int kLipSyncWords = 10;
inline constexpr size_t kLipSyncTextSize = 4096;

inline constexpr int kVoiceChannel = 6;

// Record 0 formats every speaker, record 1 the speakers whose name starts with ':', records
// 2..49 the speaker they name. A format is printf-like with one text: the raw speaker name.
struct NameFormat {
  char name[kNameFormatNameSize];
  char format[kNameFormatSize];
};

// One offered choice, 550 bytes as the save images lay it out. ChoiceLayoutSet fills the
// sixteen-bit words in declaration order.
struct ChoiceRecord {
  uint16_t normalPlane, overPlane;
  uint16_t normalX, normalY, overX, overY;
  uint16_t normalSrcX, normalSrcY, overSrcX, overSrcY;
  uint16_t normalWidth, normalHeight, overWidth, overHeight;
  char normalText[kChoiceTextSize];
  char overText[kChoiceTextSize];
  uint16_t font;
  uint16_t normalTextX, normalTextY, overTextX, overTextY;
  uint8_t on;
  uint8_t padding;
};
static_assert(sizeof(ChoiceRecord) == 550);
static_assert(offsetof(ChoiceRecord, normalText) == 28);
static_assert(offsetof(ChoiceRecord, overText) == 283);
static_assert(offsetof(ChoiceRecord, font) == 538);
static_assert(offsetof(ChoiceRecord, on) == 548);

enum TextColour : int { kUnreadText, kUnreadOutline, kReadText, kReadOutline, kTextColours };

// The story's share of the game-state block.
// The string-layer bytes of a CharLayer record: the text the layer shows, as written, with its
// box in the layer's source plane and its style. A restored game draws it again from here.
struct StringLayerContent {
  int32_t left, top, right, bottom;
  int32_t font;
  uint32_t textRgb, outlineRgb;  // 0x00RRGGBB
  char text[272];
};

struct StoryGameState {
  char speakerName[kSpeakerNameSize];  // as written, before evaluation
  char voiceName[kVoiceNameSize];      // evaluated
  uint8_t voiceGiven;                  // the last name statement named a voice
  uint8_t nameWindowOn;                // the current line shows a name
  char displayName[kDisplayNameSize];
  char messageText[kMessageTextSize];
  char historyText[kMessageTextSize];
  uint8_t nameWindowMode, messageWindowMode;  // GraMsgWindowFlg
  // 1 arms the automatic skip of read text: set by every unread line and by a restore; a click
  // that ends skip mode disarms it, so skip mode does not restart on the very next read line.
  uint8_t skipLatch;
  uint32_t textColours[kTextColours];  // 0x00RRGGBB
  ChoiceRecord choices[kChoiceRecords];
  int32_t choiceAutoMove[2];  // where the choice menu moves the cursor (game x, y)
};
static_assert(std::is_trivially_copyable_v<StoryGameState>);

struct StoryGlobalState {
  NameFormat nameFormats[kNameFormatRecords];
  uint8_t readFlags[kReadFlagCount];  // by line number: 1 once the line was shown
};
static_assert(std::is_trivially_copyable_v<StoryGlobalState>);

// A mouth animation's parameters (LipSyncSet) and the line it follows. The mouth thread writes
// `on` and the current source position under the frame semaphore.
struct LipSyncSlot {
  int32_t on;
  char text[kLipSyncTextSize];
  uint32_t voiceLength;  // ms
  int32_t layer, child, plane;
  int32_t offsetX, offsetY;
  int32_t width, height;  // one frame; frames lie side by side
  int32_t frameCount;
  int32_t currentSrcX, currentSrcY;
  int32_t baseX, baseY;
};

// Work that belongs to later subsystems, reached through these; unset ones behave as stated.
struct StoryHooks {
  // Starts the mouth thread for a filled slot / stops it; unset: nothing moves.
  std::function<void(int slot)> startMouthMovement;
  std::function<void()> stopMouthMovement;
  // One poll of the system menu bar drawn over `overlay`: -1 nothing happened, 0 a click off
  // the bar, a bar code, 254 the game state was replaced. `outCode` receives the code under the
  // cursor. Unset: the bar is inactive (-1).
  std::function<int32_t(graphics::Plane& overlay, int32_t allowShortcuts, int32_t* outCode)>
      systemMenuPoll;
  // A right click in a wait: the screen the right-click setting names / the window hidden until
  // a click. Results as the screens give them (1, 128 the game state was replaced, 0); unset:
  // nothing opens.
  std::function<int32_t()> openRightClickScreen;
  std::function<int32_t()> hideWindowUntilClick;
  // The history screen; results as above; unset: nothing opens.
  std::function<int32_t()> openHistory;
  // The choice menu over `messageText`: a record 0..9, 254 (state replaced) or 255 (abandoned).
  std::function<int32_t(std::string_view messageText, int32_t quickIn, int32_t quickOut,
                        int32_t forced)>
      choiceMenu;
};

// The wait cursor's animation, from the "MesWaitCursor" list: frames of `width` x `height` side
// by side in WndPlane `wndPlane` from (srcX, srcY), `interval` ms apart, copied with their mask
// (the picture needs one) into top-most plane 1 at its configured position.
struct WaitCursorAnimation {
  bool on = false;
  int32_t wndPlane = 0, width = 0, height = 0, frames = 0, interval = 0, srcX = 0, srcY = 0;
};

struct StoryEngineState {
  LipSyncSlot lipSync[kLipSyncSlots];
  int32_t pendingLipSyncSlot = -1;  // from the last name statement, for the next text statement
  // The one mouth thread, and the event that stays set while it may run (shared with it, since
  // a thread that missed its stop may outlive the record).
  platform::ThreadSlot mouthThread;
  std::shared_ptr<platform::Event> mouthRun;
  WaitCursorAnimation waitCursor;
  StoryHooks hooks;
};

}  // namespace nivar::script
