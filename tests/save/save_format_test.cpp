// The container and its codec against a reference written here from the format's description:
// a brute-force encoder that simulates the decoder's ring, its own generator and scramble, and
// known answers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "save/lzss.h"
#include "save/save_format.h"

namespace nivar::save {
namespace {

using Bytes = std::vector<uint8_t>;

// A key whose letters show the stream's positions.
archive::IndexKeyTable VisibleKey() {
  // The 46 letters fill the key places that the scramble picks from with modulo 46, so each
  // scrambled zero byte comes out as the letter at the place the generator chose.
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst";
  archive::IndexKeyTable key{};
  std::copy(text.begin(), text.end(), key.begin());
  return key;
}

// The reference: state * 214013 + 2531011, output bits 16 to 30, seeded with the seed byte as a
// signed 8-bit number.
void ReferenceScramble(uint8_t* bytes, size_t n, uint8_t seedByte,
                       const archive::IndexKeyTable& key) {
  // The sign is extended by hand. Seed byte 200 becomes 200 - 256 = -56, and converting that to
  // uint32_t gives 0xFFFFFFC8, the value the SeedFromByte test expects.
  int32_t signedSeed = seedByte < 128 ? seedByte : seedByte - 256;
  uint32_t state = static_cast<uint32_t>(signedSeed);
  for (size_t i = 0; i < n; ++i) {
    // The state advances before it is used, so even byte 0 takes the first generated value and
    // never the seed itself.
    state = state * 214013u + 2531011u;
    // Shifting by 16 and masking with 0x7FFF keeps 15 bits (0 to 32767), and modulo 46 then picks
    // a key place. Because XOR undoes itself, ReferenceRead calls this same function to
    // unscramble.
    bytes[i] ^= static_cast<uint8_t>(key[((state >> 16) & 0x7FFF) % 46]);
  }
}

// Tries every ring position (those already written or preset to zero) and simulates the
// byte-by-byte copy, so overlapping matches are found too. Ties go to the lowest position.
Bytes ReferenceCompress(const Bytes& in) {
  // -1 marks ring places that hold no known byte. It never equals a byte value from 0 to 255, so
  // no match can read through such a place.
  std::array<int, 4096> ring;
  ring.fill(-1);
  // Places 0 to 4077 hold the zeros the decoder's ring starts with. Places from 4078 on stay -1
  // until this encoder writes real output into them.
  for (int i = 0; i < 4078; ++i) ring[i] = 0;
  int r = 4078;
  Bytes out;
  size_t pos = 0;
  while (pos < in.size()) {
    // Each group starts with a flag byte that is reserved here and filled in as up to eight items
    // are chosen. Setting bit `item` marks that item as a literal.
    const size_t flagAt = out.size();
    out.push_back(0);
    for (int item = 0; item < 8 && pos < in.size(); ++item) {
      int bestLength = 0, bestAt = 0;
      // Lengths stop at 18, the most that the 4-bit field holding length - 3 can express, and at
      // the number of bytes left.
      const int limit = static_cast<int>(std::min<size_t>(18, in.size() - pos));
      for (int p = 0; p < 4096; ++p) {
        int length = 0;
        std::array<int, 18> produced{};
        while (length < limit) {
          const int at = (p + length) & 4095;
          // Example: with r = 4078 and p = 4077, length 1 reads place 4078. That is where this
          // copy's first byte lands (written = 0), so the byte comes from produced and not from
          // the ring. This is how overlapping matches are found.
          const int written = (at - r) & 4095;  // this copy's own byte at that ring place
          const int c = written < length ? produced[written] : ring[at];
          if (c != in[pos + length]) break;
          produced[length++] = c;
        }
        if (length > bestLength) {
          bestLength = length;
          bestAt = p;
        }
      }
      // A match shorter than three would cost two bytes for at most two, so it becomes a single
      // literal instead.
      if (bestLength >= 3) {
        out.push_back(static_cast<uint8_t>(bestAt & 0xFF));
        // Position 4078 (0xFEE) with length 18 packs as 0xEE and then 0xF0 | 15 = 0xFF. The low
        // eight position bits come first, then the top four bits in the high nibble beside length
        // - 3.
        out.push_back(static_cast<uint8_t>(((bestAt >> 4) & 0xF0) | (bestLength - 3)));
      } else {
        bestLength = 1;
        out[flagAt] |= static_cast<uint8_t>(1 << item);
        out.push_back(in[pos]);
      }
      // The ring is updated only after the choice is made, and in output order, just as the
      // decoder does it, so the next search sees exactly what the decoder will hold.
      for (int k = 0; k < bestLength; ++k) {
        ring[r] = in[pos + k];
        r = (r + 1) & 4095;
      }
      pos += static_cast<size_t>(bestLength);
    }
  }
  return out;
}

Bytes ReferenceDecompress(const Bytes& in) {
  std::array<uint8_t, 4096> ring{};
  int r = 4078;
  Bytes out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned flags = in[i++];
    // Stopping when the input runs out in the middle of a group lets a final flag byte announce
    // items that never follow.
    for (int bit = 0; bit < 8 && i < in.size(); ++bit, flags >>= 1) {
      if (flags & 1) {
        out.push_back(in[i]);
        ring[r] = in[i++];
        r = (r + 1) & 4095;
        continue;
      }
      // A match needs both of its bytes. A stream cut after the first byte returns an empty
      // result, which no round-trip comparison of nonempty data accepts.
      if (i + 1 >= in.size()) return {};
      // This reverses the encoder's packing: 0xEE, 0xFF gives place 0xEE | 0xF00 = 4078 and length
      // 15 + 3 = 18.
      const int at = in[i] | ((in[i + 1] & 0xF0) << 4);
      const int length = (in[i + 1] & 0x0F) + 3;
      i += 2;
      // Each copied byte goes into the ring before the next one is read, so a match may run into
      // bytes it has just produced.
      for (int k = 0; k < length; ++k) {
        const uint8_t c = ring[(at + k) & 4095];
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & 4095;
      }
    }
  }
  return out;
}

// The value is written least significant byte first.
void PutLe32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetLe32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// The header is the text followed by zero padding up to exactly 128 bytes. Files are compared
// against it byte for byte.
Bytes ReferenceHeader() {
  const std::string text = "[N]arrative [I]mage [V]oice [A]dventure [R]untime N.I.V.A.R";
  Bytes header(text.begin(), text.end());
  header.resize(128, 0);
  return header;
}

// The file is a 128-byte header, one little-endian 32-bit packed length per block, every packed
// block scrambled as one stream, and then the seed byte. For two blocks packed to a and b bytes,
// the file is 128 + 8 + a + b + 1 bytes long.
Bytes ReferenceFile(const std::vector<Bytes>& blocks, uint8_t seed,
                    const archive::IndexKeyTable& key) {
  Bytes file = ReferenceHeader();
  Bytes data;
  for (const Bytes& block : blocks) {
    const Bytes packed = ReferenceCompress(block);
    PutLe32(file, static_cast<uint32_t>(packed.size()));
    data.insert(data.end(), packed.begin(), packed.end());
  }
  // A single scramble over the joined data means the second block continues the generator from
  // where the first block stopped, not from the seed again.
  ReferenceScramble(data.data(), data.size(), seed, key);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(seed);
  return file;
}

// The blocks of a file made by any writer, read as the format describes.
std::vector<Bytes> ReferenceRead(const Bytes& file, size_t blockCount,
                                 const archive::IndexKeyTable& key) {
  std::vector<uint32_t> lengths;
  size_t total = 0;
  for (size_t i = 0; i < blockCount; ++i) {
    lengths.push_back(GetLe32(file, 128 + 4 * i));
    total += lengths.back();
  }
  const size_t start = 128 + 4 * blockCount;
  Bytes data(file.begin() + static_cast<ptrdiff_t>(start),
             file.begin() + static_cast<ptrdiff_t>(start + total));
  // The seed is found just after the data, by adding up the lengths, not by taking the file's last
  // byte. Bytes after it therefore do not move it.
  ReferenceScramble(data.data(), data.size(), file[start + total], key);
  std::vector<Bytes> blocks;
  size_t at = 0;
  for (uint32_t length : lengths) {
    blocks.push_back(
        ReferenceDecompress(Bytes(data.begin() + static_cast<ptrdiff_t>(at),
                                  data.begin() + static_cast<ptrdiff_t>(at + length))));
    at += length;
  }
  return blocks;
}

Bytes Periodic(size_t size, size_t period) {
  Bytes b(size);
  // Multiplying by 7, which shares no factor with 26, gives a different letter for each phase when
  // the period is 26 or less. The data therefore repeats exactly every `period` bytes.
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>('a' + (i % period) * 7 % 26);
  return b;
}

Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(size);
  for (uint8_t& c : b) c = static_cast<uint8_t>(gen());
  return b;
}

// Text-like bytes with repeats near and far, zero runs and noise.
Bytes Mixed(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b;
  while (b.size() < size) {
    switch (gen() % 4) {
      case 0:
        // This adds a run of 0 to 39 zeros.
        b.insert(b.end(), gen() % 40, 0);
        break;
      case 1:
        for (auto i = gen() % 30; i > 0; --i) b.push_back(static_cast<uint8_t>(gen()));
        break;
      default:
        if (b.size() > 20) {
          // The copy source lies up to 5000 bytes back. Bytes are appended while they are read, so
          // a source near the end reads bytes this same copy just added, which makes overlapping
          // repeats.
          const size_t from = b.size() - 1 - gen() % std::min<size_t>(b.size() - 1, 5000);
          const size_t n = 3 + gen() % 30;
          for (size_t i = 0; i < n; ++i) b.push_back(b[from + i]);
        }
    }
  }
  // The last piece can overshoot, so the result is cut to exactly `size` bytes.
  b.resize(size);
  return b;
}

std::vector<std::span<uint8_t>> Spans(std::vector<Bytes>& blocks) {
  // These are writable views of the callers' vectors, so the decoder fills them in place. Their
  // sizes are the block sizes the decoder expects.
  return {blocks.begin(), blocks.end()};
}

SaveFileStatus Decode(const Bytes& file, std::vector<Bytes>& blocks,
                      const archive::IndexKeyTable& key) {
  const std::vector<std::span<uint8_t>> spans = Spans(blocks);
  return DecodeSaveFile(file, spans, key);
}

Bytes Encode(const std::vector<Bytes>& blocks, uint8_t seed, const archive::IndexKeyTable& key) {
  const std::vector<std::span<const uint8_t>> spans(blocks.begin(), blocks.end());
  return EncodeSaveFile(spans, seed, key);
}

TEST(SaveScramble, SeedByteIsSignExtended) {
  // As a signed byte, 200 is -56, which is 0xFFFFFFC8 in 32 bits. 0x80 is -128, which is
  // 0xFFFFFF80.
  EXPECT_EQ(SeedFromByte(200), 0xFFFFFFC8u);
  EXPECT_EQ(SeedFromByte(0x80), 0xFFFFFF80u);
  EXPECT_EQ(SeedFromByte(127), 127u);
  EXPECT_EQ(SeedFromByte(0), 0u);
}

TEST(SaveScramble, KnownStreams) {
  struct Case {
    uint8_t seed;
    const char* stream;
  };
  // Scrambling zero bytes shows the key letters the stream picks.
  for (const Case& c : {Case{200, "JSUFpYoj"}, Case{0, "mlgtXVnn"}, Case{0x80, "ElCoPFNG"}}) {
    Bytes zeros(8, 0);
    ScrambleSaveBytes(zeros, c.seed, VisibleKey());
    EXPECT_EQ(std::string(zeros.begin(), zeros.end()), c.stream) << int{c.seed};
  }
}

TEST(SaveLzss, HandMadeStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a match into the zeroed ring", {0x00, 0x00, 0x0F}, std::string(18, '\0')},
      {"a match overlapping its output", {0x03, 'A', 'B', 0xEE, 0xFF}, "ABABABABABABABABABAB"},
      {"a short overlapping match", {0x01, 'x', 0xEE, 0xF0}, "xxxx"},
      {"a flag byte with no items after it",
       {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00},
       "abcdefgh"},
  };
  for (const Case& c : cases) {
    // Each output buffer is exactly the size of the expected text, so the decoder must fill it to
    // the end and not one byte more.
    Bytes out(c.expected.size());
    EXPECT_EQ(LzssDecompress(c.stream, out), LzssStatus::kOk) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
  }
}

TEST(SaveLzss, DecoderRefusesStreamsThatDoNotFit) {
  struct Case {
    const char* name;
    Bytes stream;
    size_t outSize;
    LzssStatus expected;
  };
  // In order: a match flag with only one of its two bytes, a second literal with room for only one
  // byte, an 18-byte match into 17 bytes, and two streams that end before the output is full, one
  // of them empty.
  const std::vector<Case> cases = {
      {"a match cut after its first byte", {0x00, 0x00}, 18, LzssStatus::kTruncated},
      {"a literal past the end", {0x03, 'a', 'b'}, 1, LzssStatus::kOverflow},
      {"a match past the end", {0x00, 0x00, 0x0F}, 17, LzssStatus::kOverflow},
      {"too little", {0x01, 'a'}, 2, LzssStatus::kShort},
      {"nothing", {}, 1, LzssStatus::kShort},
  };
  for (const Case& c : cases) {
    Bytes out(c.outSize, 0xAA);
    EXPECT_EQ(LzssDecompress(c.stream, out), c.expected) << c.name;
  }
}

TEST(SaveLzss, RoundTrips) {
  struct Case {
    std::string name;
    Bytes data;
  };
  std::vector<Case> cases;
  // The sizes sit on both sides of 18 (the longest match), 4078 (where the ring starts writing)
  // and 4096 (the ring's size).
  for (size_t size : {0, 1, 2, 3, 17, 18, 19, 4077, 4078, 4079, 4095, 4096, 4097, 9000})
    cases.push_back({"mixed " + std::to_string(size), Mixed(size, static_cast<uint32_t>(size))});
  for (size_t period = 1; period <= 20; ++period)
    cases.push_back({"period " + std::to_string(period), Periodic(20000, period)});
  cases.push_back({"random", Random(1 << 20, 7)});
  cases.push_back({"zeros", Bytes(1683240, 0)});
  cases.push_back({"mixed large", Mixed(1683240, 3)});
  for (const Case& c : cases) {
    Bytes packed;
    LzssCompress(c.data, &packed);
    EXPECT_LE(packed.size(), LzssBound(c.data.size())) << c.name;
    // Decoding with the independent reference as well as with LzssDecompress checks the stream
    // against the format, not only that the encoder and decoder agree with each other.
    EXPECT_EQ(ReferenceDecompress(packed), c.data) << c.name;
    Bytes out(c.data.size());
    EXPECT_EQ(LzssDecompress(packed, out), LzssStatus::kOk) << c.name;
    EXPECT_EQ(out, c.data) << c.name;
  }
}

TEST(SaveLzss, EncoderUsesFullLengthMatches) {
  // With 17-byte matches, eight items would cover 136 bytes per 17 output bytes, exactly one
  // eighth. The strict bound below holds only if the encoder reaches length 18.
  const Bytes zeros(1683240, 0);
  Bytes packed;
  LzssCompress(zeros, &packed);
  // Eighteen-byte matches give 17 bytes for every 144; anything shorter needs more.
  EXPECT_LT(packed.size(), zeros.size() / 8);
}

TEST(SaveContainer, ReferenceFilesDecode) {
  const archive::IndexKeyTable key = VisibleKey();
  // Seeds 127 and 128 lie on either side of the sign change, and 200 and 254 are negative, so both
  // kinds of seed extension are decoded.
  for (uint8_t seed : {uint8_t{0}, uint8_t{127}, uint8_t{128}, uint8_t{200}, uint8_t{254}}) {
    const std::vector<Bytes> expected = {Mixed(6000, seed), Periodic(5000, 3)};
    // Filling with 0xEE shows any byte that the decoder leaves unwritten.
    std::vector<Bytes> blocks = {Bytes(6000, 0xEE), Bytes(5000, 0xEE)};
    ASSERT_EQ(Decode(ReferenceFile(expected, seed, key), blocks, key), SaveFileStatus::kOk)
        << int{seed};
    EXPECT_EQ(blocks, expected) << int{seed};
  }
}

TEST(SaveContainer, OurFilesReadAsTheFormatSays) {
  const archive::IndexKeyTable key = VisibleKey();
  const std::vector<Bytes> blocks = {Mixed(1683240, 1), Mixed(1683240, 2)};
  const Bytes file = Encode(blocks, 200, key);
  const Bytes header = ReferenceHeader();
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  // 137 is the 128-byte header, two 4-byte lengths and one seed byte.
  EXPECT_EQ(file.size(), 137 + size_t{GetLe32(file, 128)} + GetLe32(file, 132));
  EXPECT_EQ(file.back(), 200);
  // The reference reader shares no code with EncodeSaveFile, so this checks the written layout
  // itself.
  EXPECT_EQ(ReferenceRead(file, 2, key), blocks);
}

TEST(SaveContainer, BytesAfterTheSeedAreIgnored) {
  const archive::IndexKeyTable key = VisibleKey();
  const std::vector<Bytes> expected = {Mixed(3000, 9)};
  Bytes file = Encode(expected, 31, key);
  const Bytes tail = Random(5000, 4);
  file.insert(file.end(), tail.begin(), tail.end());
  std::vector<Bytes> blocks = {Bytes(3000)};
  // Decoding still succeeds because the seed's position comes from the lengths, not from the end
  // of the file.
  ASSERT_EQ(Decode(file, blocks, key), SaveFileStatus::kOk);
  EXPECT_EQ(blocks, expected);
}

TEST(SaveContainer, DamagedFilesAreRefused) {
  const archive::IndexKeyTable key = VisibleKey();
  const Bytes good = Encode({Mixed(5000, 5), Mixed(4000, 6)}, 77, key);
  // a is the first block's packed length; the cuts below are placed relative to it.
  const uint32_t a = GetLe32(good, 128);
  auto withLength = [&](size_t field, uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[128 + 4 * field + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  struct Case {
    std::string name;
    Bytes file;
    SaveFileStatus expected;
  };
  std::vector<Case> cases = {
      {"empty", {}, SaveFileStatus::kTooShort},
      {"header only", Bytes(good.begin(), good.begin() + 128), SaveFileStatus::kTooShort},
      {"a foreign header",
       [&] {
         Bytes b = good;
         // Changing only the first header byte is enough for the file to be refused as foreign.
         b[0] = '(';
         return b;
       }(),
       SaveFileStatus::kForeign},
      {"length A past the file", withLength(0, a + 100000), SaveFileStatus::kBadLength},
      {"length near 2^32", withLength(1, 0xFFFFFFF0u), SaveFileStatus::kBadLength},
      {"another block size", Encode({Mixed(5001, 5), Mixed(4000, 6)}, 77, key),
       SaveFileStatus::kWrongSize},
  };
  // Cut at every block boundary and around it.
  for (size_t cut : {size_t{132}, size_t{136}, size_t{137}, size_t{136} + a / 2, size_t{136} + a,
                     size_t{137} + a, good.size() - 2, good.size() - 1}) {
    // Below 137 bytes, the header, both lengths and a seed cannot all fit, so the file is too
    // short. From 137 bytes on, the lengths point past the end of the file.
    cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut),
                     cut < 137 ? SaveFileStatus::kTooShort : SaveFileStatus::kBadLength});
  }
  for (const Case& c : cases) {
    std::vector<Bytes> blocks = {Bytes(5000), Bytes(4000)};
    EXPECT_EQ(Decode(c.file, blocks, key), c.expected) << c.name;
  }
}

TEST(SaveContainer, NoCutFileIsTakenForAGoodOne) {
  const archive::IndexKeyTable key = VisibleKey();
  const Bytes good = Encode({Mixed(700, 8), Mixed(500, 9)}, 3, key);
  // Every prefix is tried, from the empty file to one byte short, including prefixes that end
  // exactly on a block or group boundary.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<Bytes> blocks = {Bytes(700), Bytes(500)};
    EXPECT_NE(Decode(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)), blocks, key),
              SaveFileStatus::kOk)
        << cut;
  }
}

}  // namespace
}  // namespace nivar::save
