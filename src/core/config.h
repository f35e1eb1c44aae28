// Reading NIVAR.INI. Every call reads the file afresh from the current folder, under the
// configuration lock; nothing is cached. Section and key names match without regard to case,
// the first occurrence wins, blanks and one pair of enclosing quotes are stripped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivar {

inline constexpr size_t kConfigValueMax = 4095;  // longer values are cut
inline constexpr size_t kConfigListFieldMax = 255;

// The value, or `fallback` when the file, section or key is missing. Bytes pass through as they
// stand in the file (GBK).
std::string ReadConfigString(std::string_view section, std::string_view key,
                             std::string_view fallback);

// The decimal value; `fallback` when missing; 0 when it does not begin with a digit or is
// negative; values past 2^31-1 saturate.
int32_t ReadConfigInt(std::string_view section, std::string_view key, int32_t fallback);

// Splits the value at commas into out[0..capacity). A field is read like atoi (blanks, a sign,
// digits up to the first other character, 0 without digits). A missing or empty value stores one
// 0. Fields past `capacity` are ignored. Returns the number of values stored.
size_t ReadConfigIntList(std::string_view section, std::string_view key, int32_t* out,
                         size_t capacity);

// The pure parts, for callers that already hold the text.
namespace ini {
// Finds section/key in INI text; false when missing.
bool Lookup(std::string_view text, std::string_view section, std::string_view key,
            std::string* value);
int32_t ParseInt(std::string_view value);
size_t ParseIntList(std::string_view value, int32_t* out, size_t capacity);
}  // namespace ini

}  // namespace nivar
