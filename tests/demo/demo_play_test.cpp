// The demo game played headless by the built engine: the script trace it writes and the frames it
// shows, from the logo through the title to the first scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_fixture.h"

namespace nivar {
namespace {

namespace fs = std::filesystem;
using testing::DemoPlay;
using testing::FindLine;
using testing::Lines;
using testing::ReadFile;
using testing::Rgb;
using testing::RgbFrame;

TEST_F(DemoPlay, TraceFollowsTheOpeningLogic) {
  const testing::ProcessResult r = Play(4000);
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");

  // Thread 0's own file, in the order the script runs.
  const std::vector<std::string> thread0 = Lines(Trace("ThreadNo0.txt"));
  const char* steps[] = {
      "ThreadNo 00\tScriptFile ++++IniScriptPri.dat++++",
      "ThreadNo 00 START",
      "ThreadNo 00\t剧本标签　[Start]通过",
      "ThreadNo 00\t数值计算\t@Boots = @Boots,1,+\t结果 @Boots = 1",
      "ThreadNo 00\t指令编号080\t参数(1,\"Ticker.dat\")",
      "ThreadNo 00\t数值计算\t_Total = _Total,_i,+\t结果 _Total = 55",
      "ThreadNo 00\t指令编号042\t参数(\"Describe\",\"Library.dat\")",
      "ThreadNo 00\tScriptFile ++++Library.dat++++",
      "ThreadNo 00\t剧本标签　[Describe]通过",
      "ThreadNo 00\t指令编号043\t参数()",
      "ThreadNo 00\tScriptFile ++++IniScriptPri.dat++++",
      "ThreadNo 00\t指令编号120\t参数(if(_Total,55,=)",
      "ThreadNo 00\t↑条件判断结果　[真]",
      "ThreadNo 00\t指令编号048\t参数(0,200)",
      "ThreadNo 00\t指令编号081\t参数(1)",
      "ThreadNo 00\t指令编号042\t参数(\"Opening\",\"Scenes.dat\")",
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = FindLine(thread0, step, at);
    ASSERT_NE(found, std::string::npos) << "missing after line " << at << ": " << step;
    at = found + 1;
  }
  // The loop adds 1 to 10 in turn before the library call.
  EXPECT_NE(FindLine(thread0, "结果 _Total = 45", 0), std::string::npos);
  EXPECT_EQ(FindLine(thread0, "结果 _Total = 66", 0), std::string::npos);

  // Thread 1 was started by thread 0 and counts in its own file.
  const std::vector<std::string> thread1 = Lines(Trace("ThreadNo1.txt"));
  EXPECT_NE(FindLine(thread1, "ThreadNo 01\tScriptFile ++++Ticker.dat++++", 0), std::string::npos);
  EXPECT_NE(FindLine(thread1, "ThreadNo 01 START", 0), std::string::npos);
  EXPECT_NE(FindLine(thread1, "结果 _Ticks = 2", 0), std::string::npos);

  // The common file holds every line of both threads, each thread's in its own order.
  const std::vector<std::string> all = Lines(Trace("ThreadALL.txt"));
  for (const auto* own : {&thread0, &thread1}) {
    size_t next = 0;
    for (const std::string& line : *own) {
      if (line.empty()) continue;
      const auto it = std::find(all.begin() + long(next), all.end(), line);
      ASSERT_NE(it, all.end()) << "not in ThreadALL.txt in order: " << line;
      next = size_t(it - all.begin()) + 1;
    }
  }
  // Thread 0 ends thread 1 after the timer; it counts no more after that.
  const size_t ended = FindLine(all, "ThreadNo 01 END", 0);
  ASSERT_NE(ended, std::string::npos);
  const size_t stop = FindLine(all, "ThreadNo 00\t指令编号081\t参数(1)", 0);
  ASSERT_NE(stop, std::string::npos);
  EXPECT_LT(stop, ended);
  EXPECT_EQ(FindLine(all, "ThreadNo 01\t", ended), std::string::npos);
}

// A game folder whose path GBK cannot spell plays as any other: its NIVAR.INI is read (the trace
// is on) and its packs open.
TEST_F(DemoPlay, PlaysFromAFolderNamedInAnyScript) {
  const testing::ProcessResult r = Play(1500, "游戏/デモ");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  EXPECT_NE(FindLine(Lines(Trace("ThreadNo0.txt")), "剧本标签　[Start]通过", 0), std::string::npos);
}

// Colours fixed by demo/pictures.txt, at screen positions fixed by demo/scripts/Scenes.txt.
constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kLogoRed{0xe0, 0x40, 0x30};
constexpr Rgb kLogoWhite{0xf0, 0xf0, 0xf0};
constexpr Rgb kLetter{0xf8, 0xf8, 0xf8};
constexpr Rgb kMoon{0xff, 0xf0, 0xc0};
constexpr Rgb kButton{0x1c, 0x2c, 0x58};  // the title menu's buttons
constexpr Rgb kFloor{0x6a, 0x4a, 0x30};
constexpr Rgb kGlass{0x87, 0xc0, 0xe8};
constexpr Rgb kRedBody{0xc0, 0x30, 0x40};
constexpr Rgb kRedBodyInverted{0x3f, 0xcf, 0xbf};
constexpr Rgb kBlueBody{0x30, 0x50, 0xc0};
constexpr Rgb kBadgeGold{0xff, 0xd7, 0x00};
constexpr Rgb kBadgeWhite{0xff, 0xff, 0xff};

struct Sample {
  int x, y;
  Rgb colour;
};

struct Look {
  const char* name;
  std::vector<Sample> samples;
};

bool Shows(const RgbFrame& f, const Look& look) {
  return std::all_of(look.samples.begin(), look.samples.end(),
                     [&](const Sample& s) { return f.At(s.x, s.y) == s.colour; });
}

// The logo layer sits at (160, 160); the ring's right side is at (298, 240), its hole at
// (270, 240). The first character's layer is at (100, 110), the second's enters at x 500 and stops
// at x 400; both bodies span x 40 to 160 of their 200-pixel pictures.
const Look kLogo{
    "logo", {{298, 240, kLogoRed}, {395, 220, kLogoWhite}, {270, 240, kBlack}, {20, 20, kBlack}}};
// The title menu's ten buttons stand in two columns from (110, 300) and (360, 300).
const Look kTitle{"title",
                  {{560, 70, kMoon},
                   {200, 220, kLetter},
                   {50, 200, kLetter},
                   {114, 304, kButton},
                   {525, 470, kButton}}};
const std::vector<Sample> kRoomWithFirstCharacter = {
    {40, 450, kFloor},       {300, 60, kGlass},      {200, 410, kRedBody},
    {200, 314, kBadgeWhite}, {217, 314, kBadgeGold},
};
Look SceneWith(const char* name, std::vector<Sample> more) {
  Look look{name, kRoomWithFirstCharacter};
  look.samples.insert(look.samples.end(), more.begin(), more.end());
  return look;
}
// The second character's body starts 40 pixels into its picture: at x 540 when it enters, at
// x 440 when it stops.
const Look kSceneEntering =
    SceneWith("scene, second character entering",
              {{530, 410, kFloor}, {545, 410, kBlueBody}, {200, 260, kRedBody}});
const Look kSceneArrived =
    SceneWith("scene, second character arrived",
              {{445, 410, kBlueBody}, {570, 410, kFloor}, {200, 260, kRedBody}});
const Look kSceneInverted =
    SceneWith("scene, upper body inverted",
              {{445, 410, kBlueBody}, {570, 410, kFloor}, {200, 260, kRedBodyInverted}});

// Index of the first frame at or after `from` that shows `look`; frames.size() when none does.
size_t FirstShowing(const std::vector<RgbFrame>& frames, const Look& look, size_t from = 0) {
  for (size_t i = from; i < frames.size(); ++i)
    if (Shows(frames[i], look)) return i;
  return frames.size();
}

// The left edge of the second character's body on row 410: the first body-blue pixel from x 330.
int BlueBodyLeft(const RgbFrame& f) {
  for (int x = 330; x < f.width; ++x)
    if (f.At(x, 410) == kBlueBody) return x;
  return -1;
}

TEST_F(DemoPlay, FramesShowLogoTitleAndScene) {
  const testing::ProcessResult r =
      Play(20000, "", std::string(NIVAR_SOURCE_DIR) + "/tests/demo/start_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  // The whole show ran before the quit: the opening, the title menu, whose first button started
  // the first scene, and the story after it.
  const std::vector<std::string> thread0 = Lines(Trace("ThreadNo0.txt"));
  const size_t call = FindLine(thread0, "参数(\"Opening\",\"Scenes.dat\")", 0);
  ASSERT_NE(call, std::string::npos);
  const size_t menu = FindLine(thread0, "剧本标签　[TitleMenu]通过", call);
  ASSERT_NE(menu, std::string::npos);
  const size_t prologue = FindLine(thread0, "剧本标签　[Prologue]通过", menu);
  ASSERT_NE(prologue, std::string::npos);
  ASSERT_NE(FindLine(thread0, "剧本标签　[Story]通过", prologue), std::string::npos)
      << "the scenes did not finish before the quit";

  const std::vector<RgbFrame> frames = Frames();
  ASSERT_FALSE(frames.empty());
  for (const RgbFrame& f : frames) {
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
  }

  // Each step shows in turn, never out of order.
  size_t previous = 0;
  for (const Look* look : {&kLogo, &kTitle, &kSceneEntering, &kSceneArrived, &kSceneInverted}) {
    const size_t at = FirstShowing(frames, *look, previous);
    ASSERT_LT(at, frames.size()) << look->name << " not shown after frame " << previous;
    EXPECT_EQ(FirstShowing(frames, *look), at) << look->name << " shown too early";
    previous = at;
  }
  // The flash ends: the arrived scene shows again before the story's window covers it.
  EXPECT_LT(FirstShowing(frames, kSceneArrived, FirstShowing(frames, kSceneInverted) + 1),
            frames.size());

  // The logo fades in: the ring's red grows over black in steps before it is solid.
  const size_t logo = FirstShowing(frames, kLogo);
  std::vector<int> ringRed;
  for (size_t i = 0; i <= logo; ++i) ringRed.push_back(frames[i].At(298, 240).r);
  ringRed.erase(ringRed.begin(),
                std::find_if(ringRed.begin(), ringRed.end(), [](int red) { return red != 0; }));
  ASSERT_GE(ringRed.size(), 2u) << "the logo appeared at once";
  EXPECT_TRUE(std::is_sorted(ringRed.begin(), ringRed.end()));
  EXPECT_GT(ringRed.front(), 0);
  EXPECT_LT(ringRed.front(), kLogoRed.r);
  EXPECT_EQ(ringRed.back(), kLogoRed.r);

  // The second character walks in 20 pixels a step, each step a frame of its own drawn by the
  // frame tick.
  const size_t entering = FirstShowing(frames, kSceneEntering);
  const size_t arrived = FirstShowing(frames, kSceneArrived);
  std::vector<int> lefts;
  for (size_t i = entering; i <= arrived; ++i) {
    const int left = BlueBodyLeft(frames[i]);
    if (lefts.empty() || lefts.back() != left) lefts.push_back(left);
  }
  EXPECT_EQ(lefts, (std::vector<int>{540, 520, 500, 480, 460, 440}));

  // The characters' soft edges let the floor show through: the mask byte 0x60 of the band around
  // the first character's body blends its red over the floor.
  const Rgb edge = frames[arrived].At(136, 410);
  auto blend = [](int under, int over) { return (under * (255 - 0x60) + over * 0x60) / 255; };
  const Rgb want{uint8_t(blend(kFloor.r, kRedBody.r)), uint8_t(blend(kFloor.g, kRedBody.g)),
                 uint8_t(blend(kFloor.b, kRedBody.b))};
  EXPECT_NEAR(edge.r, want.r, 1);
  EXPECT_NEAR(edge.g, want.g, 1);
  EXPECT_NEAR(edge.b, want.b, 1);
}

// Every picture of the demo's list is in the picture pack under its own name, and nothing else is.
TEST(DemoPictures, PackHoldsExactlyTheListedPictures) {
  std::vector<std::string> listed;
  for (const std::string& line :
       Lines(ReadFile(std::string(NIVAR_SOURCE_DIR) + "/demo/pictures.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    listed.push_back(line.substr(0, line.find_first_of(" \t")));
  }
  ASSERT_FALSE(listed.empty());

  const std::string pack = std::string(NIVAR_DEMO_GAME_DIR) + "/CG/CGPACK";
  const testing::ProcessResult verify =
      testing::RunProcess(testing::BuiltProgram("nivar-pack"), {"verify", pack});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  const testing::ProcessResult list =
      testing::RunProcess(testing::BuiltProgram("nivar-pack"), {"list", pack});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  std::vector<std::string> packed;
  for (const std::string& line : Lines(list.output))
    packed.push_back(line.substr(0, line.find('\t')));
  std::sort(listed.begin(), listed.end());
  std::sort(packed.begin(), packed.end());
  EXPECT_EQ(packed, listed);
}

}  // namespace
}  // namespace nivar
