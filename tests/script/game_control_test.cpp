// Quitting the game from a script, clearing every layer, and the text dialog a script waits on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "platform/main_calls.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/window_messages.h"
#include "story_fixture.h"
#include "text/text_input.h"
#include "text/text_input_view.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

// Each test sets g_confirmQuit to choose whether Window accepts a close. g_closeRequests counts
// every kMsgClose, and g_openedWith keeps the box settings captured right after Window opens the
// text input.
bool g_confirmQuit = false;
int g_closeRequests = 0;
text::TextInputSettings g_openedWith;

// The window's side: a confirmed close destroys it, after which it answers no call; the text
// input box opens as the window opens it.
intptr_t Window(uint32_t message, intptr_t, intptr_t) {
  switch (message) {
    case script::kMsgClose:
      ++g_closeRequests;
      // Closing MainCalls is what the quit tests treat as confirmation: the script's thread then
      // ends with kEnd.
      if (g_confirmQuit) platform::MainCalls().Close();
      return 0;
    case script::kMsgCreateTextInput: {
      const bool opened = text::OpenTextInput(text::TextInputDisplay{});
      // The settings are captured at open time, so the dialog test can check them after the box
      // has closed.
      g_openedWith = text::InputBox().View().settings;
      return opened ? 1 : 0;
    }
    case script::kMsgDestroyTextInput:
      text::InputBox().Close();
      return 0;
    default:
      return 0;
  }
}

class GameControlTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // After a fatal failure in the base setup there is nothing to reset, and the assertions below
    // must not run.
    if (HasFatalFailure()) return;
    g_confirmQuit = false;
    g_closeRequests = 0;
    g_openedWith = {};
    // Attaching the test thread lets calls sent through MainCalls be answered here while the
    // script runs.
    platform::MainCalls().Attach(std::this_thread::get_id(), [] {});
    script::SetWindowMessageHandler(&Window);
    // _after shows whether the statement after the tested one ran, and _name is the text dialog's
    // destination.
    ASSERT_TRUE(script::CreateRegister("_after", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("_name", script::kRegChar));
  }
  void TearDown() override {
    // The box is closed here, so a test that fails partway through a dialog leaves no open box for
    // the next test.
    text::InputBox().Close();
    script::SetWindowMessageHandler(nullptr);
    StoryTest::TearDown();
  }

  // Runs `line` followed by a statement that marks that the thread went on.
  script::Executed RunThenMark(const std::string& line) {
    // _after is reset first, so a 1 afterwards can only come from this run reaching the marking
    // statement 55.
    script::InsertRegister("_after", 0);
    env_->AddScript("q.dat", line + "\r\n55(\"_after\",1)\r\n");
    return env_->Run(env_->Load(0, "q.dat"));
  }

  static std::string Name() {
    std::string out;
    script::CharRead("_name", &out);
    return out;
  }
};

TEST_F(GameControlTest, GameQuitEndsTheThreadOnlyWhenThePlayerConfirms) {
  // Without confirmation, instruction 133 only sends the close request, and the thread goes on to
  // mark _after.
  EXPECT_NE(RunThenMark("133()"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("_after"), 1);
  EXPECT_EQ(g_closeRequests, 1);

  g_confirmQuit = true;
  // Once the close is confirmed the thread ends, the marking line never runs, and exactly one more
  // request has been counted.
  EXPECT_EQ(RunThenMark("133()"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("_after"), 0);
  EXPECT_EQ(g_closeRequests, 2);
}

TEST_F(GameControlTest, AllLayersClearZeroesTheSlotsInUseOnly) {
  graphics::GraphicsState& g = graphics::Graphics();
  const int inUse = g.config.maxLayer;
  ASSERT_LT(inUse, graphics::kLayerCapacity);
  // Live and staged slots get different fill bytes, so a cleared slot can be told from an
  // untouched one in each array. maxLayer has to be below capacity for an untouched tail to exist.
  std::memset(g.layers.live, 0xAB, sizeof g.layers.live);
  std::memset(g.layers.staged, 0xCD, sizeof g.layers.staged);
  Run({"134()"});
  // The raw bytes are compared, so any field left nonzero in a slot shows up.
  auto allBytes = [](const graphics::LayerSlot& slot, uint8_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&slot);
    for (size_t i = 0; i < sizeof slot; ++i)
      if (bytes[i] != value) return false;
    return true;
  };
  for (int i = 0; i < graphics::kLayerCapacity; ++i) {
    // Slots below config.maxLayer must be all zero, and every slot from maxLayer up must keep its
    // fill byte.
    EXPECT_TRUE(allBytes(g.layers.live[i], i < inUse ? 0x00 : 0xAB)) << i;
    EXPECT_TRUE(allBytes(g.layers.staged[i], i < inUse ? 0x00 : 0xCD)) << i;
  }
}

TEST_F(GameControlTest, TheNoOperationsReadTheirArgumentsAndGoOn) {
  // 142 takes an integer and 148 a text and an integer. Neither ends the thread nor adds a
  // message, and both let the marking line run.
  EXPECT_NE(RunThenMark("142(3)"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("_after"), 1);
  EXPECT_NE(RunThenMark("148(\"a\",3)"), script::Executed::kEnd);
  EXPECT_EQ(script::IntRead("_after"), 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(GameControlTest, TextInputDialogWaitsForTheTextAndKeepsTheScriptsBox) {
  text::TextInputSettings own;
  own.left = 1;
  own.maxLength = 6;
  // The script's own text-input settings get distinctive values, and the last checks show the
  // dialog leaves them unchanged.
  text::Text().textInput.settings = own;
  // At 500 ms on the test timeline the player commits xyz and presses Enter. The dialog blocks the
  // script until then.
  timeline_.After(500, [] {
    text::InputBox().Commit("xyz");
    text::InputBox().Key(text::TextInputKey::kEnter);
  });
  const uint32_t start = platform::TickMs();
  EXPECT_NE(RunThenMark("172(\"abc\",_name)"), script::Executed::kEnd);
  // The run took at least the 500 ms the timeline waited before answering.
  EXPECT_GE(platform::TickMs() - start, 500u);
  // The stored name is the initial text followed by the typed text, passed through the same
  // normalising as text input.
  EXPECT_EQ(Name(), text::NormaliseTextInput("abcxyz"));
  EXPECT_EQ(script::IntRead("_after"), 1);
  EXPECT_FALSE(text::IsTextInputOpen());
  // The dialog's box lay in the middle of the screen and held the initial text.
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  EXPECT_EQ(g_openedWith.left + g_openedWith.right, c.screenWidth);
  EXPECT_EQ(g_openedWith.top + g_openedWith.bottom, c.screenHeight);
  EXPECT_STREQ(g_openedWith.initialText, "abc");
  EXPECT_EQ(text::Text().textInput.settings.left, 1);
  EXPECT_EQ(text::Text().textInput.settings.maxLength, 6);
}

TEST_F(GameControlTest, TextInputDialogEndsTheThreadOnQuitAndClosesTheBox) {
  // Setting the quit flag while the dialog waits ends the thread and closes the box, and the
  // stored name keeps its old value.
  timeline_.After(300, [] { script::State().quit.store(true); });
  script::InsertRegister("_name", 0, "kept");
  EXPECT_EQ(RunThenMark("172(\"abc\",_name)"), script::Executed::kEnd);
  EXPECT_FALSE(text::IsTextInputOpen());
  EXPECT_EQ(Name(), "kept");
  EXPECT_EQ(script::IntRead("_after"), 0);
}

TEST_F(GameControlTest, TextInputDialogRefusesWhileTheBoxIsOpen) {
  // With the box already open, instruction 172 refuses: it reports once, leaves _name as it was
  // and lets the script go on.
  ASSERT_TRUE(text::InputBox().Open(text::TextInputSettings{}));
  script::InsertRegister("_name", 0, "kept");
  EXPECT_NE(RunThenMark("172(\"abc\",_name)"), script::Executed::kEnd);
  EXPECT_EQ(Name(), "kept");
  EXPECT_EQ(script::IntRead("_after"), 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"TextInputDialog指令 : 文字输入框正在使用中"});
}

}  // namespace
}  // namespace nivar::testing
