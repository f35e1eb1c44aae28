/*
 * Packs and unpacks .gr data. Encoding LZSS-compresses a bitmap file, XORs its first bytes with a
 * key stream from the Park-Miller generator seeded by seed XOR constant, and appends the seed.
 * Decoding reads the last byte as the seed, unscrambles in place and decompresses.
 */
#include "graphics/gr_format.h"

#include <algorithm>

#include "graphics/lzss.h"

namespace nivar::graphics {

GrKeys DefaultGrKeys() {
  GrKeys keys{};
  std::copy(kDefaultGrKey.begin(), kDefaultGrKey.end(), keys.key.begin());
  keys.constant = kDefaultGrConstant;
  keys.scrambleLength = kDefaultGrScrambleLength;
  return keys;
}

bool ParseGrKey(std::string_view text, std::array<char, kGrKeyLength>* key) {
  if (text.size() != kGrKeyLength) return false;
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  std::copy(text.begin(), text.end(), key->begin());
  return true;
}

bool GrConstantUsable(uint32_t constant) {
  // Each of the 256 seeds is tried, since any byte may end up as the seed.
  for (uint32_t seed = 0; seed < 256; ++seed) {
    const uint32_t state = seed ^ constant;
    if (state < 1 || state > 2147483646u) return false;
  }
  return true;
}

void ApplyGrScramble(uint8_t* data, size_t size, uint8_t seed, const GrKeys& keys) {
  const size_t n = std::min<size_t>(size, keys.scrambleLength);
  // Clearing bit 31 keeps the state non-negative for the generator.
  int32_t state = static_cast<int32_t>((seed ^ keys.constant) & 0x7FFFFFFFu);
  for (size_t i = 0; i < n; ++i) {
    state = ParkMillerNext(state);
    // The state is at most 2^31 - 2, so k lies in 0 .. 255 before a key character is picked; e.g.
    // state 2^30 gives k 128 and key index 8.
    const uint64_t k = (uint64_t{256} * static_cast<uint64_t>(state)) / 2147483647u;
    data[i] = static_cast<uint8_t>(data[i] ^ static_cast<uint8_t>(keys.key[k % kGrKeyLength]));
  }
}

int64_t DecodeGrBytes(uint8_t* in, size_t size, uint8_t* out, size_t capacity, const GrKeys& keys) {
  if (size == 0) return -1;
  const uint8_t seed = in[size - 1];
  ApplyGrScramble(in, size, seed, keys);
  return LzssDecode(in, size, out, capacity);
}

std::vector<uint8_t> EncodeGrBytes(const uint8_t* bitmapFile, size_t size, uint8_t seed,
                                   const GrKeys& keys) {
  std::vector<uint8_t> out = LzssEncode(bitmapFile, size);
  // The decoder reads the seed before unscrambling, so it is stored as it is.
  ApplyGrScramble(out.data(), out.size(), seed, keys);
  out.push_back(seed);
  return out;
}

}  // namespace nivar::graphics
