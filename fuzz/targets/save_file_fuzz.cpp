// Save files: decoded as the global save and as a slot save, then read as the engine reads
// them (the slot summary the save screens show, a slot's two blocks, the global save made live),
// every decoded block checked before use. The files come from memory through the save layer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_files.h"
#include "save/save_format.h"
#include "save/save_io.h"
#include "save/save_state.h"
#include "script/script_env.h"
#include "support/game_folder.h"

namespace {

using namespace nivar;
using namespace nivar::save;

// Every save file reads as the fuzz input; nothing is ever written.
class InputFiles final : public SaveFileSystem {
 public:
  std::span<const uint8_t> input;

  std::string ReadAll(const std::string&, std::vector<uint8_t>* bytes, bool* missing) override {
    *missing = false;
    bytes->assign(input.begin(), input.end());
    return {};
  }
  std::string Create(const std::string& path, std::unique_ptr<SaveFile>*) override {
    return "create " + path + ": read-only";
  }
  std::string Replace(const std::string& from, const std::string&) override {
    return "rename " + from + ": read-only";
  }
  std::string SyncFolderOf(const std::string&) override { return {}; }
  std::string Remove(const std::string& path) override { return "remove " + path + ": read-only"; }
  bool Exists(const std::string&) override { return true; }
  void MakeFolders(const std::string&) override {}
};

struct Engine {
  Engine() {
    // The script environment made its folder the current one; libFuzzer needs its own back.
    std::filesystem::current_path(previous);
    setenv("XDG_DOCUMENTS_DIR", (env.path() + "/docs").c_str(), 1);
    platform::SetMessageBoxes(&boxes);
    SetSaveFiles(&files);
    StartSaves();
    CaptureGlobal(baseline.get());
  }

  const std::filesystem::path previous = std::filesystem::current_path();
  testing::ScriptEnv env;
  fuzz::SilentMessageBoxes boxes;
  InputFiles files;
  std::unique_ptr<GlobalBlock> baseline = std::make_unique<GlobalBlock>();
  std::unique_ptr<GameStateBlock> a = std::make_unique<GameStateBlock>();
  std::unique_ptr<GameStateBlock> b = std::make_unique<GameStateBlock>();
  std::unique_ptr<GlobalBlock> global = std::make_unique<GlobalBlock>();
};

template <typename T>
std::span<uint8_t> Bytes(T& block) {
  return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  const std::span<const uint8_t> file(data, size);
  const archive::IndexKeyTable& key = archive::Archive().indexKey;

  // The container alone, in both shapes: a refusal always has a text.
  const std::span<uint8_t> slot[] = {Bytes(*engine.a), Bytes(*engine.b)};
  const SaveFileStatus slotStatus = DecodeSaveFile(file, slot, key);
  const std::span<uint8_t> global[] = {Bytes(*engine.global)};
  const SaveFileStatus globalStatus = DecodeSaveFile(file, global, key);
  for (SaveFileStatus s : {slotStatus, globalStatus})
    if (SaveFileStatusText(s).empty()) __builtin_trap();
  std::string problem;
  const bool slotValid = slotStatus == SaveFileStatus::kOk &&
                         ValidateGameState(*engine.a, &problem) &&
                         ValidateGameState(*engine.b, &problem);
  if (slotStatus == SaveFileStatus::kOk && !slotValid && problem.empty()) __builtin_trap();

  // The engine's readers over the same bytes agree with the checks above.
  engine.files.input = file;
  SlotSummary summary;
  if (ReadSlotSummary(7, &summary) != slotValid) __builtin_trap();
  if (slotValid && summary.thumbnail.size() != kThumbnailSize) __builtin_trap();
  if ((ReadSlotSave(7, engine.a.get(), engine.b.get()) == 1) != slotValid) __builtin_trap();
  if (ReadGlobalSave() == 1) {
    if (globalStatus != SaveFileStatus::kOk) __builtin_trap();
    // The next input starts from the same settings.
    Global() = *engine.baseline;
    ApplyGlobal(Global());
  }
  engine.files.input = {};
  return 0;
}
