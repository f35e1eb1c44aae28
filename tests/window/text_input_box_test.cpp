// The text input box in the window: opened by message or script, fed by typed text and keys,
// drawn over the frames the window shows, and read back by the script.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/input_script.h"
#include "platform/key_codes.h"
#include "platform/main_calls.h"
#include "script/registers.h"
#include "script/script_env.h"
#include "script/window_messages.h"
#include "shell/shell_state.h"
#include "text/fake_glyphs.h"
#include "text/text_input.h"
#include "text/text_state.h"
#include "window/window_fixture.h"

namespace nivar {
namespace {

namespace keys = platform::keys;
using Kind = platform::DisplayEvent::Kind;

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};

std::ostream& operator<<(std::ostream& os, const Bgr& c) {
  return os << "(r " << int(c.r) << ", g " << int(c.g) << ", b " << int(c.b) << ")";
}

constexpr Bgr kGrey{90, 90, 90};
constexpr Bgr kRed{0, 0, 255};    // text
constexpr Bgr kGreen{0, 255, 0};  // background
constexpr Bgr kBlue{255, 0, 0};   // brush

class TextInputBoxTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // a, b and c are solid 6 x 10 blocks standing on the baseline, 8 pixels apart.
    std::vector<std::vector<uint8_t>> block(10, std::vector<uint8_t>(6, 64));
    for (char32_t c : {U'a', U'b', U'c'})
      glyphs_->SetGlyph(c, text::testing::MakeGlyph(block, 1, 10, 8));
    text::Text().textInput.settings = {};
    script::SetWindowMessageHandler(&HandleWindowMessage);
    ASSERT_TRUE(Open("ScreenXsize=640\nScreenYsize=480"));
    Shell().activeFlag = 1;
  }
  void TearDown() override {
    text::InputBox().Close();
    text::InputBox().SetNotify(nullptr);
    script::SetWindowMessageHandler(nullptr);
    WindowTest::TearDown();
  }

  // The settings of a 200 x 24 box at (100, 50): red text on green, a blue brush, 15 points.
  static text::TextInputSettings Settings(int32_t maxLength = 30) {
    text::TextInputSettings s;
    s.left = 100;
    s.top = 50;
    s.right = 300;
    s.bottom = 74;
    s.textColour = 0x0000FF;
    s.backgroundColour = 0x00FF00;
    s.brushColour = 0xFF0000;
    s.fontSize = 15;
    s.fontWeight = 500;
    s.maxLength = maxLength;
    return s;
  }

  // A frame of one colour presented to the window.
  void PresentGrey() {
    const int w = display().Shape().clientWidth, h = display().Shape().clientHeight;
    std::vector<uint8_t> frame(size_t(w) * size_t(h) * 3, kGrey.b);
    graphics::Graphics().hooks.submitFrame(frame.data(), w, h, w * 3);
  }

  Bgr Pixel(int x, int y) {
    int w = 0, h = 0;
    const std::vector<uint8_t> image = display().WindowImage(&w, &h);
    const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {image[at], image[at + 1], image[at + 2]};
  }

  void Typed(Kind kind, const std::string& utf8) {
    platform::DisplayEvent e;
    e.kind = kind;
    e.text = utf8;
    HandleWindowEvent(e);
  }

  text::testing::ScopedFakeGlyphs glyphs_;
};

TEST_F(TextInputBoxTest, MessagesOpenAndCloseTheBoxWithTheInputMethod) {
  text::Text().textInput.settings = Settings();
  const int raisedBefore = display().Shape().raised;
  EXPECT_EQ(HandleWindowMessage(kMsgCreateTextInput, 0, 0), 1);
  EXPECT_TRUE(text::IsTextInputOpen());
  platform::WindowShape shape = display().Shape();
  EXPECT_TRUE(shape.textInput);
  EXPECT_EQ(shape.raised, raisedBefore + 1);
  EXPECT_EQ(shape.textInputX, 100);
  EXPECT_EQ(shape.textInputY, 50);
  EXPECT_EQ(shape.textInputWidth, 200);
  EXPECT_EQ(shape.textInputHeight, 24);
  // 15 points at 96 dpi in the window: a cell of 20 pixels.
  const std::vector<text::FaceRequest> requests = glyphs_->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().pixelHeight, 20);

  // A second open is ignored.
  EXPECT_EQ(HandleWindowMessage(kMsgCreateTextInput, 0, 0), 0);
  EXPECT_TRUE(text::IsTextInputOpen());

  Typed(Kind::kTextInput, "ab");
  EXPECT_EQ(HandleWindowMessage(kMsgDestroyTextInput, 0, 0), 0);
  EXPECT_FALSE(text::IsTextInputOpen());
  EXPECT_FALSE(display().Shape().textInput);
  EXPECT_EQ(text::InputBox().Result(), "\xA3\xE1\xA3\xE2");
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TextInputBoxTest, AFontThatCannotBeMadeIsReportedAndNothingOpens) {
  struct Case {
    const char* name;
    int32_t points;
  } cases[] = {{"no size", 0}, {"negative", -4}, {"beyond the largest font", 100000}};
  for (const Case& c : cases) {
    text::TextInputSettings s = Settings();
    s.fontSize = c.points;
    text::Text().textInput.settings = s;
    const size_t before = BoxTexts().size();
    EXPECT_EQ(HandleWindowMessage(kMsgCreateTextInput, 0, 0), 0) << c.name;
    EXPECT_FALSE(text::IsTextInputOpen()) << c.name;
    EXPECT_FALSE(display().Shape().textInput) << c.name;
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), before + 1) << c.name;
    EXPECT_EQ(texts.back(), "EditBox内字体更改错误") << c.name;
  }
}

TEST_F(TextInputBoxTest, TheOpenBoxHasTheKeyboard) {
  text::Text().textInput.settings = Settings();
  ASSERT_EQ(HandleWindowMessage(kMsgCreateTextInput, 0, 0), 1);
  input().keyClickSwitch = 1;
  SkipFlg() = 1;
  Typed(Kind::kTextInput, "abc");
  // Editing keys go to the box; the game sees no arrow, click, function key or quit, and skip
  // mode stays on.
  for (int key : {keys::kLeft, keys::kBackspace, keys::kHome, keys::kDelete, keys::kEnd,
                  keys::kEscape, keys::kF1, keys::kSpace, keys::kUp}) {
    Key(key, true);
    Key(key, false);
  }
  EXPECT_EQ(text::InputBox().View().text, "c");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(SkipFlg(), 1);
  EXPECT_EQ(Shell().quitPosted, 0);
  EXPECT_EQ(input().arrowFlags[kArrowLeft], 0);
  EXPECT_EQ(input().arrowFlags[kArrowUp], 0);
  EXPECT_EQ(input().functionKeyFlags[0], 0);
  EXPECT_EQ(input().rightPressFlag, 0);

  // Enter closes the box and is no click; its release reaches the game as usual.
  Key(keys::kReturn, true);
  EXPECT_FALSE(text::IsTextInputOpen());
  EXPECT_EQ(input().returnFlag, 0);
  EXPECT_EQ(input().pressFlags[255], 0);
  Key(keys::kReturn, false);
  EXPECT_EQ(text::InputBox().Result(), "\xA3\xE3");

  // Closed, the keys are the game's again.
  Key(keys::kLeft, true);
  EXPECT_EQ(input().arrowFlags[kArrowLeft], 1);
}

TEST_F(TextInputBoxTest, TheBoxIsDrawnOverTheFrameAtItsRectangle) {
  text::Text().textInput.settings = Settings();
  PresentGrey();
  ASSERT_EQ(HandleWindowMessage(kMsgCreateTextInput, 0, 0), 1);
  // Shown as it opens, before any frame or typing.
  EXPECT_EQ(Pixel(150, 51), kBlue);
  Typed(Kind::kTextInput, "ab");
  Typed(Kind::kTextEditing, "c");
  // The cell is 20 high (ascent 15) in a 24-high box, so the line's top is 2 rows down; the text
  // starts a pixel in. Glyph blocks: pen + 1 .. pen + 6 across, rows 7 .. 16 of the box.
  struct Probe {
    const char* name;
    int x, y;  // in the box
    Bgr colour;
  } probes[] = {
      {"brush above the line", 4, 1, kBlue},
      {"brush below the line", 4, 22, kBlue},
      {"brush left of the text", 0, 10, kBlue},
      {"background above a glyph", 4, 3, kGreen},
      {"first glyph", 4, 12, kRed},
      {"between two glyphs", 9, 12, kGreen},
      {"second glyph", 12, 12, kRed},
      {"composition glyph", 20, 12, kRed},
      // The composition is underlined one row below the baseline (row 2 + 15).
      {"composition underline", 19, 18, kRed},
      {"committed text not underlined", 9, 18, kGreen},
      {"caret after the composition", 25, 20, kRed},
      {"brush after the caret", 26, 20, kBlue},
      {"brush at the far end", 199, 12, kBlue},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(100 + p.x, 50 + p.y), p.colour) << p.name;
  EXPECT_EQ(Pixel(99, 60), kGrey);
  EXPECT_EQ(Pixel(300, 60), kGrey);
  EXPECT_EQ(Pixel(150, 49), kGrey);
  EXPECT_EQ(Pixel(150, 74), kGrey);

  // A frame presented while the box is open gets the box too.
  PresentGrey();
  EXPECT_EQ(Pixel(104, 62), kRed);

  // Closed, the frame underneath comes back without a new presentation.
  HandleWindowMessage(kMsgDestroyTextInput, 0, 0);
  EXPECT_EQ(Pixel(104, 62), kGrey);
  EXPECT_EQ(Pixel(150, 51), kGrey);
}

TEST_F(TextInputBoxTest, ScriptOpensTheBoxTheUserTypesAndTheScriptFetchesTheName) {
  testing::ScriptEnv env;
  env.AddScript("Open.dat",
                "50(\"_Name\",1)\n"
                "50(\"_Open\",0)\n"
                "52(\"_Name\",\"unset\")\n"
                "91(100,50,300,74,255,0,0,0,255,0,0,0,255,15,500,\"Li\",30)\n"
                "90()\n"
                "92(_Open)\n"
                "93(\"_Name\")\n");
  env.AddScript("Fetch.dat",
                "92(_Open)\n"
                "93(\"_Name\")\n");

  // The script thread asks the window to open the box and waits for the main thread.
  std::atomic<bool> done{false};
  std::thread scriptThread([&] {
    env.Run(env.Load(1, "Open.dat"));
    done = true;
  });
  while (!done) platform::MainCalls().Drain();
  scriptThread.join();
  EXPECT_TRUE(text::IsTextInputOpen());
  EXPECT_EQ(script::IntRead("_Open"), 1);
  // Fetching while the box is open leaves the register alone.
  EXPECT_EQ(env.Reports(), std::vector<std::string>{"EditBox未结束时不能使用EditboxGetItem指令"});
  std::string name;
  ASSERT_TRUE(script::CharRead("_Name", &name));
  EXPECT_EQ(name, "unset");
  const text::TextInputSettings& s = text::Text().textInput.settings;
  EXPECT_EQ(s.textColour, 0x0000FFu);
  EXPECT_EQ(s.backgroundColour, 0x00FF00u);
  EXPECT_EQ(s.brushColour, 0xFF0000u);
  EXPECT_EQ(s.maxLength, 30);

  // The user, through scripted input as the main loop plays it.
  std::vector<platform::TimedEvent> events;
  std::string error;
  ASSERT_TRUE(
      platform::ParseInputScript("0 text \" Lei\"\n"
                                 "100 key backspace\n"
                                 "200 compose \"ni\"\n"
                                 "300 compose \"\"\n"
                                 "300 text \"你\\\\\"\n"
                                 "400 key return\n",
                                 &events, &error))
      << error;
  platform::InputScript input(std::move(events));
  platform::DisplayEvent e;
  while (input.Next(1000, 0, {}, &e)) HandleWindowEvent(e);
  EXPECT_FALSE(text::IsTextInputOpen());

  env.Run(env.Load(1, "Fetch.dat"));
  EXPECT_EQ(script::IntRead("_Open"), 0);
  ASSERT_TRUE(script::CharRead("_Name", &name));
  // "Li Le你\": full-width letters and space, the backslash pair, the Chinese character kept.
  EXPECT_EQ(name, "\xA3\xCC\xA3\xE9\xA1\xA1\xA3\xCC\xA3\xE5\xC4\xE3\x81\x8F");
}

}  // namespace
}  // namespace nivar
