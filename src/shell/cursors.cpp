/*
 * Fills the window's cursor table from configuration and shows one entry as the class cursor.
 * LoadCursors builds keys from a stem and a row; row 3 of kind 1, for example, reads
 * "NormalCursor3". Each value becomes a display cursor id, or 0 for the arrow. SetClassCursor
 * takes row 0 of the column chosen by the cursor-kind setting, so LoadCursors must run first for
 * that cursor to be anything but the arrow.
 */
#include "shell/cursors.h"

#include <string>

#include "core/config.h"
#include "core/report.h"
#include "platform/cursor_file.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

namespace nivar {
namespace {

constexpr const char* kKeyStems[kCursorKinds] = {"SystemCursor", "NormalCursor", "AnimeCursor"};

// The display's cursor for one setting; 0 (the arrow) for "NULL" or a file that cannot be used.
int32_t MakeCursor(const std::string& value) {
  // Only the exact text "NULL", which is also the default for a missing key, gives the arrow
  // without reading a file.
  if (value == "NULL") return 0;
  platform::CursorImage image;
  std::string error;
  if (!platform::LoadCursorFile(platform::ResolvePath(value), &image, &error)) {
    ReportError("无法读取光标文件 " + platform::GbkToUtf8(value) + ": " + error);
    return 0;
  }
  return Shell().display->CreateCursor(image);
}

}  // namespace

void LoadCursors() {
  CursorTable& table = Window().cursors;
  for (int row = 0; row < kCursorRows; ++row) {
    for (int kind = 0; kind < kCursorKinds; ++kind) {
      const std::string key = kKeyStems[kind] + std::to_string(row);
      table.ids[row][kind] = MakeCursor(ReadConfigString("SystemState", key, "NULL"));
    }
  }
}

bool SetClassCursor() {
  CursorTable& table = Window().cursors;
  const int32_t kind = table.cursorKind;
  if (kind < 0 || kind >= kCursorKinds) return false;
  table.classCursor = table.ids[0][kind];
  Shell().display->SetCursor(table.classCursor);
  return true;
}

}  // namespace nivar
