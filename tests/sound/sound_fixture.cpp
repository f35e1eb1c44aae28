/*
 * Prepares and tears down the sound test environment. SetUp moves into the temp folder, installs
 * the manual clock and recorded message boxes, loads the recording library and resets its control,
 * then writes an empty pack. Start passes the class name "WAVEPACK", which is the base name
 * WritePack writes. TearDown undoes SetUp in reverse order.
 */
#include "sound/sound_fixture.h"

#include <sys/stat.h>

#include "archive/archive_state.h"
#include "archive/pack_file.h"
#include "sound/sound.h"

namespace nivar::testing {

void SoundFixture::SetUp() {
  chdir_ = std::make_unique<ScopedChdir>(dir_.path());
  platform::SetClock(&clock_);
  platform::SetMessageBoxes(&boxes_);
  sound::SetSoundEnabled(true);
  // A failed ASSERT here ends SetUp, and gtest then skips the test body.
  ASSERT_TRUE(recording_.Open(kRecordingLibrary));
  auto control = reinterpret_cast<RecordingControlFn>(recording_.Symbol(kRecordingControlName));
  ASSERT_NE(control, nullptr);
  control_ = control();
  control_->Reset();
  WritePack({});
}

void SoundFixture::TearDown() {
  // Sound is stopped first, while the clock and message boxes are still installed.
  sound::StopSound();
  platform::SetMessageBoxes(nullptr);
  platform::SetClock(nullptr);
  chdir_.reset();
}

void SoundFixture::WritePack(const std::vector<std::pair<std::string, std::string>>& entries) {
  archive::PackWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(dir_ / "WAVEPACK.pak", &error)) << error;
  for (const auto& [name, bytes] : entries)
    ASSERT_TRUE(writer.Add(name, bytes, 0, &error)) << error;
  ASSERT_TRUE(writer.Finish(dir_ / "WAVEPACK.idx", 1234, archive::Archive().indexKey, &error))
      << error;
}

void SoundFixture::WriteLoose(const std::string& file, const std::string& bytes) {
  ::mkdir((dir_ / "Wave").c_str(), 0755);
  WriteFile(dir_ / ("Wave/" + file), bytes);
}

bool SoundFixture::Start(const std::string& libraryPath) {
  sound::SoundStartOptions options;
  options.waveClassName = "WAVEPACK";
  options.libraryPath = libraryPath;
  options.fadeThread = false;
  return sound::StartSoundWith(options);
}

std::vector<std::string> SoundFixture::Messages() {
  std::vector<std::string> texts;
  for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
  return texts;
}

}  // namespace nivar::testing
