// The input state that the window's events and the input thread write, and that script threads,
// text, screens and effects poll. Every item is a whole word or byte, read and cleared without a
// lock; each reader takes what it finds.
#pragma once

#include <cstdint>
#include <functional>

namespace nivar {

struct GamePoint {
  int32_t x = 0, y = 0;
};

inline constexpr int kAnywhere = 255;  // the press entry of a click anywhere
inline constexpr int kFunctionKeys = 12;

enum Arrow : int { kArrowLeft, kArrowRight, kArrowUp, kArrowDown, kArrowCount };
enum WheelDirection : int32_t { kWheelNone = 0, kWheelUp = 1, kWheelDown = 2 };

// The message display's system variables that input clears or sets. They belong to the script
// engine, which points these at its own fields; until then they live in the input state.
struct MessageFlagRefs {
  int32_t* skip = nullptr;       // :SkipFlg
  int32_t* autoMode = nullptr;   // :AutoFlg
  int32_t* scene = nullptr;      // :SceneFlg
  int32_t* superSkip = nullptr;  // :SuperSkipFlg
};

struct InputState {
  GamePoint press;       // the last left press (or Return)
  GamePoint rightPress;  // the last right press (or Space)
  // Per layer entry (layer index; kAnywhere for any press): 1 until taken or released.
  int32_t pressFlags[256] = {};
  int32_t heldFlags[256] = {};
  int32_t secondFlags[256] = {};
  int32_t rightPressFlag = 0, rightHeldFlag = 0, rightSecondFlag = 0;
  int32_t wheelDirection = kWheelNone;
  int32_t wheelCount = 0;
  uint8_t arrowFlags[kArrowCount] = {};
  uint8_t returnFlag = 0;
  uint8_t functionKeyFlags[kFunctionKeys] = {};  // F1..F12
  // Set by the script instruction that reads keys: 1 makes Return and Space act as clicks.
  int32_t keyClickSwitch = 0;

  // The input thread's keyboard snapshot, indexed by DirectInput code (high bit: down).
  uint8_t keyState[256] = {};

  MessageFlagRefs bound;
  int32_t skipFlg = 0, autoFlg = 0, sceneFlg = 0, superSkipFlg = 0;

  // How many times the game began waiting for the player (a click wait, a choice, a screen).
  uint32_t playerWaits = 0;
};

// What only the window knows: where the pointer is, moving it, and whether the engine is going
// down. The shell fills these when it makes the window; unset, the pointer stays at (0, 0).
struct InputPort {
  std::function<GamePoint()> cursorInGame;
  std::function<void(GamePoint)> placeCursor;
  std::function<bool()> shuttingDown;
};

InputState& Input();
InputPort& InputPorts();

// The message flags in force: the bound fields, else the input state's own.
int32_t& SkipFlg();
int32_t& AutoFlg();
int32_t& SceneFlg();
int32_t& SuperSkipFlg();

// What the window's events do to the input state (main thread). Positions are in game
// coordinates; `layer` is the ClickMap value under the press (0: none, else layer index + 1).
void PressLeft(GamePoint at, int layer);
void ReleaseLeft();
void PressRight(GamePoint at);
void ReleaseRight();
// A wheel step: +1 forward (up), -1 backward (down).
void WheelStep(int direction);
void ClearSkipAndAuto();

// Query operations, any thread. A layer of -1 means the anywhere entry; other layers outside
// 0..255 and key codes outside 0..255 find nothing.
int32_t TakeClick(GamePoint* pos, int32_t layer);
// The pending click of the anywhere entry and where it happened, left pending.
int32_t PeekClick(GamePoint* pos);
int32_t TakeSecondClick(GamePoint* pos, int32_t alsoFirst, int32_t layer);
int32_t IsButtonHeld(GamePoint* pos, int32_t layer);
int32_t ClickInRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t TakeRightClick(GamePoint* pos);
int32_t TakeSecondRightClick(GamePoint* pos, int32_t alsoFirst);
int32_t IsRightHeld(GamePoint* pos);
int32_t TakeWheel(int32_t reset);
int32_t TakeKey(int32_t code);
int32_t IsKeyDown(int32_t code);
int32_t IsControlDown();

// Called where the game starts waiting for the player; scripted input follows the count rather
// than guessing how long the game takes to get there.
void NoteWaitingForPlayer();
uint32_t PlayerWaits();
void GetCursorInGame(GamePoint* pos);
int32_t IsCursorInRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The byte of a bottom-up mask picture (`width` bytes a row, `rows` rows) at the cursor, for the
// rectangle (x, y, width, height) it is shown in; when the mask is taller, the `height` rows
// stored last (its top lines) are the visible part. 0 outside the rectangle or the mask.
int32_t CursorMaskValue(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                        int32_t rows);
// Moves the cursor to (x, y) along a straight line, `step` pixels along the major axis every
// `delay` ms. 0 when the engine starts shutting down on the way; else the cursor ends exactly on
// the target and the result is 1. A step of 0 or less jumps at once.
int32_t MoveCursorTo(int32_t x, int32_t y, int32_t delay, int32_t step);
void SetClickState(int32_t anywhere);

}  // namespace nivar
