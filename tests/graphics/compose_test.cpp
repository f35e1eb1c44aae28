/*
 * Tests frame composition and presentation on the small planes set up by GraphicsTest. Staged
 * layer tables are published into live ones. A background, layers, child layers, character layers,
 * an overlay and top-most planes are then drawn into plane 0, and PresentFrame hands plane 0 to a
 * frame sink. Expected pixels are computed independently with RefMul and the layout helpers. The
 * tests also cover publishing rules, restoring unchanged frames from the scene cache, fades, click
 * maps, game reset and composing while another thread loads pictures.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/compose.h"
#include "graphics/graphics_fixture.h"
#include "graphics/picture_load.h"
#include "graphics/plane_fixture.h"
#include "graphics/present_sink.h"

namespace nivar::graphics {
namespace {

using testing::GraphicsTest;
using testing::RefMul;

constexpr int kW = 16, kH = 12;

// Colors are stored bottom-up at 3 bytes a pixel, so with height 12, row y=0 is stored row 11.
uint8_t& Px(Plane& p, int x, int y, int c) {
  const int w = p.colorHeader.biWidth, h = p.colorHeader.biHeight;
  return p.colorBits[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
}
// The mask holds one byte per pixel, in the same bottom-up row order.
uint8_t& Mk(Plane& p, int x, int y) {
  const int w = p.colorHeader.biWidth, h = p.colorHeader.biHeight;
  return p.maskBits[size_t(h - 1 - y) * size_t(w) + size_t(x)];
}

// Wherever (x+y+seed) is a multiple of 4 the mask is 0; elsewhere it is a position-derived value
// that wraps at 256.
void Pattern(Plane& p, int seed, bool withMask) {
  for (int y = 0; y < p.colorHeader.biHeight; ++y)
    for (int x = 0; x < p.colorHeader.biWidth; ++x) {
      for (int c = 0; c < 3; ++c) Px(p, x, y, c) = uint8_t(x * 13 + y * 7 + c * 50 + seed);
      if (withMask) Mk(p, x, y) = uint8_t((x + y + seed) % 4 == 0 ? 0 : x * 17 + y * 3);
    }
}

// Builds an unscaled layer: the destination and source sizes are equal.
LayerSlot Slot(uint8_t kind, int plane, int dx, int dy, int w, int h, int sx, int sy,
               int alpha = 255) {
  LayerSlot s{};
  s.kind = kind;
  s.GraLayerPlaneNum = uint16_t(plane);
  s.DstLayerPointX = dx;
  s.DstLayerPointY = dy;
  s.DstWidth = s.SrcWidth = uint16_t(w);
  s.DstHeight = s.SrcHeight = uint16_t(h);
  s.SrcLayerPointX = sx;
  s.SrcLayerPointY = sy;
  s.Alpha = uint8_t(alpha);
  return s;
}

BackGround FullBackground(int plane, int fade = 255) {
  BackGround bg{};
  bg.BGPlaneNum = uint16_t(plane);
  bg.DstWidth = bg.SrcWidth = kW;
  bg.DstHeight = bg.SrcHeight = kH;
  bg.BGFade = uint16_t(fade);
  return bg;
}

class ComposeTest : public GraphicsTest {
 protected:
  LayerTables& T() { return Graphics().layers; }
  Plane& P(int n) { return PlaneByNumber(n); }
};

TEST_F(ComposeTest, SceneMatchesAnIndependentlyComputedFrame) {
  Pattern(P(1), 5, false);
  Pattern(P(2), 90, true);
  P(2).MaskFlg = kMaskUsed;
  T().stagedBackground = FullBackground(1);
  T().staged[0] = Slot(kLayerMasked, 2, 3, 2, 8, 6, 1, 1, 200);
  T().staged[1] = Slot(kLayerNoMask, 2, -2, 7, 6, 4, 0, 0);
  ASSERT_EQ(ComposeFrame(0, 1), 1);

  // Masked layer: it covers x 3..10 and y 2..7, read from source offset (1,1). Its alpha of 200 is
  // scaled by the mask: mask 128 gives 200*128/256 = 100. Mask 0 leaves the background.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        unsigned want = Px(P(1), x, y, c);
        if (x >= 3 && x < 11 && y >= 2 && y < 8) {
          const int sx = x - 3 + 1, sy = y - 2 + 1;
          const unsigned m = Mk(P(2), sx, sy);
          const unsigned k = m == 255 ? 200 : 200 * m / 256;
          if (m != 0) want = RefMul(want, 255 - k) + RefMul(Px(P(2), sx, sy, c), k);
        }
        // The layer placed at x -2 loses its first two source columns, so x 0..3 show source x+2.
        // A channel value of 0 keeps what is below; any other value overwrites the earlier masked
        // layer.
        if (x >= 0 && x < 4 && y >= 7 && y < 11) {
          const unsigned s = Px(P(2), x + 2, y - 7, c);
          if (s != 0) want = s;
        }
        ASSERT_EQ(Px(P(0), x, y, c), want) << x << "," << y << " ch " << c;
      }
}

TEST_F(ComposeTest, StagedChangesShowOnlyWhenPublished) {
  Pattern(P(1), 5, false);
  Pattern(P(2), 60, false);
  T().stagedBackground = FullBackground(1);
  ComposeFrame(0, 1);
  const uint8_t shown = Px(P(0), 4, 4, 0);
  T().stagedBackground = FullBackground(2);
  // With 0 as the second argument, the staged background neither shows nor reaches the live table.
  ComposeFrame(0, 0);
  EXPECT_EQ(Px(P(0), 4, 4, 0), shown);
  EXPECT_EQ(T().liveBackground.BGPlaneNum, 1);
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 4, 4, 0), Px(P(2), 4, 4, 0));

  T().staged[2] = Slot(kLayerNoMask, 1, 0, 0, 4, 4, 0, 0);
  T().staged[3] = Slot(kLayerNoMask, 1, 0, 0, 4, 4, 0, 0);
  // PublishSlot copies one slot. PublishStaged copies only the first maxLayer slots, so slot
  // maxLayer stays off.
  PublishSlot(2);
  EXPECT_EQ(std::memcmp(&T().live[2], &T().staged[2], sizeof(LayerSlot)), 0);
  EXPECT_EQ(T().live[3].kind, kLayerOff);

  const int maxLayer = Graphics().config.maxLayer;
  T().staged[maxLayer] = Slot(kLayerNoMask, 1, 0, 0, 4, 4, 0, 0);
  PublishStaged();
  EXPECT_EQ(T().live[3].kind, kLayerNoMask);
  EXPECT_EQ(T().live[maxLayer].kind, kLayerOff) << "only the first MaxLayer slots";
}

TEST_F(ComposeTest, SuspendedOrQuittingComposesNothing) {
  T().stagedBackground = FullBackground(1);
  // A suspended frame returns 0 and publishes nothing.
  Graphics().drawingSuspended = 1;
  EXPECT_EQ(ComposeFrame(0, 1), 0);
  EXPECT_EQ(T().liveBackground.BGPlaneNum, 0) << "the staged tables stay staged";
  Graphics().drawingSuspended = 0;
  // Each composition while a quit is requested returns 0 and increments quitCounter. The counter
  // is cleared afterwards because any nonzero count also stops PresentFrame.
  Graphics().hooks.quitRequested = [] { return true; };
  EXPECT_EQ(ComposeFrame(0, 1), 0);
  EXPECT_EQ(ComposeFrame(0, 1), 0);
  EXPECT_EQ(Graphics().quitCounter.load(), 2);
  Graphics().quitCounter = 0;
}

TEST_F(ComposeTest, MasklessPictureIsInvisibleThroughALayerAndShownThroughAnNaLayer) {
  // Plane 2's mask is all zero, so a masked layer shows none of it over the black background,
  // while a no-mask layer shows its colors.
  std::memset(P(2).maskBits, 0, P(2).maskCapacity);
  Pattern(P(2), 40, false);
  P(1).MaskFlg = kMaskOpaque;
  std::memset(P(1).colorBits, 0, P(1).colorCapacity);
  T().stagedBackground = FullBackground(1);
  T().staged[0] = Slot(kLayerMasked, 2, 0, 0, kW, kH, 0, 0);
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 5, 5, 0), 0);
  T().staged[0].kind = kLayerNoMask;
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 5, 5, 0), Px(P(2), 5, 5, 0));
}

TEST_F(ComposeTest, ChildrenBuildTheLayerPlane) {
  Pattern(P(1), 11, true);
  P(1).MaskFlg = kMaskUsed;
  Pattern(P(3), 70, true);
  P(3).MaskFlg = kMaskUsed;
  std::memset(P(2).colorBits, 9, P(2).colorCapacity);
  std::memset(P(2).maskBits, 200, P(2).maskCapacity);
  LayerSlot s = Slot(kLayerMasked, 2, 0, 0, kW, kH, 0, 0);
  // Children draw into the layer's plane 2. Child 0 copies a 6x4 block of plane 1 at the origin.
  // Child 1 copies plane 3's 3x2 block at (1,0) to (2,1). Child 2, with plane 0, must draw
  // nothing, since (10,10) keeps color 9.
  s.child[0] = ChildLayer{1, {}, 0, 0, 0, 0, 6, 4};
  s.child[1] = ChildLayer{3, {}, 2, 1, 1, 0, 3, 2};
  s.child[2] = ChildLayer{0, {}, 0, 0, 0, 0, 16, 12};
  T().staged[0] = s;
  ComposeFrame(0, 1);
  EXPECT_EQ(Mk(P(2), 10, 10), 0) << "the mask is cleared before the first child";
  EXPECT_EQ(Px(P(2), 10, 10, 0), 9);
  EXPECT_EQ(Px(P(2), 0, 3, 1), Px(P(1), 0, 3, 1));
  EXPECT_EQ(Mk(P(2), 0, 3), Mk(P(1), 0, 3));
  // The second child merges over the first.
  const unsigned old = Mk(P(1), 2, 1), m = Mk(P(3), 1, 0);
  ASSERT_NE(m, 0u);
  const unsigned d = Px(P(1), 2, 1, 2), src = Px(P(3), 1, 0, 2);
  // The new color replaces the old one when the new mask is 255 or nothing was below; otherwise it
  // blends by the new mask. Masks add and saturate, so 200 + 100 gives 255.
  const unsigned want = (m != 255 && old != 0) ? RefMul(d, 255 - m) + RefMul(src, m) : src;
  EXPECT_EQ(Px(P(2), 2, 1, 2), want);
  EXPECT_EQ(Mk(P(2), 2, 1), std::min(255u, old + m));
}

TEST_F(ComposeTest, UnchangedFrameRestoresOnlyTheRestoreRectangle) {
  Pattern(P(1), 3, false);
  T().stagedBackground = FullBackground(1);
  // With this rectangle, an unchanged frame restores x 7 from the cache, while x 8 keeps the 0xEE
  // fill.
  Graphics().restoreRect = Rect{0, 0, 8, kH};
  ComposeFrame(0, 1);
  std::memset(P(0).colorBits, 0xEE, size_t(kW) * kH * 3);
  ComposeFrame(0, 0);
  EXPECT_EQ(Px(P(0), 7, 5, 1), Px(P(1), 7, 5, 1));
  EXPECT_EQ(Px(P(0), 8, 5, 1), 0xEE);
  Graphics().restoreRect = Rect{-50, -50, 5000, 5000};
  T().stagedBackground.BGDstPointX = 0;
  ComposeFrame(0, 1);
  std::memset(P(0).colorBits, 0xEE, size_t(kW) * kH * 3);
  ComposeFrame(0, 0);
  EXPECT_EQ(Px(P(0), 15, 11, 1), Px(P(1), 15, 11, 1)) << "a rectangle past the window is cut";
}

TEST_F(ComposeTest, BackgroundFade) {
  std::memset(P(1).colorBits, 200, P(1).colorCapacity);
  std::memset(P(2).colorBits, 20, P(2).colorCapacity);
  T().stagedBackground = FullBackground(1);
  ComposeFrame(0, 1);
  T().stagedBackground = FullBackground(2, 0);
  ComposeFrame(0, 1);
  ComposeFrame(0, 0);
  // Fade 0 still composes, but the screen keeps the previous scene.
  EXPECT_EQ(Px(P(0), 3, 3, 0), 200) << "fade 0 never changes the shown scene";
  T().stagedBackground.BGFade = 128;
  ComposeFrame(0, 1);
  // Fade 128 weights the new background by 128 and the shown one by 255 - 128 = 127.
  EXPECT_EQ(Px(P(0), 3, 3, 0), RefMul(20, 128) + RefMul(200, 127));
  T().stagedBackground.BGFade = 255;
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 3, 3, 0), 20);
}

// A window wider than the screen: fade 0 brings the cached scene back on the screen only; beside
// it the new background shows and is what the cache keeps for the frames restored from it.
TEST_F(ComposeTest, FadeZeroOnAScreenNarrowerThanTheWindow) {
  PlaneConfig c = SmallConfig();
  c.screenWidth = 10;
  ReleasePlanes();
  ASSERT_TRUE(CreatePlanes(c));
  Pattern(P(1), 5, false);
  Pattern(P(2), 77, false);
  T().stagedBackground = FullBackground(1);
  ComposeFrame(0, 1);
  T().stagedBackground = FullBackground(2, 0);
  ComposeFrame(0, 1);
  // The expected source switches at x 10, the screen width set above.
  auto shows = [&](Plane& p, const char* what) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(Px(p, x, y, 1), Px(P(x < 10 ? 1 : 2), x, y, 1))
            << what << " at " << x << "," << y;
  };
  shows(P(0), "the faded frame");
  shows(Graphics().sceneCache, "the cached scene");
  std::memset(P(0).colorBits, 0xEE, size_t(kW) * kH * 3);
  ComposeFrame(0, 0);
  shows(P(0), "the restored frame");
}

TEST_F(ComposeTest, ClickMapMarksTheTopClickableLayer) {
  Pattern(P(1), 0, true);
  P(1).MaskFlg = kMaskUsed;
  // Column 0 gets mask 0 and every other pixel gets 255.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) Mk(P(1), x, y) = x == 0 ? 0 : 255;
  LayerSlot a = Slot(kLayerMasked, 1, 0, 0, 8, 8, 0, 0);
  a.ClickFlg = 1;
  LayerSlot b = Slot(kLayerMasked, 1, 4, 4, 8, 8, 0, 0);
  b.ClickFlg = 1;
  LayerSlot scaled = Slot(kLayerMasked, 1, 10, 0, 6, 4, 0, 0);
  scaled.ClickFlg = 1;
  // A source width of 3 against a destination width of 6 makes this layer scaled.
  scaled.SrcWidth = 3;
  T().staged[1] = a;
  T().staged[3] = b;
  T().staged[4] = scaled;
  ComposeFrame(0, 1);
  // The map holds the slot index plus one, so slot 1 gives 2; 0 means no clickable layer,
  // including at points outside the window.
  EXPECT_EQ(ClickMapAt(2, 2), 2);
  EXPECT_EQ(ClickMapAt(5, 5), 4) << "the later layer wins";
  EXPECT_EQ(ClickMapAt(0, 2), 0) << "mask 0 does not mark";
  EXPECT_EQ(ClickMapAt(12, 1), 0) << "scaled layers do not mark";
  EXPECT_EQ(ClickMapAt(-1, 2), 0);
  EXPECT_EQ(ClickMapAt(99, 2), 0);
  // Layers that are no longer clickable leave no marks in the next frames.
  T().staged[1].ClickFlg = 0;
  T().staged[3].ClickFlg = 0;
  ComposeFrame(0, 1);
  EXPECT_EQ(ClickMapAt(2, 2), 0);
  EXPECT_EQ(ClickMapAt(5, 5), 0);
}

TEST_F(ComposeTest, RestoreSizeFlagWaitsForAPublishingComposition) {
  Plane& p = P(1);
  // The reduced size survives a non-publishing frame. The next publishing frame restores the full
  // size and clears the flag.
  ASSERT_TRUE(SetPlaneSize(p, 4, 2));
  p.restoreSize = 1;
  ComposeFrame(0, 0);
  EXPECT_EQ(PlaneWidth(p), 4);
  ComposeFrame(0, 1);
  EXPECT_EQ(PlaneWidth(p), kW);
  EXPECT_EQ(PlaneHeight(p), kH);
  EXPECT_EQ(p.restoreSize, 0);
  // The last plane is smaller than the window: it returns to its own size.
  Plane& last = P(3);
  ASSERT_TRUE(SetPlaneSize(last, 2, 2));
  last.restoreSize = 1;
  ComposeFrame(0, 1);
  EXPECT_EQ(PlaneWidth(last), 4);
  EXPECT_EQ(PlaneHeight(last), 2);
}

TEST_F(ComposeTest, ActiveWaveForcesPublishing) {
  Pattern(P(1), 3, false);
  T().stagedBackground = FullBackground(1);
  // An active wave effect on layer 0 makes a frame called with 0 publish the staged background.
  T().layerEffects[0][0] = LayerEffect{1, kEffectWave, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0};
  ComposeFrame(0, 0);
  EXPECT_EQ(T().liveBackground.BGPlaneNum, 1);
}

TEST_F(ComposeTest, TopMostPlanesOnlyWithTheMessageWindow) {
  std::memset(P(1).colorBits, 10, P(1).colorCapacity);
  T().stagedBackground = FullBackground(1);
  Plane& top = Graphics().topMost[0];
  std::memset(top.colorBits, 250, top.colorCapacity);
  std::memset(top.maskBits, 255, top.maskCapacity);
  // Point (3,3) lies inside this rectangle and (5,3) outside it. The top-most plane appears only
  // while messageWindowShown returns true, even on an unchanged frame.
  Graphics().config.topMostRect[0] = {2, 2, 3, 3};
  Graphics().topMostValue[0] = 255;
  bool shown = false;
  Graphics().hooks.messageWindowShown = [&] { return shown; };
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 3, 3, 0), 10);
  shown = true;
  ComposeFrame(0, 0);
  EXPECT_EQ(Px(P(0), 3, 3, 0), 250);
  EXPECT_EQ(Px(P(0), 5, 3, 0), 10);
}

TEST_F(ComposeTest, FullScreenMovieCoversTheScene) {
  Plane& flip = P(4);
  std::memset(flip.flipBits[1], 77, flip.colorCapacity);
  std::memset(P(1).colorBits, 10, P(1).colorCapacity);
  T().stagedBackground = FullBackground(1);
  T().staged[0] = Slot(kLayerMovie, 4, 0, 0, kW, kH, 0, 0);
  // The hook names buffer 1 of plane 4. Composing draws that buffer over the scene and makes it
  // the plane's colorBits.
  Graphics().hooks.currentMovieBuffer = [](int plane) { return plane == 4 ? 1 : -1; };
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 7, 7, 2), 77);
  EXPECT_EQ(flip.colorBits, flip.flipBits[1]);
}

TEST_F(ComposeTest, GameResetClearsTheGameButNotTheSettings) {
  T().staged[2].kind = kLayerMasked;
  T().live[5].Alpha = 9;
  T().stagedBackground.BGFade = 3;
  T().layerEffects[1][1].active = 1;
  T().globalEffects[1][9].active = 1;
  SetPlaneName(2, "pic");
  std::memset(P(2).maskBits, 5, P(2).maskCapacity);
  Graphics().screenOffset[0] = 4;
  Graphics().restoreRect = Rect{1, 1, 2, 2};
  // The reset clears slots, the background, both effect tables, plane names and masks. It resets
  // screenOffset[0] to 0 and screenOffset[2] to kW, and widens the restore rectangle to the whole
  // window.
  ResetGraphicsForNewGame();
  EXPECT_EQ(T().staged[2].kind, kLayerOff);
  EXPECT_EQ(T().live[5].Alpha, 0);
  EXPECT_EQ(T().stagedBackground.BGFade, 0);
  EXPECT_EQ(T().layerEffects[1][1].active, 0);
  EXPECT_EQ(T().globalEffects[1][9].active, 0);
  EXPECT_EQ(PlaneName(2), "");
  EXPECT_EQ(P(2).maskBits[P(2).maskCapacity - 1], 0);
  EXPECT_EQ(Graphics().screenOffset[0], 0);
  EXPECT_EQ(Graphics().screenOffset[2], kW);
  EXPECT_EQ(Graphics().restoreRect.right, kW);
  EXPECT_EQ(Graphics().restoreRect.bottom, kH);
}

TEST_F(ComposeTest, CharacterLayersAndOverlay) {
  std::memset(P(1).colorBits, 10, P(1).colorCapacity);
  Pattern(P(3), 40, true);
  P(3).MaskFlg = kMaskUsed;
  std::memset(P(3).maskBits, 255, P(3).maskCapacity);
  T().stagedBackground = FullBackground(1);
  // The first copies plane 3 into plane 2 before the scene; the second is drawn on the screen
  // over the restored scene; the third is off.
  CharLayer toPlane{};
  toPlane.on = 1;
  toPlane.dstPlane = 2;
  toPlane.srcPlane = 3;
  toPlane.DstX = 1;
  toPlane.DstWidth = 2;
  toPlane.DstHeight = 2;
  CharLayer toScreen = toPlane;
  toScreen.dstPlane = 0;
  toScreen.DstX = 5;
  toScreen.DstY = 6;
  toScreen.Alpha = 255;
  CharLayer off = toScreen;
  off.on = 0;
  off.DstX = 9;
  T().charLayers[0] = toPlane;
  T().charLayers[1] = toScreen;
  T().charLayers[2] = off;
  OverlayPicture& ov = T().overlay;
  ov.on = 1;
  ov.plane = 3;
  ov.dstX = 12;
  ov.width = ov.height = 2;
  ov.Alpha = 255;
  ComposeFrame(0, 1);
  // Plane 3's (0,0) lands at (1,0) of plane 2 and at (5,6) on screen. The off layer leaves the
  // background value 10 at x 9, and the overlay shows plane 3's (1,1) at (13,1).
  EXPECT_EQ(Px(P(2), 1, 0, 0), Px(P(3), 0, 0, 0));
  EXPECT_EQ(Px(P(0), 5, 6, 2), Px(P(3), 0, 0, 2));
  EXPECT_EQ(Px(P(0), 6, 7, 1), Px(P(3), 1, 1, 1));
  EXPECT_EQ(Px(P(0), 9, 6, 0), 10);
  EXPECT_EQ(Px(P(0), 13, 1, 0), Px(P(3), 1, 1, 0));
  // The screen layers stay out of the SceneCache: an unchanged frame restores the scene and
  // draws them again where they now are.
  T().charLayers[1].DstX = 8;
  ComposeFrame(0, 0);
  EXPECT_EQ(Px(P(0), 5, 6, 2), 10);
  EXPECT_EQ(Px(P(0), 8, 6, 2), Px(P(3), 0, 0, 2));
}

// Frames composed on one thread while another loads pictures and publishes layers: the locks
// keep every frame whole, and the last frame shows the last state.
TEST_F(ComposeTest, ComposingWhileLoadingOnAnotherThread) {
  graphics::Image img;
  img.width = kW;
  img.height = kH;
  img.bgra.assign(size_t(kW) * kH * 4, 200);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(WriteBmpFile(img, 24, &file, &error));
  // LoadPicture("solid") below must find this entry.
  pack_["solid.bmp"] = file;
  T().stagedBackground = FullBackground(1);
  std::atomic<bool> done{false};
  std::thread composer([&] {
    while (!done.load()) {
      ComposeFrame(0, 1);
      PresentFrame(0, 0, kW, kH, 0);
    }
  });
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(LoadPicture("solid", P(1 + i % 2)));
    T().staged[0] = Slot(kLayerNoMask, 1 + i % 2, i % 5, 0, 4, 4, 0, 0);
    PublishSlot(0);
  }
  done = true;
  composer.join();
  // This frame, composed after the join, must show the loaded 200 at the origin, and the last
  // published slot must be at x 49 % 5 = 4.
  ComposeFrame(0, 1);
  EXPECT_EQ(Px(P(0), 0, 0, 0), 200);
  EXPECT_EQ(T().live[0].DstLayerPointX, 49 % 5);
}

class PresentTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // Keeps the size of the last frame and a copy of its stride * height bytes.
    SetFrameSink([this](const uint8_t* bgr, int w, int h, int stride) {
      ++frames_;
      width_ = w;
      height_ = h;
      image_.assign(bgr, bgr + size_t(stride) * size_t(h));
    });
    Plane& back = PlaneByNumber(0);
    // Each back-plane pixel holds 1 + x + 16y in every channel, at most 192. A shown value
    // therefore names its source pixel, and 0 means nothing was drawn there.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) Px(back, x, y, c) = uint8_t(1 + x + 16 * y);
  }
  // Reads the first channel from the sink's bottom-up rows, assuming the stride equals width * 3.
  uint8_t Shown(int x, int y) const {
    return image_[(size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 3];
  }
  int frames_ = 0, width_ = 0, height_ = 0;
  std::vector<uint8_t> image_;
};

TEST_F(PresentTest, WindowModePlacesTheRectangleAtTheScreenOffset) {
  Graphics().screenOffset[0] = 1;
  Graphics().screenOffset[1] = 2;
  // With offset (1,2), the 4x2 rectangle at (2,3) lands at x 3..6, y 5..6. For example, screen
  // (3,5) shows back pixel (2,3), value 1 + 2 + 48 = 51.
  PresentFrame(2, 3, 4, 2, 0);
  ASSERT_EQ(frames_, 1);
  ASSERT_EQ(width_, kW);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 3 && x < 7 && y >= 5 && y < 7;
      ASSERT_EQ(Shown(x, y), inside ? 1 + (x - 1) + 16 * (y - 2) : 0) << x << "," << y;
    }
  // Partial presents accumulate in the window image.
  PresentFrame(0, 0, 1, 1, 0);
  EXPECT_EQ(Shown(1, 2), 1);
  EXPECT_EQ(Shown(3, 5), 1 + 2 + 16 * 3);
}

TEST_F(PresentTest, ScaledModeDoublesAndFullScreenDrawsBars) {
  DisplayGeometry d;
  // This geometry doubles each pixel, so screen (x,y) shows back pixel (x/2, y/2).
  d.mode = 4;
  d.displayWidth = d.fullWidth = 2 * kW;
  d.displayHeight = d.fullHeight = 2 * kH;
  SetDisplayGeometry(d);
  PresentFrame(0, 0, kW, kH, 0);
  ASSERT_EQ(width_, 2 * kW);
  for (int y = 0; y < 2 * kH; ++y)
    for (int x = 0; x < 2 * kW; ++x)
      ASSERT_EQ(Shown(x, y), 1 + x / 2 + 16 * (y / 2)) << x << "," << y;

  // A full height of 16 at offset 2 leaves rows 0..1 and 14..15 as bars from the zeroed letterbox,
  // with the frame in rows 2..13.
  d.mode = 1;
  d.displayWidth = d.fullWidth = kW;
  d.displayHeight = kH;
  d.fullHeight = kH + 4;
  d.offsetY = 2;
  SetDisplayGeometry(d);
  std::memset(Graphics().letterbox.colorBits, 0, Graphics().letterbox.colorCapacity);
  PresentFrame(0, 0, kW, kH, 0);
  EXPECT_EQ(Shown(5, 0), 0);
  EXPECT_EQ(Shown(5, 2), 1 + 5);
  EXPECT_EQ(Shown(5, kH + 1), 1 + 5 + 16 * (kH - 1));
  EXPECT_EQ(Shown(5, kH + 3), 0);
}

TEST_F(PresentTest, NothingWhileQuittingAndRectanglesPastThePlaneAreCut) {
  // A nonzero quitCounter suppresses presenting. A rectangle that reaches past the plane on every
  // side is clipped, so the far corner still arrives.
  Graphics().quitCounter = 1;
  PresentFrame(0, 0, kW, kH, 0);
  EXPECT_EQ(frames_, 0);
  Graphics().quitCounter = 0;
  PresentFrame(-4, -4, 100, 100, 0);
  EXPECT_EQ(frames_, 1);
  EXPECT_EQ(Shown(kW - 1, kH - 1), 1 + (kW - 1) + 16 * (kH - 1));
}

}  // namespace
}  // namespace nivar::graphics
