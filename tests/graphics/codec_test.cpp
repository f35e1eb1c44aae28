/*
 * Tests the graphics codecs. It covers the LZSS decoder on hand-built streams and at its output
 * limit, encoder round trips and compression ratios, and the GR scrambler's keystream, constant
 * check and seed byte. It also covers BMP row sizes and write/read round trips at every bit depth.
 * Each round trip feeds an encoder's output back through the matching decoder and compares the
 * result with the input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/gr_format.h"
#include "graphics/lzss.h"

namespace nivar::graphics {
namespace {

// Trims the output to the returned length. A negative result becomes the two bytes 0xDE 0xAD,
// which match no expected output here, so a failed decode can never pass as a match.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& in, size_t capacity = 1 << 20) {
  std::vector<uint8_t> out(capacity);
  const int64_t n = LzssDecode(in.data(), in.size(), out.data(), out.size());
  if (n < 0) return {0xDE, 0xAD};
  out.resize(size_t(n));
  return out;
}

TEST(LzssTest, HandMadeStreams) {
  struct Case {
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      // A literal at 4078, then 18 bytes from 4078: the reference overlaps what it produces.
      {{0x01, 'A', 0xEE, 0xFF}, std::vector<uint8_t>(19, 'A')},
      // A reference into the zeroed start of the ring.
      {{0x00, 0x10, 0x0F}, std::vector<uint8_t>(18, 0)},
      // A reference cut off by the end of the input ends the stream.
      {{0x01, 'B', 0x10}, {'B'}},
      {{0x03, 'x', 'y'}, {'x', 'y'}},
      {{}, {}},
      {{0xFF}, {}},
  };
  // The 1 MiB default capacity keeps these cases off the output limit. The last two show that
  // input ending after its literals, or after a lone flag byte, ends the stream without error.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.stream), c.expected);
}

// This stream expands to exactly 19 bytes. A capacity of 19 succeeds, while 18 or 0 makes the
// decoder return -1 instead of truncating.
TEST(LzssTest, OutputPastCapacityFails) {
  const std::vector<uint8_t> stream = {0x01, 'A', 0xEE, 0xFF};
  std::vector<uint8_t> out(19);
  EXPECT_EQ(LzssDecode(stream.data(), stream.size(), out.data(), 19), 19);
  EXPECT_EQ(LzssDecode(stream.data(), stream.size(), out.data(), 18), -1);
  EXPECT_EQ(LzssDecode(stream.data(), stream.size(), out.data(), 0), -1);
}

TEST(LzssTest, EncoderRoundTripsAndFindsMatches) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  inputs.push_back(std::vector<uint8_t>(100000, 0));
  inputs.push_back(std::vector<uint8_t>(5000, 0xAB));
  std::vector<uint8_t> random(20000);
  for (auto& b : random) b = uint8_t(rng());
  inputs.push_back(random);
  std::vector<uint8_t> text;
  for (int i = 0; i < 3000; ++i) {
    const std::string word = "word" + std::to_string(i % 37) + " ";
    text.insert(text.end(), word.begin(), word.end());
  }
  inputs.push_back(text);
  // Bytes 0..3999 reappear at 4090..8089, so the encoder meets a repeat 4090 bytes back amid
  // random data.
  std::vector<uint8_t> farRepeat(9000);
  for (auto& b : farRepeat) b = uint8_t(rng());
  std::copy(farRepeat.begin(), farRepeat.begin() + 4000, farRepeat.begin() + 4090);
  inputs.push_back(farRepeat);
  for (const auto& in : inputs) {
    const std::vector<uint8_t> packed = LzssEncode(in.data(), in.size());
    // The 64 bytes of slack let an overlong decode show up as a size mismatch.
    EXPECT_EQ(Decode(packed, in.size() + 64), in) << "size " << in.size();
  }
  // Matches are checked by size: 100000 zeros must pack below an eighth of the input, and the
  // repeating text below a third.
  const std::vector<uint8_t> zeros(100000, 0);
  EXPECT_LT(LzssEncode(zeros.data(), zeros.size()).size(), 12500u);
  EXPECT_LT(LzssEncode(text.data(), text.size()).size(), text.size() / 3);
}

// Compares ParkMillerNext with the plain 64-bit multiply-and-remainder for 100000 steps from each
// start value.
TEST(GrScrambleTest, SchrageStepMatchesDirectArithmetic) {
  for (int32_t start : {1, 42, 0x2A6D3B95, 2147483646}) {
    int64_t direct = start;
    int32_t state = start;
    for (int i = 0; i < 100000; ++i) {
      direct = direct * 48271 % 2147483647;
      state = ParkMillerNext(state);
      ASSERT_EQ(state, direct) << start << " step " << i;
    }
  }
}

TEST(GrScrambleTest, KeyStreamAndLength) {
  const GrKeys keys = DefaultGrKeys();
  for (int seed : {0, 1, 127, 128, 255}) {
    std::vector<uint8_t> data(keys.scrambleLength + 100, 0);
    ApplyGrScramble(data.data(), data.size(), uint8_t(seed), keys);
    // The reference keystream starts from the seed XORed with the key constant. Each step scales
    // the state to 0..255, and that value modulo 12 picks the key byte; for example, 200 picks
    // key[8]. Because the buffer starts at zero, scrambled bytes must equal those key bytes.
    int64_t state = (seed ^ int64_t{keys.constant});
    for (size_t i = 0; i < keys.scrambleLength; ++i) {
      state = state * 48271 % 2147483647;
      const int64_t k = 256 * state / 2147483647;
      ASSERT_EQ(data[i], uint8_t(keys.key[size_t(k % 12)])) << "seed " << seed << " byte " << i;
    }
    for (size_t i = keys.scrambleLength; i < data.size(); ++i) ASSERT_EQ(data[i], 0) << i;
  }
  // Zero, 0x7FFFFFFF (the modulus) and 0x80000000 (above it) must all be rejected.
  EXPECT_TRUE(GrConstantUsable(kDefaultGrConstant));
  EXPECT_FALSE(GrConstantUsable(0));
  EXPECT_FALSE(GrConstantUsable(0x80000000u));
  EXPECT_FALSE(GrConstantUsable(0x7FFFFFFFu));
}

TEST(GrFormatTest, RoundTripAcrossTheScrambledLength) {
  const GrKeys keys = DefaultGrKeys();
  std::mt19937 rng(11);
  for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{2600}, size_t{2731}, size_t{2740},
                      size_t{3072}, size_t{5000}}) {
    for (int seed : {0, 1, 127, 128, 255}) {
      std::vector<uint8_t> bitmap(size);
      for (auto& b : bitmap) b = uint8_t(rng() % 7);
      // The encoded stream must end with the seed byte, and decoding must return exactly the
      // original size.
      std::vector<uint8_t> gr = EncodeGrBytes(bitmap.data(), bitmap.size(), uint8_t(seed), keys);
      EXPECT_EQ(gr.back(), seed);
      std::vector<uint8_t> out(size + 64);
      const int64_t n = DecodeGrBytes(gr.data(), gr.size(), out.data(), out.size(), keys);
      ASSERT_EQ(n, int64_t(size)) << size << " seed " << seed;
      out.resize(size);
      EXPECT_EQ(out, bitmap) << size << " seed " << seed;
    }
  }
  // Empty input, without even a seed byte, fails with -1.
  std::vector<uint8_t> empty;
  uint8_t out[4];
  EXPECT_EQ(DecodeGrBytes(empty.data(), 0, out, sizeof(out), keys), -1);
}

TEST(BmpFormatTest, RowLengths) {
  struct Case {
    int bits, width;
    size_t bytes;
  };
  // 24-bit rows round up to a multiple of four: width 5 gives 15 bytes, stored as 16. The 8-, 16-
  // and 32-bit cases here are not padded, and 4 bits or width 0 give 0.
  for (const Case& c : {Case{8, 5, 5}, Case{16, 5, 10}, Case{24, 5, 16}, Case{24, 4, 12},
                        Case{24, 7, 24}, Case{32, 3, 12}, Case{4, 8, 0}, Case{24, 0, 0}})
    EXPECT_EQ(BmpRowBytes(c.bits, c.width), c.bytes) << c.bits << " " << c.width;
}

TEST(BmpFormatTest, WriteReadRoundTripEveryVariant) {
  for (int bits : {8, 16, 24, 32}) {
    for (int width : {1, 3, 5, 8}) {
      Image img;
      img.width = width;
      img.height = 3;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) {
          // The fourth byte varies only at 16 and 32 bits. Elsewhere it is 255, which the exact
          // comparison on read-back requires.
          const uint8_t v = uint8_t(10 * x + 50 * y);
          img.bgra.insert(img.bgra.end(), {v, uint8_t(v + 1), uint8_t(255 - v),
                                           uint8_t(bits == 16 || bits == 32 ? 30 * x + y : 255)});
        }
      std::vector<uint8_t> file;
      std::string error;
      ASSERT_TRUE(WriteBmpFile(img, bits, &file, &error)) << error;
      // The file size is the header offset for its depth plus three padded rows.
      const size_t offset = (bits <= 16) ? kBmpPalettedOffset : kBmpHeadersSize;
      EXPECT_EQ(file.size(), offset + 3 * BmpRowBytes(bits, width));
      Image back;
      ASSERT_TRUE(ReadBmpFile(file.data(), file.size(), &back, &error)) << error;
      EXPECT_EQ(back.bgra, img.bgra) << bits << " bits, width " << width;
    }
  }
  // 300 distinct colors: the 8-bit write must fail and the 24-bit one succeed. That file, cut by
  // one byte, must then fail to read.
  Image many;
  many.width = 300;
  many.height = 1;
  for (int x = 0; x < 300; ++x)
    many.bgra.insert(many.bgra.end(), {uint8_t(x), uint8_t(x / 256), 0, 255});
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_FALSE(WriteBmpFile(many, 8, &file, &error));
  EXPECT_TRUE(WriteBmpFile(many, 24, &file, &error));
  file.resize(file.size() - 1);
  Image back;
  EXPECT_FALSE(ReadBmpFile(file.data(), file.size(), &back, &error));
}

}  // namespace
}  // namespace nivar::graphics
