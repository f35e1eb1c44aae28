/*
 * Checks that Ogg Vorbis bytes decode to a canonical 16-bit WAVE image, and that the float-to-PCM
 * step maps samples as expected. Each case encodes a sine clip with the tool encoder, decodes it
 * with DecodeOggToWave, and reads the result back through ParseWave. The checks cover the header,
 * format, length and loudness, plus chained, cut, long and damaged input. Failure cases also
 * require that the output vector ends up empty.
 */
#include "sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "soundlib/wave_format.h"
#include "tools/sound/sound_writer.h"

namespace nivar::sound {
namespace {

// Encodes at quality 0.4 and records an encoder failure against the running test. The serial
// number lets two streams be told apart when they are chained.
std::string Vorbis(const tools::PcmClip& clip, int serial = 1) {
  std::string out;
  EXPECT_TRUE(tools::EncodeVorbis(clip, 0.4f, &out, serial));
  return out;
}

bool Decode(const std::string& ogg, std::vector<uint8_t>* wave) {
  return DecodeOggToWave(wave, reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size());
}

soundlib::WaveInfo Parsed(const std::vector<uint8_t>& wave) {
  soundlib::WaveInfo info;
  EXPECT_TRUE(soundlib::ParseWave(wave.data(), wave.size(), &info));
  return info;
}

// Samples are interleaved little-endian 16-bit values. In stereo, frame 3 of channel 1 starts at
// byte (3*2+1)*2 = 14.
int PeakOf(const soundlib::WaveInfo& info, int channel) {
  int peak = 0;
  for (size_t f = 0; f < info.frameCount; ++f) {
    const uint8_t* p =
        info.samples + (f * static_cast<size_t>(info.channels) + static_cast<size_t>(channel)) * 2;
    peak = std::max(peak, std::abs(static_cast<int16_t>(p[0] | p[1] << 8)));
  }
  return peak;
}

// The label names the instantiated test; the other fields drive SineTone.
struct StreamCase {
  const char* label;
  int channels;
  uint32_t rate;
  double seconds;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.label;
}

class OggDecodeTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(OggDecodeTest, DecodesToAWaveOfTheStreamsFormat) {
  const StreamCase& c = GetParam();
  tools::PcmClip clip = tools::SineTone(500, c.seconds, 0.5, c.channels, c.rate);
  std::vector<uint8_t> wave;
  ASSERT_TRUE(Decode(Vorbis(clip), &wave));
  ASSERT_GE(wave.size(), soundlib::kWaveHeaderSize);
  // The canonical header, byte for byte.
  uint8_t header[soundlib::kWaveHeaderSize];
  // The expected header is built from the decoded data size, so only the header bytes themselves
  // are compared, not the length.
  auto dataBytes = static_cast<uint32_t>(wave.size() - soundlib::kWaveHeaderSize);
  soundlib::WriteWaveHeader(header, c.channels, c.rate, dataBytes);
  EXPECT_EQ(std::memcmp(wave.data(), header, sizeof header), 0);
  soundlib::WaveInfo info = Parsed(wave);
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(info.bitsPerSample, 16);
  // Lossy coding may pad or trim the ends, so the frame count only has to land within 2048 frames
  // of the clip.
  EXPECT_NEAR(static_cast<double>(info.frameCount), static_cast<double>(clip.frames()), 2048);
  // An amplitude of 0.5 maps to 16383 (see the half case below). The 1200 margin allows for coding
  // error.
  for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(PeakOf(info, ch), 16383, 1200);
}

INSTANTIATE_TEST_SUITE_P(Streams, OggDecodeTest,
                         ::testing::Values(StreamCase{"mono_22050", 1, 22050, 0.5},
                                           StreamCase{"stereo_44100", 2, 44100, 2.0},
                                           StreamCase{"mono_48000", 1, 48000, 1.0}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(OggDecodeTest, LongMusicIsDecodedWhole) {
  // 20 s of stereo at 44.1 kHz is 3,528,000 bytes of samples: more than a fixed 3,000,000.
  tools::PcmClip clip = tools::SineTone(220, 20.0, 0.3, 2, 44100);
  std::vector<uint8_t> wave;
  ASSERT_TRUE(Decode(Vorbis(clip), &wave));
  // 20 s at 44100 Hz is 882000 frames per channel.
  EXPECT_NEAR(static_cast<double>(Parsed(wave).frameCount), 882000.0, 2048);
}

TEST(OggDecodeTest, OnlyTheFirstChainedStreamIsDecoded) {
  std::string first = Vorbis(tools::SineTone(500, 0.5, 0.5, 1, 22050), 7);
  std::string second = Vorbis(tools::SineTone(500, 3.0, 0.5, 2, 44100), 8);
  std::vector<uint8_t> wave;
  ASSERT_TRUE(Decode(first + second, &wave));
  soundlib::WaveInfo info = Parsed(wave);
  EXPECT_EQ(info.channels, 1);
  // Only the first stream counts: it is mono, and 0.5 s at 22050 Hz gives 11025 frames. The second
  // stream's 3 s of stereo must not appear.
  EXPECT_NEAR(static_cast<double>(info.frameCount), 11025.0, 2048);
}

TEST(OggDecodeTest, CutAudioDecodesWhatIsThere) {
  std::string whole = Vorbis(tools::SineTone(500, 6.0, 0.5, 2, 44100));
  // Cut inside the last page: every page before it decodes.
  size_t lastPage = whole.rfind("OggS");
  // Requires the last page to come after the second page, so the cut cannot fall among the header
  // pages.
  ASSERT_GT(lastPage, whole.find("OggS", 4));
  std::vector<uint8_t> full;
  std::vector<uint8_t> cut;
  ASSERT_TRUE(Decode(whole, &full));
  // Keeping 100 bytes past the last page's capture pattern leaves that page incomplete.
  ASSERT_TRUE(Decode(whole.substr(0, lastPage + 100), &cut));
  EXPECT_GT(Parsed(cut).frameCount, 0u);
  EXPECT_LT(Parsed(cut).frameCount, Parsed(full).frameCount);
}

struct BadCase {
  const char* label;
  std::string bytes;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.label << " (" << c.bytes.size() << " bytes)";
}

// The fixed seed makes the same 4096 bytes on every run.
std::string RandomBytes(size_t n) {
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::string HeadersCutShort() {
  std::string ogg = Vorbis(tools::SineTone(500, 0.5, 0.5, 1, 22050));
  // The setup header ends the second page; cut inside it.
  size_t secondPage = ogg.find("OggS", 4);
  // Sixty bytes into the second page leaves the header packets unfinished.
  return ogg.substr(0, secondPage + 60);
}

std::string CorruptIdentification() {
  std::string ogg = Vorbis(tools::SineTone(500, 0.5, 0.5, 1, 22050));
  // The first page has a 27-byte header plus one lacing byte. Byte 28 is the packet type, so byte
  // 29 is the first letter of "vorbis".
  ogg[28 + 1] = 'X';  // "vorbis" of the identification packet
  return ogg;
}

class OggDecodeFailureTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(OggDecodeFailureTest, FailsAndLeavesNoOutput) {
  // Prefilled with 100 bytes so the test can see that a failed decode clears the output rather
  // than leaving it alone.
  std::vector<uint8_t> wave(100, 0xAB);
  EXPECT_FALSE(Decode(GetParam().bytes, &wave));
  EXPECT_TRUE(wave.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, OggDecodeFailureTest,
    ::testing::Values(BadCase{"empty", ""}, BadCase{"random_4k", RandomBytes(4096)},
                      BadCase{"wave_file",
                              tools::EncodeWave(tools::SineTone(500, 0.1, 0.5, 1, 22050))},
                      BadCase{"headers_cut_short", HeadersCutShort()},
                      BadCase{"corrupt_identification", CorruptIdentification()}),
    [](const auto& p) { return std::string(p.param.label); });

struct SampleCase {
  const char* label;
  float in;
  int16_t out;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << c.in << " -> " << c.out;
}

class FloatToPcmTest : public ::testing::TestWithParam<SampleCase> {};

// The cases show scaling by 32767 with truncation toward zero: 0.99999 * 32767 = 32766.67 gives
// 32766. The clamp is asymmetric: -1 gives -32767, while anything below -1 gives -32768.
TEST_P(FloatToPcmTest, ScalesTruncatesAndClamps) {
  EXPECT_EQ(FloatToPcm16(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FloatToPcmTest,
    ::testing::Values(SampleCase{"zero", 0.f, 0}, SampleCase{"one", 1.f, 32767},
                      SampleCase{"minus_one", -1.f, -32767}, SampleCase{"half", 0.5f, 16383},
                      SampleCase{"minus_half", -0.5f, -16383},
                      SampleCase{"just_below_one", 0.99999f, 32766},
                      SampleCase{"just_above_minus_one", -0.99999f, -32766},
                      SampleCase{"over_one", 1.2f, 32767},
                      SampleCase{"under_minus_one", -1.2f, -32768},
                      SampleCase{"huge", 1e30f, 32767}, SampleCase{"minus_huge", -1e30f, -32768}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace nivar::sound
