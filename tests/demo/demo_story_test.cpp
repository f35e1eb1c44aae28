// The demo's story played through with the input file kept beside it: the player's name typed
// into the box, every line shown in order with its speaker and voice, the lines drawn where the
// layout puts them, the notice, the picture on the wall from the player's own folder, the
// click-wait marker, the first character's moving mouth, the sparkles over the ending's title,
// and the way back to the idle loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_fixture.h"

namespace nivar {
namespace {

using testing::AnyFrame;
using testing::DemoPlay;
using testing::FindLine;
using testing::kAdvance;
using testing::kTextLeft;
using testing::kTextTop;
using testing::Lines;
using testing::Rgb;
using testing::RgbFrame;
using testing::ShowsGlyph;
using testing::SolidPixels;

constexpr Rgb kWhite{0xff, 0xff, 0xff};
constexpr Rgb kBoxBackground{24, 32, 64};       // EditBoxSet's background
constexpr Rgb kNoticeInside{0xff, 0xff, 0xe1};  // a notice's pale yellow
constexpr Rgb kMarker{0xff, 0xd0, 0x40};        // the click-wait marker's diamond
constexpr Rgb kMoon{0xff, 0xf4, 0xd0};          // bg_moon's moon
constexpr Rgb kSea{0x2a, 0x70, 0xb0};           // bg_sea's water
constexpr Rgb kTitleMoon{0xff, 0xf0, 0xc0};     // the title's moon
constexpr Rgb kTitlePlate{0x20, 0x30, 0x60};    // the title's start plate

// The middle of the first character's mouth: layer 0 at (100, 110), the mouth at (88, 84) from
// the face's corner, (12, 6) into a 24x12 frame. Each frame has its own colour there; without
// the mouth the face shows its own skin.
constexpr int kMouthX = 200, kMouthY = 200;
constexpr Rgb kSkin{0xf0, 0xc8, 0xa0};
constexpr Rgb kMouths[] = {{0x80, 0x30, 0x30}, {0xa0, 0x38, 0x38}, {0x60, 0x18, 0x18}};
constexpr int kNoMouth = 3, kNotTheFace = -1;

// Which mouth frame a frame shows, kNoMouth for the bare face, kNotTheFace for anything else.
int MouthShown(const RgbFrame& f) {
  const Rgb c = f.At(kMouthX, kMouthY);
  if (c == kSkin) return kNoMouth;
  for (int i = 0; i < 3; ++i)
    if (c == kMouths[i]) return i;
  return kNotTheFace;
}

// The first frame from `from` on for which `shows` holds; frames.size() when none.
size_t FirstFrame(const std::vector<RgbFrame>& frames, size_t from, const auto& shows) {
  while (from < frames.size() && !shows(frames[from])) ++from;
  return from;
}

// new x A + old x (255 - A) through the table floor(i * j / 255), for some A: the level, or -1.
int BlendLevel(Rgb old, Rgb now, Rgb shown) {
  auto t = [](int i, int j) { return i * j / 255; };
  for (int a = 0; a <= 255; ++a) {
    if (t(now.r, a) + t(old.r, 255 - a) == shown.r && t(now.g, a) + t(old.g, 255 - a) == shown.g &&
        t(now.b, a) + t(old.b, 255 - a) == shown.b)
      return a;
  }
  return -1;
}

TEST_F(DemoPlay, StoryPlaysThroughWithTheTypedName) {
  const testing::ProcessResult r =
      Play(600000, "", std::string(NIVAR_SOURCE_DIR) + "/demo/story_input.txt");
  ASSERT_EQ(r.exitCode, 1) << r.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");

  // Every line in order, each voiced line after its speaker and voice, then back to the idle loop.
  const std::vector<std::string> thread0 = Lines(Trace("ThreadNo0.txt"));
  const char* steps[] = {
      "LineNum000001=0\t字符串输出:请输入你的名字",
      "指令编号093\t参数(\"_Name\")",
      "VoiceName:vo_s001a",
      "名字:美绪",
      "LineNum000002=0\t字符串输出:欢迎来到(Yㄇㄟˇ)美术馆，_Name。",
      "VoiceName:vo_s002b",
      "名字:晴人",
      "LineNum000003=0",
      "LineNum000004=0",
      "指令编号114",
      "LineNum000005=0",
      "LineNum000006=0\t字符串输出:_Name，",
      "LineNum000010=0",
      "LineNum000006=1",
      "LineNum000008=0",
      "LineNum000009=0",
      "剧本标签　[Idle]通过",
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = FindLine(thread0, step, at);
    ASSERT_NE(found, std::string::npos) << "missing after line " << at << ": " << step;
    at = found + 1;
  }

  const std::vector<RgbFrame> frames = Frames();
  ASSERT_FALSE(frames.empty());
  // The name box over the scene, with the typed name in it.
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) {
    if (f.At(430, 230) != kBoxBackground || f.At(205, 232) != kBoxBackground) return false;
    int text = 0;
    for (int y = 200; y < 236; ++y)
      for (int x = 200; x < 440; ++x) text += f.At(x, y) == kWhite;
    return text >= 20;
  })) << "the name box never showed the typed name";

  // The second line, as the font code draws it: its first character at the text rectangle's
  // corner, and the typed name after the eight characters "欢迎来到美术馆，".
  const auto first = SolidPixels("\xBB\xB6", kTextLeft, kTextTop);                // 欢
  const auto name = SolidPixels("\xD0\xA1", kTextLeft + 8 * kAdvance, kTextTop);  // 小
  ASSERT_GE(first.size(), 20u);
  ASSERT_GE(name.size(), 10u);
  EXPECT_TRUE(AnyFrame(frames, [&](const RgbFrame& f) {
    return ShowsGlyph(f, first) && ShowsGlyph(f, name);
  })) << "the line with the typed name never showed where the layout puts it";

  // The notice drawn into its plane and shown as a layer; the click-wait marker while waiting.
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) {
    return f.At(68, 60) == kNoticeInside && f.At(549, 58) == kNoticeInside;
  }));
  // The picture on the wall: the demo's sample, copied into the player's cover folder on this
  // first start, fitted to the cover and shown at a fifth of its size under the cover's gold
  // frame. Through both fittings its sun lands at (596, 42) and its sea at (580, 88).
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) {
    return f.At(596, 42) == Rgb{0xff, 0xf0, 0x80} && f.At(580, 88) == Rgb{0x20, 0x40, 0x80} &&
           f.At(560, 58) == Rgb{0xd0, 0xa0, 0x40};
  })) << "the player's picture never showed on the wall";
  EXPECT_TRUE(testing::FileExists(home_ / "documents/Orsa42/NIVAR Demo/CoverData/海边.png"));
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) {
    for (int y = 448; y < 464; ++y)
      for (int x = 284; x < 300; ++x)
        if (f.At(x, y) == kMarker) return true;
    return false;
  })) << "the click-wait marker never showed";

  // The moon fades in over the room: between the last steady frame of the room and the first
  // frame of the moon, the wall beside the characters shows blends of the two by rising levels.
  const size_t moon =
      FirstFrame(frames, 0, [](const RgbFrame& f) { return f.At(480, 110) == kMoon; });
  ASSERT_LT(moon, frames.size()) << "the moon never showed";
  constexpr int kX = 620, kY = 200;
  size_t steady = moon - 1;
  while (steady >= 2 && !(frames[steady].At(kX, kY) == frames[steady - 1].At(kX, kY) &&
                          frames[steady].At(kX, kY) == frames[steady - 2].At(kX, kY)))
    --steady;
  const Rgb room = frames[steady].At(kX, kY), night = frames[moon].At(kX, kY);
  ASSERT_FALSE(room == night);
  std::vector<int> levels;
  for (size_t i = steady + 1; i < moon; ++i) {
    const Rgb shown = frames[i].At(kX, kY);
    if (shown == room || shown == night) continue;
    levels.push_back(BlendLevel(room, night, shown));
    EXPECT_GE(levels.back(), 0) << "frame " << i << " is no blend of the two scenes";
  }
  EXPECT_GE(levels.size(), 5u) << "the fade showed too few steps";
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));

  // The sea comes by a wipe along a rule that is dark at the left: the left edge shows the water
  // while the right edge still shows the room.
  const size_t sea =
      FirstFrame(frames, moon, [](const RgbFrame& f) { return f.At(10, 300) == kSea; });
  ASSERT_LT(sea, frames.size()) << "the sea never showed";
  EXPECT_FALSE(frames[sea].At(630, 300) == kSea) << "the wipe revealed both edges at once";

  // The waves play in their frame on the sea: the movie layer shows new pictures as it runs.
  std::vector<Rgb> waves;
  for (size_t i = sea; i < frames.size(); ++i) {
    if (!(frames[i].At(350, 280) == kSea)) continue;
    const Rgb c = frames[i].At(520, 96);
    if (std::find(waves.begin(), waves.end(), c) == waves.end()) waves.push_back(c);
  }
  EXPECT_GE(waves.size(), 3u) << "the movie layer did not change from frame to frame";

  // The welcome is her first voiced line: the mouth moves through its frames while the voice
  // plays, then the bare face returns while the line is still up (the click came 2.5 s later).
  size_t mouthStart = FirstFrame(frames, 0, [](const RgbFrame& f) {
    const int m = MouthShown(f);
    return m >= 0 && m < kNoMouth;
  });
  ASSERT_LT(mouthStart, frames.size()) << "the mouth never moved";
  const size_t mouthEnd =
      FirstFrame(frames, mouthStart, [](const RgbFrame& f) { return MouthShown(f) == kNoMouth; });
  ASSERT_LT(mouthEnd, frames.size()) << "the mouth never came to rest";
  bool seen[3] = {};
  int changes = 0;
  for (size_t i = mouthStart; i < mouthEnd; ++i) {
    const int m = MouthShown(frames[i]);
    ASSERT_GE(m, 0) << "frame " << i << " lost the face while the mouth moved";
    seen[m] = true;
    if (i > mouthStart && m != MouthShown(frames[i - 1])) ++changes;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "not every mouth frame showed";
  EXPECT_GE(changes, 4) << "the mouth did not alternate";
  EXPECT_TRUE(ShowsGlyph(frames[mouthEnd], first)) << "the mouth rested only when the line ended";

  // The ending's title: red sparkles follow the pointer along the sky (y 100, x 150 to 450). A
  // star is stamped additively, so against the title's first frame no byte drops and red rises
  // most; they spawn within 14 pixels of the pointer, and drift up and to the left from there.
  const size_t title = FirstFrame(frames, sea, [](const RgbFrame& f) {
    return f.At(560, 70) == kTitleMoon && f.At(320, 380) == kTitlePlate;
  });
  ASSERT_LT(title, frames.size()) << "the title did not come back";
  const RgbFrame& plain = frames[title];
  int sparkling = 0, rightmost = -1, leftmost = 640;
  for (size_t i = title + 1; i < frames.size(); ++i) {
    for (int y = 0; y < plain.height; ++y) {
      for (int x = 0; x < plain.width; ++x) {
        const Rgb was = plain.At(x, y), now = frames[i].At(x, y);
        if (now == was) continue;
        ++sparkling;
        rightmost = std::max(rightmost, x);
        leftmost = std::min(leftmost, x);
        ASSERT_TRUE(x <= 450 + 28 && y <= 100 + 28)
            << "frame " << i << " changed (" << x << ", " << y << ") away from the pointer";
        ASSERT_TRUE(now.r >= was.r && now.g >= was.g && now.b >= was.b &&
                    now.r - was.r >= std::max(now.g - was.g, now.b - was.b))
            << "frame " << i << " at (" << x << ", " << y << ") is no red sparkle";
      }
    }
  }
  EXPECT_GT(sparkling, 0) << "no sparkles over the title";
  EXPECT_GE(rightmost, 450 - 14) << "the sparkles did not follow the pointer to the right";
  EXPECT_LE(leftmost, 150 + 14) << "no sparkles where the pointer started";
}

}  // namespace
}  // namespace nivar
