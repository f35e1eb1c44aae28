/*
 * Drives Apply and Revert through a FaultyFileSystem that fails only the k-th file operation,
 * raising k from 1 until a run finishes without the fault firing. After each stopped run the
 * helpers reread the game's index and data file from disk. They check that every record still
 * reads either its original bytes or a whole new picture, that any side file holds the original
 * values, and that no temporary index is left behind. They also check that Revert brings back the
 * first bytes exactly. The closing set check makes sure each named kind of operation was made to
 * fail at least once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "faulty_file_system.h"
#include "game_fixture.h"
#include "patchtool/patch.h"
#include "support/temp_dir.h"

namespace nivar::patchtool::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The fixture's default key, so DecryptIndex can read what MakeGame wrote.
const archive::IndexKeyTable kKey = archive::DefaultIndexKey();

// Two names the index holds (one of them twice), one already in place, one the index lacks.
std::vector<PackEntry> Pictures() {
  // Against MakeGame's index the clean run below expects 2 written, 1 already done (b.gr has the
  // same 800 bytes, salt 12) and 1 not found (zz.gr).
  return {{"a.gr", PatternBytes(3000, 1)},
          {"b.gr", PatternBytes(800, 12)},
          {"c.gr", PatternBytes(2500, 2)},
          {"zz.gr", PatternBytes(10, 3)}};
}

// A fresh game's paths plus its index and data bytes as first written, the baseline every later
// check compares against.
struct Game {
  GameFiles files;
  Bytes idx;
  Bytes pak;
};

Game MakeGame(const std::string& folder) {
  Game game;
  // Records are laid end to end from position 0 with flags 1, 0, 2, 3; A.GR sits at 0 (700 bytes),
  // b.gr at 700, c.gr at 1500 and C.gr at 2400.
  game.files = WriteGame(folder, {{"A.GR", PatternBytes(700, 11), 1},
                                  {"b.gr", PatternBytes(800, 12)},
                                  {"c.gr", PatternBytes(900, 13), 2},
                                  {"C.gr", PatternBytes(100, 14), 3}});
  // Snapshot taken before any Apply touches the files.
  game.idx = ReadBytes(game.files.idxPath);
  game.pak = ReadBytes(game.files.pakPath);
  return game;
}

// What the game would read through the index now: for each record, either the original
// record and its original bytes, or the new picture in full.
void ExpectGameReadable(const Game& game, const std::string& when) {
  // Both files are read again from disk, since Apply or Revert may have changed them through their
  // own handles.
  Bytes idx = ReadBytes(game.files.idxPath);
  Bytes pak = ReadBytes(game.files.pakPath);
  ASSERT_EQ(idx.size(), game.idx.size()) << when;
  // Only the original length is compared, so new pictures may be added past the old end but no
  // original byte may change.
  EXPECT_TRUE(std::equal(game.pak.begin(), game.pak.end(), pak.begin()))
      << when << ": original bytes changed";
  std::map<std::string, Bytes> pictures;
  // Keyed by FoldName, the same key used for the lookup below, so a record spelled differently
  // from its picture still finds it.
  for (const PackEntry& p : Pictures()) pictures[FoldName(p.Name)] = p.Data;
  std::vector<entry> before = parseEntries(DecryptIndex(game.idx, kKey));
  std::vector<entry> now = parseEntries(DecryptIndex(idx, kKey));
  ASSERT_EQ(now.size(), before.size()) << when;
  for (size_t i = 0; i < now.size(); ++i) {
    // Stored offsets carry kDataOffsetBias; for the first record written at 0 the stored offset is
    // exactly the bias, and start becomes 0.
    uint64_t start = now[i].offset - archive::kDataOffsetBias;
    ASSERT_LE(start + now[i].size, pak.size())
        << when << ": " << now[i].name << " points past the end";
    Bytes read(pak.begin() + static_cast<std::ptrdiff_t>(start),
               pak.begin() + static_cast<std::ptrdiff_t>(start + now[i].size));
    // A record with its old offset and size is already covered by the prefix compare; any other
    // must hold the complete new picture, so an index pointing at a half-written picture fails
    // here.
    bool original = now[i].offset == before[i].offset && now[i].size == before[i].size;
    if (!original) {
      EXPECT_EQ(read, pictures[FoldName(now[i].name)]) << when << ": " << now[i].name;
    }
    // Flags must survive any rewrite of a record.
    EXPECT_EQ(now[i].flags, before[i].flags) << when;
  }
}

// A side file may not exist yet, but when it does the backup must equal the original index and the
// length file must hold only the original data length in decimal digits.
void ExpectSideFilesTrue(const Game& game, const std::string& when) {
  std::string bak = game.files.idxPath + ".bak";
  std::string origsize = game.files.pakPath + ".origsize";
  if (std::filesystem::exists(bak)) {
    EXPECT_EQ(ReadBytes(bak), game.idx) << when;
  }
  std::string digits = std::to_string(game.pak.size());
  if (std::filesystem::exists(origsize)) {
    EXPECT_EQ(ReadBytes(origsize), Bytes(digits.begin(), digits.end())) << when;
  }
}

// Without a backup the index must still be untouched; with one, a Revert through the real file
// system must give back both files byte for byte, data length included.
void ExpectRevertRestores(const Game& game, const std::string& when) {
  if (!std::filesystem::exists(game.files.idxPath + ".bak")) {
    EXPECT_EQ(ReadBytes(game.files.idxPath), game.idx)
        << when << ": index changed without a backup";
    return;
  }
  ASSERT_EQ(Revert(SystemFileSystem(), game.files.pakPath, game.files.idxPath, kKey), "") << when;
  EXPECT_EQ(ReadBytes(game.files.idxPath), game.idx) << when;
  EXPECT_EQ(ReadBytes(game.files.pakPath), game.pak) << when;
}

TEST(FailureInjection, AnApplyStoppedAtAnyStepLeavesTheGameConsistentAndRevertible) {
  std::set<std::string> failed;
  // Each k builds a fresh game in its own temp folder, so nothing a stopped run left behind
  // reaches the next one.
  for (int k = 1;; ++k) {
    nivar::testing::TempDir dir;
    Game game = MakeGame(dir.path());
    FaultyFileSystem fs(k);
    ApplyCounts counts;
    ErrorText error = Apply(fs, game.files.pakPath, game.files.idxPath, Pictures(), kKey, &counts);
    // Once k is past the last operation Apply makes, the fault never fires and the run must
    // succeed with the full counts.
    if (!fs.triggered()) {
      ASSERT_EQ(error, "");
      EXPECT_EQ(counts.written, 2);
      EXPECT_EQ(counts.alreadyDone, 1);
      EXPECT_EQ(counts.notFound, 1);
      break;
    }
    failed.insert(fs.failed());
    std::string when = "apply failing at step " + std::to_string(k) + " (" + fs.failed() + ")";
    EXPECT_NE(error, "") << when;
    ExpectGameReadable(game, when);
    ExpectSideFilesTrue(game, when);
    // A stopped apply must not leave its temporary index file.
    EXPECT_FALSE(std::filesystem::exists(game.files.idxPath + ".tmp")) << when;
    ExpectRevertRestores(game, when);
  }
  // Guards against the loop ending too early or Apply reaching files around the wrapper.
  EXPECT_THAT(failed, ::testing::IsSupersetOf({"read all", "open", "size", "read", "create",
                                               "write", "sync", "close", "rename", "sync folder"}));
}

// Each round first applies through the real file system, then reverts with one fault; the Revert
// run by ExpectRevertRestores afterwards shows a stopped revert can be run again.
TEST(FailureInjection, ARevertStoppedAtAnyStepLeavesTheGameConsistentAndCanBeRepeated) {
  std::set<std::string> failed;
  for (int k = 1;; ++k) {
    nivar::testing::TempDir dir;
    Game game = MakeGame(dir.path());
    ApplyCounts counts;
    ASSERT_EQ(Apply(SystemFileSystem(), game.files.pakPath, game.files.idxPath, Pictures(), kKey,
                    &counts),
              "");
    FaultyFileSystem fs(k);
    ErrorText error = Revert(fs, game.files.pakPath, game.files.idxPath, kKey);
    if (!fs.triggered()) {
      ASSERT_EQ(error, "");
      EXPECT_EQ(ReadBytes(game.files.idxPath), game.idx);
      EXPECT_EQ(ReadBytes(game.files.pakPath), game.pak);
      break;
    }
    failed.insert(fs.failed());
    std::string when = "revert failing at step " + std::to_string(k) + " (" + fs.failed() + ")";
    EXPECT_NE(error, "") << when;
    ExpectGameReadable(game, when);
    ExpectSideFilesTrue(game, when);
    ExpectRevertRestores(game, when);
  }
  // Unlike apply, revert is expected to meet truncate, while "read" and "sync folder" are not
  // required here.
  EXPECT_THAT(failed, ::testing::IsSupersetOf({"open", "size", "read all", "create", "write",
                                               "rename", "truncate", "sync", "close"}));
}

}  // namespace
}  // namespace nivar::patchtool::testing
