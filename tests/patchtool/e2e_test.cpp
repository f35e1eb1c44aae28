/*
 * Runs every shared end-to-end case as its own gtest case against the e2e build of the tool, each
 * in a fresh temporary folder, and fails when the case records any failure. A second test runs the
 * shipped tool on a generated three-picture game. It checks that the two pictures the tool carries
 * are moved to data appended past the old pack end and decode to a bitmap. It also checks that
 * reverting restores both game files byte for byte.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_cases.h"
#include "game_fixture.h"
#include "graphics/gr_format.h"
#include "patchtool/patch_index.h"
#include "support/temp_dir.h"

namespace nivar::patchtool::testing {
namespace {

using ::testing::IsEmpty;

class PatchToolEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(PatchToolEndToEnd, LeavesTheGameAsExpected) {
  nivar::testing::TempDir dir;
  // The command holds only the program, so cases start the e2e build directly rather than through
  // a runner.
  CaseContext context{dir.path(), {std::string(NIVAR_BIN_DIR) + "/orsa42_img_update_e2e"}, {}};
  GetParam().run(context);
  EXPECT_THAT(context.failures, IsEmpty());
}

// Test names come straight from the case names, so each name must be a valid gtest name and
// unique.
INSTANTIATE_TEST_SUITE_P(Cases, PatchToolEndToEnd, ::testing::ValuesIn(EndToEndCases()),
                         [](const ::testing::TestParamInfo<EndToEndCase>& param) {
                           return param.param.name;
                         });

// The shipped tool carries the demo game's replacement pictures: patching changes what the demo
// shows and reverting brings it back.
TEST(ShippedPatchTool, ReplacesTheDemoPicturesAndRevertsThem) {
  nivar::testing::TempDir dir;
  std::vector<uint8_t> title = PatternBytes(921654, 1);
  std::vector<uint8_t> room = PatternBytes(921654, 2);
  // other.gr reuses the title bytes but is not one of the tool's pictures, so it must stay where
  // it was.
  GameFiles game =
      WriteGame(dir.path(), {{"title.gr", title}, {"bg_room.gr", room}, {"other.gr", title}});
  std::vector<uint8_t> idx = ReadBytes(game.idxPath);
  std::vector<uint8_t> pak = ReadBytes(game.pakPath);
  std::string tool = std::string(NIVAR_BIN_DIR) + "/orsa42_img_update";

  // -f is passed on both runs, so the test never waits on a prompt.
  ProcessResult apply = RunProcess({tool, "-f"}, dir.path());
  ASSERT_EQ(apply.exitCode, 0) << apply.err;
  std::vector<entry> records =
      parseEntries(DecryptIndex(ReadBytes(game.idxPath), archive::DefaultIndexKey()));
  ASSERT_EQ(records.size(), 3u);
  for (const entry& record : records) {
    bool replaced = record.name != "other.gr";
    // A replaced entry points at data past the original pack end, which shows the new picture was
    // appended. An untouched entry still points inside the old data.
    EXPECT_EQ(record.offset - archive::kDataOffsetBias >= pak.size(), replaced) << record.name;
  }
  // The new data is a picture the engine decodes.
  std::vector<uint8_t> patched = ReadBytes(game.pakPath);
  // The stored offset carries the bias, so subtracting it gives the byte position in the pack
  // file.
  uint64_t at = records[0].offset - archive::kDataOffsetBias;
  std::vector<uint8_t> picture(patched.begin() + static_cast<std::ptrdiff_t>(at),
                               patched.begin() + static_cast<std::ptrdiff_t>(at + records[0].size));
  // The buffer is sized to hold the decoded picture. DecodeGrBytes returns the decoded length,
  // checked next.
  std::vector<uint8_t> bitmap(4'000'000);
  int64_t decoded = graphics::DecodeGrBytes(picture.data(), picture.size(), bitmap.data(),
                                            bitmap.size(), graphics::DefaultGrKeys());
  ASSERT_GT(decoded, 2);
  // A decoded picture starts with the BMP "BM" signature.
  EXPECT_EQ(bitmap[0], 'B');
  EXPECT_EQ(bitmap[1], 'M');

  ProcessResult revert = RunProcess({tool, "-u", "-f"}, dir.path());
  ASSERT_EQ(revert.exitCode, 0) << revert.err;
  // Reverting must restore the original index and pack exactly, not just equivalent contents.
  EXPECT_EQ(ReadBytes(game.idxPath), idx);
  EXPECT_EQ(ReadBytes(game.pakPath), pak);
}

}  // namespace
}  // namespace nivar::patchtool::testing
