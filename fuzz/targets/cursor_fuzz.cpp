// Cursor files (".cur", ".ico", ".ani"): parsed from memory and read from a file as the window
// reads a cursor setting, each result checked for what the display relies on when it makes the
// cursor and animates it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cursor_file.h"
#include "support/game_folder.h"

namespace {

using namespace nivar::platform;

// What the display relies on when it makes and animates the cursor.
void CheckCursor(const CursorImage& image) {
  if (image.frames.empty() || image.frames.size() > kCursorMaxFrames) __builtin_trap();
  if (image.sequence.empty() || image.sequence.size() != image.stepMs.size()) __builtin_trap();
  for (const CursorFrame& f : image.frames) {
    if (f.width < 1 || f.height < 1 || f.width > kCursorMaxSide || f.height > kCursorMaxSide)
      __builtin_trap();
    if (f.hotX < 0 || f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height) __builtin_trap();
    if (f.rgba.size() != size_t(f.width) * size_t(f.height) * 4) __builtin_trap();
  }
  // Every step shows a frame that exists.
  for (uint32_t frame : image.sequence)
    if (frame >= image.frames.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nivar::fuzz::GameFolder& folder = nivar::fuzz::Folder();
  CursorImage parsed;
  std::string error;
  const bool ok = ParseCursorFile(data, size, &parsed, &error);
  if (ok)
    CheckCursor(parsed);
  else if (error.empty())
    __builtin_trap();

  const std::string path = folder / "arrow.ani";
  nivar::testing::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  CursorImage loaded;
  std::string loadError;
  if (LoadCursorFile(path, &loaded, &loadError) != ok) __builtin_trap();
  if (ok && (loaded.frames.size() != parsed.frames.size() || loaded.sequence != parsed.sequence))
    __builtin_trap();
  folder.Clear();
  return 0;
}
