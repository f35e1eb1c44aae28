/*
 * Runs the music gallery as a script screen. MusicModeScreen calls SetAutoIntLayer(1), stops the
 * second music channel and runs a MusicGallery until a close, a right click or the quit flag. Each
 * pass of Run copies the prepared normal_ plane, blinks the playing button, highlights the hovered
 * one through the mask and draws the knob, then acts on clicks. Tracks play looped on channel 0 at
 * the knob's volume, and the knob sets both music channels; when the player closes, both channels
 * are stopped and reset to the configured volume.
 */
#include "screens/music_gallery.h"

#include <algorithm>
#include <optional>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition.h"
#include "platform/clock.h"
#include "screens/gallery_parts.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"
#include "script/threads.h"
#include "sound/sound.h"

namespace nivar::screens {

const char* const kMusicTrackNames[kMusicTracks] = {
    "Wave\\BGM01", "Wave\\BGM02", "Wave\\BGM03", "Wave\\BGM04", "Wave\\BGM05",
    "Wave\\BGM06", "Wave\\BGM21", "Wave\\BGM08", "Wave\\BGM09", "Wave\\BGM10",
    "Wave\\BGM11", "Wave\\BGM19", "Wave\\BGM20", "Wave\\BGM12", "Wave\\BGM14",
    "Wave\\BGM15", "Wave\\BGM16", "Wave\\BGM17", "Wave\\BGM18", "Wave\\BGM22"};

// Clamps the volume to 0..100 and maps it onto the slider; integer division floors, so 50 gives 60
// + 50 * 189 / 100 = 154.
int32_t KnobForVolume(int32_t volume) {
  return kKnobLeft + std::clamp(volume, 0, 100) * (kKnobRight - kKnobLeft) / 100;
}

// Clamps x to the slider and maps it back; it floors too, so 154 gives 94 * 100 / 189 = 49, and a
// round trip can lose a unit.
int32_t VolumeForKnob(int32_t x) {
  return (std::clamp(x, kKnobLeft, kKnobRight) - kKnobLeft) * 100 / (kKnobRight - kKnobLeft);
}

namespace {

// The codes the mask picture paints for each button; tracks use 10 to 29, so code - kFirstTrack
// indexes kMusicTrackNames.
enum Button : int32_t {
  kFirstTrack = 10,
  kLockedFirst = 27,  // BGM17 and BGM18 wait for the game to be cleared
  kLockedSecond = 28,
  kLastTrack = 29,
  kPrevious = 110,
  kStop = 120,
  kNext = 140,
  kClose = 150,
  kKnobDown = 160,
  kKnobUp = 170,
  kSlider = 180,
  kKnob = 200,
};
constexpr int kMusicChannel = 0, kSecondMusicChannel = 1;
constexpr int kStreamValue = 200;
constexpr int kOpenTransition = 5;
constexpr int32_t kOpenTransitionMs = 300;
constexpr uint32_t kBlinkMs = 200;

bool Locked(int32_t code, bool cleared) {
  return !cleared && (code == kLockedFirst || code == kLockedSecond);
}

void StopChannel(int channel) {
  sound::SoundCommand("", sound::kStopChannel, channel, 0, 0, 0);
}

class MusicGallery {
 public:
  std::optional<int32_t> Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void Open();
  void Draw(uint32_t now);
  void DrawKnob();
  int32_t ActiveCode(int32_t code) const { return Locked(code, cleared_) ? 0 : code; }
  void Play(int32_t code, uint32_t now);
  int32_t Neighbour(int32_t step) const;
  void MoveKnob(int32_t x);

  // playing_ is 0 while no track plays; knob_ and volume_ start from the same setting and
  // afterwards change together only in MoveKnob.
  const bool cleared_ = GameCleared();
  int32_t playing_ = 0;
  int32_t knob_ = KnobForVolume(Settings().musicVolume);
  int32_t volume_ = std::clamp(Settings().musicVolume, 0, 100);
  bool blinkOn_ = true;
  uint32_t blinkSince_ = 0;
  bool dragging_ = false;
  int32_t knobY_ = 0;
  WorkPlane normal_, over_, page_, mask_, parts_;
};

// Builds normal_ once: the page and, in an uncleared game, the two locked buttons in the overlay
// look, so Draw only has to copy it each frame. knobY_ is the middle row of the slider's mask
// region, or 0 when the mask has none.
void MusicGallery::Open() {
  LoadScreenPicture("BGMMode", *page_);
  LoadScreenPicture("BGMMode", *mask_);
  LoadScreenPicture(cleared_ ? "BGMModeC" : "BGMMode2", *over_);
  LoadScreenPicture("BGMMODEP", *parts_);
  CopyWholeColour(*normal_, *page_);
  if (!cleared_)
    for (int32_t code : {kLockedFirst, kLockedSecond}) DrawRegion(*normal_, *over_, *mask_, code);
  const MaskBounds slider = FindMaskBounds(*mask_, kSlider);
  knobY_ = slider.found ? (slider.top + slider.bottom) / 2 : 0;
  blinkSince_ = platform::TickMs();
  Draw(blinkSince_);
  DrawKnob();
  CopyPlane(graphics::PlaneByNumber(1), Back());
  graphics::RunTransition(kOpenTransition, "", kOpenTransitionMs, 0, 0);
  NoteWaitingForPlayer();
}

// Restarts the frame from normal_; while a track plays, the blink flips every 200 ms, so the
// playing button's highlight shows in alternate periods.
void MusicGallery::Draw(uint32_t now) {
  CopyPlane(Back(), *normal_);
  if (playing_ != 0 && platform::Elapsed(now, blinkSince_) >= kBlinkMs) {
    blinkOn_ = !blinkOn_;
    blinkSince_ = now;
  }
  if (playing_ != 0 && blinkOn_) DrawRegion(Back(), *over_, *mask_, playing_);
}

// The knob is the parts sheet centred on its place on the slider, over the slider's highlight.
void MusicGallery::DrawKnob() {
  const int w = graphics::PlaneWidth(*parts_), h = graphics::PlaneHeight(*parts_);
  DrawPart(Back(), knob_ - w / 2, knobY_ - h / 2, w, h, *parts_, 0, 0);
}

// Stops channel 0 before starting the looped track at volume_, restarts the blink lit, and drops
// clicks queued meanwhile.
void MusicGallery::Play(int32_t code, uint32_t now) {
  StopChannel(kMusicChannel);
  sound::SoundCommand(kMusicTrackNames[code - kFirstTrack], sound::kPlayLooped, kMusicChannel,
                      kStreamValue, 0, volume_);
  playing_ = code;
  blinkOn_ = true;
  blinkSince_ = now;
  ClearPendingClicks();
}

// The track before (-1) or after (+1) the playing one, round the table, past locked ones.
int32_t MusicGallery::Neighbour(int32_t step) const {
  int32_t code = playing_;
  if (code == 0) return step > 0 ? kFirstTrack : kLastTrack;
  // Going +1 from 26 while uncleared, 27 and 28 are skipped and 29 is returned; from 29, 30 wraps
  // to 10. With nothing playing, 10 or 29 is returned at once.
  do {
    code += step;
    if (code > kLastTrack) code = kFirstTrack;
    if (code < kFirstTrack) code = kLastTrack;
  } while (Locked(code, cleared_));
  return code;
}

// An unchanged position is ignored; otherwise both music channels get the new level, and Play uses
// volume_ for tracks started later.
void MusicGallery::MoveKnob(int32_t x) {
  x = std::clamp(x, kKnobLeft, kKnobRight);
  if (x == knob_) return;
  knob_ = x;
  volume_ = VolumeForKnob(x);
  sound::SetChannelVolume(kMusicChannel, volume_);
  sound::SetChannelVolume(kSecondMusicChannel, volume_);
}

std::optional<int32_t> MusicGallery::Run() {
  Open();
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  int32_t hovered = 0;
  for (;;) {
    const uint32_t now = platform::TickMs();
    Draw(now);
    const int32_t active = ActiveCode(HitTestMask(*mask_, 0, 0, w, h, h));
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) DrawRegion(Back(), *over_, *mask_, active);
    DrawKnob();

    GamePoint pointer;
    const bool held = IsButtonHeld(&pointer, -1) != 0;
    // A drag begun on the slider or knob follows the held pointer's x and ends when the button is
    // released.
    if (dragging_) {
      if (held) {
        MoveKnob(pointer.x);
      } else {
        dragging_ = false;
      }
    }
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      const int32_t code = ActiveCode(HitTestMaskAt(*mask_, 0, 0, w, h, h, at));
      if (code != 0) PlayClickSound();
      if (code >= kFirstTrack && code <= kLastTrack) {
        Play(code, now);
      } else if (code == kPrevious || code == kNext) {
        Play(Neighbour(code == kNext ? 1 : -1), now);
      } else if (code == kStop) {
        StopChannel(kMusicChannel);
        playing_ = 0;
      } else if (code == kKnobDown || code == kKnobUp) {
        // One pixel of knob is about half a volume unit, so a single step may leave volume_
        // unchanged.
        MoveKnob(knob_ + (code == kKnobUp ? 1 : -1));
      } else if (code == kSlider || code == kKnob) {
        dragging_ = true;
        MoveKnob(at.x);
      } else if (code == kClose) {
        return 1;
      }
    }
    // A right click closes like the close button; ScreenWait returning true means the quit flag,
    // which yields no value.
    if (TakeRightClick(nullptr) != 0) return 1;
    if (ScreenWait()) return std::nullopt;
  }
}

}  // namespace

int32_t MusicModeScreen() {
  SetAutoIntLayer(1);
  StopChannel(kSecondMusicChannel);
  std::optional<int32_t> closed;
  {
    MusicGallery gallery;
    closed = gallery.Run();
  }
  // When the quit flag ended the visit, this returns 0 before the channels are stopped and the
  // configured volume and hold are restored.
  if (!closed) return 0;
  StopChannel(kMusicChannel);
  StopChannel(kSecondMusicChannel);
  const int32_t configured = std::clamp(Settings().musicVolume, 0, 100);
  sound::SetChannelVolume(kMusicChannel, configured);
  sound::SetChannelVolume(kSecondMusicChannel, configured);
  SetAutoIntLayer(0);
  SetScreenDrawHold(true);
  return *closed;
}

void StartMusicGallery() {
  RegisterScriptScreen(ScriptScreen::kMusicMode, [](int32_t) { return MusicModeScreen(); });
}

}  // namespace nivar::screens
