// The demo's saves, end to end: the first run quick saves before the choice, takes the moon,
// reads back in the history screen, quick loads, takes the sea, saves into the first slot and
// switches the confirmation off; a second run with another name loads that slot and goes on
// where it was, with the saved name, the sea and the setting the first run changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_fixture.h"

namespace nivar {
namespace {

using testing::AnyFrame;
using testing::DemoPlay;
using testing::FindLine;
using testing::kTextLeft;
using testing::kTextTop;
using testing::Lines;
using testing::Rgb;
using testing::RgbFrame;
using testing::ShowsGlyph;
using testing::SolidPixels;

constexpr Rgb kSea{0x2a, 0x70, 0xb0};       // bg_sea's water
constexpr Rgb kMoon{0xff, 0xf4, 0xd0};      // bg_moon's moon
constexpr Rgb kSaveBand{0x1c, 0x3c, 0x78};  // the save screen's title band
constexpr Rgb kLoadBand{0x1c, 0x60, 0x48};  // the load screen's title band
constexpr Rgb kHistoryBand{0x3a, 0x2c, 0x6c};
constexpr Rgb kReadText{200, 220, 255};  // lines read before, in either run

// Steps in order; the index after the last one, or a failure naming the missing step.
size_t ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& steps,
                     size_t from = 0) {
  for (const std::string& step : steps) {
    const size_t found = FindLine(lines, step, from);
    EXPECT_NE(found, std::string::npos) << "missing after line " << from << ": " << step;
    if (found == std::string::npos) return from;
    from = found + 1;
  }
  return from;
}

TEST_F(DemoPlay, SavedGameContinuesInANewRun) {
  const std::string documents = home_ / "documents";
  const std::string saves = documents + "/Orsa42/NIVAR Demo/Save/";

  // First run.
  testing::ProcessResult r =
      Play(600000, "first", std::string(NIVAR_SOURCE_DIR) + "/demo/story_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  const std::vector<std::string> first = Lines(Trace("ThreadNo0.txt"));
  ExpectInOrder(first, {"LineNum000006=0", "LineNum000010=0", "LineNum000006=1", "LineNum000008=0",
                        "LineNum000009=0"});
  EXPECT_EQ(FindLine(first, "LineNum000011=0", 0), std::string::npos)
      << "the moon's ending was left by the quick load";
  std::vector<RgbFrame> frames = Frames();
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) { return f.At(480, 110) == kMoon; }));
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) { return f.At(350, 280) == kSea; }));
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) { return f.At(200, 18) == kHistoryBand; }))
      << "the history screen never showed";
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) { return f.At(200, 18) == kSaveBand; }))
      << "the save screen never showed";
  ASSERT_TRUE(testing::FileExists(saves + "Save0.sav"));
  ASSERT_TRUE(testing::FileExists(saves + "GlobalSave.sav"));

  // Second run, same documents folder: another name, then the slot loaded at the second line.
  r = Play(600000, "second", std::string(NIVAR_SOURCE_DIR) + "/tests/demo/load_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  const std::vector<std::string> second = Lines(Trace("ThreadNo0.txt"));
  // The lines were read in the first run: their read flags came back with the global save.
  const size_t loaded = ExpectInOrder(second, {"LineNum000002=1", "LineNum000008=1"});
  for (const char* skipped : {"LineNum000003=", "LineNum000006="})
    EXPECT_EQ(FindLine(second, skipped, 0), std::string::npos) << skipped;
  ExpectInOrder(second, {"LineNum000009=1"}, loaded);

  frames = Frames();
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) { return f.At(200, 18) == kLoadBand; }))
      << "the load screen never showed";
  // The sea's last line opens with the name saved in the first run (小林), not this run's 大林.
  const auto small = SolidPixels("\xD0\xA1", kTextLeft, kTextTop);  // 小
  const auto big = SolidPixels("\xB4\xF3", kTextLeft, kTextTop);    // 大
  ASSERT_GE(small.size(), 10u);
  EXPECT_TRUE(AnyFrame(frames, [&](const RgbFrame& f) {
    return ShowsGlyph(f, small, kReadText) && f.At(350, 280) == kSea;
  })) << "the loaded game did not go on with the saved name over the sea";
  EXPECT_FALSE(AnyFrame(frames, [&](const RgbFrame& f) {
    return ShowsGlyph(f, big, kReadText) && f.At(350, 280) == kSea;
  })) << "this run's name leaked into the loaded game";
}

}  // namespace
}  // namespace nivar
