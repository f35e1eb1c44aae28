/*
 * Implements the window's text helpers. Format does printf into a std::string. There are two int32
 * parsers, a strict whole-text one and a saturating leading-digits one. TypedToGbk checks typed
 * text by a GBK round trip. SharedField copies a NUL-terminated field that another thread may be
 * writing.
 */
#include "config/debug_text.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "platform/encoding.h"

namespace nivar::config {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first call only measures and consumes `args`, which is why the copy `again` is kept for
  // the real write. A negative result gives an empty string.
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size passed includes one extra byte because vsnprintf always writes a terminator, and
  // std::string keeps room for it past size().
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

std::optional<int32_t> ParseWholeInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digitsStart = i;
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Reading stops once the magnitude passes 2^31, which keeps int64 from overflowing while still
    // admitting "-2147483648".
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (i == digitsStart) return std::nullopt;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  if (negative) value = -value;
  // Positive 2147483648 passes the digit loop and is rejected only here, after the sign is
  // applied.
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // The magnitude is held at 2^31, so "-99999999999" gives INT32_MIN and "99999999999" is
    // clamped to INT32_MAX below.
    value = std::min(value * 10 + (text[i++] - '0'), limit);
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

std::optional<std::string> TypedToGbk(std::string_view utf8, size_t maxBytes) {
  std::string gbk = platform::Utf8ToGbk(utf8);
  // The conversion puts '?' for what GBK lacks; only a faithful round trip keeps the text.
  if (platform::GbkToUtf8(gbk) != utf8 || gbk.size() > maxBytes) return std::nullopt;
  return gbk;
}

// At most `size` bytes are read, stopping at the first NUL.
std::string SharedField(const char* field, size_t size) {
  std::string gbk;
  char* bytes = const_cast<char*>(field);
  for (size_t i = 0; i < size; ++i) {
    const char c = std::atomic_ref<char>(bytes[i]).load(std::memory_order_relaxed);
    if (c == '\0') break;
    gbk.push_back(c);
  }
  return platform::GbkToUtf8(gbk);
}

}  // namespace nivar::config
