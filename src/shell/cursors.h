// The thirty mouse cursors of "SystemState" (ten rows of system, normal and animated cursors)
// and the window's class cursor.
#pragma once

#include <cstdint>

namespace nivar {

inline constexpr int kCursorRows = 10;
enum CursorKind : int32_t { kCursorSystem = 0, kCursorNormal = 1, kCursorAnimated = 2 };
inline constexpr int kCursorKinds = 3;

struct CursorTable {
  // The display's cursor ids by row and kind; 0 is the system arrow.
  int32_t ids[kCursorRows][kCursorKinds] = {};
  // The user's cursor kind, a global-save setting; the save subsystem reads and writes it here.
  int32_t cursorKind = kCursorAnimated;
  int32_t classCursor = 0;
};

// Reads "SystemCursor%d", "NormalCursor%d" and "AnimeCursor%d" for rows 0 to 9 and makes the
// cursors on the display. "NULL" (exact) is the arrow; a file that cannot be used is reported
// and gives the arrow too.
void LoadCursors();

// Makes row 0 of the cursor-kind setting's column the class cursor and shows it. False for a
// kind outside 0..2, which changes nothing.
bool SetClassCursor();

}  // namespace nivar
