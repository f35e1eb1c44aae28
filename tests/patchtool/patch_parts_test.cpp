/*
 * Table-driven tests for the tool's smaller pieces: argument parsing, path cleaning and parent
 * lookup, and the order of folders searched for the game. Further tests cover case-insensitive
 * file lookup and the 40-byte index record read by parseEntries and written by WriteRecord. The
 * rest cover re-encrypting an edited index, the already-applied check against the data file and
 * recovering the original data length. SteeredFileSystem and MemoryFile replace the system where a
 * test must choose the folders, hide listings or count reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "game_fixture.h"
#include "patchtool/patch.h"
#include "patchtool/path_text.h"
#include "patchtool/tool.h"
#include "support/temp_dir.h"

namespace nivar::patchtool {
namespace {

using Bytes = std::vector<uint8_t>;

// Prefixes "-", "--" and "/" are accepted and case does not matter, but only whole words count.
TEST(ParseArgs, MatchesWholeArgumentsWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> arguments;
    bool quiet;
    bool remove;
  };
  // The last case shows near misses: no prefix, a doubled letter, a shortened word and a trailing
  // space are all ignored.
  const Case cases[] = {
      {{}, false, false},
      {{"-f"}, true, false},
      {{"/S"}, true, false},
      {{"--FORCE"}, true, false},
      {{"/force"}, true, false},
      {{"-U"}, false, true},
      {{"/uninstall"}, false, true},
      {{"--Remove"}, false, true},
      {{"/u", "/s"}, true, true},
      {{"-x", "/f", "-ff", "force", "--uninstal", "-u "}, false, false},
  };
  for (const Case& c : cases) {
    Arguments parsed = parseArgs(c.arguments);
    EXPECT_EQ(parsed.quiet, c.quiet) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.remove, c.remove) << ::testing::PrintToString(c.arguments);
  }
}

TEST(PathText, CleansAndSplitsLikeTheSystem) {
  struct Case {
    const char* path;
    char separator;
    const char* clean;
    const char* parent;
  };
  // A trailing separator names the folder itself, so the parent of "/a/b/" is "/a/b"; the parent
  // of "/a//./b/../c" is "/a/b/..", which cleans to "/a"; roots stay roots.
  const Case cases[] = {
      {"/a/b/", '/', "/a/b", "/a/b"},
      {"/a//./b/../c", '/', "/a/c", "/a/b/.."},
      {"/", '/', "/", "/"},
      {"/..", '/', "/", "/"},
      {"a", '/', "a", "."},
      {"", '/', ".", "."},
      {"../x", '/', "../x", ".."},
      {"C:\\Games\\游戏\\", '\\', "C:\\Games\\游戏", "C:\\Games\\游戏"},
      {"C:/Games/x", '\\', "C:\\Games\\x", "C:\\Games"},
      {"C:\\", '\\', "C:\\", "C:\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanPath(c.path, c.separator), c.clean) << c.path;
    EXPECT_EQ(ParentPath(c.path, c.separator), CleanPath(c.parent, c.separator)) << c.path;
  }
  EXPECT_EQ(FileNameOf("/g/CGPACK.idx.bak", '/'), "CGPACK.idx.bak");
}

TEST(LayoutCandidates, SearchesTheToolFolderThenTheCurrentOneEachWithItsParent) {
  using ::testing::ElementsAre;
  // Tool folder, its parent, then the current folder and its parent, each given in cleaned form.
  EXPECT_THAT(LayoutCandidates("/opt/tool/bin/", "/home/me/game"),
              ElementsAre("/opt/tool/bin", "/opt/tool", "/home/me/game", "/home/me"));
  // "/game" shows up only once, although it is both the tool folder's parent and the current
  // folder.
  EXPECT_THAT(LayoutCandidates("/game/tool", "/game"), ElementsAre("/game/tool", "/game", "/"));
  EXPECT_THAT(LayoutCandidates("", "/"), ElementsAre("/"));
  // The folder "." and the parent of "sub" add nothing.
  EXPECT_THAT(LayoutCandidates(".", "sub"), ElementsAre("sub"));
}

// The system's files with the folders of the tool and of the run, and folder listing, steered.
struct SteeredFileSystem : public FileSystem {
  // Every call goes to the real file system except the two folder queries, which return the chosen
  // strings, and listing, which returns nothing when listable is false.
  FileSystem& real = SystemFileSystem();
  std::string exe, cwd;
  bool listable = true;
  ErrorText ReadAll(const std::string& p, Bytes* b) override { return real.ReadAll(p, b); }
  ErrorText OpenExclusive(const std::string& p, std::unique_ptr<File>* f) override {
    return real.OpenExclusive(p, f);
  }
  ErrorText Create(const std::string& p, std::unique_ptr<File>* f) override {
    return real.Create(p, f);
  }
  ErrorText Replace(const std::string& a, const std::string& b) override {
    return real.Replace(a, b);
  }
  ErrorText SyncFolderOf(const std::string& p) override { return real.SyncFolderOf(p); }
  ErrorText Remove(const std::string& p) override { return real.Remove(p); }
  bool fileExists(const std::string& p) override { return real.fileExists(p); }
  std::vector<std::string> ListFolder(const std::string& p) override {
    return listable ? real.ListFolder(p) : std::vector<std::string>();
  }
  std::string ExecutableFolder() override { return exe; }
  std::string CurrentFolder() override { return cwd; }
};

TEST(FindLayout, NeedsBothFilesAsFilesAndListsWhereItLooked) {
  nivar::testing::TempDir dir;
  SteeredFileSystem fs;
  std::filesystem::create_directories(dir / "exe/bin");
  std::filesystem::create_directories(dir / "game/sub");
  // The index name here is a folder, so the tool folder must be rejected even though its pak is a
  // file.
  std::filesystem::create_directories(dir / "exe/CGPACK.idx");
  nivar::testing::WriteFile(dir / "exe/CGPACK.pak", "x");
  fs.exe = dir / "exe/bin";
  fs.cwd = dir / "game/sub";
  Layout layout;
  // The error lists the four candidates in search order, joined by ", ".
  EXPECT_EQ(
      findLayout(fs, &layout),
      "在程序目录、当前目录或其父目录找不到 CGPACK.pak / CGPACK.idx\n已查找: " + (dir / "exe/bin") +
          ", " + (dir / "exe") + ", " + (dir / "game/sub") + ", " + (dir / "game"));
  // Only the current folder's parent has both files, so it is found at the fourth place searched.
  nivar::testing::WriteFile(dir / "game/CGPACK.pak", "x");
  nivar::testing::WriteFile(dir / "game/CGPACK.idx", "x");
  ASSERT_EQ(findLayout(fs, &layout), "");
  EXPECT_EQ(layout.folder, dir / "game");
  EXPECT_EQ(layout.pakPath, dir / "game/CGPACK.pak");
  EXPECT_EQ(layout.idxPath, dir / "game/CGPACK.idx");
}

TEST(FindFileIgnoringCase, PrefersTheExactNameElseTheFirstSpellingThatIsAFile) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string found;  // empty: none
  };
  // The exact name wins over other spellings; folders never count; names that merely contain the
  // target never match.
  const Case cases[] = {
      {{"cgpack.PAK"}, {}, "cgpack.PAK"},
      {{"cgpack.pak", "CGPACK.pak", "CgPack.Pak"}, {}, "CGPACK.pak"},
      {{"cgpack.pak", "CgPack.Pak"}, {}, "CgPack.Pak"},
      {{"cgpack.pak"}, {"CGPACK.pak", "CGPACK.PAK"}, "cgpack.pak"},
      {{}, {"cgpack.pak"}, ""},
      {{"CGPACK.pa", "CGPACK.pak.bak", "xCGPACK.pak"}, {}, ""},
  };
  for (const Case& c : cases) {
    nivar::testing::TempDir dir;
    for (const std::string& name : c.files) nivar::testing::WriteFile(dir / name, "x");
    for (const std::string& name : c.folders) std::filesystem::create_directory(dir / name);
    std::string expected = c.found.empty() ? "" : dir / c.found;
    EXPECT_EQ(FindFileIgnoringCase(SystemFileSystem(), dir.path(), "CGPACK.pak"), expected)
        << ::testing::PrintToString(c.files);
  }
  // A folder that may be entered but not listed still yields the exact name.
  nivar::testing::TempDir dir;
  // With listing hidden, only the exact spelling can be found: CGPACK.pak is found, while
  // cgpack.idx is missed for CGPACK.idx.
  nivar::testing::WriteFile(dir / "CGPACK.pak", "x");
  nivar::testing::WriteFile(dir / "cgpack.idx", "x");
  SteeredFileSystem unlisted;
  unlisted.listable = false;
  EXPECT_EQ(FindFileIgnoringCase(unlisted, dir.path(), "CGPACK.pak"), dir / "CGPACK.pak");
  EXPECT_EQ(FindFileIgnoringCase(unlisted, dir.path(), "CGPACK.idx"), "");
}

// Each 40-byte record holds the name in bytes 0 to 23 (cut at 24, no terminator), a 64-bit
// little-endian offset at 24, size at 32 and flags at 36; record i gets 6000+i, 10+i and 100+i.
// Four more bytes follow the records.
Bytes PlainIndex(const std::vector<std::string>& names, size_t records = 10) {
  Bytes plain(records * 40 + 4, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    std::memcpy(plain.data() + i * 40, names[i].data(), std::min<size_t>(names[i].size(), 24));
    archive::WriteLe64(plain.data() + i * 40 + 24, 6000 + i);
    archive::WriteLe32(plain.data() + i * 40 + 32, static_cast<uint32_t>(10 + i));
    archive::WriteLe32(plain.data() + i * 40 + 36, static_cast<uint32_t>(100 + i));
  }
  return plain;
}

TEST(ParseEntries, StopsAtTheFirstEmptyNameAndReadsFullLengthNames) {
  // The third name is empty, so "after.gr" must not be read; the 24-letter name fills its whole
  // field.
  Bytes plain = PlainIndex({"a.gr", "abcdefghijklmnopqrstuvwx", "", "after.gr"});
  std::vector<entry> entries = parseEntries(plain);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].index, 1u);
  EXPECT_EQ(entries[1].name, "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(entries[1].offset, 6001u);
  EXPECT_EQ(entries[1].size, 11u);
  EXPECT_EQ(entries[1].flags, 101u);
  // Only whole records count: the last name sits in a record cut short by the file's end.
  Bytes cut = PlainIndex({"a.gr", "b.gr"}, 2);
  // Of 84 bytes, 64 are kept: one whole record and 20 bytes of the second, so only one entry comes
  // back.
  cut.erase(cut.begin() + 60, cut.end() - 4);
  EXPECT_EQ(parseEntries(cut).size(), 1u);
  // Three bytes hold no whole record.
  EXPECT_TRUE(parseEntries(Bytes(3, 'x')).empty());
}

TEST(WriteRecord, ClearsTheOldNameAndWritesTheFieldsBack) {
  Bytes plain = PlainIndex({"a_long_old_name_here.gr"});
  // The offset needs more than 32 bits, so it checks that all 8 offset bytes are written back.
  entry record{0, "short.gr", 0x1'0000'1234, 77, 5};
  WriteRecord(record, plain);
  // The old name's tail must be cleared to zeros, not left behind the shorter name.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()), 24),
            std::string("short.gr") + std::string(16, '\0'));
  std::vector<entry> entries = parseEntries(plain);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].offset, 0x1'0000'1234u);
  EXPECT_EQ(entries[0].size, 77u);
  EXPECT_EQ(entries[0].flags, 5u);
}

TEST(EncryptIndex, KeepsSeedAndLengthAndChangesOnlyTheEditedRecord) {
  nivar::testing::TempDir dir;
  std::vector<testing::FixtureRecord> records;
  for (int i = 0; i < 30; ++i)
    records.push_back({"n" + std::to_string(i) + ".gr", testing::PatternBytes(20, i)});
  testing::GameOptions options;
  options.seed = 0xDEADBEEF;
  testing::GameFiles game = testing::WriteGame(dir.path(), records, options);
  Bytes stored = testing::ReadBytes(game.idxPath);
  auto key = archive::DefaultIndexKey();
  Bytes plain = DecryptIndex(stored, key);
  // Re-encrypting an unedited plain index must give back the stored bytes exactly.
  EXPECT_EQ(encryptIndex(plain, stored, key), stored);

  entry edited = parseEntries(plain)[17];
  edited.offset = 123456789;
  WriteRecord(edited, plain);
  Bytes again = encryptIndex(plain, stored, key);
  ASSERT_EQ(again.size(), stored.size());
  EXPECT_TRUE(std::equal(again.end() - 4, again.end(), stored.end() - 4));
  // Every slot is checked, including the empty ones past the 30 written records; only slot 17 may
  // differ.
  for (size_t record = 0; record < archive::kIndexRecordCount; ++record) {
    bool same = std::equal(again.begin() + record * 40, again.begin() + record * 40 + 40,
                           stored.begin() + record * 40);
    EXPECT_EQ(same, record != 17) << record;
  }
  EXPECT_EQ(parseEntries(DecryptIndex(again, key))[17].offset, 123456789u);
  // A shorter plain index is padded back to the stored length.
  EXPECT_EQ(encryptIndex(Bytes(plain.begin(), plain.begin() + 80), stored, key).size(),
            stored.size());
}

// An in-memory, read-only file that counts ReadAt calls, so a test can tell whether the code under
// test looked at the data at all.
class MemoryFile : public File {
 public:
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}
  int reads = 0;
  ErrorText Size(uint64_t* size) override {
    *size = bytes_.size();
    return {};
  }
  ErrorText ReadAt(uint64_t position, void* buffer, size_t count) override {
    ++reads;
    // Compares against the remaining length rather than adding position and count, so a huge
    // position cannot wrap around.
    if (position > bytes_.size() || count > bytes_.size() - position) return "read: unexpected EOF";
    std::memcpy(buffer, bytes_.data() + position, count);
    return {};
  }
  ErrorText WriteAt(uint64_t, const void*, size_t) override { return "read-only"; }
  ErrorText Truncate(uint64_t) override { return "read-only"; }
  ErrorText Sync() override { return {}; }
  ErrorText Close() override { return {}; }

 private:
  Bytes bytes_;
};

TEST(AlreadyApplied, ReadsOnlyWhenTheRecordFitsTheDataFile) {
  const uint64_t bias = archive::kDataOffsetBias;
  Bytes data = {1, 2, 3, 4};
  // The data starts at position 2 of the pak, so only offset bias + 2 with size 4 matches.
  Bytes pak = {9, 9, 1, 2, 3, 4};
  struct Case {
    const char* what;
    uint64_t offset;
    uint32_t size;
    uint64_t length;
    bool same;
    bool reads;
  };
  // No read happens unless the size equals the data's and the record lies inside the given length:
  // bias + 3 with 4 bytes ends at 7, past 6, and length 3 bounds the check even though the file
  // holds 6 bytes.
  const Case cases[] = {
      {"same bytes, ending at the length", bias + 2, 4, 6, true, true},
      {"different bytes", bias + 1, 4, 6, false, true},
      {"size differs", bias + 2, 3, 6, false, false},
      {"offset before the data file", bias - 1, 4, 6, false, false},
      {"one byte past the length", bias + 3, 4, 6, false, false},
      {"length smaller than the size", bias, 4, 3, false, false},
      {"offset near 2^64", UINT64_MAX - 1, 4, 6, false, false},
  };
  for (const Case& c : cases) {
    MemoryFile file(pak);
    // Starts opposite to the expected answer, so the check only passes if alreadyApplied sets it.
    bool same = !c.same;
    EXPECT_EQ(alreadyApplied(file, c.length, entry{0, "x", c.offset, c.size, 0}, data, &same), "")
        << c.what;
    EXPECT_EQ(same, c.same) << c.what;
    EXPECT_EQ(file.reads > 0, c.reads) << c.what;
  }
}

TEST(ReadOrigSize, TrustsOnlyAPositiveNumberElseDerivesFromTheBackup) {
  nivar::testing::TempDir dir;
  testing::GameOptions options;
  options.gapBytes = 5;
  options.trailingBytes = 50;
  testing::GameFiles game = testing::WriteGame(
      dir.path(), {{"a.gr", Bytes(100, 1)}, {"before.gr", {}, 0, true}, {"b.gr", Bytes(30, 2)}},
      options);
  std::string bak = game.idxPath + ".bak";
  std::filesystem::copy_file(game.idxPath, bak);
  // Without a length file the size comes from the backup's records: a.gr ends at 105 and b.gr at
  // 140; the before-data record and the 50 trailing bytes are not counted.
  const uint64_t backupEnd = 5 + 100 + 5 + 30;
  struct Case {
    const char* content;  // nullptr: no length file
    ErrorText error;
    uint64_t size;
  };
  // Surrounding spaces, a CR LF and a leading '+' are accepted; zero, a sign of minus, trailing
  // letters, an empty file and a number too large for 64 bits are rejected.
  const Case cases[] = {
      {"123", "", 123},
      {" 123\r\n", "", 123},
      {"+7", "", 7},
      {"0", "origsize 无效", 0},
      {"-5", "origsize 无效", 0},
      {"12a", "origsize 无效", 0},
      {"", "origsize 无效", 0},
      {"99999999999999999999", "origsize 无效", 0},
      {nullptr, "", backupEnd},
  };
  for (const Case& c : cases) {
    std::string origsize = game.pakPath + ".origsize";
    // Cleared each round, so the case without a length file really has none.
    std::filesystem::remove(origsize);
    if (c.content) nivar::testing::WriteFile(origsize, c.content);
    uint64_t size = 0;
    EXPECT_EQ(
        readOrigSize(SystemFileSystem(), game.pakPath, bak, archive::DefaultIndexKey(), &size),
        c.error)
        << (c.content ? c.content : "(none)");
    if (c.error.empty()) {
      EXPECT_EQ(size, c.size) << (c.content ? c.content : "(none)");
    }
  }
  // A backup with no records leaves nothing to derive a length from, so readOrigSize must fail.
  Bytes emptyIndex(archive::kIndexFileSize, 0);
  archive::ApplyIndexCipher(emptyIndex.data(), archive::kIndexAreaSize, 0,
                            archive::DefaultIndexKey());
  testing::WriteBytes(bak, emptyIndex);
  uint64_t size = 0;
  EXPECT_EQ(readOrigSize(SystemFileSystem(), game.pakPath, bak, archive::DefaultIndexKey(), &size),
            "idx.bak 里算不出原大小");
}

}  // namespace
}  // namespace nivar::patchtool
