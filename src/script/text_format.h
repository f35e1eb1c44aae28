// printf-style formatting of script values with a script-supplied format. The format never
// reaches the C library: each conversion is parsed here and applied to a value of known type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nivar::script {

struct FormatValue {
  bool isText = false;
  int32_t number = 0;
  std::string_view text;
};

// Supports %% and %[-+ #0][width][.precision][hh|h|l|ll]{d,i,u,x,X,o,c,s}. A conversion that
// meets a value of the other type converts it (text read as a decimal number, numbers written
// in decimal); unknown conversions, %n and conversions past the last value are copied as
// written. Widths and precisions above 1024 are cut to 1024; the result is cut at `maxBytes`
// without splitting a two-byte character.
std::string FormatText(std::string_view format, std::span<const FormatValue> values,
                       size_t maxBytes = 4095);

}  // namespace nivar::script
