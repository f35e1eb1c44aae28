// GBK (code page 936) inside the engine, UTF-8 at the edges.
#pragma once

#include <string>
#include <string_view>

namespace nivar::platform {

// Bytes that do not decode become U+FFFD; conversion never fails.
std::string GbkToUtf8(std::string_view gbk);
// Characters that GBK lacks become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Lead bytes of a two-byte character: 0x81..0xFE.
inline bool IsLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

}  // namespace nivar::platform
