/*
 * Runs numbered picture instructions as script statements through a ScriptEnv against a small
 * plane set. The tests check the effects on the staged and live layer tables, the background,
 * layer effects, planes, user planes, frame presentation and the star effect. SetUp creates planes
 * from SmallConfig, creates the registers that the plane-info instruction writes into, and
 * installs a manual clock at 5000. Every rejected statement must leave exactly one report and
 * change none of the checked state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/locks.h"
#include "graphics/bmp_format.h"
#include "graphics/graphics_fixture.h"
#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"
#include "graphics/star_effect.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/registers.h"
#include "script/script_system.h"
#include "script_env.h"
#include "script_text.h"
#include "support/temp_dir.h"

namespace nivar::script {
namespace {

using graphics::Graphics;
using nivar::testing::Lines;
using nivar::testing::ScriptEnv;

class PictureInstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graphics::CreatePlanes(graphics::testing::GraphicsTest::SmallConfig()));
    for (const char* name : {"_ok", "_w", "_h"}) ASSERT_TRUE(CreateRegister(name, kRegInt));
    ASSERT_TRUE(CreateRegister("_name", kRegChar));
    // A fixed clock makes the timestamps recorded by effects predictable; lastStep reads 5000
    // below.
    platform::SetClock(&clock_);
  }
  void TearDown() override {
    // The star effect is switched off first, so its thread is stopped before the clock and the
    // planes are released.
    graphics::SwitchStarEffect(0, {});
    platform::SetClock(nullptr);
    graphics::ReleasePlanes();
    Graphics().hooks = graphics::GraphicsHooks{};
  }
  void Run(const std::string& statement) { env.RunScript(Lines({statement})); }
  // Writes a uniform 24-bit BMP of w x h into the env's CG folder as name.bmp, where instruction 0
  // finds it by name.
  void PutPicture(const std::string& name, int w, int h) {
    graphics::Image img;
    img.width = w;
    img.height = h;
    img.bgra.assign(size_t(w) * size_t(h) * 4, 90);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(graphics::WriteBmpFile(img, 24, &file, &error));
    nivar::testing::WriteFile(env.path() + "/CG/" + name + ".bmp",
                              std::string(file.begin(), file.end()));
  }
  graphics::LayerTables& T() { return Graphics().layers; }

  ScriptEnv env;
  platform::ManualClock clock_{5000};
};

TEST_F(PictureInstructionTest, LayerSetWritesEveryFieldAndPublishesOnRequest) {
  // Layer 1 gets kind 1, plane 2 and the following fields in order. The trailing 0 only stages, so
  // the live slot stays empty.
  Run("19(1,1,2,10,20,30,40,5,6,31,41,128,7,3,4,0)");
  const graphics::LayerSlot& s = T().staged[1];
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.GraLayerPlaneNum, 2);
  EXPECT_EQ(s.DstLayerPointX, 10);
  EXPECT_EQ(s.DstLayerPointY, 20);
  EXPECT_EQ(s.DstWidth, 30);
  EXPECT_EQ(s.DstHeight, 40);
  EXPECT_EQ(s.SrcLayerPointX, 5);
  EXPECT_EQ(s.SrcLayerPointY, 6);
  EXPECT_EQ(s.SrcWidth, 31);
  EXPECT_EQ(s.SrcHeight, 41);
  EXPECT_EQ(s.Alpha, 128);
  EXPECT_EQ(s.Radian, 7);
  EXPECT_EQ(s.CenterPointX, 3);
  EXPECT_EQ(s.CenterPointY, 4);
  EXPECT_EQ(s.movie, 0);
  EXPECT_EQ(s.ClickFlg, 0);
  EXPECT_EQ(T().live[1].kind, 0) << "not published";

  // A trailing 1 publishes the slot, and 9 and 1 land in movie and ClickFlg. The live slot then
  // equals the staged slot byte for byte.
  Run("19(1,1,2,10,20,30,40,5,6,31,41,128,7,3,4,1,9,1)");
  EXPECT_EQ(T().staged[1].movie, 9);
  EXPECT_EQ(T().staged[1].ClickFlg, 1);
  EXPECT_EQ(std::memcmp(&T().live[1], &T().staged[1], sizeof(graphics::LayerSlot)), 0);

  // The 17-argument form (LayerSet2 in the reports) leaves layer 2 live with kind 2 and ClickFlg
  // 1.
  Run("29(2,2,1,0,0,8,8,0,0,8,8,255,0,0,0,1,1)");
  EXPECT_EQ(T().live[2].kind, 2);
  EXPECT_EQ(T().live[2].ClickFlg, 1);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(PictureInstructionTest, BackslashDefaultsAndNarrowFields) {
  T().staged[0].DstWidth = 200;
  T().staged[0].DstHeight = 7;
  // Backslash arguments take defaults. X becomes 16/2 - 200/2 = -92 and Y 12/2 - 7/2 = 3, using
  // the sizes the slot held before. DstHeight and the source size come from plane 2 (16 x 12).
  // Alpha keeps the low byte (300 -> 44), and Radian keeps 16 bits (-90 -> 65446).
  Run("19(0,1,2,\\,\\,400,\\,0,0,\\,\\,300,-90,0,0,0)");
  const graphics::LayerSlot& s = T().staged[0];
  EXPECT_EQ(s.DstLayerPointX, 16 / 2 - 200 / 2) << "centres the width the slot held before";
  EXPECT_EQ(s.DstLayerPointY, 12 / 2 - 7 / 2);
  EXPECT_EQ(s.DstWidth, 400);
  EXPECT_EQ(s.DstHeight, 12) << "the plane's height";
  EXPECT_EQ(s.SrcWidth, 16);
  EXPECT_EQ(s.SrcHeight, 12);
  EXPECT_EQ(s.Alpha, 300 & 0xFF);
  EXPECT_EQ(s.Radian, 65446);
  // Widths are kept to 16 bits: 70000 becomes 4464.
  Run("19(0,1,2,0,0,70000,1,0,0,1,1,255,0,0,0,0)");
  EXPECT_EQ(T().staged[0].DstWidth, 70000 & 0xFFFF);
}

TEST_F(PictureInstructionTest, ChildrenBackgroundSwapClearAndEffects) {
  // ChildSet for layer 1, child 2, plane 3. The default X of 8 matches 16/2 minus half the child's
  // earlier width of 0.
  Run("17(1,2,3,\\,1,\\,\\,4,5,0)");
  const graphics::ChildLayer& ch = T().staged[1].child[2];
  EXPECT_EQ(ch.PlaneNum, 3);
  EXPECT_EQ(ch.DstPointX, 8);
  EXPECT_EQ(ch.DstPointY, 1);
  EXPECT_EQ(ch.DstWidth, 4) << "the child's plane is the 4 x 2 last plane";
  EXPECT_EQ(ch.DstHeight, 2);
  EXPECT_EQ(ch.SrcPointX, 4);
  EXPECT_EQ(ch.SrcPointY, 5);
  // ChildOff empties the child by zeroing its plane number.
  Run("16(1,2)");
  EXPECT_EQ(T().staged[1].child[2].PlaneNum, 0);

  // The trailing 0 stages the background only; the same statement with 1 also publishes it to
  // liveBackground.
  Run("20(1,1,2,3,4,5,6,7,8,9,10,11,12,0)");
  EXPECT_EQ(T().stagedBackground.BGFade, 12);
  EXPECT_EQ(T().stagedBackground.SrcHeight, 8);
  EXPECT_EQ(T().liveBackground.BGPlaneNum, 0);
  Run("20(1,1,2,3,4,5,6,7,8,9,10,11,12,1)");
  EXPECT_EQ(T().liveBackground.CenterPointY, 11);

  // Four distinct alphas show that 14(0,3) swaps the staged slots and the live slots separately,
  // never across tables.
  T().staged[0].Alpha = 1;
  T().live[0].Alpha = 2;
  T().staged[3].Alpha = 3;
  T().live[3].Alpha = 4;
  Run("14(0,3)");
  EXPECT_EQ(T().staged[0].Alpha, 3);
  EXPECT_EQ(T().live[0].Alpha, 4);
  EXPECT_EQ(T().staged[3].Alpha, 1);
  EXPECT_EQ(T().live[3].Alpha, 2);
  // LayerClear zeroes the staged slot only; the live alpha stays 2.
  Run("18(3)");
  EXPECT_EQ(T().staged[3].Alpha, 0);
  EXPECT_EQ(T().live[3].Alpha, 2);

  // The layer argument -2 selects globalEffects[0] and -1 selects globalEffects[1]; 0..5 index
  // layerEffects. The effect starts at phase 0 with lastStep taken from the manual clock.
  Run("13(-2,4,1,3,25,7,100,9,2)");
  const graphics::LayerEffect& e = T().globalEffects[0][4];
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(e.type, 3);
  EXPECT_EQ(e.frequency, 25);
  EXPECT_EQ(e.amplitude, 7);
  EXPECT_EQ(e.interval, 100);
  EXPECT_EQ(e.level, 2);
  EXPECT_EQ(e.phase, 0);
  EXPECT_EQ(e.lastStep, 5000u);
  Run("13(-1,0,1,0,1,1,2,2,0)");
  EXPECT_EQ(T().globalEffects[1][0].active, 1);
  Run("13(5,9,1,1,0,0,4,4,3)");
  EXPECT_EQ(T().layerEffects[5][9].level, 3);
  // Index 99 is accepted while 100 is rejected below.
  Run("115(99,1)");
  EXPECT_EQ(T().hideWithWindow[99], 1);
  EXPECT_TRUE(env.Reports().empty());
}

struct BadCase {
  const char* statement;
  const char* report;
};

// Each statement breaks one bound, such as a layer above 5, a plane above 4, effect 10 or a count
// outside its range. Each must leave only its own report.
TEST_F(PictureInstructionTest, OutOfRangeNumbersReportAndChangeNothing) {
  const BadCase cases[] = {
      {"19(6,1,1,0,0,1,1,0,0,1,1,255,0,0,0,1)", "LayerSet指令 : 图层编号不合法 : 6"},
      {"19(-1,1,1,0,0,1,1,0,0,1,1,255,0,0,0,1)", "LayerSet指令 : 图层编号不合法 : -1"},
      {"19(0,1,99,0,0,1,1,0,0,1,1,255,0,0,0,1)", "LayerSet指令 : 平面编号不合法 : 99"},
      {"29(6,1,1,0,0,1,1,0,0,1,1,255,0,0,0,1,1)", "LayerSet2指令 : 图层编号不合法 : 6"},
      {"15(100,1,1)", "LayerKindSet指令 : 图层编号不合法 : 100"},
      {"14(0,6)", "LayerSwap指令 : 图层编号不合法 : 6"},
      {"18(6)", "LayerClear指令 : 图层编号不合法 : 6"},
      {"16(0,3)", "ChildOff指令 : 子图层编号不合法 : 3"},
      {"17(0,3,1,0,0,1,1,0,0,0)", "ChildSet指令 : 子图层编号不合法 : 3"},
      {"17(0,0,300,0,0,1,1,0,0,0)", "ChildSet指令 : 平面编号不合法 : 300"},
      {"20(5,0,0,1,1,0,0,1,1,0,0,0,255,1)", "BackgroundSet指令 : 平面编号不合法 : 5"},
      {"13(0,10,1,0,0,0,1,1,0)", "LayerEffectSet指令 : 效果编号不合法 : 10"},
      {"13(-3,0,1,0,0,0,1,1,0)", "LayerEffectSet指令 : 图层编号不合法 : -3"},
      {"13(6,0,1,0,0,0,1,1,0)", "LayerEffectSet指令 : 图层编号不合法 : 6"},
      {"13(0,0,1,1,0,0,4,4,65)", "LayerEffectSet指令 : 模糊次数请设为0～64 : 65"},
      {"115(100,1)", "LayerHideWithWindowSet指令 : 图层编号不合法 : 100"},
      {"0(\"pic\",99)", "PictureLoad指令 : 平面编号不合法 : 99"},
      {"1(-1,1)", "PlaneMaskFlgSet指令 : 平面编号不合法 : -1"},
      {"2(1,0,0,4,4,5,0,0,0)", "PlaneCopy指令 : 平面编号不合法 : 5"},
      {"9(7,0,0,4,4,1,0,0,255)", "PlaneBlend指令 : 平面编号不合法 : 7"},
      {"8(1,0,0,4,4,2,9,1,0,0)", "PlaneMaskedCopy指令 : 平面编号不合法 : 9"},
      {"25(1,2,0,0,8,1,0,0)", "PlaneFilter指令 : 系数请设为1～256 : 0"},
      {"25(1,2,0,0,8,1,0,257)", "PlaneFilter指令 : 系数请设为1～256 : 257"},
      {"21(10,4,4)", "UserPlaneCreate指令 : 用户平面编号不合法 : 10"},
      {"21(0,0,4)", "UserPlaneCreate指令 : 平面大小不合法 : 0 x 4"},
      {"21(0,4,100000)", "UserPlaneCreate指令 : 平面大小不合法 : 4 x 100000"},
      {"22(-1)", "UserPlaneFree指令 : 用户平面编号不合法 : -1"},
      {"6(44,_ok,\"_name\",_w,_h)", "PlaneInfoGet指令 : 平面编号不合法 : 44"},
      {"12(5,1)", "Compose指令 : 平面编号不合法 : 5"},
      {"23(0,1,2,3,9,100,0)", "ScreenEffect指令 : 平面编号不合法 : 9"},
      {"37(1,5000,10,5,0)", "StarEffect指令 : 星星数请设为0～1000 : 5000"},
      {"37(1,10,10,0,0)", "StarEffect指令 : 寿命范围请设为1以上 : 0"},
      {"4(1,\"rule\",-5,0)", "Transition指令 : 时间不合法 : -5"},
  };
  int hookCalls = 0;
  // A transition or screen effect that ran would present frames.
  Graphics().hooks.submitFrame = [&](const uint8_t*, int, int, int) { ++hookCalls; };
  for (const BadCase& c : cases) {
    // Reports are cleared per case, so each case's single report is checked alone.
    env.ClearReports();
    // A raw copy of the whole LayerTables, compared bytewise after the statement, shows that
    // nothing in it changed.
    std::vector<uint8_t> before(sizeof(graphics::LayerTables));
    std::memcpy(before.data(), &T(), before.size());
    const int32_t periodic = Graphics().periodicTarget;
    Run(c.statement);
    EXPECT_EQ(env.Reports(), std::vector<std::string>{c.report}) << c.statement;
    EXPECT_EQ(std::memcmp(before.data(), &T(), before.size()), 0) << c.statement;
    EXPECT_EQ(Graphics().periodicTarget, periodic) << c.statement;
    // The rejected user-plane statements must not leave any user plane in use.
    for (const auto& u : Graphics().userPlanes) EXPECT_FALSE(u.inUse) << c.statement;
  }
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(Graphics().stars.on, 0);
  // A rejected StarEffect must neither switch the effect on nor start its thread.
  EXPECT_FALSE(Graphics().stars.running) << "no star thread started";
}

TEST_F(PictureInstructionTest, PictureLoadNamesAndPlaneInfo) {
  PutPicture("face", 6, 4);
  // Loading records the picture's name and its 6 x 4 size, which instruction 6 writes into the
  // registers.
  Run("0(\"face\",2)");
  Run("6(2,_ok,\"_name\",_w,_h)");
  EXPECT_EQ(IntRead("_ok"), 1);
  std::string name;
  CharRead("_name", &name);
  EXPECT_EQ(name, "face");
  EXPECT_EQ(IntRead("_w"), 6);
  EXPECT_EQ(IntRead("_h"), 4);

  Run("0(\"missing\",2)");
  EXPECT_EQ(env.Reports(), std::vector<std::string>{"ＣＧ文件读取失败 missing"});
  EXPECT_EQ(graphics::PlaneName(2), "face") << "a failed load keeps the old name";

  // Plane 2's whole mask is filled with 7, so any clearing shows.
  std::memset(graphics::PlaneByNumber(2).maskBits, 7, graphics::PlaneByNumber(2).maskCapacity);
  // While drawing is suspended (shutdown) the planes are left alone.
  Graphics().drawingSuspended.store(1);
  Run("0(\"0\",2)");
  Graphics().drawingSuspended.store(0);
  EXPECT_EQ(graphics::PlaneByNumber(2).maskBits[0], 7);
  // The name "0" clears only the window-sized part of the mask, 16 * 12 = 192 bytes, so byte 192
  // keeps 7. It sets restoreSize to 1, after which instruction 6 reports _ok 0.
  Run("0(\"0\",2)");
  EXPECT_EQ(graphics::PlaneByNumber(2).restoreSize, 1);
  EXPECT_EQ(graphics::PlaneByNumber(2).maskBits[0], 0);
  EXPECT_EQ(graphics::PlaneByNumber(2).maskBits[16 * 12 - 1], 0);
  EXPECT_EQ(graphics::PlaneByNumber(2).maskBits[16 * 12], 7) << "window size, no more";
  Run("6(2,_ok,\"_name\",_w,_h)");
  EXPECT_EQ(IntRead("_ok"), 0);

  // The last plane is smaller than the window: clearing stays inside its buffer.
  Run("0(\"0\",3)");
  // The back plane keeps its kMaskBackBuffer flag after the same load.
  Run("0(\"0\",0)");
  EXPECT_EQ(graphics::PlaneByNumber(0).MaskFlg, graphics::kMaskBackBuffer);
}

TEST_F(PictureInstructionTest, ComposeAndPresentFollowTheFrameTickHolds) {
  int frames = 0;
  graphics::SetFrameSink([&](const uint8_t*, int, int, int) { ++frames; });
  graphics::Plane& back = graphics::PlaneByNumber(0);
  std::memset(graphics::PlaneByNumber(1).colorBits, 50, graphics::PlaneByNumber(1).colorCapacity);
  Run("20(1,0,0,16,12,0,0,16,12,0,0,0,255,0)");
  // Compose sets periodicTarget to 2. Without autoIntLayer nothing is composed or presented, and
  // 3() shows no frame.
  Run("12(2,0)");
  EXPECT_EQ(Graphics().periodicTarget, 2);
  EXPECT_EQ(T().liveBackground.BGPlaneNum, 0) << "no hold: nothing composed";
  Run("3()");
  EXPECT_EQ(frames, 0);

  State().game.switches.autoIntLayer = 1;
  // With the hold on, the background plane 1 (colour 50) is composed into the back plane and 3()
  // presents one frame. superSkipFlg then stops presentation.
  Run("12(0,1)");
  EXPECT_EQ(back.colorBits[0], 50);
  Run("3()");
  EXPECT_EQ(frames, 1);
  State().game.switches.superSkipFlg = 1;
  Run("3()");
  EXPECT_EQ(frames, 1);
  State().game.switches.superSkipFlg = 0;
  State().game.switches.autoIntLayer = 0;

  // Instruction 7 stores four screen offsets and 11 stores the restore rectangle.
  Run("7(1,2,3,4)");
  EXPECT_EQ(Graphics().screenOffset[3], 4);
  Run("11(1,2,30,40)");
  EXPECT_EQ(Graphics().restoreRect.bottom, 40);
}

TEST_F(PictureInstructionTest, UserPlanesAndMaskFilter) {
  Run("21(3,8,8)");
  ASSERT_TRUE(Graphics().userPlanes[3].inUse);
  EXPECT_EQ(Graphics().userPlanes[3].width, 8);
  // Creating user plane 3 again with another size replaces it at 9 x 9. Freeing it twice leaves it
  // unused and adds no report.
  Run("21(3,9,9)");
  EXPECT_EQ(Graphics().userPlanes[3].plane.Width, 9);
  Run("22(3)");
  Run("22(3)");
  EXPECT_FALSE(Graphics().userPlanes[3].inUse);

  graphics::Plane& src = graphics::PlaneByNumber(1);
  graphics::Plane& dst = graphics::PlaneByNumber(2);
  std::memset(src.maskBits, 100, src.maskCapacity);
  std::memset(dst.maskBits, 1, dst.maskCapacity);
  // With source alpha 100, destination alpha 1 and the arguments 20 and 200, the destination's
  // first alpha byte becomes 120.
  Run("25(2,1,0,0,16,12,20,200)");
  EXPECT_EQ(dst.maskBits[0], 120);
  // Mask flag 5 leaves plane 2 at kMaskUsed, and plane 0 stays a back buffer whatever flag is
  // asked for.
  Run("1(2,5)");
  EXPECT_EQ(dst.MaskFlg, graphics::kMaskUsed);
  Run("1(0,1)");
  EXPECT_EQ(graphics::PlaneByNumber(0).MaskFlg, graphics::kMaskBackBuffer);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(PictureInstructionTest, StarEffectSwitchesOnSurvivesTheResetAndSwitchesOff) {
  graphics::StarEffectState& stars = Graphics().stars;
  // The parameters are read under the star lock, since the star thread uses the same table.
  const auto params = [&] {
    platform::LockGuard lock(Locks().star);
    const graphics::StarParams& p = stars.table.params;
    return std::vector<int>{p.count, p.lifeBase, p.lifeRange, p.colourMode};
  };
  Run("37(1,1000,30,1,2)");
  EXPECT_EQ(stars.on, 1);
  EXPECT_EQ(params(), (std::vector<int>{1000, 30, 1, 2}));
  ASSERT_TRUE(stars.thread.Running());
  // The event pointer is kept, so the test can later show that switching on again reuses the same
  // thread.
  const std::shared_ptr<platform::Event> thread = stars.running;

  // The reset hides the stars; the thread goes on, and switching on again keeps it.
  ResetGame();
  // ResetGame only hides the stars; the thread keeps running and the new parameters go to it.
  EXPECT_EQ(stars.on, 0);
  EXPECT_TRUE(stars.thread.Running());
  Run("37(1,5,7,3,0)");
  EXPECT_EQ(stars.on, 1);
  EXPECT_EQ(stars.running, thread);
  EXPECT_EQ(params(), (std::vector<int>{5, 7, 3, 0}));

  // Switching off ignores the other arguments, so an out-of-range count is not reported.
  Run("37(0,99999,0,0,0)");
  EXPECT_EQ(stars.on, 0) << "stopping needs no valid parameters";
  EXPECT_FALSE(stars.thread.Running());
  EXPECT_TRUE(env.Reports().empty());

  // The script system's start leaves it off with every parameter 0.
  Run("37(1,5,7,3,0)");
  // The game-start hook leaves the stars off and zeroes all four parameters.
  RunHooks(Hook::kGameStart);
  EXPECT_EQ(stars.on, 0);
  EXPECT_EQ(params(), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace nivar::script
