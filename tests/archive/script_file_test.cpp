/*
 * Tests the engine's script loader and label lookup against packed and loose script files. The
 * fixture installs a known script key, and each test writes a script pack or loose files under a
 * Script folder, then loads a named script into one thread's header and body buffers. The checks
 * cover how packed bodies are unscrambled, that a loose file takes precedence, how failed loads
 * are reported and leave the previous script intact, the label table's rules, tracing, and the
 * per-thread random generator used while unscrambling.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "archive/pack_archive.h"
#include "archive_fixture.h"
#include "script/script_file.h"
#include "support/pack_builder.h"
#include "support/script_builder.h"

namespace nivar::script {
namespace {

using testing::BuildPackedScript;
using testing::BuildScriptFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::PackBuilder;
using testing::ScriptSource;

// A key whose characters are easy to follow: position 0 is 'a', 9 is 'j', 11 is 'l'.
constexpr std::string_view kKey = "abcdefghijkl";

class ScriptFileTest : public testing::ArchiveFixture {
 protected:
  // Every test uses the same 12-character key and starts with tracing off so no log files appear.
  ScriptFileTest() {
    archive::ParseScriptKey(kKey, &archive::Archive().scriptKey);
    ScriptFiles().trace = false;
  }
  // Closes the script pack opened by MakeScriptPack so the next test can open a new one.
  ~ScriptFileTest() override { archive::CloseScriptPack(archive::Archive().scriptPack); }

  // Packs the given entries (already in packed form) as the script pack and opens it.
  void MakeScriptPack(const std::vector<std::pair<std::string, std::string>>& entries) {
    PackBuilder builder;
    for (const auto& [name, bytes] : entries) builder.Add(name, bytes);
    builder.Write("SCPACK");
    archive::OpenScriptPack(archive::Archive().scriptPack, "SCPACK.idx", "SCPACK.pak");
    // A negative dataFile means the pack failed to open.
    ASSERT_GE(archive::Archive().scriptPack.dataFile, 0);
  }
  static archive::ScriptKey Key() {
    archive::ScriptKey key{};
    archive::ParseScriptKey(kKey, &key);
    return key;
  }
  static std::string Body(int threadNo, size_t length) {
    // Reads raw bytes, so a test can look past the terminator at whatever the buffer still holds.
    return std::string(reinterpret_cast<const char*>(ScriptFiles().bodies[threadNo].text), length);
  }
  static std::string Header(int threadNo) {
    return std::string(reinterpret_cast<const char*>(ScriptFiles().headers[threadNo]),
                       archive::kScriptHeaderSize);
  }
  static int Load(std::string_view name, int threadNo) {
    // Loads into the body buffer that belongs to the same thread number, matching the header slot
    // the engine fills.
    return LoadScript(name, ScriptFiles().bodies[threadNo], threadNo);
  }
};

// Each stored body is a zeroed header followed by a few bytes whose last byte sets the seed.
TEST_F(ScriptFileTest, PackedBodiesUnscrambleWithTheSeedOfTheirLastByte) {
  // Seed 0x7F draws 453, 29279 (mod 12: 9, 11); seed 0xFFFFFF80 draws 32388, 8179 (0, 7).
  struct Case {
    std::string stored;
    std::string plain;
    int nextDraw;  // the thread's generator goes on from where the load left it
  };
  const Case cases[] = {
      {"A\x7F", "\x2B\x7F", 29279},
      {"A\x80", "\x20\x80", 8179},
      {"AB\x7F",
       "\x2B"
       "B\x13",
       28996},
      {"AB\x80",
       "\x20"
       "B\xE8",
       28384},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "k" + std::to_string(n++) + ".dat";
    std::string header(archive::kScriptHeaderSize, '\0');
    MakeScriptPack({{name, header + c.stored}});
    ASSERT_EQ(Load(name, 1), 1);
    EXPECT_EQ(Body(1, c.plain.size() + 1), c.plain + std::string(1, '\0')) << name;
    // The load leaves this thread's generator mid-sequence, so the next draw shows how many draws
    // the load used.
    EXPECT_EQ(ThreadRand().Next(), c.nextDraw) << name;
  }
}

// Builds scripts with two labels, packs them scrambled, and expects the body and header to come
// back as a loose build would give them.
TEST_F(ScriptFileTest, BuiltScriptsRoundTripThroughThePack) {
  const std::string bodies[] = {"",
                                "a",
                                "ab",
                                "@Start\r\n10(1,2)\r\n",
                                "\xB0\xA1\xB0\xA1\x7F",
                                std::string(4001, 'z') + "\x80"};
  int n = 0;
  for (const std::string& body : bodies) {
    ScriptSource source{{{"Start", 0}, {"end", static_cast<int32_t>(body.size())}}, body};
    std::string packed;
    try {
      packed = BuildPackedScript(source, Key());
    } catch (const std::invalid_argument&) {
      // BuildPackedScript throws for an odd body it cannot scramble; one trailing space makes the
      // length even.
      source.body += ' ';  // as nivar-pack does for an odd body it cannot scramble
      packed = BuildPackedScript(source, Key());
    }
    std::string name = "r" + std::to_string(n++) + ".dat";
    MakeScriptPack({{name, packed}});
    ASSERT_EQ(Load(name, 2), 1) << name;
    EXPECT_EQ(Body(2, source.body.size() + 1), source.body + std::string(1, '\0')) << name;
    EXPECT_EQ(Header(2), BuildScriptFile(source).substr(0, archive::kScriptHeaderSize));
  }
  // None of these loads may report a problem.
  EXPECT_THAT(Reports(), IsEmpty());
}

// The pack holds Main.dat, but the loose SCRIPT/main.DAT, differing only in case, is the one
// loaded. Its body is not unscrambled, even though it ends in a byte that would serve as a seed.
TEST_F(ScriptFileTest, ALooseFileWinsAndIsUsedAsItStands) {
  ScriptSource packed{{{"p", 0}}, "packed body"};
  ScriptSource loose{{{"l", 0}}, "loose body\x80"};
  MakeScriptPack({{"Main.dat", BuildPackedScript(packed, Key())}});
  testing::WriteFile(dir_ / "SCRIPT/main.DAT", BuildScriptFile(loose));
  ASSERT_EQ(Load("Main.dat", 0), 1);
  EXPECT_EQ(Body(0, loose.body.size() + 1), loose.body + std::string(1, '\0'));
  int32_t pc = -1;
  // Labels come from the loose file's header as well.
  EXPECT_EQ(FindLabel("l", &pc, 0), 1);
}

TEST_F(ScriptFileTest, ANameInNeitherPlaceIsReportedAndChangesNothing) {
  // Thread 3 first gets a known script, so the test can see that a failed load leaves it
  // untouched.
  testing::WriteFile(dir_ / "Script/old.dat", BuildScriptFile({{{"old", 3}}, "old body"}));
  MakeScriptPack({{"other.dat", BuildPackedScript({{}, "xy"}, Key())}});
  ASSERT_EQ(Load("old.dat", 3), 1);
  std::string header = Header(3);
  ClearReports();
  EXPECT_EQ(Load("nothere.dat", 3), 0);
  EXPECT_THAT(Reports(), ElementsAre("ThreadNo 3 : 无法打开剧本文件nothere.dat"));
  EXPECT_EQ(Header(3), header);
  // 8 characters of "old body" plus its terminator.
  EXPECT_EQ(Body(3, 9), std::string("old body") + '\0');
}

// A load writes the new body and one terminator and does not clear the rest of the buffer.
TEST_F(ScriptFileTest, AShorterBodyEndsAtItsTerminatorAndLeavesTheOldTail) {
  testing::WriteFile(dir_ / "Script/long.dat", BuildScriptFile({{}, "0123456789"}));
  testing::WriteFile(dir_ / "Script/short.dat", BuildScriptFile({{}, "abc"}));
  ASSERT_EQ(Load("long.dat", 4), 1);
  ASSERT_EQ(Load("short.dat", 4), 1);
  EXPECT_EQ(Body(4, 11), std::string("abc\0"
                                     "456789\0",
                                     11));
}

// Each case first loads good.dat into thread 5, then tries bad.dat and expects one report with the
// measured sizes, while good.dat's body and labels stay in place.
TEST_F(ScriptFileTest, MalformedScriptFilesAreReportedAndChangeNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    bool loose;
    std::string report;
  };
  const std::string header(archive::kScriptHeaderSize, '\0');
  const Case cases[] = {
      {"packed, shorter than its header", header.substr(0, 3599), false,
       "ThreadNo 5 : 剧本文件bad.dat 只有 3599 字节，不足 3600 字节的标签表"},
      {"packed, larger than the staging buffer", header + std::string(kScriptBodySize, 'x'), false,
       "封包数据内的 bad.dat 有 503600 字节，超过读取缓冲区的 500000 字节"},
      {"loose, shorter than its header", header.substr(0, 100), true,
       "ThreadNo 5 : 剧本文件bad.dat 的长度 100 不在 3600 到 503600 字节之间"},
      {"loose, body larger than the buffer", header + std::string(kScriptBodySize + 1, 'x'), true,
       "ThreadNo 5 : 剧本文件bad.dat 的长度 503601 不在 3600 到 503600 字节之间"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "Script");
    testing::WriteFile(dir_ / "Script/good.dat", BuildScriptFile({{{"g", 1}}, "good"}));
    if (c.loose) {
      testing::WriteFile(dir_ / "Script/bad.dat", c.bytes);
      // A loose case still needs an open pack; its single entry has a different name.
      MakeScriptPack({{"unused", "u"}});
    } else {
      MakeScriptPack({{"bad.dat", c.bytes}});
    }
    ASSERT_EQ(Load("good.dat", 5), 1);
    ClearReports();
    EXPECT_EQ(Load("bad.dat", 5), 0) << c.what;
    EXPECT_THAT(Reports(), ElementsAre(c.report)) << c.what;
    EXPECT_EQ(Body(5, 5), std::string("good") + '\0') << c.what;
    int32_t pc = 0;
    EXPECT_EQ(FindLabel("g", &pc, 5), 1) << c.what;
    EXPECT_EQ(pc, 1) << c.what;
  }
}

TEST_F(ScriptFileTest, AnEntryOfJustTheHeaderLoadsAnEmptyBody) {
  MakeScriptPack({{"empty.dat", std::string(archive::kScriptHeaderSize, '\0')}});
  // A stray byte in the buffer shows whether the load wrote a terminator for the empty body.
  ScriptFiles().bodies[6].text[0] = 'q';
  ASSERT_EQ(Load("empty.dat", 6), 1);
  EXPECT_EQ(ScriptFiles().bodies[6].text[0], 0);
  EXPECT_THAT(Reports(), IsEmpty());
}

class FindLabelTest : public ScriptFileTest {
 protected:
  // Writes a loose file with the given header and a body of spaces, loads it into thread 2, and
  // clears the reports that loading left.
  void LoadLabels(const std::string& header, size_t bodyLength) {
    testing::WriteFile(dir_ / "Script/labels.dat", header + std::string(bodyLength, ' '));
    ASSERT_EQ(Load("labels.dat", 2), 1);
    ClearReports();
  }
};

TEST_F(FindLabelTest, LabelsMatchByteForByteAndCaseSensitively) {
  // With L3 to L99 the list reaches 100 labels, filling every slot.
  std::vector<archive::ScriptLabel> labels = {{"start", 0}, {"Start", 5}, {"\xB0\xA1", 9}};
  for (int i = 3; i < 100; ++i) labels.push_back({"L" + std::to_string(i), i});
  std::string header;
  std::string error;
  ASSERT_TRUE(archive::EncodeScriptHeader(labels, &header, &error));
  LoadLabels(header, 200);
  const std::pair<std::string, int32_t> found[] = {
      {"start", 0}, {"Start", 5}, {"\xB0\xA1", 9}, {"L3", 3}, {"L99", 99}};
  for (const auto& [name, offset] : found) {
    int32_t pc = -1;
    EXPECT_EQ(FindLabel(name, &pc, 2), 1) << name;
    EXPECT_EQ(pc, offset) << name;
  }
  // A failed lookup leaves pc as it was and reports the name, with an empty name reported the same
  // way.
  for (const char* name : {"START", "star", "L100", ""}) {
    int32_t pc = 77;
    EXPECT_EQ(FindLabel(name, &pc, 2), 0) << name;
    EXPECT_EQ(pc, 77) << name;
  }
  EXPECT_THAT(Reports(),
              ElementsAre("ThreadNo 2 : 没有剧本编号 START ", "ThreadNo 2 : 没有剧本编号 star ",
                          "ThreadNo 2 : 没有剧本编号 L100 ", "ThreadNo 2 : 没有剧本编号  "));
}

// Slot 0 holds "first" and slot 1 stays empty; "hidden" is written straight into slot 2, behind
// the empty one.
TEST_F(FindLabelTest, TheTableEndsAtTheFirstEmptyName) {
  std::string header;
  std::string error;
  ASSERT_TRUE(archive::EncodeScriptHeader({{"first", 1}}, &header, &error));
  std::memcpy(header.data() + 2 * archive::kScriptLabelSize, "hidden", 6);
  LoadLabels(header, 10);
  int32_t pc = 0;
  EXPECT_EQ(FindLabel("first", &pc, 2), 1);
  EXPECT_EQ(FindLabel("hidden", &pc, 2), 0);
  EXPECT_EQ(pc, 1);
}

// An offset equal to the body's length, 10 here, is accepted; 11 and -1 are reported and pc keeps
// its last value.
TEST_F(FindLabelTest, AnOffsetOutsideTheBodyIsReported) {
  std::string header;
  std::string error;
  ASSERT_TRUE(
      archive::EncodeScriptHeader({{"end", 10}, {"past", 11}, {"negative", -1}}, &header, &error));
  LoadLabels(header, 10);
  int32_t pc = 3;
  EXPECT_EQ(FindLabel("end", &pc, 2), 1);
  EXPECT_EQ(pc, 10);
  for (const char* name : {"past", "negative"}) {
    EXPECT_EQ(FindLabel(name, &pc, 2), 0) << name;
    EXPECT_EQ(pc, 10) << name;
  }
  EXPECT_THAT(Reports(),
              ElementsAre("ThreadNo 2 : 剧本标签 past 的位置 11 超出剧本正文的 10 字节",
                          "ThreadNo 2 : 剧本标签 negative 的位置 -1 超出剧本正文的 10 字节"));
}

// With tracing on, a load appends a line to the thread's own log and the same text to
// ThreadALL.txt; the thread number is written with two digits.
TEST_F(ScriptFileTest, TracingRecordsEachLoadInTheThreadLog) {
  testing::WriteFile(dir_ / "Script/traced.dat", BuildScriptFile({{}, "x"}));
  ScriptFiles().trace = true;
  ASSERT_EQ(Load("traced.dat", 7), 1);
  ScriptFiles().trace = false;
  std::string log = testing::ReadFile(dir_ / "ThreadNo7.txt");
  EXPECT_THAT(log, HasSubstr("\r\nThreadNo 07\tScriptFile ++++traced.dat++++\r\n\r\n"));
  EXPECT_EQ(testing::ReadFile(dir_ / "ThreadALL.txt"), log);
}

// Seed 1 gives 41 and then 18467. Another thread starts from state 1 on its own, and its 100 draws
// leave this thread's sequence where it was.
TEST_F(ScriptFileTest, EachThreadDrawsFromItsOwnGenerator) {
  ThreadRand().Seed(1);
  EXPECT_EQ(ThreadRand().Next(), 41);
  std::thread other([] {
    EXPECT_EQ(ThreadRand().Next(), 41) << "a new thread starts from state 1";
    for (int i = 0; i < 100; ++i) ThreadRand().Next();
  });
  other.join();
  EXPECT_EQ(ThreadRand().Next(), 18467);
}

// Thread 20 for loading and -1 for lookup are both refused, and pc is left as it was.
TEST_F(ScriptFileTest, AThreadNumberOutsideTheTableIsRefused) {
  EXPECT_EQ(LoadScript("x.dat", ScriptFiles().bodies[0], 20), 0);
  int32_t pc = 4;
  EXPECT_EQ(FindLabel("x", &pc, -1), 0);
  EXPECT_EQ(pc, 4);
}

}  // namespace
}  // namespace nivar::script
