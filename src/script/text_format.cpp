/*
 * Expands a printf-like format against script values without handing the format itself to the C
 * library. FormatText walks the format byte by byte. It copies two-byte characters and plain
 * bytes, and for each '%' it parses flags, width, precision and conversion itself. Text and
 * character conversions are built here. Each numeric conversion is rebuilt from the parsed parts
 * and given to snprintf with a single int. The result is trimmed with CutText so it never ends
 * inside a two-byte character.
 */
#include "script/text_format.h"

#include <cstdio>

#include "platform/encoding.h"
#include "script/operands.h"

namespace nivar::script {
namespace {

constexpr int kFieldMax = 1024;

// Digits are still consumed after the value passes 1024, but no longer accumulated, so n cannot
// overflow. For "20000": 2, 20, 200, 2000, then the last digit is skipped and 1024 is returned.
int ReadNumber(std::string_view f, size_t* i) {
  int n = 0;
  while (*i < f.size() && f[*i] >= '0' && f[*i] <= '9') {
    if (n <= kFieldMax) n = n * 10 + (f[*i] - '0');
    ++*i;
  }
  return n > kFieldMax ? kFieldMax : n;
}

std::string Pad(std::string body, int width, bool left) {
  if (static_cast<int>(body.size()) >= width) return body;
  const std::string fill(static_cast<size_t>(width) - body.size(), ' ');
  return left ? body + fill : fill + body;
}

// Cuts to at most `max` bytes, never between the two bytes of one character.
void CutText(std::string& s, size_t max) {
  if (s.size() <= max) return;
  size_t i = 0;
  while (i < max) {
    const size_t step = platform::IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    // This stops before a two-byte character that would cross `max`. For a lead, trail, lead,
    // trail run with max 3, i goes 0 to 2, then 2 + 2 > 3, so the string is cut to 2 bytes.
    if (i + step > max) break;
    i += step;
  }
  s.resize(i);
}

}  // namespace

std::string FormatText(std::string_view f, std::span<const FormatValue> values, size_t maxBytes) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  // Output may overshoot maxBytes by one piece; the final CutText trims it.
  while (i < f.size() && out.size() <= maxBytes) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    // The pair is copied whole so that a trail byte equal to '%' is never read as a conversion.
    if (platform::IsLeadByte(c) && i + 1 < f.size()) {
      out.append(f.substr(i, 2));
      i += 2;
      continue;
    }
    if (c != '%') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const size_t start = i++;
    if (i < f.size() && f[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    std::string flags;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) {
      // Repeated flags are kept once, which keeps the rebuilt conversion short.
      if (flags.find(f[i]) == std::string::npos) flags.push_back(f[i]);
      ++i;
    }
    const int width = ReadNumber(f, &i);
    int precision = -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      precision = ReadNumber(f, &i);
    }
    while (i < f.size() && (f[i] == 'h' || f[i] == 'l')) ++i;
    const char conv = i < f.size() ? f[i] : '\0';
    const bool known = std::string_view("diuxXocs").find(conv) != std::string_view::npos && conv;
    // For an unknown conversion, or when the values have run out, the spec is copied as written.
    // For example "%5n" yields "%5n", and a '%' at the format's end yields "%".
    if (!known || next >= values.size()) {
      out.append(f.substr(start, (conv ? i + 1 : i) - start));
      i = conv ? i + 1 : i;
      continue;
    }
    ++i;
    const FormatValue& v = values[next++];
    const bool left = flags.find('-') != std::string::npos;
    if (conv == 's') {
      // Under %s a number is written in decimal; precision then counts bytes of the text.
      std::string text = v.isText ? std::string(v.text) : std::to_string(v.number);
      if (precision >= 0) CutText(text, static_cast<size_t>(precision));
      out += Pad(std::move(text), width, left);
      continue;
    }
    if (conv == 'c') {
      const int32_t n =
          v.isText ? (v.text.empty() ? 0 : static_cast<unsigned char>(v.text[0])) : v.number;
      out += Pad(std::string(1, static_cast<char>(n)), width, left);
      continue;
    }
    const int32_t n = v.isText ? ParseDecimal(v.text) : v.number;
    // The conversion handed to the C library is built here from checked parts and one int.
    std::string conversion = "%" + flags + std::to_string(width);
    if (precision >= 0) conversion += "." + std::to_string(precision);
    conversion += conv;
    // Width and precision are each at most 1024, so one field fits in this buffer with room to
    // spare.
    char buffer[kFieldMax * 2 + 64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int len = std::snprintf(buffer, sizeof buffer, conversion.c_str(), n);
#pragma GCC diagnostic pop
    if (len > 0)
      out.append(buffer, static_cast<size_t>(len) < sizeof buffer ? len : sizeof buffer - 1);
  }
  CutText(out, maxBytes);
  return out;
}

}  // namespace nivar::script
