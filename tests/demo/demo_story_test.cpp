// The demo's story played through with the input file kept beside it: the player's name typed
// into the box, every line shown in order with its speaker and voice, the lines drawn where the
// layout puts them, the notice, the picture on the wall from the player's own folder, the
// click-wait marker, the first character's moving mouth, the cover the player designs, the
// sparkles over the title menu; then a second start whose title menu opens every extra screen,
// each showing what the story opened in the global save.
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
constexpr Rgb kMenuButton{0x1c, 0x2c, 0x58};    // the title menu's buttons

// The music gallery's plates of the seventeenth and eighteenth tracks: a plain plate, the locked
// look the game keeps until it is cleared, the lit look of the track that plays.
constexpr int kTrack17X = 600, kTrack17Y = 258, kTrack18X = 600, kTrack18Y = 290;
constexpr Rgb kPlate{0x2c, 0x4a, 0x80};
constexpr Rgb kLockedPlate{0x2a, 0x2e, 0x38};
constexpr Rgb kLitPlate{0xe0, 0xa0, 0x30};

bool MusicGalleryShows(const RgbFrame& f, Rgb track18) {
  return f.At(kTrack17X, kTrack17Y) == kPlate && f.At(kTrack18X, kTrack18Y) == track18;
}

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

TEST_F(DemoPlay, StoryPlaysThroughAndOpensTheExtras) {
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
      "指令编号147\t参数(7)",
      "指令编号147\t参数(6,13,5,2)",
      "剧本标签　[TitleMenu]通过",
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = FindLine(thread0, step, at);
    ASSERT_NE(found, std::string::npos) << "missing after line " << at << ": " << step;
    at = found + 1;
  }

  std::vector<RgbFrame> frames = Frames();
  ASSERT_FALSE(frames.empty());
  // Before the story, the title menu's music gallery keeps the last two tracks locked.
  EXPECT_TRUE(AnyFrame(frames, [](const RgbFrame& f) {
    return MusicGalleryShows(f, kLockedPlate);
  })) << "the music gallery did not show the eighteenth track locked";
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

  // The cover the player designed lies on a table over the sea, where the water showed before,
  // with its line naming the pen name in white under it.
  const size_t cover = FirstFrame(frames, sea, [](const RgbFrame& f) {
    if (!(f.At(150, 300) == kSea) || f.At(320, 300) == kSea) return false;
    int comment = 0;
    for (int y = 420; y < 446; ++y)
      for (int x = 190; x < 450; ++x) comment += f.At(x, y) == kWhite;
    return comment >= 20;
  });
  ASSERT_LT(cover, frames.size()) << "the finished cover never showed over the sea";

  // Back at the title menu, red sparkles follow the pointer along the sky (y 100, x 150 to 450). A
  // star is stamped additively, so against the menu's first frame no byte drops and red rises
  // most; they spawn within 14 pixels of the pointer and drift up and to the left from there, or,
  // once the pointer rests at the path's end, a pixel a tick in any diagonal for at most 20 ticks.
  const size_t title = FirstFrame(frames, cover, [](const RgbFrame& f) {
    return f.At(560, 70) == kTitleMoon && f.At(114, 304) == kMenuButton;
  });
  ASSERT_LT(title, frames.size()) << "the title menu did not come back";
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
        ASSERT_TRUE(x <= 450 + 14 + 20 + 14 && y <= 100 + 14 + 20 + 14)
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

  // A second start with the global save the story left: the title menu's extras in turn.
  frames = {};
  const testing::ProcessResult extras =
      Play(300000, "extras", std::string(NIVAR_SOURCE_DIR) + "/tests/demo/extras_input.txt");
  ASSERT_EQ(extras.exitCode, 1) << extras.output;
  EXPECT_FALSE(testing::FileExists(game_ / "ErrorLog.txt")) << Trace("ErrorLog.txt");
  // Each screen opened from the menu and came back to it; the seen scene replayed from its label
  // and its end led back to the scene gallery.
  const std::vector<std::string> menu = Lines(Trace("ThreadNo0.txt"));
  const char* visits[] = {
      "指令编号130",
      "剧本标签　[TitleMenu]通过",
      "指令编号131",
      "剧本标签　[TitleMenu]通过",
      "指令编号132",
      "剧本标签　[SeaScene]通过",
      "LineNum000008",
      "指令编号140",
      "剧本标签　[SceneStart]通过",
      "指令编号132",
      "剧本标签　[TitleMenu]通过",
      "指令编号147\t参数(1)",
      "剧本标签　[TitleMenu]通过",
      "剧本标签　[Progress]通过",
      "指令编号139\t参数(1)",
      "剧本标签　[TitleMenu]通过",
      "指令编号139\t参数(0)",
      "剧本标签　[TitleMenu]通过",
  };
  at = 0;
  for (const char* step : visits) {
    const size_t found = FindLine(menu, step, at);
    ASSERT_NE(found, std::string::npos) << "missing after line " << at << ": " << step;
    at = found + 1;
  }

  const std::vector<RgbFrame> shown = Frames();
  ASSERT_FALSE(shown.empty());
  // The cleared game unlocked the eighteenth track, which plays and blinks; it is never locked.
  EXPECT_TRUE(AnyFrame(shown, [](const RgbFrame& f) { return MusicGalleryShows(f, kLitPlate); }))
      << "the eighteenth track did not play";
  EXPECT_FALSE(AnyFrame(shown, [](const RgbFrame& f) {
    return MusicGalleryShows(f, kLockedPlate);
  })) << "the eighteenth track stayed locked after the game was cleared";

  // The picture gallery's first page: the room, the moon and the sea as thumbnails with their new
  // marks (the sea's sky and water in the third), the fourth entry and the second row locked.
  constexpr Rgb kNewMark{0xd5, 0xd5, 0xd7}, kLockedCell{0x10, 0x10, 0x18};
  auto gallery = [&](const RgbFrame& f, bool seaNew) {
    return f.At(400, 70) == Rgb{0x90, 0xc9, 0xf3} && f.At(400, 110) == kSea &&
           f.At(134, 61) == kNewMark && (f.At(438, 61) == kNewMark) == seaNew &&
           f.At(550, 100) == kLockedCell && f.At(91, 330) == kLockedCell;
  };
  const size_t page = FirstFrame(shown, 0, [&](const RgbFrame& f) { return gallery(f, true); });
  ASSERT_LT(page, shown.size()) << "the picture gallery did not show what the story opened";
  // The sea opens as a panorama twice the screen's width; the drag to the left scrolls it by the
  // 400 pixels the pointer moved: a later frame shows on its left what an earlier one showed
  // 400 pixels further right.
  const size_t viewer =
      FirstFrame(shown, page + 1, [](const RgbFrame& f) { return f.At(320, 300) == kSea; });
  ASSERT_LT(viewer, shown.size()) << "the sea did not open in the viewer";
  const size_t back =
      FirstFrame(shown, viewer, [&](const RgbFrame& f) { return gallery(f, false); });
  ASSERT_LT(back, shown.size()) << "the sea's new mark stayed after it was viewed";
  bool scrolled = false;
  for (size_t a = viewer; a < back && !scrolled; ++a) {
    if (!(shown[a].At(320, 300) == kSea)) continue;
    for (size_t b = a + 1; b < back && !scrolled; ++b) {
      bool same = true, moved = false;
      for (int x = 0; x < 240 && same; x += 3) {
        same = shown[b].At(x, 240) == shown[a].At(x + 400, 240);
        moved = moved || !(shown[b].At(x, 240) == shown[a].At(x, 240));
      }
      scrolled = same && moved;
    }
  }
  EXPECT_TRUE(scrolled) << "the panorama did not follow the drag";

  // The replayed scene shows the sea.
  EXPECT_TRUE(AnyFrame(shown, [](const RgbFrame& f) { return f.At(10, 300) == kSea; }));
  // The dictionary opens at the moonlight, the term marked last, with its picture; its first row,
  // the gallery, then shows the gallery's building under the moon.
  const size_t moonlight = FirstFrame(shown, back, [](const RgbFrame& f) {
    return f.At(330, 160) == Rgb{0x12, 0x1c, 0x44} && f.At(330, 100) == Rgb{0x0a, 0x10, 0x30};
  });
  ASSERT_LT(moonlight, shown.size()) << "the dictionary did not open at the moonlight";
  EXPECT_LT(FirstFrame(shown, moonlight,
                       [](const RgbFrame& f) {
                         return f.At(420, 140) == Rgb{0xe8, 0xe0, 0xd0} && f.At(592, 108) == kMoon;
                       }),
            shown.size())
      << "the gallery's entry did not show its picture";
  // The first chapter's page: the four steps the story went through lit, with both marks.
  constexpr Rgb kStep{0xe0, 0xa0, 0x30}, kStart{0x30, 0xa0, 0x60};
  EXPECT_TRUE(AnyFrame(shown, [&](const RgbFrame& f) {
    return f.At(95, 88) == kStep && f.At(212, 88) == kStep && f.At(329, 88) == kStep &&
           f.At(446, 88) == kStep && f.At(580, 92) == kStep && f.At(24, 92) == kStart;
  })) << "the first chapter's progress did not show";
  // The option screen's preview plays in its window once the movies are switched on.
  std::vector<Rgb> preview;
  for (const RgbFrame& f : shown) {
    if (!(f.At(13, 200) == Rgb{0xc0, 0xc8, 0xe0})) continue;
    const Rgb c = f.At(240, 170);
    if (std::find(preview.begin(), preview.end(), c) == preview.end()) preview.push_back(c);
  }
  EXPECT_GE(preview.size(), 3u) << "the option screen's preview did not play";
}

}  // namespace
}  // namespace nivar
