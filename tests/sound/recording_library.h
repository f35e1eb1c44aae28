// A sound-output library for tests: it records every call as a line of text and answers as the
// test tells it. Built as a shared library; the test opens the same file to reach the control.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nivar::testing {

struct RecordingControl {
  std::mutex mutex;
  std::vector<std::string> calls;  // e.g. "stop 3", "level 3 -500", "loop 3 1 0 0"
  std::vector<uint8_t> lastImage;  // copy of the last memory image loaded (RIFF size)
  std::string lastFile;
  int openResult = 1;
  int modeResult = 1;
  bool offerMode = true;
  int loadResult = 1;
  int levelResult = 1;
  std::array<int, 9> playing{};  // slot 21 and 18 answers; play calls set 1, stop sets 0
  int lengthMs = 1500;
  bool closed = false;

  void Reset() {
    std::lock_guard lock(mutex);
    calls.clear();
    lastImage.clear();
    lastFile.clear();
    openResult = modeResult = loadResult = levelResult = 1;
    offerMode = true;
    playing.fill(0);
    lengthMs = 1500;
    closed = false;
  }
  std::vector<std::string> TakeCalls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

using RecordingControlFn = RecordingControl* (*)();
inline constexpr const char* kRecordingControlName = "RecordingSoundControl";

}  // namespace nivar::testing
