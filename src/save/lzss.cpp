/*
 * Compresses and decompresses the LZSS stream laid out in lzss.h. The compressor places the input
 * after a zero prefix of kRingStart bytes, so each stream position maps to a ring position modulo
 * 4096. It keeps hash chains of three-byte prefixes (a head per hash, a back link per ring slot)
 * and greedily emits the longest match among a bounded number of candidates, or else a literal.
 * The decoder replays the same ring writes and reports through LzssStatus whether the stream
 * filled the output exactly.
 */
#include "save/lzss.h"

#include <algorithm>
#include <array>

namespace nivar::save {
namespace {

// Matches reach back at most this far, so a match never reads ring bytes the decoder has
// already overwritten.
constexpr size_t kWindow = kRingStart;
// 15 bits give 32768 chain heads.
constexpr int kHashBits = 15;
// Caps the candidates tried per position; a longer match may be missed, but the stream stays
// valid.
constexpr size_t kMaxChain = 128;

// Reads three bytes, so callers must leave at least kMinMatch bytes after p.
uint32_t Hash(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  // Keeps the top kHashBits bits of the product as the bucket index.
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

void LzssCompress(std::span<const uint8_t> input, std::vector<uint8_t>* out) {
  // Positions count in a stream that starts with the ring's 4078 zero bytes, so position p lies
  // at ring position p mod 4096 and matches may reach into the zeros.
  std::vector<uint8_t> text(kRingStart + input.size(), 0);
  std::copy(input.begin(), input.end(), text.begin() + kRingStart);
  const size_t end = text.size();
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::array<int32_t, kRingSize> previous{};
  auto insert = [&](size_t p) {
    // The last one or two positions get no chain entry, since Hash would read past the text.
    if (p + kMinMatch > end) return;
    const uint32_t h = Hash(&text[p]);
    // previous is indexed by ring slot, so a position overwrites the link of the position 4096
    // earlier.
    previous[p % kRingSize] = head[h];
    head[h] = static_cast<int32_t>(p);
  };
  // Chains the zero prefix too, so input that starts with zeros can match the ring's initial
  // zeros; these all share one bucket, which kMaxChain bounds.
  for (size_t p = 0; p < kRingStart; ++p) insert(p);

  out->reserve(out->size() + LzssBound(input.size()));
  size_t flagAt = 0;
  // Starting at 8 forces a flag byte before the first item.
  int items = 8;
  for (size_t pos = kRingStart; pos < end;) {
    if (items == 8) {
      flagAt = out->size();
      out->push_back(0);
      items = 0;
    }
    const size_t limit = std::min(kMaxMatch, end - pos);
    size_t bestLength = 0;
    size_t bestAt = 0;
    if (limit >= kMinMatch) {
      int32_t candidate = head[Hash(&text[pos])];
      for (size_t chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const auto at = static_cast<size_t>(candidate);
        // Chains run newest first, so once a candidate is too far back every later one is too.
        if (pos - at > kWindow) break;
        // Checking the byte at bestLength first skips candidates that cannot beat the current
        // best; bestLength < limit here, so the read stays inside text.
        if (text[at + bestLength] == text[pos + bestLength]) {
          size_t length = 0;
          while (length < limit && text[at + length] == text[pos + length]) ++length;
          if (length > bestLength) {
            bestLength = length;
            bestAt = at;
            if (length == limit) break;
          }
        }
        const int32_t next = previous[at % kRingSize];
        if (next >= candidate) break;  // the slot was reused by a newer position
        candidate = next;
      }
    }
    if (bestLength >= kMinMatch) {
      const size_t ring = bestAt % kRingSize;
      out->push_back(static_cast<uint8_t>(ring & 0xFF));
      // Example: ring 0x9AB, length 5 gives lo 0xAB and hi 0x90 | 2 = 0x92; length - 3 fits four
      // bits because kMaxMatch is 18.
      out->push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (bestLength - kMinMatch)));
      // Every covered position is chained so later matches can start inside this one.
      for (size_t k = 0; k < bestLength; ++k) insert(pos + k);
      pos += bestLength;
    } else {
      (*out)[flagAt] |= static_cast<uint8_t>(1u << items);
      out->push_back(text[pos]);
      insert(pos);
      ++pos;
    }
    ++items;
  }
}

LzssStatus LzssDecompress(std::span<const uint8_t> input, std::span<uint8_t> out) {
  std::array<uint8_t, kRingSize> ring{};
  // Must equal the encoder's start, or every match position would be off.
  size_t r = kRingStart;
  size_t in = 0;
  size_t produced = 0;
  const size_t inputSize = input.size();
  const size_t outSize = out.size();
  while (in < inputSize) {
    unsigned flags = input[in++];
    // Stops when input runs out, so a last group may hold fewer than eight items.
    for (int bit = 0; bit < 8 && in < inputSize; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (produced == outSize) return LzssStatus::kOverflow;
        const uint8_t c = input[in++];
        out[produced++] = c;
        ring[r] = c;
        r = (r + 1) % kRingSize;
        continue;
      }
      // A match needs two bytes; a lone trailing byte means the stream was cut.
      if (in + 1 >= inputSize) return LzssStatus::kTruncated;
      const unsigned lo = input[in];
      const unsigned hi = input[in + 1];
      in += 2;
      const size_t at = lo | ((hi & 0xF0u) << 4);
      const size_t length = (hi & 0x0Fu) + kMinMatch;
      // Checked before copying, so out is never written past its end.
      if (length > outSize - produced) return LzssStatus::kOverflow;
      for (size_t k = 0; k < length; ++k) {
        // Reads the ring as it is being updated, so a match overlapping the write position repeats
        // bytes just written.
        const uint8_t c = ring[(at + k) % kRingSize];
        out[produced++] = c;
        ring[r] = c;
        r = (r + 1) % kRingSize;
      }
    }
  }
  // Input used up with room left in out gives kShort.
  return produced == outSize ? LzssStatus::kOk : LzssStatus::kShort;
}

}  // namespace nivar::save
