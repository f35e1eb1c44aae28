/*
 * Runs the patch tool as a separate process against generated game folders and checks the files it
 * leaves behind. Each case builds a Game, which holds the written pack and index plus snapshots of
 * the index, the data file's length and its bytes from the first entry on. It then runs the tool
 * through CaseContext::Run with one set of flags and records every failed check through
 * CaseContext::Expect without stopping. ExpectPatched recomputes where each picture of the
 * embedded pack should have been appended and compares every record and data range. ExpectPristine
 * and ExpectNoTempFiles cover refused and reverted runs, and EndToEndCases lists every case.
 */
#include "e2e_cases.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "game_fixture.h"
#include "patchtool/embedded_pack.h"
#include "patchtool/patch_index.h"
#include "test_pictures.h"

namespace nivar::patchtool::testing {
namespace {

namespace fs = std::filesystem;
using archive::kDataOffsetBias;
using archive::kIndexRecordSize;

// kNoMatch must equal the tool's error stream exactly, while kLocked ends in ": " and is only
// compared as the start of a longer message.
const std::string kNoMatch = "错误: 没有成功处理任何文件（idx 中找不到对应条目）\n";
const std::string kLocked = "错误: 无法打开 pak（请先关闭游戏）: ";

// A generated game folder and its state before the tool ran; each case compares the files against
// these snapshots after its runs.
struct Game {
  GameFiles files;
  std::vector<uint8_t> idx;  // as written, before the tool ran
  uint64_t pakSize = 0;
  // Copied from the options; pakHead starts reading at this position.
  uint64_t firstEntryAt = 0;
  // Holds at most 64 MiB (see MakeGame), so for large packs only that first part of the original
  // data is checked here.
  std::vector<uint8_t> pakHead;  // the data file's first bytes from the first entry on
};

// Builds the embedded pack once from the test picture sources and parses it back, so every case
// sees the same entries in the pack's own order; ExpectPatched needs that order to work out where
// each picture lands.
const std::vector<PackEntry>& Pictures() {
  static const std::vector<PackEntry> pictures = [] {
    std::vector<uint8_t> blob;
    WritePack(TestPictureSources(), 1, &blob);
    std::vector<PackEntry> entries;
    LoadPackFrom(blob, &entries);
    return entries;
  }();
  return pictures;
}

// Two hundred plain records f000.gr to f199.gr of 50 + 7·i bytes (f000 is 50 bytes, f199 is 1443)
// with flags i % 3, then eight named records mixed in.
std::vector<FixtureRecord> StandardRecords() {
  std::vector<FixtureRecord> records;
  for (uint32_t i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03u.gr", i);
    records.push_back({name, PatternBytes(50 + i * 7, 1000 + i), i % 3});
  }
  // Names in different letter cases, a flag with its top bit set, a 20-byte record, a long name, a
  // non-.gr name, a 2.5 MB record and a record with no bytes and its fourth field set.
  std::vector<FixtureRecord> named = {
      {"BG01P.GR", PatternBytes(28000, 201), 7},
      {"title.gr", PatternBytes(4000, 202), 0},
      {"save.gr", PatternBytes(6000, 203), 0x80000001},
      {"empty.gr", PatternBytes(20, 204), 0},
      {"abcdefghijklmnopqrstu.gr", PatternBytes(300, 205), 2},
      {"cover.bmp", PatternBytes(3000, 206), 0},
      {"big.gr", PatternBytes(2'500'000, 207), 0},
      {"before.gr", {}, 3, true},
  };
  // Each insert lands after all earlier ones, so the named records end at indexes 3, 28, 53 and so
  // on up to 178 of the 208 records.
  for (size_t i = 0; i < named.size(); ++i) {
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(i * 25 + 3), named[i]);
  }
  return records;
}

// RevertWithoutLengthFile subtracts trailingBytes (777) from the data file's length to find where
// the backup's data ends.
GameOptions StandardOptions() {
  GameOptions options;
  options.seed = 0x9E3779B9;
  options.gapBytes = 3;
  options.trailingBytes = 777;
  return options;
}

// Reads up to count bytes at position with pread; a short read shrinks the result and a failed
// open or read leaves it empty, so a comparison against it fails instead of crashing.
std::vector<uint8_t> ReadRange(const std::string& path, uint64_t position, size_t count) {
  std::vector<uint8_t> bytes(count);
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, static_cast<off_t>(position));
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

// Writes the game into folder and takes the snapshots the checks compare against later.
Game MakeGame(const std::string& folder,
              const std::vector<FixtureRecord>& records = StandardRecords(),
              const GameOptions& options = StandardOptions()) {
  fs::create_directories(folder);
  Game game;
  game.files = WriteGame(folder, records, options);
  game.idx = ReadBytes(game.files.idxPath);
  game.pakSize = FileSize(game.files.pakPath);
  game.firstEntryAt = options.firstEntryAt;
  // 64 << 20 is 64 MiB; pread stops at the end of the file, so smaller packs are read whole from
  // firstEntryAt on.
  game.pakHead = ReadRange(game.files.pakPath, game.firstEntryAt, 64 << 20);
  return game;
}

// Decrypts a stored index with the default key and parses its records, so contents before and
// after a run can be compared record by record.
std::vector<entry> Entries(const std::vector<uint8_t>& stored) {
  return parseEntries(DecryptIndex(stored, archive::DefaultIndexKey()));
}

bool Exists(const std::string& path) {
  return fs::exists(fs::path(path));
}

// Renders a run's exit code and both streams for failure messages.
std::string ResultText(const ProcessResult& result) {
  return "exit " + std::to_string(result.exitCode) + ", out \"" + result.out + "\", err \"" +
         result.err + "\"";
}

// The index points every record whose name the tool carries at that picture, appended in the
// tool's order after the original data; every other record is untouched to the byte.
void ExpectPatched(CaseContext& context, const Game& game, const std::string& what) {
  // The comparison works on record positions, so a changed length or count is noted and the rest
  // is skipped.
  std::vector<uint8_t> now = ReadBytes(game.files.idxPath);
  context.Expect(now.size() == game.idx.size(), what + ": index length kept");
  std::vector<entry> before = Entries(game.idx);
  std::vector<entry> after = Entries(now);
  context.Expect(before.size() == after.size(), what + ": record count kept");
  if (before.size() != after.size() || now.size() != game.idx.size()) return;

  std::map<std::string, size_t> inIndex;
  // Folded names are the matching key throughout, so letter case never decides whether a record
  // takes a picture.
  for (const entry& record : before) inIndex[FoldName(record.name)] = record.index;
  std::map<std::string, uint64_t> expectedAt;
  // Pictures with data whose name is in the index are placed one after another from the old end:
  // with a 10,000-byte data file and pictures of 300 and 500 bytes they land at 10,000 and 10,300,
  // and the file must end at 10,800.
  uint64_t end = game.pakSize;
  for (const PackEntry& picture : Pictures()) {
    std::string folded = FoldName(picture.Name);
    // Empty pictures and names the index lacks take no space and shift nothing.
    if (picture.Data.empty() || !inIndex.count(folded)) continue;
    expectedAt[folded] = end;
    end += picture.Data.size();
  }
  for (size_t i = 0; i < before.size(); ++i) {
    std::string folded = FoldName(before[i].name);
    auto at = expectedAt.find(folded);
    if (at == expectedAt.end()) {
      // Records without a carried picture must equal the first index byte for byte,
      // kIndexRecordSize bytes each.
      context.Expect(std::memcmp(now.data() + i * kIndexRecordSize,
                                 game.idx.data() + i * kIndexRecordSize, kIndexRecordSize) == 0,
                     what + ": record " + before[i].name + " untouched");
      continue;
    }
    // Every record of one folded name looks up the same expected position, so duplicates must
    // share a single appended copy.
    const PackEntry& picture =
        *std::find_if(Pictures().begin(), Pictures().end(),
                      [&](const PackEntry& p) { return FoldName(p.Name) == folded; });
    context.Expect(after[i].name == before[i].name && after[i].flags == before[i].flags,
                   what + ": " + before[i].name + " keeps its name and flags");
    // The stored offset is the file position plus kDataOffsetBias, and the size is the picture's
    // own length.
    context.Expect(
        after[i].offset == at->second + kDataOffsetBias && after[i].size == picture.Data.size(),
        what + ": " + before[i].name + " points at the appended picture");
    context.Expect(ReadRange(game.files.pakPath, at->second, picture.Data.size()) == picture.Data,
                   what + ": " + before[i].name + " reads back as the picture");
  }
  // The data file must end exactly after the last appended picture, with nothing written past it.
  context.Expect(FileSize(game.files.pakPath) == end, what + ": data file grew by the pictures");
  context.Expect(
      ReadRange(game.files.pakPath, game.firstEntryAt, game.pakHead.size()) == game.pakHead,
      what + ": original data untouched");
}

// For refused and reverted runs: both files must equal their earlier contents in full.
void ExpectPristine(CaseContext& context, const Game& game, const std::vector<uint8_t>& pak,
                    const std::string& what) {
  context.Expect(ReadBytes(game.files.idxPath) == game.idx, what + ": index as it was");
  context.Expect(ReadBytes(game.files.pakPath) == pak, what + ": data file as it was");
}

// None of these side-file names may remain once a run has finished.
void ExpectNoTempFiles(CaseContext& context, const Game& game, const std::string& what) {
  for (const char* name : {"CGPACK.idx.tmp", "CGPACK.idx.bak.tmp", "CGPACK.pak.origsize.tmp"}) {
    context.Expect(!Exists(game.files.folder + "/" + name), what + ": no " + name + " left");
  }
}

// Runs the tool in folder, records the whole result when the exit code differs, and returns it for
// further checks.
ProcessResult ExpectRun(CaseContext& context, const std::vector<std::string>& arguments,
                        const std::string& folder, int exitCode, const std::string& what) {
  ProcessResult result = context.Run(arguments, folder);
  context.Expect(result.exitCode == exitCode, what + ": " + ResultText(result));
  return result;
}

void ApplyOnce(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  // With -f the tool runs without asking, and a successful apply in that mode prints nothing on
  // either stream.
  ProcessResult result = ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  context.Expect(result.out.empty() && result.err.empty(),
                 "a quiet apply prints nothing: " + ResultText(result));
  ExpectPatched(context, game, "apply");
  // Compares the entire original file, not only the 64 MiB head ExpectPatched checks.
  context.Expect(ReadRange(game.files.pakPath, 0, pak.size()) == pak,
                 "apply: original bytes untouched");
  context.Expect(ReadBytes(game.files.idxPath + ".bak") == game.idx,
                 "apply: backup is the first index");
  // A 123456-byte data file must give a length file of exactly the six bytes 123456.
  std::string digits = std::to_string(game.pakSize);
  context.Expect(ReadBytes(game.files.pakPath + ".origsize") ==
                     std::vector<uint8_t>(digits.begin(), digits.end()),
                 "apply: length file holds the first length, no line end");
  ExpectNoTempFiles(context, game, "apply");
}

// A second apply has to recognise the patched state and leave both files alone.
void ApplyTwice(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "first apply");
  std::vector<uint8_t> idx = ReadBytes(game.files.idxPath);
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  struct stat before {};
  stat(game.files.idxPath.c_str(), &before);
  // st_mtime counts whole seconds, so after a one-second wait any rewrite of the index shows in
  // its time, even if the bytes come out the same.
  sleep(1);
  // --FORCE is expected to act as -f.
  ExpectRun(context, {"--FORCE"}, game.files.folder, 0, "second apply");
  struct stat after {};
  stat(game.files.idxPath.c_str(), &after);
  context.Expect(ReadBytes(game.files.idxPath) == idx && after.st_mtime == before.st_mtime,
                 "second apply leaves the index file alone");
  context.Expect(ReadBytes(game.files.pakPath) == pak, "second apply writes nothing");
  ExpectNoTempFiles(context, game, "second apply");
}

// Reverting twice, the second time with other flag spellings, must leave the original files each
// time and keep .bak and .origsize.
void RevertTwice(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  ExpectRun(context, {"-u", "-f"}, game.files.folder, 0, "revert");
  ExpectPristine(context, game, pak, "revert");
  context.Expect(Exists(game.files.idxPath + ".bak") && Exists(game.files.pakPath + ".origsize"),
                 "revert keeps the side files");
  ExpectRun(context, {"/S", "/Uninstall"}, game.files.folder, 0, "second revert");
  ExpectPristine(context, game, pak, "second revert");
}

// Apply, revert, apply must match the first apply byte for byte, so whatever revert leaves behind
// cannot change the next result.
void ApplyAfterRevert(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  std::vector<uint8_t> idx = ReadBytes(game.files.idxPath);
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ExpectRun(context, {"--remove", "/force"}, game.files.folder, 0, "revert");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply again");
  context.Expect(ReadBytes(game.files.idxPath) == idx && ReadBytes(game.files.pakPath) == pak,
                 "apply after revert gives the same files as the first apply");
}

// Without the length file the cut point comes from the backup index: with StandardOptions' 777
// trailing bytes, a 100,777-byte original must become 100,000 bytes.
void RevertWithoutLengthFile(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  fs::remove(game.files.pakPath + ".origsize");
  ExpectRun(context, {"-u", "-f"}, game.files.folder, 0, "revert");
  uint64_t dataEnd = game.pakSize - StandardOptions().trailingBytes;
  context.Expect(ReadBytes(game.files.idxPath) == game.idx, "revert restores the index");
  context.Expect(FileSize(game.files.pakPath) == dataEnd,
                 "without the length file the data file is cut where the backup's data ends");
  context.Expect(
      ReadBytes(game.files.pakPath) ==
          std::vector<uint8_t>(pak.begin(), pak.begin() + static_cast<std::ptrdiff_t>(dataEnd)),
      "the kept bytes are the original ones");
}

// Twenty records named other0.gr to other19.gr, which the test expects to match no picture; the
// tool must exit 1 with kNoMatch and touch nothing.
void NoNameMatches(CaseContext& context) {
  std::vector<FixtureRecord> records;
  for (uint32_t i = 0; i < 20; ++i)
    records.push_back({"other" + std::to_string(i) + ".gr", PatternBytes(99, i)});
  Game game = MakeGame(context.root + "/game", records);
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ProcessResult result = ExpectRun(context, {"-f"}, game.files.folder, 1, "apply");
  context.Expect(result.err == kNoMatch, "no match is reported: " + result.err);
  ExpectPristine(context, game, pak, "apply without a match");
}

// Reverting a game that was never patched must exit 1 with the message naming the missing backup
// and leave both files unchanged.
void RevertWithoutBackup(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ProcessResult result = ExpectRun(context, {"-u", "-f"}, game.files.folder, 1, "revert");
  context.Expect(result.err == "错误: 找不到 CGPACK.idx.bak，无法还原（请确认曾用本程序打过包）\n",
                 "the missing backup is named: " + result.err);
  ExpectPristine(context, game, pak, "revert without backup");
}

// Both broken indexes must be refused with exit 1 and their own message. The 43-byte one is
// refused as too small; the other has full length, so it is expected to get past that check and be
// refused with the second message.
void UnusableIndex(CaseContext& context) {
  struct Bad {
    const char* folder;
    size_t idxSize;
    const char* message;
  };
  for (const Bad& bad :
       {Bad{"short", 43, "错误: idx 文件太小，不像 NIVAR 索引\n"},
        Bad{"empty", archive::kIndexFileSize, "错误: idx 解密后没有条目，密钥或格式可能不对\n"}}) {
    Game game = MakeGame(context.root + "/" + bad.folder);
    std::vector<uint8_t> idx(bad.idxSize, 0);
    // The last four bytes hold 77 little-endian, and the bytes before them are enciphered with
    // that value and the default key.
    if (bad.idxSize >= 4) {
      archive::WriteLe32(idx.data() + bad.idxSize - 4, 77);
      archive::ApplyIndexCipher(idx.data(), bad.idxSize - 4, 77, archive::DefaultIndexKey());
    }
    WriteBytes(game.files.idxPath, idx);
    std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
    // The folder name doubles as the label in failure messages.
    ProcessResult result = ExpectRun(context, {"-f"}, game.files.folder, 1, bad.folder);
    context.Expect(result.err == bad.message, std::string(bad.folder) + ": " + result.err);
    context.Expect(ReadBytes(game.files.idxPath) == idx && ReadBytes(game.files.pakPath) == pak,
                   std::string(bad.folder) + ": nothing changed");
  }
}

// Started in a subfolder, the tool must find the pack in the parent folder and patch it as usual.
void PackInParentFolder(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  fs::create_directories(game.files.folder + "/sub");
  ExpectRun(context, {"-f"}, game.files.folder + "/sub", 0, "apply from a subfolder");
  ExpectPatched(context, game, "apply from a subfolder");
}

// With no pack anywhere it looks, the error must start with the fixed text and list the folders
// searched; finding "b, " shows the run folder listed with another after it.
void NoPack(CaseContext& context) {
  fs::create_directories(context.root + "/a/b");
  ProcessResult result =
      ExpectRun(context, {"-f"}, context.root + "/a/b", 1, "apply without a pack");
  const std::string prefix =
      "错误: 在程序目录、当前目录或其父目录找不到 CGPACK.pak / CGPACK.idx\n已查找: ";
  context.Expect(result.err.rfind(prefix, 0) == 0 && result.err.find("b, ") != std::string::npos,
                 "the folders searched are listed: " + result.err);
  // A failed search must create nothing.
  context.Expect(fs::is_empty(context.root + "/a/b"), "nothing is created");
}

// A folder name with Chinese characters and a space, so both apply and revert must handle such
// paths.
void ChineseFolder(CaseContext& context) {
  Game game = MakeGame(context.root + "/游戏 测试");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply in a Chinese folder");
  ExpectPatched(context, game, "apply in a Chinese folder");
  ExpectRun(context, {"-u", "-f"}, game.files.folder, 0, "revert in a Chinese folder");
  context.Expect(ReadBytes(game.files.idxPath) == game.idx,
                 "revert in a Chinese folder restores the index");
}

// Sorted so that folder comparisons don't depend on directory order.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The engine opens its packs in any letter case, so the tool finds them so too, and names its
// side files after the files it found.
void MixedCaseNames(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  std::string pakPath = game.files.folder + "/cgpack.PAK";
  std::string idxPath = game.files.folder + "/CgPack.Idx";
  fs::rename(game.files.pakPath, pakPath);
  fs::rename(game.files.idxPath, idxPath);
  game.files.pakPath = pakPath;
  game.files.idxPath = idxPath;
  // std::sort compares bytes, so "CgPack" sorts before "cgpack"; after apply and after revert the
  // folder must hold exactly these four names.
  const std::vector<std::string> expected = {"CgPack.Idx", "CgPack.Idx.bak", "cgpack.PAK",
                                             "cgpack.PAK.origsize"};

  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply to mixed-case names");
  ExpectPatched(context, game, "apply to mixed-case names");
  context.Expect(FolderNames(game.files.folder) == expected,
                 "apply: side files follow the names found");
  context.Expect(ReadBytes(idxPath + ".bak") == game.idx, "apply: backup is the first index");
  ExpectRun(context, {"-u", "-f"}, game.files.folder, 0, "revert of mixed-case names");
  ExpectPristine(context, game, pak, "revert of mixed-case names");
  context.Expect(FolderNames(game.files.folder) == expected,
                 "revert: the same files, no other spelling");
}

void LargePack(CaseContext& context) {
  GameOptions options = StandardOptions();
  // The first entry starts at 4 GiB + 4096, so every stored offset and appended position needs
  // more than 32 bits.
  options.firstEntryAt = (uint64_t{1} << 32) + 4096;
  std::vector<FixtureRecord> records;
  for (const char* name : {"aaa.gr", "title.gr", "zzz.gr", "bg01p.gr"}) {
    // Four 1000-byte records, each with its own pattern seed taken from the count so far.
    records.push_back({name, PatternBytes(1000, static_cast<uint32_t>(records.size())), 1});
  }
  Game game = MakeGame(context.root + "/game", records, options);
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply beyond 4 GiB");
  ExpectPatched(context, game, "apply beyond 4 GiB");
  for (const entry& record : Entries(ReadBytes(game.files.idxPath))) {
    context.Expect(record.offset > (uint64_t{1} << 32), "offsets above 4 GiB: " + record.name);
  }
  ExpectRun(context, {"-u", "-f"}, game.files.folder, 0, "revert beyond 4 GiB");
  context.Expect(
      ReadBytes(game.files.idxPath) == game.idx && FileSize(game.files.pakPath) == game.pakSize,
      "revert beyond 4 GiB restores index and length");
}

void DuplicateNames(CaseContext& context) {
  std::vector<FixtureRecord> records = StandardRecords();
  // TITLE.GR with flags 9 is added at the end and folds to the same name as title.gr.
  records.push_back({"TITLE.GR", PatternBytes(1234, 300), 9});
  Game game = MakeGame(context.root + "/game", records);
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  std::vector<entry> after = Entries(ReadBytes(game.files.idxPath));
  std::vector<const entry*> titles;
  for (const entry& record : after) {
    if (FoldName(record.name) == "title.gr") titles.push_back(&record);
  }
  // Both records must share offset and size while keeping their own names and flags.
  context.Expect(titles.size() == 2 && titles[0]->offset == titles[1]->offset &&
                     titles[0]->size == titles[1]->size && titles[1]->flags == 9 &&
                     titles[1]->name == "TITLE.GR",
                 "both records of a name point at the one new copy");
  std::vector<uint8_t> idx = ReadBytes(game.files.idxPath);
  uint64_t pakSize = FileSize(game.files.pakPath);
  // With both records already pointing at the picture, a second apply must change neither file.
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply again");
  context.Expect(ReadBytes(game.files.idxPath) == idx && FileSize(game.files.pakPath) == pakSize,
                 "with both records in place a second apply writes nothing");
}

// A run with -f and one without flags, both in a folder with no pack, must put the same error on
// the error stream and nothing on standard output.
void QuietAndLoudErrors(CaseContext& context) {
  fs::create_directories(context.root + "/empty");
  ProcessResult quiet = ExpectRun(context, {"-f"}, context.root + "/empty", 1, "quiet failure");
  ProcessResult loud = ExpectRun(context, {}, context.root + "/empty", 1, "failure with boxes");
  context.Expect(quiet.out.empty() && quiet.err == loud.err && loud.out.empty(),
                 "errors go to the error stream once, quiet or not");
}

// Without a terminal, neither apply (no flags) nor revert (-u) gets an answer: each must exit 2
// and show its question on the error stream, and no file, not even a backup, may appear.
void DeclinedWithoutTerminal(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-u"}}) {
    ProcessResult result =
        ExpectRun(context, arguments, game.files.folder, 2, "no terminal to confirm");
    std::string question = arguments.empty() ? "确认执行图片汉化吗？" : "确认执行图片卸载吗？";
    context.Expect(result.err.find(question) != std::string::npos,
                   "the question is shown: " + result.err);
  }
  ExpectPristine(context, game, pak, "declined");
  context.Expect(!Exists(game.files.idxPath + ".bak"), "declined: no backup");
}

void ConfirmedOnTerminal(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  std::vector<std::string> command = context.command;
  // Answering "n" must decline with exit 2 and leave the files as they were.
  ProcessResult declined = RunOnTerminal(command, game.files.folder, "n\n");
  context.Expect(
      declined.exitCode == 2 && declined.out.find("确认执行图片汉化吗？") != std::string::npos,
      "answering no declines: " + ResultText(declined));
  ExpectPristine(context, game, pak, "answered no");
  // A leading space and a capital are still taken as yes, and the completion message goes to
  // standard output.
  ProcessResult confirmed = RunOnTerminal(command, game.files.folder, " Yes\n");
  context.Expect(
      confirmed.exitCode == 0 && confirmed.out.find("图片汉化完成。") != std::string::npos,
      "answering yes applies and says so: " + ResultText(confirmed));
  ExpectPatched(context, game, "answered yes");
}

void GameRunning(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  // Removing both side files first means any file written by the later runs would show.
  fs::remove(game.files.idxPath + ".bak");
  fs::remove(game.files.pakPath + ".origsize");
  std::vector<uint8_t> idx = ReadBytes(game.files.idxPath);
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  int fd = open(game.files.pakPath.c_str(), O_RDONLY);
  // A shared flock is held on the data file through both runs; each must fail with the kLocked
  // prefix.
  flock(fd, LOCK_SH);
  ProcessResult apply =
      ExpectRun(context, {"-f"}, game.files.folder, 1, "apply while the game runs");
  // The backup is written back so the revert gets past its backup check and reaches the locked
  // data file.
  WriteBytes(game.files.idxPath + ".bak", game.idx);
  ProcessResult revert =
      ExpectRun(context, {"-u", "-f"}, game.files.folder, 1, "revert while the game runs");
  close(fd);
  context.Expect(apply.err.rfind(kLocked, 0) == 0 && revert.err.rfind(kLocked, 0) == 0,
                 "the user is asked to close the game: " + apply.err + revert.err);
  context.Expect(ReadBytes(game.files.idxPath) == idx && ReadBytes(game.files.pakPath) == pak &&
                     !Exists(game.files.pakPath + ".origsize"),
                 "nothing changes while the game runs");
}

void StaleLengthFile(CaseContext& context) {
  Game game = MakeGame(context.root + "/game");
  ExpectRun(context, {"-f"}, game.files.folder, 0, "apply");
  // The length file now says 100 bytes, far less than the data the index uses, so revert must
  // refuse to cut and change nothing.
  WriteBytes(game.files.pakPath + ".origsize", {'1', '0', '0'});
  std::vector<uint8_t> idx = ReadBytes(game.files.idxPath);
  std::vector<uint8_t> pak = ReadBytes(game.files.pakPath);
  ProcessResult result =
      ExpectRun(context, {"-u", "-f"}, game.files.folder, 1, "revert with a stale length");
  context.Expect(result.err.find("拒绝还原") != std::string::npos,
                 "the cut is refused: " + result.err);
  context.Expect(ReadBytes(game.files.idxPath) == idx && ReadBytes(game.files.pakPath) == pak,
                 "a refused revert changes nothing");
}

}  // namespace

// Appends the case's arguments to the tool command held in command and runs the whole line in
// folder.
ProcessResult CaseContext::Run(const std::vector<std::string>& arguments,
                               const std::string& folder) const {
  std::vector<std::string> full = command;
  full.insert(full.end(), arguments.begin(), arguments.end());
  return RunProcess(full, folder);
}

// Failures are collected, not thrown, so one case reports every broken expectation it meets.
void CaseContext::Expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// Lets parameterised test output name each case and say whether it only runs on Linux.
void PrintTo(const EndToEndCase& c, std::ostream* out) {
  *out << c.name << (c.needsLinux ? " (Linux only)" : " (any build)");
}

const std::vector<EndToEndCase>& EndToEndCases() {
  // The second field marks the cases that only run on Linux.
  static const std::vector<EndToEndCase> cases = {
      {"ApplyOnce", false, ApplyOnce},
      {"ApplyTwice", false, ApplyTwice},
      {"RevertTwice", false, RevertTwice},
      {"ApplyAfterRevert", false, ApplyAfterRevert},
      {"RevertWithoutLengthFile", false, RevertWithoutLengthFile},
      {"NoNameMatches", false, NoNameMatches},
      {"RevertWithoutBackup", false, RevertWithoutBackup},
      {"UnusableIndex", false, UnusableIndex},
      {"PackInParentFolder", false, PackInParentFolder},
      {"NoPack", false, NoPack},
      {"ChineseFolder", false, ChineseFolder},
      {"MixedCaseNames", false, MixedCaseNames},
      {"LargePack", false, LargePack},
      {"DuplicateNames", false, DuplicateNames},
      {"StaleLengthFile", false, StaleLengthFile},
      {"QuietAndLoudErrors", true, QuietAndLoudErrors},
      {"DeclinedWithoutTerminal", true, DeclinedWithoutTerminal},
      {"ConfirmedOnTerminal", true, ConfirmedOnTerminal},
      {"GameRunning", true, GameRunning},
  };
  return cases;
}

}  // namespace nivar::patchtool::testing
