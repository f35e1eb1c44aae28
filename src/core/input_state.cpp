/*
 * Holds the engine's mouse, wheel and key input in one InputState, read and written through
 * LoadShared/StoreShared or atomic_ref. Event entry points such as PressLeft, ReleaseLeft,
 * PressRight and WheelStep set flags and positions. Script queries either take a flag, clearing
 * it, or only read it. Left-button flags are arrays indexed by layer, with a kAnywhere entry. The
 * cursor position and cursor moves go through optional InputPort callbacks, which read as zero or
 * do nothing when unset. The skip, auto, scene and super-skip flags can be bound to outside
 * storage.
 */
#include "core/input_state.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/shared_value.h"
#include "platform/clock.h"
#include "platform/key_codes.h"

namespace nivar {
namespace {

InputState& In() {
  return Input();
}

// The flag entry of a script's layer argument: -1 is anywhere; nothing outside the table.
int32_t* Entry(int32_t* flags, int32_t layer) {
  if (layer == -1) return &flags[kAnywhere];
  if (layer < 0 || layer > kAnywhere) return nullptr;
  return &flags[layer];
}

// Only a flag that is exactly 1 is taken and cleared; any other value is left alone and reports 0.
int32_t TakeFlag(int32_t& flag) {
  if (LoadShared(flag) != 1) return 0;
  StoreShared(flag, int32_t{0});
  return 1;
}

void StorePoint(GamePoint* out, GamePoint& from) {
  // A null `out` skips the copy.
  if (out) *out = {LoadShared(from.x), LoadShared(from.y)};
}

// The edges are excluded: a point with x == left is outside.
bool StrictlyInside(GamePoint p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return p.x > left && p.x < right && p.y > top && p.y < bottom;
}

bool ShuttingDown() {
  const InputPort& port = InputPorts();
  return port.shuttingDown && port.shuttingDown();
}

void PlaceCursor(GamePoint game) {
  const InputPort& port = InputPorts();
  if (port.placeCursor) port.placeCursor(game);
}

}  // namespace

InputState& Input() {
  static InputState state;
  return state;
}

InputPort& InputPorts() {
  static InputPort port;
  return port;
}

int32_t& SkipFlg() {
  // A bound pointer takes precedence over the state's own field.
  return In().bound.skip ? *In().bound.skip : In().skipFlg;
}
int32_t& AutoFlg() {
  return In().bound.autoMode ? *In().bound.autoMode : In().autoFlg;
}
int32_t& SceneFlg() {
  return In().bound.scene ? *In().bound.scene : In().sceneFlg;
}
int32_t& SuperSkipFlg() {
  return In().bound.superSkip ? *In().bound.superSkip : In().superSkipFlg;
}

void ClearSkipAndAuto() {
  StoreShared(SkipFlg(), int32_t{0});
  StoreShared(AutoFlg(), int32_t{0});
}

void PressLeft(GamePoint at, int layer) {
  InputState& s = In();
  StoreShared(s.press.x, at.x);
  StoreShared(s.press.y, at.y);
  // PressLeft's layer is one-based. Layer 3 sets entry 2, which a script reaches by passing 2
  // through Entry.
  if (layer > 0 && layer <= kAnywhere) {
    StoreShared(s.pressFlags[layer - 1], int32_t{1});
    StoreShared(s.heldFlags[layer - 1], int32_t{1});
    StoreShared(s.secondFlags[layer - 1], int32_t{1});
  }
  StoreShared(s.pressFlags[kAnywhere], int32_t{1});
  StoreShared(s.heldFlags[kAnywhere], int32_t{1});
  StoreShared(s.secondFlags[kAnywhere], int32_t{1});
  // A left press cancels any pending wheel steps.
  StoreShared(s.wheelDirection, int32_t{kWheelNone});
  StoreShared(s.wheelCount, int32_t{0});
}

void ReleaseLeft() {
  InputState& s = In();
  // The first 256 press and held entries are cleared. Of the second-click flags only the anywhere
  // one is cleared, so per-layer ones stay set until taken.
  for (int i = 0; i < 256; ++i) {
    StoreShared(s.pressFlags[i], int32_t{0});
    StoreShared(s.heldFlags[i], int32_t{0});
  }
  StoreShared(s.secondFlags[kAnywhere], int32_t{0});
}

void PressRight(GamePoint at) {
  InputState& s = In();
  StoreShared(s.rightPress.x, at.x);
  StoreShared(s.rightPress.y, at.y);
  StoreShared(s.rightPressFlag, int32_t{1});
  StoreShared(s.rightHeldFlag, int32_t{1});
  StoreShared(s.rightSecondFlag, int32_t{1});
  StoreShared(s.wheelDirection, int32_t{kWheelNone});
  StoreShared(s.wheelCount, int32_t{0});
}

// The right second-click flag stays set until TakeSecondRightClick takes it.
void ReleaseRight() {
  StoreShared(In().rightPressFlag, int32_t{0});
  StoreShared(In().rightHeldFlag, int32_t{0});
}

void WheelStep(int direction) {
  InputState& s = In();
  const int32_t wanted = direction > 0 ? kWheelUp : kWheelDown;
  // Steps in the same direction add up; a reversal restarts the count at 1.
  if (LoadShared(s.wheelDirection) == wanted) {
    StoreShared(s.wheelCount, LoadShared(s.wheelCount) + 1);
  } else {
    StoreShared(s.wheelDirection, wanted);
    StoreShared(s.wheelCount, int32_t{1});
  }
}

int32_t TakeClick(GamePoint* pos, int32_t layer) {
  int32_t* flag = Entry(In().pressFlags, layer);
  if (!flag || TakeFlag(*flag) == 0) return 0;
  StorePoint(pos, In().press);
  return 1;
}

int32_t PeekClick(GamePoint* pos) {
  InputState& s = In();
  if (LoadShared(s.pressFlags[kAnywhere]) != 1) return 0;
  StorePoint(pos, s.press);
  return 1;
}

int32_t TakeSecondClick(GamePoint* pos, int32_t alsoFirst, int32_t layer) {
  int32_t* second = Entry(In().secondFlags, layer);
  if (!second) return 0;
  const int32_t result = TakeFlag(*second);
  if (result == 1) StorePoint(pos, In().press);
  // With alsoFirst the press flag is cleared even when no second click was pending. Entry is
  // non-null here because the second-click lookup succeeded for the same layer.
  if (alsoFirst == 1) StoreShared(*Entry(In().pressFlags, layer), int32_t{0});
  return result;
}

int32_t IsButtonHeld(GamePoint* pos, int32_t layer) {
  // `pos` receives the current cursor, not the point of the press.
  GetCursorInGame(pos);
  int32_t* held = Entry(In().heldFlags, layer);
  return held && LoadShared(*held) == 1 ? 1 : 0;
}

int32_t ClickInRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  InputState& s = In();
  // The anywhere press is taken only when it lies inside the rectangle; a press outside stays
  // pending.
  if (LoadShared(s.pressFlags[kAnywhere]) != 1) return 0;
  GamePoint p;
  StorePoint(&p, s.press);
  if (!StrictlyInside(p, left, top, right, bottom)) return 0;
  StoreShared(s.pressFlags[kAnywhere], int32_t{0});
  return 1;
}

int32_t TakeRightClick(GamePoint* pos) {
  if (TakeFlag(In().rightPressFlag) == 0) return 0;
  StorePoint(pos, In().rightPress);
  return 1;
}

int32_t TakeSecondRightClick(GamePoint* pos, int32_t alsoFirst) {
  const int32_t result = TakeFlag(In().rightSecondFlag);
  if (result == 1) StorePoint(pos, In().rightPress);
  if (alsoFirst == 1) StoreShared(In().rightPressFlag, int32_t{0});
  return result;
}

int32_t IsRightHeld(GamePoint* pos) {
  GetCursorInGame(pos);
  return LoadShared(In().rightHeldFlag) == 1 ? 1 : 0;
}

// Returns the direction as it was before this call's step is taken. Example: up with count 2
// returns up twice, leaving none, then returns none. A reset of 1 clears the wheel after reading.
int32_t TakeWheel(int32_t reset) {
  InputState& s = In();
  const int32_t direction = LoadShared(s.wheelDirection);
  if (direction != kWheelNone) {
    const int32_t count = LoadShared(s.wheelCount) - 1;
    StoreShared(s.wheelCount, count > 0 ? count : 0);
    if (count <= 0) StoreShared(s.wheelDirection, int32_t{kWheelNone});
  }
  if (reset == 1) {
    StoreShared(s.wheelDirection, int32_t{kWheelNone});
    StoreShared(s.wheelCount, int32_t{0});
  }
  return direction;
}

void NoteWaitingForPlayer() {
  // The count wraps around on overflow, as unsigned arithmetic does.
  std::atomic_ref<uint32_t>(In().playerWaits).fetch_add(1);
}

uint32_t PlayerWaits() {
  return std::atomic_ref<uint32_t>(In().playerWaits).load();
}

int32_t TakeKey(int32_t code) {
  InputState& s = In();
  uint8_t* flag = nullptr;
  switch (code) {
    case platform::keys::kLeft:
      flag = &s.arrowFlags[kArrowLeft];
      break;
    case platform::keys::kRight:
      flag = &s.arrowFlags[kArrowRight];
      break;
    case platform::keys::kUp:
      flag = &s.arrowFlags[kArrowUp];
      break;
    case platform::keys::kDown:
      flag = &s.arrowFlags[kArrowDown];
      break;
    case platform::keys::kReturn:
      flag = &s.returnFlag;
      break;
    default:
      return 0;
  }
  // Only the four arrows and Return are tracked; any other code returns 0.
  if (LoadShared(*flag) == 0) return 0;
  StoreShared(*flag, uint8_t{0});
  return 1;
}

int32_t IsKeyDown(int32_t code) {
  if (code < 0 || code > 255) return 0;
  // A key counts as down when bit 0x80 of its state byte is set.
  return (LoadShared(In().keyState[code]) & 0x80) != 0 ? 1 : 0;
}

int32_t IsControlDown() {
  return IsKeyDown(platform::keys::kLeftControl) || IsKeyDown(platform::keys::kRightControl) ? 1
                                                                                             : 0;
}

void GetCursorInGame(GamePoint* pos) {
  if (!pos) return;
  const InputPort& port = InputPorts();
  *pos = port.cursorInGame ? port.cursorInGame() : GamePoint{};
}

int32_t IsCursorInRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  GamePoint p;
  GetCursorInGame(&p);
  return StrictlyInside(p, left, top, right, bottom) ? 1 : 0;
}

int32_t CursorMaskValue(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                        int32_t rows) {
  // Mask rows are counted from the bottom of the rectangle, with a stride of `width`. Example:
  // y=100, height 50 and cursor y=100 gives row 49. With 60 mask rows that becomes mask row 59.
  if (!mask || width <= 0 || height <= 0 || rows <= 0) return 0;
  GamePoint p;
  GetCursorInGame(&p);
  if (p.x < x || p.y < y || int64_t{p.x} >= int64_t{x} + width ||
      int64_t{p.y} >= int64_t{y} + height)
    return 0;
  const int64_t column = int64_t{p.x} - x;
  const int64_t row = int64_t{y} + height - p.y - 1;
  // A mask shorter than the rectangle has nothing above its top row.
  const int64_t maskRow = rows > height ? rows - height + row : row;
  if (maskRow < 0 || maskRow >= rows) return 0;
  return mask[maskRow * width + column];
}

int32_t MoveCursorTo(int32_t x, int32_t y, int32_t delay, int32_t step) {
  const GamePoint target{x, y};
  if (step > 0) {
    GamePoint from;
    GetCursorInGame(&from);
    const int64_t dx = int64_t{x} - from.x, dy = int64_t{y} - from.y;
    // The step count runs along the longer axis.
    const int64_t length = std::max(std::llabs(dx), std::llabs(dy));
    for (int64_t done = step; done < length; done += step) {
      if (ShuttingDown()) return 0;
      // The point of the line at `done` steps along the major axis, the minor axis rounded.
      const auto along = [&](int64_t d) {
        const int64_t num = d * done;
        // The minor offset is rounded half away from zero. Example: from (0,0) to (10,3) with step
        // 4 places (4,1) and (8,2), then the target.
        return static_cast<int32_t>((num >= 0 ? num + length / 2 : num - length / 2) / length);
      };
      PlaceCursor({from.x + along(dx), from.y + along(dy)});
      // A delay of 0 or less sleeps 0 ms.
      platform::SleepMs(delay > 0 ? static_cast<uint32_t>(delay) : 0);
    }
  }
  // On shutdown 0 is returned without placing the cursor at the target.
  if (ShuttingDown()) return 0;
  PlaceCursor(target);
  return 1;
}

void SetClickState(int32_t anywhere) {
  // The value is stored as given; TakeClick only takes the flag when it is exactly 1.
  StoreShared(In().pressFlags[kAnywhere], anywhere);
}

}  // namespace nivar
