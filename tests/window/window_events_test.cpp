/*
 * Drives the main window's event and message handlers through the WindowTest fixture and checks
 * what they change: shell, window and input state, the headless display, and the recorded message
 * boxes. Table-driven tests reset ShellState, WindowState and InputState and reopen the window for
 * each case, so no case inherits a posted quit, a changed mode or a hook from the one before.
 * Answers for confirmation boxes are queued before the event that shows them. CursorTableTest
 * writes cursor files and an INI section in its SetUp before opening the window, and its tests
 * read the cursor table that results.
 */
#include "shell/window_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/encoding.h"
#include "platform/frame_image.h"
#include "platform/input_script.h"
#include "platform/key_codes.h"
#include "platform/main_calls.h"
#include "shell/input_thread.h"
#include "shell/program_icon.h"
#include "shell/shell_state.h"
#include "support/cursor_writer.h"
#include "window/window_fixture.h"

namespace nivar {
namespace {

using platform::BoxAnswer;
namespace keys = platform::keys;

class WindowEventsTest : public testing::WindowTest {};

TEST_F(WindowEventsTest, QuitConfirmationDecidesWhetherTheGameEnds) {
  // One way of asking to quit, the answer queued for the confirmation box, and whether that answer
  // should end the game.
  struct Case {
    const char* name;
    std::function<void(WindowEventsTest&)> ask;
    BoxAnswer answer;  // the close box answers as Cancel
    bool quits;
  } cases[] = {
      {"close request, OK",
       [](WindowEventsTest&) {
         platform::DisplayEvent e;
         e.kind = platform::DisplayEvent::Kind::kCloseRequested;
         HandleWindowEvent(e);
       },
       BoxAnswer::kOk, true},
      {"close request, closed box",
       [](WindowEventsTest&) {
         platform::DisplayEvent e;
         e.kind = platform::DisplayEvent::Kind::kCloseRequested;
         HandleWindowEvent(e);
       },
       BoxAnswer::kCancel, false},
      {"Escape, OK", [](WindowEventsTest& t) { t.Key(keys::kEscape); }, BoxAnswer::kOk, true},
      {"Escape, cancel", [](WindowEventsTest& t) { t.Key(keys::kEscape); }, BoxAnswer::kCancel,
       false},
      {"close message, OK", [](WindowEventsTest&) { HandleWindowMessage(kMsgClose, 0, 0); },
       BoxAnswer::kOk, true},
  };
  for (const Case& c : cases) {
    // Without these resets, a quit posted by an OK case would still count in the next case, and
    // the quitPosted check expects exactly 0 or 1.
    Shell() = ShellState{};
    Window() = WindowState{};
    Input() = InputState{};
    ASSERT_TRUE(Open());
    // Starts at 1 so a confirmed quit can be seen clearing it, while a cancelled one leaves it at
    // 1.
    Shell().activeFlag = 1;
    int moviesStopped = 0;
    Window().hooks.stopMovies = [&] { ++moviesStopped; };
    // Counted before asking, so the check below needs exactly one new box whatever Open itself
    // showed.
    const size_t before = boxes_.Shown().size();
    // The answer is queued before the ask because the handler shows and answers the box while it
    // runs.
    boxes_.QueueAnswer(c.answer);
    c.ask(*this);
    const std::vector<platform::BoxRequest> shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), before + 1) << c.name;
    EXPECT_EQ(shown.back().caption, "确认");
    EXPECT_EQ(shown.back().text, "真的确定要退出这个游戏么？");
    EXPECT_EQ(shown.back().buttons, platform::BoxButtons::kOkCancel);
    // A confirmed quit posts one quit, stops movies once, clears the active flag and moves to the
    // destroying mode; a cancel changes none of these.
    EXPECT_EQ(Shell().quitPosted, c.quits ? 1 : 0) << c.name;
    EXPECT_EQ(moviesStopped, c.quits ? 1 : 0) << c.name;
    EXPECT_EQ(Shell().activeFlag, c.quits ? 0 : 1) << c.name;
    EXPECT_EQ(modes().mode, c.quits ? kModeDestroying : kModeWindowed) << c.name;
    // The question comes after a minimised window is back; a confirmed quit takes the window
    // off the screen at once, before the shutdown's pause.
    EXPECT_EQ(display().Shape().restored, 1) << c.name;
    EXPECT_EQ(display().Shape().open, !c.quits) << c.name;
  }
}

// The window carries the program's icon: the demo's logo, a red ring with a bar on a clear field.
TEST_F(WindowEventsTest, WindowShowsTheProgramIcon) {
  // The icon is 64 by 64, so (32, 32) is its centre and the probes below sit 25 pixels right of
  // it, 12 down and right of it, and 22 above it.
  ASSERT_TRUE(Open());
  EXPECT_EQ(display().Shape().iconWidth, 64);
  EXPECT_EQ(display().Shape().iconHeight, 64);
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  const std::span<const uint8_t> png = ProgramIconPng();
  ASSERT_TRUE(platform::DecodePngRgba(png.data(), png.size(), &rgba, &width, &height));
  auto pixel = [&](int x, int y) {
    // Four bytes per pixel in rows of width pixels: (57, 32) in a 64-wide image starts at byte (32
    // * 64 + 57) * 4 = 8420.
    return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);            // a clear corner
  EXPECT_EQ(pixel(32 + 25, 32)[0], 0xe0);  // the ring, opaque red
  EXPECT_EQ(pixel(32 + 25, 32)[3], 0xff);
  EXPECT_EQ(pixel(32 + 12, 32 + 12)[3], 0);  // its hole
  EXPECT_EQ(pixel(32, 10)[1], 0xf0);         // the bar
}

TEST_F(WindowEventsTest, QuitMenuStoresItsAnswer) {
  // button is what the quit-menu hook returns (-1 for a closed menu), and stored is what the
  // handler should write through the pointer in the message; closeAnswer matters only for the exit
  // button.
  struct Case {
    const char* name;
    int button;
    bool withTitleHook;
    BoxAnswer closeAnswer;
    int32_t stored;
    bool quits;
  } cases[] = {
      {"return to title", kQuitMenuTitle, true, BoxAnswer::kOk, 42, false},
      {"return to title without a title screen", kQuitMenuTitle, false, BoxAnswer::kOk, 0, false},
      {"end the game", kQuitMenuExit, true, BoxAnswer::kOk, 0, true},
      {"end the game, then cancel", kQuitMenuExit, true, BoxAnswer::kCancel, 0, false},
      {"closed menu", -1, true, BoxAnswer::kOk, 0, false},
  };
  for (const Case& c : cases) {
    Shell() = ShellState{};
    Window() = WindowState{};
    Input() = InputState{};
    ASSERT_TRUE(Open());
    Window().hooks.showQuitMenu = [&] { return c.button; };
    if (c.withTitleHook) Window().hooks.returnToTitle = [] { return intptr_t{42}; };
    // Only the exit choice asks for confirmation. boxes_ is not reset between cases, so an answer
    // queued for another button would stay queued for a later case.
    if (c.button == kQuitMenuExit) boxes_.QueueAnswer(c.closeAnswer);
    // -99 marks the slot as unwritten; every case expects the handler to overwrite it, with the
    // title hook's 42 or with 0.
    int32_t answer = -99;
    // The answer's address travels as the message's first parameter, and the message itself
    // returns 0.
    EXPECT_EQ(HandleWindowMessage(kMsgQuitMenu, reinterpret_cast<intptr_t>(&answer), 0), 0);
    EXPECT_EQ(answer, c.stored) << c.name;
    EXPECT_EQ(Shell().quitPosted, c.quits ? 1 : 0) << c.name;
  }
}

TEST_F(WindowEventsTest, WindowMessagesReachTheDisplay) {
  ASSERT_TRUE(Open());
  // Each input-method switch should bring the window forward again, so the raised count must grow
  // both times.
  int raised = display().Shape().raised;
  HandleWindowMessage(kMsgInputMethod, 1, 0);
  EXPECT_TRUE(display().Shape().textInput);
  EXPECT_GT(display().Shape().raised, raised);
  raised = display().Shape().raised;
  HandleWindowMessage(kMsgInputMethod, 0, 0);
  EXPECT_FALSE(display().Shape().textInput);
  EXPECT_GT(display().Shape().raised, raised);

  HandleWindowMessage(kMsgCaptureMouse, 0, 0);
  EXPECT_TRUE(display().Shape().mouseCaptured);
  HandleWindowMessage(kMsgReleaseMouse, 0, 0);
  EXPECT_FALSE(display().Shape().mouseCaptured);

  HandleWindowMessage(kMsgMovieInactive, 0, 0);
  EXPECT_EQ(BoxTexts().back(), "Movie再生:非アクティブ時にMovie再生を行う事は出来ません");

  uint32_t seen = 0;
  // The handler passes a message it does not handle itself to this hook and returns the hook's
  // value as its result, here 2 + 3 = 5.
  Window().hooks.otherMessage = [&](uint32_t m, intptr_t w, intptr_t l) {
    seen = m;
    return w + l;
  };
  EXPECT_EQ(HandleWindowMessage(kMsgOpenConfigWindow, 2, 3), 5);
  EXPECT_EQ(seen, kMsgOpenConfigWindow);

  // Dialog 132: the caller's question, 1 for OK.
  const std::string question = platform::Utf8ToGbk("确定吗？");
  // The question arrives as a pointer to GBK text, and the box shows it as UTF-8. One Cancel is
  // queued, so the first ask returns 0 and the second, with nothing queued, returns 1.
  boxes_.QueueAnswer(platform::BoxAnswer::kCancel);
  EXPECT_EQ(HandleWindowMessage(kMsgConfirmDialog, reinterpret_cast<intptr_t>(question.c_str()), 0),
            0);
  EXPECT_EQ(BoxTexts().back(), "确定吗？");
  EXPECT_EQ(HandleWindowMessage(kMsgConfirmDialog, reinterpret_cast<intptr_t>(question.c_str()), 0),
            1);
}

TEST_F(WindowEventsTest, ToolWindowsTakeTheirCommandsAndKeepInputFromTheGame) {
  ASSERT_TRUE(Open());
  std::string got;
  // An empty return means the command was accepted; any other text is the reason for refusing it.
  Window().hooks.toolCommand = [&](const std::string& command) {
    got = command;
    return command == "press ok" ? std::string() : std::string("unknown");
  };
  platform::DisplayEvent command;
  command.kind = platform::DisplayEvent::Kind::kToolCommand;
  command.text = "press ok";
  const size_t boxes = BoxTexts().size();
  HandleWindowEvent(command);
  EXPECT_EQ(got, "press ok");
  // An accepted command shows no box.
  EXPECT_EQ(BoxTexts().size(), boxes);

  // A modal window of ours open: the game sees no key, but the window's commands still arrive.
  bool modal = true;
  Window().hooks.modalWindowOpen = [&] { return modal; };
  // F1 + 2 is F3, whose flag sits at index 2.
  Key(keys::kF1 + 2);
  EXPECT_EQ(input().functionKeyFlags[2], 0);
  command.text = "press nothing";
  HandleWindowEvent(command);
  EXPECT_EQ(got, "press nothing");
  // A refused command is reported as "ui <command>: <reason>".
  EXPECT_EQ(BoxTexts().back(), "ui press nothing: unknown") << "a refused command is reported";
  modal = false;
  Key(keys::kF1 + 2);
  EXPECT_EQ(input().functionKeyFlags[2], 1);
}

TEST_F(WindowEventsTest, MessagesFromOtherThreadsRunOnTheMainThread) {
  ASSERT_TRUE(Open());
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  Window().hooks.otherMessage = [&](uint32_t, intptr_t, intptr_t) {
    ranOn = std::this_thread::get_id();
    return intptr_t{9};
  };
  std::atomic<bool> done{false};
  intptr_t result = 0;
  // The hook's result has to come back to the sender, so the main thread keeps draining MainCalls
  // until the sender is done; joining first would leave the queued call unrun.
  std::thread sender([&] {
    result = SendMainWindowMessage(kMsgOpenConfigWindow, 0, 0);
    done = true;
  });
  while (!done) platform::MainCalls().Drain();
  sender.join();
  EXPECT_EQ(result, 9);
  EXPECT_EQ(ranOn, mainThread);
}

TEST_F(WindowEventsTest, DebugModeComesFromItsAccessCode) {
  // Only the exact value 8152 turns the mode on; a neighbouring number, another number and an
  // empty value all leave it off.
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"8152", true}, {"8151", false}, {"2718", false}, {"", false}};
  for (const Case& c : cases) {
    Window() = WindowState{};
    Input() = InputState{};
    ASSERT_TRUE(Open(std::string("EnableDebugMode2=") + c.value));
    EXPECT_EQ(Window().debugMode2, c.on) << c.value;
  }
}

TEST_F(WindowEventsTest, DebugClipboardKeyCopiesTheScriptText) {
  ASSERT_TRUE(Open("EnableDebugMode2=8152"));
  // The hook returns GBK text, and the clipboard receives it as UTF-8.
  Window().hooks.debugClipboardText = [] { return platform::Utf8ToGbk("start.txt 你好"); };
  Key(keys::kF1 + 4);
  EXPECT_EQ(display().Shape().clipboard, "start.txt 你好");
  // F1 + 4 is F5: in debug mode the key copies the text and is kept from the game, so its flag
  // stays 0.
  EXPECT_EQ(input().functionKeyFlags[4], 0);
}

TEST_F(WindowEventsTest, ScriptedInputDrivesTheWindowAsAUserWould) {
  ASSERT_TRUE(Open("ScreenXsize=640\nScreenYsize=480"));
  // Puts value 4 in the ClickMap at (100, 100) so the scripted click at that point lands on a
  // painted spot.
  PaintLayer(100, 100, 4);
  std::vector<platform::TimedEvent> events;
  std::string error;
  // Each script line is a time in milliseconds followed by an action.
  ASSERT_TRUE(
      platform::ParseInputScript("0 click left 100 100\n"
                                 "100 wheel down 2\n"
                                 "200 keydown lctrl\n"
                                 "300 focus out\n"
                                 "400 down left 5 5\n"
                                 "500 alt+return\n"
                                 "600 close\n",
                                 &events, &error))
      << error;
  platform::InputScript script(std::move(events));
  // What the main loop does with each scripted event.
  auto runUntil = [&](uint32_t ms) {
    // Delivers every scripted event due by ms. Mouse events first move the display's cursor to the
    // event's point, as Press does, so the cursor and the event agree.
    platform::DisplayEvent e;
    while (script.Next(ms, 0, {}, &e)) {
      using Kind = platform::DisplayEvent::Kind;
      if (e.kind == Kind::kMouseMove || e.kind == Kind::kMouseDown || e.kind == Kind::kMouseUp)
        display().WarpCursor(e.x, e.y);
      HandleWindowEvent(e);
    }
  };
  uint32_t last = 0;
  GamePoint p;
  runUntil(0);
  // The click at time 0 is taken once and still reads as held; by 60 ms the button reads as
  // released.
  EXPECT_EQ(TakeClick(&p, 3), 1);
  EXPECT_EQ(IsButtonHeld(&p, 3), 1);
  runUntil(60);
  EXPECT_EQ(IsButtonHeld(&p, 3), 0);
  runUntil(100);
  // "wheel down 2" gives two down steps, and then the wheel reads as none.
  EXPECT_EQ(TakeWheel(0), kWheelDown);
  EXPECT_EQ(TakeWheel(0), kWheelDown);
  EXPECT_EQ(TakeWheel(0), kWheelNone);
  runUntil(200);
  // IsControlDown changes only after InputThreadPass has run, so the pass follows each step.
  InputThreadPass(&last, [] {});
  EXPECT_EQ(IsControlDown(), 1);
  runUntil(300);
  InputThreadPass(&last, [] {});
  // Losing focus clears the held Control key.
  EXPECT_EQ(IsControlDown(), 0);
  runUntil(400);
  // Alt+Return switches; its release is a system key and leaves the held button alone.
  runUntil(560);
  // Alt+Return at 500 ms switches to full screen, and the left button pressed at 400 ms still
  // reads as held.
  EXPECT_EQ(modes().mode, kModeFullScreen);
  EXPECT_TRUE(display().Shape().fullScreen);
  EXPECT_EQ(IsButtonHeld(&p, -1), 1);
  // The close at 600 ms asks for confirmation, so OK is queued before it arrives.
  boxes_.QueueAnswer(BoxAnswer::kOk);
  runUntil(600);
  EXPECT_EQ(Shell().quitPosted, 1);
}

class CursorTableTest : public testing::WindowTest {
 protected:
  // Writes a 16 by 16 cursor in one colour with hotspot x 3, a two-frame animation made of it, and
  // a file that is not a cursor. It then opens the window with an INI that names them: the exact
  // "NULL", good files, the broken file, a lower-case "null" and a file that does not exist.
  void SetUp() override {
    WindowTest::SetUp();
    testing::CurSpec recipe;
    recipe.width = recipe.height = 16;
    recipe.hotX = 3;
    // 256 = 16 * 16 pixels.
    recipe.pixels.assign(256, 0xFF112233u);
    const std::string cur = testing::MakeCurFile(recipe);
    testing::AniSpec ani;
    ani.frames = {cur, cur};
    std::filesystem::create_directories(dir_ / "Cursor");
    testing::WriteFile(dir_ / "Cursor/hand.cur", cur);
    testing::WriteFile(dir_ / "Cursor/Wait.ani", testing::MakeAniFile(ani));
    testing::WriteFile(dir_ / "Cursor/broken.cur", "not a cursor");
    // The INI spells the animation "cursor\wait.ani" while the file on disk is "Cursor/Wait.ani";
    // the test below expects it to load, so the lookup ignores case.
    ASSERT_TRUE(Open("",
                     "[SystemState]\n"
                     "SystemCursor0=NULL\n"
                     "NormalCursor0=Cursor\\hand.cur\n"
                     "AnimeCursor0=cursor\\wait.ani\n"
                     "NormalCursor4=Cursor\\broken.cur\n"
                     "AnimeCursor9=null\n"
                     "SystemCursor2=Cursor\\missing.cur\n"));
  }
};

TEST_F(CursorTableTest, FilesBecomeCursorsAndEverythingElseTheArrow) {
  // "NULL" leaves row 0's system cursor at 0, the arrow. The two files get distinct nonzero ids,
  // and every other row stays 0, including rows whose entries failed.
  const CursorTable& t = Window().cursors;
  EXPECT_EQ(t.ids[0][kCursorSystem], 0);
  EXPECT_GT(t.ids[0][kCursorNormal], 0);
  EXPECT_GT(t.ids[0][kCursorAnimated], 0);
  EXPECT_NE(t.ids[0][kCursorNormal], t.ids[0][kCursorAnimated]);
  for (int row = 1; row < kCursorRows; ++row) {
    for (int kind = 0; kind < kCursorKinds; ++kind) EXPECT_EQ(t.ids[row][kind], 0) << row << kind;
  }
  // Each unusable file was reported by name; "null" is not the exact "NULL".
  const std::vector<std::string> texts = BoxTexts();
  // Three reports, in the order the test expects: missing.cur, then broken.cur, then the
  // lower-case null.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("missing.cur"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("broken.cur"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("null"), std::string::npos) << texts[2];
  EXPECT_EQ(display().Shape().cursor, 0) << "the class cursor starts as the arrow";
}

TEST_F(CursorTableTest, CursorKindChoosesTheClassCursor) {
  CursorTable& t = Window().cursors;
  struct Case {
    // Kinds 3 and -1 are outside the table: SetClassCursor returns false and leaves the cursor the
    // previous case set. That makes the order of the cases matter.
    int32_t kind;
    bool ok;
    int32_t cursor;
  } cases[] = {
      {kCursorNormal, true, t.ids[0][kCursorNormal]},
      {kCursorSystem, true, 0},
      {kCursorAnimated, true, t.ids[0][kCursorAnimated]},
      {3, false, t.ids[0][kCursorAnimated]},
      {-1, false, t.ids[0][kCursorAnimated]},
  };
  for (const Case& c : cases) {
    t.cursorKind = c.kind;
    EXPECT_EQ(SetClassCursor(), c.ok) << c.kind;
    EXPECT_EQ(t.classCursor, c.cursor) << c.kind;
    EXPECT_EQ(display().Shape().cursor, c.cursor) << c.kind;
  }
}

}  // namespace
}  // namespace nivar
