/*
 * Converts between GBK and UTF-8 with iconv. Both directions share one loop that never stops on
 * bad input. Instead it writes a replacement and skips a character length, and each direction
 * supplies its own way to guess that length.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace nivar::platform {
namespace {

// Converts with iconv, replacing each undecodable input unit by `replacement` and skipping
// `skip(in, left)` bytes of input.
template <typename Skip>
std::string Convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, Skip skip) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  // If iconv cannot open this pair of encodings, the input comes back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  out.reserve(input.size() * 3 / 2 + 4);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the 1024-byte buffer filled up. The bytes made so far were appended
      // already, so the loop goes on with the rest.
      if (errno == E2BIG) continue;
      out.append(replacement);
      size_t n = skip(reinterpret_cast<const unsigned char*>(in), inLeft);
      in += n;
      inLeft -= n;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", [](const unsigned char* p, size_t left) {
    // A lead byte with a byte after it skips both bytes, for example 0x81 0x20; any other bad byte
    // skips one.
    return (IsLeadByte(p[0]) && left >= 2) ? size_t{2} : size_t{1};
  });
}

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert("GBK", "UTF-8", utf8, "?", [](const unsigned char* p, size_t left) {
    // The length comes from the first byte, so 0xE4 gives 3. It is clipped to what is left so the
    // input pointer stays in range.
    size_t n = (p[0] >= 0xF0) ? 4 : (p[0] >= 0xE0) ? 3 : (p[0] >= 0xC0) ? 2 : 1;
    return n <= left ? n : left;
  });
}

}  // namespace nivar::platform
