// The scene gallery: the page kept in :SceneFlg, the entries read from "SceneList.txt" with bad
// lines reported, the clean-up on every way out, and an unlocked scene started from its label.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "screen_pictures.h"
#include "screens/scene_gallery.h"
#include "screens/scene_list.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

// The pictures are 208 by 576, and kRest lies below every button, so a pixel there shows the
// page's base picture.
constexpr int kWidth = 208, kHeight = 576;
constexpr GamePoint kRest{200, 560};
constexpr uint32_t kUnlockedLook = 0x00FF00, kHoverLook = 0xFF0000;

// Six tabs run along the top row, with page n at x 20n.
constexpr Area TabArea(int page) {
  return {page * 20, 0, 16, 16};
}
constexpr Area EntryArea(int i) {
  return {(i % 4) * 40, 60 + (i / 4) * 40, 30, 30};
}
constexpr Area kPrevious{0, 30, 16, 16}, kNext{20, 30, 16, 16}, kClose{40, 30, 16, 16},
    kTabPastTheEnd{100, 30, 16, 16};

// This gives a distinct colour for each of the page pictures SCMode1-0 to SCMode1-6.
constexpr uint32_t PageColour(int number) {
  return 0x202000 + static_cast<uint32_t>(number);
}

class SceneGalleryTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    if (HasFatalFailure()) return;
    // Tab codes 11 to 16 pick pages 0 to 5 and entry codes 70 to 85 the sixteen entries;
    // kTabPastTheEnd carries 20, beyond the tabs.
    std::vector<Button> buttons = {
        {kPrevious, 30}, {kNext, 35}, {kClose, 45}, {kTabPastTheEnd, 20}};
    for (int page = 0; page < 6; ++page)
      buttons.push_back({TabArea(page), static_cast<uint8_t>(11 + page)});
    for (int i = 0; i < 16; ++i) buttons.push_back({EntryArea(i), static_cast<uint8_t>(70 + i)});
    WriteMaskPicture("SCModeMask", kWidth, kHeight, buttons);
    // Seven page pictures, numbered 0 to 6, each get an unlocked look (C) and a hover look (S).
    for (int n = 0; n <= 6; ++n) {
      const std::string name = "SCMode1-" + std::to_string(n);
      WriteFlatPicture(name, kWidth, kHeight, PageColour(n));
      WriteFlatPicture(name + "C", kWidth, kHeight, kUnlockedLook);
      WriteFlatPicture(name + "S", kWidth, kHeight, kHoverLook);
    }
    WriteSystemSounds();
    MoveCursor(kRest);
  }

  void Then(std::function<void()> step, uint32_t afterMs = 30) {
    timeline_.After(afterMs, std::move(step));
  }
  void Press(const Area& a) {
    Then([a] { ClickAt({a.x + a.w / 2, a.y + a.h / 2}); });
    Then([] {
      ReleaseLeft();
      MoveCursor(kRest);
    });
  }
  // The texts of the error boxes shown so far.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }
  static uint32_t At(const Area& a) {
    return ColourAt(graphics::PlaneByNumber(0), a.x + 2, a.y + 2);
  }
  void NotePage(std::vector<uint32_t>* pages) {
    Then([pages] { pages->push_back(At({kRest.x, kRest.y, 1, 1})); });
  }
  // The list is written into the test environment's directory under the name the gallery reads.
  void WriteSceneList(const std::string& text) { WriteFile(env_->path() + "/SceneList.txt", text); }
  static void Seen(const std::string& name) {
    // The register is only created and never given a value; in these tests, creating it is what
    // unlocks a listed scene.
    ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
  }
  // Traces of the play the gallery leaves: a layer in use and lines in the history.
  static void LeaveTraces() {
    // This marks one live and one staged layer as in use and fills the history with three lines
    // and a file name, for each way out to clear.
    graphics::Graphics().layers.live[0].kind = 1;
    graphics::Graphics().layers.staged[1].kind = 1;
    script::State().game.history.count = 3;
    std::memcpy(script::State().game.history.entries[0].fileName, "sc_01.dat", 9);
  }
  static bool TracesCleared() {
    const graphics::LayerTables& t = graphics::Graphics().layers;
    const script::HistoryTable& h = script::State().game.history;
    // Every trace that LeaveTraces set must be back at zero or empty.
    return t.live[0].kind == 0 && t.staged[1].kind == 0 && h.count == 0 &&
           h.entries[0].fileName[0] == '\0';
  }
};

TEST(SceneListTest, GoodLinesCommentsAndBlankLines) {
  // Each good line has five fields: page, index, seen register, script file and label. The text
  // mixes CRLF endings, a blank line, leading spaces and tabs, lines starting with # or ;, a
  // trailing ; comment and a last line with no newline.
  const std::vector<screens::SceneEntry> entries = screens::ParseSceneList(
      "# page index register script label\r\n"
      "0 0 sc01 sc_01.dat START\r\n"
      "\r\n"
      "  5\t15  sc99  sc_99.dat  Top ; the last one\n"
      "; a comment line\n"
      "2 7 s s.dat L");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].page, 0);
  EXPECT_EQ(entries[0].seenRegister, "sc01");
  EXPECT_EQ(entries[0].scriptFile, "sc_01.dat");
  EXPECT_EQ(entries[0].label, "START");
  EXPECT_EQ(entries[1].page, 5);
  EXPECT_EQ(entries[1].index, 15);
  EXPECT_EQ(entries[1].label, "Top");
  EXPECT_EQ(entries[2].label, "L");
}

TEST_F(SceneGalleryTest, BadLinesAreReportedWithTheirNumbersAndSkipped) {
  const std::string longName(64, 'n');
  const std::vector<screens::SceneEntry> entries = screens::ParseSceneList(
      "0 0 sc01 sc_01.dat START\n"   // 1 good
      "0 1 sc01 sc_01.dat\n"         // 2 four fields
      "6 0 sc01 sc_01.dat START\n"   // 3 page past 5
      "-1 0 sc01 sc_01.dat START\n"  // 4 page below 0
      "0 16 sc01 sc_01.dat START\n"  // 5 index past 15
      "0 x1 sc01 sc_01.dat START\n"  // 6 not a number
      "0 2 " +
      longName +
      " a.dat L\n"                  // 7 a name of 64 bytes
      "0 0 sc02 sc_02.dat START\n"  // 8 the same entry again
      "0 3 " +
      longName.substr(1) + " a.dat L extra\n");  // 9 six fields
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].seenRegister, "sc01");
  const std::vector<std::string> reports = Errors();
  ASSERT_EQ(reports.size(), 8u);
  // Report i is for line i + 2, so each bad line gives exactly one report, naming the file and
  // carrying the line marker with its number.
  for (size_t i = 0; i < reports.size(); ++i) {
    const std::string line = "第" + std::to_string(i + 2) + "行";
    EXPECT_NE(reports[i].find("SceneList.txt"), std::string::npos) << reports[i];
    EXPECT_NE(reports[i].find(line), std::string::npos) << reports[i];
  }
}

TEST_F(SceneGalleryTest, ThePageComesFromAndGoesBackToSceneFlg) {
  struct Case {
    const char* name;
    int32_t sceneFlg;
    std::vector<Area> presses;
    bool rightClick;
    uint32_t shown;
    int32_t result, storedFlg;
  };
  // :SceneFlg holds the page plus one, and the picture shown has the same number: flag 3 opens
  // page 2 on picture 3, and flag 0 is page -1 on picture 0. Paging wraps between pages 0 and 5.
  // Close returns 1 and stores the flag; a right click returns 0 and keeps the old flag.
  const Case cases[] = {
      {"flag_0_shows_page_formatted_0", 0, {}, false, PageColour(0), 1, 0},
      {"flag_3_reopens_page_2", 3, {}, false, PageColour(3), 1, 3},
      {"next_from_minus_1", 0, {kNext}, false, PageColour(1), 1, 1},
      {"previous_from_0_to_5", 1, {kPrevious}, false, PageColour(6), 1, 6},
      {"next_from_5_to_0", 6, {kNext}, false, PageColour(1), 1, 1},
      {"tab_4", 1, {TabArea(3)}, false, PageColour(4), 1, 4},
      {"tab_past_the_last_page", 2, {kTabPastTheEnd}, false, PageColour(2), 1, 2},
      {"right_click_keeps_the_flag", 2, {kNext}, true, PageColour(3), 0, 2},
  };
  // Each case runs the gallery again in the same fixture, so LeaveTraces renews the traces every
  // time.
  for (const Case& c : cases) {
    ASSERT_TRUE(script::InsertRegister(":SceneFlg", c.sceneFlg));
    LeaveTraces();
    for (const Area& a : c.presses) Press(a);
    std::vector<uint32_t> shown;
    // The page is sampled after the presses and before the way out.
    NotePage(&shown);
    if (c.rightClick) {
      Then([] { PressRight(kRest); });
    } else {
      Press(kClose);
    }
    EXPECT_EQ(screens::SceneModeScreen(), c.result) << c.name;
    EXPECT_EQ(shown, std::vector<uint32_t>{c.shown}) << c.name;
    EXPECT_EQ(script::IntRead(":SceneFlg"), c.storedFlg) << c.name;
    EXPECT_TRUE(TracesCleared()) << c.name;
    EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0) << c.name;
  }
}

TEST_F(SceneGalleryTest, OnlyListedAndSeenScenesAreUnlocked) {
  // Page 0 lists indexes 1 and 2, and page 1 lists index 1; sc_b is listed but never seen.
  WriteSceneList("0 1 sc_a a.dat A\n0 2 sc_b b.dat B\n1 1 sc_c c.dat C\n");
  Seen("@sc_a");
  Seen("@sc_c");
  std::vector<uint32_t> seen;
  Then([&seen] {
    // Entry 0 is not listed and entry 2 is not seen, so both show the base colour; only entry 1
    // shows the unlocked look.
    for (int i : {0, 1, 2}) seen.push_back(At(EntryArea(i)));
  });
  Then([] { MoveCursor({EntryArea(2).x + 2, EntryArea(2).y + 2}); });  // locked: no highlight
  Then([&seen] { seen.push_back(At(EntryArea(2))); });
  Then([] { MoveCursor({EntryArea(1).x + 2, EntryArea(1).y + 2}); });
  Then([&seen] { seen.push_back(At(EntryArea(1))); });
  Press(TabArea(1));
  // On page 1, entry 1 is the seen sc_c, so it shows the unlocked look.
  Then([&seen] { seen.push_back(At(EntryArea(1))); });
  Then([] { PressRight(kRest); });
  // The flag is set before the gallery runs, though after the steps were queued; flag 1 opens page
  // 0.
  ASSERT_TRUE(script::InsertRegister(":SceneFlg", 1));
  EXPECT_EQ(screens::SceneModeScreen(), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{PageColour(1), kUnlockedLook, PageColour(1), PageColour(1),
                                         kHoverLook, kUnlockedLook}));
}

TEST_F(SceneGalleryTest, AnUnlockedSceneStartsAtItsLabelAsAReplay) {
  WriteSceneList("0 2 sc_seen scene1.dat START\n");
  Seen("@sc_seen");
  // The line before $START sets _r to 1; the label is where the scene must begin.
  env_->AddScript("scene1.dat", Lines({"_r=1", "$START", "_r=_r,7,+"}));
  ASSERT_TRUE(script::InsertRegister(":SceneFlg", 0));
  ASSERT_TRUE(script::CreateRegister("_r", script::kRegInt));
  // The flag is 0, page -1, so Next goes to page 0, where the entry sits at index 2.
  Press(kNext);  // from page -1 to 0
  Press(EntryArea(2));
  // Called from a subroutine: the scene has nothing to return to.
  script::Interp& it =
      Run({"_r=100", "42(\"Sub\",\"0\")", "_r=_r,1000,+", "%", "$Sub", "132(0)", "_r=_r,50,+"});
  // 107 is the 100 set before the call plus the 7 after $START. The _r=1 ahead of the label, the
  // +50 in Sub and the +1000 after the call never run.
  EXPECT_EQ(script::IntRead("_r"), 107);
  // The interpreter ends in scene1.dat with no call left open, and the flag stores page 0 as 1.
  EXPECT_EQ(std::string(it.rec->fileName), "scene1.dat");
  EXPECT_EQ(it.rec->callDepth, 0);
  EXPECT_EQ(script::IntRead(":SceneFlg"), 1);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SceneGalleryTest, ASceneWhoseScriptIsMissingLeavesTheGalleryOpen) {
  WriteSceneList("0 0 sc_seen missing.dat START\n");
  Seen("@sc_seen");
  ASSERT_TRUE(script::InsertRegister(":SceneFlg", 1));
  // The failed start shows one error box and leaves the grid running, so Close still returns 1.
  Press(EntryArea(0));
  Press(kClose);
  EXPECT_EQ(screens::SceneModeScreen(), 1);
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(SceneGalleryTest, TheQuitFlagCleansUpWithoutTouchingSceneFlg) {
  ASSERT_TRUE(script::InsertRegister(":SceneFlg", 4));
  LeaveTraces();
  // Quitting returns 0, leaves the flag at 4 and still clears the traces.
  Then([] { script::State().quit.store(true); });
  EXPECT_EQ(screens::SceneModeScreen(), 0);
  EXPECT_EQ(script::IntRead(":SceneFlg"), 4);
  EXPECT_TRUE(TracesCleared());
}

}  // namespace
}  // namespace nivar::testing
