// What a fuzz target needs to run engine code hermetically: message boxes that answer at once
// and keep nothing, and one temporary game folder per process. The folder is the current one
// only while an input runs: libFuzzer opens its corpus paths between runs.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace nivar::fuzz {

// Answers every box affirmatively and closes every choice box; nothing accumulates over runs.
class SilentMessageBoxes final : public platform::MessageBoxBackend {
 public:
  platform::BoxAnswer Show(const platform::BoxRequest& request) override {
    return request.buttons == platform::BoxButtons::kYesNo ? platform::BoxAnswer::kYes
                                                           : platform::BoxAnswer::kOk;
  }
  int Choose(const platform::ChoiceRequest&) override { return -1; }
};

struct GameFolder {
  GameFolder() { platform::SetMessageBoxes(&boxes); }
  ~GameFolder() { platform::SetMessageBoxes(nullptr); }

  std::string operator/(const std::string& name) const { return dir / name; }
  // The game folder as the current folder, for one input.
  [[nodiscard]] testing::ScopedChdir Enter() const { return testing::ScopedChdir(dir.path()); }
  // Empties the folder, so no file outlives the input that made it.
  void Clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec))
      std::filesystem::remove_all(entry.path(), ec);
  }

  testing::TempDir dir;
  SilentMessageBoxes boxes;
};

// The process's folder, made on first use.
inline GameFolder& Folder() {
  static GameFolder folder;
  return folder;
}

}  // namespace nivar::fuzz
