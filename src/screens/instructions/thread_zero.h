// Instructions that restore or restart the whole game rewrite thread 0's record and reload its
// script, which only thread 0 may do between its own statements: another thread asking for it
// would run beside thread 0 on the same record.
#pragma once

#include <string>

#include "core/report.h"
#include "script/interpreter.h"

namespace nivar::screens {

inline bool OnThreadZero(const script::Interp& it, const char* instruction) {
  if (it.threadNo == 0) return true;
  ReportError(std::string(instruction) +
              "指令只能在0号线程中执行 : " + std::to_string(it.threadNo) + "号线程");
  return false;
}

}  // namespace nivar::screens
