/*
 * Composes a frame into one target plane while holding the frame semaphore and the image-load
 * lock. A publishing call, or any active layer wave, copies the staged layer tables to the live
 * ones and rebuilds each layer plane from its children and effects. Byte comparisons with
 * snapshots then decide whether the background and layers are redrawn. After that, the restore
 * rectangle is reset from the scene cache, and character layers, movies, the overlay, the second
 * global effect list, hooks, stars and topmost pictures follow in that order.
 */
#include "graphics/compose.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/locks.h"
#include "graphics/clip.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/star_effect.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

// Scans all kEffectsPerList records of one list; an inactive wave record does not count.
bool HasActiveWave(const LayerEffect* list) {
  for (int k = 0; k < kEffectsPerList; ++k)
    if (list[k].active && list[k].type == kEffectWave) return true;
  return false;
}

bool SlotsDiffer(const void* a, const void* b, size_t bytes) {
  return std::memcmp(a, b, bytes) != 0;
}

// The mask of a plane, as many bytes as the window size names and the buffer holds.
void ClearLayerMask(const GraphicsState& g, Plane& p) {
  // A missing mask or a back-buffer mask is left alone. The byte count is capped at the buffer's
  // capacity, so a window larger than the buffer never writes past it.
  if (p.maskBits == nullptr || p.MaskFlg == kMaskBackBuffer) return;
  const size_t bytes = size_t(g.config.windowWidth) * size_t(g.config.windowHeight);
  std::memset(p.maskBits, 0, std::min(bytes, p.maskCapacity));
}

// Rebuilds a layer plane from its children in child order. The first valid child is a plain copy;
// later ones merge with masks for masked layers or copy non-zero bytes otherwise. A child plane
// number 0 marks an empty slot.
void BuildChildren(GraphicsState& g, const LayerSlot& slot) {
  if (!ValidPlaneNumber(slot.GraLayerPlaneNum)) return;
  Plane& target = PlaneByNumber(slot.GraLayerPlaneNum);
  bool first = true;
  for (int j = 0; j < g.config.maxChildLayer; ++j) {
    const ChildLayer& c = slot.child[j];
    if (c.PlaneNum == 0 || !ValidPlaneNumber(c.PlaneNum)) continue;
    const Plane& from = PlaneByNumber(c.PlaneNum);
    if (first) {
      // Clearing the whole mask before the first copy leaves zero outside the children's
      // rectangles, so mask bytes from earlier frames cannot show when the layer is blended.
      if (slot.kind == kLayerMasked) ClearLayerMask(g, target);
      CopyRect(target, c.DstPointX, c.DstPointY, c.DstWidth, c.DstHeight, from, c.SrcPointX,
               c.SrcPointY, 0);
      first = false;
    } else if (slot.kind == kLayerMasked) {
      MergeChild(target, c.DstPointX, c.DstPointY, c.DstWidth, c.DstHeight, from, c.SrcPointX,
                 c.SrcPointY);
    } else {
      CopyNonZero(target, c.DstPointX, c.DstPointY, c.DstWidth, c.DstHeight, from, c.SrcPointX,
                  c.SrcPointY);
    }
  }
}

void DrawBackground(const BackGround& bg, Plane& target) {
  if (!ValidPlaneNumber(bg.BGPlaneNum)) return;
  const Plane& p = PlaneByNumber(bg.BGPlaneNum);
  // Rotation wins over scaling; with no rotation, equal source and destination sizes take the
  // plain copy and any other size is scaled.
  if (bg.Radian != 0) {
    Rotate(target, bg.BGDstPointX, bg.BGDstPointY, bg.DstWidth, bg.DstHeight, p, bg.BGSrcPointX,
           bg.BGSrcPoinY, bg.SrcWidth, bg.SrcHeight, bg.CenterPointX, bg.CenterPointY, bg.Radian,
           255, RotateMode::kCopy);
  } else if (bg.DstWidth == bg.SrcWidth && bg.DstHeight == bg.SrcHeight) {
    CopyRect(target, bg.BGDstPointX, bg.BGDstPointY, bg.DstWidth, bg.DstHeight, p, bg.BGSrcPointX,
             bg.BGSrcPoinY, 0);
  } else {
    ScaleCopy(target, bg.BGDstPointX, bg.BGDstPointY, bg.DstWidth, bg.DstHeight, p, bg.BGSrcPointX,
              bg.BGSrcPoinY, bg.SrcWidth, bg.SrcHeight);
  }
}

void DrawLayer(GraphicsState& g, int i, const LayerSlot& l, Plane& target) {
  if (!ValidPlaneNumber(l.GraLayerPlaneNum)) return;
  const Plane& p = PlaneByNumber(l.GraLayerPlaneNum);
  const bool unscaled = l.DstWidth == l.SrcWidth && l.DstHeight == l.SrcHeight;
  if (l.kind == kLayerMasked) {
    if (l.Radian != 0) {
      Rotate(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
             l.SrcLayerPointX, l.SrcLayerPointY, l.SrcWidth, l.SrcHeight, l.CenterPointX,
             l.CenterPointY, l.Radian, l.Alpha, RotateMode::kMasked);
    } else if (unscaled) {
      BlendMasked(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                  l.SrcLayerPointX, l.SrcLayerPointY, l.Alpha);
      // The click map is marked only on this unrotated, unscaled masked path; the value i + 1
      // keeps 0 free for no layer, so slot 0 marks 1.
      if (l.ClickFlg) {
        MarkClickMap(g.clickMap, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                     l.SrcLayerPointX, l.SrcLayerPointY, i + 1);
        g.clickMapMarked = true;
      }
    } else {
      ScaleMasked(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                  l.SrcLayerPointX, l.SrcLayerPointY, l.SrcWidth, l.SrcHeight, l.Alpha);
    }
  } else if (l.kind == kLayerNoMask) {
    if (l.Radian != 0) {
      Rotate(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
             l.SrcLayerPointX, l.SrcLayerPointY, l.SrcWidth, l.SrcHeight, l.CenterPointX,
             l.CenterPointY, l.Radian, 255, RotateMode::kKeyed);
    } else if (unscaled) {
      CopyNonZero(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                  l.SrcLayerPointX, l.SrcLayerPointY);
    } else {
      ScaleKeyed(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                 l.SrcLayerPointX, l.SrcLayerPointY, l.SrcWidth, l.SrcHeight);
    }
  }
}

bool IsFullScreenMovie(const GraphicsState& g, const LayerSlot& l) {
  return l.kind == kLayerMovie && l.DstLayerPointX == 0 && l.DstLayerPointY == 0 &&
         l.DstWidth == g.config.screenWidth && l.DstHeight == g.config.screenHeight &&
         l.Alpha == 255;
}

void DrawMovieLayers(GraphicsState& g, Plane& target) {
  if (!g.hooks.currentMovieBuffer) return;
  for (int i = 0; i < g.config.maxLayer; ++i) {
    const LayerSlot& l = g.layers.live[i];
    if ((l.kind != kLayerMovie && l.kind != kLayerMaskMovie) || l.Alpha == 0) continue;
    if (!ValidPlaneNumber(l.GraLayerPlaneNum)) continue;
    Plane& p = PlaneByNumber(l.GraLayerPlaneNum);
    const int buffer = g.hooks.currentMovieBuffer(l.GraLayerPlaneNum);
    if (buffer < 0 || buffer >= kFlipBuffers || p.flipBits[buffer] == nullptr) continue;
    // The plane's colour pointer stays on this buffer after the call, so later draws of this plane
    // read the same movie frame.
    p.colorBits = p.flipBits[buffer];
    if (l.kind == kLayerMaskMovie) {
      BlendMasked(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
                  l.SrcLayerPointX, l.SrcLayerPointY, l.Alpha);
    } else if (l.Alpha == 255) {
      CopyRect(target, l.DstLayerPointX, l.DstLayerPointY, l.DstWidth, l.DstHeight, p,
               l.SrcLayerPointX, l.SrcLayerPointY, 0);
    } else {
      CrossFade(target, l.DstLayerPointX, l.DstLayerPointY, target, l.DstLayerPointX,
                l.DstLayerPointY, l.DstWidth, l.DstHeight, p, l.SrcLayerPointX, l.SrcLayerPointY,
                l.Alpha);
    }
  }
}

// The restore rectangle as a clipped area of the window.
bool RestoreArea(const GraphicsState& g, const Plane& target, Area* a) {
  const Rect& r = g.restoreRect;
  // Width and height are computed in 64 bits so right - left cannot overflow; an empty or inverted
  // rectangle, such as left 10 and right 5, gives false.
  const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  return ClipArea(target, r.left, r.top, static_cast<int>(w), static_cast<int>(h), a) &&
         ClipArea(g.sceneCache, a->x, a->y, a->w, a->h, a);
}

}  // namespace

void ApplyEffects(Plane& plane, LayerEffect* list) {
  for (int k = 0; k < kEffectsPerList; ++k) {
    LayerEffect& e = list[k];
    if (!e.active) continue;
    switch (e.type) {
      case kEffectInvert:
        InvertRect(plane, e.left, e.top, e.width, e.height);
        break;
      case kEffectBlur:
        for (int n = 0; n < e.level; ++n) BlurRect(plane, e.left, e.top, e.width, e.height);
        break;
      case kEffectMosaic:
        Mosaic(plane, e.level);
        break;
      case kEffectWave: {
        Wave(plane, e.phase, e.frequency, e.amplitude);
        const uint32_t now = platform::TickMs();
        // The wave is drawn at the current phase, then the phase advances by one, at most once per
        // call, when more than `interval` ms have passed; a negative interval advances it on every
        // call.
        if (e.interval < 0 || platform::Elapsed(now, e.lastStep) > uint32_t(e.interval)) {
          ++e.phase;
          e.lastStep = now;
        }
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// Into `own`, a plane of the caller's, or else into plane number `target`.
int Compose(Plane* own, int target, int publish) {
  GraphicsState& g = Graphics();
  if (g.hooks.quitRequested && g.hooks.quitRequested()) {
    g.quitCounter.fetch_add(1);
    return 0;
  }
  if (g.drawingSuspended.load() != 0) return 0;
  FrameGuard frame;
  platform::LockGuard imageLoad(Locks().imageLoad);
  // The planes are looked at only under the locks that their release takes too.
  if (g.drawingSuspended.load() != 0 || !g.created) return 0;
  if (own == nullptr && !ValidPlaneNumber(target)) return 0;
  Plane& out = own != nullptr ? *own : PlaneByNumber(target);
  const PlaneConfig& c = g.config;
  LayerTables& t = g.layers;

  if (publish) {
    for (Plane& p : g.planes) {
      // Planes flagged for a size restore are resized to the window; if that fails they go back to
      // their own Width and Height, and the flag is cleared either way.
      if (!p.restoreSize) continue;
      if (!SetPlaneSize(p, c.windowWidth, c.windowHeight)) SetPlaneSize(p, p.Width, p.Height);
      p.restoreSize = 0;
    }
  }
  // Character layers with a destination plane are copied into it on every call before publishing,
  // so children built below read the updated planes; destination 0 is blended onto `out` later.
  for (int i = 0; i < c.maxCharLayer; ++i) {
    const CharLayer& cl = t.charLayers[i];
    if (!cl.on || cl.dstPlane == 0) continue;
    if (!ValidPlaneNumber(cl.dstPlane) || !ValidPlaneNumber(cl.srcPlane)) continue;
    CopyRect(PlaneByNumber(cl.dstPlane), cl.DstX, cl.DstY, cl.DstWidth, cl.DstHeight,
             PlaneByNumber(cl.srcPlane), cl.SrcX, cl.SrcY, 0);
  }
  bool publishing = publish != 0;
  // Any active wave in a layer's list forces publishing, so that layer plane is rebuilt and its
  // wave moves on every frame even without publish.
  for (int i = 0; i < c.maxLayer && !publishing; ++i) publishing = HasActiveWave(t.layerEffects[i]);

  if (publishing) {
    t.liveBackground = t.stagedBackground;
    for (int i = 0; i < c.maxLayer; ++i) {
      t.live[i] = t.staged[i];
      const LayerSlot& l = t.live[i];
      if (l.kind != kLayerMasked && l.kind != kLayerNoMask) continue;
      BuildChildren(g, l);
      if (ValidPlaneNumber(l.GraLayerPlaneNum))
        ApplyEffects(PlaneByNumber(l.GraLayerPlaneNum), t.layerEffects[i]);
    }
  }

  const size_t slotBytes = sizeof(LayerSlot) * size_t(c.maxLayer);
  // The scene is redrawn when tables were published, when the live layers or background differ
  // from the last snapshot, while the background fade is not 255, or while the first global list
  // has an active wave.
  bool changed = publishing;
  if (SlotsDiffer(t.live, g.snapshotSlots, slotBytes)) {
    std::memcpy(g.snapshotSlots, t.live, slotBytes);
    changed = true;
  }
  if (SlotsDiffer(&t.liveBackground, &g.snapshotBackground, sizeof(BackGround))) {
    g.snapshotBackground = t.liveBackground;
    changed = true;
  }
  if (t.liveBackground.BGFade != 255 || HasActiveWave(t.globalEffects[0])) changed = true;

  bool fullScreenMovie = false;
  if (changed) {
    DrawBackground(t.liveBackground, out);
    ApplyEffects(out, t.globalEffects[0]);
    // The click map is cleared only when a layer marked it since the last clearing; the layers
    // drawn next mark it again.
    if (g.clickMap.maskBits != nullptr && g.clickMapMarked) {
      std::memset(
          g.clickMap.maskBits, 0,
          std::min(size_t(c.windowWidth) * size_t(c.windowHeight), g.clickMap.maskCapacity));
      g.clickMapMarked = false;
    }
    for (int i = 0; i < c.maxLayer; ++i) {
      const LayerSlot& l = t.live[i];
      // Movie layers are drawn later by DrawMovieLayers, over the character layers; here they only
      // flag a full-screen movie.
      if (l.kind == kLayerMovie || l.kind == kLayerMaskMovie) {
        if (IsFullScreenMovie(g, l)) fullScreenMovie = true;
        continue;
      }
      DrawLayer(g, i, l, out);
    }
  }
  bool charChanged = false;
  if (SlotsDiffer(&t.charLayers[0], &g.snapshotCharLayer, sizeof(CharLayer))) {
    g.snapshotCharLayer = t.charLayers[0];
    charChanged = true;
  }
  Area restore{};
  const bool hasRestore = RestoreArea(g, out, &restore);
  // Whether the restore area of the scene cache already holds what `out` holds there.
  bool cacheMatches = false;
  // The cache is refreshed from `out` before character layers are blended, so it holds the scene
  // without them and later frames can restore the text area from it.
  if ((charChanged || changed) && !fullScreenMovie) {
    const int fade = t.liveBackground.BGFade;
    const bool faded = fade != 255 && CrossFade(out, 0, 0, g.sceneCache, 0, 0, c.screenWidth,
                                                c.screenHeight, out, 0, 0, fade);
    // Level 0 put the cached scene back over the whole screen.
    const bool restoreOnScreen =
        restore.x + restore.w <= c.screenWidth && restore.y + restore.h <= c.screenHeight;
    // At fade 0 the cross-fade already filled `out` from the cache, so no copy is needed while the
    // restore area lies on the screen; x 600 with w 100 on a 640-wide screen fails that test.
    if (hasRestore)
      cacheMatches = (fade == 0 && faded && restoreOnScreen) ||
                     CopyRect(g.sceneCache, restore.x, restore.y, restore.w, restore.h, out,
                              restore.x, restore.y, kCopyNoMask) == 1;
  }
  bool movieCovers = false;
  // Checked on every call, changed or not: a full-screen movie covers the screen, so restoring and
  // blending character layers are skipped.
  for (int i = 0; i < c.maxLayer; ++i) movieCovers = movieCovers || IsFullScreenMovie(g, t.live[i]);
  if (!movieCovers) {
    // When the cache was not just refreshed from `out`, its scene overwrites the restore area,
    // removing character layers blended in an earlier frame.
    if (hasRestore && !cacheMatches)
      CopyRect(out, restore.x, restore.y, restore.w, restore.h, g.sceneCache, restore.x, restore.y,
               kCopyNoMask);
    for (int i = 0; i < c.maxCharLayer; ++i) {
      const CharLayer& cl = t.charLayers[i];
      if (!cl.on || cl.dstPlane != 0 || !ValidPlaneNumber(cl.srcPlane)) continue;
      BlendMasked(out, cl.DstX, cl.DstY, cl.DstWidth, cl.DstHeight, PlaneByNumber(cl.srcPlane),
                  cl.SrcX, cl.SrcY, cl.Alpha);
    }
  }
  DrawMovieLayers(g, out);
  const OverlayPicture& ov = t.overlay;
  if (ov.on && ValidPlaneNumber(ov.plane))
    BlendMasked(out, ov.dstX, ov.dstY, ov.width, ov.height, PlaneByNumber(ov.plane), ov.srcX,
                ov.srcY, ov.Alpha);
  // The second global list runs after movies and the overlay and so affects them, while the first
  // list ran on the background alone.
  ApplyEffects(out, t.globalEffects[1]);

  if (g.hooks.drawMessageWindow) g.hooks.drawMessageWindow(out);
  if (g.hooks.drawMouths) g.hooks.drawMouths(out);
  DrawStars(out);
  // Topmost pictures show only while the message window is shown; each is read from the position
  // it is drawn to, with its value as the blend alpha, and value 0 skips it.
  if (g.hooks.messageWindowShown && g.hooks.messageWindowShown()) {
    for (int k = 0; k < 2; ++k) {
      if (g.topMostValue[k] == 0) continue;
      const auto& r = c.topMostRect[k];
      BlendMasked(out, r[0], r[1], r[2], r[3], g.topMost[k], r[0], r[1], g.topMostValue[k]);
    }
  }
  return 1;
}

}  // namespace

int ComposeFrame(int target, int publish) {
  return Compose(nullptr, target, publish);
}

int ComposeFrameInto(Plane& target, int publish) {
  return Compose(&target, 0, publish);
}

}  // namespace nivar::graphics
