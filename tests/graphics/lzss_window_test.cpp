// The decoder copies references out of its own output; a ring kept beside it, as the format
// defines the stream, must give the same bytes and the same failures for any input.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "graphics/lzss.h"

namespace nivar::graphics {
namespace {

int64_t RingDecode(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  std::array<uint8_t, kLzssRingSize> ring{};
  size_t write = kLzssRingStart;
  size_t produced = 0;
  size_t pos = 0;
  unsigned flags = 0;
  while (pos < size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = 0xFF00u | in[pos++];
      if (pos >= size) break;
    }
    if (flags & 1) {
      if (produced >= capacity) return -1;
      out[produced++] = ring[write] = in[pos++];
      write = (write + 1) & (kLzssRingSize - 1);
      continue;
    }
    if (size - pos < 2) break;
    const size_t from = in[pos] | (in[pos + 1] & 0xF0u) << 4;
    const size_t length = (in[pos + 1] & 0x0Fu) + kLzssMinMatch;
    pos += 2;
    if (capacity - produced < length) return -1;
    for (size_t j = 0; j < length; ++j) {
      out[produced++] = ring[write] = ring[(from + j) & (kLzssRingSize - 1)];
      write = (write + 1) & (kLzssRingSize - 1);
    }
  }
  return static_cast<int64_t>(produced);
}

// Streams with every kind of item: runs of literals (whole flag bytes of them), references at
// every distance from 1 to a whole ring, into the zeroed start and across its end.
std::vector<uint8_t> RandomStream(std::mt19937& random, size_t items, int literalPercent) {
  std::vector<uint8_t> stream;
  size_t flagAt = 0;
  for (size_t i = 0; i < items; ++i) {
    if (i % 8 == 0) {
      flagAt = stream.size();
      stream.push_back(random() % 4 == 0 ? 0xFF : 0);
    }
    const bool literal = (stream[flagAt] == 0xFF) || int(random() % 100) < literalPercent;
    if (literal) {
      stream[flagAt] = static_cast<uint8_t>(stream[flagAt] | 1u << (i % 8));
      stream.push_back(static_cast<uint8_t>(random() % 7));
    } else {
      stream.push_back(static_cast<uint8_t>(random()));
      stream.push_back(static_cast<uint8_t>(random()));
    }
  }
  return stream;
}

// A reference shorter than its length repeats the bytes it writes; one reaching before the
// first byte reads the zeroed start, then its own output. Either copies inside the buffer only.
TEST(LzssWindow, ReferencesOverlappingTheirOwnOutput) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
  };
  const Case cases[] = {
      // 'a' 'b', then 18 bytes from one back (the ring position just written).
      {"one back", {0x03, 'a', 'b', 0xEF, 0xFF}},
      // 'a' 'b' 'c', then 18 bytes from three back.
      {"three back", {0x07, 'a', 'b', 'c', 0xEE, 0xFF}},
      // 'x', then 18 bytes from four back: three zeros of the start, then 'x' and on.
      {"into the zeroed start", {0x01, 'x', 0xEB, 0xFF}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> want(64, 0xEE), got(64, 0xEE);
    const int64_t n = RingDecode(c.stream.data(), c.stream.size(), want.data(), want.size());
    ASSERT_GT(n, 18) << c.what;
    EXPECT_EQ(LzssDecode(c.stream.data(), c.stream.size(), got.data(), got.size()), n) << c.what;
    EXPECT_EQ(got, want) << c.what;
  }
}

TEST(LzssWindow, DecodesEveryStreamAsTheRingDoes) {
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    const std::vector<uint8_t> stream =
        RandomStream(random, 50 + random() % 3000, static_cast<int>(random() % 100));
    std::vector<uint8_t> expected(stream.size() * 18 + 8);
    const int64_t n = RingDecode(stream.data(), stream.size(), expected.data(), expected.size());
    ASSERT_GE(n, 0);
    expected.resize(static_cast<size_t>(n));
    // Exact room, and room cut short at a few places: the same bytes up to the same failure.
    for (size_t capacity : {expected.size(), expected.size() + 40, expected.size() - 1,
                            expected.size() / 2, size_t{17}, size_t{0}}) {
      if (capacity > expected.size() + 40) continue;
      std::vector<uint8_t> got(capacity + 1, 0xEE);
      std::vector<uint8_t> want(capacity + 1, 0xEE);
      const int64_t wantN = RingDecode(stream.data(), stream.size(), want.data(), capacity);
      const int64_t gotN = LzssDecode(stream.data(), stream.size(), got.data(), capacity);
      ASSERT_EQ(gotN, wantN) << "round " << round << ", capacity " << capacity;
      if (wantN >= 0) {
        ASSERT_TRUE(std::equal(want.begin(), want.begin() + wantN, got.begin()))
            << "round " << round << ", capacity " << capacity;
      }
      ASSERT_EQ(got[capacity], 0xEE) << "wrote past the capacity";
    }
    // Every cut of the input ends the stream where the ring's decode ends it.
    for (size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 16) {
      std::vector<uint8_t> got(expected.size() + 1);
      std::vector<uint8_t> want(expected.size() + 1);
      ASSERT_EQ(LzssDecode(stream.data(), cut, got.data(), got.size()),
                RingDecode(stream.data(), cut, want.data(), want.size()))
          << "round " << round << ", cut " << cut;
      ASSERT_EQ(got, want) << "round " << round << ", cut " << cut;
    }
  }
}

}  // namespace
}  // namespace nivar::graphics
