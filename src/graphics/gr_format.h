// ".gr" pictures: a bitmap file packed with LZSS, its first bytes scrambled with a key stream,
// and one seed byte appended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nivar::graphics {

inline constexpr size_t kGrKeyLength = 12;

// The scramble's key string, generator constant and scrambled length. Ours are the defaults; a
// real game's files use other values (settings "GrKey", "GrConstant", "GrScrambleLength").
struct GrKeys {
  std::array<char, kGrKeyLength> key;
  uint32_t constant;
  uint32_t scrambleLength;
};

inline constexpr std::string_view kDefaultGrKey = "gR7#kQ2!vX9m";
// Bit 31 clear and bits 8..30 mixed, so (seed XOR constant) is a valid generator state for
// every seed byte.
inline constexpr uint32_t kDefaultGrConstant = 0x2A6D3B95u;
inline constexpr uint32_t kDefaultGrScrambleLength = 3072;
static_assert(kDefaultGrKey.size() == kGrKeyLength);

GrKeys DefaultGrKeys();
// False when the key is not 12 printable ASCII characters.
bool ParseGrKey(std::string_view text, std::array<char, kGrKeyLength>* key);
// False when some seed byte would give a generator state outside 1 .. 2^31-2.
bool GrConstantUsable(uint32_t constant);

// The minimal standard generator (multiplier 48271), by Schrage's method.
inline int32_t ParkMillerNext(int32_t state) {
  constexpr int32_t kModulus = 2147483647;
  constexpr int32_t kQuotient = 44488;
  constexpr int32_t kRemainder = 3399;
  const int32_t hi = state / kQuotient;
  const int32_t lo = state % kQuotient;
  int32_t next = 48271 * lo - kRemainder * hi;
  if (next <= 0) next += kModulus;
  return next;
}

// XORs the first min(size, scrambleLength) bytes with the key stream of `seed`; the same call
// scrambles and unscrambles.
void ApplyGrScramble(uint8_t* data, size_t size, uint8_t seed, const GrKeys& keys);

// Unscrambles `in` in place (its last byte is the seed) and decodes it into `out`. Returns the
// bytes written, or -1 for an empty input or an output past `capacity`.
int64_t DecodeGrBytes(uint8_t* in, size_t size, uint8_t* out, size_t capacity, const GrKeys& keys);

// A ".gr" file holding `bitmapFile`.
std::vector<uint8_t> EncodeGrBytes(const uint8_t* bitmapFile, size_t size, uint8_t seed,
                                   const GrKeys& keys);

}  // namespace nivar::graphics
