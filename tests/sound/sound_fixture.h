// A game folder for sound tests: the current folder is a fresh temp folder with a sound pack,
// the clock is manual, message boxes are recorded, and the recording library stands in for the
// sound-output library.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dynamic_library.h"
#include "platform/message_box.h"
#include "sound/recording_library.h"
#include "support/temp_dir.h"

namespace nivar::testing {

inline const std::string kRecordingLibrary =
    std::string(NIVAR_BIN_DIR) + "/libnivar_test_recording_sound.so";
inline const std::string kNoExportLibrary =
    std::string(NIVAR_BIN_DIR) + "/libnivar_test_no_export_sound.so";

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "WAVEPACK.idx/.pak" with these (name, bytes) entries.
  void WritePack(const std::vector<std::pair<std::string, std::string>>& entries);
  // Writes "Wave/<file>".
  void WriteLoose(const std::string& file, const std::string& bytes);
  // Starts sound on the recording library without the fade thread.
  bool Start(const std::string& libraryPath = kRecordingLibrary);
  std::vector<std::string> Messages();

  TempDir dir_;
  std::unique_ptr<ScopedChdir> chdir_;
  platform::ManualClock clock_{1000};
  platform::RecordedMessageBoxes boxes_;
  platform::DynamicLibrary recording_;
  RecordingControl* control_ = nullptr;
};

}  // namespace nivar::testing
