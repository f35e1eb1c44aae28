// The global save and the slot saves on disk.
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "core/locks.h"
#include "core/report.h"
#include "platform/clock.h"
#include "save/save_format.h"
#include "save/save_io.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/story.h"

namespace nivar::save {
namespace {

// Reported when a slot save or a fresh global save cannot be written.
constexpr const char* kCannotCreate = "无法创建存档文件\n硬盘空间不足，或硬盘出错";
// Reported when writing the global save fails.
constexpr const char* kCannotOpen = "无法打开存档文件";

// Slots run 0 to 79.
bool ValidSlot(int n) {
  return n >= 0 && n < kSlotCount;
}

// Views the block's whole object storage, so the block is saved and restored as its memory image.
std::span<uint8_t> Bytes(GameStateBlock& block) {
  return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

std::span<const uint8_t> Bytes(const GameStateBlock& block) {
  return {reinterpret_cast<const uint8_t*>(&block), sizeof block};
}

std::span<uint8_t> Bytes(GlobalBlock& block) {
  return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

// Gives 0 to 254; the byte is stored as the file's last byte and seeds the cipher, so each write
// ciphers differently.
uint8_t SeedByte() {
  return static_cast<uint8_t>(platform::TickMs() % 255);
}

// Sakamoto's method: 0 Sunday.
uint16_t DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // An out-of-range month yields 0 instead of indexing past the table.
  if (month < 1 || month > 12) return 0;
  // January and February are counted as the end of the previous year, so a leap day falls before
  // them.
  if (month < 3) year -= 1;
  const int d = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  // Brings a negative remainder into 0..6.
  return static_cast<uint16_t>(d < 0 ? d + 7 : d);
}

SaveTime CurrentTime() {
  const platform::LocalTime t = platform::Now();
  // Fields follow SaveTime's order, with the weekday between month and day.
  return {static_cast<uint16_t>(t.year),     static_cast<uint16_t>(t.month),
          DayOfWeek(t.year, t.month, t.day), static_cast<uint16_t>(t.day),
          static_cast<uint16_t>(t.hour),     static_cast<uint16_t>(t.minute),
          static_cast<uint16_t>(t.second),   static_cast<uint16_t>(t.millisecond)};
}

// A missing file is kept apart from a damaged one so that absence is not reported.
enum class ReadOutcome { kRead, kMissing, kDamaged };

// Both blocks live on the heap; each is kGameBlockSize bytes.
struct SlotBlocks {
  std::unique_ptr<GameStateBlock> a = std::make_unique<GameStateBlock>();
  std::unique_ptr<GameStateBlock> b = std::make_unique<GameStateBlock>();
};

// Reads slot `n` into scratch blocks and checks them; `problem` says what is wrong with a
// damaged file.
ReadOutcome ReadSlotBlocks(int n, SlotBlocks* blocks, std::string* problem) {
  std::vector<uint8_t> file;
  bool missing = false;
  const std::string error = SaveFiles().ReadAll(SlotSavePath(n), &file, &missing);
  // Tested before the error, so a missing file is never reported as damaged.
  if (missing) return ReadOutcome::kMissing;
  if (!error.empty()) {
    *problem = error;
    return ReadOutcome::kDamaged;
  }
  const std::span<uint8_t> outs[] = {Bytes(*blocks->a), Bytes(*blocks->b)};
  // A slot file holds two blocks, A then B, and both must decode to exactly their sizes.
  const SaveFileStatus status = DecodeSaveFile(file, outs, archive::Archive().indexKey);
  if (status != SaveFileStatus::kOk) {
    *problem = std::string(SaveFileStatusText(status));
    return ReadOutcome::kDamaged;
  }
  // problem carries the reason from the first block that fails.
  if (!ValidateGameState(*blocks->a, problem) || !ValidateGameState(*blocks->b, problem))
    return ReadOutcome::kDamaged;
  return ReadOutcome::kRead;
}

void ReportDamaged(const std::string& path, const std::string& problem) {
  ReportError("存档文件已损坏: " + path + "\n" + problem);
}

// Slot n's blocks, with a damaged file reported; false when nothing whole was read.
bool ReadSlotReporting(int n, SlotBlocks* blocks) {
  std::string problem;
  switch (ReadSlotBlocks(n, blocks, &problem)) {
    case ReadOutcome::kMissing:
      return false;
    case ReadOutcome::kDamaged:
      ReportDamaged(SlotSavePath(n), problem);
      return false;
    case ReadOutcome::kRead:
      break;
  }
  return true;
}

// Writes `blocks` as the file at `path`; the error, or empty.
std::string WriteBlocks(const std::string& path, std::span<const std::span<const uint8_t>> blocks) {
  // ReplaceFileAtomically is given the whole encoded file, built with a fresh seed byte each time.
  const std::vector<uint8_t> file = EncodeSaveFile(blocks, SeedByte(), archive::Archive().indexKey);
  return ReplaceFileAtomically(SaveFiles(), path, file);
}

}  // namespace

int WriteGlobalSave() {
  std::lock_guard lock(Saves().files);
  GlobalBlock& global = Global();
  // The live settings are copied into Global() before encoding, so the file matches the running
  // game.
  CaptureGlobal(&global);
  const std::span<const uint8_t> blocks[] = {Bytes(global)};
  const std::string error = WriteBlocks(GlobalSavePath(), blocks);
  if (!error.empty()) {
    ReportError(std::string(kCannotOpen) + "\n" + error);
    return 0;
  }
  return 1;
}

int ReadGlobalSave() {
  std::lock_guard lock(Saves().files);
  const std::string path = GlobalSavePath();
  std::vector<uint8_t> file;
  bool missing = false;
  const std::string error = SaveFiles().ReadAll(path, &file, &missing);
  // A missing global save counts as success and leaves Global() as it was.
  if (missing) return 1;
  std::string problem = error;
  // Decoding goes into a scratch block, so Global() changes only when decoding and validation both
  // succeed.
  auto block = std::make_unique<GlobalBlock>();
  if (problem.empty()) {
    const std::span<uint8_t> outs[] = {Bytes(*block)};
    const SaveFileStatus status = DecodeSaveFile(file, outs, archive::Archive().indexKey);
    if (status != SaveFileStatus::kOk) problem = std::string(SaveFileStatusText(status));
  }
  if (problem.empty()) ValidateGlobal(*block, &problem);
  if (!problem.empty()) {
    ReportDamaged(path, problem);
    return 0;
  }
  Global() = *block;
  ApplyGlobal(Global());
  return 1;
}

int OpenGlobalSave() {
  std::lock_guard lock(Saves().files);
  const std::string path = GlobalSavePath();
  if (SaveFiles().Exists(path)) {
    // Returns 1 only when an existing file was read whole; every other path resets and returns 0.
    if (ReadGlobalSave() == 1) return 1;
    // Kept aside, so the fresh save written next does not destroy what may still be rescued.
    SaveFiles().Replace(path, path + ".bad");
  }
  // The block is zeroed before FillFreshGlobalBlock fills it.
  std::memset(static_cast<void*>(&Global()), 0, sizeof(GlobalBlock));
  FillFreshGlobalBlock();
  {
    platform::LockGuard registers(Locks().variable);
    // The game count is reset both in the script settings and in the block written below.
    script::State().global.settings.gameCount = 0;
  }
  Global().gameCount = 0;
  const std::span<const uint8_t> blocks[] = {Bytes(Global())};
  const std::string error = WriteBlocks(path, blocks);
  // A failed write is reported, but the fresh in-memory state stays.
  if (!error.empty()) ReportError(std::string(kCannotCreate) + "\n" + error);
  return 0;
}

int WriteSlotSave(int n) {
  if (!ValidSlot(n)) return 0;
  std::lock_guard lock(Saves().files);
  // The global save is written first, so settings on disk keep pace with each slot save.
  WriteGlobalSave();
  SlotBlocks blocks;
  {
    platform::LockGuard guard(Locks().interpreter);
    // One timestamp goes into both Saves().time and the saved block.
    const SaveTime now = CurrentTime();
    Saves().time = now;
    SavePointBuffer().time = now;
    // The save point is taken as a line starts, before its text is set: the caption is to be
    // the line on screen, which the restored game shows again anyway.
    auto& caption = SavePointBuffer().script.story.messageText;
    std::memcpy(caption, script::State().game.story.messageText, sizeof caption);
    *blocks.a = SavePointBuffer();
    *blocks.b = ChoiceSaveBuffer();
  }
  // The casts pick the const Bytes overload, which gives the read-only spans WriteBlocks takes.
  const std::span<const uint8_t> spans[] = {Bytes(static_cast<const GameStateBlock&>(*blocks.a)),
                                            Bytes(static_cast<const GameStateBlock&>(*blocks.b))};
  const std::string error = WriteBlocks(SlotSavePath(n), spans);
  if (!error.empty()) {
    ReportError(std::string(kCannotCreate) + "\n" + error);
    return 0;
  }
  return 1;
}

int ReadSlotSave(int n, GameStateBlock* blockA, GameStateBlock* blockB) {
  if (!ValidSlot(n)) return 0;
  std::lock_guard lock(Saves().files);
  SlotBlocks blocks;
  if (!ReadSlotReporting(n, &blocks)) return 0;
  *blockA = *blocks.a;
  *blockB = *blocks.b;
  return 1;
}

bool ReadSlotSummary(int n, SlotSummary* out) {
  if (!ValidSlot(n)) return false;
  SlotBlocks blocks;
  std::string problem;
  {
    std::lock_guard lock(Saves().files);
    // A damaged file is not reported here; the summary just reads as absent.
    if (ReadSlotBlocks(n, &blocks, &problem) != ReadOutcome::kRead) return false;
  }
  const GameStateBlock& a = *blocks.a;
  out->time = a.time;
  out->textLine = std::string(script::FieldText(a.script.story.messageText));
  out->comment = std::string(script::FieldText(a.script.stateText));
  // The thumbnail comes from block A's first thumbnail buffer.
  out->thumbnail.assign(a.thumbnails[0], a.thumbnails[0] + kThumbnailSize);
  return true;
}

int LoadSlotSave(int n) {
  if (!ValidSlot(n)) return 0;
  SlotBlocks blocks;
  {
    std::lock_guard lock(Saves().files);
    // The file lock is released before the game state is restored.
    if (!ReadSlotReporting(n, &blocks)) return 0;
  }
  {
    platform::LockGuard guard(Locks().interpreter);
    // Block B becomes the choice save buffer before block A is restored; a new save point is then
    // taken from the restored state.
    ChoiceSaveBuffer() = *blocks.b;
  }
  RestoreGame(*blocks.a);
  TakeSavePoint();
  return 1;
}

int DeleteSlotSave(int n) {
  if (!ValidSlot(n)) return 0;
  std::lock_guard lock(Saves().files);
  const std::string error = SaveFiles().Remove(SlotSavePath(n));
  if (error.empty()) return 1;
  // A failed removal is reported twice: once as a system error, once to the player.
  ReportSystemError("DeleteSaveData Error");
  ReportError("无法删除存档数据。");
  return 0;
}

void DeleteAllSlotSaves() {
  std::lock_guard lock(Saves().files);
  // Removal errors, including for absent files, are ignored.
  for (int n = 0; n < kSlotCount; ++n) SaveFiles().Remove(SlotSavePath(n));
}

}  // namespace nivar::save
