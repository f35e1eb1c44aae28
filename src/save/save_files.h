// The save files: the global save with the player's settings and the slot saves with snapshots
// of the game, both under the documents folder; and the game-state copies that save points,
// choice save points and quick saves keep in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nivar::save {

inline constexpr size_t kGlobalBlockSize = 1094748;
inline constexpr size_t kGameBlockSize = 1683240;
inline constexpr int kSlotCount = 80;

struct SaveTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// game_block.h: the game-state block, plain data, sizeof == kGameBlockSize, offsets fixed with
// static_asserts (SaveTime at 0; the sound channel records at 1644796 / 1645308 / 1645348).
struct GameStateBlock;
// global_block.h: the global block, sizeof == kGlobalBlockSize, with the processor record at 0,
// the settings at 0xC01B8.., the read flags at 0xF2928, the voice table at 0x10B008.
struct GlobalBlock;

// What the save screens show of a slot: read from the slot's block A without touching the
// running game. The text line and comment are GBK.
struct SlotSummary {
  SaveTime time{};
  std::string textLine;
  std::string comment;
  std::vector<uint8_t> thumbnail;  // 128 x 72, 24-bit, bottom-up rows as planes keep them
};
bool ReadSlotSummary(int n, SlotSummary* out);  // false when the slot has no readable save

// The game's sample pictures for the player's cover folder, beside its scripts.
inline constexpr const char* kCoverSamplesFolder = "CoverData";
// Makes the save and cover folders under the save root; a cover folder made now receives the
// game's samples.
void PrepareSaveFolders();
int OpenGlobalSave();
int WriteGlobalSave();
int ReadGlobalSave();
int WriteSlotSave(int n);
int ReadSlotSave(int n, GameStateBlock* blockA, GameStateBlock* blockB);
int LoadSlotSave(int n);
int DeleteSlotSave(int n);
void DeleteAllSlotSaves();
void FillFreshGlobalBlock();
// Makes `source` the live game state and brings planes, fonts, string layers, sound channels
// and script threads in line with it (runs on the calling script thread).
void RestoreGame(const GameStateBlock& source);

// The live game state as a block, and the buffers that hold copies of it.
void CaptureGameState(GameStateBlock* out);
GameStateBlock& SavePointBuffer();
GameStateBlock& ChoiceSaveBuffer();
bool ChoiceSaveValid();
void SetChoiceSaveValid(bool valid);
// The screens' quick save: two blocks in memory (save point, choice save), and whether one exists.
GameStateBlock& QuickSaveBlock(int which);  // 0 or 1

// The two save-thumbnail buffers that instruction 49 fills and the save screen reads/writes,
// and the fixed-thumbnail switch (a script set the thumbnail explicitly).
uint8_t* SaveThumbnail(int which);  // 128 x 72 x 3 bytes each, in the live game state
bool FixedThumbnail();
void SetFixedThumbnail(bool fixed);

}  // namespace nivar::save
