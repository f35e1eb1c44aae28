// The system screens' framework: the dispatcher that moves from screen to screen by screen code
// while the rest of the game waits, the system menu bar with its pop-up menus and function-key
// shortcuts, quick save and load, back to the previous choice and to the title, and the pieces
// every screen's loop is made of. A screen is a modal loop inside the script thread that opened
// it (normally thread 0): it draws into the back buffer, presents it itself and returns a code.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/input_state.h"
#include "graphics/plane.h"
#include "text/plane_text.h"

namespace nivar::screens {

// Screen codes of the dispatcher. 2 opens the option-movie screen as 11 does; 6 and 10 the
// advance screen; 15, 17 and 18 resume like 0; codes above 254 leave like 1.
inline constexpr int kResume = 0;
inline constexpr int kLeave = 1;
inline constexpr int kSave = 3;
inline constexpr int kLoad = 4;
inline constexpr int kConfig = 5;
inline constexpr int kHistory = 7;
inline constexpr int kQuickSave = 8;
inline constexpr int kQuickLoad = 9;
inline constexpr int kOptionMovie = 11;
inline constexpr int kBack = 12;
inline constexpr int kPreviousChoice = 13;
inline constexpr int kCoverEditor = 14;
inline constexpr int kDictionary = 16;
inline constexpr int kStateReplaced = 254;
inline constexpr int kQuit = 255;

// A screen: runs its loop and returns the next screen code.
struct ScreenContext {
  graphics::Plane* snapshot;  // the back buffer as the game left it
  int32_t loadMode;           // handed to the load screen
  int32_t origin;             // the code the visit started with
};
// The save and load screens (3, 4) return the next code themselves: 0 back to the game, 254 the
// game state was replaced, 255 the quit flag, or another screen's code. The other screens
// return 0 when the quit flag ended them (the visit then leaves) and anything else when the
// player closed them: the configuration (5), advance (6, 10), history (7) and option-movie (11)
// screens then go back where the visit started, the cover editor (14) and the dictionary (16)
// to the game.
using ScreenFn = std::function<int32_t(const ScreenContext&)>;
// Registers the screen for a code (3 save, 4 load, 7 history, ...); codes without a screen
// continue with the origin's rule as if the screen had closed at once (and report nothing).
void RegisterScreen(int32_t code, ScreenFn fn);

// A visit: 1 back in the game, 128 the game state was replaced (the caller continues from the
// restored state), 0 left without resuming (the quit flag may be set). `nested` 1 when called
// from inside another screen.
int32_t RunSystemScreen(int32_t code, int32_t fadeBack, int32_t loadMode, int32_t nested);
// A visit to quick load (code 9, fading back) whose notice is drawn in `notice`, the box a script
// gave, rather than the bar's.
int32_t RunQuickLoad(const text::TextBox& notice);
// One poll of the bar drawn over `overlay`: -1 nothing happened (or the bar is inactive), 0 a
// click off the bar's buttons (consumed), a bar code (its command ran), 254 the game state was
// replaced. `outCode` receives the code under the cursor.
int32_t SystemMenuPoll(graphics::Plane& overlay, int32_t allowShortcuts, int32_t* outCode);
// 0 the function menu, 1 the system menu: the code chosen, plus 5 when it does not end in 5
// (0 stays 0); -2 a right click; 255 the quit flag.
int32_t PopupMenu(int32_t which);
// 1 after a click, 0 when the quit flag ended the wait.
int32_t HideWindowUntilClick();
// The game picture without the message window, the bar, the wait cursor, the choice window,
// movie layers and the layers that hide with the window. It is composed in the back buffer,
// which shows the same afterwards.
void ComposeSceneWithoutUi(graphics::Plane& plane);
// The code of a bottom-up mask picture under the cursor for the rectangle it is shown in; 0
// outside. A mask taller than `height` shows its last `height` rows.
int32_t HitTestMask(const graphics::Plane& mask, int32_t left, int32_t top, int32_t width,
                    int32_t height, int32_t maskHeight);
// The same at a given point: a click is judged where it happened, since the pointer may have
// moved on before the screen's loop takes it.
int32_t HitTestMaskAt(const graphics::Plane& mask, int32_t left, int32_t top, int32_t width,
                      int32_t height, int32_t maskHeight, GamePoint at);
int32_t ConfirmBox(std::string_view gbkText);  // 1 OK, 0 otherwise
int32_t ReturnToTitle();                       // 1 restarted, 0 cancelled
// Ends a scene replay: 2 continues at "PLEND" of "sc_00a.dat", anything else at "SceneStart" of
// "00TitleSC.dat".
void EndRecollection(int32_t mode);

// The quit menu of the save and load screens, asked of the main window: non-zero when the game
// went back to the title (the screen then returns 254).
int32_t QuitMenu();
// The window's halves of the quit menu (main thread): the dialog, giving the button chosen
// (kQuitMenuTitle, kQuitMenuExit, or 0 for every other way out), and back to title's question
// (1 confirmed). QuitMenu restarts the game on its own thread once the window answered.
inline constexpr int kQuitMenuTitle = 1103;
inline constexpr int kQuitMenuExit = 1104;
int ShowQuitMenu();
int32_t ConfirmReturnToTitle();

// The standard screen loop's pieces, for every screen:
// plays "SYS_OV"/"SYS_OK" on channel 7 at the effect volume
void PlayHoverSound();
void PlayClickSound();
// A screen-size work plane that frees itself on every way out.
class WorkPlane {
 public:
  WorkPlane();
  ~WorkPlane();
  WorkPlane(const WorkPlane&) = delete;
  WorkPlane& operator=(const WorkPlane&) = delete;
  graphics::Plane& operator*() { return plane_; }
  graphics::Plane* operator->() { return &plane_; }

 private:
  graphics::Plane plane_;
};
// One wait of a screen's loop: 5 ms, the quit check (true: the screen must return kQuit), then
// the back buffer presented. A pass of the loop waits twice, before and after its right-click
// check.
bool ScreenWait();
// Loads a screen picture by name into a plane (reports through the picture loader); an 8-bit
// picture's palette indices land in the mask buffer too, so a mask picture reads as codes.
bool LoadScreenPicture(std::string_view name, graphics::Plane& plane);
// Reads a "GameState" list from NIVAR.INI, read once at the script start and kept; a missing
// key gives one 0. References stay valid until StartScreens runs again.
const std::vector<int32_t>& GameStateList(std::string_view key);

// Start-up, once the script system's state exists: reads the framework's "GameState" lists,
// fills the story's hooks (the bar's poll, the right-click screen, hiding the window, the
// history) and registers the screens.
void StartScreens();

}  // namespace nivar::screens
