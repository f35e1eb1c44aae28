/*
 * Reads RIFF WAVE images byte by byte as little-endian and writes the fixed 44-byte PCM header.
 * ParseWave skips the 12-byte RIFF/WAVE preamble and walks the chunks in order. It hands the first
 * "fmt " chunk to ReadFormat for checking and records the first "data" chunk, stopping once both
 * are seen. The samples it returns point into the caller's image.
 */
#include "soundlib/wave_format.h"

#include <cstring>

namespace nivar::soundlib {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint16_t kFormatPcm = 1;

// Accepts only format tag 1 with 1 or 2 channels, 8 or 16 bits, a rate in range, and a block size
// that matches: 16-bit stereo needs blockAlign 4. The byte rate and any extension bytes are not
// read.
bool ReadFormat(const uint8_t* chunk, size_t length, WaveInfo* info) {
  if (length < 16 || Le16(chunk) != kFormatPcm) return false;
  int channels = Le16(chunk + 2);
  uint32_t rate = Le32(chunk + 4);
  int blockAlign = Le16(chunk + 12);
  int bits = Le16(chunk + 14);
  if (channels < 1 || channels > 2) return false;
  if (bits != 8 && bits != 16) return false;
  if (rate < kMinSampleRate || rate > kMaxSampleRate) return false;
  if (blockAlign != channels * bits / 8) return false;
  info->channels = channels;
  info->bitsPerSample = bits;
  info->sampleRate = rate;
  return true;
}

}  // namespace

size_t RiffImageSize(const uint8_t* image) {
  // The size field counts the bytes after the tag and itself, hence the 8 added back.
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
  return size_t{Le32(image + 4)} + 8;
}

bool ParseWave(const uint8_t* image, size_t size, WaveInfo* info) {
  if (size < 12 || RiffImageSize(image) == 0) return false;
  WaveInfo found;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataLength = 0;
  size_t pos = 12;
  // Requiring 8 bytes left keeps each chunk header readable; pos never passes size because every
  // advance is checked against size - pos.
  while (!(haveFormat && data) && size - pos >= 8) {
    const uint8_t* chunk = image + pos;
    size_t length = Le32(chunk + 4);
    size_t room = size - pos - 8;
    bool isFormat = std::memcmp(chunk, "fmt ", 4) == 0;
    bool isData = std::memcmp(chunk, "data", 4) == 0;
    // Only format and data chunks must fit; any other chunk that overruns ends the walk without
    // failing it.
    if ((isFormat || isData) && length > room) return false;
    if (isFormat) {
      // A second format chunk, which can only be met before any data chunk, fails the image.
      if (haveFormat || !ReadFormat(chunk + 8, length, &found)) return false;
      haveFormat = true;
    } else if (isData && !data) {
      data = chunk + 8;
      dataLength = length;
    }
    if (length > room) break;
    // Chunks are padded to even lengths.
    size_t advance = 8 + length + (length & 1);
    // A final odd-length chunk without its pad byte ends the walk instead of moving pos past size.
    if (advance > size - pos) break;
    pos += advance;
  }
  if (!haveFormat || !data) return false;
  size_t frameBytes = static_cast<size_t>(found.channels * found.bitsPerSample / 8);
  found.samples = data;
  // Bytes that do not make a whole frame are dropped: 1001 data bytes of 16-bit stereo give 250
  // frames.
  found.frameCount = dataLength / frameBytes;
  *info = found;
  return true;
}

void WriteWaveHeader(uint8_t* out, int channels, uint32_t sampleRate, uint32_t dataBytes) {
  auto ch = static_cast<uint16_t>(channels);
  std::memcpy(out, "RIFF", 4);
  // The RIFF size covers everything after the first 8 bytes, 36 header bytes plus the data, so
  // 1000 data bytes give 1036.
  PutLe32(out + 4, dataBytes + 36);
  std::memcpy(out + 8, "WAVE", 4);
  std::memcpy(out + 12, "fmt ", 4);
  PutLe32(out + 16, 16);
  PutLe16(out + 20, kFormatPcm);
  PutLe16(out + 22, ch);
  PutLe32(out + 24, sampleRate);
  // Byte rate for 16-bit samples: 22050 Hz stereo gives 88200.
  PutLe32(out + 28, sampleRate * ch * 2);
  PutLe16(out + 32, static_cast<uint16_t>(ch * 2));
  PutLe16(out + 34, 16);
  std::memcpy(out + 36, "data", 4);
  PutLe32(out + 40, dataBytes);
}

}  // namespace nivar::soundlib
