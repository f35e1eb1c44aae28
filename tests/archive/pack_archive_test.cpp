/*
 * Exercises pack archives that PackBuilder writes to disk as an index and data file pair. Each
 * pair is opened either as an ordinary pack, read from the data file, or as a script pack, read
 * through a memory block. Open writes PACK.idx and PACK.pak and opens them, Read fetches an entry,
 * and Reports collects the message boxes so error texts can be matched exactly. Cases cover
 * case-insensitive lookup, table overflow, 64-bit and truncated offsets, bad records, index
 * length, missing files, paths, file locks, concurrent reads and keys taken from the configuration
 * file.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/pack_archive.h"
#include "archive_fixture.h"
#include "support/pack_builder.h"

namespace nivar::archive {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PackBuilder;

class PackArchiveTest : public testing::ArchiveFixture {
 protected:
  // The builder's files are written under the base name PACK before they are opened, so each call
  // replaces the previous pack on disk.
  PackArchive& Open(const PackBuilder& builder, bool scriptPack = false) {
    builder.Write("PACK");
    return OpenAs("PACK", scriptPack);
  }
  PackArchive& OpenAs(const std::string& base, bool scriptPack) {
    if (scriptPack) {
      OpenScriptPack(*pack_, base + ".idx", base + ".pak");
    } else {
      OpenPack(*pack_, base + ".idx", base + ".pak");
    }
    return *pack_;
  }
  // The entry's bytes, or "<-1>" when the read fails.
  std::string Read(std::string_view name, size_t capacity = 1 << 16) {
    std::string buffer(capacity, '\0');
    // A script pack is recognised by its memory block; only the ordinary read stores the entry's
    // slot in slot_.
    int64_t n = pack_->memoryBlock ? ReadScriptPackEntry(*pack_, name, buffer.data(), capacity)
                                   : ReadPackEntry(*pack_, name, buffer.data(), capacity, &slot_);
    if (n < 0) return "<-1>";
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }

  std::unique_ptr<PackArchive> pack_ = std::make_unique<PackArchive>();
  // Starts at a value that no read stores, so a test can see that a read did store a slot.
  int32_t slot_ = -7;
};

TEST_F(PackArchiveTest, ReadsEntriesByNameRegardlessOfLetterCase) {
  for (bool scriptPack : {false, true}) {
    PackBuilder builder;
    builder.Add("Cg01.BMP", "first").Add("bg.gr", "second entry");
    Open(builder, scriptPack);
    ASSERT_GE(pack_->dataFile, 0);
    // Names that add or drop a character must not match; only names that differ in letter case do.
    const std::pair<std::string, std::string> cases[] = {
        {"Cg01.BMP", "first"},     {"cg01.bmp", "first"}, {"CG01.bmp", "first"},
        {"BG.GR", "second entry"}, {"cg01.bm", "<-1>"},   {"cg01.bmpx", "<-1>"}};
    for (const auto& [name, bytes] : cases) {
      EXPECT_EQ(Read(name), bytes) << name << (scriptPack ? " (script pack)" : "");
    }
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PackArchiveTest, ReadStoresTheSlotOfTheEntry) {
  Open(PackBuilder().Add("one", "1"));
  EXPECT_EQ(Read("ONE"), "1");
  // With a single record there is no collision, so the stored slot is the name's primary hash
  // slot.
  EXPECT_EQ(slot_, FindPackEntry(*pack_, "one"));
  EXPECT_EQ(slot_, PackNameHash("one", 9973));
}

TEST_F(PackArchiveTest, NamesWithTwoByteCharactersKeepTheirTrailBytes) {
  // 0x81 0x41 and 0x81 0x61 are different characters although 0x41 is 'A' and 0x61 'a'.
  PackBuilder builder;
  builder.Add("\x81\x41.bmp", "upper trail").Add("\x81\x61.bmp", "lower trail");
  // Only ASCII letters are folded, so these names with high bytes are found only when given byte
  // for byte.
  builder.Add("\xB1\xB3\xBE\xB0.BMP", "background").Add("\xFF\xFE\x80", "high bytes");
  Open(builder);
  EXPECT_EQ(Read("\x81\x41.BMP"), "upper trail");
  EXPECT_EQ(Read("\x81\x61.bmp"), "lower trail");
  EXPECT_EQ(Read("\xB1\xB3\xBE\xB0.bmp"), "background");
  EXPECT_EQ(Read("\xFF\xFE\x80"), "high bytes");
}

TEST_F(PackArchiveTest, ARecordAfterAnEmptyOneIsNeverFound) {
  PackBuilder builder;
  builder.Add("before", "b");
  // The empty-named record stops the index from being read further, so "after" never reaches the
  // table although it is in the file.
  builder.AddRecord("", 0, 0).Add("after", "a");
  Open(builder);
  EXPECT_EQ(Read("before"), "b");
  EXPECT_EQ(FindPackEntry(*pack_, "after"), -1);
}

TEST_F(PackArchiveTest, OfTwoRecordsWithOneNameTheFirstWins) {
  // Both names fold to the same lowercase, and lookup returns the data of the record listed first.
  Open(PackBuilder().Add("Dup.txt", "first").Add("DUP.TXT", "second"));
  EXPECT_EQ(Read("dup.TXT"), "first");
}

TEST_F(PackArchiveTest, TenThousandRecordsFillTheTableAndTheRestIsReported) {
  PackBuilder builder;
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "e%05d.dat", i);
    builder.Add(name, std::string(1, static_cast<char>('A' + i % 26)));
  }
  Open(builder);
  ASSERT_GE(pack_->dataFile, 0);
  // The table has 9973 slots, so 10000 records leave 27 over, and all 27 are reported in one
  // message.
  EXPECT_THAT(Reports(), ElementsAre(HasSubstr("中有 27 个条目无法放入散列表")));
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%05d.DAT", i);
    std::string expected = i < 9973 ? std::string(1, static_cast<char>('A' + i % 26)) : "<-1>";
    ASSERT_EQ(Read(name), expected) << name;
  }
}

TEST_F(PackArchiveTest, DataBeyondFourGibibytesIsReadWithSixtyFourBitOffsets) {
  const uint64_t far = (5ull << 30) + 123;
  PackBuilder builder;
  // SkipTo leaves a hole of about five gibibytes before far.bin, which the check below expects the
  // file system to keep sparse.
  builder.Add("near", "N").SkipTo(far).Add("far.bin", "FAR DATA");
  builder.Write("BIG");
  struct stat st {};
  ASSERT_EQ(::stat("BIG.pak", &st), 0);
  // More than one gibibyte of allocated blocks means the hole was written out, and the test is
  // then skipped.
  if (static_cast<uint64_t>(st.st_blocks) * 512 > (1ull << 30)) {
    GTEST_SKIP() << "the file system stored the hole";
  }
  OpenAs("BIG", false);
  EXPECT_EQ(Read("far.bin"), "FAR DATA");
  EXPECT_EQ(pack_->table.slots[slot_].offset, far + kDataOffsetBias);
  EXPECT_EQ(Read("near"), "N");
}

TEST_F(PackArchiveTest, TheScriptPackUsesTheLowThirtyTwoBitsOfTheOffset) {
  PackBuilder builder;
  builder.Add("a", "0123456789");
  // Without the bias this offset is 2^32 + 4. The script pack keeps only the low 32 bits, so it
  // reads bytes 4..6 of the data, which belong to "a": "456".
  builder.AddRecord("high", (1ull << 32) + kDataOffsetBias + 4, 3);
  Open(builder, true);
  EXPECT_EQ(Read("high"), "456");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PackArchiveTest, RecordsOutsideTheDataOrTheBufferAreReportedAndNotRead) {
  struct Case {
    const char* what;
    uint64_t offset;
    uint32_t size;
    size_t capacity;
    std::string message;
  };
  // Each case puts a bad record beside a good one; "past the end" asks for bytes 8..11 of a data
  // file that holds only 10 bytes.
  const Case cases[] = {
      {"before the data file", 5000, 4, 64,
       "移动封包数据内 bad.bin 的文件指针时\n发生错误 5000 4294966333"},
      {"past the end", kDataOffsetBias + 8, 4, 64, "读取封包数据内的 bad.bin 时\n发生错误"},
      {"far past the end", kDataOffsetBias + (1ull << 40), 1, 64,
       "读取封包数据内的 bad.bin 时\n发生错误"},
      {"larger than the buffer", kDataOffsetBias, 10, 9,
       "封包数据内的 bad.bin 有 10 字节，超过读取缓冲区的 9 字节"},
  };
  for (bool scriptPack : {false, true}) {
    for (const Case& c : cases) {
      if (scriptPack && c.offset > UINT32_MAX) continue;  // its low bits point into the data
      PackBuilder builder;
      builder.Add("good", "0123456789").AddRecord("bad.bin", c.offset, c.size);
      Open(builder, scriptPack);
      ClearReports();
      // The buffer is pre-filled with 0x55 and has 16 spare bytes past the capacity, so any
      // partial write, inside or beyond the capacity, is caught.
      std::string buffer(c.capacity + 16, '\x55');
      int64_t n = scriptPack ? ReadScriptPackEntry(*pack_, "bad.bin", buffer.data(), c.capacity)
                             : ReadPackEntry(*pack_, "bad.bin", buffer.data(), c.capacity, &slot_);
      EXPECT_EQ(n, -1) << c.what;
      EXPECT_EQ(buffer, std::string(c.capacity + 16, '\x55')) << c.what;
      EXPECT_THAT(Reports(), ElementsAre(c.message)) << c.what;
      // A failed read must leave the pack open and usable for later reads.
      EXPECT_EQ(Read("good"), "0123456789") << "the pack stays usable: " << c.what;
    }
  }
}

TEST_F(PackArchiveTest, AnIndexOfTheWrongLengthIsReportedAndLeavesThePackUnusable) {
  // One byte short, one byte long, and an empty file, since the expected length is 400004.
  for (long delta : {-1L, 1L, -400004L}) {
    PackBuilder builder;
    builder.Add("entry", "x");
    builder.Write("PACK");
    ASSERT_EQ(::truncate("PACK.idx", static_cast<off_t>(kIndexFileSize + delta)), 0);
    ClearReports();
    for (bool scriptPack : {false, true}) {
      OpenAs("PACK", scriptPack);
      EXPECT_EQ(pack_->dataFile, -1);
      EXPECT_EQ(Read("entry"), "<-1>");
    }
    std::string expected = "封包索引文件 PACK.idx 的长度是 " +
                           std::to_string(kIndexFileSize + delta) + " 字节，应为 400004 字节";
    // Both opens, ordinary and script, report the same length error once each.
    EXPECT_THAT(Reports(), ElementsAre(expected, expected));
  }
}

TEST_F(PackArchiveTest, MissingFilesAreSilentForPicturesAndReportedForScripts) {
  struct Case {
    bool haveIndex;
    bool haveData;
    bool scriptPack;
    std::vector<std::string> reports;
  };
  // Ordinary packs stay silent when either file is missing, while script packs report which file
  // could not be opened.
  const Case cases[] = {
      {false, true, false, {}},
      {true, false, false, {}},
      {false, true, true, {"无法打开封包索引文件"}},
      {true, false, true, {"无法打开内存封包数据文件"}},
  };
  for (const Case& c : cases) {
    PackBuilder().Add("entry", "x").Write("PACK");
    if (!c.haveIndex) std::remove("PACK.idx");
    if (!c.haveData) std::remove("PACK.pak");
    ClearReports();
    OpenAs("PACK", c.scriptPack);
    EXPECT_EQ(pack_->dataFile, -1);
    EXPECT_EQ(Reports(), c.reports);
  }
}

TEST_F(PackArchiveTest, PathsResolveWithBackslashesAndAnyCase) {
  std::filesystem::create_directories(dir_ / "CG");
  // The files are written as CG/CgPack and then opened with backslashes and different letter case
  // in every part of the path.
  PackBuilder().Add("entry", "x").Write(dir_ / "CG/CgPack");
  OpenPack(*pack_, "cg\\CGPACK.IDX", "Cg\\cgpack.pak");
  EXPECT_EQ(Read("entry"), "x");
}

TEST_F(PackArchiveTest, AScriptPackLargerThanItsBlockIsReportedAndReadsWhatFits) {
  PackBuilder builder;
  // "edge" starts two bytes before the end of the script pack's memory block and is four bytes
  // long, so it does not fit.
  builder.Add("early", "E").SkipTo(kScriptPackMemorySize - 2).Add("edge", "abcd");
  Open(builder, true);
  ASSERT_GE(pack_->dataFile, 0);
  EXPECT_THAT(Reports(), ElementsAre(HasSubstr("超过 12000000 字节")));
  EXPECT_EQ(Read("early"), "E");
  EXPECT_EQ(Read("edge"), "<-1>");
  EXPECT_EQ(Reports().back(), "读取封包数据内的 edge 时\n发生错误");
}

TEST_F(PackArchiveTest, TheIndexKeyInForceDecodesTheIndex) {
  IndexKeyTable other{};
  ASSERT_TRUE(ParseIndexKey("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", &other));
  // The index is scrambled with a key table other than the one in force, so the entry's name does
  // not decode and the entry is not found.
  Open(PackBuilder().Key(other).Add("entry", "x"));
  EXPECT_EQ(Read("entry"), "<-1>");
  // The key in force is read when a pack is opened, so the pack must be reopened after the key is
  // set.
  Archive().indexKey = other;
  OpenAs("PACK", false);
  EXPECT_EQ(Read("entry"), "x");
}

TEST_F(PackArchiveTest, OpenDataFilesHoldASharedLockAgainstAnExclusiveWriter) {
  Open(PackBuilder().Add("entry", "x"));
  ASSERT_GE(pack_->dataFile, 0);
  int other = ::open("PACK.pak", O_RDWR);
  ASSERT_GE(other, 0);
  // The open pack holds a shared lock, so a non-blocking exclusive lock fails.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the writer must see the game running";
  ClosePack(*pack_);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  // The other descriptor now holds the exclusive lock, so opening must fail.
  OpenAs("PACK", false);
  EXPECT_EQ(pack_->dataFile, -1) << "a pack being patched cannot be opened";
  ::close(other);
}

TEST_F(PackArchiveTest, ConcurrentReadersGetTheirOwnEntries) {
  PackBuilder builder;
  for (int i = 0; i < 8; ++i) {
    // Lengths 5000 to 5007 differ per entry, so getting another thread's entry fails the length
    // check; all of them fit the 6000-byte buffer.
    builder.Add("t" + std::to_string(i), std::string(5000 + i, static_cast<char>('a' + i)));
  }
  Open(builder);
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::string buffer(6000, '\0');
      // Each thread has its own slot variable, so the stored slots never race between threads.
      int32_t slot = 0;
      for (int round = 0; round < 200; ++round) {
        int64_t n =
            ReadPackEntry(*pack_, "T" + std::to_string(t), buffer.data(), buffer.size(), &slot);
        if (n != 5000 + t || buffer.substr(0, static_cast<size_t>(n)) !=
                                 std::string(static_cast<size_t>(n), static_cast<char>('a' + t))) {
          ++wrong[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace nivar::archive

namespace nivar::archive {
namespace {

class ArchiveKeysTest : public testing::ArchiveFixture {};

TEST_F(ArchiveKeysTest, KeysComeFromTheSystemStateSectionAndBadValuesAreReported) {
  const std::string index46 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  struct Case {
    std::string ini;
    std::string index;
    std::string script;
    bool ok;
    std::string report;  // a part of the one report, or empty for none
  };
  // The second case follows one that set both keys and still expects the defaults, so each load
  // starts again from the defaults rather than keeping earlier values.
  const Case cases[] = {
      {"[SystemState]\r\nIndexKeyTable=" + index46 + "\r\nScriptKey=ABCDEFGHIJKL\r\n", index46,
       "ABCDEFGHIJKL", true, ""},
      {"[SystemState]\r\nOther=1\r\n", std::string(kDefaultIndexKey),
       std::string(kDefaultScriptKey), true, ""},
      {"[SystemState]\r\nIndexKeyTable=short\r\nScriptKey=ABCDEFGHIJKL\r\n",
       std::string(kDefaultIndexKey), "ABCDEFGHIJKL", false, "IndexKeyTable 的值“short”"},
      {"[SystemState]\r\nIndexKeyTable=" + index46 +
           "\r\nScriptKey=\xB0\xA1"
           "ABCDEFGHIJ\r\n",
       index46, std::string(kDefaultScriptKey), false, "ScriptKey 的值“啊ABCDEFGHIJ”"},
      {"[WindowState]\r\nScriptKey=ABCDEFGHIJKL\r\n", std::string(kDefaultIndexKey),
       std::string(kDefaultScriptKey), true, ""},
  };
  // The configuration file is rewritten for each case and earlier reports are dropped, so each
  // case sees only its own report.
  for (const Case& c : cases) {
    testing::WriteFile("NIVAR.INI", c.ini);
    ClearReports();
    EXPECT_EQ(LoadKeysFromConfig(), c.ok) << c.ini;
    EXPECT_EQ(std::string(Archive().indexKey.begin(), Archive().indexKey.end()), c.index) << c.ini;
    EXPECT_EQ(std::string(Archive().scriptKey.begin(), Archive().scriptKey.end()), c.script)
        << c.ini;
    if (c.report.empty()) {
      EXPECT_THAT(Reports(), ::testing::IsEmpty()) << c.ini;
    } else {
      EXPECT_THAT(Reports(), ElementsAre(HasSubstr(c.report))) << c.ini;
    }
  }
}

}  // namespace
}  // namespace nivar::archive
