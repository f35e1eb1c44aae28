// nivar-save run as a program over save files made here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/pack_format.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_format.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivar::save {
namespace {

// This is a key other than the default. Save5 is written with it, so the tool reports that file
// damaged until --index-key supplies the same letters.
constexpr std::string_view kOtherKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst";

template <typename Block>
std::span<const uint8_t> BytesOf(const Block& block) {
  // The block object's own bytes become the block data, so the block's size in the file is sizeof
  // of its type.
  return {reinterpret_cast<const uint8_t*>(&block), sizeof block};
}

std::string SlotFile(const std::string& line, const archive::IndexKeyTable& key) {
  auto block = std::make_unique<GameStateBlock>();
  // The listing and the check command are expected to print these fields as the save time.
  block->time = {2024, 2, 4, 29, 13, 45, 30, 0};
  std::memcpy(block->script.story.messageText, line.data(), line.size());
  // The slot file holds two blocks, and both are copies of this one.
  const std::span<const uint8_t> blocks[] = {BytesOf(*block), BytesOf(*block)};
  const std::vector<uint8_t> file = EncodeSaveFile(blocks, 200, key);
  return {file.begin(), file.end()};
}

class SaveToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive::IndexKeyTable other;
    ASSERT_TRUE(archive::ParseIndexKey(kOtherKey, &other));
    auto global = std::make_unique<GlobalBlock>();
    const std::span<const uint8_t> blocks[] = {BytesOf(*global)};
    // The global file holds a single block, scrambled with seed 5 under the default key.
    const std::vector<uint8_t> file = EncodeSaveFile(blocks, 5, archive::DefaultIndexKey());
    testing::WriteFile(dir_ / "GlobalSave.sav", std::string(file.begin(), file.end()));
    testing::WriteFile(dir_ / "Save0.sav", SlotFile("hello", archive::DefaultIndexKey()));
    testing::WriteFile(dir_ / "Save3.sav",
                       SlotFile("cut", archive::DefaultIndexKey()).substr(0, 900));
    testing::WriteFile(dir_ / "Save5.sav", SlotFile("other key", other));
  }

  testing::ProcessResult Run(const std::vector<std::string>& args) {
    // The build supplies NIVAR_BIN_DIR, so the test runs the tool that was just built.
    return testing::RunProcess(NIVAR_BIN_DIR "/nivar-save", args);
  }

  testing::TempDir dir_;
};

TEST_F(SaveToolTest, CommandsAndTheirExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> shown;
  };
  const std::string key(kOtherKey);
  // Per these cases, the exit code is 0 when everything checked is whole, 1 when anything is
  // damaged or unreadable, and 2 for a usage mistake. The folder listing gives 1 because Save3 and
  // Save5 are damaged.
  const std::vector<Case> cases = {
      {{"list", dir_.path()},
       1,
       {"global  whole", "0       2024/02/29 13:45:30  whole  hello",
        "3       damaged: ", "5       damaged: "}},
      {{"check", dir_ / "Save0.sav"}, 0, {"header: a save file's", "whole; saved 2024/02/29"}},
      {{"check", dir_ / "GlobalSave.sav"}, 0, {"global block: 1094748 bytes, whole"}},
      {{"check", dir_ / "Save3.sav"}, 1, {"damaged: "}},
      {{"check", dir_ / "Save5.sav"}, 1, {"damaged: "}},
      {{"--index-key", key, "check", dir_ / "Save5.sav"}, 0, {"whole"}},
      {{"check", dir_ / "Save9.sav"}, 1, {"cannot read"}},
      {{"list", dir_ / "nowhere"}, 1, {"is not a folder"}},
      {{"--help"}, 0, {"usage: nivar-save"}},
      {{}, 2, {"no command"}},
      {{"check"}, 2, {"check takes one file"}},
      {{"show"}, 2, {"unknown command"}},
      {{"--index-key", "short", "list"}, 2, {"46 printable"}},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = Run(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.output;
    // Each expected text only has to appear somewhere in the captured output.
    for (const std::string& text : c.shown)
      EXPECT_NE(r.output.find(text), std::string::npos) << what << " shows " << text << "\n"
                                                        << r.output;
  }
}

}  // namespace
}  // namespace nivar::save
