/*
 * Pins down the archive's building blocks against values worked out in advance: the seeded
 * generator's output, the index cipher that draws on it with a 46-character key table, parsing of
 * index and script keys, lowercasing of names that hold two-byte characters, and the 40-byte index
 * record layout. Any change to these routines shows up here as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/msvc_rand.h"
#include "archive/pack_format.h"

namespace nivar::archive {
namespace {

// A table whose characters name their own positions: 'A'..'Z' are 0..25, 'a'..'t' 26..45.
const IndexKeyTable kAlphabet = [] {
  // The text is 46 printable characters, so the parse is expected to fill every entry of the
  // table.
  IndexKeyTable key{};
  ParseIndexKey("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst", &key);
  return key;
}();

struct RandCase {
  uint32_t seed;
  std::vector<int> outputs;
};

TEST(MsvcRandTest, MatchesTheRuntimeGenerator) {
  // The third seed has its top bit set, which covers seeds outside the signed 32-bit range; every
  // case checks that later draws follow the first.
  const RandCase cases[] = {
      {1, {41, 18467, 6334, 26500, 19169, 15724}},
      {0x7F, {453, 29279, 28996}},
      {0xFFFFFF80u, {32388, 8179, 28384}},
  };
  for (const RandCase& c : cases) {
    MsvcRand rand(c.seed);
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      EXPECT_EQ(rand.Next(), c.outputs[i]) << "seed " << c.seed << " draw " << i;
    }
  }
}

TEST(IndexCipherTest, ZerosRevealTheTableCharactersTheStreamPicks) {
  // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724: mod 46 that is 41, 21, 32, 4, 33, 38.
  uint8_t area[6] = {};
  // Each draw mod 46 picks an entry of kAlphabet: 41 is 'p', 21 is 'V', 32 is 'g', and so on,
  // which spells the expected six characters.
  ApplyIndexCipher(area, sizeof area, 1, kAlphabet);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area), sizeof area), "pVgEhm");
}

TEST(IndexCipherTest, ScramblingTwiceRestoresAndOtherSeedsOrKeysDoNot) {
  const char record[] = "IniScriptPri.dat\0\0\0\0\0\0\0\0\x8B\x17\0\0\0\0\0\0\x10\0\0\0";
  // Subtracting one drops only the literal's final terminator; building from a const char* would
  // instead stop at the first zero after the name.
  const std::string plain(record, sizeof record - 1);
  std::string bytes = plain;
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  // For a fixed seed and key the cipher is its own inverse, and the last call relies on this to
  // restore the plaintext.
  ApplyIndexCipher(p, bytes.size(), 0xDEADBEEF, kAlphabet);
  EXPECT_NE(bytes, plain);
  std::string wrongSeed = bytes;
  ApplyIndexCipher(reinterpret_cast<uint8_t*>(wrongSeed.data()), bytes.size(), 0xDEADBEEE,
                   kAlphabet);
  EXPECT_NE(wrongSeed, plain);
  std::string wrongKey = bytes;
  ApplyIndexCipher(reinterpret_cast<uint8_t*>(wrongKey.data()), bytes.size(), 0xDEADBEEF,
                   DefaultIndexKey());
  EXPECT_NE(wrongKey, plain);
  ApplyIndexCipher(p, bytes.size(), 0xDEADBEEF, kAlphabet);
  EXPECT_EQ(bytes, plain);
}

TEST(KeyParsingTest, AcceptsOnlyPrintableAsciiOfTheRightLength) {
  struct Case {
    std::string text;
    bool index;
    bool script;
  };
  // The space and '~' are the two ends of the accepted range; 0x7F, 0x1F and 0xB0 in the other
  // cases fall outside it.
  const std::string printable46 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqr ~";
  const Case cases[] = {
      {printable46, true, false},        {printable46.substr(0, 45), false, false},
      {printable46 + "x", false, false}, {printable46.substr(0, 45) + "\x7F", false, false},
      {"0123456789AB", false, true},     {"0123456789A", false, false},
      {"0123456789A\x1F", false, false}, {"0123456789A\xB0", false, false},
  };
  for (const Case& c : cases) {
    // Each case starts from the defaults, so the checks below also show that a rejected text
    // leaves its output untouched.
    IndexKeyTable index = DefaultIndexKey();
    ScriptKey script = DefaultScriptKey();
    EXPECT_EQ(ParseIndexKey(c.text, &index), c.index) << c.text;
    EXPECT_EQ(ParseScriptKey(c.text, &script), c.script) << c.text;
    std::string expectedIndex = c.index ? c.text : std::string(kDefaultIndexKey);
    std::string expectedScript = c.script ? c.text : std::string(kDefaultScriptKey);
    EXPECT_EQ(std::string(index.begin(), index.end()), expectedIndex) << c.text;
    EXPECT_EQ(std::string(script.begin(), script.end()), expectedScript) << c.text;
  }
}

TEST(AnsiLowerTest, FoldsAsciiLettersAndLeavesTrailBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Lowercasing skips the byte after a lead byte, so 0x81 0x41 keeps its 'A'. Neither 0x80 nor
  // 0xFF starts a two-byte character, so the letter after either one is folded.
  const Case cases[] = {
      {"IniScriptPri.DAT", "iniscriptpri.dat"},
      {"\xB1\xB3\xBE\xB0.BMP", "\xB1\xB3\xBE\xB0.bmp"},  // two-byte characters kept
      {"\x81\x41Z", "\x81\x41z"},                        // trail byte 'A' is not a letter
      {"\x80Q", "\x80q"},                                // 0x80 leads nothing
      {"\xFF\x5A", "\xFF\x7A"},                          // neither does 0xFF
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiLower(c.in), c.out) << c.in;
}

TEST(RecordCodecTest, FieldsSitAtTheirOffsetsLittleEndian) {
  IndexRecord record{};
  std::memcpy(record.name, "cg.bmp", 6);
  record.offset = 0x0102030405060708ull;
  record.size = 0x0A0B0C0D;
  record.flags = 0x11223344;
  uint8_t bytes[kIndexRecordSize];
  EncodeRecord(record, bytes);
  // Name in bytes 0..23, the 64-bit offset at 24, the size at 32 and the flags at 36, each least
  // significant byte first, 40 bytes in all.
  const uint8_t expected[kIndexRecordSize] = {
      'c', 'g', '.', 'b', 'm',  'p',  0,    0,    0,    0,    0,    0,   0, 0,
      0,   0,   0,   0,   0,    0,    0,    0,    0,    0,    8,    7,   6, 5,
      4,   3,   2,   1,   0x0D, 0x0C, 0x0B, 0x0A, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
  IndexRecord back = DecodeRecord(expected);
  EXPECT_EQ(RecordName(back), "cg.bmp");
  EXPECT_EQ(back.offset, record.offset);
  EXPECT_EQ(back.size, record.size);
  EXPECT_EQ(back.flags, record.flags);
}

TEST(RecordCodecTest, NameOfADamagedRecordStopsAt23Bytes) {
  uint8_t bytes[kIndexRecordSize];
  // All 24 name bytes are non-zero, so the name has no terminator, and RecordName yields only 23
  // of them.
  std::memset(bytes, 'x', kEntryNameSize);
  std::memset(bytes + kEntryNameSize, 0, kIndexRecordSize - kEntryNameSize);
  EXPECT_EQ(RecordName(DecodeRecord(bytes)), std::string(23, 'x'));
}

}  // namespace
}  // namespace nivar::archive
