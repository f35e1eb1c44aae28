// The LZSS stream of save blocks: a 4096-byte ring whose first 4078 bytes start as zero, writing
// from position 4078; groups of a flag byte (lowest bit first, 1 a literal) and up to eight
// items; a match is two bytes, ring position lo | (hi & 0xF0) << 4 and length (hi & 0x0F) + 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nivar::save {

inline constexpr size_t kRingSize = 4096;
inline constexpr size_t kMaxMatch = 18;
inline constexpr size_t kMinMatch = 3;
inline constexpr size_t kRingStart = kRingSize - kMaxMatch;  // 4078

// The largest stream the encoder makes for `length` bytes: every byte a literal.
constexpr size_t LzssBound(size_t length) {
  return length + (length + 7) / 8;
}

// Appends the compressed form of `input` to `out`. Finds the longest match (up to 18 bytes,
// within the last 4078 bytes and the zeroed ring) through hash chains.
void LzssCompress(std::span<const uint8_t> input, std::vector<uint8_t>* out);

enum class LzssStatus {
  kOk,         // the stream filled `out` exactly
  kTruncated,  // the stream ended inside a match item
  kOverflow,   // the stream holds more than `out` takes
  kShort,      // the stream ended before `out` was full
};

// Decodes the whole of `input` into `out`, which it must fill exactly.
LzssStatus LzssDecompress(std::span<const uint8_t> input, std::span<uint8_t> out);

}  // namespace nivar::save
