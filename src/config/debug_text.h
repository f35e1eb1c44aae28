// Text helpers of the debugging window: its line prefixes, number parsing and the GBK checks of
// typed text. Lines are UTF-8; engine strings are GBK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nivar::config {

// The full-width space most detail lines begin with, and the marks of the thread file line
// and the child layer line.
inline constexpr std::string_view kIndent = "\u3000";
inline constexpr std::string_view kFileMark = "\u3000\u2517";
inline constexpr std::string_view kChildMark = "\u3000\u2605";

// printf-style formatting into a string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// A whole signed decimal number: optional blanks, an optional sign, digits, optional trailing
// blanks, within int32; anything else is no number.
std::optional<int32_t> ParseWholeInt(std::string_view text);
// The leading number of `text`: optional blanks, an optional sign and the leading digits; no
// digits give 0. Saturates at the int32 limits.
int32_t ParseLeadingInt(std::string_view text);

// `utf8` as GBK when every character has a GBK form and the result is at most `maxBytes` long.
std::optional<std::string> TypedToGbk(std::string_view utf8, size_t maxBytes);

// A NUL-terminated field another thread may be rewriting, copied byte by byte through relaxed
// atomic loads, then shown as UTF-8.
std::string SharedField(const char* field, size_t size);

}  // namespace nivar::config
