/*
 * Checks the wave parser and header writer against hand-built RIFF images. Small builders assemble
 * little-endian fields, padded chunks and 16-byte format bodies. A table of cases states, for each
 * image, whether ParseWave accepts it and what format, frame count and sample pointer it must
 * report. A truncation sweep checks that any accepted prefix keeps its samples inside the given
 * bytes. Two header tests compare WriteWaveHeader with a fixed image and round-trip the tool
 * encoder's output.
 */
#include "soundlib/wave_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tools/sound/sound_writer.h"

namespace nivar::soundlib {
namespace {

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// The size field holds the unpadded length, and one zero byte follows an odd body. So
// Chunk("LIST", "odd") is 12 bytes: 4 id, 4 size, 3 body and 1 pad.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id + Le32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) s.push_back('\0');
  return s;
}

// Channels, block align and bits are each written as one byte plus a zero, so they must be under
// 256. The byte rate is rate * align, which is 176400 for kStereo16.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align) {
  std::string f;
  f += static_cast<char>(tag & 0xFF);
  f += static_cast<char>(tag >> 8);
  f += static_cast<char>(channels);
  f += '\0';
  f += Le32(rate);
  f += Le32(rate * align);
  f += static_cast<char>(align);
  f += '\0';
  f += static_cast<char>(bits);
  f += '\0';
  return f;
}

// The RIFF size counts the "WAVE" tag plus all chunks, but not its own 8-byte header.
std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

const std::string kStereo16 = Format(1, 2, 44100, 16, 4);

struct ParseCase {
  const char* label;
  std::string image;
  bool ok;
  int channels = 0;
  int bits = 0;
  uint32_t rate = 0;
  // This is the data bytes divided by block align, e.g. 40 / 4 = 10 for stereo16 and 7 / 4 = 1 for
  // partial_frame_dropped.
  size_t frames = 0;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.label;
}

class ParseWaveTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWaveTest, ReadsFormatAndDataOrRefuses) {
  const ParseCase& c = GetParam();
  WaveInfo info;
  auto* bytes = reinterpret_cast<const uint8_t*>(c.image.data());
  ASSERT_EQ(ParseWave(bytes, c.image.size(), &info), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.bitsPerSample, c.bits);
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(info.frameCount, c.frames);
  // The first "data" is the chunk id, since no body here contains it. The samples must point into
  // the caller's bytes just past that 8-byte chunk header.
  const size_t dataAt = c.image.find("data") + 8;
  EXPECT_EQ(info.samples, bytes + dataAt);
}

// Refused cases include declared sizes past the end (1000 data bytes with 40 present, fmt 64 with
// 16), a missing chunk, tag 3, 3 channels, 24 bits, zero rate, a mismatched block align, a 14-byte
// fmt body, wrong magic and a 10-byte cut.
INSTANTIATE_TEST_SUITE_P(
    Images, ParseWaveTest,
    ::testing::Values(
        ParseCase{"stereo16", Riff(Chunk("fmt ", kStereo16) + Chunk("data", std::string(40, 'x'))),
                  true, 2, 16, 44100, 10},
        ParseCase{"mono8_22k",
                  Riff(Chunk("fmt ", Format(1, 1, 22050, 8, 1)) + Chunk("data", "abcde")), true, 1,
                  8, 22050, 5},
        ParseCase{"list_chunk_with_pad_before_data",
                  Riff(Chunk("fmt ", kStereo16) + Chunk("LIST", "odd") +
                       Chunk("data", std::string(8, 'x'))),
                  true, 2, 16, 44100, 2},
        ParseCase{"data_before_fmt",
                  Riff(Chunk("data", std::string(8, 'x')) + Chunk("fmt ", kStereo16)), true, 2, 16,
                  44100, 2},
        ParseCase{"partial_frame_dropped",
                  Riff(Chunk("fmt ", kStereo16) + Chunk("data", std::string(7, 'x'))), true, 2, 16,
                  44100, 1},
        ParseCase{"data_longer_than_file",
                  Riff(Chunk("fmt ", kStereo16) + "data" + Le32(1000) + std::string(40, 'x')),
                  false},
        ParseCase{"fmt_longer_than_file", Riff("fmt " + Le32(64) + kStereo16), false},
        ParseCase{"no_data", Riff(Chunk("fmt ", kStereo16)), false},
        ParseCase{"no_fmt", Riff(Chunk("data", std::string(8, 'x'))), false},
        ParseCase{"not_pcm",
                  Riff(Chunk("fmt ", Format(3, 2, 44100, 16, 4)) + Chunk("data", "12345678")),
                  false},
        ParseCase{"three_channels",
                  Riff(Chunk("fmt ", Format(1, 3, 44100, 16, 6)) + Chunk("data", "123456")), false},
        ParseCase{"24_bit",
                  Riff(Chunk("fmt ", Format(1, 2, 44100, 24, 6)) + Chunk("data", "123456")), false},
        ParseCase{"zero_rate", Riff(Chunk("fmt ", Format(1, 2, 0, 16, 4)) + Chunk("data", "1234")),
                  false},
        ParseCase{"block_align_wrong",
                  Riff(Chunk("fmt ", Format(1, 2, 44100, 16, 2)) + Chunk("data", "1234")), false},
        ParseCase{"short_fmt", Riff(Chunk("fmt ", kStereo16.substr(0, 14)) + Chunk("data", "1234")),
                  false},
        ParseCase{"not_riff", "RIFX" + Riff("").substr(4), false},
        ParseCase{"cut_header", std::string("RIFF\x10\0\0\0WA", 10), false}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(ParseWaveTest, NeverReadsPastTheGivenSize) {
  // The same valid image, cut at every length: each cut either parses inside its bytes or fails.
  std::string image =
      Riff(Chunk("fmt ", kStereo16) + Chunk("LIST", "abc") + Chunk("data", std::string(16, 'x')));
  // Every prefix from empty up to one byte short of the full image is tried. frameCount * 4 is the
  // byte length of the 4-byte stereo 16-bit frames.
  for (size_t cut = 0; cut < image.size(); ++cut) {
    std::string piece = image.substr(0, cut);
    WaveInfo info;
    auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    if (ParseWave(bytes, piece.size(), &info)) {
      EXPECT_LE(info.samples + info.frameCount * 4, bytes + piece.size()) << cut;
    }
  }
}

TEST(WaveHeaderTest, WritesTheCanonicalHeader) {
  uint8_t header[kWaveHeaderSize];
  WriteWaveHeader(header, 2, 22050, 1000);
  const uint8_t expected[kWaveHeaderSize] = {
      'R', 'I', 'F', 'F', 0x0C, 0x04, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
      ' ', 16,  0,   0,   0,    1,    0,   2,   0,   0x22, 0x56, 0,    0,   0x88, 0x58,
      1,   0,   4,   0,   16,   0,    'd', 'a', 't', 'a',  0xE8, 0x03, 0,   0};
  EXPECT_EQ(std::memcmp(header, expected, kWaveHeaderSize), 0);
}

// For both bit depths, the encoded file must parse back with the clip's frame count. RiffImageSize
// read from its header must also equal the file's real length.
TEST(WaveHeaderTest, WriterOutputParsesBack) {
  tools::PcmClip clip = tools::SineTone(440, 0.01, 0.5, 1, 11025);
  for (int bits : {8, 16}) {
    std::string file = tools::EncodeWave(clip, bits);
    WaveInfo info;
    ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &info));
    EXPECT_EQ(info.bitsPerSample, bits);
    EXPECT_EQ(info.frameCount, clip.frames());
    EXPECT_EQ(RiffImageSize(reinterpret_cast<const uint8_t*>(file.data())), file.size());
  }
}

}  // namespace
}  // namespace nivar::soundlib
