#include "script/mouth_movement.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "text/message_layout.h"

namespace nivar::script {
namespace {

constexpr int32_t kFadeCharDelay = 64, kFadeStep = 12;
constexpr int32_t kPlainCharDelay = 255, kPlainStep = 255;
constexpr int32_t kRevealStep = 12;      // the mouth's reveal always fades
constexpr int32_t kOpenAlpha = 128;      // a character past this is the one being spoken
constexpr uint32_t kStopWaitMs = 1000;   // how long a stop waits for the thread
constexpr uint32_t kStartTicksLead = 3;  // the voice ends this many ticks before the reveal

std::vector<text::LaidOutChar> Layout(std::string_view text, int32_t font, int32_t left,
                                      int32_t top, int32_t right, int32_t bottom, bool keepStyle,
                                      int32_t charDelay) {
  text::LayoutRequest request;
  request.defaultFont = font;
  request.left = left;
  request.top = top;
  request.right = right;
  request.bottom = bottom;
  request.textRgb = request.outlineRgb = 0;
  request.keepStyle = keepStyle;
  request.charDelay = charDelay;
  std::vector<text::LaidOutChar> chars;
  chars.resize(static_cast<size_t>(text::LayoutMessage(text, request, &chars)));
  return chars;
}

// The reveal of one line replayed for its mouth: stepped by the thread, pure otherwise.
class MouthReveal {
 public:
  MouthReveal(std::string_view text, uint32_t voiceLength) {
    const graphics::PlaneConfig& c = graphics::Graphics().config;
    for (const text::LaidOutChar& ch :
         Layout(text, 0, 0, 0, c.windowWidth, c.windowHeight, false, kFadeCharDelay)) {
      if (ch.code == 0) break;
      codes_.push_back(ch.code);
      alpha_.push_back(ch.start);
    }
    const int32_t ticks =
        CountRevealTicks(text, 0, 0, 0, c.windowWidth, c.windowHeight, true, true);
    // A line too short to spread the voice over steps once a tick.
    const uint32_t spread = static_cast<uint32_t>(ticks) - kStartTicksLead;
    interval_ = ticks > static_cast<int32_t>(kStartTicksLead) ? voiceLength / spread : 0;
    interval_ = std::max<uint32_t>(interval_, 1);
  }

  bool Empty() const { return codes_.empty(); }
  uint32_t Interval() const { return interval_; }
  bool Done() const { return alpha_.empty() || alpha_.back() >= 255; }

  // Advances the reveal by `ticks` and the mouth by one step.
  void Step(uint32_t ticks, MouthCounter* mouth, int32_t frameCount) {
    size_t spoken = 0;
    for (uint32_t t = 0; t < ticks; ++t) {
      for (size_t m = 0; m < alpha_.size(); ++m) {
        alpha_[m] += kRevealStep;
        if (alpha_[m] > kOpenAlpha) spoken = m;
        if (alpha_[m] > 255) alpha_[m] = 255;
      }
    }
    StepMouthCounter(mouth, ClosesMouth(codes_[spoken]), frameCount);
  }

 private:
  std::vector<uint16_t> codes_;
  std::vector<int32_t> alpha_;
  uint32_t interval_ = 1;
};

void ClearMouths() {
  graphics::FrameGuard frame;
  for (LipSyncSlot& l : State().story.lipSync) l.on = 0;
}

bool KeepsRunning(platform::Event& run) {
  return run.IsSet() && !State().quit.load();
}

// The thread's body for slot `slot`: steps until the reveal ends, the stop comes or the engine
// quits; every mouth is off when it ends.
void MoveMouth(int32_t slot, std::shared_ptr<platform::Event> run) {
  LipSyncSlot& l = State().story.lipSync[slot];
  std::string text;
  uint32_t voiceLength = 0;
  int32_t frameCount = 1, width = 0, baseX = 0, baseY = 0;
  {
    graphics::FrameGuard frame;
    text.assign(l.text, strnlen(l.text, sizeof l.text));
    voiceLength = l.voiceLength;
    frameCount = std::max(l.frameCount, 1);
    width = l.width;
    baseX = l.baseX;
    baseY = l.baseY;
  }
  uint32_t t0 = platform::TickMs();
  MouthReveal reveal(text, voiceLength);
  if (reveal.Empty()) return ClearMouths();
  const uint32_t interval = reveal.Interval();
  uint32_t wait = interval, elapsed = 0;
  MouthCounter mouth;
  while (true) {
    reveal.Step(elapsed + 1, &mouth, frameCount);
    {
      graphics::FrameGuard frame;
      l.on = 1;
      l.currentSrcY = baseY;
      l.currentSrcX = MouthFrame(mouth, frameCount) * width + baseX;
    }
    if (reveal.Done()) break;
    while (platform::Elapsed(platform::TickMs(), t0) <= wait) {
      if (!KeepsRunning(*run)) return ClearMouths();
      platform::SleepMs(1);
    }
    const uint32_t now = platform::TickMs();
    const uint32_t d = platform::Elapsed(now, t0) - wait;
    elapsed = d / interval;
    wait = interval - d % interval;
    t0 = now;
    if (!KeepsRunning(*run)) break;
  }
  ClearMouths();
}

void StartMouthHook(int slot) {
  StartMouthMovement(slot);
}

[[maybe_unused]] const bool kMouthHooks = [] {
  AddHook(Hook::kScriptStart, [] {
    StoryHooks& hooks = State().story.hooks;
    hooks.startMouthMovement = &StartMouthHook;
    hooks.stopMouthMovement = &StopMouthMovement;
    graphics::Graphics().hooks.drawMouths = &DrawMouths;
  });
  AddHook(Hook::kShutdown, &StopMouthMovement);
  return true;
}();

}  // namespace

int32_t CountRevealTicks(std::string_view text, int32_t font, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, bool keepStyle, bool fadeIn) {
  const std::vector<text::LaidOutChar> chars = Layout(
      text, font, left, top, right, bottom, keepStyle, fadeIn ? kFadeCharDelay : kPlainCharDelay);
  if (chars.empty()) return 0;
  // Each character fades on its own from its start value, and the last starts lowest: the
  // reveal ends when it has gone past 255 (held there) and on to 256.
  const int64_t step = fadeIn ? kFadeStep : kPlainStep;
  const int64_t start = chars.back().start;
  const int64_t rising = start >= 255 ? 0 : (255 - start + step - 1) / step;
  return static_cast<int32_t>(std::min<int64_t>(rising + 1, INT32_MAX));
}

void StepMouthCounter(MouthCounter* c, bool closingCharacter, int32_t frameCount) {
  if (!closingCharacter) {
    ++c->counter;
    c->closing = 0;
  } else if (c->closing == 0) {
    c->counter = ((c->counter - 1) / 4) % frameCount;
    c->closing = 1;
  } else if ((c->counter / 4) % frameCount != 0) {
    --c->counter;
  }
}

int32_t MouthFrame(const MouthCounter& c, int32_t frameCount) {
  return (c.counter / 4) % frameCount;
}

bool ClosesMouth(uint16_t code) {
  // Mostly kana and punctuation of the Japanese code page, as scripts of old wrote them; of the
  // Chinese ones only the ellipsis (0xA1 0xAD).
  static constexpr uint16_t kClosing[] = {0xC182, 0x4181, 0x4381, 0x4581,
                                          0x4281, 0xADA1, 0xF182, 0x4981};
  return std::find(std::begin(kClosing), std::end(kClosing), code) != std::end(kClosing);
}

void StartMouthMovement(int32_t slot) {
  if (slot < 0 || slot >= kLipSyncSlots) return;
  StopMouthMovement();
  StoryEngineState& story = State().story;
  auto run = std::make_shared<platform::Event>(true);
  story.mouthRun = run;
  if (!story.mouthThread.Start([slot, run] { MoveMouth(slot, run); })) story.mouthRun.reset();
}

void StopMouthMovement() {
  StoryEngineState& story = State().story;
  if (!story.mouthRun) return;
  story.mouthRun->Reset();
  story.mouthThread.WaitExit(kStopWaitMs);
  story.mouthRun.reset();
  ClearMouths();
}

void DrawMouths(graphics::Plane& target) {
  graphics::GraphicsState& g = graphics::Graphics();
  for (const LipSyncSlot& l : State().story.lipSync) {
    if (l.on != 1) continue;
    // The slot's numbers were checked when they were set; a save may bring others.
    if (l.layer < 0 || l.layer >= graphics::kLayerCapacity || l.child < 0 ||
        l.child >= graphics::kChildCapacity || !graphics::ValidPlaneNumber(l.plane))
      continue;
    const graphics::LayerSlot& layer = g.layers.live[l.layer];
    const graphics::ChildLayer& child = layer.child[l.child];
    graphics::CopyRect(target, layer.DstLayerPointX + child.DstPointX + l.offsetX,
                       layer.DstLayerPointY + child.DstPointY + l.offsetY, l.width, l.height,
                       graphics::PlaneByNumber(l.plane), l.currentSrcX, l.currentSrcY, 0);
  }
}

}  // namespace nivar::script
