/*
 * Drives the nivar-pack executable as a child process and checks its output, exit codes and the
 * files it writes. The fixture runs each command inside a fresh temporary folder, so relative pack
 * and input names resolve there and every test starts empty. Most tests first build inputs, either
 * as loose files or with PackBuilder, then run create, list, verify, extract, key or the script
 * commands, then read back the results. Some checks go further: they replay the engine's own slot
 * placement (PackTable, InsertPackSlot) or open a script pack in-process. That shows tool and
 * engine agree on what a pack holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "archive/pack_table.h"
#include "archive_fixture.h"
#include "script/script_file.h"
#include "support/pack_builder.h"
#include "support/run_process.h"
#include "support/script_builder.h"
#include "support/temp_dir.h"

namespace nivar::archive {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PackBuilder;
using testing::ProcessResult;
using ::testing::StartsWith;

class PackToolTest : public ::testing::Test {
 protected:
  // Runs the tool with the temporary folder as working directory and returns its exit code and
  // captured output.
  ProcessResult Run(const std::vector<std::string>& args) {
    testing::ProcessOptions options;
    options.workDir = dir_.path();
    return testing::RunProcess(NIVAR_BIN_DIR "/nivar-pack", args, options);
  }
  // Joins a relative name onto the temporary folder, giving the absolute path that checks made
  // outside the tool use.
  std::string Path(std::string_view name) const { return dir_ / name; }
  void Write(std::string_view name, std::string_view bytes) const {
    testing::WriteFile(Path(name), bytes);
  }
  // Splits output at each newline; std::getline drops the final empty piece, so text ending in a
  // newline gives no trailing empty line.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testing::TempDir dir_;
};

// Packs a folder plus one named file, then checks that list, verify and extract all see the same
// four entries and the same bytes.
TEST_F(PackToolTest, CreateListExtractAndVerifyRoundTrip) {
  std::string binary(3000, '\0');
  // Since 7 is odd, i * 7 taken mod 256 runs through all 256 byte values within each 256 bytes.
  // The binary entry therefore carries every byte value, not just text.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  Write("in/IniScriptPri.dat", "script bytes");
  Write("in/背景.bmp", binary);
  Write("in/b.ogg", "o");
  Write("extra/Voice.WAV", "voice");

  // A fixed seed makes the listed offsets reproducible between runs.
  ProcessResult created = Run({"create", "--seed", "99", "out/GAME", "in", "extra/Voice.WAV"});
  ASSERT_EQ(created.exitCode, 0) << created.output;
  ASSERT_TRUE(fs::exists(Path("out/GAME.idx")) && fs::exists(Path("out/GAME.pak")));
  EXPECT_EQ(fs::file_size(Path("out/GAME.idx")), kIndexFileSize);

  // Each listed offset is the previous one plus its size: 5963 + 12 = 5975, 5975 + 1 = 5976, 5976
  // + 3000 = 8976.
  ProcessResult listed = Run({"list", "out/GAME.idx"});
  ASSERT_EQ(listed.exitCode, 0) << listed.output;
  // Folder entries sorted by name, then the named file; offsets follow one another from 5963.
  EXPECT_THAT(Lines(listed.output),
              ::testing::ElementsAre("IniScriptPri.dat\t5963\t12\t0", "b.ogg\t5975\t1\t0",
                                     "背景.bmp\t5976\t3000\t0", "Voice.WAV\t8976\t5\t0"));

  ProcessResult verified = Run({"verify", "out/GAME"});
  EXPECT_EQ(verified.exitCode, 0) << verified.output;
  EXPECT_THAT(verified.output, StartsWith("OK: 4 entries"));

  // Extracting all entries writes each one under its stored name inside the -o folder.
  ProcessResult extracted = Run({"extract", "-o", "back", "out/GAME.pak"});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
  EXPECT_EQ(testing::ReadFile(Path("back/背景.bmp")), binary);
  EXPECT_EQ(testing::ReadFile(Path("back/IniScriptPri.dat")), "script bytes");
  EXPECT_EQ(testing::ReadFile(Path("back/Voice.WAV")), "voice");

  // Names on the command line match entries regardless of case, yet the files come out under the
  // names stored in the pack.
  ProcessResult named = Run({"extract", "-o", "one", "out/GAME", "VOICE.wav", "b.OGG"});
  ASSERT_EQ(named.exitCode, 0) << named.output;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Path("one"))) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(files, ::testing::UnorderedElementsAre("Voice.WAV", "b.ogg"));

  // A name with no entry makes extract fail with exit code 1 and say which name it was.
  ProcessResult missing = Run({"extract", "-o", "none", "out/GAME", "absent.bmp"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.output, HasSubstr("no entry absent.bmp"));
}

// Each refused case must fail before anything is written: no index file may appear.
TEST_F(PackToolTest, CreateRefusesNamesThePackCannotHold) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  };
  const Case cases[] = {
      {{{"a/" + std::string(24, 'n'), "x"}}, "has 24 bytes; at most 23 fit"},
      {{{"a/Same.txt", "1"}, {"b/SAME.TXT", "2"}}, "occurs twice"},
      {{{"a/empty.bin", ""}}, "an entry holds 1 to 4294967295 bytes"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's folders so only this case's files are handed to create.
    fs::remove_all(Path("a"));
    fs::remove_all(Path("b"));
    // Files are passed one by one rather than as a folder, so both "a/Same.txt" and "b/SAME.TXT"
    // reach create in one run.
    std::vector<std::string> args = {"create", "P"};
    for (const auto& [name, bytes] : c.files) {
      Write(name, bytes);
      args.push_back(name);
    }
    ProcessResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << c.message;
    EXPECT_THAT(result.output, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(Path("P.idx"))) << "nothing is written: " << c.message;
  }
  // 23 bytes is the longest name that fits.
  Write("ok/" + std::string(23, 'n'), "x");
  // A name of exactly 23 bytes must still be accepted, which pins the limit from both sides.
  EXPECT_EQ(Run({"create", "P", "ok"}).exitCode, 0);
}

// The record area holds 10000 records, the engine's table 9973 slots; near a full table a name's
// probe sequence may also miss every free slot.
TEST_F(PackToolTest, CreateRefusesMoreEntriesThanTheEngineCanPlace) {
  // 9972 names fill all but one of the table's 9973 slots.
  std::vector<std::string> names;
  for (int i = 0; i < 9972; ++i) names.push_back("e" + std::to_string(i));
  // In the order the tool takes a folder's files.
  std::sort(names.begin(), names.end());
  // Replays the engine's placement in-process so the test can find a name whose probe sequence
  // misses the last free slot.
  auto table = std::make_unique<PackTable>();
  ClearPackTable(*table, PackTableSize());
  for (const std::string& name : names) {
    ASSERT_GE(InsertPackSlot(*table, name, kDataOffsetBias, 1), 0) << name;
    Write("many/" + name, "x");
  }
  // A name whose probe sequence misses the one slot left.
  std::string unplaceable;
  // Tries x0, x1, ... until an insert fails. A name that does get placed has its slot's size
  // cleared again, so the next try still faces a table with one slot left.
  for (int i = 0; unplaceable.empty(); ++i) {
    std::string name = "x" + std::to_string(i);
    int32_t slot = InsertPackSlot(*table, name, kDataOffsetBias, 1);
    if (slot < 0) {
      unplaceable = name;
    } else {
      table->slots[slot].size = 0;
    }
  }
  Write("many/" + unplaceable, "x");
  // Inputs: the 9972 names plus the unplaceable one, which create must name in its refusal.
  ProcessResult refused = Run({"create", "P", "many"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.output,
              HasSubstr("\"" + unplaceable + "\" finds no free slot in the engine's table"));
  EXPECT_FALSE(fs::exists(Path("P.idx")));

  // Two more names make 9972 + 1 + 2 = 9975 inputs, above the 9973 limit, so the count check
  // fires.
  Write("many/y", "x");
  Write("many/z", "x");
  ProcessResult tooMany = Run({"create", "P", "many"});
  EXPECT_EQ(tooMany.exitCode, 1);
  EXPECT_THAT(tooMany.output, HasSubstr("9975 inputs; the engine reads at most 9973 entries"));
  EXPECT_FALSE(fs::exists(Path("P.idx")));

  // Back to the 9972 names that the replay placed, which create must accept.
  fs::remove(Path("many/y"));
  fs::remove(Path("many/z"));
  fs::remove(Path("many/" + unplaceable));
  ProcessResult fits = Run({"create", "P", "many"});
  EXPECT_EQ(fits.exitCode, 0) << fits.output;
}

// Builds a pack whose names hold path parts and a repeat, plus a planted link, and checks that
// extraction stays inside "out".
TEST_F(PackToolTest, ExtractNeverWritesOutsideTheTargetFolder) {
  PackBuilder builder;
  // "../evil.txt", "..", "a/b" and "c\\d" all try to name a path, not a plain file name.
  builder.Add("../evil.txt", "1").Add("..", "2").Add("a/b", "3").Add("c\\d", "4");
  builder.Add("ok.txt", "5").Add("OK.TXT", "shadowed");
  builder.Write(Path("hostile"));
  fs::create_directories(Path("out"));
  // out/ok.txt is a symbolic link to a file outside the folder; writing the ok.txt entry through
  // it would create outside.txt.
  fs::create_symlink(Path("outside.txt"), Path("out/ok.txt"));

  // The run as a whole fails with exit code 1, yet the other entries are still written.
  ProcessResult result = Run({"extract", "-o", "out", "hostile"});
  EXPECT_EQ(result.exitCode, 1) << "the planted link is refused";
  EXPECT_FALSE(fs::exists(Path("evil.txt")));
  EXPECT_FALSE(fs::exists(Path("outside.txt")));
  std::vector<std::string> inside;
  // Skips the planted link itself so the list holds only what extract wrote.
  for (const auto& entry : fs::directory_iterator(Path("out"))) {
    if (!entry.is_symlink()) inside.push_back(entry.path().filename().string());
  }
  // Each separator becomes '_', so "../evil.txt" becomes ".._evil.txt" and ".." becomes "_..".
  EXPECT_THAT(inside, ::testing::UnorderedElementsAre(".._evil.txt", "_..", "a_b", "c_d"));
  EXPECT_EQ(testing::ReadFile(Path("out/_..")), "2");
  // "OK.TXT" differs from "ok.txt" only in case, so it counts as a repeat.
  EXPECT_THAT(result.output, HasSubstr("\"OK.TXT\" occurs again"));
}

// Each case writes a pack with one defect and expects verify to fail with exit code 1 and a
// message naming that defect.
TEST_F(PackToolTest, VerifyFindsBrokenRecords) {
  struct Case {
    const char* what;
    PackBuilder builder;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"before the data", PackBuilder(), "lies outside the data file"});
  // AddRecord writes an index record with a raw offset and size; offset 5000 lies before the first
  // data byte.
  cases.back().builder.Add("a", "1234").AddRecord("early", 5000, 2);
  cases.push_back({"past the end", PackBuilder(), "lies outside the data file"});
  // The data file holds only the 4 bytes of "a", so a record at bias + 2 with 3 bytes reaches bias
  // + 5, one byte past the end.
  cases.back().builder.Add("a", "1234").AddRecord("late", kDataOffsetBias + 2, 3);
  cases.push_back({"duplicate", PackBuilder(), "repeats the name of record 0"});
  cases.back().builder.Add("Twice", "1").Add("TWICE", "2");
  // The pack is written with a different index key table while verify uses its default one, so no
  // record decodes sensibly.
  cases.push_back({"wrong key", PackBuilder(), "a wrong key table garbles every record"});
  IndexKeyTable other{};
  ParseIndexKey("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", &other);
  cases.back().builder.Key(other).Add("a", "1");
  for (Case& c : cases) {
    c.builder.Write(Path("V"));
    ProcessResult result = Run({"verify", "V"});
    EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << result.output;
    EXPECT_THAT(result.output, HasSubstr(c.message)) << c.what;
  }
  // With the matching table passed through --index-key, the same pack verifies cleanly.
  PackBuilder().Key(other).Add("a", "1").Write(Path("V"));
  EXPECT_EQ(Run({"--index-key", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", "verify", "V"})
                .exitCode,
            0);
}

// 10000 records against a 9973-slot table leaves 10000 - 9973 = 27 records without a slot.
TEST_F(PackToolTest, VerifyNamesRecordsTheEngineCannotPlace) {
  PackBuilder builder;
  // The index is written directly by PackBuilder, so the limits that create enforces do not apply
  // here.
  for (int i = 0; i < 10000; ++i) builder.Add("n" + std::to_string(i), "x");
  builder.Write(Path("Full"));
  ProcessResult result = Run({"verify", "Full"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.output,
              HasSubstr("the index holds 10000 records; the engine's table of 9973 slots places "
                        "9973 of them"));
  EXPECT_THAT(result.output,
              HasSubstr("record 9973 \"n9973\" has no slot in the engine's table and is never "
                        "found"));
  EXPECT_THAT(result.output, HasSubstr("the engine's table cannot place 27 of the records"));
  // Records that decode but do not fit must not be blamed on a wrong key table.
  EXPECT_THAT(result.output, Not(HasSubstr("key table")));
}

// Checks that the key command recovers a random printable key table from the index file alone, for
// packs of 0, 1, 300 and 6000 entries. It must also refuse bytes that no table decodes.
TEST_F(PackToolTest, KeyRecoversRandomTablesFromTheIndexAlone) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> printable(0x20, 0x7E);
  for (size_t entries : {0u, 1u, 300u, 6000u}) {
    std::string table(kIndexKeyLength, ' ');
    for (char& c : table) c = static_cast<char>(printable(random));
    IndexKeyTable key{};
    ASSERT_TRUE(ParseIndexKey(table, &key));
    PackBuilder builder;
    builder.Key(key).Seed(static_cast<uint32_t>(random()));
    for (size_t i = 0; i < entries; ++i) {
      // Sizes cycle through 1 to 5 bytes, so every record has a nonzero size.
      builder.Add("entry_" + std::to_string(i * 7919) + ".bmp", std::string(1 + i % 5, 'x'));
    }
    // Only the index bytes are written; key never needs the data file.
    std::string index = builder.IndexBytes();
    Write("K.idx", index);
    ProcessResult result = Run({"key", "K.idx"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Lines(result.output).at(0), table) << entries << " entries";
    EXPECT_THAT(result.output, HasSubstr("checked: " + std::to_string(entries) + " records"));
  }
  std::string table(kIndexKeyLength, ' ');
  for (char& c : table) c = static_cast<char>(printable(random));
  Write("files/a.bmp", "a");
  Write("files/b.ogg", "bb");
  // The key table given to create must also be recoverable from the pack create writes.
  ASSERT_EQ(Run({"--index-key", table, "create", "T", "files"}).exitCode, 0);
  ProcessResult fromTool = Run({"key", "T"});
  ASSERT_EQ(fromTool.exitCode, 0) << fromTool.output;
  EXPECT_EQ(Lines(fromTool.output).at(0), table) << "a pack made by create";

  // Random bytes: no table may decode them into records.
  std::string noise(kIndexFileSize, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  Write("noise.idx", noise);
  ProcessResult refused = Run({"key", "noise.idx"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.output, HasSubstr("no key table decodes"));

  // Printable text votes a printable table too, but decodes to nothing like records.
  std::string text(kIndexFileSize, ' ');
  for (char& c : text) c = static_cast<char>(printable(random));
  Write("text.idx", text);
  ProcessResult notAnIndex = Run({"key", "text.idx"});
  EXPECT_EQ(notAnIndex.exitCode, 1) << notAnIndex.output;
  EXPECT_THAT(notAnIndex.output, HasSubstr("no key table decodes"));
}

// The engine stops at the first record of size 0; records after it are strays it never finds,
// but they do not hide the key table.
TEST_F(PackToolTest, KeyReportsStrayRecordsAfterTheEndOfTheTable) {
  IndexKeyTable key{};
  ASSERT_TRUE(ParseIndexKey("Stray-records/do not hide the key~table 012345", &key));
  PackBuilder builder;
  builder.Key(key).Add("a.bmp", "1").Add("b.bmp", "22");
  builder.AddRecord("gone.bmp", kDataOffsetBias + 3, 0).Add("late.ogg", "333");
  Write("S.idx", builder.IndexBytes());
  ProcessResult result = Run({"key", "S.idx"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_THAT(Lines(result.output),
              ::testing::ElementsAre(
                  "Stray-records/do not hide the key~table 012345",
                  "checked: 2 records; after them the engine stops, and never finds 2 stray "
                  "records:",
                  "stray: record 2 \"gone.bmp\" at offset 5966 with 0 bytes",
                  "stray: record 3 \"late.ogg\" at offset 5966 with 3 bytes"));
}

// Packs three built script files with a script key, loads each one through the engine's own
// loader, then checks extract and the single-file scramble and unscramble commands.
TEST_F(PackToolTest, ScriptPacksMadeByTheToolLoadInTheEngine) {
  // 'q' at the end of an odd body has no stored byte that scrambles back to it with this key, so
  // the tool pads that body; the other bodies go in as they are.
  const std::string key = "K3y-for-Test";
  const testing::ScriptSource sources[] = {
      {{{"start", 0}}, "10(1)\r\n20(\"\xB0\xA1\")\r\n"},
      {{{"a", 1}}, "odd"},
      {{}, "x"},
  };
  for (size_t i = 0; i < std::size(sources); ++i) {
    Write("scripts/s" + std::to_string(i) + ".dat", testing::BuildScriptFile(sources[i]));
  }
  // --scripts makes create store each file in scrambled form using the --script-key table.
  ProcessResult created = Run({"--script-key", key, "create", "--scripts", "SCPACK", "scripts"});
  ASSERT_EQ(created.exitCode, 0) << created.output;

  // OpenScriptPack is given relative names, so the working directory must be the temporary folder
  // while the pack is open.
  testing::ScopedChdir chdir(dir_.path());
  ParseScriptKey(key, &Archive().scriptKey);
  OpenScriptPack(Archive().scriptPack, "SCPACK.idx", "SCPACK.pak");
  for (size_t i = 0; i < std::size(sources); ++i) {
    const std::string& body = sources[i].body;
    ASSERT_EQ(
        script::LoadScript("s" + std::to_string(i) + ".dat", script::ScriptFiles().bodies[0], 0),
        1);
    std::string loaded(reinterpret_cast<const char*>(script::ScriptFiles().bodies[0].text));
    // A body padded by the tool comes back with one extra trailing space; either form is accepted.
    EXPECT_TRUE(loaded == body || loaded == body + " ") << i << ": " << loaded;
  }
  CloseScriptPack(Archive().scriptPack);

  ProcessResult extracted = Run({"--script-key", key, "extract", "--scripts", "-o", "x", "SCPACK"});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
  for (size_t i = 0; i < std::size(sources); ++i) {
    std::string name = "s" + std::to_string(i) + ".dat";
    std::string original = testing::ReadFile(Path("scripts/" + name));
    std::string back = testing::ReadFile(Path("x/" + name));
    EXPECT_TRUE(back == original || back == original + " ") << name;
  }

  // scramble-script must change the bytes and unscramble-script must restore the original file
  // exactly.
  ProcessResult round =
      Run({"--script-key", key, "scramble-script", "scripts/s0.dat", "s0.packed"});
  ASSERT_EQ(round.exitCode, 0) << round.output;
  EXPECT_NE(testing::ReadFile(Path("s0.packed")), testing::ReadFile(Path("scripts/s0.dat")));
  ASSERT_EQ(Run({"--script-key", key, "unscramble-script", "s0.packed", "s0.plain"}).exitCode, 0);
  EXPECT_EQ(testing::ReadFile(Path("s0.plain")), testing::ReadFile(Path("scripts/s0.dat")));
}

// Exit code 2 marks bad usage, 1 a failure to read or build, and 0 help.
TEST_F(PackToolTest, BadUsageExitsWithTwoAndHelpWithZero) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{}, 2, "no command"},
      {{"frobnicate"}, 2, "unknown command frobnicate"},
      {{"--index-key", "short", "list", "P"}, 2, "46 printable ASCII"},
      {{"--script-key"}, 2, "needs a value"},
      {{"create", "P"}, 2, "create needs PACK and INPUT"},
      {{"list", "missing"}, 1, "cannot open missing.idx"},
      {{"list", "folder"}, 1, "cannot open folder.idx"},
      {{"key", "folder.idx"}, 1, "cannot read folder.idx"},
      {{"scramble-script", "folder.idx", "out"}, 1, "cannot read folder.idx"},
      {{"create", "--scripts", "S", "short.dat"}, 1, "less than the 3600-byte label table"},
      {{"--help"}, 0, "usage: nivar-pack"},
      {{"extract", "--help"}, 0, "usage: nivar-pack"},
  };
  // A folder named folder.idx makes every command that opens or reads that path fail.
  fs::create_directories(Path("folder.idx"));
  // 3599 bytes is one byte short of a script's 3600-byte label table.
  Write("short.dat", std::string(3599, '\0'));
  for (const Case& c : cases) {
    ProcessResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_THAT(result.output, HasSubstr(c.output));
  }
}

}  // namespace
}  // namespace nivar::archive
