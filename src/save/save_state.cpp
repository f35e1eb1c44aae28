/*
 * Owns the single SaveState and the accessors the engine uses to reach its blocks, flags and
 * paths. StartSaves clears the save-point and choice-save copies and installs callbacks in the
 * script engine, which then captures the game state into those copies at save points and choices.
 * PrepareSaveFolders reads the save root from the configuration and stores it under the files
 * mutex, which also guards every path built from it.
 */
#include "save/save_state.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/config.h"
#include "core/locks.h"
#include "core/shared_value.h"
#include "platform/encoding.h"
#include "platform/folders.h"
#include "save/cover_samples.h"
#include "save/save_files.h"
#include "save/save_io.h"
#include "script/engine_state.h"
#include "script/hooks.h"

namespace nivar::save {
namespace {

// The flag is set only after the capture, so a set flag always follows a completed copy.
void TakeChoiceSave() {
  CaptureGameState(Saves().choiceSave);
  Saves().choiceSaveValid = 1;
}

void ForgetChoiceSave() {
  Saves().choiceSaveValid = 0;
}

// The game reset's part: a new game captures the screen for its thumbnails again.
void ResetForNewGame() {
  Saves().fixedThumbnail = 0;
}

}  // namespace

SaveState& Saves() {
  static SaveState* const state = new SaveState();
  return *state;
}

SaveHooks& Hooks() {
  return Saves().hooks;
}

GlobalBlock& Global() {
  return *Saves().global;
}

GameStateBlock& SavePointBuffer() {
  return *Saves().savePoint;
}

GameStateBlock& ChoiceSaveBuffer() {
  return *Saves().choiceSave;
}

bool ChoiceSaveValid() {
  platform::LockGuard guard(Locks().interpreter);
  return Saves().choiceSaveValid != 0;
}

void SetChoiceSaveValid(bool valid) {
  platform::LockGuard guard(Locks().interpreter);
  Saves().choiceSaveValid = valid ? 1 : 0;
}

// Any value other than 0 selects the second copy, so an out-of-range index still lands on one of
// the two.
GameStateBlock& QuickSaveBlock(int which) {
  return *Saves().quickSave[which == 0 ? 0 : 1];
}

uint8_t* SaveThumbnail(int which) {
  return Saves().thumbnails[which == 0 ? 0 : 1];
}

bool FixedThumbnail() {
  return LoadShared(Saves().fixedThumbnail) != 0;
}

void SetFixedThumbnail(bool fixed) {
  StoreShared(Saves().fixedThumbnail, int32_t{fixed ? 1 : 0});
}

void TakeSavePoint() {
  platform::LockGuard guard(Locks().interpreter);
  CaptureGameState(Saves().savePoint);
}

void StartSaves() {
  SaveState& s = Saves();
  {
    platform::LockGuard guard(Locks().interpreter);
    // The copies are cleared under the interpreter lock, the same lock that TakeSavePoint and the
    // choice-flag accessors take.
    std::memset(static_cast<void*>(s.choiceSave), 0, sizeof *s.choiceSave);
    std::memset(static_cast<void*>(s.savePoint), 0, sizeof *s.savePoint);
    s.choiceSaveValid = 0;
  }
  script::SavePointHooks& hooks = script::State().savePoints;
  hooks.takeSavePoint = [] { CaptureGameState(Saves().savePoint); };
  hooks.takeChoiceSave = &TakeChoiceSave;
  hooks.forgetChoiceSave = &ForgetChoiceSave;
  script::AddHook(script::Hook::kGameReset, &ResetForNewGame);
}

std::string SaveRootFromConfig() {
  const std::string brand = ReadConfigString("SystemState", "BrandName", "Orsa42");
  // The game's title is the window's.
  const std::string title =
      ReadConfigString("SystemState", "TitleName",
                       ReadConfigString("WindowState", "WindowTitle", "N.I.V.A.R System"));
  std::string root = platform::DocumentsFolder();
  // A slash is added only when one is missing, so a documents folder with or without a trailing
  // slash yields exactly one; an empty folder leaves the root relative.
  if (!root.empty() && root.back() != '/') root.push_back('/');
  // Brand and title are converted from GBK, because the root is kept in UTF-8.
  return root + platform::GbkToUtf8(brand) + "/" + platform::GbkToUtf8(title) + "/";
}

void PrepareSaveFolders() {
  const std::string root = SaveRootFromConfig();
  {
    std::lock_guard lock(Saves().files);
    Saves().root = root;
  }
  SaveFiles().MakeFolders(root + "Save");
  std::error_code ec;
  // Existence is tested before the folder is created, so the sample covers are copied only when
  // the folder was absent; an error from the test also counts as absent.
  const bool fresh = !std::filesystem::exists(CoverDataFolder(), ec);
  SaveFiles().MakeFolders(CoverDataFolder());
  if (fresh) CopyCoverSamples(kCoverSamplesFolder, CoverDataFolder());
}

std::string GlobalSavePath() {
  std::lock_guard lock(Saves().files);
  return Saves().root + "Save/GlobalSave.sav";
}

std::string SlotSavePath(int n) {
  std::lock_guard lock(Saves().files);
  return Saves().root + "Save/Save" + std::to_string(n) + ".sav";
}

std::string CoverDataFolder() {
  std::lock_guard lock(Saves().files);
  return Saves().root + "CoverData";
}

}  // namespace nivar::save
