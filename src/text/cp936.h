// Code page 936 (GBK) to Unicode, one character at a time.
#pragma once

#include <cstdint>

namespace nivar::text {

// The character of a code (lead * 256 + trail, or the byte itself); 0 when the code has none.
// ASCII maps to itself, 0x80 to U+20AC. The table is built on first use, from any thread.
char32_t CodeToUnicode(uint16_t code);

}  // namespace nivar::text
