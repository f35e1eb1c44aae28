// A script file as stored, loaded as the engine loads one: the first byte picks a loose file in
// the game's Script folder or an entry of the script pack (body scrambled), the rest is the file.
// Every label of the table it accepted is then looked up, and the body is loaded a second time
// into a buffer of no thread, as the history does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/archive_state.h"
#include "archive/pack_archive.h"
#include "archive/pack_file.h"
#include "archive/script_codec.h"
#include "platform/message_box.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace {

using namespace nivar;

// Every refusal must say something; none is kept, so a long run does not grow.
class SilentBoxes final : public platform::MessageBoxBackend {
 public:
  platform::BoxAnswer Show(const platform::BoxRequest& request) override {
    if (request.text.empty()) __builtin_trap();
    ++shown;
    return platform::BoxAnswer::kOk;
  }
  int Choose(const platform::ChoiceRequest&) override { return -1; }
  int shown = 0;
};

struct Game {
  testing::TempDir dir;
  SilentBoxes boxes;
  script::ScriptBody history;
  Game() {
    std::filesystem::create_directories(dir.path() + "/Script");
    platform::SetMessageBoxes(&boxes);
  }
};

bool PutInScriptPack(std::string_view file) {
  archive::PackWriter writer;
  std::string error;
  if (!writer.Open("SCRIPT.pak", &error) || !writer.Add("Main.dat", file, 0, &error) ||
      !writer.Finish("SCRIPT.idx", 7, archive::Archive().indexKey, &error))
    return false;
  archive::OpenScriptPack(archive::Archive().scriptPack, "SCRIPT.idx", "SCRIPT.pak");
  return archive::Archive().scriptPack.dataFile >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game* const game = new Game();
  if (size < 1) return 0;
  // The engine finds its files from the game folder; libFuzzer's own paths need ours back after.
  const testing::ScopedChdir inGame(game->dir.path());
  const bool packed = (data[0] & 1) != 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  if (packed && file.empty()) return 0;  // a pack holds no empty entry
  const std::string loosePath = game->dir.path() + "/Script/Main.dat";
  if (packed) {
    if (!PutInScriptPack(file)) __builtin_trap();
  } else {
    testing::WriteFile(loosePath, file);
  }

  game->boxes.shown = 0;
  script::ScriptFileState& files = script::ScriptFiles();
  const int loaded = script::LoadScript("Main.dat", files.bodies[0], 0);
  const bool fits = file.size() >= archive::kScriptHeaderSize &&
                    file.size() - archive::kScriptHeaderSize <= script::kScriptBodySize;
  if (!packed && loaded != (fits ? 1 : 0)) __builtin_trap();
  if (loaded && !fits) __builtin_trap();
  if (!loaded && game->boxes.shown == 0) __builtin_trap();  // a refusal always says why

  if (loaded) {
    const uint32_t length = files.bodyLengths[0];
    if (length != file.size() - archive::kScriptHeaderSize) __builtin_trap();
    if (files.bodies[0].text[length] != 0) __builtin_trap();
    if (std::memcmp(files.headers[0], file.data(), archive::kScriptHeaderSize) != 0)
      __builtin_trap();
    if (!packed &&
        std::memcmp(files.bodies[0].text, file.data() + archive::kScriptHeaderSize, length) != 0)
      __builtin_trap();
    for (size_t i = 0; i < archive::kScriptLabelCount; ++i) {
      const archive::ScriptLabelRecord label = archive::DecodeScriptLabel(files.headers[0], i);
      const std::string name(label.name, ::strnlen(label.name, sizeof label.name));
      if (name.empty()) break;
      int32_t pc = -7;
      if (script::FindLabel(name, &pc, 0) == 1 && (pc < 0 || static_cast<uint32_t>(pc) > length))
        __builtin_trap();
    }
    // The same text again, into a buffer of no thread.
    if (script::LoadScriptBody("Main.dat", game->history, 0) != length) __builtin_trap();
    if (std::memcmp(game->history.text, files.bodies[0].text, length + 1) != 0) __builtin_trap();
  }

  if (packed) {
    archive::CloseScriptPack(archive::Archive().scriptPack);
    std::remove("SCRIPT.idx");
    std::remove("SCRIPT.pak");
  } else {
    std::remove(loosePath.c_str());
  }
  return 0;
}
