// The save subsystem's process-wide state: the global block, the copies of the game state, the
// live slot-header fields, the save folder, and the seams later subsystems and the shell fill.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/processor.h"
#include "save/game_block.h"
#include "save/global_block.h"

namespace nivar::save {

// Settings the shell keeps in its own state; it points these at them (save/ does not include
// shell/). Unset ones stay in the global block only.
struct ShellSettingFields {
  int32_t* frameRateMode = nullptr;
  int32_t* fullScreen = nullptr;
  int32_t* cursorKind = nullptr;
  int32_t* keyboardCursorMode = nullptr;
};

struct SaveHooks {
  ShellSettingFields shell;
  // Where a fresh global block's processor record comes from; unset: the real processor.
  platform::ProcessorSource* processor = nullptr;
  // A restore draws a cover again (plane, presentation type, value) when a plane shows one.
  // Unset: nothing is drawn.
  std::function<void(int32_t plane, int32_t type, int32_t value)> presentCover;
  // A restore puts the option movie's layer back. Unset: nothing.
  std::function<void()> applyOptionMovieLayer;
};

struct SaveState {
  // Plain blocks on the heap, never freed: threads that outlive the shutdown may still copy.
  GlobalBlock* global = new GlobalBlock();
  GameStateBlock* savePoint = new GameStateBlock();
  GameStateBlock* choiceSave = new GameStateBlock();
  GameStateBlock* quickSave[2] = {new GameStateBlock(), new GameStateBlock()};
  uint8_t choiceSaveValid = 0;  // under the interpreter lock

  // The live game state's own share: the save time and what the save screens show.
  SaveTime time{};
  uint8_t thumbnails[2][kThumbnailSize]{};
  int32_t fixedThumbnail = 0;

  std::string root;  // "<documents>/<brand>/<title>/", UTF-8
  // One save file operation at a time (slot saves write the global save first).
  std::recursive_mutex files;
  SaveHooks hooks;
};

SaveState& Saves();
SaveHooks& Hooks();

// Start-up step 3: the game-state copies cleared, and the script engine's save points and game
// reset connected to this subsystem.
void StartSaves();

// "<documents>/<brand>/<title>/" as NIVAR.INI in the current folder names them (UTF-8).
std::string SaveRootFromConfig();

// The save files' paths under the save root.
std::string GlobalSavePath();
std::string SlotSavePath(int n);
std::string CoverDataFolder();

// The live global block: what the subsystems keep gathered into it / scattered from it.
void CaptureGlobal(GlobalBlock* out);
void ApplyGlobal(const GlobalBlock& block);

// A copy of the live game state into the save-point buffer, under the interpreter lock.
void TakeSavePoint();

// Scatters `block` into the subsystems' shares (fonts are taken as they stand in it). The caller
// holds the frame semaphore, so no composition sees a half-copied state.
void ApplyGameState(const GameStateBlock& block);

// What a block must hold before it may become live or be shown: every text within its field,
// every count, depth and position within its table. False with the first problem found.
bool ValidateGameState(const GameStateBlock& block, std::string* problem);
bool ValidateGlobal(const GlobalBlock& block, std::string* problem);

}  // namespace nivar::save
