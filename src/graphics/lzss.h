// The LZSS stream of ".gr" pictures and save blocks: a 4096-byte ring that starts zeroed up to
// position 4078, flag bytes read from the low bit up, literals and (position, length) references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nivar::graphics {

inline constexpr size_t kLzssRingSize = 4096;
inline constexpr size_t kLzssRingStart = 4078;
inline constexpr size_t kLzssMinMatch = 3;
inline constexpr size_t kLzssMaxMatch = 18;

// Decodes all of `in` into `out`. Returns the bytes written, or -1 when the output would pass
// `capacity`. A reference cut off by the end of the input ends the stream.
int64_t LzssDecode(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);

// Encodes `in` so that LzssDecode gives it back exactly. Matches are found through hash chains.
std::vector<uint8_t> LzssEncode(const uint8_t* in, size_t size);

}  // namespace nivar::graphics
