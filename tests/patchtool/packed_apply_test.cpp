/*
 * Checks that Apply gives the same result whether its entries are inflated by LoadPackFrom or
 * listed by ListPackFrom, whose entries keep no Data and report their inflated length through
 * Size(). It also checks that listing rejects every damaged pack that loading rejects, with the
 * same text. A stream found damaged during an apply must leave the index unchanged and the data
 * file at its old length. ApplyTo runs one apply on a fresh game and captures its error, counts
 * and both files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "patchtool/pack_writer.h"
#include "patchtool/patch.h"
#include "support/temp_dir.h"

namespace nivar::patchtool::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The fixture's default key, used for every apply here.
const archive::IndexKeyTable kKey = archive::DefaultIndexKey();

// Pictures spanning many write blocks, one block exactly, a single byte, none at all and one the
// index lacks; two names the index holds in another case.
std::vector<PackSource> Sources() {
  // Sizes are 3,000,001, 262,144, 1, 0 and 40 bytes; against MakeGame the streamed run expects 3
  // written and n.gr not found.
  return {{"dir/a.gr", PatternBytes(3'000'001, 1)},
          {"B.GR", PatternBytes(256 * 1024, 2)},
          {"c.gr", PatternBytes(1, 3)},
          {"e.gr", {}},
          {"n.gr", PatternBytes(40, 4)}};
}

// b.gr appears twice, with flags 0 and 2 and different bytes; A.gr carries flag 1.
GameFiles MakeGame(const std::string& folder) {
  return WriteGame(folder, {{"A.gr", PatternBytes(500, 11), 1},
                            {"b.gr", PatternBytes(600, 12)},
                            {"c.gr", PatternBytes(700, 13)},
                            {"e.gr", PatternBytes(20, 14)},
                            {"b.gr", PatternBytes(30, 15), 2}});
}

struct Outcome {
  ErrorText error;
  ApplyCounts counts;
  Bytes idx;
  Bytes pak;
};

Outcome ApplyTo(const std::string& folder, const std::vector<PackEntry>& entries) {
  // The plain and streamed subfolders do not exist yet, and WriteGame's open would fail without
  // them.
  std::filesystem::create_directories(folder);
  GameFiles game = MakeGame(folder);
  Outcome outcome;
  outcome.error =
      Apply(SystemFileSystem(), game.pakPath, game.idxPath, entries, kKey, &outcome.counts);
  outcome.idx = ReadBytes(game.idxPath);
  outcome.pak = ReadBytes(game.pakPath);
  return outcome;
}

TEST(PackedPictures, ApplyWritesTheSameBytesAsInflatedOnesAndRecognisesThemAfterwards) {
  Bytes blob;
  // The 9 is passed to WritePack as its level argument.
  ASSERT_EQ(WritePack(Sources(), 9, &blob), "");
  std::vector<PackEntry> inflated;
  std::vector<PackEntry> packed;
  ASSERT_EQ(LoadPackFrom(blob, &inflated), "");
  ASSERT_EQ(ListPackFrom(blob, &packed), "");
  ASSERT_EQ(packed.size(), inflated.size());
  for (size_t i = 0; i < packed.size(); ++i) {
    EXPECT_EQ(packed[i].Name, inflated[i].Name);
    EXPECT_EQ(packed[i].Size(), inflated[i].Data.size()) << packed[i].Name;
    // Listing must hold no inflated bytes; the data is read from the stream during the apply.
    EXPECT_TRUE(packed[i].Data.empty()) << packed[i].Name;
  }

  nivar::testing::TempDir dir;
  // Two identical games in separate folders, so their results can be compared byte for byte.
  Outcome plain = ApplyTo(dir.path() + "/plain", inflated);
  Outcome streamed = ApplyTo(dir.path() + "/streamed", packed);
  ASSERT_EQ(plain.error, "");
  ASSERT_EQ(streamed.error, "");
  EXPECT_EQ(streamed.counts.written, 3);
  EXPECT_EQ(streamed.counts.notFound, 1);
  EXPECT_EQ(streamed.idx, plain.idx);
  EXPECT_EQ(streamed.pak, plain.pak);

  GameFiles again{dir.path() + "/streamed", dir.path() + "/streamed/CGPACK.pak",
                  dir.path() + "/streamed/CGPACK.idx"};
  ApplyCounts counts;
  // A second apply with the same streams must match every picture by inflating and comparing,
  // write nothing and leave both files as they were.
  ASSERT_EQ(Apply(SystemFileSystem(), again.pakPath, again.idxPath, packed, kKey, &counts), "");
  EXPECT_EQ(counts.written, 0);
  EXPECT_EQ(counts.alreadyDone, 3);
  EXPECT_EQ(ReadBytes(again.idxPath), streamed.idx);
  EXPECT_EQ(ReadBytes(again.pakPath), streamed.pak);
}

TEST(PackedPictures, ListingChecksWhatUnpackingChecksBeforeTheStreams) {
  Bytes good = Deflate(PatternBytes(10, 1), 9);
  Bytes badHeader = good;
  // Flipping the second byte of the compressed stream damages its header, which both listing and
  // loading must reject.
  badHeader[1] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes blob;
  };
  // "no picture" is a header declaring zero entries; "bad magic" is 12 bytes of 'x'.
  std::vector<Case> cases = {
      {"no picture", PackHeader(0)},
      {"bad magic", Bytes(12, 'x')},
      {"bad header",
       [&] {
         Bytes b = PackHeader(1);
         AppendPackEntry(&b, "a.gr", 10, badHeader);
         return b;
       }()},
      {"cut payload",
       [&] {
         Bytes b = PackHeader(1);
         AppendPackEntry(&b, "a.gr", 10, good);
         // Dropping the last byte ends the blob inside the declared payload.
         b.pop_back();
         return b;
       }()},
  };
  for (const Case& c : cases) {
    std::vector<PackEntry> listed;
    std::vector<PackEntry> loaded;
    // Loading's error is the reference: listing must return the same text and leave its list
    // empty.
    ErrorText expected = LoadPackFrom(c.blob, &loaded);
    EXPECT_NE(expected, "") << c.what;
    EXPECT_EQ(ListPackFrom(c.blob, &listed), expected) << c.what;
    EXPECT_TRUE(listed.empty()) << c.what;
  }
}

// A damaged stream ends the apply under the pack's error, with the index untouched and the data
// file at its old length, whether it breaks while being written or while being compared.
TEST(PackedPictures, ADamagedStreamLeavesTheGameAsItWas) {
  Bytes big = PatternBytes(600'000, 7);
  Bytes bigPayload = Deflate(big, 9);
  Bytes badChecksum = bigPayload;
  // Flips the stream's last byte, which the expected message reports as a checksum failure.
  badChecksum.back() ^= 0xFF;
  // Drops the last 100 bytes, so inflating runs out of input.
  Bytes cut(bigPayload.begin(), bigPayload.end() - 100);
  struct Case {
    const char* what;
    uint32_t rawSize;
    Bytes payload;
    std::string error;
  };
  // Every expected message starts with this prefix and then names the entry and the fault.
  const std::string prefix = "加载内嵌汉化包失败: ";
  // The two size cases claim one byte more and one byte less than the 600,000 the stream inflates
  // to.
  const Case cases[] = {
      {"bad checksum", 600'000, badChecksum, prefix + "zlib read A.gr: invalid checksum"},
      {"cut short", 600'000, cut, prefix + "zlib read A.gr: unexpected EOF"},
      {"one short", 600'001, bigPayload,
       prefix + "zlib size mismatch A.gr: got 600000 want 600001"},
      {"one over", 599'999, bigPayload, prefix + "zlib size mismatch A.gr: got 600000 want 599999"},
      // The game's c.gr has 700 bytes: the claimed size matches, so the stream is compared.
      {"compared", 700, Deflate(PatternBytes(800, 13), 9),
       prefix + "zlib size mismatch c.gr: got 701 want 700"},
  };
  for (const Case& c : cases) {
    Bytes blob = PackHeader(3);
    AppendPackEntry(&blob, "b.gr", 50, Deflate(PatternBytes(50, 5), 9));
    // Only "compared" targets c.gr; the others target A.gr, whose 500 bytes in the game differ
    // from the claimed size, so that stream fails while being written.
    AppendPackEntry(&blob, c.what == std::string("compared") ? "c.gr" : "A.gr", c.rawSize,
                    c.payload);
    AppendPackEntry(&blob, "n.gr", 4, Deflate(PatternBytes(4, 6), 9));
    std::vector<PackEntry> packed;
    ASSERT_EQ(ListPackFrom(blob, &packed), "") << c.what;

    nivar::testing::TempDir dir;
    GameFiles game = MakeGame(dir.path());
    Bytes idx = ReadBytes(game.idxPath);
    // The data file must come back to exactly this length, so any bytes added before the stream
    // failed have to be cut off again.
    uint64_t pakSize = FileSize(game.pakPath);
    ApplyCounts counts;
    // The whole error text must match, prefix included.
    EXPECT_EQ(Apply(SystemFileSystem(), game.pakPath, game.idxPath, packed, kKey, &counts), c.error)
        << c.what;
    EXPECT_EQ(ReadBytes(game.idxPath), idx) << c.what;
    EXPECT_EQ(FileSize(game.pakPath), pakSize) << c.what;
  }
}

}  // namespace
}  // namespace nivar::patchtool::testing
