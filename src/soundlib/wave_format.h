// RIFF WAVE (PCM) images: reading the format and sample data out of untrusted bytes, and the
// canonical 44-byte header the engine writes in front of decoded samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nivar::soundlib {

inline constexpr size_t kWaveHeaderSize = 44;

struct WaveInfo {
  int channels = 0;       // 1 or 2
  int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed)
  uint32_t sampleRate = 0;
  const uint8_t* samples = nullptr;  // inside the parsed image
  size_t frameCount = 0;             // whole frames only
};

// The sample rates the library accepts; outside them a file is taken as damaged.
inline constexpr uint32_t kMinSampleRate = 1000;
inline constexpr uint32_t kMaxSampleRate = 384000;

// Walks the chunks of image[0..size) until both "fmt " and "data" are found. False for anything
// that is not plain 8- or 16-bit PCM with one or two channels, or whose format or data chunk
// does not lie wholly inside the bytes.
bool ParseWave(const uint8_t* image, size_t size, WaveInfo* info);

// The bytes a RIFF header says the image has (its size field + 8); 0 when `image` does not start
// with "RIFF" ... "WAVE". Reads 12 bytes.
size_t RiffImageSize(const uint8_t* image);

// Writes the canonical header for `dataBytes` of 16-bit PCM into out[0..44).
void WriteWaveHeader(uint8_t* out, int channels, uint32_t sampleRate, uint32_t dataBytes);

}  // namespace nivar::soundlib
