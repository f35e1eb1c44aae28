// Turning a sound's name into a complete WAVE image: loose "Wave\<name>.wav", the pack entry
// "<name>.wav", loose "Wave\<name>.ogg", the pack entry "<name>.ogg", the first that exists.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "archive/pack_archive.h"

namespace nivar::sound {

enum class SoundImage {
  kLoaded,     // *wave holds a WAVE image the library can read
  kMissing,    // in none of the four places
  kDamaged,    // the first found is not a readable WAVE or Ogg Vorbis sound
  kReadError,  // the first found could not be read; already reported
};

// `ogg` holds the raw Ogg bytes on the way. Both buffers are resized to fit the sound.
SoundImage FindSoundImage(std::string_view name, const archive::PackArchive& pack,
                          std::vector<uint8_t>* wave, std::vector<uint8_t>* ogg);

// True when image[0..size) is a WAVE image the library reads without passing `size`: its format
// and data chunks lie inside both the bytes and the size its RIFF header gives.
bool IsPlayableWave(const uint8_t* image, size_t size);

}  // namespace nivar::sound
