// Points on lines and curves for scripted motion.
#include "script/curves.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/registers.h"

namespace nivar::script {
namespace {

// Script t values are in ten-thousandths: 5000 gives t = 0.5 and 10000 gives the end point.
constexpr double kTUnit = 10000.0;

void StorePoint(const Args& a, Point p) {
  // Arguments 0 and 1 are destination names as written, and the x and y are stored there.
  InsertRegister(a.Raw(0), p.x);
  InsertRegister(a.Raw(1), p.y);
}

Step LinePointGet(Interp&, const Args& a) {
  bool ok = false;
  const Point p = LinePoint(a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), &ok);
  StorePoint(a, p);
  // Argument 2 gets 1 when n lies on the line. Otherwise it gets 0, and the stored point is (-1,
  // -1).
  InsertRegister(a.Raw(2), ok ? 1 : 0);
  return Step::kNext;
}

Step QuadPointGet(Interp&, const Args& a) {
  // The three control points come from argument pairs 2 to 7, and t from argument 8.
  StorePoint(a, QuadPoint({a.Int(2), a.Int(3)}, {a.Int(4), a.Int(5)}, {a.Int(6), a.Int(7)},
                          a.Int(8) / kTUnit));
  return Step::kNext;
}

Step CubicPointGet(Interp&, const Args& a) {
  StorePoint(a, CubicPoint({a.Int(2), a.Int(3)}, {a.Int(4), a.Int(5)}, {a.Int(6), a.Int(7)},
                           {a.Int(8), a.Int(9)}, a.Int(10) / kTUnit));
  return Step::kNext;
}

const InstructionRegistrar kCurvePoints{{
    {26, "LinePointGet", "vvviiiii", &LinePointGet},
    {27, "QuadPointGet", "vviiiiiii", &QuadPointGet},
    {28, "CubicPointGet", "vviiiiiiiii", &CubicPointGet},
}};

}  // namespace
}  // namespace nivar::script
