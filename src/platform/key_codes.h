// Keys are named by their DirectInput codes (set-1 scan codes, extended keys + 0x80), the codes
// the key-state array is indexed by and scripts ask for.
#pragma once

#include <string_view>

namespace nivar::platform::keys {

inline constexpr int kEscape = 0x01;
inline constexpr int kBackspace = 0x0E;
inline constexpr int kReturn = 0x1C;
inline constexpr int kLeftControl = 0x1D;
inline constexpr int kSpace = 0x39;
inline constexpr int kF1 = 0x3B;  // F1..F10 are consecutive
inline constexpr int kF10 = 0x44;
inline constexpr int kF11 = 0x57;
inline constexpr int kF12 = 0x58;
inline constexpr int kNumpadEnter = 0x9C;
inline constexpr int kRightControl = 0x9D;
inline constexpr int kHome = 0xC7;
inline constexpr int kUp = 0xC8;
inline constexpr int kPageUp = 0xC9;
inline constexpr int kLeft = 0xCB;
inline constexpr int kRight = 0xCD;
inline constexpr int kEnd = 0xCF;
inline constexpr int kDown = 0xD0;
inline constexpr int kPageDown = 0xD1;
inline constexpr int kDelete = 0xD3;
inline constexpr int kLeftAlt = 0x38;
inline constexpr int kRightAlt = 0xB8;

// The code of a key name ("return", "f5", "a", "left", "lctrl", ...), case-insensitive; -1 when
// unknown.
int CodeFromName(std::string_view name);

}  // namespace nivar::platform::keys
