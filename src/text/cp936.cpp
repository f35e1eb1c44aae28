#include "text/cp936.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/encoding.h"

namespace nivar::text {
namespace {

constexpr char kSeparator = '\n';

bool IsTrailByte(unsigned b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// One UTF-8 sequence at `pos` (the converter only emits well-formed ones).
char32_t NextCodePoint(const std::string& s, size_t* pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned c = byte(*pos);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (*pos + n > s.size()) n = s.size() - *pos;
  char32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < n; ++i) u = (u << 6) | (byte(*pos + i) & 0x3F);
  *pos += n;
  return u;
}

// Every two-byte code converted in one pass: each pair is followed by a separator, so a pair
// that does not decode (one replacement character) cannot shift the ones after it.
std::unique_ptr<char32_t[]> BuildTable() {
  auto table = std::make_unique<char32_t[]>(65536);
  for (char32_t c = 0; c < 0x80; ++c) table[c] = c;
  table[0x80] = 0x20AC;
  std::string gbk;
  gbk.reserve(126 * 190 * 3);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!IsTrailByte(trail)) continue;
      gbk.push_back(static_cast<char>(lead));
      gbk.push_back(static_cast<char>(trail));
      gbk.push_back(kSeparator);
    }
  const std::string utf8 = platform::GbkToUtf8(gbk);
  size_t pos = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!IsTrailByte(trail)) continue;
      char32_t first = 0;
      int count = 0;
      while (pos < utf8.size()) {
        const char32_t u = NextCodePoint(utf8, &pos);
        if (u == static_cast<char32_t>(kSeparator)) break;
        if (count++ == 0) first = u;
      }
      if (count == 1 && first != 0xFFFD) table[lead * 256 + trail] = first;
    }
  return table;
}

}  // namespace

char32_t CodeToUnicode(uint16_t code) {
  static std::once_flag once;
  static std::unique_ptr<char32_t[]> table;
  std::call_once(once, [] { table = BuildTable(); });
  return table[code];
}

}  // namespace nivar::text
