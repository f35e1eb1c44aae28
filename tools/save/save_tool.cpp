/*
 * Implements the save tool's two commands by reading save files whole, decoding them with the
 * index key into fixed-size blocks and validating the decoded values. A slot file decodes into two
 * game-state blocks, A and B, and the global file into one global block. RunList reports each save
 * file found in a folder. RunCheck reports one file's header and compressed block lengths and
 * picks its kind.
 */
#include "save_tool.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/pack_format.h"
#include "platform/encoding.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_format.h"
#include "save/save_io.h"
#include "save/save_state.h"
#include "script/story.h"

namespace nivar::savetool {
namespace {

using save::GameStateBlock;
using save::GlobalBlock;

// True only when ReadAll reports no error text. A missing file counts as a failure, and the
// missing flag itself is not looked at.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  bool missing = false;
  return save::SystemSaveFiles().ReadAll(path, bytes, &missing).empty();
}

// Views a block's own storage as sizeof block bytes so that the decoder writes straight into the
// struct.
template <typename Block>
std::span<uint8_t> BytesOf(Block& block) {
  return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

// Decodes and checks a slot file; empty when whole, else what is wrong.
std::string ReadSlot(const std::vector<uint8_t>& file, const archive::IndexKeyTable& key,
                     GameStateBlock* a, GameStateBlock* b) {
  // The outs are listed A then B, and they get the file's first and second blocks in that order.
  const std::span<uint8_t> outs[] = {BytesOf(*a), BytesOf(*b)};
  const save::SaveFileStatus status = save::DecodeSaveFile(file, outs, key);
  if (status != save::SaveFileStatus::kOk) return std::string(save::SaveFileStatusText(status));
  std::string problem;
  // A is validated before B, so when both are bad only A's problem is reported.
  if (!save::ValidateGameState(*a, &problem)) return "block A: " + problem;
  if (!save::ValidateGameState(*b, &problem)) return "block B: " + problem;
  return {};
}

std::string ReadGlobal(const std::vector<uint8_t>& file, const archive::IndexKeyTable& key,
                       GlobalBlock* block) {
  const std::span<uint8_t> outs[] = {BytesOf(*block)};
  const save::SaveFileStatus status = save::DecodeSaveFile(file, outs, key);
  if (status != save::SaveFileStatus::kOk) return std::string(save::SaveFileStatusText(status));
  std::string problem;
  if (!save::ValidateGlobal(*block, &problem)) return problem;
  return {};
}

// Each field is zero-padded, the year to four digits and the rest to two. snprintf truncates
// rather than overruns if a value is wider.
std::string TimeText(const save::SaveTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", unsigned{t.year},
                unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                unsigned{t.second});
  return text;
}

// No bounds check is made here, so callers first make sure that at + 4 bytes exist.
uint32_t Le32(const std::vector<uint8_t>& file, size_t at) {
  return archive::ReadLe32(&file[at]);
}

}  // namespace

int RunList(const std::string& folder, const archive::IndexKeyTable& key) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "nivar-save: %s is not a folder\n", folder.c_str());
    return kExitFailed;
  }
  int result = kExitOk;
  std::vector<uint8_t> file;
  const std::string global = folder + "/GlobalSave.sav";
  // A global save that cannot be read is skipped silently and leaves the result unchanged, unlike
  // a slot file.
  if (ReadWhole(global, &file)) {
    auto block = std::make_unique<GlobalBlock>();
    const std::string problem = ReadGlobal(file, key, block.get());
    if (!problem.empty()) result = kExitFailed;
    std::printf("global  %s\n", problem.empty() ? "whole" : ("damaged: " + problem).c_str());
  }
  // The two blocks are heap-allocated once and reused for every slot.
  auto a = std::make_unique<GameStateBlock>();
  auto b = std::make_unique<GameStateBlock>();
  for (int n = 0; n < save::kSlotCount; ++n) {
    const std::string path = folder + "/Save" + std::to_string(n) + ".sav";
    // Absent slots are skipped, and so are slots where the existence test itself fails.
    if (!std::filesystem::exists(path, ec)) continue;
    if (!ReadWhole(path, &file)) {
      std::printf("%-6d  cannot be read\n", n);
      result = kExitFailed;
      continue;
    }
    const std::string problem = ReadSlot(file, key, a.get(), b.get());
    if (!problem.empty()) {
      std::printf("%-6d  damaged: %s\n", n, problem.c_str());
      result = kExitFailed;
      continue;
    }
    // The listed text line is block A's story message field, which is held in GBK and converted to
    // UTF-8 for printing.
    const std::string line = platform::GbkToUtf8(script::FieldText(a->script.story.messageText));
    std::printf("%-6d  %s  whole  %s\n", n, TimeText(a->time).c_str(), line.c_str());
  }
  return result;
}

int RunCheck(const std::string& path, const archive::IndexKeyTable& key) {
  std::vector<uint8_t> file;
  if (!ReadWhole(path, &file)) {
    std::fprintf(stderr, "nivar-save: cannot read %s\n", path.c_str());
    return kExitFailed;
  }
  const std::string name = std::filesystem::path(path).filename().string();
  std::printf("%s: %zu bytes\n", path.c_str(), file.size());
  const std::array<uint8_t, save::kHeaderSize> header = save::SaveHeader();
  // The header match is only reported; both decodings are tried either way.
  const bool ours =
      file.size() >= header.size() && std::memcmp(file.data(), header.data(), header.size()) == 0;
  std::printf("header: %s\n", ours ? "a save file's" : "not a save file's");

  auto global = std::make_unique<GlobalBlock>();
  // Both kinds are decoded before the kind is chosen, so the problem text for whichever kind is
  // picked is already known.
  const std::string globalProblem = ReadGlobal(file, key, global.get());
  auto a = std::make_unique<GameStateBlock>();
  auto b = std::make_unique<GameStateBlock>();
  const std::string slotProblem = ReadSlot(file, key, a.get(), b.get());
  // The name decides; a file named otherwise is whichever kind reads back.
  const bool isGlobal =
      name == "GlobalSave.sav" || (name.rfind("Save", 0) != 0 && globalProblem.empty());
  // Example: "Save3.sav" is treated as a slot even if it decodes as global. "backup.bin" is global
  // only when global decoding succeeded, and otherwise a slot.
  if (isGlobal) {
    // Compressed lengths are printed only when the file is long enough to hold them after the
    // header.
    if (file.size() >= save::kHeaderSize + 4)
      std::printf("global save: block %u bytes compressed\n", Le32(file, save::kHeaderSize));
    if (!globalProblem.empty()) {
      std::printf("damaged: %s\n", globalProblem.c_str());
      return kExitFailed;
    }
    std::printf("global block: %zu bytes, whole\n", save::kGlobalBlockSize);
    return kExitOk;
  }
  if (file.size() >= save::kHeaderSize + 8)
    std::printf("slot save: block A %u, block B %u bytes compressed\n",
                Le32(file, save::kHeaderSize), Le32(file, save::kHeaderSize + 4));
  if (!slotProblem.empty()) {
    std::printf("damaged: %s\n", slotProblem.c_str());
    return kExitFailed;
  }
  std::printf("blocks A and B: %zu bytes each, whole; saved %s\n", save::kGameBlockSize,
              TimeText(a->time).c_str());
  return kExitOk;
}

}  // namespace nivar::savetool
