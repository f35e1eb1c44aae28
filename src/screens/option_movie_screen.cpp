/*
 * Shows four game options over the scene without its interface and stores each click in
 * ":OptionNum1" to ":OptionNum4". While option 1 is on, a preview movie plays in movie slot 1 and
 * is blended onto each frame through the window mask. OptionMovieView::Run rebuilds the page
 * through DrawOptions only when an option changes, and adds the preview and hover highlight every
 * frame. Closing releases the movies and calls ApplyOptionMovieLayer, which is also installed as
 * the save hook so that loading a game applies it too.
 */
#include "screens/option_movie_screen.h"

#include <array>
#include <string>

#include "core/input_state.h"
#include "core/report.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "movie/movie.h"
#include "platform/clock.h"
#include "save/save_state.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "script/registers.h"
#include "script/threads.h"

namespace nivar::screens {
namespace {

constexpr int kSwitches = 3;  // options 1 to 3 are on/off switches
constexpr int32_t kClose = 190;
// Option 4's buttons by its value 0 .. 3.
constexpr std::array<int32_t, 4> kOptionFourCodes = {100, 70, 80, 90};
constexpr int32_t kPreviewSlot = 1;
constexpr int32_t kPreviewSize[2] = {480, 352};
constexpr char kPreviewFile[] = "Option.mpg";
constexpr int kOpenTransition = 5;
constexpr int32_t kOpenTransitionMs = 500;
constexpr uint32_t kCloseWaitMs = 100;

// Switch n's buttons: on is 20n - 10 and off is 20n, so switch 2 uses 30 and 40 and switch 3 uses
// 50 and 60.
int32_t OnCode(int n) {
  return 20 * n - 10;
}
int32_t OffCode(int n) {
  return 20 * n;
}
std::string OptionName(int n) {
  return ":OptionNum" + std::to_string(n);
}

// Codes 200 to 230 mark parts of the picture that are no buttons.
int32_t Hoverable(int32_t code) {
  // Only 200, 210, 220 and 230 become 0; a code such as 205 is kept.
  return code >= 200 && code <= 230 && code % 10 == 0 ? 0 : code;
}

class OptionMovieView {
 public:
  int32_t Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void DrawOptions();
  void RestartPreview();
  void DrawPreview();
  // The click's option change; false when the code changes nothing.
  bool Apply(int32_t code);

  bool on_[kSwitches + 1] = {};
  WorkPlane scene_, base_, over_, mask_, windowMask_, page_, frame_;
};

// Rebuilds page_ from the scene and the base picture, then draws each switch's on or off look. A
// register holding -1 draws neither look and counts as off, and option 4 is drawn only for values
// 0 to 3.
void OptionMovieView::DrawOptions() {
  CopyPlane(*page_, *scene_);
  DrawPicture(*page_, *base_);
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  for (int n = 1; n <= kSwitches; ++n) {
    const int32_t value = script::IntRead(OptionName(n));
    on_[n] = value != 0 && value != -1;
    if (value == -1) continue;
    graphics::DrawMaskedRegion(*page_, 0, 0, w, h, *over_, *mask_, on_[n] ? OnCode(n) : OffCode(n));
  }
  const int32_t four = script::IntRead(OptionName(4));
  if (four >= 0 && four < static_cast<int32_t>(kOptionFourCodes.size()))
    graphics::DrawMaskedRegion(*page_, 0, 0, w, h, *over_, *mask_,
                               kOptionFourCodes[static_cast<size_t>(four)]);
}

// The preview plays in the second FlipPlane while option 1 is on.
void OptionMovieView::RestartPreview() {
  // The running preview is always released first, so turning option 1 off simply stops it.
  movie::MovieRelease(kPreviewSlot);
  if (!on_[1]) return;
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  // ApplyOptionMovieLayer pairs plane maxPlane + n with movie slot n, so slot 1 writes to plane
  // maxPlane + 1 and needs at least two FlipPlanes.
  if (c.maxFlipPlane < 2) return;
  movie::MovieOpen open;
  open.fileName = kPreviewFile;
  open.user[2] = kPreviewSize[0];
  open.user[3] = kPreviewSize[1];
  open.plane = c.maxPlane + 1;
  if (movie::MovieLoad(kPreviewSlot, open) == 1)
    movie::MovieControl(kPreviewSlot, movie::kMoviePlay, 1);
}

// The newest frame through the movie window's shape.
void OptionMovieView::DrawPreview() {
  if (!on_[1]) return;
  const int buffer = movie::MovieNewestFrame(kPreviewSlot);
  // A negative buffer means no decoded frame yet, and the page is shown without the preview.
  if (buffer < 0) return;
  const graphics::Plane& flip = graphics::PlaneByNumber(graphics::Graphics().config.maxPlane + 1);
  graphics::Plane newest = flip;
  newest.colorBits = flip.flipBits[buffer];
  const int32_t w = graphics::PlaneWidth(*frame_), h = graphics::PlaneHeight(*frame_);
  graphics::CopyRect(*frame_, 0, 0, graphics::PlaneWidth(newest), graphics::PlaneHeight(newest),
                     newest, 0, 0, graphics::kCopyNoMask);
  // The frame's colour is copied in full and its mask is taken from the window shape, so the blend
  // at 255 draws the movie only where the window mask allows.
  graphics::CopyRect(*frame_, 0, 0, w, h, *windowMask_, 0, 0, graphics::kCopyMaskOnly);
  graphics::BlendMasked(Back(), 0, 0, w, h, *frame_, 0, 0, 255);
}

bool OptionMovieView::Apply(int32_t code) {
  for (int n = 1; n <= kSwitches; ++n) {
    if (code != OnCode(n) && code != OffCode(n)) continue;
    const bool wanted = code == OnCode(n);
    // Clicking a switch's current state changes nothing. A change rewrites the register, redraws
    // the page and restarts the preview, whichever of the three switches it was.
    if (wanted == on_[n]) return false;
    script::InsertRegister(OptionName(n), wanted ? 1 : 0);
    DrawOptions();
    RestartPreview();
    return true;
  }
  for (size_t v = 0; v < kOptionFourCodes.size(); ++v) {
    if (code != kOptionFourCodes[v]) continue;
    // Option 4 is compared with its register, because on_ covers only the switches.
    if (script::IntRead(OptionName(4)) == static_cast<int32_t>(v)) return false;
    script::InsertRegister(OptionName(4), static_cast<int32_t>(v));
    DrawOptions();
    return true;
  }
  return false;
}

int32_t OptionMovieView::Run() {
  ComposeSceneWithoutUi(*scene_);
  LoadScreenPicture("Option", *base_);
  LoadScreenPicture("OpMvMask", *windowMask_);
  LoadScreenPicture("OptionM", *mask_);
  LoadScreenPicture("OptionC", *over_);
  DrawOptions();
  RestartPreview();
  CopyPlane(graphics::PlaneByNumber(1), *page_);
  graphics::RunTransition(kOpenTransition, "", kOpenTransitionMs, 0, 0);
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(Back(), *page_);
    DrawPreview();
    const int32_t active = Hoverable(HitTestMask(*mask_, 0, 0, w, h, h));
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) graphics::DrawMaskedRegion(Back(), 0, 0, w, h, *over_, *mask_, active);

    GamePoint at;
    // A right click pending in the same frame closes the screen and keeps a left click from being
    // applied.
    bool close = TakeRightClick(nullptr) != 0;
    if (TakeClick(&at, -1) != 0) {
      const int32_t clicked = Hoverable(HitTestMaskAt(*mask_, 0, 0, w, h, h, at));
      if (clicked != 0) PlayClickSound();
      close = close || clicked == kClose;
      if (!close) Apply(clicked);
    }
    if (close) break;
    // On the quit flag the screen returns 0 without the closing steps below.
    if (ScreenWait()) return 0;
  }
  // Closing redraws the page without the preview, releases movie slots 0 and 1, waits 100 ms,
  // re-applies the script's movie layer under the new options and composes a frame.
  CopyPlane(Back(), *page_);
  movie::MovieRelease(0);
  movie::MovieRelease(kPreviewSlot);
  script::SleepChecked(kCloseWaitMs);
  ApplyOptionMovieLayer();
  graphics::ComposeFrame(1, 0);
  return 1;
}

// A register that exists, read without a report; `fallback` otherwise.
int32_t Existing(std::string_view name, int32_t fallback) {
  return script::RegisterType(name) >= 0 ? script::IntRead(name) : fallback;
}

}  // namespace

int32_t OptionMovieScreen() {
  OptionMovieView view;
  return view.Run();
}

void ApplyOptionMovieLayer() {
  const int32_t layer = Existing("_MovieLayer", -1);
  const int32_t option = Existing("_MovieOption", 0);
  // Nothing is set up while _MoviePlayFlg is 4, while the layer register is absent or -1, or while
  // the option is 0 or absent.
  if (Existing("_MoviePlayFlg", 0) == 4 || layer == -1 || option == 0) return;
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  if (layer < 0 || layer >= c.maxLayer || option < 1 || option > script::kOptionNumbers) {
    ReportError("ApplyOptionMovieLayer : 图层或选项编号不合法 : " + std::to_string(layer) + ", " +
                std::to_string(option));
    return;
  }
  graphics::GraphicsState& g = graphics::Graphics();
  movie::MovieSlotRecords records = movie::ReadMovieRecords();
  if (script::IntRead(OptionName(option)) == 0) {
    {
      // The live and staged layer entries change together under the frame guard, so both hold the
      // off kind. Afterwards every movie slot, not only this layer's, is marked unused.
      graphics::FrameGuard frame;
      g.layers.live[layer].kind = graphics::kLayerOff;
      g.layers.staged[layer] = g.layers.live[layer];
    }
    for (movie::MovieSlotRecord& r : records.slots) r.inUse = 0;
    movie::RestoreMovieRecords(records);
    return;
  }
  const graphics::LayerSlot& slot = g.layers.live[layer];
  const int32_t plane = slot.GraLayerPlaneNum;
  // The layer's plane selects the movie slot: with maxPlane 10, plane 12 gives slot 2, which must
  // lie below both maxFlipPlane and kMovieSlots.
  const int32_t movieSlot = plane - c.maxPlane;
  std::string name;
  if (script::RegisterType("_MovieFileName") >= 0) script::CharRead("_MovieFileName", &name);
  name += ".mpg";
  const int32_t kind = Existing("_MovieVariety", graphics::kLayerMovie);
  // The name, including ".mpg", must be shorter than the record's field. The record is reset
  // before the copy, and copy writes no terminator, so the bytes after the name stay as the reset
  // left them.
  if (movieSlot < 0 || movieSlot >= c.maxFlipPlane || movieSlot >= movie::kMovieSlots ||
      name.size() >= movie::kMovieFileNameSize ||
      (kind != graphics::kLayerMaskMovie && kind != graphics::kLayerMovie)) {
    ReportError("ApplyOptionMovieLayer : 影片图层设定不合法 : " + name);
    return;
  }
  {
    graphics::FrameGuard frame;
    graphics::LayerSlot& live = g.layers.live[layer];
    live.kind = static_cast<uint8_t>(kind);
    g.layers.staged[layer] = live;
    graphics::SetPlaneSize(graphics::PlaneByNumber(plane), live.DstWidth, live.DstHeight);
  }
  movie::MovieSlotRecord& r = records.slots[movieSlot];
  r = movie::MovieSlotRecord{};
  r.inUse = 1;
  r.state = movie::kMoviePlaying;
  r.user[0] = slot.DstLayerPointX;
  r.user[1] = slot.DstLayerPointY;
  r.user[2] = slot.DstWidth;
  r.user[3] = slot.DstHeight;
  r.volume = 100000;
  r.loop = Existing("_MovieLoopFlg", 0);
  name.copy(r.fileName, name.size());
  r.plane = plane;
  movie::RestoreMovieRecords(records);
}

void StartOptionMovieScreen() {
  RegisterScreen(kOptionMovie, [](const ScreenContext&) { return OptionMovieScreen(); });
  RegisterScriptScreen(ScriptScreen::kOptionMovieScreen,
                       [](int32_t) { return OptionMovieScreen(); });
  save::Hooks().applyOptionMovieLayer = &ApplyOptionMovieLayer;
}

}  // namespace nivar::screens
