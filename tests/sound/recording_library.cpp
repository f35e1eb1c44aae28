#include "sound/recording_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soundlib/sound_api.h"
#include "soundlib/wave_format.h"

namespace {

using nivar::testing::RecordingControl;
using namespace nivar::soundlib;

// A function-local static, so every entry point and the exported accessor share one instance for
// the whole life of the library.
RecordingControl& Control() {
  static RecordingControl control;
  return control;
}

// A whole engine run loads the library in its own process: the calls then go to the file
// NIVAR_SOUND_CALLS names, a line each, for the test that started the run.
void Append(const std::string& line) {
  const char* path = std::getenv("NIVAR_SOUND_CALLS");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Each argument is appended after a space, so Record("loop", 3, 1, 0, 0) gives "loop 3 1 0 0".
template <typename... Args>
void Record(const char* what, Args... args) {
  std::string line = what;
  ((line += " " + std::to_string(args)), ...);
  // The line is stored under the lock, so calls from the fade thread and the test thread do not
  // interleave inside the vector.
  std::lock_guard lock(Control().mutex);
  Control().calls.push_back(line);
  Append(line);
}

int Open(void*, int rate, int bits, int channels, int count, int mode) {
  Record("open", rate, bits, channels, count, mode);
  return Control().openResult;
}
void Close() {
  Record("close");
  Control().closed = true;
}
// An image is passed without a length, so the copy takes the size declared in its RIFF header. A
// null file name is stored as an empty string.
int Load(int ch, const char* file, const void* image, int stream) {
  RecordingControl& c = Control();
  if (image) {
    Record("load-image", ch, stream);
    auto* bytes = static_cast<const uint8_t*>(image);
    std::lock_guard lock(c.mutex);
    c.lastImage.assign(bytes, bytes + RiffImageSize(bytes));
  } else {
    Record("load-file", ch, stream);
    std::lock_guard lock(c.mutex);
    c.lastFile = file ? file : "";
  }
  return c.loadResult;
}
int Stop(int ch) {
  Record("stop", ch);
  // The channel indexes the nine-entry playing array directly, so this relies on channels from 0
  // to 8.
  Control().playing[static_cast<size_t>(ch)] = 0;
  return 1;
}
int Play(int ch, int loop, int position) {
  Record("play", ch, loop, position);
  Control().playing[static_cast<size_t>(ch)] = 1;
  return 1;
}
int PlayLooped(int ch, int loop, int position, int value) {
  Record("loop", ch, loop, position, value);
  Control().playing[static_cast<size_t>(ch)] = 1;
  return 1;
}
int Pause(int ch) {
  Record("pause", ch);
  return 1;
}
int FadeOutEnd(int ch) {
  Record("fade-end", ch);
  return 1;
}
int SetLevel(int ch, int level) {
  Record("level", ch, level);
  return Control().levelResult;
}
int IsSounding(int ch) {
  Record("sounding", ch);
  return Control().playing[static_cast<size_t>(ch)];
}
int LengthMs(int ch) {
  Record("length", ch);
  return Control().lengthMs;
}
int IsPlaying(int ch) {
  Record("playing", ch);
  return Control().playing[static_cast<size_t>(ch)];
}
int SetOutputMode(int mode) {
  Record("mode", mode);
  return Control().modeResult;
}

// Stores any of the differently typed entry points in the single function-pointer type the table
// holds.
template <typename Fn>
AnyFn Entry(Fn fn) {
  return reinterpret_cast<AnyFn>(fn);
}

}  // namespace

// Exported so a test that opens this same shared library can read and steer what the engine's
// calls see.
extern "C" __attribute__((visibility("default"))) RecordingControl* RecordingSoundControl() {
  return &Control();
}

extern "C" __attribute__((visibility("default"))) void NVAR_GetFunction(AnyFn* table) {
  table[kSlotOpen] = Entry(&Open);
  table[kSlotClose] = Entry(&Close);
  table[kSlotLoad] = Entry(&Load);
  table[kSlotStop] = Entry(&Stop);
  table[kSlotPlay] = Entry(&Play);
  table[kSlotPlayLooped] = Entry(&PlayLooped);
  table[kSlotPause] = Entry(&Pause);
  table[kSlotFadeOutEnd] = Entry(&FadeOutEnd);
  table[kSlotSetLevel] = Entry(&SetLevel);
  table[kSlotIsSounding] = Entry(&IsSounding);
  table[kSlotLengthMs] = Entry(&LengthMs);
  table[kSlotIsPlaying] = Entry(&IsPlaying);
  // With offerMode cleared, the output-mode slot is left as the caller filled it, letting tests
  // act as a library without that entry.
  if (Control().offerMode) table[kSlotSetOutputMode] = Entry(&SetOutputMode);
}
