// What every screen's loop is made of: work planes, the mask hit test, the hover and click
// sounds, the wait with its quit check, pictures and layout lists; and hiding the game's
// interface, for a screen's background or until the player clicks.
#include <algorithm>
#include <vector>

#include "core/config.h"
#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "text/text_state.h"

namespace nivar::screens {
namespace {

// System sounds share this one channel.
constexpr int kSystemSoundChannel = 7;
constexpr int32_t kWaitMs = 5;

std::vector<int32_t> ReadList(std::string_view key) {
  const std::string value = ReadConfigString("GameState", key, "");
  // The buffer gets one slot more than the number of commas, so "1,2,3" gets 3 slots. It is then
  // trimmed to the count ParseIntList reports.
  std::vector<int32_t> list(static_cast<size_t>(std::count(value.begin(), value.end(), ',')) + 1);
  list.resize(ini::ParseIntList(value, list.data(), list.size()));
  return list;
}

void PlaySystemSound(std::string_view name) {
  // The player's effect volume is clamped to 0 to 100 before use.
  sound::SoundCommand(name, sound::kPlayOnce, kSystemSoundChannel, 0, 0,
                      std::clamp(Settings().effectVolume, 0, 100));
}

// The interface taken off the screen for as long as the object lives: the message window with
// the bar, the wait cursor and the choice window (the two top-most planes), the layers marked to
// hide with the window and, when asked, the movie layers. A layer the game changed meanwhile
// keeps its new state.
class HiddenInterface {
 public:
  explicit HiddenInterface(bool movies) {
    // Saving and hiding happen under the frame guard, as does the restore in the destructor.
    graphics::FrameGuard frame;
    graphics::GraphicsState& g = graphics::Graphics();
    uint8_t& shown = text::Text().message.windowShown;
    windowShown_ = shown;
    shown = 0;
    // The two top-most planes are hidden by storing 0 as their values; the old values are put back
    // unconditionally on destruction.
    for (int k = 0; k < 2; ++k) {
      topMost_[k] = LoadShared(g.topMostValue[k]);
      StoreShared(g.topMostValue[k], int32_t{0});
    }
    graphics::LayerTables& t = g.layers;
    const int count = std::clamp(g.config.maxLayer, 0, graphics::kLayerCapacity);
    for (int i = 0; i < count; ++i) {
      const bool movie =
          t.live[i].kind == graphics::kLayerMovie || t.live[i].kind == graphics::kLayerMaskMovie;
      // A layer is hidden when marked to hide with the window, or, when movies is true, when it is
      // a movie or mask-movie layer.
      if (t.hideWithWindow[i] == 0 && !(movies && movie)) continue;
      // Both the live and the staged kind are kept so the destructor can give each back
      // separately.
      hidden_.push_back({i, t.live[i].kind, t.staged[i].kind});
      t.live[i].kind = graphics::kLayerOff;
      t.staged[i].kind = graphics::kLayerOff;
    }
  }
  ~HiddenInterface() {
    graphics::FrameGuard frame;
    graphics::GraphicsState& g = graphics::Graphics();
    text::Text().message.windowShown = windowShown_;
    for (int k = 0; k < 2; ++k) StoreShared(g.topMostValue[k], topMost_[k]);
    for (const Layer& l : hidden_) {
      if (g.layers.live[l.index].kind == graphics::kLayerOff) g.layers.live[l.index].kind = l.live;
      if (g.layers.staged[l.index].kind == graphics::kLayerOff)
        g.layers.staged[l.index].kind = l.staged;
    }
  }
  // Not copyable, so each saved state is restored exactly once.
  HiddenInterface(const HiddenInterface&) = delete;
  HiddenInterface& operator=(const HiddenInterface&) = delete;

 private:
  struct Layer {
    int index;
    uint8_t live, staged;
  };
  uint8_t windowShown_ = 0;
  int32_t topMost_[2] = {};
  std::vector<Layer> hidden_;
};

}  // namespace

ScreensState& Screens() {
  static ScreensState* const state = new ScreensState();  // threads may outlive the exit
  return *state;
}

// The bar area is the whole window from its top-left corner.
BarArea Bar() {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  return {0, 0, c.windowWidth, c.windowHeight};
}

void SetScreenDrawHold(bool on) {
  StoreShared(script::State().screenDrawHold, uint8_t{on ? uint8_t{1} : uint8_t{0}});
}

void SetAutoIntLayer(int32_t value) {
  script::InsertRegister(":AutoIntLayer", value);
}

void PresentBackBuffer() {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  graphics::PresentFrame(0, 0, c.screenWidth, c.screenHeight, 0);
}

void ClearPendingClicks() {
  InputState& in = Input();
  for (int32_t& f : in.pressFlags) StoreShared(f, int32_t{0});
  for (int32_t& f : in.secondFlags) StoreShared(f, int32_t{0});
  StoreShared(in.rightPressFlag, int32_t{0});
  StoreShared(in.rightSecondFlag, int32_t{0});
}

void ClearShortcutFlags() {
  for (uint8_t& key : Input().functionKeyFlags) StoreShared(key, uint8_t{0});
}

void PausedThreads::Pause() {
  // Thread 0 is never paused. A closed gate is skipped and left unmarked, so Resume leaves it
  // closed.
  for (int n = 1; n < script::kThreadCount; ++n) {
    uint8_t& gate = script::State().game.threads[n].runGate;
    if (script::LoadFlag(gate) == 0) continue;
    paused_[n] = true;
    script::StoreFlag(gate, 0);
  }
}

void PausedThreads::Resume() {
  for (int n = 1; n < script::kThreadCount; ++n) {
    if (!paused_[n]) continue;
    // The mark is cleared, so a second Resume opens nothing.
    paused_[n] = false;
    script::StoreFlag(script::State().game.threads[n].runGate, 1);
  }
}

int32_t HitTestMask(const graphics::Plane& mask, int32_t left, int32_t top, int32_t width,
                    int32_t height, int32_t maskHeight) {
  GamePoint cursor;
  GetCursorInGame(&cursor);
  return HitTestMaskAt(mask, left, top, width, height, maskHeight, cursor);
}

int32_t HitTestMaskAt(const graphics::Plane& mask, int32_t left, int32_t top, int32_t width,
                      int32_t height, int32_t maskHeight, GamePoint cursor) {
  if (mask.maskBits == nullptr || width <= 0 || height <= 0) return 0;
  // Widened to 64 bits so left + width and top + height can't overflow.
  if (cursor.x < left || cursor.y < top || int64_t{cursor.x} >= int64_t{left} + width ||
      int64_t{cursor.y} >= int64_t{top} + height)
    return 0;
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  const int64_t x = int64_t{cursor.x} - left;
  // Mask rows are bottom-up. With top 0 and height 600, a cursor at y 0 reads row 599, and y 599
  // reads row 0.
  const int64_t row = int64_t{top} + height - cursor.y - 1;
  if (x < 0 || row < 0 || x >= c.screenWidth || row >= c.screenHeight) return 0;
  // For a taller mask the last rows are used. With maskHeight 700 and height 600, row 599 becomes
  // maskRow 699.
  const int64_t maskRow = maskHeight > height ? int64_t{maskHeight} - height + row : row;
  const int64_t index = maskRow * width + x;
  // An index past the mask buffer gives 0 instead of a read.
  if (index < 0 || static_cast<uint64_t>(index) >= mask.maskCapacity) return 0;
  return mask.maskBits[index];
}

void PlayHoverSound() {
  PlaySystemSound("SYS_OV");
}

void PlayClickSound() {
  PlaySystemSound("SYS_OK");
}

WorkPlane::WorkPlane() {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  // Sized to the window.
  graphics::CreatePlane(plane_, c.windowWidth, c.windowHeight);
}

WorkPlane::~WorkPlane() {
  graphics::FreePlane(plane_);
}

bool ScreenWait() {
  // SleepChecked returning 0 means the quit flag; the back buffer is then not presented.
  if (script::SleepChecked(kWaitMs) == 0) return true;
  PresentBackBuffer();
  return false;
}

bool LoadScreenPicture(std::string_view name, graphics::Plane& plane) {
  return graphics::LoadPicture(name, plane, graphics::PaletteIndices::kIntoMask);
}

const std::vector<int32_t>& GameStateList(std::string_view key) {
  ScreensState& s = Screens();
  // Lookup and insert happen under listLock. std::map keeps references to its values valid across
  // later inserts, so the returned reference survives other keys being added.
  std::lock_guard lock(s.listLock);
  const auto found = s.gameStateLists.find(key);
  if (found != s.gameStateLists.end()) return found->second;
  return s.gameStateLists.emplace(std::string(key), ReadList(key)).first->second;
}

void ComposeSceneWithoutUi(graphics::Plane& plane) {
  {
    // The frame is composed and copied while the interface is hidden. The frame guard is released
    // before HiddenInterface's destructor takes its own to restore.
    HiddenInterface hidden(true);
    graphics::ComposeFrame(0, 0);
    graphics::FrameGuard frame;
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    graphics::CopyRect(plane, 0, 0, c.windowWidth, c.windowHeight, graphics::PlaneByNumber(0), 0, 0,
                       0);
  }
  TakeWheel(1);
}

int32_t HideWindowUntilClick() {
  int32_t result = 0;
  {
    HiddenInterface hidden(false);
    while (script::SleepChecked(kWaitMs) != 0) {
      // A left click is taken first; the right click is only checked, and taken, when there was
      // none.
      const bool left = TakeClick(nullptr, -1) != 0;
      if (left || TakeRightClick(nullptr) != 0) {
        result = 1;
        break;
      }
    }
  }
  // Done after the interface has been restored.
  TakeWheel(1);
  ClearShortcutFlags();
  return result;
}

}  // namespace nivar::screens
