/*
 * Starts the sound system against a recording test library and checks each way the start can go.
 * Every BindCase first writes a pack holding a short silent loop.wav, then lets its arrange step
 * change the RecordingControl's results or the library path. It then compares whether Start
 * succeeded, the messages reported, and the library calls logged. Other tests show that StopSound
 * closes the library and turns later calls into no-ops, and that the library path comes from
 * SystemState's SoundLibrary setting or sits beside the program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "sound/sound_fixture.h"
#include "sound/sound_library.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

struct BindCase {
  const char* label;
  // Runs before Start; it can change the control's results or rewrite the library path that Start
  // receives.
  std::function<void(RecordingControl*, std::string* libraryPath)> arrange;
  bool started;
  std::vector<std::string> messages;
  std::vector<std::string> calls;  // the library calls of the start
};

// Lets gtest print a failing case by its label instead of its bytes.
void PrintTo(const BindCase& c, std::ostream* os) {
  *os << c.label;
}

class BindingTest : public SoundFixture, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindingTest, StartsOrFailsWithItsMessage) {
  const BindCase& c = GetParam();
  WritePack({{"loop.wav", tools::EncodeWave(tools::SineTone(0, 0.01, 0, 2, 44100))}});
  std::string library = kRecordingLibrary;
  // The control is the same one the recording library reports to, so results set here shape what
  // the start sees.
  c.arrange(control_, &library);
  EXPECT_EQ(Start(library), c.started);
  EXPECT_EQ(Messages(), c.messages);
  EXPECT_EQ(control_->TakeCalls(), c.calls);
}

// A full start opens the library, sets the output mode, then prepares the loop sound on channel 8.
// It stops the channel, loads it, sets the level to -10000 (the lowest level the mixer accepts,
// which renders as silence) and sets it looping.
const std::vector<std::string> kStartCalls = {
    "open 44100 16 2 9 2", "mode 1", "stop 8", "load-image 8 0", "level 8 -10000", "loop 8 1 0 0"};

INSTANTIATE_TEST_SUITE_P(
    Cases, BindingTest,
    ::testing::Values(
        BindCase{"starts", [](RecordingControl*, std::string*) {}, true, {}, kStartCalls},
        BindCase{"library_missing",
                 [](RecordingControl*, std::string* path) { *path += ".missing"; },
                 false,
                 {"NIVAR.DLL读取错误\n将强制结束"},
                 {}},
        BindCase{"export_missing",
                 [](RecordingControl*, std::string* path) { *path = kNoExportLibrary; },
                 false,
                 {"NIVAR.DLL地址获取失败"},
                 {}},
        BindCase{"open_fails",
                 [](RecordingControl* c, std::string*) { c->openResult = 0; },
                 false,
                 {"NIVAR.DLL初始化失败"},
                 {"open 44100 16 2 9 2"}},
        BindCase{"output_mode_fails",
                 [](RecordingControl* c, std::string*) { c->modeResult = 0; },
                 false,
                 {"Sound强调模式设定失败"},
                 {"open 44100 16 2 9 2", "mode 1", "close"}},
        BindCase{
            "output_mode_not_offered",
            [](RecordingControl* c, std::string*) { c->offerMode = false; },
            true,
            {},
            {"open 44100 16 2 9 2", "stop 8", "load-image 8 0", "level 8 -10000", "loop 8 1 0 0"}},
        BindCase{"pack_missing",
                 [](RecordingControl*, std::string*) { std::remove("WAVEPACK.idx"); },
                 false,
                 {"无法读取Wave封包文件"},
                 {}}),
    [](const auto& p) { return std::string(p.param.label); });

// With no pack written, loop.wav cannot be read; the start still succeeds and only reports that.
TEST_F(SoundFixture, StartWithoutTheLoopSoundReportsItAndGoesOn) {
  EXPECT_TRUE(Start());
  EXPECT_EQ(Messages(), std::vector<std::string>{"loop文件无法读取"});
}

TEST_F(SoundFixture, StopClosesTheLibraryAndLaterCallsDoNothing) {
  WritePack({{"se.wav", tools::EncodeWave(tools::SineTone(440, 0.01, 0.5, 1, 44100))}});
  ASSERT_TRUE(Start());
  // Clears the start's calls so that only what StopSound does is compared.
  control_->TakeCalls();
  sound::StopSound();
  EXPECT_EQ(control_->TakeCalls(), std::vector<std::string>{"close"});
  // After the stop, the queries return 0 and the sound command below makes no library call.
  EXPECT_EQ(sound::IsChannelSounding(6), 0);
  EXPECT_EQ(sound::GetChannelLength(6), 0);
  EXPECT_EQ(sound::SetChannelVolume(6, 50), 0);
  sound::SoundCommand("se", sound::kPlayOnce, 3, 0, 0, 90);
  EXPECT_TRUE(control_->TakeCalls().empty());
}

TEST_F(SoundFixture, LibraryPathComesFromTheSettingElseBesideTheProgram) {
  // With no setting, the library is libnivar-sound.so in the build's binary folder. A setting is
  // taken as written, even when relative.
  EXPECT_EQ(sound::SoundLibraryPath(), std::string(NIVAR_BIN_DIR) + "/libnivar-sound.so");
  WriteFile(dir_ / "NIVAR.INI", "[SystemState]\r\nSoundLibrary=lib/my-sound.so\r\n");
  EXPECT_EQ(sound::SoundLibraryPath(), "lib/my-sound.so");
}

}  // namespace
}  // namespace nivar::testing
