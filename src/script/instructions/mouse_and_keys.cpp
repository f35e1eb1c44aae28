// The mouse and the keyboard for scripts: where the cursor is and what lies under it, the click
// latches and the wheel, keys held down, and moving, showing and hiding the cursor.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "graphics/plane_lock.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"
#include "script/registers.h"
#include "script/window_messages.h"

namespace nivar::script {
namespace {

constexpr int32_t kLeftButton = 0, kRightButton = 1, kWheel = 2;
constexpr int32_t kEitherControl = 238;  // KeyStateGet's code for either Control key
constexpr int32_t kMoveTickMs = 10;      // MouseMove places the cursor this often

void StorePoint(const Args& a, int x, GamePoint at) {
  InsertRegister(a.Raw(x), at.x);
  InsertRegister(a.Raw(x + 1), at.y);
}

// The button code painted in the plane's mask under the cursor, the plane lying over the screen
// from its top-left corner.
Step MouseHitTest(Interp&, const Args& a) {
  const int32_t plane = a.Int(1);
  if (!picture::CheckPlane("MouseHitTest", plane)) return Step::kNext;
  int32_t code = 0;
  {
    graphics::PlaneWriteLock lock;
    const graphics::Plane& p = graphics::PlaneByNumber(plane);
    if (lock.MayDraw() && p.maskBits != nullptr) {
      const int32_t height = graphics::PlaneHeight(p);
      code = CursorMaskValue(0, 0, graphics::PlaneWidth(p), height, p.maskBits, height);
    }
  }
  InsertRegister(a.Raw(0), code);
  return Step::kNext;
}

Step MousePosGet(Interp&, const Args& a) {
  GamePoint at;
  GetCursorInGame(&at);
  StorePoint(a, 0, at);
  return Step::kNext;
}

Step MouseInRect(Interp&, const Args& a) {
  InsertRegister(a.Raw(0), IsCursorInRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
  return Step::kNext;
}

// The wheel's pending direction as a step: up -1, down 1 (the way screen rows count), none 0.
int32_t WheelStep(bool consume) {
  const int32_t direction = consume ? TakeWheel(0) : LoadShared(Input().wheelDirection);
  return direction == kWheelUp ? -1 : direction == kWheelDown ? 1 : 0;
}

// Arguments: kind, state, x, y, consume. The latches stay set for the next reader unless
// consume is given.
Step MouseButtonGet(Interp&, const Args& a) {
  const int32_t kind = a.Int(0);
  const bool consume = a.Int(4) != 0;
  InputState& in = Input();
  int32_t state = 0;
  GamePoint at;
  if (kind == kLeftButton) {
    at = {LoadShared(in.press.x), LoadShared(in.press.y)};
    state = consume ? TakeClick(nullptr, -1) : PeekClick(nullptr);
  } else if (kind == kRightButton) {
    at = {LoadShared(in.rightPress.x), LoadShared(in.rightPress.y)};
    state = consume ? TakeRightClick(nullptr) : LoadShared(in.rightPressFlag) == 1 ? 1 : 0;
  } else if (kind == kWheel) {
    state = WheelStep(consume);
  } else {
    return Step::kNext;
  }
  InsertRegister(a.Raw(1), state);
  StorePoint(a, 2, at);
  return Step::kNext;
}

// Arguments: kind, clicked, x, y. The clicks are the second latches, so the waits that end a line
// still see them.
Step MouseClickGet(Interp&, const Args& a) {
  const int32_t kind = a.Int(0);
  GamePoint at;
  if (kind != kLeftButton && kind != kRightButton) {
    GetCursorInGame(&at);
    StorePoint(a, 2, at);
    return Step::kNext;
  }
  const int32_t clicked =
      kind == kLeftButton ? TakeSecondClick(&at, 0, -1) : TakeSecondRightClick(&at, 0);
  InsertRegister(a.Raw(1), clicked);
  if (clicked != 0) StorePoint(a, 2, at);
  return Step::kNext;
}

// Arguments: x, y, milliseconds, mode. The cursor moves along a straight line a step every
// kMoveTickMs, so that it arrives about when asked; a shorter time jumps at once. The mode has
// no meaning of its own.
Step MouseMove(Interp&, const Args& a) {
  const int32_t x = a.Int(0), y = a.Int(1), ms = a.Int(2);
  GamePoint from;
  GetCursorInGame(&from);
  const int64_t length = std::max(std::llabs(int64_t{x} - from.x), std::llabs(int64_t{y} - from.y));
  int32_t step = 0;
  if (ms >= kMoveTickMs && length > 0) {
    const int64_t ticks = ms / kMoveTickMs;
    step = static_cast<int32_t>(std::max<int64_t>(1, (length + ticks - 1) / ticks));
  }
  return MoveCursorTo(x, y, kMoveTickMs, step) != 0 ? Step::kNext : Step::kEnd;
}

Step MouseEnableCursor(Interp&, const Args& a) {
  const int32_t mode = a.Int(0);
  if (mode != 0 && mode != 1) {
    ReportError("MouseEnableCursor指令的参数不合法");
    return Step::kNext;
  }
  StoreShared(State().cursorMode, mode);
  StoreShared(State().cursorValue, a.Int(1));
  SendWindowMessage(kMsgShowCursor, mode, 0);
  return Step::kNext;
}

// Two arguments read a key; a third sets whether Return and Space act as clicks instead.
Step KeyStateGet(Interp&, const Args& a) {
  if (a.Has(2)) {
    StoreShared(Input().keyClickSwitch, a.Int(2) != 0 ? int32_t{1} : int32_t{0});
    return Step::kNext;
  }
  const int32_t key = a.Int(1);
  InsertRegister(a.Raw(0), key == kEitherControl ? IsControlDown() : IsKeyDown(key));
  return Step::kNext;
}

const InstructionRegistrar kMouseAndKeys{{
    {31, "MouseHitTest", "vi", &MouseHitTest},
    {32, "MousePosGet", "vv", &MousePosGet},
    {33, "MouseInRect", "viiii", &MouseInRect},
    {34, "MouseButtonGet", "ivvvi", &MouseButtonGet},
    {35, "MouseEnableCursor", "ii", &MouseEnableCursor},
    {36, "KeyStateGet", "vi[i", &KeyStateGet},
    {38, "MouseClickGet", "ivvv", &MouseClickGet},
    {39, "MouseMove", "iiii", &MouseMove},
}};

}  // namespace
}  // namespace nivar::script
