/*
 * Unit tests for the script scrambling codec: how a body's last byte turns into a seed, a scramble
 * and unscramble round trip for every possible last byte, and the layout of the label header. The
 * header layout covers where each label's name and offset sit and which label lists are refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/script_codec.h"

namespace nivar::archive {
namespace {

// Gives the codec functions a writable byte view of a string's buffer.
uint8_t* Bytes(std::string& s) {
  return reinterpret_cast<uint8_t*>(s.data());
}

// Bytes 0x80 and above have the top bit set and are sign-extended, so 0x80 gives 0xFFFFFF80.
TEST(ScriptSeedTest, TheLastByteIsSignExtended) {
  const std::pair<uint8_t, uint32_t> cases[] = {
      {0x00, 0}, {0x7F, 0x7F}, {0x80, 0xFFFFFF80u}, {0xFF, 0xFFFFFFFFu}};
  for (auto [byte, seed] : cases) EXPECT_EQ(ScriptSeed(byte), seed) << int{byte};
}

TEST(ScriptBodyScrambleTest, EveryLastByteRoundTripsOrIsRefusedUntouched) {
  const ScriptKey key = DefaultScriptKey();
  int refused = 0;
  // For each length, every one of the 256 last bytes is tried on the same lowercase prefix.
  for (size_t length : {1u, 2u, 7u, 8u, 501u}) {
    for (int last = 0; last < 256; ++last) {
      std::string plain(length, 'x');
      for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>('a' + i % 26);
      plain.back() = static_cast<char>(last);
      std::string body = plain;
      bool ok = ScrambleScriptBody(Bytes(body), body.size(), key);
      if (!ok) {
        // Only odd-length bodies may be refused.
        EXPECT_EQ(length % 2, 1u) << "an even body always scrambles";
        EXPECT_EQ(body, plain) << "a refused body is left as it was";
        ++refused;
        continue;
      }
      // A one-byte body is not required to change.
      if (length > 1) {
        EXPECT_NE(body, plain);
      }
      // The generator starts in an arbitrary state; the round trip passes only if unscrambling
      // does not depend on that state.
      MsvcRand rand(12345);
      UnscrambleScriptBody(Bytes(body), body.size(), key, rand);
      EXPECT_EQ(body, plain) << "length " << length << " last byte " << last;
    }
  }
  EXPECT_GT(refused, 0) << "some odd bodies cannot end in some bytes";
}

TEST(ScriptHeaderTest, LabelsAreStoredInOrderAndCheckedForLength) {
  std::string header, error;
  // A 31-byte name is the longest accepted; a negative offset must survive encoding.
  ASSERT_TRUE(EncodeScriptHeader({{"start", 0}, {std::string(31, 'L'), -5}}, &header, &error));
  ASSERT_EQ(header.size(), kScriptHeaderSize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  EXPECT_STREQ(DecodeScriptLabel(bytes, 0).name, "start");
  EXPECT_EQ(DecodeScriptLabel(bytes, 1).offset, -5);
  EXPECT_EQ(std::string(DecodeScriptLabel(bytes, 1).name, 31), std::string(31, 'L'));
  // An unused slot holds an empty name.
  EXPECT_EQ(DecodeScriptLabel(bytes, 2).name[0], '\0');
  // Each slot is 36 bytes (3600 / 100), with a 32-byte name field first; label 1's offset sits at
  // 36 + 32 = 68, and -5 is stored little-endian as FB FF FF FF.
  EXPECT_EQ(header.substr(36 + 32, 4), std::string("\xFB\xFF\xFF\xFF"));

  std::vector<ScriptLabel> tooMany(101, ScriptLabel{"x", 0});
  // Refused: a 32-byte name, an empty name, and 101 labels, one more than the header's 100 slots.
  const std::vector<ScriptLabel> bad[] = {{{std::string(32, 'L'), 0}}, {{"", 0}}, tooMany};
  for (const auto& labels : bad) EXPECT_FALSE(EncodeScriptHeader(labels, &header, &error));
}

}  // namespace
}  // namespace nivar::archive
