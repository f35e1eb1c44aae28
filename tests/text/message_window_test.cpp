/*
 * Tests the timed reveal of message text, the placing of ruby characters, and the drawing and
 * layout of the message window. ShowMessageTest puts ScriptedClock in as the platform clock. Each
 * wait then moves a fake time forward, and a callback can act at a chosen moment. One case table
 * drives both ShowMessage and ShowMessageInPlane, and the checks are the time spent and the final
 * masks. RubyTest finds ruby centres by scanning one mask row. MessageWindowTest gives each window
 * plane its own grey, then reads fixed probe points back as letters to see which layers were put
 * on the target.
 */
#include "text/message_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "platform/key_codes.h"
#include "text/glyph_cache.h"
#include "text/message_fixture.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

using graphics::Graphics;
using testing::GuardedPlane;
using testing::kHan;
using testing::kHan2;
using testing::kScreenH;
using testing::kScreenW;
using testing::MessageFixture;

// A clock that runs a callback on every reading and sleep, with the time it shows.
class ScriptedClock final : public platform::Clock {
 public:
  // Reading the time calls the callback but never moves the clock. Only SleepMs does, so after a
  // reveal now() is the total of all the sleeps.
  uint32_t TickMs() override {
    if (onUse) onUse(now_);
    return now_;
  }
  void SleepMs(uint32_t ms) override {
    // The time is moved forward before the callback runs, so the callback sees the time after the
    // sleep.
    now_ += ms;
    if (onUse) onUse(now_);
  }
  platform::LocalTime Now() override { return {}; }
  uint32_t now() const { return now_; }
  // The callback is cleared along with the time, so a lambda that holds on to an earlier case's
  // data is not called in the next case.
  void Reset() {
    now_ = 0;
    onUse = nullptr;
  }

  std::function<void(uint32_t now)> onUse;

 private:
  uint32_t now_ = 0;
};

constexpr int32_t kLeft = 40, kTop = 40;

enum class Shown { kMessage, kInPlane };

struct RevealCase {
  const char* name;
  Shown shown;
  std::string text;
  int32_t fadeIn;
  int32_t charDelay;  // kMessage only: the plane takes 64 or 255
  int32_t tickMs;
  bool instant;
};

class ShowMessageTest : public MessageFixture {
 protected:
  void SetUp() override {
    MessageFixture::SetUp();
    // Every reveal in these tests gets its time and waits from scripted_, which the fixture owns
    // for the whole test.
    platform::SetClock(&scripted_);
  }

  // The box runs from (40, 40) to (200, 300). ShownMasks lays out again with the same request, so
  // its positions match what Show drew.
  static LayoutRequest Layout(int32_t charDelay) {
    LayoutRequest r;
    r.left = kLeft;
    r.top = kTop;
    r.right = 200;
    r.bottom = 300;
    r.charDelay = charDelay;
    return r;
  }

  // Shows the case's text in the message text plane one way or the other.
  static int Show(const RevealCase& c, const QuitCheck& quit) {
    // Both paths read the fade-in setting, so it is set before the choice between them.
    Settings().fadeIn = c.fadeIn;
    const LayoutRequest layout = Layout(c.charDelay);
    if (c.shown == Shown::kMessage)
      return ShowMessage(c.text, layout, c.tickMs, c.instant, true, quit);
    // The in-plane path gets the same rectangle with a default style and no charDelay. Its
    // character delay does not come from the case.
    return ShowMessageInPlane(Graphics().messageText, c.text,
                              {layout.left, layout.top, layout.right, layout.bottom}, {}, c.tickMs,
                              true, quit);
  }

  // The mask just left of each character's box, where its outline reaches 255 once the
  // character is shown in full.
  static std::vector<uint8_t> ShownMasks(const RevealCase& c) {
    // LayoutMessage is used here only for the character positions, which it writes into chars.
    std::vector<LaidOutChar> chars;
    LayoutMessage(c.text, Layout(c.charDelay), &chars);
    std::vector<uint8_t> masks;
    for (const LaidOutChar& ch : chars)
      masks.push_back(MaskAt(Graphics().messageText, ch.x, ch.y + 5));
    return masks;
  }

  ScriptedClock scripted_;
};

TEST_F(ShowMessageTest, RevealTakesTheTicksOfItsStepAndDelay) {
  // The fade steps 12 per frame. With delay 12, "abc" starts its last character 24 behind, so it
  // needs (255 + 24) / 12 rounded up = 24 frames, which is 23 waits. In a plane the delay is 64,
  // so the last start is -128: (255 + 128) / 12 rounded up = 32 frames, which is 31 waits. With no
  // fade-in, three characters take three frames and two waits.
  const struct {
    RevealCase c;
    uint32_t expectedMs;
  } cases[] = {
      // 255 / 12 rounded up is 22 frames: 21 waits after the first.
      {{"fade-in, one character", Shown::kMessage, "a", 1, 255, 16, false}, 21 * 16},
      {{"fade-in, last start -24", Shown::kMessage, "abc", 1, 12, 16, false}, 23 * 16},
      {{"no fade-in, a frame a character", Shown::kMessage, "abc", 0, 255, 16, false}, 2 * 16},
      {{"tickMs 0", Shown::kMessage, "abc", 1, 12, 0, false}, 0},
      {{"negative tickMs", Shown::kMessage, "abc", 1, 12, -16, false}, 0},
      {{"instant", Shown::kMessage, "abc", 1, 12, 16, true}, 0},
      {{"in a plane, fade-in delay 64", Shown::kInPlane, "abc", 1, 0, 16, false}, 31 * 16},
      {{"in a plane, no fade-in", Shown::kInPlane, "abc", 0, 0, 16, false}, 2 * 16},
      {{"in a plane, tickMs 0", Shown::kInPlane, "abc", 1, 0, 0, false}, 0},
  };
  // Each case starts at time 0, so now() is the case's total waiting. Every character must end
  // fully shown even when no time passes: tickMs 0, a negative tickMs, or instant.
  for (const auto& [c, expectedMs] : cases) {
    scripted_.Reset();
    EXPECT_EQ(Show(c, {}), 1) << c.name;
    EXPECT_EQ(scripted_.now(), expectedMs) << c.name;
    for (uint8_t m : ShownMasks(c)) EXPECT_EQ(m, 255) << c.name;
  }
}

TEST_F(ShowMessageTest, ClickWheelRightClickOrCtrlShowTheRestAtOnce) {
  const struct {
    const char* name;
    Shown shown;
    std::function<void()> act;
  } cases[] = {
      {"click", Shown::kMessage,
       [] {
         PressLeft({5, 5}, 0);
       }},
      {"wheel", Shown::kMessage, [] { WheelStep(1); }},
      {"right click", Shown::kMessage,
       [] {
         PressRight({5, 5});
       }},
      {"Ctrl", Shown::kMessage, [] { Input().keyState[platform::keys::kRightControl] = 0x80; }},
      {"click in a plane", Shown::kInPlane,
       [] {
         PressLeft({5, 5}, 0);
       }},
  };
  for (const auto& c : cases) {
    scripted_.Reset();
    // Input is reset for each case, so the Ctrl key state from the Ctrl case does not carry into
    // the next one.
    Input() = InputState{};
    // done is captured by value in a mutable lambda, so the action runs once per case, on the
    // first clock use at 40 ms or later.
    scripted_.onUse = [&c, done = false](uint32_t now) mutable {
      if (now < 40 || done) return;
      done = true;
      c.act();
    };
    const RevealCase how{c.name, c.shown, "abc", 1, 12, 16, false};
    // Without the action, this fade would run to 23 waits. Ending at exactly 40 ms shows that the
    // input cut the reveal short, and the masks show that the rest was drawn at once.
    EXPECT_EQ(Show(how, {}), 1) << c.name;
    EXPECT_EQ(scripted_.now(), 40u) << c.name;
    for (uint8_t m : ShownMasks(how)) EXPECT_EQ(m, 255) << c.name;
  }
}

TEST_F(ShowMessageTest, ClicksPendingBeforeTheMessageAreDropped) {
  for (Shown shown : {Shown::kMessage, Shown::kInPlane}) {
    scripted_.Reset();
    // Both clicks are pressed before Show starts. With no fade-in, the three characters still take
    // the full 32 ms, and afterwards both queues are empty.
    PressLeft({5, 5}, 0);
    PressRight({5, 5});
    EXPECT_EQ(Show({"", shown, "abc", 0, 255, 16, false}, {}), 1);
    EXPECT_EQ(scripted_.now(), 32u);
    EXPECT_EQ(TakeClick(nullptr, -1), 0);
    EXPECT_EQ(TakeRightClick(nullptr), 0);
  }
}

TEST_F(ShowMessageTest, QuitReturnsZeroWithoutTheFinalDrawing) {
  for (Shown shown : {Shown::kMessage, Shown::kInPlane}) {
    scripted_.Reset();
    // The check turns true once two 16 ms waits have passed, so Show returns 0 partway through the
    // fade.
    const QuitCheck quit = [this] { return scripted_.now() >= 32; };
    const RevealCase c{"", shown, "abc", 1, 12, 16, false};
    EXPECT_EQ(Show(c, quit), 0);
    EXPECT_EQ(scripted_.now(), 32u);
    const uint8_t first = ShownMasks(c)[0];
    EXPECT_GT(first, 0) << "frames at alpha 12 and 24 were drawn";
    // A mask below 255 shows that the final full drawing was skipped on quit.
    EXPECT_LT(first, 255);
  }
}

// Passes glyphs on from the fake and counts the bitmaps fetched while armed, and those of
// them fetched without the frame semaphore held.
class SemaphoreWatchingGlyphs final : public GlyphSource {
 public:
  explicit SemaphoreWatchingGlyphs(GlyphSource& inner) : inner_(inner) {}
  int OpenFace(const FaceRequest& r) override { return inner_.OpenFace(r); }
  void CloseFace(int face) override { inner_.CloseFace(face); }
  FaceMetrics Metrics(int face) override { return inner_.Metrics(face); }
  bool Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) override {
    // Only bitmap fetches made after arming are counted. A TryAcquire that succeeds means nobody
    // held the frame semaphore during the fetch. It is released right away so the drawing goes on
    // unchanged.
    if (armed && bitmap) {
      ++fetched;
      if (Locks().frame.TryAcquire()) {
        ++unheld;
        Locks().frame.Release();
      }
    }
    return inner_.Glyph(face, unicode, bitmap, out);
  }

  bool armed = false;
  int fetched = 0, unheld = 0;

 private:
  GlyphSource& inner_;
};

TEST_F(ShowMessageTest, EveryDrawingHoldsTheFrameSemaphoreAndNoWaitDoes) {
  // watch passes every call on to the fixture's fake source, so the glyphs drawn are the same;
  // only the counting is added.
  SemaphoreWatchingGlyphs watch(*fake_);
  SetGlyphSource(&watch);
  FillFontTable(20);
  int waitsHolding = 0;
  // Once the message is laid out, every clock use empties the glyph cache, so each frame
  // fetches its glyphs again while drawing.
  scripted_.onUse = [&](uint32_t) {
    watch.armed = true;
    ClearGlyphCache();
    // Each clock use is a wait. If TryAcquire fails there, the semaphore is being held across a
    // wait, and that is counted.
    if (!Locks().frame.TryAcquire())
      ++waitsHolding;
    else
      Locks().frame.Release();
  };
  for (Shown shown : {Shown::kMessage, Shown::kInPlane})
    EXPECT_EQ(Show({"", shown, "abc", 1, 12, 16, false}, {}), 1);
  // The fake source is put back before watch goes out of scope, so nothing is left pointing at it.
  SetGlyphSource(&*fake_);
  // More than 40 counted fetches show that many frames really drew glyphs, so the zero counts
  // below cover real drawing.
  EXPECT_GT(watch.fetched, 40);
  EXPECT_EQ(watch.unheld, 0);
  EXPECT_EQ(waitsHolding, 0);
}

// Ruby characters are 1 x 1 glyphs standing one row above the ruby font's baseline; the row
// above their outline shows three masked pixels centred on each one's x.
class RubyTest : public MessageFixture {
 protected:
  std::vector<int32_t> RubyXs(const graphics::Plane& p, int32_t baseTop) {
    // For baseTop 40 this is row 34.
    const int row = baseTop - 12 + 8 - 1 - 1;
    std::vector<int32_t> xs;
    // x runs from 1 to 198 so that x - 1 and x + 1 stay inside the scanned width. Three non-zero
    // masks in a row mark one ruby centre.
    for (int x = 1; x + 1 < kScreenWForRuby; ++x)
      if (MaskAt(p, x - 1, row) != 0 && MaskAt(p, x, row) != 0 && MaskAt(p, x + 1, row) != 0)
        xs.push_back(x);
    return xs;
  }
  static constexpr int kScreenWForRuby = 200;
};

TEST_F(RubyTest, RubyStandsOverItsCharacterSpacedByAdvancesOrByThirds) {
  const std::string ruby = kHan, base = kHan2;
  // group(n) builds "(Y", then n ruby characters, then ")", then the base character. The last two
  // cases put a one-ruby group in front of a four-ruby group.
  const auto group = [&](int n) {
    std::string g = "(Y";
    for (int i = 0; i < n; ++i) g += ruby;
    return g + ")" + base;
  };
  struct Case {
    const char* name;
    bool message;  // ShowMessage, else DrawTextToPlane
    int rubyAdvance;
    std::string text;
    std::vector<int32_t> xs;
  };
  const Case cases[] = {
      {"message, one", true, 10, group(1), {47}},
      {"message, two", true, 10, group(2), {43, 53}},
      {"message, three", true, 10, group(3), {37, 47, 57}},
      {"message, four take the previous offset", true, 10, group(1) + group(4), {47, 72, 82, 92}},
      {"plane, one", false, 15, group(1), {45}},
      {"plane, two of width 30 start 5 right", false, 15, group(2), {45, 53}},
      {"plane, three", false, 15, group(3), {30, 38, 46}},
      {"plane, four take the previous offset", false, 15, group(1) + group(4), {45, 70, 78, 86}},
  };
  Settings().fadeIn = 1;
  for (const Case& c : cases) {
    // The glyph for code point 0x554A is swapped for each case's advance. The cache is cleared so
    // the new glyph is used, not one from an earlier case.
    fake_->SetGlyph(0x554A, testing::MakeGlyph({{64}}, 0, 1, c.rubyAdvance));
    ClearGlyphCache();
    graphics::Plane& plane = Graphics().messageText;
    // The plane's mask is zeroed so that only this case's drawing shows in the scanned row.
    FillPlane(plane, 0, 0);
    LayoutRequest layout;
    layout.left = kLeft;
    layout.top = kTop;
    layout.right = layout.bottom = 300;
    if (c.message)
      EXPECT_EQ(ShowMessage(c.text, layout, 16, false, true, {}), 1);
    else
      DrawTextToPlane(plane, c.text, {kLeft, kTop, 300, 300}, {});
    EXPECT_EQ(RubyXs(plane, kTop), c.xs) << c.name;
    // Only the cases with a four-ruby group expect four centres. Those cases, and only those, must
    // produce the one report.
    const bool four = c.xs.size() == 4;
    EXPECT_EQ(NewMessages(), four ? std::vector<std::string>{"注音可用字数已超出上限"}
                                  : std::vector<std::string>{})
        << c.name << ": reported once, at layout";
  }
}

class MessageWindowTest : public MessageFixture {
 protected:
  // Every source plane gets its own grey, so the colour at a probe tells which plane it came from.
  static constexpr uint32_t kBack = 0x101010, kFrame = 0xA0A0A0, kOver = 0xC0C0C0, kName = 0xB0B0B0,
                            kText = 0xD0D0D0, kFixed = 0xE0E0E0;
  struct Probe {
    int x, y;
  };
  // frame, text, region 120, region 130, name frame, name text, the bar's fixed picture
  static constexpr Probe kProbes[] = {{20, 20}, {30, 20}, {40, 20},  {50, 20},
                                      {20, 75}, {30, 75}, {130, 510}};

  void SetUp() override {
    MessageFixture::SetUp();
    auto& g = Graphics();
    // The frame, over-picture and name planes are fully opaque. The wnd[2] mask stays 0 except at
    // the two region probes, which get 120 and 130. The message text plane's mask stays 0 except
    // at the text and name-text probes.
    FillPlane(g.wnd[0], kFrame, 255);
    FillPlane(g.wnd[1], kOver, 255);
    FillPlane(g.wnd[2], 0, 0);
    FillPlane(g.wnd[3], kName, 255);
    FillPlane(g.messageText, kText, 0);
    // This block is the bar's fixed picture inside the name plane. It covers (124, 504) to (202,
    // 573) and holds the last probe at (130, 510).
    for (int y = 504; y < 574; ++y)
      for (int x = 124; x < 203; ++x) SetRgb(g.wnd[3], x, y, kFixed);
    SetMask(g.wnd[2], kProbes[2], 120);
    SetMask(g.wnd[2], kProbes[3], 130);
    SetMask(g.messageText, kProbes[1], 255);
    SetMask(g.messageText, kProbes[5], 255);
    MessageWindowState& m = Text().message;
    const int32_t message[4] = {10, 10, 110, 60}, name[4] = {10, 70, 60, 90};
    std::copy(std::begin(message), std::end(message), m.messageRect);
    std::copy(std::begin(name), std::end(name), m.nameRect);
    // StartMessageWindow is called after the planes and both rectangles are set.
    StartMessageWindow();
  }

  static void SetMask(graphics::Plane& p, Probe at, uint8_t v) {
    p.maskBits[graphics::MaskOffset(p, at.x, at.y)] = v;
  }
  static void SetRgb(graphics::Plane& p, int x, int y, uint32_t rgb) {
    // rgb is stored low byte first across the pixel's three colour bytes. The mask is left as it
    // was.
    uint8_t* c = p.colorBits + graphics::ColorOffset(p, x, y);
    c[0] = uint8_t(rgb);
    c[1] = uint8_t(rgb >> 8);
    c[2] = uint8_t(rgb >> 16);
  }
  // One letter a probe: '.' untouched, F frame, T text, O over picture, N name frame, P the
  // bar's fixed picture, '?' anything else.
  std::string Draw() {
    // The target starts all background with mask 0, so a probe still at kBack was not drawn. The
    // guards catch writes outside the plane.
    GuardedPlane target(kScreenW, kScreenH, false, graphics::kMaskBackBuffer);
    target.Fill(kBack, 0);
    Graphics().hooks.drawMessageWindow(*target);
    EXPECT_TRUE(target.GuardsIntact());
    std::string letters;
    for (const Probe& p : kProbes) {
      switch (target.Rgb(p.x, p.y)) {
        case kBack:
          letters += '.';
          break;
        case kFrame:
          letters += 'F';
          break;
        case kText:
          letters += 'T';
          break;
        case kOver:
          letters += 'O';
          break;
        case kName:
          letters += 'N';
          break;
        case kFixed:
          letters += 'P';
          break;
        default:
          letters += '?';
      }
    }
    return letters;
  }
};

TEST_F(MessageWindowTest, DrawsFramesBarsAndTextsAsTheFlagsSay) {
  struct Case {
    const char* name;
    uint8_t shown;
    uint8_t names[2];
    int32_t hideSetting, skip, superSkip, autoMode;
    bool ctrl;
    const char* expected;
  };
  const Case cases[] = {
      {"shown", 1, {0, 0}, 0, 0, 0, 0, false, "FTFF..P"},
      {"value 0 hides", 0, {1, 1}, 0, 0, 0, 1, false, "......."},
      {"value 2 hides", 2, {1, 1}, 0, 0, 0, 1, false, "......."},
      {"name window with both flags", 1, {1, 1}, 0, 0, 0, 0, false, "FTFFNTP"},
      {"name mode without a named line", 1, {1, 0}, 0, 0, 0, 0, false, "FTFF..P"},
      {"named line without the name mode", 1, {0, 1}, 0, 0, 0, 0, false, "FTFF..P"},
      {"name mode 2", 1, {2, 1}, 0, 0, 0, 0, false, "FTFF..P"},
      {"auto lights region 120", 1, {0, 0}, 0, 0, 0, 1, false, "FTOF..P"},
      {"skip lights region 130", 1, {0, 0}, 0, 1, 0, 0, false, "FTFO..P"},
      {"skipping with the setting hides both frames", 1, {1, 1}, 1, 1, 0, 0, false, ".T...TP"},
      {"super skip with the setting", 1, {1, 1}, 1, 0, 1, 0, false, ".T...TP"},
      {"Ctrl with the setting", 1, {0, 0}, 1, 0, 0, 0, true, ".T....P"},
      {"the setting alone hides nothing", 1, {0, 0}, 1, 0, 0, 0, false, "FTFF..P"},
      {"Ctrl without the setting", 1, {0, 0}, 0, 0, 0, 0, true, "FTFF..P"},
      {"auto lights over a hidden frame", 1, {0, 0}, 1, 1, 0, 1, false, ".TO...P"},
  };
  for (const Case& c : cases) {
    MessageWindowState& m = Text().message;
    m.windowShown = c.shown;
    m.windowAlpha = 255;
    m.nameShown[0] = c.names[0];
    m.nameShown[1] = c.names[1];
    Settings().hideFrameWhileSkipping = c.hideSetting;
    SkipFlg() = c.skip;
    SuperSkipFlg() = c.superSkip;
    AutoFlg() = c.autoMode;
    // Both control keys are written in every case, so no key state is left over from the case
    // before.
    Input().keyState[platform::keys::kLeftControl] = c.ctrl ? 0x80 : 0;
    EXPECT_EQ(Draw(), c.expected) << c.name;
    // The shown hook is true only for windowShown 1. Values 0 and 2 both hide the window.
    EXPECT_EQ(Graphics().hooks.messageWindowShown(), c.shown == 1) << c.name;
  }
}

TEST_F(MessageWindowTest, BelowFullAlphaFramesAndTextBlendAndTheBarIsLeftOut) {
  MessageWindowState& m = Text().message;
  m.windowShown = 1;
  m.windowAlpha = 128;
  // Skip and auto are set, yet regions 120 and 130 show only the blended frame. Below full alpha,
  // the over picture is not drawn either.
  SkipFlg() = 1;
  AutoFlg() = 1;
  // BlendMasked at 128 over an opaque source: d * 127 / 255 + s * 128 / 255, per byte.
  const auto blend = [](uint32_t d, uint32_t s) {
    const uint32_t b = (d & 0xFF) * 127 / 255 + (s & 0xFF) * 128 / 255;
    return b << 16 | b << 8 | b;
  };
  GuardedPlane target(kScreenW, kScreenH, false, graphics::kMaskBackBuffer);
  target.Fill(kBack, 0);
  DrawMessageWindow(*target);
  // 16 * 127 / 255 = 7 and 160 * 128 / 255 = 80, so the frame byte is 87 (0x57). The text blend
  // over it is 87 * 127 / 255 = 43 plus 208 * 128 / 255 = 104, which is 147 (0x93).
  const uint32_t frame = blend(kBack, kFrame);
  EXPECT_EQ(target.Rgb(20, 20), frame);
  EXPECT_EQ(target.Rgb(30, 20), blend(frame, kText));
  EXPECT_EQ(target.Rgb(40, 20), frame);
  EXPECT_EQ(target.Rgb(50, 20), frame);
  EXPECT_EQ(target.Rgb(130, 510), kBack);
}

TEST_F(MessageWindowTest, LayoutsAreClippedToTheWindowAndModesStored) {
  MessageWindowState& m = Text().message;
  // Words 0 to 3 are the message rectangle and words 4 to 7 the text rectangle. Word 8 is the
  // font. The text rectangle's right and bottom lie left of and above its start, and they are
  // raised to 50 and 60, which makes it empty.
  const int32_t words[12] = {-10, -5, 9999, 9999, 50, 60, 40, 30, 3, 7, 8, 9};
  SetMessageLayout(words);
  EXPECT_EQ(std::vector<int32_t>(m.messageRect, m.messageRect + 4),
            (std::vector<int32_t>{0, 0, kScreenW, kScreenH}));
  EXPECT_EQ(std::vector<int32_t>(m.textRect, m.textRect + 4),
            (std::vector<int32_t>{50, 60, 50, 60}));
  EXPECT_EQ(m.messageFont, 3);
  EXPECT_EQ(std::vector<int32_t>(m.layoutWords, m.layoutWords + 12),
            std::vector<int32_t>(words, words + 12));

  // Words 0 to 3 are the name rectangle and words 4 to 7 its text rectangle, clipped to the
  // screen. Words 8 and 9 are the source and word 10 the font. All 16 words are kept.
  const int32_t nameWords[16] = {5, 6, 7, 8, 1, 2, 300, 900, 11, 12, 9, 0, 0, 0, 0, 4};
  SetNameLayout(nameWords);
  EXPECT_EQ(std::vector<int32_t>(m.nameRect, m.nameRect + 4), (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(std::vector<int32_t>(m.nameTextRect, m.nameTextRect + 4),
            (std::vector<int32_t>{1, 2, kScreenW, kScreenH}));
  EXPECT_EQ(m.nameSource[0], 11);
  EXPECT_EQ(m.nameSource[1], 12);
  EXPECT_EQ(m.nameFont, 9);
  EXPECT_EQ(m.nameLayoutWords[15], 4);

  // The first argument is kept in nameShown[0]. nameCentred becomes 1 for 2 and 0 for 0, and the
  // alpha is clamped into 0 to 255.
  SetWindowModes(2, 1, 300);
  EXPECT_EQ(m.nameShown[0], 2);
  EXPECT_EQ(m.nameCentred, 1);
  EXPECT_EQ(m.windowShown, 1);
  EXPECT_EQ(m.windowAlpha, 255);
  SetWindowModes(0, 2, -3);
  EXPECT_EQ(m.nameCentred, 0);
  EXPECT_EQ(m.windowShown, 2);
  EXPECT_EQ(m.windowAlpha, 0);
}

TEST_F(MessageWindowTest, ClearTextRectClearsTheClippedMaskOnly) {
  const struct {
    int32_t left, top, right, bottom;
    int x0, y0, x1, y1;  // what is left after clipping
  } cases[] = {
      {-5, 10, 20, 30, 0, 10, 20, 30},
      {200, 560, 220, 600, 200, 560, kScreenW, kScreenH},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, kScreenW, kScreenH},
  };
  graphics::Plane& p = Graphics().messageText;
  for (const auto& c : cases) {
    FillPlane(p, kText, 200);
    ClearTextRect(c.left, c.top, c.right, c.bottom);
    int wrong = 0;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        wrong += MaskAt(p, x, y) != (inside ? 0 : 200) || RgbAt(p, x, y) != kText;
      }
    EXPECT_EQ(wrong, 0) << c.left << "," << c.top;
  }
}

TEST_F(MessageWindowTest, ShowLineDrawsTheNameThenTheMessage) {
  // The message window is (10, 10) to (190, 110), with text from (20, 20). The name window is (10,
  // 120) to (110, 150), with text from (10, 122).
  const int32_t words[12] = {10, 10, 190, 110, 20, 20, 180, 100, 0, 0, 0, 0};
  const int32_t nameWords[16] = {10, 120, 110, 150, 10, 122, 110, 150, 0, 0, 0};
  SetMessageLayout(words);
  SetNameLayout(nameWords);
  graphics::Plane& p = Graphics().messageText;
  LineStyle style;
  style.instant = true;
  for (int32_t nameMode : {0, 1}) {
    // Mask 200 marks pixels that neither window clears.
    FillPlane(p, 0, 200);
    SetWindowModes(nameMode, 1, 255);
    EXPECT_EQ(ShowLine("ab", true, "x", style, {}), 1);
    EXPECT_EQ(Text().message.nameShown[1], 1);
    // "ab" is 26 wide: centred in 100 it starts 37 right.
    const int nameX = nameMode == 0 ? 10 : 47;
    EXPECT_EQ(MaskAt(p, nameX, 127), 255) << nameMode;
    EXPECT_EQ(MaskAt(p, nameMode == 0 ? 47 : 10, 127), 0) << nameMode;
    EXPECT_EQ(MaskAt(p, 20, 25), 255) << "the message";
    EXPECT_EQ(MaskAt(p, 185, 105), 0) << "the window is cleared beyond the text";
    EXPECT_EQ(MaskAt(p, 195, 5), 200) << "outside both windows";
    // The name window counts as a hit only in name mode 1 with a named line.
    EXPECT_EQ(InNameWindow(15, 125), nameMode == 1);
    EXPECT_FALSE(InNameWindow(110, 125));
  }
  // A line with no name clears nameShown[1], so the name window no longer takes hits.
  EXPECT_EQ(ShowLine("", false, "x", style, {}), 1);
  EXPECT_EQ(Text().message.nameShown[1], 0);
  EXPECT_FALSE(InNameWindow(15, 125));
  // With windowShown 0, a named line in name mode 1 still gives no name-window hit.
  SetWindowModes(1, 0, 255);
  EXPECT_EQ(ShowLine("ab", true, "x", style, {}), 1);
  EXPECT_FALSE(InNameWindow(15, 125)) << "the window is hidden";
}

}  // namespace
}  // namespace nivar::text
