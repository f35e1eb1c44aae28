// Ogg Vorbis to RIFF WAVE: the first logical stream decoded to 16-bit PCM behind the canonical
// 44-byte header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nivar::sound {

// Replaces *destination with the WAVE image of source[0..sourceLength). False, with
// *destination emptied, when the source does not begin with a readable Vorbis stream or the
// result would not fit a RIFF file. A stream cut short decodes up to where it ends.
bool DecodeOggToWave(std::vector<uint8_t>* destination, const uint8_t* source, size_t sourceLength);

// One decoded sample: scaled by 32767, truncated toward zero, clamped to 16 bits.
int16_t FloatToPcm16(float sample);

}  // namespace nivar::sound
