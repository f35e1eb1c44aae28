#include "graphics/lzss.h"

#include <algorithm>
#include <cstring>

namespace nivar::graphics {
namespace {

// Copies 3 .. 18 bytes from a source that ends before `to`, as two fixed-size copies that
// overlap each other rather than a byte loop; nothing past `length` is written.
void CopyApart(uint8_t* to, const uint8_t* from, size_t length) {
  if (length >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + length - 16, from + length - 16, 16);
  } else if (length >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + length - 8, from + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + length - 4, from + length - 4, 4);
  } else {
    for (size_t j = 0; j < length; ++j) to[j] = from[j];
  }
}

}  // namespace

// The output is its own window: ring position p holds output byte o where (kLzssRingStart + o)
// and p agree modulo the ring size, and ring bytes not yet written are the zeroed start, which
// lies before the output. So references copy from earlier output, with no ring kept at all.
int64_t LzssDecode(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  constexpr size_t kMask = kLzssRingSize - 1;
  size_t produced = 0;
  size_t pos = 0;
  unsigned flags = 0;
  while (pos < size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = 0xFF00u | in[pos++];
      if (pos >= size) break;
      if (flags == 0xFFFFu && size - pos >= 8 && capacity - produced >= 8) {
        std::memcpy(out + produced, in + pos, 8);
        pos += 8;
        produced += 8;
        flags = 0;
        continue;
      }
    }
    if (flags & 1) {
      if (produced >= capacity) return -1;
      out[produced++] = in[pos++];
      continue;
    }
    if (size - pos < 2) break;
    const unsigned low = in[pos];
    const unsigned high = in[pos + 1];
    pos += 2;
    const size_t from = low | (high & 0xF0u) << 4;
    const size_t length = (high & 0x0Fu) + kLzssMinMatch;
    if (capacity - produced < length) return -1;
    // 1 .. 4096 bytes back; a reference to the slot about to be written reaches a whole ring back.
    const size_t distance = ((kLzssRingStart + produced - from - 1) & kMask) + 1;
    uint8_t* to = out + produced;
    if (distance >= length && distance <= produced) {
      CopyApart(to, to - distance, length);
    } else if (distance <= produced) {
      // Byte by byte: a short distance repeats the bytes this reference writes.
      const uint8_t* back = to - distance;
      for (size_t j = 0; j < length; ++j) to[j] = back[j];
    } else {
      // Indexed from the start: `to - distance` would point before the buffer.
      for (size_t j = 0; j < length; ++j)
        to[j] = produced + j >= distance ? out[produced + j - distance] : 0;
    }
    produced += length;
  }
  return static_cast<int64_t>(produced);
}

namespace {

constexpr size_t kHashBits = 14;
constexpr size_t kHashSize = size_t{1} << kHashBits;
// Farther than this a reference could name ring bytes already overwritten.
constexpr size_t kMaxDistance = kLzssRingSize - kLzssMaxMatch;
constexpr int kMaxChain = 96;
constexpr uint32_t kNone = 0xFFFFFFFFu;

uint32_t Hash3(const uint8_t* p) {
  return ((uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* in, size_t size) {
  // The encoder sees the ring's zeroed start as bytes before the input, so references into it work.
  std::vector<uint8_t> text(kLzssRingStart + size);
  std::copy(in, in + size, text.begin() + kLzssRingStart);
  const size_t end = text.size();

  std::vector<uint32_t> head(kHashSize, kNone);
  std::vector<uint32_t> prev(end, kNone);
  auto insert = [&](size_t p) {
    if (p + kLzssMinMatch > end) return;
    const uint32_t h = Hash3(&text[p]);
    prev[p] = head[h];
    head[h] = static_cast<uint32_t>(p);
  };
  for (size_t p = kLzssRingStart - std::min(kLzssRingStart, kMaxDistance); p < kLzssRingStart; ++p)
    insert(p);

  std::vector<uint8_t> out;
  out.reserve(size + size / 8 + 16);
  size_t flagAt = 0;
  int itemCount = 8;
  auto beginItem = [&](bool literal) {
    if (itemCount == 8) {
      flagAt = out.size();
      out.push_back(0);
      itemCount = 0;
    }
    if (literal) out[flagAt] = static_cast<uint8_t>(out[flagAt] | (1u << itemCount));
    ++itemCount;
  };

  size_t cur = kLzssRingStart;
  while (cur < end) {
    size_t bestLength = 0;
    size_t bestFrom = 0;
    const size_t limit = std::min(kLzssMaxMatch, end - cur);
    if (limit >= kLzssMinMatch) {
      uint32_t cand = head[Hash3(&text[cur])];
      for (int chain = 0; cand != kNone && chain < kMaxChain; ++chain, cand = prev[cand]) {
        if (cur - cand > kMaxDistance) break;
        size_t n = 0;
        while (n < limit && text[cand + n] == text[cur + n]) ++n;
        if (n > bestLength) {
          bestLength = n;
          bestFrom = cand;
          if (n == limit) break;
        }
      }
    }
    if (bestLength >= kLzssMinMatch) {
      beginItem(false);
      const size_t ringPos = bestFrom & (kLzssRingSize - 1);
      out.push_back(static_cast<uint8_t>(ringPos & 0xFF));
      out.push_back(static_cast<uint8_t>((ringPos >> 4 & 0xF0) | (bestLength - kLzssMinMatch)));
      for (size_t k = 0; k < bestLength; ++k) insert(cur + k);
      cur += bestLength;
    } else {
      beginItem(true);
      out.push_back(text[cur]);
      insert(cur);
      ++cur;
    }
  }
  return out;
}

}  // namespace nivar::graphics
