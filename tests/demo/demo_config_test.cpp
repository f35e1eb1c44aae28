// The demo's settings windows, end to end: a first run changes the message speed, the voice pacing
// and the music volume in the configuration window; they reach the running game at once, the
// global save keeps them, and a second run (in debug mode 2) starts with them and renames the
// player through the debugging window.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "demo_fixture.h"
#include "save/global_block.h"
#include "save/save_format.h"
#include "sound/sound.h"

namespace nivar {
namespace {

using testing::AnyFrame;
using testing::DemoPlay;
using testing::FindLine;
using testing::kTextLeft;
using testing::kTextTop;
using testing::Lines;
using testing::ShowsGlyph;
using testing::SolidPixels;

// Line 3, "我是晴人。今天由我们两个带你参观，请多关照。", has 21 characters.
constexpr int kLine3Characters = 21;
constexpr int kSlowestCharacterMs = 100;
constexpr int kInputWaitMs = 500;  // the input clicks this long after the line is complete

// Milliseconds of the day from a trace line's "yyyy/mm/dd hh:mm:ss.mmm" stamp.
int64_t StampMs(const std::string& line) {
  const int h = std::stoi(line.substr(11, 2)), m = std::stoi(line.substr(14, 2));
  const int s = std::stoi(line.substr(17, 2)), ms = std::stoi(line.substr(20, 3));
  return ((int64_t{h} * 60 + m) * 60 + s) * 1000 + ms;
}

// From the statement of line 3 to that of line 4: the line shown character by character, then
// the input's click.
int64_t Line3Ms(const std::vector<std::string>& trace) {
  const size_t three = FindLine(trace, "LineNum000003=", 0);
  const size_t four = FindLine(trace, "LineNum000004=", 0);
  EXPECT_NE(three, std::string::npos);
  EXPECT_NE(four, std::string::npos);
  if (three == std::string::npos || four == std::string::npos) return 0;
  return StampMs(trace[four]) - StampMs(trace[three]);
}

std::vector<std::string> Calls(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

size_t Find(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return std::string::npos;
}

class DemoConfig : public DemoPlay {
 protected:
  void SetUp() override {
    iniKeys_ = {{"SystemState", "SoundLibrary=" + std::string(NIVAR_BIN_DIR) +
                                    "/libnivar_test_recording_sound.so"}};
  }
  // The sound library's calls of one run, written where the run is told.
  std::string CallsFile(const std::string& run) {
    const std::string path = home_ / (run + "_sound.txt");
    env_ = {{"NIVAR_SOUND_CALLS", path}};
    return path;
  }
};

TEST_F(DemoConfig, SettingsChangedInTheWindowTakeEffectAndOutliveTheRun) {
  const std::string level90 = "level 0 " + std::to_string(sound::VolumeToLevel(90));
  const std::string level40 = "level 0 " + std::to_string(sound::VolumeToLevel(40));

  // First run: the music starts at the default volume and goes down to 40 at once.
  const std::string firstCalls = CallsFile("first");
  testing::ProcessResult r =
      Play(600000, "first", std::string(NIVAR_SOURCE_DIR) + "/tests/demo/config_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  const std::vector<std::string> first = Calls(firstCalls);
  const size_t started = Find(first, level90);
  ASSERT_NE(started, std::string::npos) << "the music did not start at 90";
  EXPECT_NE(Find(first, level40, started), std::string::npos) << "the music never went to 40";
  // Line 3 came after OK: one character each 100 ms, no longer at the voice's pace.
  EXPECT_GE(Line3Ms(Lines(Trace("ThreadNo0.txt"))),
            kLine3Characters * kSlowestCharacterMs + kInputWaitMs);

  // The global save holds what OK stored.
  const std::string saved =
      testing::ReadFile(home_ / "documents/Orsa42/NIVAR Demo/Save/GlobalSave.sav");
  auto block = std::make_unique<save::GlobalBlock>();
  const std::span<uint8_t> out(reinterpret_cast<uint8_t*>(block.get()), sizeof *block);
  ASSERT_EQ(
      save::DecodeSaveFile(std::span(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()),
                           std::span(&out, 1), archive::DefaultIndexKey()),
      save::SaveFileStatus::kOk);
  EXPECT_EQ(block->mesSpeed, 0);
  EXPECT_EQ(block->voiceTextInStep, 0);
  EXPECT_EQ(block->musicVolume, 40);

  // Second run, debug mode 2: the music starts at 40 and the text is slow from the start; the
  // debugging window renames the player.
  iniKeys_.push_back({"WindowState", "EnableDebugMode2=8152"});
  const std::string secondCalls = CallsFile("second");
  r = Play(600000, "second", std::string(NIVAR_SOURCE_DIR) + "/tests/demo/debug_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  const std::vector<std::string> second = Calls(secondCalls);
  EXPECT_NE(Find(second, level40), std::string::npos) << "the music did not start at 40";
  EXPECT_EQ(Find(second, level90), std::string::npos) << "the default volume came back";
  EXPECT_GE(Line3Ms(Lines(Trace("ThreadNo0.txt"))),
            kLine3Characters * kSlowestCharacterMs + kInputWaitMs);

  // "_Name，接下来想去哪里看看？" opens with the name set in the debugging window.
  const auto big = SolidPixels("\xB4\xF3", kTextLeft, kTextTop);  // 大
  ASSERT_GE(big.size(), 10u);
  const std::vector<testing::RgbFrame> frames = Frames();
  EXPECT_TRUE(AnyFrame(frames, [&](const testing::RgbFrame& f) { return ShowsGlyph(f, big); }))
      << "the line after the debugging window does not show the new name";
}

}  // namespace
}  // namespace nivar
